/*
 * Opens the diary for the module code, runs its writes as transactions and converts units and
 * dates between stored and shown text. Connection holds the database's mutex and decides whether
 * to close it; Transaction and SaveRow build on it, committing when the work succeeds and rolling
 * back otherwise. SaveRow first asks BackupFirst for a backup copy, whose answer a WriteScope lets
 * several writes share through two file-level variables. Read failures are returned to the caller,
 * apart from a plain "no row".
 */
#include "modules/ModShared.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <cmath>

namespace ModShared {

namespace {

// The backup copy of the innermost write scope: not made yet, made, or failed.
int scopeDepth = 0;
std::optional<bool> scopeBackup;

} // namespace

MerDatabase* db()
{
    return GlobalFunctions::db.get();
}

// The lock is taken before the open state is read and is held as long as this object lives. A
// database that is already open is used as it is. Without a database object, m_ok keeps its
// initial value and no lock is taken.
Connection::Connection(const QString& place, const SqlHelpers::Reach& reach) : m_db(db())
{
    if (!m_db)
        return;
    m_lock.emplace(&m_db->accessMutex());
    m_wasOpen = m_db->IsConnected();
    if (m_wasOpen)
        m_ok = true;
    else if (place.isEmpty())
        m_ok = m_db->Connect();
    else
        m_ok = SqlHelpers::ConnectOrShow(*m_db, SqlHelpers::At(place), reach);
}

// Closes what this object opened, unless told to keep it, and closes a database found open only
// when asked to. The lock is a member, released after this body, so the closing still happens
// under it.
Connection::~Connection()
{
    if (m_ok && (m_close || (!m_wasOpen && !m_keep)))
        m_db->Close();
}

// Inside a write scope the first answer stands for all later calls, a failure included, so one
// scope makes one attempt. Outside a scope each call makes its own attempt.
bool BackupFirst(const QString& notSaved)
{
    if (scopeDepth > 0 && scopeBackup)
        return *scopeBackup;
    const bool made = GlobalFunctions::BackupBeforeWrite(notSaved);
    if (scopeDepth > 0)
        scopeBackup = made;
    return made;
}

// Scopes may nest: only the outermost one clears the answer, so an inner scope reuses the backup
// already made.
WriteScope::WriteScope()
{
    if (scopeDepth++ == 0)
        scopeBackup.reset();
}

WriteScope::~WriteScope()
{
    if (--scopeDepth == 0)
        scopeBackup.reset();
}

// The outcome tells three cases apart: not connected, connected but rolled back with the failure,
// and committed. It makes no backup copy itself.
Outcome Transaction(const QString& place, const std::function<bool(SqlDatabase&)>& work)
{
    Outcome outcome;
    Connection conn(place);
    if (!conn.ok())
        return outcome;
    outcome.connected = true;
    if (work(*conn) && conn->Commit())
        outcome.committed = true;
    else
        outcome.failure = SqlHelpers::RollBack(*conn, false);
    return outcome;
}

// Nothing is written unless the backup step succeeds. The write callback may add its own reports,
// which then take the place of the general one made from the rollback's failure.
bool SaveRow(const QString& location, bool close, const QString& position,
             const std::function<bool(SqlDatabase&, Reports&)>& write)
{
    if (!BackupFirst())
        return false;
    Reports reports;
    SqlHelpers::Failure failure;
    bool written = false;
    {
        // The inner block ends the connection, and with it the lock, before a message is shown
        // below.
        Connection conn(location);
        if (!conn.ok())
            return false;
        conn.closeAfter(close);
        written = write(*conn, reports) && conn->Commit();
        if (!written) {
            failure = SqlHelpers::RollBack(*conn, false);
            if (reports.isEmpty())
                reports.add(location, position, failure.message, failure.code);
        }
    }
    // A known cause is one refused write naming every report; any other shows each report.
    Reports each = reports;
    // take() empties reports while building the joined text, so the copy is what remains to be
    // shown one by one.
    if (!SqlHelpers::TellKnownCause(failure.code, reports.take().join(QLatin1Char('\n'))))
        each.show();
    return written;
}

void ShowFailure(const Outcome& outcome, const QString& place, const QString& notSaved)
{
    if (outcome.connected && !outcome.committed)
        SqlHelpers::ShowInternalError(outcome.failure,
                                      QStringLiteral(" (in ") + place + QStringLiteral(", error code "), notSaved);
}

void Reports::add(const QString& location, const QString& position, const QString& description, int code)
{
    // take() and show() read these entries by index: location, position, description, code.
    m_reports.append({location, position, description, QString::number(code)});
}

QStringList Reports::take()
{
    QStringList texts;
    for (const QStringList& r : std::as_const(m_reports))
        texts << r.at(2) + SqlHelpers::At(r.at(0));
    m_reports.clear();
    return texts;
}

void Reports::show(const QString& notSaved)
{
    // The list is emptied before the first message, so a report added while messages are shown is
    // kept for the next call.
    const QList<QStringList> reports = m_reports;
    m_reports.clear();
    for (const QStringList& r : reports) {
        // A write the diary refused for a known cause (a full disk, another program's hold, a
        // read-only, moved or damaged file) is no fault of the program: it is told in plain words.
        SqlHelpers::ShowFailedAssert({r.at(3).toInt(), r.at(2)}, r.at(0), r.at(1), notSaved);
    }
}

// The floor f is the largest of minID + 1, 1 and each referrer's value + 1, so a new row does not
// take an id that a referrer still names. With minID 10 and a largest stored id of 7, f is 11 and
// the row gets 11; with a largest id of 15, NULL is passed and SQLite chooses. Returns the new id,
// or -1 on failure.
qint64 InsertRow(SqlDatabase& db, const QString& table, const QString& idColumn, const QStringList& columns,
                 const QVariantList& values, qint64 minID, const QStringList& referrers)
{
    // The id is left to SQLite (NULL) unless the largest stored id lies below the floor.
    QString floor = QStringLiteral("max(? + 1, 1");
    for (const QString& referrer : referrers)
        floor += QStringLiteral(", IFNULL((") + referrer + QStringLiteral("), 0) + 1");
    floor += QLatin1Char(')');
    const QString sql =
        QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + idColumn + QStringLiteral(", ") +
        columns.join(QStringLiteral(", ")) + QStringLiteral(") SELECT CASE WHEN IFNULL((SELECT MAX(") + idColumn +
        QStringLiteral(") FROM ") + table + QStringLiteral("), 0) >= f THEN NULL ELSE f END, ") +
        Placeholders(values.size()) + QStringLiteral(" FROM (SELECT ") + floor + QStringLiteral(" AS f)");
    // minID is bound last because its placeholder stands in the FROM part, after those of the
    // values.
    if (!db.SQLExecute(sql, QVariantList(values) << minID))
        return -1;
    return LastInsertID(db);
}

qint64 LastInsertID(SqlDatabase& db)
{
    auto rs = db.SQLSelect(QStringLiteral("SELECT last_insert_rowid()"));
    return rs && !rs->IsEOF() ? rs->IdxField(1).Int64Value() : -1;
}

// No row is a successful answer with empty text, so a caller cannot tell it from a stored empty
// value; a failed read is answered separately.
SqlHelpers::ReadAnswer<QString> FirstValue(SqlDatabase& db, const QString& sql, const QVariantList& values)
{
    auto rs = db.SQLSelect(sql, values);
    if (!rs || db.Error())
        return SqlHelpers::ReadAnswer<QString>::Failed({db.ErrorCode(), db.ErrorMessage()});
    return SqlHelpers::ReadAnswer<QString>::Of(rs->IsEOF() ? QString() : rs->IdxField(1).StringValue());
}

SqlHelpers::Exists Exists(SqlDatabase& db, const QString& sql, const QVariantList& values)
{
    auto rs = db.SQLSelect(sql, values);
    if (!rs || db.Error())
        return SqlHelpers::Exists::Failed({db.ErrorCode(), db.ErrorMessage()});
    return SqlHelpers::Exists::Of(!rs->IsEOF());
}

SqlHelpers::Exists RowExists(const QString& sql, const QVariantList& values)
{
    // This failure stands when there is no database object at all, since Connection then returns
    // before an attempt to open could fill in another.
    SqlHelpers::Failure unopened{SqlDatabase::MisuseErrorCode, QStringLiteral("The diary is not open.")};
    Connection conn(QStringLiteral("ModShared.RowExists"), {.quiet = true, .failure = &unopened});
    if (!conn.ok())
        return SqlHelpers::Exists::Failed(unopened);
    return Exists(*conn, sql, values);
}

// "+02:00" gives 2, "-05:00" gives -5 and "abc" gives 0, so 0 does not show whether a number was
// there.
int LeadingInteger(const QString& text)
{
    // Blanks, a sign and ASCII digits (a number too long for an int is 0), read without a pattern:
    // a grid's load reads a few of these for every date cell.
    qsizetype i = 0;
    while (i < text.size() && QStringView(u" \t\n\v\f\r").contains(text.at(i)))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    const qsizetype digits = i;
    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'))
        ++i;
    return i > digits ? QStringView(text).mid(start, i - start).toInt() : 0;
}

QString Placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// With the unit "kg", "5" becomes "5 kg", "5 KG" becomes "5 kg", and "kg" alone stays as it is.
QString AddUnit(const QString& value, const QString& unit, bool isButton, bool notEditable)
{
    if (isButton || notEditable || unit.isEmpty() || value.isEmpty() || value.compare(unit, Qt::CaseInsensitive) == 0)
        return value;
    if (value.size() > unit.size() && value.endsWith(QLatin1Char(' ') + unit, Qt::CaseInsensitive))
        return value.left(value.size() - unit.size()) + unit;
    return value + QLatin1Char(' ') + unit;
}

// Takes off the unit together with the blank before it: "5 kg" gives "5", while "kg" alone is
// kept.
QString RemoveUnit(const QString& shown, const QString& unit)
{
    if (!unit.isEmpty() && shown.size() > unit.size() && shown.endsWith(QLatin1Char(' ') + unit, Qt::CaseInsensitive))
        return shown.left(shown.size() - unit.size() - 1);
    return shown;
}

QString ConvertDateToText(const std::optional<Date>& date)
{
    if (!date)
        return QString();
    // The offset is written in whole hours (towards zero), so a zone of half or quarter hours
    // writes its clock moved to that offset: the text still names the date's moment.
    const int hours = int(date->GMTOffset());
    // With an offset of 5.5, a clock of 10:30 is written as 10:00 with "+05:00".
    Date written = *date;
    if (written.GMTOffset() != hours)
        written.setGMTOffset(hours);
    return written.SQLDateTime().replace(QLatin1Char(' '), QLatin1Char('T')) +
           (hours < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:00").arg(std::abs(hours), 2, 10, QLatin1Char('0'));
}

// The 21 characters are 19 for date and time, then at least a sign and a digit. Use the date only
// after a true answer: it is already changed when the time part is refused.
bool ParseISODateTime(const QString& text, std::optional<Date>& date)
{
    if (text.size() < 21)
        return false;
    const int offset = LeadingInteger(text.mid(19));
    const QStringList day = text.left(10).split(QLatin1Char('-'));
    if (day.size() != 3)
        return false;
    // Every field of the date is set below: a new one need not read the clock.
    if (!date)
        date = Date::fromTotalSeconds(0, offset);
    // The offset is set before the day and time, because those are clock readings in that offset
    // and a later change would move them.
    if (date->GMTOffset() != offset || date->FollowsLocalZone())
        date->setGMTOffset(offset);
    // Year, month and day together, so that no day between (the 31st of a shorter month) moves
    // the result.
    if (!KestrinShared::ParseDateExt(text.left(10), *date, QStringLiteral("-"))) {
        date->setYear(LeadingInteger(day.at(0)));
        date->setMonth(LeadingInteger(day.at(1)));
        date->setDay(LeadingInteger(day.at(2)));
    }
    const QStringList time = text.mid(11, 8).split(QLatin1Char(':'));
    if (time.size() != 3)
        return false;
    // The time of day is replaced by going back to midnight and adding the new one: 90000 seconds
    // floor to 86400, and 10:20:30 adds 37230. Rounding down, not towards zero, also finds the
    // right midnight for negative values: -3600 goes to -86400.
    const double wall = date->TotalSeconds();
    date->setTotalSeconds(std::floor(wall / 86400.0) * 86400.0 + LeadingInteger(time.at(0)) * 3600.0 +
                          LeadingInteger(time.at(1)) * 60.0 + LeadingInteger(time.at(2)));
    return true;
}

QString DateCellText(const QString& isoText, qint32 dateContent)
{
    std::optional<Date> stored;
    if (!ParseISODateTime(isoText, stored))
        return QString();
    return DateCellText(*stored, dateContent);
}

QString DateCellText(const Date& stored, qint32 dateContent)
{
    // The day is taken after the move to the local zone, so it can differ from the day written in
    // the stored text.
    const Date shown = stored.InLocalZone();
    if (dateContent == 1)
        return shown.ShortDate();
    if (dateContent == 2)
        return shown.ShortDate() + QLatin1Char(' ') + shown.ShortTime();
    return shown.ShortTime();
}

// The numbers are those DateCellText takes: 1 for the date, 2 for date and time, and 0, also given
// for unknown text, for the time alone.
qint32 DateKind(const QString& dateContent)
{
    if (dateContent == QLatin1String("1"))
        return 1;
    if (dateContent == QLatin1String("2"))
        return 2;
    return 0;
}

} // namespace ModShared
