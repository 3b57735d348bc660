#pragma once

#include <QString>

class SqlDatabase;

// One item's value on one day: checked or not, and its rating (0 none, 1 to 10). Stored as a
// row of table RecordItem (NoteDate, ItemID, ItemValue, IsCheck) for every checked item.
class RecordDataItem
{
public:
    bool HasChecked = false;
    qint32 ID = 0;
    qint32 Mark = 0;
    QString NoteDate; // 'YYYY-MM-DD'; set only by the sync download

    // Inserts the value as one row of RecordItem into `db`; false when there is no database,
    // it cannot be connected or the insert fails (the failure is also shown as an assertion).
    bool InsertTo(SqlDatabase* db, bool closeAfter) const;
};
