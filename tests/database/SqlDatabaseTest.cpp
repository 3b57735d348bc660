/*
 * Checks SqlDatabase against real SQLite files: connecting, binding values, reading fields,
 * transactions, error state, schema lists, attached files and lock waits. The first write opens a
 * transaction that stays pending until Commit; Rollback, Close or a change of file discards it.
 * For that reason the tests commit before another connection has to see their work, and look
 * through a second connection to learn what really reached the file. Queries return a recordset
 * that is walked with MoveNext until IsEOF, or a null pointer on failure. The error state
 * describes the latest operation, so it is checked straight after the call it belongs to.
 */
#include <QDir>
#include <QFile>
#include <QPoint>

#include "LockWaits.h"
#include "MerTest.h"
#include "ScopedTimeZone.h"
#include "platform/SqlDatabase.h"

// Gives every test a new database file and an open connection to it.
class SqlDatabaseTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        path = QDir(home()).filePath("test.rsd");
        db.setDatabaseFile(path);
        // A fatal failure here keeps the test body from running. On success db is already
        // connected, which is why the tests can start with SQL without calling Connect.
        ASSERT_TRUE(db.CreateDatabaseFile()) << db.ErrorMessage().toStdString();
    }

    // The number of rows of `table` as a second connection on the same file sees them.
    int rowsSeenByOther(const QString& table)
    {
        // Being a separate connection, it sees committed rows only. The table name is joined into
        // the SQL because SQLite cannot bind identifiers, so pass a plain table name. A failed
        // query gives -1, which cannot be mistaken for an empty table.
        SqlDatabase other(path);
        EXPECT_TRUE(other.Connect());
        auto rs = other.SQLSelect("SELECT count(*) FROM " + table);
        return rs ? rs->IdxField(1).IntegerValue() : -1;
    }

    // Kept apart from db so that other connections can open the same file and db can be pointed
    // back to it.
    QString path;
    SqlDatabase db;
};

TEST_F(SqlDatabaseTest, ConnectNeedsAnExistingFile)
{
    SqlDatabase missing(QDir(home()).filePath("none.rsd"));
    EXPECT_FALSE(missing.Connect());
    EXPECT_TRUE(missing.Error());
    EXPECT_EQ(missing.ErrorCode(), 14);
    EXPECT_FALSE(missing.ErrorMessage().isEmpty());
    // A failed Connect must not leave a new, empty file behind; creating one is the task of
    // CreateDatabaseFile.
    EXPECT_FALSE(QFile::exists(missing.DatabaseFile()));

    QFile junk(QDir(home()).filePath("junk.rsd"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file exists and is not empty, but it lacks the SQLite header, so the failure comes from
    // its content and not from a missing file.
    junk.write(QByteArray(2048, 'x'));
    // Closing flushes the buffered bytes, so that SqlDatabase finds them on disk.
    junk.close();
    SqlDatabase notADatabase(junk.fileName());
    EXPECT_FALSE(notADatabase.Connect());
    EXPECT_TRUE(notADatabase.Error());
    EXPECT_FALSE(notADatabase.IsConnected());

    // Connecting again while connected succeeds and keeps the open transaction.
    ASSERT_TRUE(db.SQLExecute("CREATE TABLE t(a integer)"));
    EXPECT_TRUE(db.InTransaction());
    EXPECT_TRUE(db.Connect());
    EXPECT_FALSE(db.Error());
    EXPECT_TRUE(db.InTransaction());
}

TEST_F(SqlDatabaseTest, BoundValuesRoundTripAndFieldsByNameOrPosition)
{
    ASSERT_TRUE(db.SQLExecute("CREATE TABLE t(name varchar, n integer, big integer, x double, flag BOOL, d date)"));
    // Pasted into the statement, the quote would end the literal and the rest would run as SQL. As
    // a bound value it is stored character for character.
    const QString hostile = "O'Brien'); DROP TABLE t; --";
    // 9000000000 does not fit in 32 bits, so it is read back with Int64Value and not IntegerValue.
    ASSERT_TRUE(db.SQLExecute("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)",
                              {hostile, 42, Q_INT64_C(9000000000), 7.5, true, QDate(2009, 3, 5)}))
        << db.ErrorMessage().toStdString();
    ASSERT_TRUE(db.SQLExecute("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)",
                              {QVariant(), -1, 0, 3.0, false, QDateTime(QDate(2010, 1, 2), QTime(13, 4, 5))}));

    // -5 is below both stored values of n, 42 and -1, so both rows match, and DESC puts the row
    // with 42 first.
    auto rs = db.SQLSelect("SELECT * FROM t WHERE n > ? ORDER BY n DESC", {-5});
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->FieldCount(), 6);
    // Column positions count from 1, and a position past the last column gives an empty name.
    EXPECT_EQ(rs->ColumnName(1), "name");
    EXPECT_EQ(rs->ColumnName(6), "d");
    EXPECT_EQ(rs->ColumnName(7), "");

    // Field names are matched without regard to case: "NAME" finds name and "Big" finds big.
    EXPECT_EQ(rs->Field("NAME").StringValue(), hostile);
    EXPECT_EQ(rs->IdxField(2).IntegerValue(), 42);
    EXPECT_EQ(rs->Field("Big").Int64Value(), Q_INT64_C(9000000000));
    EXPECT_DOUBLE_EQ(rs->Field("x").DoubleValue(), 7.5);
    EXPECT_EQ(rs->Field("x").StringValue(), "7.5");
    EXPECT_TRUE(rs->Field("flag").BooleanValue());
    EXPECT_EQ(rs->Field("flag").Value(), QVariant(qint64(1)));
    ASSERT_TRUE(rs->Field("d").DateValue());
    EXPECT_EQ(rs->Field("d").DateValue()->SQLDate(), "2009-03-05");
    // A field for an unknown column converts to false, while one that holds NULL (see the next
    // row) converts to true. Since IsNull is true for both, it cannot tell them apart.
    EXPECT_FALSE(rs->Field("nosuch"));
    EXPECT_TRUE(rs->Field("nosuch").IsNull());

    rs->MoveNext();
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_TRUE(rs->Field("name"));
    EXPECT_TRUE(rs->Field("name").IsNull());
    EXPECT_EQ(rs->Field("name").StringValue(), "");
    // A whole double keeps its decimal part as text: "3.0" and not "3".
    EXPECT_EQ(rs->Field("x").StringValue(), "3.0");
    EXPECT_FALSE(rs->Field("flag").BooleanValue());
    EXPECT_EQ(rs->Field("d").DateValue()->SQLDateTime(), "2010-01-02 13:04:05");

    rs->MoveNext();
    EXPECT_TRUE(rs->IsEOF());
    // Past the last row even an existing column yields a field that converts to false.
    EXPECT_FALSE(rs->Field("name"));
    rs->Close();
    EXPECT_EQ(rs->RecordCount(), 0);

    // The table survived the hostile value.
    EXPECT_EQ(db.SQLSelect("SELECT count(*) AS c FROM t")->Field("c").IntegerValue(), 2);
}

TEST_F(SqlDatabaseTest, TheProgramsDateBindsAsItsTextAndAnUnbindableValueIsRefused)
{
    ASSERT_TRUE(db.SQLExecute("CREATE TABLE t(d date)"));
    ASSERT_TRUE(db.SQLExecute("INSERT INTO t VALUES (?)", {QVariant::fromValue(Date(2009, 3, 5, 13, 4, 5))}))
        << db.ErrorMessage().toStdString();
    EXPECT_EQ(db.SQLSelect("SELECT d FROM t")->IdxField(1).StringValue(), "2009-03-05 13:04:05");

    // A value with no text form is not written as an empty text.
    EXPECT_FALSE(db.SQLExecute("INSERT INTO t VALUES (?)", {QVariant::fromValue(QPoint(1, 2))}));
    // The statement fails as a whole, so the count below is still 1.
    EXPECT_TRUE(db.Error());
    EXPECT_EQ(db.SQLSelect("SELECT count(*) FROM t")->IdxField(1).IntegerValue(), 1);
}

TEST_F(SqlDatabaseTest, LooseReadingsOfStoredValues)
{
    // One stored value with the text, integer, double, boolean and date expected from it.
    struct Case
    {
        QVariant stored;
        QString text;
        qint64 integer;
        double real;
        bool boolean;
        QString date; // SQLDateTime, or "" for no date
    };
    // Numbers are read from the start of the text after blanks: " 12abc" gives 12, "3.0e+" gives 3
    // without its unfinished exponent, and "abc" gives 0. Integers drop the fraction, so -2.5
    // becomes -2, and 1e20 is held at the largest qint64. A boolean is true for the word true in
    // either spelling shown or for a number other than 0. "2009-02-30" is no calendar day and so
    // has no date, yet it still reads as the number 2009.
    const QList<Case> cases = {
        {"3.0e+", "3.0e+", 3, 3.0, true, ""},
        {"True", "True", 0, 0.0, true, ""},
        {"true", "true", 0, 0.0, true, ""},
        {"FALSE", "FALSE", 0, 0.0, false, ""},
        {" 12abc", " 12abc", 12, 12.0, true, ""},
        {"-2.5", "-2.5", -2, -2.5, true, ""},
        {"abc", "abc", 0, 0.0, false, ""},
        {qint64(1), "1", 1, 1.0, true, ""},
        {qint64(0), "0", 0, 0.0, false, ""},
        {2.0, "2.0", 2, 2.0, true, ""},
        {1e20, "1.0e+20", Q_INT64_C(9223372036854775807), 1e20, true, ""},
        {"2009-03-05", "2009-03-05", 2009, 2009.0, true, "2009-03-05 00:00:00"},
        {"2009-03-05 14:07:09", "2009-03-05 14:07:09", 2009, 2009.0, true, "2009-03-05 14:07:09"},
        {"2009-02-30", "2009-02-30", 2009, 2009.0, true, ""},
        {QVariant(), "", 0, 0.0, false, ""},
    };
    // val has no declared type, so SQLite keeps each value as it was bound. In an integer column
    // 2.0 would turn into 2 and its text would no longer be "2.0".
    ASSERT_TRUE(db.SQLExecute("CREATE TABLE v(k integer, val)"));
    for (int i = 0; i < cases.size(); ++i)
        ASSERT_TRUE(db.SQLExecute("INSERT INTO v VALUES (?, ?)", {i, cases[i].stored}));
    // Ordering by k, the index in cases, keeps the rows in step with the loop below.
    auto rs = db.SQLSelect("SELECT val FROM v ORDER BY k");
    ASSERT_TRUE(rs);
    for (const Case& c : cases) {
        ASSERT_FALSE(rs->IsEOF());
        const SqlField f = rs->Field("val");
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(f.StringValue(), c.text);
        EXPECT_EQ(f.Int64Value(), c.integer);
        EXPECT_DOUBLE_EQ(f.DoubleValue(), c.real);
        EXPECT_EQ(f.BooleanValue(), c.boolean);
        // A missing date becomes a null QString, which compares equal to the "" in the table.
        EXPECT_EQ(f.DateValue() ? f.DateValue()->SQLDateTime() : QString(), c.date);
        rs->MoveNext();
    }
    EXPECT_TRUE(rs->IsEOF());
}

TEST_F(SqlDatabaseTest, StoredDateTimesReadBackAsTheirLocalMomentInEveryZone)
{
    ASSERT_TRUE(db.SQLExecute("CREATE TABLE t(d datetime)"));
    // One summer and one winter moment, so that zones with daylight saving are tried at both
    // offsets, and one text with a T and no seconds.
    ASSERT_TRUE(db.SQLExecute("INSERT INTO t VALUES ('2010-07-15 12:00:00'), ('2010-01-15 12:00:00'), "
                              "('2010-07-15T08:30')"));
    ASSERT_TRUE(db.Commit());
    for (const QByteArray& zone : ScopedTimeZone::testZones()) {
        ScopedTimeZone tz(zone);
        // The query runs again on every pass, so the texts are turned into dates while that pass's
        // zone is in force.
        auto rs = db.SQLSelect("SELECT d FROM t");
        ASSERT_TRUE(rs);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const QString text = rs->Field("d").StringValue();
            const std::optional<Date> date = rs->Field("d").DateValue();
            ASSERT_TRUE(date) << text.toStdString();
            // Works out the expected moment with Qt alone. After T is replaced, 16 characters
            // reach to the minutes, so "2010-07-15 12:00:00" becomes "2010-07-15 12:00"; nothing
            // is lost because the stored seconds are all zero.
            const QDateTime local = QDateTime::fromString(
                QString(text).replace(QLatin1Char('T'), QLatin1Char(' ')).left(16), QStringLiteral("yyyy-MM-dd HH:mm"));
            EXPECT_EQ(date->toUtc(), local.toUTC()) << zone.constData() << ' ' << text.toStdString();
            EXPECT_EQ(*date, Date::fromQDateTime(local)) << zone.constData() << ' ' << text.toStdString();
        }
    }
}

TEST_F(SqlDatabaseTest, WritesStayPendingUntilCommitAndCloseRollsBack)
{
    ASSERT_TRUE(db.SQLExecute("CREATE TABLE t(a integer)"));
    // Creating a table is pending work too; the other connection could not find t without this
    // commit.
    ASSERT_TRUE(db.Commit());
    EXPECT_FALSE(db.InTransaction());

    ASSERT_TRUE(db.SQLExecute("INSERT INTO t VALUES (1)"));
    EXPECT_TRUE(db.InTransaction());
    EXPECT_EQ(db.SQLSelect("SELECT count(*) FROM t")->IdxField(1).IntegerValue(), 1); // own work is seen
    EXPECT_EQ(rowsSeenByOther("t"), 0);
    ASSERT_TRUE(db.Commit());
    EXPECT_EQ(rowsSeenByOther("t"), 1);

    ASSERT_TRUE(db.SQLExecute("INSERT INTO t VALUES (2)"));
    ASSERT_TRUE(db.Rollback());
    EXPECT_EQ(db.SQLSelect("SELECT count(*) FROM t")->IdxField(1).IntegerValue(), 1);

    ASSERT_TRUE(db.SQLExecute("INSERT INTO t VALUES (3)"));
    // Row 3 is still pending, so the count seen from outside stays at 1.
    db.Close();
    EXPECT_FALSE(db.IsConnected());
    EXPECT_EQ(rowsSeenByOther("t"), 1);

    // Reads start no transaction; commit and rollback with nothing pending succeed.
    ASSERT_TRUE(db.Connect());
    ASSERT_TRUE(db.SQLSelect("SELECT * FROM t"));
    EXPECT_FALSE(db.InTransaction());
    EXPECT_TRUE(db.Commit());
    EXPECT_TRUE(db.Rollback());
}

TEST_F(SqlDatabaseTest, ErrorStateFollowsEveryOperation)
{
    EXPECT_FALSE(db.SQLExecute("CREATE TABLEX t(a)"));
    EXPECT_TRUE(db.Error());
    EXPECT_EQ(db.ErrorCode(), 1);
    EXPECT_TRUE(db.ErrorMessage().contains("syntax error")) << db.ErrorMessage().toStdString();

    // A success clears the code and the message left by the failed statement before it.
    EXPECT_TRUE(db.SQLExecute("CREATE TABLE t(a integer PRIMARY KEY)"));
    EXPECT_FALSE(db.Error());
    EXPECT_EQ(db.ErrorCode(), 0);
    EXPECT_EQ(db.ErrorMessage(), "");

    // A failed query returns a null pointer and not an empty recordset, so test the result before
    // using it.
    EXPECT_EQ(db.SQLSelect("SELECT * FROM missing"), nullptr);
    EXPECT_EQ(db.ErrorMessage(), "no such table: missing");

    ASSERT_TRUE(db.SQLExecute("INSERT INTO t VALUES (1)"));
    EXPECT_FALSE(db.SQLExecute("INSERT INTO t VALUES (1)"));
    EXPECT_EQ(db.ErrorCode(), 19); // constraint

    // Wrong number of bound values.
    EXPECT_FALSE(db.SQLExecute("INSERT INTO t VALUES (?)"));
    EXPECT_TRUE(db.Error());
    EXPECT_FALSE(db.SQLExecute("INSERT INTO t VALUES (?)", {5, 6}));
    EXPECT_TRUE(db.Error());
    // Neither too few nor too many values may write a row: the 5 that was offered with a surplus 6
    // is not in the table.
    EXPECT_EQ(db.SQLSelect("SELECT count(*) FROM t WHERE a = 5")->IdxField(1).IntegerValue(), 0);

    // Every operation on a closed database fails.
    db.Close();
    // The statement itself is valid, so the closed connection is what makes it fail.
    EXPECT_FALSE(db.SQLExecute("SELECT 1"));
    EXPECT_TRUE(db.Error());
    EXPECT_EQ(db.SQLSelect("SELECT 1"), nullptr);
    EXPECT_FALSE(db.Commit());
    EXPECT_FALSE(db.Rollback());
}

TEST_F(SqlDatabaseTest, SeveralStatementsTakeTheirValuesInTurn)
{
    // The values are used up from left to right across the statements: CREATE TABLE takes none,
    // the first INSERT takes 1 and "one", and the second takes 2 because its b is a literal.
    ASSERT_TRUE(db.SQLExecute("CREATE TABLE t(a integer, b text);\nINSERT INTO t VALUES (?, ?);\n"
                              "INSERT INTO t VALUES (?, 'x');",
                              {1, "one", 2}));
    auto rs = db.SQLSelect("SELECT a, b FROM t ORDER BY a");
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Field("b").StringValue(), "one");
    // SQLSelect has a single recordset to return, so two queries in one text are refused, unlike
    // several statements in SQLExecute.
    EXPECT_EQ(db.SQLSelect("SELECT 1; SELECT 2"), nullptr);
    EXPECT_TRUE(db.Error());
}

TEST_F(SqlDatabaseTest, TableAndColumnListsAndInsertRecord)
{
    EXPECT_EQ(db.TableSchema()->RecordCount(), 0);
    ASSERT_TRUE(db.SQLExecute("CREATE TABLE Merdate(DatMerrowin date PRIMARY KEY, intFelt integer, Notes varchar)"));
    // AUTOINCREMENT makes SQLite keep its own sqlite_sequence table, which must not show up among
    // the program's tables.
    ASSERT_TRUE(db.SQLExecute("CREATE TABLE seq(id integer PRIMARY KEY AUTOINCREMENT)"));
    ASSERT_TRUE(db.SQLExecute("INSERT INTO seq DEFAULT VALUES"));

    QStringList tables;
    for (auto rs = db.TableSchema(); !rs->IsEOF(); rs->MoveNext())
        tables << rs->Field("tablename").StringValue();
    EXPECT_EQ(tables, (QStringList{"Merdate", "seq"})); // sqlite_sequence left out

    // The table name is matched without regard to case: the table was created as Merdate.
    auto columns = db.FieldSchema("merdate");
    ASSERT_EQ(columns->RecordCount(), 3);
    EXPECT_EQ(columns->Field("ColumnName").StringValue(), "DatMerrowin");
    EXPECT_EQ(columns->Field("FieldType").StringValue(), "date");
    EXPECT_TRUE(columns->Field("IsPrimary").BooleanValue());
    columns->MoveNext();
    EXPECT_EQ(columns->Field("columnname").StringValue(), "intFelt");
    // An unknown table gives an empty recordset, not a null pointer.
    EXPECT_EQ(db.FieldSchema("nosuch")->RecordCount(), 0);

    DatabaseRecord record;
    record.Column("DatMerrowin", "2009-03-05");
    record.IntegerColumn("intFelt", 4);
    record.Column("Notes", "it's \"quoted\"");
    ASSERT_TRUE(db.InsertRecord("Merdate", record)) << db.ErrorMessage().toStdString();
    auto rs = db.SQLSelect("SELECT * FROM Merdate");
    EXPECT_EQ(rs->Field("intFelt").IntegerValue(), 4);
    EXPECT_EQ(rs->Field("Notes").StringValue(), "it's \"quoted\"");

    DatabaseRecord bad;
    bad.IntegerColumn("NoColumn", 1);
    EXPECT_FALSE(db.InsertRecord("Merdate", bad));
    EXPECT_TRUE(db.ErrorMessage().contains("NoColumn"));
}

TEST_F(SqlDatabaseTest, AttachCopyAndDetach)
{
    // The space in the file name checks that AttachDatabase copes with paths that are not a single
    // word.
    const QString otherPath = QDir(home()).filePath("other db.rsd");
    {
        SqlDatabase other(otherPath);
        ASSERT_TRUE(other.CreateDatabaseFile());
        ASSERT_TRUE(other.SQLExecute("CREATE TABLE modtable(module_id integer, module_name varchar)"));
        ASSERT_TRUE(other.SQLExecute("INSERT INTO modtable VALUES (1, 'Sleep')"));
        // Without this commit the table would be rolled back when other closes at the end of the
        // block.
        ASSERT_TRUE(other.Commit());
    }
    ASSERT_TRUE(db.SQLExecute("CREATE TABLE modtable(module_id integer, module_name varchar)"));
    // The CREATE TABLE above is still uncommitted, so attaching has to work inside an open
    // transaction, which detaching does not.
    ASSERT_TRUE(db.AttachDatabase(otherPath, "emptydb")) << db.ErrorMessage().toStdString();
    ASSERT_TRUE(db.SQLExecute("INSERT INTO modtable SELECT * FROM emptydb.modtable"));
    // Detaching waits for the transaction to end.
    EXPECT_FALSE(db.DetachDatabase("emptydb"));
    EXPECT_TRUE(db.Error());
    ASSERT_TRUE(db.Commit());
    ASSERT_TRUE(db.DetachDatabase("emptydb")) << db.ErrorMessage().toStdString();
    // Once detached, the name emptydb no longer resolves, but the copied row stays in the main
    // file.
    EXPECT_EQ(db.SQLSelect("SELECT * FROM emptydb.modtable"), nullptr);
    EXPECT_EQ(rowsSeenByOther("modtable"), 1);
    EXPECT_FALSE(db.DetachDatabase("emptydb"));
}

TEST_F(SqlDatabaseTest, SecondConnectionWaitsForTheFirstToCommit)
{
    ASSERT_TRUE(db.SQLExecute("CREATE TABLE t(a integer)"));
    ASSERT_TRUE(db.Commit());
    db.Close();

    // The other connection commits while this one waits for its lock.
    SqlDatabase writer(path);
    bool committed = false;
    // The callback runs while a connection waits for a lock. It may run more than once, so the
    // flag stops further commits after a success, and a failed commit is tried again. It captures
    // writer and committed by reference; both are declared earlier and therefore outlive it.
    const LockWaits waits([&] {
        if (!committed)
            committed = writer.Commit();
    });
    ASSERT_TRUE(db.Connect());
    ASSERT_TRUE(writer.Connect());
    // This insert stays uncommitted, so writer holds the write lock when db tries to write, and
    // SQLite allows one writer at a time.
    ASSERT_TRUE(writer.SQLExecute("INSERT INTO t VALUES (1)"));
    // The result is kept rather than asserted at once, so that a write which never waited is
    // reported first.
    const bool wrote = db.SQLExecute("INSERT INTO t VALUES (2)");
    EXPECT_TRUE(committed) << "the write did not wait";
    ASSERT_TRUE(wrote) << db.ErrorMessage().toStdString();
    ASSERT_TRUE(db.Commit());
    EXPECT_EQ(rowsSeenByOther("t"), 2);
}

TEST_F(SqlDatabaseTest, ChangingTheFileClosesTheConnection)
{
    ASSERT_TRUE(db.SQLExecute("CREATE TABLE t(a integer)"));
    db.setDatabaseFile(QDir(home()).filePath("elsewhere.rsd"));
    EXPECT_FALSE(db.IsConnected());
    // No file exists at the new path, so Connect fails just as it does for a missing file.
    EXPECT_FALSE(db.Connect());
    db.setDatabaseFile(path);
    ASSERT_TRUE(db.Connect());
    EXPECT_EQ(db.TableSchema()->RecordCount(), 0); // the uncommitted table was rolled back
}
