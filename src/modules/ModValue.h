#pragma once

#include <QString>

class SqlDatabase;
namespace ModShared {
class Reports;
}

// One row of table modrecordvalue in memory: the text of one cell, the value of field AtField
// in own record AtRecord. Check Box values are "0" for checked and "1" for unchecked.
class ModValue
{
public:
    qint32 AtField = 0;
    qint32 AtRecord = 0;
    qint64 ID = -1; // mvalue_id; -1 while not stored
    QString Value;

    // Reads the cell's stored value (the row with the lowest id) into ID and Value; false, both
    // unchanged, when the cell has none. With `close` false the connection stays open.
    bool Load(bool close);
    // Stores the value after the backup copy: inserted when ID is -1 (keeping the new id),
    // else its row rewritten. False when nothing was written (reported).
    bool Save(bool close);

    // The same write on a connected database inside the caller's transaction. A new value is
    // refused unless AtRecord names a stored own record: values belong to own records only.
    // A failed or refused write is reported to `reports` (not shown).
    bool SaveOn(SqlDatabase& db, ModShared::Reports& reports);
};
