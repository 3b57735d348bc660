#pragma once

#include <QList>
#include <QPair>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Date.h"

struct sqlite3;
struct sqlite3_stmt;

// One column of the current row of a RecordSet. A field asked for by a name (or position)
// that the result lacks is "missing": it tests false and reads as NULL.
//
// Readings are as loose as the stored data needs: a text reads as the number it starts with
// ("3.0e+" is 3.0, "12abc" is 12, "abc" is 0); "true" in any letter case reads as true, as
// does any non-zero number; a text 'YYYY-MM-DD' or 'YYYY-MM-DD HH:MM:SS' reads as a Date in
// the local zone. NULL reads as empty text, 0, false and no date.
class SqlField
{
public:
    SqlField() = default; // a missing field
    SqlField(const QString& name, const QVariant& value);

    explicit operator bool() const { return m_exists; }
    bool Exists() const { return m_exists; }
    QString Name() const { return m_name; }
    bool IsNull() const { return m_value.isNull(); }

    // The stored value: qint64 for integers, double for reals, QString for text, QByteArray
    // for blobs, a null QVariant for NULL.
    QVariant Value() const { return m_value; }
    // Integers in decimal, reals as SQLite writes them ("3.0", "7.5", "1.0e+20"), NULL as "".
    QString StringValue() const;
    qint32 IntegerValue() const;
    qint64 Int64Value() const;
    double DoubleValue() const;
    bool BooleanValue() const;
    std::optional<Date> DateValue() const;

private:
    QString m_name;
    QVariant m_value;
    bool m_exists = false;
};

// The rows of one query, read whole when the query ran: a record set holds no lock on the
// file and stays readable after its database has been closed. Columns are found by name
// without regard to letter case (the first of equal names wins) or by position.
class RecordSet
{
public:
    RecordSet(const QStringList& columns, QVector<QVector<QVariant>> rows);

    bool IsEOF() const { return m_closed || m_row >= m_rows.size(); } // past the last row
    void MoveNext();
    void MoveFirst() { m_row = 0; }
    int RecordCount() const { return m_closed ? 0 : int(m_rows.size()); }
    int FieldCount() const { return int(m_columns.size()); }
    // Name of the column at a 1-based position (as IdxField counts), "" outside the range.
    QString ColumnName(int position) const;
    QStringList ColumnNames() const { return m_columns; }

    // The column of that name in the current row; a missing field when the result has no such
    // column or the set is at its end.
    SqlField Field(const QString& name) const;
    // The column at a 1-based position (1 is the first column) in the current row.
    SqlField IdxField(int position) const;

    void Close(); // drops the rows; the set is then at its end

private:
    QStringList m_columns;
    QVector<QVector<QVariant>> m_rows;
    int m_row = 0;
    bool m_closed = false;
};

// A new row for SqlDatabase::InsertRecord: named column values in the order they are added.
// A null QVariant writes NULL; see SqlDatabase for how each value type is stored.
class DatabaseRecord
{
public:
    void Column(const QString& name, const QString& text) { set(name, text); }
    void IntegerColumn(const QString& name, qint32 value) { set(name, qint64(value)); }
    void Int64Column(const QString& name, qint64 value) { set(name, value); }
    void DoubleColumn(const QString& name, double value) { set(name, value); }
    void BooleanColumn(const QString& name, bool value) { set(name, value); }
    void DateColumn(const QString& name, const Date& value) { set(name, value.SQLDateTime()); }
    void set(const QString& name, const QVariant& value);

    QStringList names() const;
    QVariantList values() const;
    bool isEmpty() const { return m_columns.isEmpty(); }

private:
    QList<QPair<QString, QVariant>> m_columns;
};

// A connection to one SQLite database file, offering what the old framework's database class
// offered: connect, close, execute, select into a record set, commit, rollback, the table and
// column lists, insert of a record, attach and detach, and after every operation an error
// flag, code (SQLite's result code) and message.
//
// Values never enter SQL text: SQLExecute and SQLSelect take the values of the statement's
// "?" parameters as a list, bound in order (over several statements in one text, each takes
// the next ones). Bound QVariants: null → NULL; bool → 1/0; integer types → INTEGER; float
// and double → REAL; QString → TEXT; QByteArray → BLOB; QDate → 'YYYY-MM-DD'; QDateTime →
// 'YYYY-MM-DD HH:MM:SS', as does a Date; any other value binds as its text, and one without a
// text form fails the call. Only table and column names of the program's own go into the text.
//
// Transactions work as in the old framework: there is no autocommit. The first statement
// that writes (or an InsertRecord) starts a transaction that lasts until Commit or Rollback;
// Close rolls back whatever was not committed. Reads need no transaction. DetachDatabase fails
// while a transaction is open.
//
// Several SqlDatabase objects may be connected to the same file at once (each waits up to
// busyTimeoutMs for the file's lock). One object is one connection: use it from one thread
// at a time. Every operation locks accessMutex() for its own duration; a caller that runs
// several operations as one unit while another thread may use the same object holds it
// around them.
class SqlDatabase
{
public:
    static constexpr int busyTimeoutMs = 5000;
    // The code of this layer's own errors (not connected, bound values not matching).
    static constexpr int MisuseErrorCode = 21;
    // The code of a write that found no room on the disk.
    static constexpr int FullErrorCode = 13;
    // The codes of a write to a file (or folder) that does not allow changes.
    static constexpr int ReadOnlyErrorCode = 8;
    static constexpr int PermissionErrorCode = 3;
    // The code of a file that could not be opened (not there, or no access).
    static constexpr int CantOpenErrorCode = 14;
    // The codes of a file that is damaged, or no database at all.
    static constexpr int CorruptErrorCode = 11;
    static constexpr int NotADatabaseErrorCode = 26;
    // The code of a read (or write) that the disk itself failed.
    static constexpr int DiskErrorCode = 10;

    SqlDatabase() = default;
    explicit SqlDatabase(const QString& databaseFile) : m_file(databaseFile) {}
    virtual ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    // The database file. Changing it closes a connection that is open (rolling back).
    QString DatabaseFile() const { return m_file; }
    void setDatabaseFile(const QString& path);

    // Opens the file, which must exist; true when connected. Connecting again while connected
    // succeeds and keeps the connection and its open transaction.
    bool Connect();
    // Creates the file when it is missing (an existing file is opened as it is) and connects.
    bool CreateDatabaseFile();
    bool IsConnected() const;
    // Rolls back uncommitted work and closes. Closing a closed database does nothing.
    void Close();

    // While one lives, Close() leaves the connection open: it rolls back what was not committed
    // and detaches what was attached, as closing does, but a run of operations that each connect
    // and close works on one connection. The connection closes when the last one ends.
    class KeepOpen
    {
    public:
        explicit KeepOpen(SqlDatabase& database);
        ~KeepOpen();
        KeepOpen(const KeepOpen&) = delete;
        KeepOpen& operator=(const KeepOpen&) = delete;

    private:
        SqlDatabase& m_database;
    };

    bool SQLExecute(const QString& sql, const QVariantList& values = {});
    // One statement; nullptr when it fails (see ErrorMessage), else its rows (maybe none).
    std::unique_ptr<RecordSet> SQLSelect(const QString& sql, const QVariantList& values = {});

    bool Commit();   // commits the open transaction; true with nothing to commit
    bool Rollback(); // undoes the open transaction; true with nothing to undo
    bool InTransaction() const;
    // Many writers' rows as one transaction: from HoldCommits on, Commit keeps the transaction
    // open (and answers true) until ReleaseCommits commits it. Rollback and Close still undo
    // everything written since; Close ends the hold.
    void HoldCommits();
    bool ReleaseCommits();

    // One row per table of the main database (SQLite's own tables left out), its name in the
    // field "TableName".
    std::unique_ptr<RecordSet> TableSchema();
    // One row per column of a table: "ColumnName", "FieldType" (the declared type text, such
    // as "INTEGER" or "varchar"), "IsPrimary" and "NotNull" (1 or 0). No rows for a table that
    // does not exist.
    std::unique_ptr<RecordSet> FieldSchema(const QString& table);

    // INSERT INTO table (the record's columns) VALUES (its values, bound).
    bool InsertRecord(const QString& table, const DatabaseRecord& record);

    bool AttachDatabase(const QString& path, const QString& name);
    bool DetachDatabase(const QString& name);

    // How long an operation waits for another connection's lock (busyTimeoutMs unless set).
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const;
    // Opens a read transaction that holds the file's shared lock until Rollback or Close, so
    // that no connection can commit a change meanwhile (a copy of the file taken now is whole).
    bool LockForReading();
    // Opens a transaction that holds the file's exclusive lock until Rollback or Close: no other
    // connection reads or writes the file meanwhile.
    bool LockExclusively();
    // True when the connection can only read the file (the file or its folder is read-only).
    bool IsReadOnly() const;
    // SQLite's quick integrity check of the connected file: "ok", or the problems it found
    // (several lines); an empty text when the check could not run (see ErrorMessage).
    QString QuickCheck();

    // Asked before any statement that writes to a file (on any connection, from any thread);
    // when it says no, the statement fails with the reason it gives. One gate for the program.
    using WriteGate = std::function<bool(const QString& file, QString* why)>;
    static void setWriteGate(WriteGate gate);

    // SQLite's quick integrity check of a whole database file's bytes held in memory, as
    // QuickCheck gives it for the file (the bytes are only read).
    static QString QuickCheckImage(const QByteArray& image);
    // SQLite's codes for a file that another connection holds locked, and for a damaged one.
    static bool IsBusyCode(int code);
    static bool IsDamageCode(int code);

    // The state left by the last operation.
    bool Error() const { return m_errorCode != 0; }
    int ErrorCode() const { return m_errorCode; }
    QString ErrorMessage() const { return m_errorMessage; }
    // The code of the first operation that failed since ForgetFailure (0 for none), kept when later
    // ones fail or succeed and when the connection closes: the cause of a step of several
    // operations that each close as they end.
    int FirstFailureCode() const { return m_firstFailureCode; }
    void ForgetFailure() { m_firstFailureCode = 0; }

    QRecursiveMutex& accessMutex() const { return m_mutex; }

private:
    bool open(int flags);
    void closeLocked();
    void clearError();
    void setError(int code, const QString& message);
    void setSqliteError();
    bool requireConnection();
    // Prepares and runs every statement of `sql`; the rows of the first statement that gives
    // columns go to `result` when it is non-null.
    bool run(const QString& sql, const QVariantList& values, std::unique_ptr<RecordSet>* result, bool single);
    bool beginIfWriting(sqlite3_stmt* statement);
    bool bind(sqlite3_stmt* statement, const QVariantList& values, int& next);
    bool exec(const char* sql);
    bool insert(const QString& sql, const QVariantList& values);
    // COMMIT or ROLLBACK of the open transaction; a failure leaves none open.
    bool endTransaction(const char* sql);
    // The wait for another connection's lock, up to the busy timeout (none for 0), and shorter once
    // the program is asked to end.
    void setLockWait(sqlite3* db);
    static int waitForTheLock(void* self, int count);

    QString m_file;
    sqlite3* m_db = nullptr;
    int m_busyMs = busyTimeoutMs;
    bool m_holdCommits = false;
    // The statement of the last InsertRecord, kept for the next insert of the same columns.
    sqlite3_stmt* m_insertStatement = nullptr;
    QString m_insertSql;
    int m_errorCode = 0;
    int m_firstFailureCode = 0;
    QString m_errorMessage;
    mutable QRecursiveMutex m_mutex;
    int m_keepOpen = 0; // KeepOpen scopes alive
};
