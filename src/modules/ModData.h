#pragma once

#include "database/ReadAnswer.h"
#include "modules/ModField.h"
#include "modules/ModGeneral.h"
#include "modules/ModProperty.h"

#include <QList>
#include <QString>
#include <QStringList>

class SqlDatabase;

// A user module as the grid and the editor handle it: its modtable row and its five module
// properties (modprop rows of kind 0; flags "0" for yes). Writes make the backup copy first and
// run as one transaction each.
class ModData : public ModGeneral
{
public:
    ModData();

    ModProperty Collapsed;
    ModProperty Hide;
    ModProperty Macro;
    // The module that the editor opens with: a module id, or -1 for none in particular.
    static qint32 ModCustomID;
    ModProperty PreBuilt;
    ModProperty ShowLastRecords;

    // Removes the module with everything that belongs to it (its records on every day with the
    // values and whatever refers to them, its fields with their values and properties, its
    // properties and its row) in one transaction; false, nothing removed, on a failure (shown).
    bool Delete();
    // The module's fields, each loaded, in display order; `ok` false when their list or one of
    // them could not be read.
    // Every field of the module in order; a failure when the list or a field could not be read.
    SqlHelpers::ReadAnswer<QList<ModField>> GetAllFields();
    // Whether the module has a row on any day, of any kind, or why that could not be read.
    SqlHelpers::Exists IsFilledData();
    // Removes the module's rows of the day with their values (the day's markers stay with
    // `keepMarkers`), in one transaction after the backup copy.
    bool RemoveRecords(const QString& sqlDate, bool keepMarkers);
    // Stores the module and its five properties in one transaction: a new module (ID -1) takes
    // the id SQLite gives it. Refused (shown) when another module has the name in any letter
    // case. False when nothing was written.
    bool Save();

    // The order for a new module: the largest stored order plus one, 0 without modules; or why
    // the stored orders could not be read (nothing shown).
    static SqlHelpers::ReadAnswer<qint32> GetNewOrder();
    // Whether the text names a module: any text but the empty one. Nothing is trimmed: a name of
    // blanks is stored, listed and looked up as typed, like any other.
    static bool IsName(const QString& name);
    // Whether a stored module other than `exceptID` has the name, letter case not counting, or
    // why the modules could not be read (nothing shown): a check that could not be made never
    // says that no module has the name.
    static SqlHelpers::Exists IsExisted(const QString& name, qint32 exceptID = -1);
    // The names of all modules in display order, or why they could not be read (nothing shown:
    // the caller tells it).
    static SqlHelpers::ReadAnswer<QStringList> ListAllModules();

    // The statements of RemoveRecords on a connected database, inside the caller's transaction.
    bool RemoveRecordsOn(SqlDatabase& db, const QString& sqlDate, bool keepMarkers) const;
    // The statements of Save on a connected database, inside the caller's transaction: false
    // when another module has the name (`nameTaken`, nothing written) or a write failed (in
    // `reports`); the caller then rolls back and takes its copy of the module back.
    bool SaveOn(SqlDatabase& db, ModShared::Reports& reports, bool& nameTaken);

protected:
    bool Event_Load() override;

private:
    ModPropertyMembers properties();
    ModPropertyStore::OwnerRow ownerRow() const;
    // Whether a module other than `exceptID` has the name, letter case not counting, or why the
    // modules could not be read.
    static SqlHelpers::Exists nameUsed(SqlDatabase& db, const QString& name, qint32 exceptID);
};
