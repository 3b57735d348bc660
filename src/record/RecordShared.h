#pragma once

#include "database/SqlHelpers.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class RecordDataItem;
class SqlDatabase;

// The SQL of the record page: reading the shown day, writing it, deleting one day or a range.
// A day is its row of table Merdate (keyed by its 'YYYY-MM-DD' text) and its rows of table
// RecordItem; every write of a day runs as one transaction on the diary, so a failure leaves
// the day as it was, and records the time of the change for the online sync in the same
// commit. The functions show their failures to the user themselves.
namespace RecordShared {

// The six measures and the notes of a day, as stored. A NULL sleep-hours value means "not
// entered"; the integers read NULL as 0.
struct DayValues
{
    qint32 Felt = 0;
    qint32 ThingsWent = 0;
    qint32 SleepQuality = 0;
    QVariant SleepHours; // null, or the hours as a double
    qint32 Exercise = -1;
    qint32 Medications = 3;
    QString Notes;
};

// One stored item row of a day with the group of its definition (-1 when the definition is
// missing).
struct ItemRow
{
    qint32 ID = 0;
    qint32 Value = 0;
    bool Checked = false;
    qint32 Type = -1;
};

enum class Read { Done, NotConnected, DayFailed, ItemsFailed };

// The place that a failed read of a day names: "Window_main.LoadDateForDayV3".
QString ReadDayPlace();
// Reads the day's row (found tells whether there is one) and its item rows. A failure is shown
// with the place ReadDayPlace(), unless the reach is quiet; the reach notes it (a query the diary
// refused as a failed connection is).
Read ReadDay(const QString& day, bool& found, DayValues& values, QList<ItemRow>& items,
             const SqlHelpers::Reach& reach = {});

// Writes the day's row (inserted or updated, demo 1) with its notes, and replaces its item
// rows by one row for each checked value of the groups, in one transaction. False when the
// diary file is missing or anything fails (shown, except for the missing file).
bool WriteDay(const QString& day, const DayValues& values, const QList<const QList<RecordDataItem>*>& groups);

// The statements of WriteDay on the connected `db`, inside the caller's transaction, which the
// caller commits or rolls back: the day's row (updated when `exists`, else inserted) and its
// item rows. The statement that failed, or an empty text when all of them ran.
QString WriteDayRows(SqlDatabase& db, const QString& day, bool exists, const DayValues& values,
                     const QList<const QList<RecordDataItem>*>& groups);

// The caller's own statements of a deletion (a day's module rows), run on the connected diary
// inside the deletion's transaction; false fails the whole deletion.
using MoreStatements = std::function<bool(SqlDatabase&)>;

// Deletes the day's row and item rows, and runs `more`, in one transaction; false when it could
// not (shown), and then nothing is deleted.
bool DeleteDay(const QString& day, const MoreStatements& more = {});

// The number of recorded days of the range (both ends included); -1 when the diary cannot be
// read. A diary that cannot be opened is shown, and told through `connected` when it is given.
qint32 CountDays(const QString& first, const QString& last, bool* connected = nullptr);
// Deletes the item rows and the day rows of the range, and runs `more`, in one transaction;
// false with the database's error in `failure` when it could not, and then nothing is deleted.
bool DeleteRange(const QString& first, const QString& last, SqlHelpers::Failure& failure,
                 const MoreStatements& more = {});

// The one rule of sleep-hours texts, for the record page and the Isolate criteria alike.
// The hours as the user's locale writes them, in its own digits, without trailing zeros: "8",
// "7.5" ("7,5", "٧٫٥").
QString HoursText(double hours);
// The number of hours that a sleep-hours text holds: the number it starts with, read in digits
// of any script, with '.', ',' or the locale's own decimal point as its point, so that every
// text HoursText writes reads back as its number; 0 when it holds none.
double HoursValue(const QString& text);
// Whether a typed character can be part of a sleep-hours text: a digit of any script, '.', ','
// or the locale's own decimal point.
bool IsHoursCharacter(QChar c);

// Inserts one row into another database (such as the sync's working copy) through `insert`:
// false when there is no database, it cannot be connected or the insert fails; a failed insert
// is rolled back and also shown as an assertion of `location`. With `closeAfter` false the
// database stays connected for the next row.
bool InsertInto(SqlDatabase* target, bool closeAfter, const QString& location,
                const std::function<bool(SqlDatabase&)>& insert);

// Creates the indexes by which the day look-ups find their rows, where the file lacks them.
void EnsureIndexes();

} // namespace RecordShared
