/*
 * Wraps one SQLite connection with its transactions and results. SQLExecute, SQLSelect and
 * InsertRecord prepare a statement, bind the values in order and step it; the first writing
 * statement outside a transaction opens one, which lasts until it is committed, rolled back or the
 * connection closes. Rows are copied into a RecordSet, whose SqlField values convert loosely to
 * the type asked for. The connection's work runs under m_mutex, and some methods call others while
 * holding it, so the same thread must be able to lock it again. A failure is kept as a code and a
 * message.
 */
#include "platform/SqlDatabase.h"

#include "platform/UnattendedEnd.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <sqlite3.h>

// Stops the build when one of the class's own error constants differs from SQLite's value. The
// codes kept by setError() come straight from SQLite, so callers comparing them with these
// constants depend on the match.
static_assert(SqlDatabase::FullErrorCode == SQLITE_FULL && SqlDatabase::ReadOnlyErrorCode == SQLITE_READONLY &&
              SqlDatabase::PermissionErrorCode == SQLITE_PERM && SqlDatabase::CorruptErrorCode == SQLITE_CORRUPT &&
              SqlDatabase::NotADatabaseErrorCode == SQLITE_NOTADB && SqlDatabase::MisuseErrorCode == SQLITE_MISUSE &&
              SqlDatabase::CantOpenErrorCode == SQLITE_CANTOPEN);

namespace {

// Maps the whole file (SQLite caps the size at its own limit) for one pass over every page.
constexpr const char* kMapWholeFile = "PRAGMA mmap_size = 1073741824";

// The longest number at the start of a text (after blanks): sign, digits, fraction and a
// complete exponent. "3.0e+" gives "3.0"; no digits gives an empty text.
QString numberPrefix(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text.at(i).isSpace())
        ++i;
    const int start = i;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    int digits = 0;
    // isDigit() alone would also accept the digits of other scripts; the second test keeps to
    // ASCII.
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == u'.') {
        int j = i + 1;
        int fraction = 0;
        while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128) {
            ++j;
            ++fraction;
        }
        // A point needs a digit on at least one side: "5." and ".5" are taken whole, while a lone
        // "." leaves the text without a number.
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return QString();
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        int j = i + 1;
        if (j < n && (text.at(j) == u'+' || text.at(j) == u'-'))
            ++j;
        const int expStart = j;
        while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128)
            ++j;
        if (j > expStart)
            i = j;
    }
    return text.mid(start, i - start);
}

double looseDouble(const QString& text)
{
    const QString prefix = numberPrefix(text);
    return prefix.isEmpty() ? 0.0 : prefix.toDouble();
}

qint64 doubleToInt64(double d)
{
    if (std::isnan(d))
        return 0;
    // As a double this constant is 2^63, one above the largest qint64. The range checks come
    // before the cast because casting a value outside the range is undefined. What passes is cut
    // toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

qint64 looseInt64(const QString& text)
{
    const QString prefix = numberPrefix(text);
    if (prefix.isEmpty())
        return 0;
    bool ok = false;
    // The integer reading comes first because a double holds only 53 bits exactly:
    // "9007199254740993" would lose its last digit. Text such as "1e3" fails here and goes through
    // the double, giving 1000; twenty nines end at the largest qint64.
    const qint64 whole = prefix.toLongLong(&ok);
    return ok ? whole : doubleToInt64(prefix.toDouble());
}

// SQLite's own text form of a real: 15 significant digits, always with a fraction or exponent.
QString realText(double d)
{
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
    if (std::isnan(d))
        return QString();
    // Up to 15 digits without trailing zeros: 5 comes out as "5" and becomes "5.0" below, and 1e20
    // comes out as "1e+20" and becomes "1.0e+20".
    QString s = QString::number(d, 'g', 15);
    const int e = int(s.indexOf(u'e'));
    QString mantissa = e < 0 ? s : s.left(e);
    if (!mantissa.contains(u'.'))
        mantissa += QStringLiteral(".0");
    if (e < 0)
        return mantissa;
    QString exponent = s.mid(e + 1); // like "+20" or "-07"
    QChar sign = exponent.at(0);
    QString digits = exponent.mid(1);
    while (digits.size() > 2 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    return mantissa + u'e' + sign + digits;
}

// The first word of a statement in capitals, past any comments before it: "-- tidy up", a line end
// and "vacuum" give "VACUUM". A comment that never ends gives an empty text.
QString leadingKeyword(const char* sql)
{
    QString text = QString::fromUtf8(sql).trimmed();
    // Skip leading comments.
    while (text.startsWith(QStringLiteral("--")) || text.startsWith(QStringLiteral("/*"))) {
        if (text.startsWith(QStringLiteral("--"))) {
            const int nl = int(text.indexOf(u'\n'));
            text = nl < 0 ? QString() : text.mid(nl + 1).trimmed();
        } else {
            const int end = int(text.indexOf(QStringLiteral("*/")));
            text = end < 0 ? QString() : text.mid(end + 2).trimmed();
        }
    }
    int i = 0;
    while (i < text.size() && text.at(i).isLetter())
        ++i;
    return text.left(i).toUpper();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// SqlField

SqlField::SqlField(const QString& name, const QVariant& value) : m_name(name), m_value(value), m_exists(true) {}

// Integers, reals and blobs arrive in exactly these three types from run(). Blobs are read as
// UTF-8, and text goes through the default branch. A null value gives a null string, so the caller
// cannot tell it from empty text by isEmpty().
QString SqlField::StringValue() const
{
    if (m_value.isNull())
        return QString();
    switch (m_value.typeId()) {
    case QMetaType::LongLong:
        return QString::number(m_value.toLongLong());
    case QMetaType::Double:
        return realText(m_value.toDouble());
    case QMetaType::QByteArray:
        return QString::fromUtf8(m_value.toByteArray());
    default:
        return m_value.toString();
    }
}

qint64 SqlField::Int64Value() const
{
    if (m_value.isNull())
        return 0;
    switch (m_value.typeId()) {
    case QMetaType::LongLong:
        return m_value.toLongLong();
    case QMetaType::Double:
        return doubleToInt64(m_value.toDouble());
    default:
        // Text and blobs are read by their leading number: "12 km" gives 12, "km" gives 0.
        return looseInt64(StringValue());
    }
}

qint32 SqlField::IntegerValue() const
{
    // Keeps the low 32 bits: 4294967297 gives 1. Use Int64Value() for numbers that can exceed the
    // range of qint32.
    return qint32(Int64Value());
}

double SqlField::DoubleValue() const
{
    if (m_value.isNull())
        return 0.0;
    switch (m_value.typeId()) {
    case QMetaType::LongLong:
        return double(m_value.toLongLong());
    case QMetaType::Double:
        return m_value.toDouble();
    default:
        return looseDouble(StringValue());
    }
}

bool SqlField::BooleanValue() const
{
    if (m_value.isNull())
        return false;
    switch (m_value.typeId()) {
    case QMetaType::LongLong:
        return m_value.toLongLong() != 0;
    case QMetaType::Double:
        return m_value.toDouble() != 0.0;
    default: {
        // Text is true when it is the word "true" in any case or starts with a number other than
        // zero: "1" and "0.5 x" are true, "yes" and "0" are false.
        const QString text = StringValue().trimmed();
        if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            return true;
        return looseDouble(text) != 0.0;
    }
    }
}

std::optional<Date> SqlField::DateValue() const
{
    if (m_value.isNull())
        return std::nullopt;
    const int type = m_value.typeId();
    // A number is never taken for a date, whether it might count days or seconds.
    if (type == QMetaType::LongLong || type == QMetaType::Double)
        return std::nullopt;
    const QString text = StringValue().trimmed();
    Date date(2000, 1, 1);
    if (date.setSQLDateTime(text) || date.setSQLDate(text))
        return date;
    // 'YYYY-MM-DDTHH:MM:SS' and 'YYYY-MM-DD HH:MM' as other programs write them.
    static const QRegularExpression other(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2}))?)"));
    // The pattern is not anchored at its end, so a fraction or a zone after the time is ignored.
    // Without seconds the sixth group is empty and converts to 0: "2024-03-05 14:30" becomes
    // 14:30:00.
    const auto m = other.match(text);
    if (m.hasMatch()) {
        // The pattern checks only the shape of the text; QDate refuses a day that does not exist,
        // such as 2023-02-30.
        const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (day.isValid())
            return Date(day.year(), day.month(), day.day(), m.captured(4).toInt(), m.captured(5).toInt(),
                        m.captured(6).toInt());
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// RecordSet

RecordSet::RecordSet(const QStringList& columns, QVector<QVector<QVariant>> rows)
    : m_columns(columns), m_rows(std::move(rows))
{
}

void RecordSet::MoveNext()
{
    // The row number stops one past the last row, so further calls at the end change nothing.
    if (m_row < m_rows.size())
        ++m_row;
}

QString RecordSet::ColumnName(int position) const
{
    // Positions count from 1, as in IdxField(); anything outside the columns gives a null string.
    if (position < 1 || position > m_columns.size())
        return QString();
    return m_columns.at(position - 1);
}

SqlField RecordSet::Field(const QString& name) const
{
    // Names match without regard to case, and the first match wins when two columns share a name.
    // An unknown name gives a default SqlField instead of an error.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return IdxField(i + 1);
    }
    return SqlField();
}

SqlField RecordSet::IdxField(int position) const
{
    // The end test must come first, because at(m_row) needs an existing row. value() below
    // tolerates a row shorter than the column list and gives a null value for the gap.
    if (IsEOF() || position < 1 || position > m_columns.size())
        return SqlField();
    return SqlField(m_columns.at(position - 1), m_rows.at(m_row).value(position - 1));
}

void RecordSet::Close()
{
    // Frees the rows but leaves the column names, so ColumnName() still answers afterwards.
    m_rows.clear();
    m_closed = true;
}

// ---------------------------------------------------------------------------------------------
// DatabaseRecord

void DatabaseRecord::set(const QString& name, const QVariant& value)
{
    // Setting a name again, in any case, replaces the value but keeps the column's first position
    // and spelling. No name therefore appears twice in an INSERT built from the record.
    for (auto& column : m_columns) {
        if (column.first.compare(name, Qt::CaseInsensitive) == 0) {
            column.second = value;
            return;
        }
    }
    m_columns.append({name, value});
}

QStringList DatabaseRecord::names() const
{
    QStringList list;
    for (const auto& column : m_columns)
        list.append(column.first);
    return list;
}

QVariantList DatabaseRecord::values() const
{
    // In the same order as names(), which is what pairs each value with its placeholder in
    // InsertRecord().
    QVariantList list;
    for (const auto& column : m_columns)
        list.append(column.second);
    return list;
}

// ---------------------------------------------------------------------------------------------
// SqlDatabase

namespace {

QString quoteIdentifier(const QString& name)
{
    // Doubles the quotes inside the name, so a"b becomes "a""b" and stays a single identifier
    // whatever characters it holds.
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

SqlDatabase::~SqlDatabase()
{
    // Uncommitted work is rolled back here, so a caller that wants it stored has to commit before
    // the object goes.
    QMutexLocker lock(&m_mutex);
    closeLocked();
}

void SqlDatabase::setDatabaseFile(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    // A connection belongs to one file: a new path closes it and rolls back an open transaction,
    // while the same path leaves it alone.
    if (path != m_file)
        closeLocked();
    m_file = path;
}

bool SqlDatabase::Connect()
{
    // Without the create flag a missing file is an error, not a new empty database.
    return open(SQLITE_OPEN_READWRITE);
}

bool SqlDatabase::CreateDatabaseFile()
{
    return open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

namespace {

// How long a wait for another connection's lock may still go on once the program is asked to end:
// long enough for the day to be stored when the other program lets go at once, short enough for
// the end to come within its bound. Work that the end gave up (its thread asked to stop) waits no
// longer at all.
constexpr int kLockWaitAtTheEndMs = 1000;

// SQLite's own schedule of sleeps while it waits for a lock (the n-th sleep, and the time slept
// before it), so that a wait is as long, and as fine, as its busy timeout's.
constexpr int kLockSleepsMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
// Each entry is the sum of the sleeps before it, for example 1 + 2 + 5 = 8 at index 3. The two
// tables have to be changed together.
constexpr int kLockSleptBeforeMs[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};

} // namespace

// The busy handler of every connection.
int SqlDatabase::waitForTheLock(void* self, int count)
{
    // SQLite calls this from within a call made under m_mutex, so the members are read without
    // locking. The count is the number of earlier waits for the same lock; returning 0 gives up,
    // and the waiting call then fails as busy.
    const auto* connection = static_cast<const SqlDatabase*>(self);
    int limitMs = connection->m_busyMs;
    if (UnattendedEnd::asked()) {
        const QThread* thread = QThread::currentThread();
        // Looked up again on every call, so a wait already under way is shortened as soon as the
        // end is asked for. A limit of 0 gives up before the next sleep.
        limitMs = thread && thread->isInterruptionRequested() ? 0 : std::min(limitMs, kLockWaitAtTheEndMs);
    }
    constexpr int kSteps = int(std::size(kLockSleepsMs));
    const int sleepMs = count < kSteps ? kLockSleepsMs[count] : kLockSleepsMs[kSteps - 1];
    // Past the table each step adds another 100 ms: count 11 has slept 228 ms, count 12 has slept
    // 228 + 100 = 328 ms.
    const int sleptMs =
        count < kSteps ? kLockSleptBeforeMs[count] : kLockSleptBeforeMs[kSteps - 1] + sleepMs * (count - (kSteps - 1));
    if (sleptMs >= limitMs)
        return 0;
    // Slept by the connection's own file system layer, as SQLite's own wait sleeps.
    sqlite3_vfs* vfs = nullptr;
    // Falls back to the default file system layer when the connection does not hand out its own.
    if (sqlite3_file_control(connection->m_db, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK || !vfs)
        vfs = sqlite3_vfs_find(nullptr);
    // xSleep takes microseconds. The last sleep is cut to what the limit leaves: with a limit of
    // 250 ms, count 11 sleeps 22 ms instead of 100, and count 12 gives up.
    vfs->xSleep(vfs, std::min(sleepMs, limitMs - sleptMs) * 1000);
    return 1;
}

void SqlDatabase::setLockWait(sqlite3* db)
{
    // Without a handler a locked file fails at once, which is what a timeout of zero or less asks
    // for.
    if (m_busyMs > 0)
        sqlite3_busy_handler(db, &SqlDatabase::waitForTheLock, this);
    else
        sqlite3_busy_handler(db, nullptr, nullptr);
}

bool SqlDatabase::open(int flags)
{
    QMutexLocker lock(&m_mutex);
    clearError();
    // An open connection is kept and counts as success, whichever flags were asked for this time.
    if (m_db)
        return true;
    if (m_file.isEmpty()) {
        setError(SQLITE_CANTOPEN, QStringLiteral("No database file given"));
        return false;
    }
    // Reports a missing file, or a folder at that path, before SQLite is asked at all.
    if (!(flags & SQLITE_OPEN_CREATE) && !QFileInfo(m_file).isFile()) {
        setError(SQLITE_CANTOPEN, QStringLiteral("unable to open database file"));
        return false;
    }
    sqlite3* db = nullptr;
    // FULLMUTEX makes SQLite serialise calls on the handle itself, in addition to m_mutex.
    const int rc = sqlite3_open_v2(QFileInfo(m_file).absoluteFilePath().toUtf8().constData(), &db,
                                   flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        setError(db ? sqlite3_errcode(db) : rc,
                 db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
        // SQLite can hand out a handle even when opening fails, and it has to be closed. The error
        // was read from it first; closing a null handle does nothing.
        sqlite3_close_v2(db);
        return false;
    }
    // The connection's from here on: its lock wait uses it.
    m_db = db;
    setLockWait(db);
    // With extended codes off, SQLite reports primary codes, so a stored error equals constants
    // such as FullErrorCode directly.
    sqlite3_extended_result_codes(db, 0);
    // A file that is no database fails here rather than on the first statement.
    char* message = nullptr;
    // Opening alone does not read the file; this query does. The lock wait is already set, so a
    // file locked by another connection is waited for here too.
    const int check = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &message);
    if (check != SQLITE_OK) {
        setError(check, QString::fromUtf8(message ? message : sqlite3_errstr(check)));
        sqlite3_free(message);
        // Cleared so that the object does not count as connected with a handle that is about to be
        // closed.
        m_db = nullptr;
        sqlite3_close_v2(db);
        return false;
    }
    return true;
}

bool SqlDatabase::IsConnected() const
{
    QMutexLocker lock(&m_mutex);
    return m_db != nullptr;
}

void SqlDatabase::Close()
{
    QMutexLocker lock(&m_mutex);
    clearError();
    // While a KeepOpen exists the connection survives, but what the caller left on it is undone
    // below: its open transaction and its attached databases.
    if (m_keepOpen == 0) {
        closeLocked();
        return;
    }
    if (!m_db)
        return;
    // The rollback comes first because SQLite refuses to detach a database inside a transaction.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // The names are collected first and detached only after the listing statement is finalized, so
    // that no statement is still running on the connection during DETACH. Column 1 of the list is
    // the name; "main" and "temp" cannot be detached.
    QStringList attached;
    sqlite3_stmt* list = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA database_list", -1, &list, nullptr) == SQLITE_OK) {
        while (sqlite3_step(list) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 1)));
            if (name != QLatin1String("main") && name != QLatin1String("temp"))
                attached << name;
        }
    }
    sqlite3_finalize(list);
    for (const QString& name : attached)
        sqlite3_exec(m_db, ("DETACH DATABASE \"" + name.toUtf8().replace('"', "\"\"") + '"').constData(), nullptr,
                     nullptr, nullptr);
}

SqlDatabase::KeepOpen::KeepOpen(SqlDatabase& database) : m_database(database)
{
    // The count allows several of these at once. Each holds a reference, so the database object
    // must outlive them.
    QMutexLocker lock(&m_database.m_mutex);
    ++m_database.m_keepOpen;
}

SqlDatabase::KeepOpen::~KeepOpen()
{
    QMutexLocker lock(&m_database.m_mutex);
    // The last one to go closes the connection, whether or not Close() was called meanwhile, and
    // rolls back what was not committed.
    if (--m_database.m_keepOpen == 0)
        m_database.closeLocked();
}

void SqlDatabase::closeLocked()
{
    // The caller holds m_mutex. Held commits end with the connection, so a later one starts by
    // committing normally.
    m_holdCommits = false;
    // The kept INSERT is finalized before the connection: sqlite3_close_v2 would otherwise leave
    // the connection alive until its last statement is gone. Its text is cleared too, so insert()
    // cannot match it against the next connection.
    if (m_insertStatement) {
        sqlite3_finalize(m_insertStatement);
        m_insertStatement = nullptr;
        m_insertSql.clear();
    }
    if (!m_db)
        return;
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void SqlDatabase::clearError()
{
    m_errorCode = 0;
    m_errorMessage.clear();
}

void SqlDatabase::setError(int code, const QString& message)
{
    // A failure is never stored as code 0, which means no error.
    m_errorCode = code == 0 ? SQLITE_ERROR : code;
    // Only the first failure is kept here. clearError() leaves it alone, so it still tells what
    // went wrong first after later calls have succeeded.
    if (m_firstFailureCode == 0)
        m_firstFailureCode = m_errorCode;
    m_errorMessage = message;
}

void SqlDatabase::setSqliteError()
{
    // Has to run before any further SQLite call on the connection, since that call can replace the
    // code and message read here.
    setError(sqlite3_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
}

bool SqlDatabase::requireConnection()
{
    if (m_db)
        return true;
    setError(MisuseErrorCode, QStringLiteral("Database not connected"));
    return false;
}

bool SqlDatabase::exec(const char* sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        setSqliteError();
        return false;
    }
    return true;
}

namespace {
// One gate serves every connection in the program, so it has a mutex of its own; m_mutex protects
// only a single SqlDatabase.
QMutex g_writeGateMutex;
SqlDatabase::WriteGate g_writeGate;
} // namespace

void SqlDatabase::setWriteGate(WriteGate gate)
{
    QMutexLocker lock(&g_writeGateMutex);
    g_writeGate = std::move(gate);
}

bool SqlDatabase::beginIfWriting(sqlite3_stmt* statement)
{
    // Inside a transaction the gate has already been passed or the caller began it explicitly, and
    // reading statements need neither gate nor transaction. A series of inserts thus asks the gate
    // once, before the first of them.
    if (!sqlite3_get_autocommit(m_db) || sqlite3_stmt_readonly(statement))
        return true;
    // Copied under the mutex and called after it is released, so a slow gate does not block
    // setWriteGate() or other connections, and a gate replaced meanwhile stays valid for this
    // call.
    WriteGate gate;
    {
        QMutexLocker lock(&g_writeGateMutex);
        gate = g_writeGate;
    }
    QString why;
    if (gate && !gate(m_file, &why)) {
        // A refusal is stored as damage, so IsDamageCode() is true for it; the message is the
        // gate's own.
        setError(SQLITE_CORRUPT, why);
        return false;
    }
    const QString keyword = leadingKeyword(sqlite3_sql(statement));
    if (keyword == QLatin1String("VACUUM") || keyword == QLatin1String("PRAGMA") ||
        keyword == QLatin1String("ATTACH") || keyword == QLatin1String("DETACH"))
        return true;
    // Takes the write lock now, so waiting for another writer happens here and not halfway through
    // the work. The transaction stays open after the statement until Commit() or Rollback() ends
    // it.
    return exec("BEGIN IMMEDIATE");
}

// Binds the statement's parameters from values, starting at next and leaving next after the last
// one used. With three values for "INSERT INTO t VALUES (?, ?); DELETE FROM u WHERE id = ?", the
// first statement takes values 0 and 1, the second takes value 2.
bool SqlDatabase::bind(sqlite3_stmt* statement, const QVariantList& values, int& next)
{
    const int count = sqlite3_bind_parameter_count(statement);
    for (int i = 1; i <= count; ++i) {
        // A missing value is an error: SQLite would otherwise treat the unbound parameter as NULL
        // and write that without complaint.
        if (next >= values.size()) {
            setError(SQLITE_RANGE, QStringLiteral("Too few values bound: %1 given").arg(values.size()));
            return false;
        }
        const QVariant& v = values.at(next++);
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(statement, i);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(statement, i, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::Long:
                rc = sqlite3_bind_int64(statement, i, v.toLongLong());
                break;
            case QMetaType::ULongLong:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(statement, i, qint64(v.toULongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(statement, i, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the local array is gone
                // before the statement is stepped. The text bindings below need it for the same
                // reason.
                rc = sqlite3_bind_blob64(statement, i, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDate:
                // Stored as text in year-month-day order, so that dates with four-digit years sort
                // correctly as plain text.
                rc = sqlite3_bind_text(statement, i, v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8(), -1,
                                       SQLITE_TRANSIENT);
                break;
            case QMetaType::QDateTime:
                rc = sqlite3_bind_text(statement, i,
                                       v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8(), -1,
                                       SQLITE_TRANSIENT);
                break;
            default: {
                // The program's own date binds as it is stored elsewhere; a value without a text
                // form is refused rather than written as an empty text.
                QString value;
                if (v.metaType() == QMetaType::fromType<Date>()) {
                    value = v.value<Date>().SQLDateTime();
                } else if (v.canConvert<QString>()) {
                    value = v.toString();
                } else {
                    setError(
                        SQLITE_MISMATCH,
                        QStringLiteral("A value of type %1 cannot be bound").arg(QString::fromLatin1(v.typeName())));
                    return false;
                }
                const QByteArray text = value.toUtf8();
                rc = sqlite3_bind_text64(statement, i, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            setSqliteError();
            return false;
        }
    }
    return true;
}

// Runs the statements in sql one after the other; the caller holds m_mutex. When one fails, the
// later ones are not run, and the earlier ones stay in the open transaction for the caller to
// commit or roll back.
bool SqlDatabase::run(const QString& sql, const QVariantList& values, std::unique_ptr<RecordSet>* result, bool single)
{
    if (!requireConnection())
        return false;
    const QByteArray text = sql.toUtf8();
    const char* tail = text.constData();
    const char* end = text.constData() + text.size();
    // Shared by all statements of the text, so the values are consumed from left to right across
    // them.
    int next = 0;
    bool ranOne = false;
    while (tail < end) {
        sqlite3_stmt* statement = nullptr;
        const char* rest = nullptr;
        // Compiles one statement and sets rest to the text behind it. Later statements are
        // compiled only after the earlier ones ran, so a script can create a table and then fill
        // it.
        if (sqlite3_prepare_v2(m_db, tail, int(end - tail), &statement, &rest) != SQLITE_OK) {
            setSqliteError();
            return false;
        }
        tail = rest;
        if (!statement) // only blanks or comments were left
            continue;
        // SQLSelect() takes a single statement. A second one is refused, but the first has already
        // run by then; blanks and comments behind it do not count.
        if (single && ranOne) {
            sqlite3_finalize(statement);
            setError(MisuseErrorCode, QStringLiteral("Only one statement can be selected"));
            return false;
        }
        ranOne = true;
        if (!bind(statement, values, next)) {
            sqlite3_finalize(statement);
            return false;
        }
        // Extra values are refused before the last statement runs, so nothing half-bound is written.
        if (next != values.size() && QByteArray(tail, int(end - tail)).replace(';', ' ').trimmed().isEmpty()) {
            sqlite3_finalize(statement);
            setError(SQLITE_RANGE,
                     QStringLiteral("Too many values bound: %1 given, %2 used").arg(values.size()).arg(next));
            return false;
        }
        if (!beginIfWriting(statement)) {
            sqlite3_finalize(statement);
            return false;
        }
        const int columns = sqlite3_column_count(statement);
        // Only the first statement that returns columns fills the result. Rows of the others are
        // still stepped through, so that their work completes, but are dropped.
        const bool keep = result && !*result && columns > 0;
        QVector<QVector<QVariant>> rows;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            if (!keep)
                continue;
            QVector<QVariant> row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    // The qint64 matters: SqlField recognises integers by the type LongLong.
                    row.append(QVariant(qint64(sqlite3_column_int64(statement, c))));
                    break;
                case SQLITE_FLOAT:
                    row.append(QVariant(sqlite3_column_double(statement, c)));
                    break;
                case SQLITE_TEXT:
                    // The byte count is passed along, so text containing a zero character is read
                    // to its end.
                    row.append(
                        QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                                   sqlite3_column_bytes(statement, c))));
                    break;
                case SQLITE_BLOB:
                    row.append(QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, c)),
                                                   sqlite3_column_bytes(statement, c))));
                    break;
                default:
                    // An SQL NULL becomes an invalid QVariant, which SqlField reads as empty, 0,
                    // false or no date.
                    row.append(QVariant());
                    break;
                }
            }
            rows.append(row);
        }
        if (rc != SQLITE_DONE) {
            // The error is read before finalize, which is a further call on the same connection.
            setSqliteError();
            sqlite3_finalize(statement);
            return false;
        }
        if (keep) {
            QStringList names;
            for (int c = 0; c < columns; ++c)
                names.append(QString::fromUtf8(sqlite3_column_name(statement, c)));
            *result = std::make_unique<RecordSet>(names, std::move(rows));
        }
        sqlite3_finalize(statement);
    }
    // Reached with values left over when the text held no statement, or when a comment after the
    // last one made the check in the loop see more text.
    if (next != values.size()) {
        setError(SQLITE_RANGE, QStringLiteral("Too many values bound: %1 given, %2 used").arg(values.size()).arg(next));
        return false;
    }
    // A statement without columns gives an empty record set, so a null result from SQLSelect()
    // always means failure.
    if (result && !*result)
        *result = std::make_unique<RecordSet>(QStringList(), QVector<QVector<QVariant>>());
    return true;
}

bool SqlDatabase::SQLExecute(const QString& sql, const QVariantList& values)
{
    QMutexLocker lock(&m_mutex);
    clearError();
    return run(sql, values, nullptr, false);
}

std::unique_ptr<RecordSet> SqlDatabase::SQLSelect(const QString& sql, const QVariantList& values)
{
    QMutexLocker lock(&m_mutex);
    clearError();
    std::unique_ptr<RecordSet> result;
    if (!run(sql, values, &result, true))
        return nullptr;
    return result;
}

bool SqlDatabase::Commit()
{
    QMutexLocker lock(&m_mutex);
    // While commits are held, this reports success without storing anything; the work stays in the
    // open transaction until ReleaseCommits(). A missing connection is still an error.
    if (m_holdCommits) {
        clearError();
        return requireConnection();
    }
    return endTransaction("COMMIT");
}

void SqlDatabase::HoldCommits()
{
    QMutexLocker lock(&m_mutex);
    m_holdCommits = true;
}

bool SqlDatabase::ReleaseCommits()
{
    QMutexLocker lock(&m_mutex);
    // Cleared before the commit, so Commit() works normally again even when this one fails.
    m_holdCommits = false;
    return endTransaction("COMMIT");
}

bool SqlDatabase::Rollback()
{
    // Not affected by held commits: everything since the transaction began is undone, including
    // work whose Commit() was held back.
    return endTransaction("ROLLBACK");
}

bool SqlDatabase::endTransaction(const char* sql)
{
    QMutexLocker lock(&m_mutex);
    clearError();
    if (!requireConnection())
        return false;
    // Without an open transaction there is nothing to end, and that is a success: a caller may
    // commit after reading only.
    if (sqlite3_get_autocommit(m_db))
        return true;
    if (exec(sql))
        return true;
    // A commit that cannot finish (the file locked past the time-out) leaves the transaction
    // open; undo it so that the connection is not left holding the lock.
    const int code = m_errorCode;
    const QString message = m_errorMessage;
    // SQLite ends the transaction by itself on some errors, so the rollback is sent only when one
    // is still open.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    setError(code, message);
    return false;
}

bool SqlDatabase::InTransaction() const
{
    QMutexLocker lock(&m_mutex);
    return m_db && !sqlite3_get_autocommit(m_db);
}

std::unique_ptr<RecordSet> SqlDatabase::TableSchema()
{
    // The escape makes the underscore literal. Unescaped it matches any character, so a table
    // named "sqlites" would be left out along with SQLite's own tables. Attached databases are not
    // listed.
    return SQLSelect(QStringLiteral("SELECT name AS TableName FROM main.sqlite_master WHERE type = 'table' AND "
                                    "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
}

std::unique_ptr<RecordSet> SqlDatabase::FieldSchema(const QString& table)
{
    return SQLSelect(QStringLiteral("SELECT name AS ColumnName, type AS FieldType, (pk > 0) AS IsPrimary, "
                                    "\"notnull\" AS \"NotNull\" FROM pragma_table_info(?, 'main') ORDER BY cid"),
                     {table});
}

bool SqlDatabase::InsertRecord(const QString& table, const DatabaseRecord& record)
{
    QMutexLocker lock(&m_mutex);
    clearError();
    QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(table);
    if (record.isEmpty()) {
        // A row without any column needs this form, as SQLite does not accept an empty column
        // list.
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList names;
        QStringList marks;
        for (const QString& name : record.names()) {
            names.append(quoteIdentifier(name));
            marks.append(QStringLiteral("?"));
        }
        sql += QStringLiteral(" (") + names.join(u',') + QStringLiteral(") VALUES (") + marks.join(u',') + u')';
    }
    // The text depends only on the table and the column names, so records of the same shape
    // produce the same SQL and reuse the statement kept by insert().
    return insert(sql, record.values());
}

bool SqlDatabase::insert(const QString& sql, const QVariantList& values)
{
    if (!requireConnection())
        return false;
    // Rows of one kind are inserted by the thousand: the statement is prepared once for them.
    if (m_insertStatement && m_insertSql == sql) {
        // Reset makes the statement ready to run again and clearing drops the last row's values,
        // so nothing from it can reach this row.
        sqlite3_reset(m_insertStatement);
        sqlite3_clear_bindings(m_insertStatement);
    } else {
        if (m_insertStatement)
            sqlite3_finalize(m_insertStatement);
        m_insertStatement = nullptr;
        m_insertSql.clear();
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_insertStatement, nullptr) != SQLITE_OK) {
            setSqliteError();
            sqlite3_finalize(m_insertStatement);
            m_insertStatement = nullptr;
            return false;
        }
        // Remembered only once the statement compiled, so a failed text is never taken for a
        // prepared one.
        m_insertSql = sql;
    }
    int next = 0;
    if (!bind(m_insertStatement, values, next))
        return false;
    if (next != values.size()) {
        // Tested before the transaction is opened, so a wrong number of values neither takes the
        // write lock nor writes anything.
        setError(SQLITE_RANGE, QStringLiteral("Too many values bound: %1 given, %2 used").arg(values.size()).arg(next));
        return false;
    }
    if (!beginIfWriting(m_insertStatement))
        return false;
    const int rc = sqlite3_step(m_insertStatement);
    // The error is read before the reset below, so that it describes this step.
    if (rc != SQLITE_DONE)
        setSqliteError();
    // Reset at once, so that the kept statement is not left active between rows, where it could
    // get in the way of ending the transaction.
    sqlite3_reset(m_insertStatement);
    return rc == SQLITE_DONE;
}

bool SqlDatabase::AttachDatabase(const QString& path, const QString& name)
{
    QMutexLocker lock(&m_mutex);
    clearError();
    // The path is bound as a value, so quotes in it need no escaping, while the name is quoted as
    // an identifier. No transaction is opened for it, because beginIfWriting() lets ATTACH
    // through.
    return run(QStringLiteral("ATTACH DATABASE ? AS ") + quoteIdentifier(name), {path}, nullptr, true);
}

bool SqlDatabase::DetachDatabase(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    clearError();
    return run(QStringLiteral("DETACH DATABASE ") + quoteIdentifier(name), {}, nullptr, true);
}

void SqlDatabase::setBusyTimeout(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_busyMs = milliseconds;
    // An open connection gets the new wait at once; otherwise open() applies the stored one.
    if (m_db)
        setLockWait(m_db);
}

int SqlDatabase::busyTimeout() const
{
    QMutexLocker lock(&m_mutex);
    return m_busyMs;
}

bool SqlDatabase::LockForReading()
{
    QMutexLocker lock(&m_mutex);
    clearError();
    if (!requireConnection())
        return false;
    // Uses a transaction that is already open, else begins one. The lock then lasts until that
    // transaction ends, so the caller has to finish with Commit() or Rollback().
    if (sqlite3_get_autocommit(m_db) && !exec("BEGIN"))
        return false;
    // A deferred transaction takes the shared lock at its first read.
    if (exec("SELECT count(*) FROM sqlite_master"))
        return true;
    // Saved so that the caller sees why the lock failed, whatever the rollback does.
    const int code = m_errorCode;
    const QString message = m_errorMessage;
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    setError(code, message);
    return false;
}

bool SqlDatabase::LockExclusively()
{
    QMutexLocker lock(&m_mutex);
    clearError();
    if (!requireConnection())
        return false;
    // SQLite cannot begin a transaction inside another, so earlier work has to be committed or
    // rolled back first. The lock taken below lasts until the new transaction ends.
    if (!sqlite3_get_autocommit(m_db)) {
        setError(MisuseErrorCode, QStringLiteral("A transaction is already open"));
        return false;
    }
    return exec("BEGIN EXCLUSIVE");
}

bool SqlDatabase::IsReadOnly() const
{
    QMutexLocker lock(&m_mutex);
    // SQLite answers 1 for read-only, 0 for writable and -1 for an unknown database name, hence
    // the comparison with 1. Without a connection the answer is false.
    return m_db && sqlite3_db_readonly(m_db, "main") == 1;
}

QString SqlDatabase::QuickCheck()
{
    QMutexLocker lock(&m_mutex);
    // The check reads every page once; through a memory map that costs a fraction of reading
    // a diary of small pages one system call at a time. Only for the check: the map is dropped
    // again, so the connection's ordinary work reads as before.
    if (m_db)
        sqlite3_exec(m_db, kMapWholeFile, nullptr, nullptr, nullptr);
    // Locks m_mutex a second time on this thread. The map is set and dropped outside SQLSelect(),
    // so the error this call leaves behind is the check's own.
    auto rs = SQLSelect(QStringLiteral("PRAGMA quick_check"));
    QStringList lines;
    if (rs) {
        for (; !rs->IsEOF(); rs->MoveNext())
            lines << rs->IdxField(1).StringValue();
        rs->Close();
    }
    if (m_db)
        sqlite3_exec(m_db, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr);
    // A sound database gives the single line "ok", a damaged one a line for each finding. An empty
    // text means that the check itself could not run, and the stored error says why.
    return lines.isEmpty() ? QString() : lines.join(u'\n');
}

QString SqlDatabase::QuickCheckImage(const QByteArray& image)
{
    sqlite3* db = nullptr;
    // The connection starts as an empty database in memory, whose content is then replaced by the
    // image. An empty result means that not even this connection could be opened.
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return QString();
    }
    // Read in place: the image is neither copied nor ever written.
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(image.constData()));
    QStringList lines;
    // SQLite uses the caller's bytes without owning them, so image must stay unchanged until the
    // connection is closed below. Both sizes are the image's length, as a read-only database has
    // no room to grow.
    if (sqlite3_deserialize(db, "main", bytes, image.size(), image.size(), SQLITE_DESERIALIZE_READONLY) == SQLITE_OK) {
        // Pages are then read where they lie instead of being copied into the page cache.
        sqlite3_exec(db, qPrintable(QStringLiteral("PRAGMA mmap_size = %1").arg(image.size())), nullptr, nullptr,
                     nullptr);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr) == SQLITE_OK) {
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
                lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            // A file too damaged to be read at all stops the check itself.
            if (rc != SQLITE_DONE)
                lines << QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            // Unlike QuickCheck(), failures come back as lines of the result, since this static
            // method has no stored error to leave them in.
            lines << QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(statement);
    } else {
        lines << QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_close_v2(db);
    return lines.join(u'\n');
}

bool SqlDatabase::IsBusyCode(int code)
{
    // The low byte of an extended code is its primary code: 517 & 0xff is 5, SQLITE_BUSY. Primary
    // and extended codes can therefore both be passed.
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

bool SqlDatabase::IsDamageCode(int code)
{
    // Also true for a write that the write gate refused, because beginIfWriting() stores that as
    // SQLITE_CORRUPT.
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}
