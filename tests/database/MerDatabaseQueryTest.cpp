/*
 * Checks the query and write calls of the diary database against a real SQLite file. QueryTest
 * gives each test a fresh ProbeDatabase; a test prepares rows, makes the call, then compares the
 * answer, the stored rows read by value and the boxes collected in dialogs.shown. Whether a call
 * leaves the connection open is part of the result, so a test left with an open one closes it
 * before it goes on. ExecuteSql and the string field writes tell a database error in a box, while
 * calls that return an answer object carry the reason in that object.
 */
#include "DatabaseFixture.h"
#include "DiaryFileFixtures.h"
#include "LockWaits.h"
#include "ScopedTimeZone.h"

#include "database/DBShared.h"
#include "database/MerPlanData.h"
#include "database/MerSettings.h"
#include "isolate/QueryData.h"
#include "isolate/TemplateRecord.h"
#include "record/CoreDataShared.h"
#include "record/ItemDefinition.h"

#include <QFile>
#include <QtConcurrent>

// The database is made after the base fixture's set-up and dropped before its tear-down, so it
// never outlives the surroundings the base class prepares.
class QueryTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db = std::make_unique<ProbeDatabase>();
    }
    void TearDown() override
    {
        db.reset();
        DatabaseTest::TearDown();
    }
    std::unique_ptr<ProbeDatabase> db;
};

TEST_F(QueryTest, ExecuteSqlRunsLinesAsOneTransaction)
{
    // Text of blanks and line breaks holds no statement: the answer is false, yet this is no error
    // worth a box.
    EXPECT_FALSE(db->ExecuteSql("  \n "));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // Each line is one statement; the line break at the end does not count as a third, empty one.
    EXPECT_TRUE(db->ExecuteSql("INSERT INTO goals VALUES ('a', '', 0, 0)\nINSERT INTO goals VALUES ('b', '', 1, 0)\n"));
    EXPECT_EQ(value("SELECT group_concat(goals_content) FROM goals"), "a,b");

    // The first line would empty the table, but the failure of the second undoes it, so "a,b" is
    // still there. Lines may end in CR LF as well.
    EXPECT_FALSE(db->ExecuteSql("DELETE FROM goals\r\nINSERT INTO nowhere VALUES (1)"));
    EXPECT_EQ(value("SELECT group_concat(goals_content) FROM goals"), "a,b");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().message,
              "An internal error occurred: no such table: nowhere (in MerDatabase.ExecuteSql, error code 1)");
    EXPECT_FALSE(db->IsConnected());
}

TEST_F(QueryTest, OneValueRowTestsAndEmptyDiary)
{
    EXPECT_TRUE(db->HasNoData());
    exec({"INSERT INTO Merdate (DatMerrowin, Demo) VALUES ('2010-01-01', 1)",
          "INSERT INTO Merdate (DatMerrowin, Demo) VALUES ('2010-01-02', 0)"});
    EXPECT_FALSE(db->HasNoData());

    const QString sql = "SELECT DatMerrowin FROM Merdate ORDER BY DatMerrowin";
    // The last argument picks the row: -1 takes the first, and 3, which lies past the two rows,
    // takes the last one, 2010-01-02.
    EXPECT_EQ(db->SqlFirstItemvalue(sql, {}, "DatMerrowin", -1).value(), "2010-01-01");
    EXPECT_EQ(db->SqlFirstItemvalue(sql, {}, "DatMerrowin", 3).value(), "2010-01-02");
    // No day is earlier than 2010-01-01, but max over no rows still returns one row holding NULL.
    // That is read as an empty text and counts as success.
    EXPECT_EQ(db->SqlFirstItemvalue("SELECT max(DatMerrowin) AS A1 FROM Merdate WHERE DatMerrowin < ?", {"2010-01-01"},
                                    "A1", -1)
                  .value(),
              "");
    // A query that fails is no empty value.
    EXPECT_TRUE(db->SqlFirstItemvalue("SELECT bad FROM nowhere", {}, "bad", -1).failed());
    EXPECT_FALSE(db->IsConnected());

    db->Connect();
    // With the connection opened beforehand, this call leaves it open, so the test has to close
    // it.
    EXPECT_EQ(db->SqlFirstItemvalueTempObj("SELECT count(*) AS A1 FROM Merdate", {}, "A1", -1).value(), "2");
    EXPECT_TRUE(db->IsConnected());
    db->Close();

    // Yes, no, or why it could not be read: never a box of its own.
    const SqlHelpers::Exists demo = db->SqlIsExisted("SELECT * FROM Merdate WHERE Demo = ?", {0});
    // The rows hold Demo 1 and 0, so asking for 0 finds a row and asking for 5 finds none. Finding
    // none is an answer that is ok with the value false, not a failure.
    const SqlHelpers::Exists none = db->SqlIsExisted("SELECT * FROM Merdate WHERE Demo = ?", {5});
    ASSERT_TRUE(demo.ok() && none.ok());
    EXPECT_TRUE(demo.value());
    EXPECT_FALSE(none.value());
    // The reason comes back bare, without the method name and error code that ExecuteSql puts into
    // its box.
    const SqlHelpers::Exists refused = db->SqlIsExisted("SELECT * FROM nowhere");
    ASSERT_TRUE(refused.failed());
    EXPECT_EQ(refused.failure().message, "no such table: nowhere");
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(db->IsConnected());
}

TEST_F(QueryTest, StringFieldWritesReportFailures)
{
    exec({"INSERT INTO Merdate (DatMerrowin, TxtNotes) VALUES ('2010-01-01', 'old')",
          "INSERT INTO Merdate (DatMerrowin, TxtNotes) VALUES ('2010-01-02', 'old')"});
    // The value holds both kinds of quotes, a line break and a statement of its own. It must come
    // back unchanged, which shows that it is stored as data and not run as SQL.
    const QString note = "it's; \"quoted\"\nDROP TABLE Merdate;";
    // The condition fits both days, but only one row is written: 2010-01-02 keeps "old".
    EXPECT_TRUE(db->UpdateStringField("Merdate", "TxtNotes", "DatMerrowin >= ?", {"2010-01-01"}, note));
    EXPECT_EQ(value("SELECT TxtNotes FROM Merdate WHERE DatMerrowin = '2010-01-01'"), note);
    EXPECT_EQ(value("SELECT TxtNotes FROM Merdate WHERE DatMerrowin = '2010-01-02'"), "old");
    // A condition that fits no row gives false without a box; only an error of the database is
    // told.
    EXPECT_FALSE(db->UpdateStringField("Merdate", "TxtNotes", "DatMerrowin = ?", {"1999-01-01"}, "x"));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // From here on the trigger aborts updates of Merdate with its own text, which the box repeats
    // followed by the method's name. Inserts are not touched by it.
    exec({"CREATE TRIGGER refuse BEFORE UPDATE ON Merdate BEGIN SELECT RAISE(ABORT, 'refused'); END"});
    EXPECT_FALSE(db->UpdateStringField("Merdate", "TxtNotes", "DatMerrowin = ?", {"2010-01-02"}, "new"));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().message, "refused (MerDatabase.UpdateStringField)");

    EXPECT_TRUE(db->InsertToStringField("goals", "goals_content", "g"));
    EXPECT_EQ(value("SELECT goals_content FROM goals"), "g");
    EXPECT_FALSE(db->InsertToStringField("Merdate", "DatMerrowin", "2010-01-01")); // primary key taken
    // The box of the refused update is still in the list, so the taken key makes it two.
    EXPECT_EQ(dialogs.shown.size(), 2);
    EXPECT_FALSE(db->IsConnected());
}

TEST_F(QueryTest, SaveTimeModificationStoresTheMomentInUtc)
{
    double tokyo = 0;
    double newYork = 0;
    {
        // Tokyo and New York are 13 or 14 hours apart, so a value built from the local clock would
        // differ between the two saves by that much.
        ScopedTimeZone tz("Asia/Tokyo");
        db->SaveTimeModification();
        tokyo = db->Setting->LastModification;
    }
    {
        ScopedTimeZone tz("America/New_York");
        db->SaveTimeModification();
        newYork = db->Setting->LastModification;
    }
    // The stored number is the UTC seconds since 1970 plus a fixed 2082844800: a Unix time of
    // 1000000000 is kept as 3082844800. The clock is read after both saves, so the tolerance of 5
    // covers the time they take, but no zone offset.
    const double expected = double(QDateTime::currentSecsSinceEpoch()) + 2082844800.0;
    EXPECT_NEAR(tokyo, expected, 5);
    EXPECT_NEAR(newYork, expected, 5);
    // The row holds the later save. SQLite prints a whole real number with ".0", hence the one
    // decimal.
    EXPECT_EQ(value("SELECT LastModification FROM MerSettings"), QString::number(newYork, 'f', 1));
}

TEST_F(QueryTest, TemplateQueries)
{
    // A failed answer is reported by the expectation and replaced by an empty one, so the checks
    // that follow can still run.
    const auto info = [this](const QString& name) {
        const auto answer = db->GetTemplateInfo(name);
        EXPECT_TRUE(answer.ok());
        return answer.ok() ? answer.value() : MerDatabase::TemplateInfo{};
    };
    const auto items = [this](const QString& name) {
        auto answer = db->GetTemplateItems(name);
        EXPECT_TRUE(answer.ok());
        return answer.ok() ? std::move(answer).value() : QList<QueryData>();
    };
    EXPECT_TRUE(db->GetAllTemplateNames().isEmpty());
    const auto none = db->GetAllTemplates(true);
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().isEmpty());
    // An unknown name is no failure: the answer is ok, with found false and relation 0.
    EXPECT_FALSE(info("none").found);
    EXPECT_EQ(info("none").relation, 0);

    // The items go in with the indexes 2, 0 and 1, so they come back in order only if they are
    // sorted by item_query_index. Each row fills just one of the three value columns, and that
    // column decides the type of Value. The doubled quote is SQL for a single one: the name is
    // "Jo's days".
    exec({"INSERT INTO template VALUES ('Jo''s days', '2010-06-01 12:30:00', 1, 1, 3)",
          "INSERT INTO template VALUES ('b', NULL, 0, 0, 0)",
          "INSERT INTO templateitem (item_template_name, item_query_index, item_query_criteria, item_query_id, "
          "item_query_issub, item_query_relation, item_query_sublastidx, item_query_subnextidx, item_query_target, "
          "item_query_targetsub, item_value_integer, item_value_real, item_value_string) VALUES "
          "('Jo''s days', 2, 0, 1, 1, 0, -1, -1, 'MED_TAKEN', '', 1, NULL, NULL),"
          "('Jo''s days', 0, 2, 1, 0, 1, 2, -1, 'SLEEP_HOURS', '', NULL, 7.5, NULL),"
          "('Jo''s days', 1, 4, 2, 0, 1, -1, -1, 'NOTES', '', NULL, NULL, 'tired'),"
          "('b', 0, 0, 1, 0, 0, -1, -1, 'STAYWELL', 'Walking', -2, NULL, NULL)"});
    EXPECT_EQ(db->GetAllTemplateNames(), QStringList({"Jo's days", "b"}));
    const auto read = db->GetAllTemplates(false);
    ASSERT_TRUE(read.ok());
    // The reference points into read, so the records stay usable after the connection is closed.
    const QList<TemplateRecord>& all = read.value();
    EXPECT_TRUE(db->IsConnected());
    db->Close();
    ASSERT_EQ(all.size(), 2);
    ASSERT_TRUE(all[0].DateTime.has_value());
    EXPECT_EQ(all[0].DateTime->SQLDateTime(), "2010-06-01 12:30:00");
    EXPECT_EQ(all[0].Order, 3);
    // A NULL date becomes an empty optional, not some default date.
    EXPECT_FALSE(all[1].DateTime.has_value());

    EXPECT_TRUE(info("Jo's days").found);
    EXPECT_EQ(info("Jo's days").relation, 1);
    EXPECT_EQ(info("Jo's days").sort, 1);
    // Names are compared with their case: "jo's days" is a different, unknown template.
    EXPECT_FALSE(info("jo's days").found);
    EXPECT_EQ(info("jo's days").relation, 0);

    const QList<QueryData> jo = items("Jo's days");
    ASSERT_EQ(jo.size(), 3);
    // Index 0 comes first although it was inserted second. Its 7.5 arrives as a Double, while the
    // 1 of the last item arrives as an Int.
    EXPECT_EQ(jo[0].Target, "SLEEP_HOURS");
    EXPECT_EQ(jo[0].Value.metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(jo[0].Value.toDouble(), 7.5);
    EXPECT_EQ(jo[0].SubLastIdx, 2);
    EXPECT_EQ(jo[1].Value.toString(), "tired");
    EXPECT_TRUE(jo[2].IsSub);
    EXPECT_EQ(jo[2].Value.metaType().id(), QMetaType::Int);
    EXPECT_EQ(jo[2].SubLastIdx, -1);
    EXPECT_EQ(jo[2].ExtraIndex, 0);
    EXPECT_EQ(items("b")[0].Value.toInt(), -2);
    EXPECT_TRUE(items("nothing").isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(QueryTest, SyncWorkingCopyIsPrivateAndEmptied)
{
    const QString file = db->GetSyncDBFile();
    EXPECT_FALSE(file.startsWith(QDir::tempPath()));
    EXPECT_TRUE(file.endsWith("/tmpsync.db"));
    exec({"INSERT INTO Merdate (DatMerrowin, Demo) VALUES ('2010-01-01', 1)", "INSERT INTO goals VALUES ('g','',0,0)",
          "INSERT INTO template (template_name) VALUES ('t')", "UPDATE MerSettings SET StayTitle = 'Mine'"});
    QDir().mkpath(QFileInfo(file).absolutePath());
    // An earlier working copy with a table of its own is in place. The comparison of the table
    // lists below shows that it is replaced and not added to.
    OldDiaryFiles::run(file, {"CREATE TABLE leftover (x)"});

    ASSERT_TRUE(db->MakeTempDBForSync());
    // In Qt's permission flags the two low hex digits belong to the group and to others, so 0x0077
    // covers all their rights; none may be set.
    EXPECT_EQ(QFile::permissions(QFileInfo(file).absolutePath()) & 0x0077, 0);
    EXPECT_EQ(OldDiaryFiles::tables(file), OldDiaryFiles::tables(dbFile()));
    // The text between a table's heading in the dump and the next heading must be empty, meaning
    // no rows. The line break in the heading keeps "template" from matching "templateitem". A
    // missing table would give an empty text too, which the comparison above has ruled out.
    for (const char* t :
         {"MerPlanData", "Merdate", "RecordItem", "RecordItemDefine", "goals", "templateitem", "template"})
        EXPECT_EQ(OldDiaryFiles::dump(file).section(QStringLiteral("== ") + t + "\n", 1, 1).section("==", 0, 0), "")
            << t;
    SqlDatabase copy(file);
    ASSERT_TRUE(copy.Connect());
    // The settings row is carried over with its values, unlike the rows of the emptied tables.
    auto rs = copy.SQLSelect("SELECT StayTitle FROM MerSettings");
    EXPECT_EQ(rs->IdxField(1).StringValue(), "Mine");
    copy.Close();
    // Emptying the copy must leave the diary itself alone.
    EXPECT_EQ(value("SELECT count(*) FROM Merdate"), "1");

    EXPECT_EQ(QFile::permissions(file) & 0x0077, 0);

    // A copy that fails is an error and leaves no working copy of an earlier download behind.
    ASSERT_TRUE(DiaryFileFixtures::damage(dbFile()));
    EXPECT_FALSE(db->MakeTempDBForSync());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().message, "Failed to create new database. (MerDatabase.MakeTempDBForSync)");
    EXPECT_FALSE(QFile::exists(file));
    dialogs.shown.clear();

    // A folder can be made under this name only because the failed call before has removed the
    // file.
    QDir().mkpath(file); // a folder in the way
    EXPECT_FALSE(db->MakeTempDBForSync());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().message, "Failed to create new database. (MerDatabase.MakeTempDBForSync)");
    EXPECT_TRUE(QFileInfo(file).isDir());
}

TEST_F(QueryTest, BackgroundSavesAndEventLoopWorkAreSerialised)
{
    // The background thread saves the settings while the event loop runs its own operations on
    // the same object; every operation must succeed without a message.
    auto background = QtConcurrent::run([this] {
        for (int i = 0; i < 20; ++i) {
            db->Setting->AdsCount = i;
            EXPECT_TRUE(db->SaveSettingsOnOwnConnection());
        }
        for (int i = 20; i < 40; ++i) {
            db->Setting->AdsCount = i;
            // This save runs on the shared object, so the caller has to hold its access mutex for
            // the whole save. SaveSettingsOnOwnConnection above is called without it.
            QMutexLocker lock(&db->accessMutex());
            DBShared::SaveObject(db.get(), db->Setting.get(), QString(), true, true);
        }
    });
    // Each insert must be seen by the count right after it, whatever the background thread does in
    // between: for i = 0 the count is 1, for i = 39 it is 40.
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(db->ExecuteSql(QStringLiteral("INSERT INTO goals VALUES ('g%1', '', %1, 0)").arg(i)));
        EXPECT_EQ(db->SqlFirstItemvalue("SELECT count(*) AS A1 FROM goals", {}, "A1", -1).value(),
                  QString::number(i + 1));
    }
    // The thread still uses db and the settings, so it must have ended before the boxes and the
    // row are checked. Its last value is 39.
    background.waitForFinished();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.last().message.toStdString();
    EXPECT_EQ(value("SELECT AdsCount FROM MerSettings"), "39");
}

TEST_F(QueryTest, RecordInsertsAndItemCaptions)
{
    ItemDefinition d;
    EXPECT_TRUE(d.CanBeMarked && d.CanBeShowed);
    EXPECT_EQ(d.ID, -1);
    EXPECT_EQ(d.Type, -1);
    d.ID = 100;
    d.Caption = "Don't; panic";
    d.Type = 2;
    d.Number = 5;
    EXPECT_FALSE(d.InsertTo(nullptr, true));
    // With false as the second argument the connection stays open after the insert, and the test
    // closes it.
    EXPECT_TRUE(d.InsertTo(db.get(), false));
    EXPECT_TRUE(db->IsConnected());
    db->Close();
    // Joining NULL to a text gives NULL in SQL, so ifnull is needed to see that Used was left
    // unset. Type 2 is stored with the word Symptom.
    EXPECT_EQ(value("SELECT Caption || '|' || UIType || '|' || Number || '|' || ifnull(Used, 'null') FROM "
                    "RecordItemDefine WHERE ID = 100"),
              "Don't; panic|Symptom|5|null");
    d.ID = 101;
    d.Type = 7; // no group: refused, so no row that no group would ever show
    EXPECT_FALSE(d.InsertTo(db.get(), true));
    EXPECT_EQ(dialogs.last().message, "ItemDefinition.InsertTo: No This Type.");
    EXPECT_EQ(value("SELECT count(*) FROM RecordItemDefine WHERE ID = 101"), "0");
    d.ID = 100;
    d.Type = 2;
    dialogs.shown.clear();
    EXPECT_FALSE(d.InsertTo(db.get(), true)); // ID taken: reported as failed, and by the assertion box
    EXPECT_EQ(dialogs.last().title, "Failed Assert");

    TemplateRecord t;
    t.Name = "T";
    t.DateTime = Date(2011, 2, 3, 4, 5, 6);
    EXPECT_TRUE(t.InsertTo(db.get(), true));
    EXPECT_EQ(value("SELECT template_date FROM template WHERE template_name = 'T'"), "2011-02-03 04:05:06");
    dialogs.shown.clear();
    EXPECT_FALSE(t.InsertTo(db.get(), true));
    EXPECT_EQ(dialogs.last().title, "Failed Assert");

    // StayItems is shared beyond this test, so it is cleared again at the end. The list gets a
    // copy of d, which leaves d itself unchanged.
    CoreDataShared::StayItems = {std::make_shared<ItemDefinition>(d)};
    CoreDataShared::StayItems[0]->ID = 12;
    CoreDataShared::StayItems[0]->Caption = "Walking";
    QueryData q;
    EXPECT_EQ(q.SubLastIdx, -1);
    EXPECT_EQ(q.SubNextIdx, -1);
    EXPECT_FALSE(q.Value.isValid());
    struct Case
    {
        const char* target;
        const char* sub;
        const char* expected;
    };
    // Only an ID found among the stay items is turned into its caption: 12 becomes "Walking",
    // whatever the case of the target. The unknown 13, the 12 of another target, a caption and an
    // empty text come back as they are.
    for (const Case& c : {Case{"STAYWELL", "12", "Walking"}, Case{"staywell", "12", "Walking"},
                          Case{"STAYWELL", "13", "13"}, Case{"MOOD", "12", "12"}, Case{"TRIGGER", "12", "12"},
                          Case{"STAYWELL", "Walking", "Walking"}, Case{"STAYWELL", "", ""}}) {
        q.Target = c.target;
        q.TargetSub = c.sub;
        EXPECT_EQ(q.ConvertSubItemIDToText(), c.expected) << c.target << " " << c.sub;
    }
    CoreDataShared::StayItems.clear();
}

// An object that could not be read (after a restore, say) whose row the diary lacks gets its
// class's defaults, stored; when they cannot be stored, the reason is told in plain words and the
// object stays unread.
TEST_F(QueryTest, AnUnreadObjectWithoutItsRowGetsItsDefaultsOrTheCauseOfTheirFailure)
{
    exec({"DELETE FROM MerPlanData"});
    // The old text must be gone once the defaults are in place, so a read that merely clears the
    // flag would be noticed.
    db->Plan->StayWell = "the replaced diary's";
    db->Plan->NotRead = true;
    {
        // Another program writing: the diary is read, and the defaults wait for it in vain.
        const LockWaits waits;
        SqlDatabase other(dbFile());
        ASSERT_TRUE(other.Connect());
        // Setting the column to itself changes nothing, but the open transaction holds the write
        // lock. Others can still read, so EnsureRead finds the row missing and fails only when it
        // stores the defaults.
        ASSERT_TRUE(other.SQLExecute("UPDATE goals SET goals_content = goals_content"));
        EXPECT_FALSE(db->EnsureRead(db->Plan.get(), "The plan could not be shown"));
        EXPECT_GT(waits.count(), 0);
        // The lock is given up here, so the second attempt below can store the row.
        other.Rollback();
    }
    EXPECT_TRUE(db->Plan->NotRead);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message, "The plan could not be shown because another program is using your diary.")
        << dialogs.last().explanation.toStdString();
    EXPECT_EQ(value("SELECT count(*) FROM MerPlanData"), "0");

    dialogs.shown.clear();
    EXPECT_TRUE(db->EnsureRead(db->Plan.get(), "The plan could not be shown"));
    EXPECT_FALSE(db->Plan->NotRead);
    EXPECT_EQ(db->Plan->StayWell, "");
    // One row, with ID 0 and an empty StayWell.
    EXPECT_EQ(value("SELECT count(*) || ':' || ID || ':' || StayWell FROM MerPlanData"), "1:0:");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}
