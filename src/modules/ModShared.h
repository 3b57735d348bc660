#pragma once

#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"
#include "platform/Date.h"

#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

class MerDatabase;
class SqlDatabase;

// What the module classes share: the one database connection they work on, the backup copy
// before a write, writes run as one transaction, new row ids, and the texts of cells (units,
// check boxes, dates) that the grid and the module report show alike.
namespace ModShared {

using Locker = QMutexLocker<QRecursiveMutex>;

// The diary's database object (GlobalFunctions::db); nullptr before the diary is open.
MerDatabase* db();

// The diary's connection for one operation, under the database's lock for the operation's
// length. It connects when the database is not connected yet (a failure shows the database's
// message followed by " (<place>)", when the database reports one; nothing for an empty place;
// or as the reach says) and leaves the connection as it found it: an operation run while a caller
// holds the connection open does not close it.
class Connection
{
public:
    explicit Connection(const QString& place, const SqlHelpers::Reach& reach = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return m_ok; }
    MerDatabase& operator*() const { return *m_db; }
    MerDatabase* operator->() const { return m_db; }
    // The `close` flag of the row classes: true closes the connection at the end even when the
    // caller had it open; false leaves it open for the caller to close.
    void closeAfter(bool close)
    {
        m_close = close;
        m_keep = !close;
    }

private:
    MerDatabase* m_db = nullptr;
    std::optional<Locker> m_lock;
    bool m_ok = false;
    bool m_wasOpen = false;
    bool m_keep = false;
    bool m_close = false;
};

// The checked backup copy of the diary that comes before every write of module data. Inside a
// WriteScope the copy is made once, by the first write of the scope, and the later writes of the
// scope rely on it. False (the user told by the copy that `notSaved`) when the copy could not be
// made.
bool BackupFirst(const QString& notSaved = QStringLiteral("Your change was not saved"));
class WriteScope
{
public:
    WriteScope();
    ~WriteScope();
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;
};

// The failed-assert reports of an operation, kept while it holds the database and shown once it
// has let go of it (a box waiting for the user must not keep the diary locked).
class Reports
{
public:
    // `code`, the database's error code of a refused write (0: none).
    void add(const QString& location, const QString& position, const QString& description, int code = 0);
    bool isEmpty() const { return m_reports.isEmpty(); }
    // Shows each report, in order, and forgets them: a write refused for a cause the user can
    // act on as a refused write (`notSaved`, what was not saved), any other through
    // KestrinAssert::Assert.
    void show(const QString& notSaved = QStringLiteral("Your change was not saved"));
    // Each report's description and location, in order; the reports are forgotten.
    QStringList take();

private:
    QList<QStringList> m_reports;
};

// How a transaction ended: committed, never started (the connection failed, shown), or failed
// and rolled back with the database's error.
struct Outcome
{
    bool committed = false;
    bool connected = false;
    SqlHelpers::Failure failure;
};
// Runs `work` as one transaction on the diary: connects (a failure shown with `place`),
// commits when work returns true, and otherwise, or when the commit fails, rolls back. The
// connection is left as it was found. Nothing is shown for a failed work or commit: the caller
// tells the user in the words of its operation.
Outcome Transaction(const QString& place, const std::function<bool(SqlDatabase&)>& work);
// Writes one row of a row class (its SaveOn) as one transaction after the backup copy, on the
// connection as `close` leaves it. A failed write is rolled back and reported under `location`
// with `position` (unless the write reported it itself); false then.
bool SaveRow(const QString& location, bool close, const QString& position,
             const std::function<bool(SqlDatabase&, Reports&)>& write);

// Shows a failed transaction as the statement runner of the diary does: "An internal error
// occurred: " with the database's message, " (in <place>, error code <code>)".
void ShowFailure(const Outcome& outcome, const QString& place,
                 const QString& notSaved = QStringLiteral("Your change was not saved"));

// Inserts one row whose integer key `idColumn` SQLite gives (the largest plus one), raised when
// needed above `minID` and above every id that the `referrers` (queries of one value, the
// largest id that rows of other tables name) still hold, so that no new row takes an id that
// stale rows point at. The new id, or -1 when the insert failed.
qint64 InsertRow(SqlDatabase& db, const QString& table, const QString& idColumn, const QStringList& columns,
                 const QVariantList& values, qint64 minID = -1, const QStringList& referrers = {});
// The id SQLite gave the last row inserted on the connection.
qint64 LastInsertID(SqlDatabase& db);

// The first column of the first row of a query (empty text for no row), or why it could not be
// read (nothing shown).
SqlHelpers::ReadAnswer<QString> FirstValue(SqlDatabase& db, const QString& sql, const QVariantList& values);
// Whether the query yields a row, or why it could not be read (nothing shown).
SqlHelpers::Exists Exists(SqlDatabase& db, const QString& sql, const QVariantList& values);
// Whether the query yields a row, on a connection of its own that shows nothing: the diary that
// cannot be opened, or a query it refuses, is the answer's failure, for the caller to tell.
SqlHelpers::Exists RowExists(const QString& sql, const QVariantList& values);

// The whole number a text begins with ("+02:00" is 2, "1*" is 1, "07" is 7), 0 when it begins
// with none.
int LeadingInteger(const QString& text);

// "?, ?, ?": the placeholders of `count` bound values.
QString Placeholders(qsizetype count);

// The yes/no convention of the module feature: "0" is yes; anything else, empty text and a
// missing value are no.
inline bool IsYes(const QString& value)
{
    return value == QLatin1String("0");
}

// A Text or List value with the field's unit after it, as the grid and the report show it.
// Unchanged for a button field, a field the user cannot edit, no unit, an empty value or a value
// that is the unit itself; a value that already ends in a blank and the unit keeps one unit.
// Letter case does not count in these comparisons.
QString AddUnit(const QString& value, const QString& unit, bool isButton, bool notEditable);
// The stored form of a shown Text or List value: without a trailing blank and unit.
QString RemoveUnit(const QString& shown, const QString& unit);

// The date-time text of the module feature (2010-03-04T10:05:00+02:00): the date's SQL
// date-time with "T" for the blank and its GMT offset in whole hours; empty for no date. An
// offset with a part of an hour is written as its whole hours (towards zero), the clock moved to
// match, so that the text names the same moment.
QString ConvertDateToText(const std::optional<Date>& date);
// Reads such a text into the date (created when missing): false for a text of fewer than 21
// characters or a day part that does not split into three pieces (the date untouched), and
// false, with the day and offset already set, when the time part does not.
bool ParseISODateTime(const QString& text, std::optional<Date>& date);
// How a stored date-time shows on this system: its moment on the local clock, as the short date
// (content 1), the short date and time (2) or the short time (any other); empty text for a text
// that cannot be read.
QString DateCellText(const QString& isoText, qint32 dateContent);
QString DateCellText(const Date& stored, qint32 dateContent);
// The content number of a field's DateContent text: "1" the date, "2" both, anything else the time.
qint32 DateKind(const QString& dateContent);

} // namespace ModShared
