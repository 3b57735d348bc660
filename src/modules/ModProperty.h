#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class SqlDatabase;
namespace ModShared {
class Reports;
}

// One row of table modprop in memory: a named text property of a module (Type 0) or of a field
// (Type 1), BelongsTo naming the owner's id.
class ModProperty
{
public:
    qint32 BelongsTo = 0;
    qint32 ID = -1; // mprop_id; -1 while no stored row is known
    QString Name;
    QString Notes;
    qint32 Type = 0;
    QString Value;

    // Writes Value and Notes into the stored row of Type, BelongsTo and Name (the first such
    // row), after the backup copy; nothing when there is no such row or the owner's id is not a
    // stored one. With `close` false the connection stays open for the caller. True when written.
    bool Update(bool close);
    // Keeps Value and Notes to be written with the next save of the Modules page's day, in its
    // transaction and after its one backup copy (ModPropertyStore::WritePendingOn): for what the
    // grids remember as the user works (last values, column widths), which must not copy the
    // whole diary at every tick or drag. Loads see the kept value meanwhile.
    void UpdateWithDaySave() const;
};

// The property members of an owner (a module or a field), in the owner's member order, each
// named as its row's mprop_name.
using ModPropertyMembers = QList<QPair<QString, ModProperty*>>;

// The storage rule of the owners' properties: one modprop row per member, kind 0 for a module
// and 1 for a field, the owner's id in mprop_belongsto.
namespace ModPropertyStore {

enum class Loaded { Unread, Complete, Missing };

// Reads every member's row (the first of its name) into the member, with Type, BelongsTo and
// Name set; a member without a row keeps what it holds. A failed connection is shown with
// `location` ("ModData.LoadProperties"); it and a query the diary refused give Unread, never
// Missing, so that no row is taken for missing because it could not be read.
Loaded Load(qint32 kind, qint32 owner, const QString& location, const ModPropertyMembers& members);

// Writes every member on the connected database, inside the caller's transaction: a member
// without a stored row (ID -1) is inserted and takes the row's new id, any other rewrites its
// row (kind, owner, name, value, notes). A stored row that has vanished is reported ("A saved
// property couldn't be found.") and not made again. False, reported with its position, when an
// insert or update failed; also false without a write for an owner id that is not a stored
// one (0 or below), which no property may be saved under.
bool SaveOn(SqlDatabase& db, qint32 kind, qint32 owner, const QString& location, const ModPropertyMembers& members,
            ModShared::Reports& reports);

// Whether properties wait for the day's save (ModProperty::UpdateWithDaySave).
bool HasPending();
// Writes the waiting properties on the connected database, inside the caller's transaction,
// each into the first stored row of its kind, owner and name (none when the row has gone).
// False on a failed statement. The caller calls PendingWritten once the transaction committed.
bool WritePendingOn(SqlDatabase& db);
void PendingWritten();

// The members' row ids, and the same put back after a transaction that did not commit.
QList<qint32> IDs(const ModPropertyMembers& members);
void RestoreIDs(const ModPropertyMembers& members, const QList<qint32>& ids);

// Loads the members and, when rows are missing, stores them with the values the members hold
// (after the backup copy, in one transaction), so that an owner's rows are complete after its
// first load. False, nothing stored, when the rows could not be read.
bool LoadCompleting(qint32 kind, qint32 owner, const QString& loadLocation, const QString& saveLocation,
                    const ModPropertyMembers& members);

// An owner's row (a module's or a field's) as its save writes it, with the texts of its reports.
struct OwnerRow
{
    qint32 kind = 0; // 0 a module, 1 a field
    QString table;
    QString idColumn;
    QStringList columns;
    QVariantList values;
    QStringList referrers; // what still names ids of the owner's kind (ModShared::InsertRow)
    QString location;      // "ModData.Save"
    QString propertiesLocation;
    QString insertPosition; // "Insert new module"
    QString updatePosition; // "Update a module"
    QString notFound;       // "A saved module couldn't be found."
};

// The statements of SaveOwner on a connected database, inside the caller's transaction: the
// owner's row (a new one's id into `id`), then every property. False when a write failed (in
// `reports`); the caller rolls back and puts the ids back.
bool SaveOwnerOn(SqlDatabase& db, const OwnerRow& row, qint32& id, const ModPropertyMembers& members,
                 ModShared::Reports& reports);

// Inserts the owner's row when `id` is -1 (the new id into `id`) or rewrites it, then writes every
// property, in one transaction after the backup copy. `check` runs first inside the transaction
// and may refuse the save (nothing is shown for that here). On any failure nothing is written,
// `id` and the properties' ids are as they were, and the failure is shown.
bool SaveOwner(const OwnerRow& row, qint32& id, const ModPropertyMembers& members,
               const std::function<bool(SqlDatabase&)>& check = {});

} // namespace ModPropertyStore
