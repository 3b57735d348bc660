/*
 * Checks the store that turns objects with Qt properties into SQLite tables and rows. The small
 * classes declared here give it the kinds of property, a namespace and nested objects to deal
 * with; the tests then create, widen, save and load through DBShared. The helpers exec() and
 * value() open a connection of their own, so they see what has been committed to the file and not
 * what db still holds open. Errors are judged by the dialogs list, which has to be empty or hold
 * the expected messages. Many calls take a flag that closes db afterwards.
 */
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <functional>

#include "DatabaseFixture.h"
#include "database/DBShared.h"
#include "database/MerPlanData.h"
#include "database/PersistenceShared.h"
#include "platform/Date.h"
#include "platform/SqlDatabase.h"

// A persisted class with one property of every kind the store handles.
class StoreGadget : public PersistenceShared
{
    Q_OBJECT
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(float Version MEMBER Version)
    Q_PROPERTY(bool Enabled MEMBER Enabled)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QColor Tint MEMBER Tint)
    Q_PROPERTY(Date Stamp MEMBER Stamp)
    Q_PROPERTY(QStringList Tags MEMBER Tags)

public:
    // These start values show whether a load touched a property: Count stays 5 when no row is
    // found, and Title stays "default" when the table has no such column.
    int Count = 5;
    qint64 Big = 0;
    double Ratio = 0.5;
    float Version = 3.0f;
    bool Enabled = true;
    QString Title = QStringLiteral("default");
    QColor Tint = QColor(0x11, 0x22, 0x33);
    Date Stamp = Date(2009, 3, 5, 14, 7, 9);
    QStringList Tags;

protected:
    // Tags travel as one text through the store's "other value" path.
    QString GetValue(const QString& name, const QString&) override
    {
        // The bar joins the tags, so {"a", "b"} is stored as "a|b" and a tag must not contain a
        // bar itself. Other names give an empty text.
        return name == QLatin1String("Tags") ? Tags.join(u'|') : QString();
    }
    void SetValue(const QString& name, const QString&, const QString& value) override
    {
        // Splitting an empty text would give a list with one empty tag, not an empty list, and an
        // object without tags would come back changed.
        if (name == QLatin1String("Tags"))
            Tags = value.isEmpty() ? QStringList() : value.split(u'|');
    }
};

// Has no properties of its own, so its table consists of the key alone.
class StoreOnlyId : public PersistenceShared
{
    Q_OBJECT
};

namespace store {
// The namespace becomes part of the table name, with an underscore for the two colons:
// store_Named.
class Named : public PersistenceShared
{
    Q_OBJECT
    Q_PROPERTY(QString Order MEMBER Order) // a keyword: its column cannot be added unquoted
    Q_PROPERTY(QString Extra MEMBER Extra)

public:
    QString Order;
    QString Extra;
};
} // namespace store

class StorePart : public PersistenceShared
{
    Q_OBJECT
    Q_PROPERTY(QString Text MEMBER Text)

public:
    QString Text;
};

// Members that are stored objects themselves: the column holds the member's ID, not its contents.
// The pointers go to objects on the tests' stacks, so nothing here deletes them.
class StoreHolder : public PersistenceShared
{
    Q_OBJECT
    Q_PROPERTY(StorePart* Piece MEMBER Piece)
    Q_PROPERTY(StoreHolder* Self MEMBER Self)

public:
    StorePart* Piece = nullptr;
    StoreHolder* Self = nullptr;
};

class DBSharedTest : public StoreFileTest
{
protected:
    // Runs SQL on a separate connection and commits.
    void exec(const QString& sql, const QVariantList& values = {})
    {
        // A second connection sees committed data alone, so the commit below is needed before db
        // can find the change. A failed ASSERT leaves this helper but not the test that called it.
        SqlDatabase other(db.DatabaseFile());
        ASSERT_TRUE(other.Connect());
        ASSERT_TRUE(other.SQLExecute(sql, values)) << other.ErrorMessage().toStdString();
        ASSERT_TRUE(other.Commit());
    }
    QString value(const QString& sql)
    {
        SqlDatabase other(db.DatabaseFile());
        EXPECT_TRUE(other.Connect());
        auto rs = other.SQLSelect(sql);
        return rs && !rs->IsEOF() ? rs->IdxField(1).StringValue() : QStringLiteral("<none>");
    }
    QStringList messages() const
    {
        QStringList list;
        for (const auto& shown : dialogs.shown)
            list << shown.message;
        return list;
    }
};

TEST_F(DBSharedTest, TableNamesAndColumnTypes)
{
    StoreGadget gadget;
    store::Named named;
    EXPECT_EQ(DBShared::GetTableNameFromObj(&gadget), "StoreGadget");
    EXPECT_EQ(DBShared::GetTableNameFromObj(&named), "store_Named");

    const QList<QPair<QString, QString>> types = {
        {"Persistentable", "INTEGER"},
        {"Int32", "INTEGER"},
        {"UInt64", "INTEGER"},
        {"UShort", "INTEGER"},
        {"Color", "INTEGER"},
        {"Double", "DOUBLE"},
        {"Single", "DOUBLE"},
        {"Boolean", "BOOL"},
        {"String", "TEXT"},
        {"Date", "TEXT"},
        {"FolderItem", "TEXT"},
        {"StoreGadget", "TEXT"},
    };
    for (const auto& [typeName, column] : types)
        EXPECT_EQ(DBShared::ConvertFieldType(typeName), column) << typeName.toStdString();
}

TEST_F(DBSharedTest, CreateTableJoinsTheClassColumns)
{
    MerPlanData plan;
    ASSERT_TRUE(DBShared::CreateTable(&db, &plan, "ID", "", true));
    // SQLite keeps the CREATE statement as it was run, so this compares the names, types and order
    // of the columns at once.
    EXPECT_EQ(value("SELECT sql FROM sqlite_master WHERE name = 'MerPlanData'"),
              "CREATE TABLE MerPlanData(ID INTEGER PRIMARY KEY,GettingHelp TEXT,Signs TEXT,StayWell TEXT,"
              "Symptoms TEXT,Triggers TEXT)");
    EXPECT_FALSE(db.IsConnected());

    StoreOnlyId only;
    ASSERT_TRUE(DBShared::CreateTable(&db, &only, "ID", "", true));
    EXPECT_EQ(value("SELECT sql FROM sqlite_master WHERE name = 'StoreOnlyId'"),
              "CREATE TABLE StoreOnlyId(ID INTEGER PRIMARY KEY)");

    StoreGadget gadget;
    ASSERT_TRUE(DBShared::CreateTable(&db, &gadget, "ID", "", true));
    EXPECT_EQ(value("SELECT sql FROM sqlite_master WHERE name = 'StoreGadget'"),
              "CREATE TABLE StoreGadget(ID INTEGER PRIMARY KEY,Count INTEGER,Big INTEGER,Ratio DOUBLE,Version DOUBLE,"
              "Enabled BOOL,Title TEXT,Tint INTEGER,Stamp TEXT,Tags TEXT)");
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // No property of that name: false, nothing run, nothing shown.
    EXPECT_FALSE(DBShared::CreateTable(&db, &gadget, "Key", "Other", true));
    EXPECT_FALSE(DBShared::IsTableExisted(&db, "Other", true));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // An existing table: the statement fails with the internal-error message.
    EXPECT_FALSE(DBShared::CreateTable(&db, &plan, "ID", "", true));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].message,
              "An internal error occurred: table MerPlanData already exists (in DBShared.ExecuteSQL, error code 1)");
}

TEST_F(DBSharedTest, IsTableExistedIgnoresCaseAndAnEmptyDatabase)
{
    EXPECT_FALSE(DBShared::IsTableExisted(&db, "Merdate", true));
    exec("CREATE TABLE Merdate(DatMerrowin date)");
    EXPECT_TRUE(DBShared::IsTableExisted(&db, "merdate", false));
    EXPECT_TRUE(db.IsConnected());
    EXPECT_FALSE(DBShared::IsTableExisted(&db, "", true));
    EXPECT_FALSE(DBShared::IsTableExisted(nullptr, "Merdate", true));

    SqlDatabase missing(QDir(home()).filePath("missing.rsd"));
    EXPECT_FALSE(DBShared::IsTableExisted(&missing, "Merdate", true));
    // The file that cannot be opened is the one thing reported: a table that is missing, an empty
    // name and a null database all gave false in silence.
    EXPECT_EQ(messages(), QStringList{"unable to open database file (DBShared.IsTableExisted)"});
}

TEST_F(DBSharedTest, SaveAndLoadEveryKindOfProperty)
{
    StoreGadget saved;
    saved.ID = 3;
    saved.Count = -42;
    // Beyond the range of a 32-bit int, which ends at 2147483647, so a conversion through int
    // would damage it.
    saved.Big = Q_INT64_C(9000000000);
    saved.Ratio = 2.25;
    // Has no exact binary form. The float is widened for the DOUBLE column and has to come back as
    // the same float, which is why the check below compares exactly.
    saved.Version = 2.1f;
    saved.Enabled = false;
    // Quotes and a semicolon would break or end a statement that had the title pasted in, so the
    // text has to travel as data.
    saved.Title = "It's \"mine\"; DROP TABLE StoreGadget";
    saved.Tint = QColor(200, 100, 50);
    saved.Stamp = Date(2010, 12, 31, 23, 59, 58);
    saved.Tags = {"a", "b"};
    ASSERT_TRUE(DBShared::SaveObject(&db, &saved, "", true, true));
    EXPECT_FALSE(db.IsConnected());
    EXPECT_EQ(value("SELECT Enabled FROM StoreGadget"), "0");
    EXPECT_EQ(value("SELECT Tags FROM StoreGadget"), "a|b");

    StoreGadget loaded;
    loaded.ID = 3;
    loaded.Stamp = Date(2000, 1, 1);
    ASSERT_TRUE(DBShared::LoadObject(&db, &loaded, "", true));
    EXPECT_FALSE(db.IsConnected());
    EXPECT_EQ(loaded.Count, -42);
    EXPECT_EQ(loaded.Big, Q_INT64_C(9000000000));
    EXPECT_DOUBLE_EQ(loaded.Ratio, 2.25);
    EXPECT_EQ(loaded.Version, 2.1f);
    EXPECT_FALSE(loaded.Enabled);
    EXPECT_EQ(loaded.Title, saved.Title);
    EXPECT_EQ(loaded.Tint, saved.Tint);
    EXPECT_EQ(loaded.Stamp.SQLDateTime(), "2010-12-31 23:59:58");
    EXPECT_EQ(loaded.Tags, saved.Tags);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // Saving again rewrites the one row; a column naming no property keeps its value.
    exec("ALTER TABLE StoreGadget ADD COLUMN Retired TEXT");
    exec("UPDATE StoreGadget SET Retired = 'kept'");
    saved.Enabled = true;
    saved.Title = "second";
    ASSERT_TRUE(DBShared::SaveObject(&db, &saved, "", true, true));
    EXPECT_EQ(value("SELECT count(*) FROM StoreGadget"), "1");
    EXPECT_EQ(value("SELECT Enabled || Title || Retired FROM StoreGadget WHERE ID = 3"), "1secondkept");
}

TEST_F(DBSharedTest, SavingAnUnchangedObjectLeavesTheFileAlone)
{
    StoreGadget gadget;
    gadget.ID = 1;
    gadget.Title = "O'Brien";
    gadget.Tags = {"x"};
    ASSERT_TRUE(DBShared::SaveObject(&db, &gadget, "", true, true));
    auto bytes = [this] {
        QFile file(db.DatabaseFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();

    // SQLite counts every committed write in the file's header, so equal bytes mean no write.
    StoreGadget loaded;
    loaded.ID = 1;
    ASSERT_TRUE(DBShared::LoadObject(&db, &loaded, "", true));
    // loaded went through the file once and gadget did not; neither may count as changed, so
    // rounding of Version or formatting of Stamp must come out the same on both sides.
    ASSERT_TRUE(DBShared::SaveObject(&db, &loaded, "", true, true));
    ASSERT_TRUE(DBShared::SaveObject(&db, &gadget, "", true, true));
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(QFileInfo::exists(db.DatabaseFile() + "-journal"));

    // Any one value that differs is written.
    for (auto change : std::initializer_list<std::function<void(StoreGadget&)>>{
             [](StoreGadget& g) { g.Version = 3.5f; }, [](StoreGadget& g) { g.Stamp = Date(2001, 2, 3); },
             [](StoreGadget& g) { g.Tags = {}; }, [](StoreGadget& g) { g.Title = "O'Brian"; }}) {
        // gadget keeps the earlier changes, so at each save one property differs from the row, and
        // the fresh reread shows that this one difference was enough to cause a write.
        change(gadget);
        ASSERT_TRUE(DBShared::SaveObject(&db, &gadget, "", true, true));
        StoreGadget reread;
        reread.ID = 1;
        ASSERT_TRUE(DBShared::LoadObject(&db, &reread, "", true));
        EXPECT_EQ(reread.Version, gadget.Version);
        EXPECT_EQ(reread.Stamp.SQLDateTime(), gadget.Stamp.SQLDateTime());
        EXPECT_EQ(reread.Tags, gadget.Tags);
        EXPECT_EQ(reread.Title, gadget.Title);
    }
    EXPECT_NE(bytes(), before);

    // A NULL in the row differs from every value.
    exec("UPDATE StoreGadget SET Title = NULL");
    ASSERT_TRUE(DBShared::SaveObject(&db, &gadget, "", true, true));
    EXPECT_EQ(value("SELECT Title FROM StoreGadget"), "O'Brian");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DBSharedTest, NewIdentitiesAreTheLargestPlusOne)
{
    StoreGadget first;
    // An ID of -1 stands for none yet: the save gives one and writes it back into the object. An
    // empty table starts at 0.
    first.ID = -1;
    ASSERT_TRUE(DBShared::SaveObject(&db, &first, "", true, true));
    EXPECT_EQ(first.ID, 0);
    StoreGadget second;
    second.ID = -1;
    ASSERT_TRUE(DBShared::SaveObject(&db, &second, "", true, true));
    EXPECT_EQ(second.ID, 1);

    // Rows added behind the store's back: the next identity comes from the table's largest, 5 + 1
    // = 6, and not from a counter kept in memory.
    for (int id = 2; id <= 5; ++id)
        exec("INSERT INTO StoreGadget(ID) VALUES (?)", {id});
    StoreGadget third;
    third.ID = -1;
    ASSERT_TRUE(DBShared::SaveObject(&db, &third, "", true, true));
    EXPECT_EQ(third.ID, 6);

    // An identity of its own is used as it is.
    StoreGadget seventh;
    seventh.ID = 17;
    ASSERT_TRUE(DBShared::SaveObject(&db, &seventh, "", true, true));
    EXPECT_EQ(seventh.ID, 17);
    EXPECT_EQ(value("SELECT group_concat(ID) FROM (SELECT ID FROM StoreGadget ORDER BY ID)"), "0,1,2,3,4,5,6,17");

    // A table name of the caller's is used by every step.
    StoreGadget elsewhere;
    // The numbering belongs to the table: StoreGadget is at 17 by now, while the new StoreGadget2
    // starts at 0. The second save has to find the row there and update it.
    elsewhere.ID = -1;
    ASSERT_TRUE(DBShared::SaveObject(&db, &elsewhere, "StoreGadget2", true, true));
    EXPECT_EQ(elsewhere.ID, 0);
    elsewhere.Title = "updated";
    ASSERT_TRUE(DBShared::SaveObject(&db, &elsewhere, "StoreGadget2", true, true));
    EXPECT_EQ(value("SELECT Title FROM StoreGadget2 WHERE ID = 0"), "updated");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DBSharedTest, LoadKeepsValuesThatTheRowCannotGive)
{
    exec("CREATE TABLE StoreGadget(ID INTEGER PRIMARY KEY, Count INTEGER, Obsolete TEXT)");
    exec("INSERT INTO StoreGadget VALUES (0, 9, 'x')");

    StoreGadget gadget;
    gadget.ID = 0;
    ASSERT_TRUE(DBShared::LoadObject(&db, &gadget, "", true));
    EXPECT_EQ(gadget.Count, 9);
    EXPECT_EQ(gadget.Title, "default"); // no column yet
    EXPECT_TRUE(gadget.Enabled);

    // No row of that identity: false, untouched, silent, closed.
    StoreGadget absent;
    absent.ID = 4;
    EXPECT_FALSE(DBShared::LoadObject(&db, &absent, "", true));
    EXPECT_EQ(absent.Count, 5);
    EXPECT_FALSE(db.IsConnected());
    // No identity yet: false without connecting.
    absent.ID = -1;
    // The closing flag is false here, so a connection opened by the call would still be open in
    // the next check.
    EXPECT_FALSE(DBShared::LoadObject(&db, &absent, "", false));
    EXPECT_FALSE(db.IsConnected());
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // A missing table is the database's message.
    StoreOnlyId only;
    // An identity is needed to get as far as the query; with -1 the load would end before it and
    // show no message.
    only.ID = 0;
    EXPECT_FALSE(DBShared::LoadObject(&db, &only, "", true));
    EXPECT_EQ(messages(), QStringList{"no such table: StoreOnlyId (DBShared.LoadObject)"});
}

TEST_F(DBSharedTest, CheckUpdateSchemaCreatesOrWidens)
{
    StoreGadget gadget;
    ASSERT_TRUE(DBShared::CheckUpdateSchema(&db, &gadget, "", true));
    EXPECT_EQ(value("SELECT count(*) FROM pragma_table_info('StoreGadget')"), "10");
    EXPECT_TRUE(DBShared::CheckUpdateSchema(&db, &gadget, "", true)); // nothing to add

    // A table made before two properties existed, with a column of another type and one
    // that names no property: both columns added, the rest left alone.
    exec("CREATE TABLE MerPlanData(ID INTEGER PRIMARY KEY, GettingHelp INTEGER, Signs TEXT, StayWell TEXT, Old TEXT)");
    exec("INSERT INTO MerPlanData(ID, Signs) VALUES (0, 'kept')");
    MerPlanData plan;
    ASSERT_TRUE(DBShared::CheckUpdateSchema(&db, &plan, "", true));
    EXPECT_FALSE(db.IsConnected());
    EXPECT_EQ(value("SELECT group_concat(name || ' ' || type) FROM pragma_table_info('MerPlanData')"),
              "ID INTEGER,GettingHelp INTEGER,Signs TEXT,StayWell TEXT,Old TEXT,Symptoms TEXT,Triggers TEXT");
    // The old row holds NULL in the added column. NULL joined to a text gives NULL, so coalesce is
    // needed to see both values in one answer.
    EXPECT_EQ(value("SELECT coalesce(Symptoms, 'NULL') || Signs FROM MerPlanData"), "NULLkept");

    // One addition fails: the others are still made, and the result is false.
    exec("CREATE TABLE store_Named(ID INTEGER PRIMARY KEY)");
    store::Named named;
    EXPECT_FALSE(DBShared::CheckUpdateSchema(&db, &named, "", true));
    // Extra is there although Order failed, so one refused column does not stop the rest; the
    // false result and the one message still tell of it.
    EXPECT_EQ(value("SELECT group_concat(name) FROM pragma_table_info('store_Named')"), "ID,Extra");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].message.startsWith("An internal error occurred: near \"Order\": syntax error"));
    EXPECT_FALSE(db.IsConnected());
}

TEST_F(DBSharedTest, FailedWritesAreReportedAndUndone)
{
    MerPlanData plan;
    plan.Signs = "first";
    // Creates the table that the triggers below are set on, and the row that makes the next save
    // an update.
    ASSERT_TRUE(DBShared::SaveObject(&db, &plan, "", true, true));

    // An update that the database refuses leaves the row as it was and gives false.
    exec("CREATE TRIGGER no_update BEFORE UPDATE ON MerPlanData BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    plan.Signs = "second";
    EXPECT_FALSE(DBShared::SaveObject(&db, &plan, "", true, true));
    EXPECT_EQ(messages(), QStringList{"read-only (DBShared.UpdateRecord)"});
    EXPECT_EQ(value("SELECT Signs FROM MerPlanData"), "first");
    EXPECT_FALSE(db.IsConnected());

    // A refused insert is rolled back and reported with its code.
    dialogs.shown.clear();
    exec("CREATE TRIGGER no_insert BEFORE INSERT ON MerPlanData BEGIN SELECT RAISE(ABORT, 'full'); END");
    MerPlanData other;
    // An ID that is not in the table yet, so the save takes the way of the insert. RAISE(ABORT)
    // counts as a constraint failure in SQLite, hence code 19.
    other.ID = 1;
    EXPECT_FALSE(DBShared::SaveObject(&db, &other, "", true, true));
    EXPECT_EQ(messages(), QStringList{"An internal error occurred: full (in DBShared.CreateRecord, error code 19)"});
    EXPECT_EQ(value("SELECT count(*) FROM MerPlanData"), "1");

    // A table that lacks a column: the insert fails, the update passes that property over.
    dialogs.shown.clear();
    exec("CREATE TABLE StoreGadget(ID INTEGER PRIMARY KEY, Count INTEGER)");
    StoreGadget gadget;
    gadget.ID = 0;
    EXPECT_FALSE(DBShared::SaveObject(&db, &gadget, "", true, true));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(
        dialogs.shown[0].message.startsWith("An internal error occurred: table StoreGadget has no column named"));
    EXPECT_TRUE(dialogs.shown[0].message.endsWith("(in DBShared.CreateRecord, error code 1)"));
    // The row added by hand turns the next save into an update, which writes Count and passes over
    // the properties without a column. The insert above failed on those.
    exec("INSERT INTO StoreGadget VALUES (0, 1)");
    gadget.Count = 12;
    dialogs.shown.clear();
    EXPECT_TRUE(DBShared::SaveObject(&db, &gadget, "", true, true));
    EXPECT_EQ(value("SELECT Count FROM StoreGadget"), "12");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DBSharedTest, SaveWithoutCreatingTheTable)
{
    MerPlanData plan;
    // The fourth argument forbids creating the missing table, so the search for the row fails and
    // nothing is inserted.
    EXPECT_FALSE(DBShared::SaveObject(&db, &plan, "", false, true));
    // A row that could not be looked for is not inserted blindly: one box says the change was not
    // saved, the database's words as the detail.
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "Your change was not saved.");
    EXPECT_EQ(dialogs.last().explanation, "Merrowin could not tell why. Try again; if it happens again, restart "
                                          "Merrowin.\n\nno such table: MerPlanData (DBShared.IsRecordExisted)");
    EXPECT_FALSE(DBShared::IsTableExisted(&db, "MerPlanData", true));
}

// An object whose row could not be read (a restore's, say) holds values that are not the file's:
// the store itself refuses it, whoever asks, so that no writer stores them over the row, and says
// nothing (the reader that failed has told). Read again, it is stored.
TEST_F(DBSharedTest, AnObjectThatWasNotReadIsNeverStored)
{
    MerPlanData plan;
    plan.StayWell = "stored";
    ASSERT_TRUE(DBShared::SaveObject(&db, &plan, "", true, true));
    plan.StayWell = "not read";
    plan.NotRead = true;
    EXPECT_FALSE(DBShared::SaveObject(&db, &plan, "", true, true));
    EXPECT_EQ(value("SELECT count(*) || ':' || StayWell FROM MerPlanData"), "1:stored");
    EXPECT_TRUE(messages().isEmpty()) << messages().join(" / ").toStdString();
    EXPECT_FALSE(db.IsConnected());

    ASSERT_TRUE(DBShared::LoadObject(&db, &plan, "", true));
    // The successful load lowers the flag itself, which makes the object storable again.
    EXPECT_FALSE(plan.NotRead);
    plan.StayWell = "read again";
    EXPECT_TRUE(DBShared::SaveObject(&db, &plan, "", true, true));
    EXPECT_EQ(value("SELECT count(*) || ':' || StayWell FROM MerPlanData"), "1:read again");
}

TEST_F(DBSharedTest, MembersAreSavedFirst)
{
    StorePart part;
    // With -1 the part gets its identity when saved. The holder's row stores that number, so the
    // part has to be written first; the other way round Piece would hold -1.
    part.ID = -1;
    part.Text = "inner";
    StoreHolder holder;
    holder.ID = 0;
    holder.Piece = &part;
    ASSERT_TRUE(DBShared::SaveObject(&db, &holder, "", true, true));
    EXPECT_EQ(part.ID, 0);
    EXPECT_EQ(value("SELECT Text FROM StorePart WHERE ID = 0"), "inner");
    EXPECT_EQ(value("SELECT type FROM pragma_table_info('StoreHolder') WHERE name = 'Piece'"), "INTEGER");
    EXPECT_EQ(value("SELECT Piece FROM StoreHolder WHERE ID = 0"), "0");

    // A member equal to its holder (same class and identity) is written once, by the holder.
    StoreHolder selfish;
    selfish.ID = 5;
    // A separate object with the same class and ID: the store has to compare these and not the
    // addresses. Saving twin as well would write its values to the row that belongs to selfish.
    StoreHolder twin;
    twin.ID = 5;
    selfish.Self = &twin;
    ASSERT_TRUE(DBShared::SaveObject(&db, &selfish, "", true, true));
    EXPECT_EQ(value("SELECT count(*) FROM StoreHolder WHERE ID = 5"), "1");
    EXPECT_EQ(value("SELECT Self FROM StoreHolder WHERE ID = 5"), "5");
}

TEST_F(DBSharedTest, QueryFirstItemValueRows)
{
    exec("CREATE TABLE t(k integer, v)");
    exec("INSERT INTO t VALUES (1, 'first'), (2, 'second'), (3, NULL)");
    const auto text = [this](const QString& sql, int row, const QVariantList& values = {}) {
        const SqlHelpers::ReadAnswer<QString> answer = DBShared::QueryFirstItemValue(&db, sql, "v", row, true, values);
        // "<failed>" keeps an error apart from an empty text, which is a valid answer for a NULL
        // or for a row past the end.
        return answer.ok() ? answer.value() : QStringLiteral("<failed>");
    };
    // Rows count from 1, and -1 and 0 are taken as the first. The table has three rows, so 9 lies
    // past the end and gives an empty text, not a failure.
    const QList<QPair<int, QString>> rows = {{-1, "first"}, {0, "first"}, {1, "first"}, {2, "second"}, {9, ""}};
    for (const auto& [row, expected] : rows)
        EXPECT_EQ(text("SELECT v FROM t ORDER BY k", row), expected) << row;
    EXPECT_EQ(text("SELECT v FROM t WHERE k = ?", 1, {2}), "second");
    // Max over no rows still gives one row, which holds NULL and reads as an empty text.
    EXPECT_EQ(text("SELECT Max(k) AS v FROM t WHERE k > 5", -1), "");
    EXPECT_FALSE(db.IsConnected());
    EXPECT_TRUE(dialogs.shown.isEmpty());

    EXPECT_EQ(text("SELECT v FROM nowhere", 1), "<failed>");
    EXPECT_EQ(messages(), QStringList{"no such table: nowhere (DBShared.QueryFirstItemValue)"});
}

TEST_F(DBSharedTest, ExecuteSqlAndRecordTest)
{
    // A text of blanks alone is refused before connecting, and without a message.
    EXPECT_FALSE(DBShared::ExecuteSQL(&db, " \n\t ", true));
    EXPECT_FALSE(db.IsConnected());
    EXPECT_TRUE(dialogs.shown.isEmpty());

    ASSERT_TRUE(DBShared::ExecuteSQL(&db, "  CREATE TABLE t(a integer PRIMARY KEY, b text)\n", true));
    ASSERT_TRUE(DBShared::ExecuteSQL(&db, "INSERT INTO t VALUES (?, ?)", false, {1, "x'y"}));
    EXPECT_TRUE(db.IsConnected());
    // The connection stays open but the insert is committed: value() reads it through another
    // connection.
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(value("SELECT b FROM t"), "x'y");

    EXPECT_FALSE(DBShared::ExecuteSQL(&db, "INSERT INTO t VALUES (1, 'again')", true));
    EXPECT_EQ(messages(), QStringList{"An internal error occurred: UNIQUE constraint failed: t.a (in "
                                      "DBShared.ExecuteSQL, error code 19)"});
    EXPECT_FALSE(db.IsConnected());

    EXPECT_TRUE(DBShared::IsRecordExisted(&db, "SELECT a FROM t", true));
    EXPECT_FALSE(DBShared::IsRecordExisted(&db, "SELECT a FROM t WHERE a = ?", true, {2}));
    EXPECT_TRUE(DBShared::IsRecordExisted(&db, "SELECT a FROM t WHERE a = ?", true, {1}));
    // Still the one message of the failed insert: finding no record is an answer, not an error.
    EXPECT_EQ(dialogs.shown.size(), 1);
}

#include "DBSharedTest.moc"
