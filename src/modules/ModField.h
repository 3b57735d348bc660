#pragma once

#include "database/ReadAnswer.h"
#include "modules/ModProperty.h"

#include <QString>
#include <QStringList>

class SqlDatabase;

// One field (column) of a user module: its modfield row and its ten properties, each a modprop
// row of kind 1 (flags "0" for yes). Fields are listed in ascending Order.
class ModField
{
public:
    ModField();

    // The field types by mfield_type: "Text", "List", "Check Box", "Date/Time", "Space".
    static QStringList TypeNames();
    enum FieldType { Text = 0, List = 1, CheckBox = 2, DateTime = 3, Space = 4 };

    ModProperty DateContent; // "0" the time, "1" the date, "2" both
    ModProperty DefaultValue;
    qint32 ID = -1; // mfield_id; -1 while never stored
    ModProperty IsButton;
    ModProperty IsUseLast;
    ModProperty LastValue;
    qint32 ModuleID = 0;
    ModProperty NotEditable;
    ModProperty Options;
    qint32 Order = 0;
    ModProperty ReferID;
    bool Removed = false; // the editor's mark of a stored field to delete
    qint32 TempID = 0;    // the editor's key of a listed field, never stored
    QString Title;
    qint32 Type = Text;
    ModProperty Unit;
    ModProperty Width; // the column's width text

    // Removes the field's values, properties and row in one transaction, after the backup copy.
    bool Delete();
    // Whether any value of the field is stored, or why that could not be read.
    SqlHelpers::Exists IsFilledData();
    // Reads the row of ID and the properties; a property row found missing is stored. False
    // when the row is missing or could not be read.
    bool Load();
    // Inserts (ID -1, taking the id SQLite gives) or rewrites the row and writes all ten
    // properties, in one transaction after the backup copy; false when nothing was written.
    bool Save();

    // Whether the field holds values of its own in its records (not a button, an uneditable or a
    // Space field).
    bool StoresValues() const;

    // The statements of Delete on a connected database, inside the caller's transaction.
    bool DeleteOn(SqlDatabase& db) const;
    // The statements of Save on a connected database, inside the caller's transaction; false when
    // a write failed (in `reports`): the caller rolls back and takes its copy of the field back.
    bool SaveOn(SqlDatabase& db, ModShared::Reports& reports);

private:
    ModPropertyMembers properties();
    ModPropertyStore::OwnerRow ownerRow() const;
};
