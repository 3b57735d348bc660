#pragma once

#include "platform/Date.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class SqlDatabase;
namespace ModShared {
class Reports;
}

// One record row of a module grid as the save of its day writes it back.
struct ModGridRow
{
    qint32 ID = -1;       // the own record shown; -1 for a row not stored yet
    qint32 ReferID = -1;  // an alias row: the record whose values it shows; -1 for an own row
    bool Changed = false; // an alias row whose cells were edited
    // The field ids and stored texts of the row's cells, for the fields that hold values.
    QList<QPair<qint32, QString>> Values;
};

// One grid's day as its save writes it: its rows in list order, whether anything in them
// changed, and the rows removed since the grid was loaded or last saved.
struct ModGridDay
{
    qint32 ModuleID = 0;
    Date Day;
    bool NeedSave = false;
    QList<ModGridRow> Rows;
    QList<qint32> RemovedAliasReferIDs; // the records that removed alias rows showed
    QList<qint32> RemovedRecordIDs;     // removed own rows that were stored
};

// The save of module grids: their rows become records, aliases and markers again.
//  - No rows left: the module's rows of the day go (its markers stay).
//  - Rows, nothing changed: only what was removed goes.
//  - Rows and changes: the day's rows are written anew in list order (own rows under their
//    ids, new rows with ids above them); an alias row left as it was stays an alias, and an
//    edited one leaves a marker for its record and becomes an own row of the day. Every row
//    the grid shows is kept, whether or not the module still carries rows over.
//  - A removed alias leaves one marker for its record on the day (its markers on other days
//    go); a removed own row goes with its values and everything that refers to it.
namespace ModDaySave {

// Writes one grid's day on the connected database inside the caller's transaction. The day's
// rows then carry the ids they were written under, alias rows edited into own rows are own rows,
// and the removal lists are empty. False, reported, on a failed statement.
bool WriteOn(SqlDatabase& db, ModGridDay& day, ModShared::Reports& reports);

// Writes the grids' days in one transaction after the backup copy, with the properties that wait
// for the day's save and `more` (the caller's statements of the same save) after them; on success the days take their
// new state, on a failure (shown) nothing is written and they stay as they were.
bool Write(const QList<ModGridDay*>& days, const std::function<bool(SqlDatabase&)>& more = {});

} // namespace ModDaySave
