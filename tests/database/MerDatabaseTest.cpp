/*
 * Checks what opening a diary does to its file: making a new one, bringing version 1 and 2 files
 * up to date, and refusing files that cannot be used. Constructing a MerDatabase does the whole
 * work of a program start, so many tests put it in a block of its own and look at the file's
 * bytes, tables and rows once the object is gone. A start that fails is told through Opened,
 * Problem and ProblemText and leaves the file as it was. Old files come from OldDiaryFiles, and
 * helpers such as LockWaits, ReadFault and ScopedFileSizeLimit bring about the failures.
 */
#include "DatabaseFixture.h"
#include "DiaryFileFixtures.h"
#include "LockWaits.h"
#include "ReadFault.h"
#include "ScopedFileSizeLimit.h"
#include "ScopedUmask.h"

#include "database/DefaultItems.h"
#include "database/EmptyDBImage.h"
#include "database/MerCoreDefine.h"
#include "database/MerPlanData.h"
#include "database/MerSettings.h"

#include <QFile>
#include <QScopeGuard>
#include <sqlite3.h>

namespace {

// The list is compared as a whole, so its order counts: capitals sort before small letters, which
// puts MerSettings ahead of Merdate.
const QStringList kCurrentTables = {"MerCoreDefine",    "MerPlanData", "MerSettings", "Merdate",     "RecordItem",
                                    "RecordItemDefine", "goals",       "modfield",    "modprop",     "modrecord",
                                    "modrecordvalue",   "modtable",    "template",    "templateitem"};

using DiaryFileFixtures::bytesOf;

// The 62 default definitions as rows "ID|Caption|CanBeShowed|CanBeMarked|Used|UIType|Type|Number".
QStringList expectedDefaults(int firstId = 1)
{
    // IDs run on through the three groups, and Number repeats the ID. With firstId 4, the first
    // stay item starts with "4|" and ends with "|Stay|0|4".
    QStringList rows;
    int id = firstId;
    // Items from position shownCount onwards get CanBeShowed 0; the other flags are 1 for every
    // item.
    auto add = [&](const QStringList& captions, const QString& word, int type, int shownCount) {
        for (int i = 0; i < captions.size(); ++i, ++id)
            rows << QStringLiteral("%1|%2|%3|1|1|%4|%5|%1")
                        .arg(id)
                        .arg(captions.at(i))
                        .arg(i < shownCount ? 1 : 0)
                        .arg(word)
                        .arg(type);
    };
    // The groups follow in the order stay, symptom, trigger, although their type numbers are 0, 2
    // and 1. A count of 99 is meant to show a whole group; of the triggers only the first
    // ShownTriggers are shown.
    add(DefaultItems::StayCaptions(), "Stay", 0, 99);
    add(DefaultItems::SymptomCaptions(), "Symptom", 2, 99);
    add(DefaultItems::TriggerCaptions(), "Trigger", 1, DefaultItems::ShownTriggers);
    return rows;
}

// Reads the file through a connection of its own, with where put into the statement as it stands.
// If the file cannot be opened or the query fails, the list is empty, so a comparison with
// expected rows fails instead of the helper.
QStringList definitionRows(const QString& file, const QString& where = QString())
{
    SqlDatabase conn(file);
    QStringList rows;
    if (!conn.Connect())
        return rows;
    auto rs = conn.SQLSelect(QStringLiteral("SELECT ID, Caption, CanBeShowed, CanBeMarked, Used, UIType, Type, Number "
                                            "FROM RecordItemDefine ") +
                             where + QStringLiteral(" ORDER BY ID"));
    for (; rs && !rs->IsEOF(); rs->MoveNext()) {
        QStringList cells;
        // Fields are counted from 1, not from 0.
        for (int c = 1; c <= rs->FieldCount(); ++c)
            cells << rs->IdxField(c).StringValue();
        rows << cells.join(QLatin1Char('|'));
    }
    conn.Close();
    return rows;
}

} // namespace

TEST_F(DatabaseTest, FirstStartWritesTheCurrentSchemaAndSecondStartChangesNothing)
{
    {
        MerDatabase db;
        EXPECT_TRUE(dialogs.shown.isEmpty()) << shownTexts().join("\n").toStdString();
        EXPECT_FLOAT_EQ(db.Setting->DatabaseVersion, 3.0f);
        EXPECT_EQ(db.Setting->TriggerTitle, "Triggers");
    }
    EXPECT_EQ(OldDiaryFiles::tables(dbFile()), kCurrentTables);
    EXPECT_EQ(OldDiaryFiles::columns(dbFile(), "Merdate"),
              QStringList({"DatMerrowin", "intFelt", "IntThingsWent", "IntSleepQuality", "IntSleepHours", "IntExercise",
                           "intmedications", "TxtNotes", "Demo"}));
    EXPECT_EQ(OldDiaryFiles::columns(dbFile(), "RecordItem"),
              QStringList({"NoteDate", "ItemID", "ItemValue", "IsCheck"}));
    EXPECT_EQ(OldDiaryFiles::columns(dbFile(), "goals"),
              QStringList({"goals_content", "goals_status", "goals_order", "goals_type"}));
    EXPECT_EQ(OldDiaryFiles::columns(dbFile(), "template"),
              QStringList({"template_name", "template_date", "template_relation", "template_sort", "template_order"}));
    EXPECT_EQ(OldDiaryFiles::columns(dbFile(), "templateitem").size(), 14);
    EXPECT_EQ(definitionRows(dbFile()), expectedDefaults());
    EXPECT_EQ(value("SELECT count(*) FROM Merdate"), "0");
    // A joined ID list of just "0" proves two things at once: the table has exactly one row, and
    // its ID is 0.
    for (const char* table : {"MerSettings", "MerPlanData", "MerCoreDefine"})
        EXPECT_EQ(value(QStringLiteral("SELECT group_concat(ID) FROM ") + table), "0") << table;

    // The settings row holds the defaults of a new settings object.
    const MerSettings defaults;
    EXPECT_EQ(value("SELECT DatabaseVersion FROM MerSettings"), "3.0");
    EXPECT_EQ(value("SELECT LastModification FROM MerSettings"), "-1.0");
    EXPECT_EQ(value("SELECT StayTitle || '/' || TriggerTitle || '/' || SymptomTitle FROM MerSettings"),
              "Stay Well Strategies/Triggers/Symptoms");
    // Eight columns make eight digits: DefaultChartsView 2, reportdefaultday 7, then 1, 1, 1, 0, 0
    // and 0. A single NULL among them would turn the whole text into NULL.
    EXPECT_EQ(value("SELECT DefaultChartsView || reportdefaultday || FirstSync || FirstLogin || SecureMode || "
                    "OnlineSync || ProxyUsed || ProxyPort FROM MerSettings"),
              "27111000");
    EXPECT_EQ(value("SELECT Long3 || '/' || LabelNA FROM MerCoreDefine"), "Rate the Quality of Your Sleep/N/A");

    // The second start writes nothing at all: not even the file's change counter moves.
    const QString before = OldDiaryFiles::dump(dbFile());
    const auto bytes = [this] {
        QFile f(dbFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The bytes are taken after the first object is gone and compared after the second is gone, so
    // a write made while closing would be noticed too.
    const QByteArray beforeBytes = bytes();
    {
        MerDatabase again;
        EXPECT_TRUE(dialogs.shown.isEmpty());
    }
    EXPECT_EQ(OldDiaryFiles::dump(dbFile()), before);
    EXPECT_TRUE(bytes() == beforeBytes);
}

TEST_F(DatabaseTest, EmptyImageIsAnSqliteFileWithTheDefaultItemsAndOldSettings)
{
    const QString image = home() + "/image.db";
    ProbeDatabase db;
    ASSERT_TRUE(db.WriteOutResourceFile(EmptyDBImage::base64(), image));
    // The image is passed as base64 text, and the file must hold its decoded bytes.
    EXPECT_EQ(bytesOf(image), EmptyDBImage::bytes());
    EXPECT_TRUE(bytesOf(image).startsWith("SQLite format 3"));
    EXPECT_EQ(definitionRows(image), expectedDefaults());
    // The image still has MerSysSet and MerPlan and lacks MerSettings, MerPlanData and
    // MerCoreDefine, so a diary made from it needs the upgrade before it has the current tables.
    EXPECT_EQ(OldDiaryFiles::tables(image),
              QStringList({"MerPlan", "MerSysSet", "Merdate", "RecordItem", "RecordItemDefine", "goals", "modfield",
                           "modprop", "modrecord", "modrecordvalue", "modtable", "template", "templateitem"}));
    EXPECT_FALSE(db.WriteOutResourceFile(EmptyDBImage::base64(), QString()));
}

TEST_F(DatabaseTest, InsertItemDefineToDBWritesTheDefaultsAndSkipsTakenIds)
{
    ProbeDatabase db;
    // Only ID 1 is left, with a caption of the user's. The call must fill in the other 61 rows and
    // keep "Mine", without a box about the taken ID.
    exec({"DELETE FROM RecordItemDefine WHERE ID > 1", "UPDATE RecordItemDefine SET Caption = 'Mine' WHERE ID = 1"});
    db.InsertItemDefineToDB();
    QStringList expected = expectedDefaults();
    expected[0] = "1|Mine|1|1|1|Stay|0|1";
    EXPECT_EQ(definitionRows(dbFile()), expected);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DatabaseTest, OpeningACurrentFileCleansUnusedDefinitionsAndKeepsSettings)
{
    {
        MerDatabase db;
    }
    // Three ways of marking a definition: 0 and the text 'TRUE' are removed at the next start,
    // while NULL stays. That is why only 102 is left.
    exec({"INSERT INTO RecordItemDefine (Caption, ID, Used) VALUES ('zero', 100, 0)",
          "INSERT INTO RecordItemDefine (Caption, ID, Used) VALUES ('text', 101, 'TRUE')",
          "INSERT INTO RecordItemDefine (Caption, ID, Used) VALUES ('null', 102, NULL)",
          "UPDATE MerSettings SET StayTitle = 'Mine', PwAnswer = 'secret'",
          "UPDATE MerCoreDefine SET Short1 = 'Feeling'"});
    MerDatabase db;
    EXPECT_EQ(value("SELECT group_concat(ID) FROM RecordItemDefine WHERE ID >= 100"), "102");
    EXPECT_EQ(db.Setting->StayTitle, "Mine");
    EXPECT_EQ(db.Setting->PwAnswer, "secret");
    EXPECT_EQ(db.CoreDefine->Short1, "Feeling");
    EXPECT_EQ(value("SELECT StayTitle FROM MerSettings"), "Mine");
}

TEST_F(DatabaseTest, VersionTwoFileIsUpgradedWithEverythingKept)
{
    ASSERT_TRUE(OldDiaryFiles::writeVersion2(dbFile()));
    // Read before the start, because the copy kept as .v2x must match the file as it was before
    // the upgrade touched it.
    const QByteArray original = bytesOf(dbFile());
    {
        MerDatabase db;
        EXPECT_TRUE(dialogs.shown.isEmpty()) << shownTexts().join("\n").toStdString();
        EXPECT_FLOAT_EQ(db.Setting->DatabaseVersion, 3.0f);
        EXPECT_EQ(db.Setting->StayTitle, "Keeping Well");
        EXPECT_EQ(db.Setting->TriggerTitle, "Set-offs");
        EXPECT_DOUBLE_EQ(db.Setting->LastModification, 3300000000.0);
        EXPECT_EQ(db.Plan->GettingHelp, "GH");
    }
    EXPECT_EQ(bytesOf(supportPath() + "/Merrowin.rsd.v2x"), original);
    const QStringList tables = OldDiaryFiles::tables(dbFile());
    for (const char* t : {"template", "templateitem", "goals", "MerSettings", "MerPlanData", "MerCoreDefine"})
        EXPECT_TRUE(tables.contains(t)) << t;
    // The old settings and plan tables must be gone, not left beside their successors.
    EXPECT_FALSE(tables.contains("MerSysSet"));
    EXPECT_FALSE(tables.contains("MerPlan"));
    // Both days keep their values, and the demo column reads 1 for each of them after the upgrade.
    EXPECT_EQ(value("SELECT group_concat(DatMerrowin || ':' || intFelt || ':' || IntSleepHours || ':' || demo || ':' "
                    "|| TxtNotes, ';') FROM Merdate"),
              "2009-03-05:6:7.5:1:first day;2009-03-06:3:6.0:1:it's the second");
    EXPECT_EQ(value("SELECT group_concat(NoteDate || ':' || ItemID || ':' || ItemValue, ';') FROM RecordItem"),
              "2009-03-05:1:4;2009-03-06:2:0");
    EXPECT_EQ(value("SELECT group_concat(Caption) FROM RecordItemDefine"), "Walking,Noise");
    EXPECT_EQ(value("SELECT DatabaseVersion FROM MerSettings"), "3.0");
    // The plan texts are joined in column order, so a text that landed in the wrong column would
    // change the result.
    EXPECT_EQ(value("SELECT Triggers || Symptoms || Signs || StayWell || GettingHelp FROM MerPlanData"), "TSSgSWGH");

    // A second start finds a current file.
    const QString before = OldDiaryFiles::dump(dbFile());
    {
        MerDatabase again;
    }
    EXPECT_EQ(OldDiaryFiles::dump(dbFile()), before);
}

TEST_F(DatabaseTest, VersionOneFilesAreUpgradedTwice)
{
    struct Case
    {
        const char* name;
        QString versionRow;
    };
    // A file without a version row is treated like one that says 1.0.
    for (const Case& c : {Case{"version row 1.0", "1.0"}, Case{"no version row", QString()}}) {
        SCOPED_TRACE(c.name);
        reset();
        QFile::remove(dbFile());
        // Kept copies are not overwritten by a later upgrade, so those of the first case have to
        // go, or the second would be compared with the wrong original.
        QFile::remove(supportPath() + "/Merrowin.rsd.v1x");
        QFile::remove(supportPath() + "/Merrowin.rsd.v2x");
        dialogs.shown.clear();
        ASSERT_TRUE(OldDiaryFiles::writeVersion1(dbFile(), c.versionRow));
        // One own item of each kind, and days that name items by caption in lists split by commas.
        // The captions differ in case from the definitions in places, and "Nothing" fits no
        // definition.
        exec({"INSERT INTO MerPref (TxtStrat1, TxtTrig2, TxtSympt1) VALUES ('Yoga', 'Loud 100%_Noise', 'anger')",
              "INSERT INTO MerDate VALUES ('2009-03-05', 6, 7, 8, 7.5, 30, 1, 'anger,Sadness,', "
              "'Yoga,Exercise,', 'Arguing', 1, 1, 0, 0, 0, 0, 'note')",
              "INSERT INTO MerDate VALUES ('2009-03-06', 2, 3, 4, 5, 10, 3, 'Anger,Nothing,', "
              "'exercise,', 'Loud 1%_Noise,Loud 100%_Noise,', 0, 1, 0, 0, 1, 0, 'it''s')"});
        const QByteArray original = bytesOf(dbFile());
        {
            MerDatabase db;
            EXPECT_FLOAT_EQ(db.Setting->DatabaseVersion, 3.0f);
            EXPECT_EQ(db.Setting->StayTitle, "My Strategies");
            EXPECT_EQ(db.Setting->TriggerTitle, "My Triggers");
            EXPECT_EQ(db.Setting->reportdefaultday, 14);
            EXPECT_EQ(db.Plan->Triggers, "plan triggers");
            EXPECT_EQ(db.Plan->Signs, "");
        }
        // The clean-up of definitions fails on a version-1 file, which has none yet: nothing is shown.
        EXPECT_TRUE(dialogs.shown.isEmpty()) << shownTexts().join("\n").toStdString();
        // The file passes through both upgrades in one start, so there are two copies: .v1x with
        // the original bytes, and .v2x from the step in between.
        EXPECT_EQ(bytesOf(supportPath() + "/Merrowin.rsd.v1x"), original);
        EXPECT_FALSE(QFile::exists(supportPath() + "/v1xMerrowin.rsd"));
        EXPECT_TRUE(QFile::exists(supportPath() + "/Merrowin.rsd.v2x"));

        // User items first: Yoga 1 (stay), anger 2 (symptom), Loud… 3 (trigger); then the defaults.
        EXPECT_EQ(
            definitionRows(dbFile(), "WHERE ID <= 3"),
            QStringList({"1|Yoga|1|1|1|Stay|0|1", "2|anger|1|1|1|Symptom|2|2", "3|Loud 100%_Noise|1|1|1|Trigger|1|3"}));
        // The three items of the user took the IDs 1 to 3, so the defaults start at 4.
        EXPECT_EQ(definitionRows(dbFile(), "WHERE ID > 3"), expectedDefaults(4));
        // Exercise is stay-well ID 5 and Sadness symptom 24; the user's "anger" (2) comes before the default
        // Anger; "Arguing" has no comma after it; "%" and "_" match only themselves.
        EXPECT_EQ(value("SELECT group_concat(NoteDate || ':' || ItemID, ';') FROM RecordItem"),
                  "2009-03-05:2;2009-03-05:24;2009-03-05:1;2009-03-05:5;2009-03-05:3;"
                  "2009-03-06:2;2009-03-06:5;2009-03-06:3;2009-03-06:1;2009-03-06:3");
        EXPECT_EQ(value("SELECT group_concat(DatMerrowin || ':' || intFelt || ':' || IntSleepHours || ':' || "
                        "intmedications || ':' || TxtNotes || ':' || demo, ';') FROM Merdate"),
                  "2009-03-05:6:7.5:1:note:1;2009-03-06:2:5.0:3:it's:1");
        EXPECT_EQ(value("SELECT DatabaseVersion FROM MerSettings"), "3.0");
    }
}

TEST_F(DatabaseTest, FailedUpgradeLeavesTheFileAsItWas)
{
    ASSERT_TRUE(OldDiaryFiles::writeVersion2(dbFile()));
    // The upgrade to version 3 updates the days table, so this trigger makes it fail part way. It
    // is created before the bytes are read and so belongs to the original.
    exec({"CREATE TRIGGER refuse BEFORE UPDATE ON MerDate BEGIN SELECT RAISE(ABORT, 'refused'); END"});
    const QByteArray original = bytesOf(dbFile());
    {
        MerDatabase db;
        EXPECT_FALSE(db.Opened());
        EXPECT_TRUE(db.Problem().upgrading);
        EXPECT_EQ(db.Problem().step, "Failed to update database file.");
        EXPECT_TRUE(db.Problem().details.contains("refused (MerDatabase.UpdateDBToV3)"))
            << db.Problem().details.join("\n").toStdString();
        EXPECT_EQ(db.Problem().keptCopy, supportPath() + "/Merrowin.rsd.v2x");
        EXPECT_TRUE(dialogs.shown.isEmpty());
    }
    // The file must be back to its old bytes, trigger included, and the kept copy stays although
    // the upgrade failed.
    EXPECT_EQ(bytesOf(dbFile()), original);
    EXPECT_EQ(bytesOf(supportPath() + "/Merrowin.rsd.v2x"), original);
}

// The message of a failed upgrade names the copy of the diary as it was only while that copy is
// there: this start's own, or the one an earlier start that was interrupted kept.
TEST_F(DatabaseTest, AFailedUpgradeNamesTheKeptCopyOnlyWhileItIsThere)
{
    const QString v2x = supportPath() + "/Merrowin.rsd.v2x";
    // In the second round a copy is already there. The upgrade leaves it alone, and the message
    // has to name it just the same.
    for (const bool keptBefore : {false, true}) {
        SCOPED_TRACE(keptBefore ? "kept by an earlier start" : "kept by this start");
        QFile::remove(dbFile());
        QFile::remove(v2x);
        if (keptBefore) {
            ASSERT_TRUE(DiaryFileFixtures::writeBytes(v2x, "the version-2 file as it first was"));
        }
        ASSERT_TRUE(OldDiaryFiles::writeVersion2(dbFile()));
        exec({"CREATE TRIGGER refuse BEFORE UPDATE ON MerDate BEGIN SELECT RAISE(ABORT, 'refused'); END"});
        MerDatabase db;
        ASSERT_FALSE(db.Opened());
        ASSERT_TRUE(db.ProblemText(QString()).second.contains(v2x)) << db.ProblemText(QString()).second.toStdString();
        // The copy is removed while db is still alive. The next text no longer names it, so
        // ProblemText looks for the copy when it is called and does not rely on what the start
        // found.
        ASSERT_TRUE(QFile::remove(v2x));
        const QPair<QString, QString> text = db.ProblemText(QString());
        EXPECT_EQ(text.first, "Merrowin could not update your diary to this version.");
        EXPECT_FALSE(text.second.contains(v2x)) << text.second.toStdString();
        EXPECT_FALSE(text.second.contains("kept as")) << text.second.toStdString();
    }
}

TEST_F(DatabaseTest, FailedCopyStopsTheUpgrade)
{
    ASSERT_TRUE(OldDiaryFiles::writeVersion1(dbFile(), "1.0"));
    const QByteArray original = bytesOf(dbFile());
    {
        // The copy cannot be written whole, as on a full disk.
        const ScopedFileSizeLimit full(1024);
        MerDatabase db;
        EXPECT_FALSE(db.Opened());
        EXPECT_TRUE(db.Problem().upgrading);
        // The upgrade must stop here: without a whole copy there would be nothing to go back to.
        EXPECT_TRUE(db.Problem().details.join("\n").startsWith("The copy of the database file could not be made"))
            << db.Problem().details.join("\n").toStdString();
        EXPECT_TRUE(dialogs.shown.isEmpty());
    }
    EXPECT_EQ(bytesOf(dbFile()), original);
}

TEST_F(DatabaseTest, UnreadableOldDaysStopTheUpgradeInsteadOfDroppingThem)
{
    // A days table the copy cannot be read back from (a column missing) must not end in an empty one.
    ASSERT_TRUE(OldDiaryFiles::writeVersion1(dbFile(), "1.0"));
    // The first upgrade step reads this column when it moves the days over. The row with 'keep me'
    // is what would be lost if the failed read were taken for an empty table.
    exec({"ALTER TABLE MerDate DROP COLUMN intmedications",
          "INSERT INTO MerDate (DatMerrowin, intFelt, txtNotes) VALUES ('2009-03-05', 6, 'keep me')"});
    const QByteArray original = bytesOf(dbFile());
    {
        MerDatabase db;
        EXPECT_FALSE(db.Opened());
        EXPECT_TRUE(db.Problem().details.contains(
            "Failed to update database file.\nno such column: intmedications (GlobalFunctions.UpdateDBToV2)"))
            << db.Problem().details.join("\n").toStdString();
    }
    EXPECT_EQ(bytesOf(dbFile()), original);
}

TEST_F(DatabaseTest, VersionFourFileIsOpenedWithoutUpgrade)
{
    {
        MerDatabase db;
    }
    // A version above the current one, with a table this program does not know. The start takes
    // the file as it is: the number stays 4.0, no box appears and no copy is made.
    exec({"UPDATE MerSettings SET DatabaseVersion = 4.0", "CREATE TABLE future (x integer)"});
    MerDatabase db;
    EXPECT_FLOAT_EQ(db.Setting->DatabaseVersion, 4.0f);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(QFile::exists(supportPath() + "/Merrowin.rsd.v2x"));
}

TEST_F(DatabaseTest, FailedReadOfTheCoreTitlesNeverSavesDefaultsOverThem)
{
    {
        MerDatabase db;
    }
    // Two rows with ID 0 cannot be loaded as one object.
    exec({"DROP TABLE MerCoreDefine", "CREATE TABLE MerCoreDefine (ID INTEGER, Short1 TEXT)",
          "INSERT INTO MerCoreDefine VALUES (0, 'Feeling')", "INSERT INTO MerCoreDefine VALUES (0, 'Feeling')"});
    MerDatabase db;
    EXPECT_FALSE(db.Opened());
    EXPECT_EQ(db.Problem().step, "Failed to load titles.");
    // Both rows still say "Feeling". Had the failed read been answered by storing defaults, the
    // user's titles would be gone.
    EXPECT_EQ(value("SELECT group_concat(Short1) FROM MerCoreDefine"), "Feeling,Feeling");
}

TEST_F(DatabaseTest, UpgradeToVersionThreeOnAFileThatAlreadyHasItsTables)
{
    {
        MerDatabase db;
    }
    // Only the version number goes back; all tables of version 3 are still there, so the upgrade
    // meets them again.
    exec({"UPDATE MerSettings SET DatabaseVersion = 2.0"});
    dialogs.shown.clear();
    ProbeDatabase db;
    // The constructor has run the upgrade once more; its complaints about the tables and the
    // column that exist already are not shown, only the assertion of the goals table.
    EXPECT_TRUE(db.Opened());
    ASSERT_EQ(dialogs.shown.size(), 1) << shownTexts().join("\n").toStdString();
    EXPECT_EQ(dialogs.shown.first().title, "Failed Assert");
    EXPECT_FLOAT_EQ(db.Setting->DatabaseVersion, 3.0f);
    EXPECT_EQ(value("SELECT DatabaseVersion FROM MerSettings"), "3.0");
}

// An update that another program's hold on the diary stops as its goals and modules tables are
// made is told as the update that failed, with the copy kept named and the database's words as
// the detail, never by the assertion box of a fault of the program; the file is left as it was.
TEST_F(DatabaseTest, AnUpdateThatAnotherProgramStopsIsToldAsTheUpdate)
{
    {
        MerDatabase db;
    }
    // goals is dropped so that the upgrade really has to create it; a table that is there already
    // would bring up the assertion box instead.
    exec({"DROP TABLE goals", "UPDATE MerSettings SET DatabaseVersion = 2.0"});
    const QByteArray before = bytesOf(dbFile());
    // Another program starts writing to the diary as the start reads its titles, the step before
    // the update: the start can still read the diary, but not change it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbFile().toUtf8().constData(), &other), SQLITE_OK);
    // Closes the second connection on every way out, including a failed ASSERT, which leaves the
    // test at once.
    const auto close = qScopeGuard([other] { sqlite3_close(other); });
    dialogs.shown.clear();
    {
        const LockWaits waits([] {});
        // BEGIN IMMEDIATE takes the write lock at once but lets others go on reading. It runs in
        // the middle of the constructor, when the start reads the ID of MerCoreDefine, so this
        // object has to exist before db.
        const ReadFault takes("MerCoreDefine", "ID", 0, [other] {
            if (sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
                ADD_FAILURE() << "the other program could not take the diary";
        });
        MerDatabase db;
        EXPECT_TRUE(takes.happened());
        EXPECT_GT(waits.count(), 0);
        EXPECT_FALSE(db.Opened());
        EXPECT_TRUE(db.Problem().upgrading);
        const QPair<QString, QString> text = db.ProblemText(QString());
        EXPECT_EQ(text.first, "Merrowin could not update your diary to this version.");
        EXPECT_TRUE(text.second.contains("Failed to create tables for modules.\ndatabase is locked "
                                         "(MerDatabase.UpdateDBToV3)"))
            << text.second.toStdString();
        EXPECT_TRUE(text.second.contains(" is kept as:\n" + supportPath() + "/Merrowin.rsd.v2x"))
            << text.second.toStdString();
    }
    EXPECT_TRUE(dialogs.shown.isEmpty()) << shownTexts().join("\n").toStdString();
    // Ends the other program's transaction, which has changed nothing, before the bytes are
    // compared.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    EXPECT_EQ(bytesOf(dbFile()), before);
}

TEST_F(DatabaseTest, CreateModulesAndGoalsTablesWithTheModuleSwitch)
{
    ProbeDatabase db;
    // A new file already has the module tables, so they are dropped to see whether the call makes
    // them.
    exec({"DROP TABLE goals", "DROP TABLE modtable", "DROP TABLE modprop", "DROP TABLE modfield",
          "DROP TABLE modrecord", "DROP TABLE modrecordvalue"});
    // With the switch off only goals is made, and the call still succeeds.
    EXPECT_TRUE(db.CreateModulesAndGoalsTables());
    EXPECT_FALSE(OldDiaryFiles::tables(dbFile()).contains("modtable"));
    EXPECT_FALSE(db.CreateModulesAndGoalsTables()); // goals exists now

    exec({"DROP TABLE goals"});
    // goals was dropped again because its presence alone makes the call fail. With the switch on,
    // the same call makes all six tables.
    GlobalFunctions::TurnOnModule = true;
    EXPECT_TRUE(db.CreateModulesAndGoalsTables());
    const QStringList tables = OldDiaryFiles::tables(dbFile());
    for (const char* t : {"goals", "modtable", "modprop", "modfield", "modrecord", "modrecordvalue"})
        EXPECT_TRUE(tables.contains(t)) << t;
}

TEST_F(DatabaseTest, VersionThreeUpgradeWithTheModuleSwitchOnAddsTheModuleTables)
{
    ASSERT_TRUE(OldDiaryFiles::writeVersion2(dbFile()));
    GlobalFunctions::TurnOnModule = true;
    {
        MerDatabase db;
        EXPECT_TRUE(dialogs.shown.isEmpty()) << shownTexts().join("\n").toStdString();
        EXPECT_FLOAT_EQ(db.Setting->DatabaseVersion, 3.0f);
    }
    const QStringList tables = OldDiaryFiles::tables(dbFile());
    for (const char* t : {"goals", "modtable", "modprop", "modfield", "modrecord", "modrecordvalue"})
        EXPECT_TRUE(tables.contains(t)) << t;
    // The upgrade must leave no temporary file behind in the home folder.
    EXPECT_FALSE(QFile::exists(home() + "/mertmpempty.db"));
    EXPECT_EQ(value("SELECT count(*) FROM modtable"), "0");
}

// A file the program cannot use is told apart, never written to, and no message is shown by the
// construction itself (the start-up tells the user once).
TEST_F(DatabaseTest, FilesTheProgramCannotUseAreNeitherOpenedNorWritten)
{
    struct Case
    {
        const char* name;
        std::function<bool()> make;
        DiaryFile::State state;
    };
    const QString file = dbFile();
    // Makes a complete diary by an ordinary start. The object is gone when the function returns,
    // so the file is closed before it gets damaged.
    auto fresh = [&] {
        QFile::remove(file);
        reset();
        MerDatabase db;
        return db.Opened();
    };
    // The cases share one path and run in this order, each replacing what the one before left. The
    // last removes the file first, since its statement needs a real database and not the empty
    // file's place.
    const Case cases[] = {
        {"damaged", [&] { return fresh() && DiaryFileFixtures::damage(file); }, DiaryFile::State::Damaged},
        {"text", [&] { return DiaryFileFixtures::writeBytes(file, "a diary kept as text"); },
         DiaryFile::State::NotSqlite},
        // An empty diary file is what a failed copy or a full disk leaves; a new diary in its
        // place would take the place of the backup at the first save.
        {"zero bytes", [&] { return DiaryFileFixtures::writeBytes(file, {}); }, DiaryFile::State::Empty},
        {"another program's database",
         [&] { return QFile::remove(file) && OldDiaryFiles::run(file, {"CREATE TABLE notes (x text)"}); },
         DiaryFile::State::NotADiary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        // Read after the case has prepared the file, so the comparison at the end shows only what
        // the start itself did.
        const QByteArray before = DiaryFileFixtures::bytesOf(file);
        dialogs.shown.clear();
        {
            MerDatabase db;
            EXPECT_FALSE(db.Opened());
            EXPECT_EQ(db.Problem().file.state, c.state);
            EXPECT_TRUE(db.ProblemText(QString()).first.startsWith("Merrowin cannot open your diary."));
        }
        EXPECT_TRUE(dialogs.shown.isEmpty()) << shownTexts().join("\n").toStdString();
        EXPECT_EQ(DiaryFileFixtures::bytesOf(file), before);
    }
}

TEST_F(DatabaseTest, LockedDiaryNeverGetsDefaultsWrittenOverItsSettings)
{
    {
        MerDatabase db;
    }
    exec({"UPDATE MerSettings SET StayTitle = 'Mine', PwQuestion = 'first pet', reportdefaultday = 30",
          "UPDATE MerCoreDefine SET Short1 = 'Feeling'"});
    const QString stored = OldDiaryFiles::dump(dbFile());

    // Another program holds the diary while the start waits for it, and lets go once the start
    // has given up.
    SqlDatabase other(dbFile());
    // An exclusive lock keeps others even from reading, so the start cannot tell what the diary
    // holds. This is the state Locked, unlike a lock on writing alone, under which a start gets as
    // far as the upgrade.
    ASSERT_TRUE(other.Connect() && other.LockExclusively());
    {
        // Nothing is released while the start waits, so it has to give up.
        const LockWaits waits([] {});
        MerDatabase db;
        EXPECT_GT(waits.count(), 0);
        EXPECT_FALSE(db.Opened());
        EXPECT_EQ(db.Problem().file.state, DiaryFile::State::Locked);
        EXPECT_EQ(db.ProblemText(QString()).first, "Your diary is in use by another program.");
    }
    // The lock must go before the file can be dumped and before the second start, which then finds
    // the user's own settings.
    other.Close();
    EXPECT_EQ(OldDiaryFiles::dump(dbFile()), stored);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << shownTexts().join("\n").toStdString();

    MerDatabase db;
    EXPECT_TRUE(db.Opened());
    EXPECT_EQ(db.Setting->StayTitle, "Mine");
    EXPECT_EQ(db.Setting->PwQuestion, "first pet");
    EXPECT_EQ(db.Setting->reportdefaultday, 30);
}

TEST_F(DatabaseTest, VersionOneFileWithoutItsDaysTableGetsAnEmptyOne)
{
    ASSERT_TRUE(OldDiaryFiles::writeVersion1(dbFile(), "1.0"));
    // Unlike a days table that cannot be read, a missing one does not stop the upgrade: there are
    // no days to lose.
    exec({"DROP TABLE MerDate"});
    {
        MerDatabase db;
        EXPECT_TRUE(db.Opened()) << db.Problem().details.join("\n").toStdString();
        EXPECT_FLOAT_EQ(db.Setting->DatabaseVersion, 3.0f);
    }
    EXPECT_EQ(value("SELECT count(*) FROM Merdate"), "0");
    // The upgraded table spells the column demo, where a new file has Demo. SQLite takes both as
    // the same name, but this comparison of texts does not.
    EXPECT_TRUE(OldDiaryFiles::columns(dbFile(), "Merdate").contains("demo"));
    // No items of the user were stored, so the count is that of the defaults alone.
    EXPECT_EQ(value("SELECT count(*) FROM RecordItemDefine"), "62");

    // The next start finds a current file.
    MerDatabase again;
    EXPECT_TRUE(again.Opened());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << shownTexts().join("\n").toStdString();
}

TEST_F(DatabaseTest, CopiesKeptBeforeAnUpgradeAreNeverOverwritten)
{
    // An earlier start that stopped part way left its copies of the original files.
    const QString v1x = supportPath() + "/Merrowin.rsd.v1x";
    const QString v2x = supportPath() + "/Merrowin.rsd.v2x";
    // The earlier copies are plain text, not databases. If the upgrade read from them or wrote
    // over them, it would show in the checks below.
    ASSERT_TRUE(DiaryFileFixtures::writeBytes(v1x, "the version-1 file as it first was"));
    ASSERT_TRUE(DiaryFileFixtures::writeBytes(v2x, "the version-2 file as it first was"));
    ASSERT_TRUE(OldDiaryFiles::writeVersion1(dbFile(), "1.0"));
    exec({"INSERT INTO MerDate (DatMerrowin, intFelt, txtNotes) VALUES ('2009-03-05', 6, 'kept')"});
    {
        MerDatabase db;
        EXPECT_TRUE(db.Opened()) << db.Problem().details.join("\n").toStdString();
    }
    EXPECT_EQ(DiaryFileFixtures::bytesOf(v1x), "the version-1 file as it first was");
    EXPECT_EQ(DiaryFileFixtures::bytesOf(v2x), "the version-2 file as it first was");
    EXPECT_EQ(value("SELECT TxtNotes FROM Merdate"), "kept");
    // Hidden files are listed as well, so a working copy left behind under another name that
    // starts with Merrowin.rsd would be found.
    EXPECT_EQ(QDir(supportPath()).entryList({"Merrowin.rsd*"}, QDir::Files | QDir::Hidden),
              QStringList({"Merrowin.rsd", "Merrowin.rsd.v1x", "Merrowin.rsd.v2x"}));

    // A failed upgrade puts the file back byte for byte from this start's own copy.
    QFile::remove(dbFile());
    ASSERT_TRUE(OldDiaryFiles::writeVersion2(dbFile()));
    exec({"CREATE TRIGGER refuse BEFORE UPDATE ON MerDate BEGIN SELECT RAISE(ABORT, 'refused'); END"});
    const QByteArray original = DiaryFileFixtures::bytesOf(dbFile());
    {
        MerDatabase db;
        EXPECT_FALSE(db.Opened());
        // The problem names the earlier copy, although the file itself is restored from the one
        // this start made: the text in .v2x could not give back these bytes.
        EXPECT_EQ(db.Problem().keptCopy, v2x);
        EXPECT_EQ(db.ProblemText(QString()).first, "Merrowin could not update your diary to this version.");
        EXPECT_TRUE(db.ProblemText(QString()).second.contains(v2x));
    }
    EXPECT_EQ(DiaryFileFixtures::bytesOf(dbFile()), original);
    EXPECT_EQ(DiaryFileFixtures::bytesOf(v2x), "the version-2 file as it first was");
    EXPECT_EQ(QDir(supportPath()).entryList({"Merrowin.rsd*"}, QDir::Files | QDir::Hidden),
              QStringList({"Merrowin.rsd", "Merrowin.rsd.v1x", "Merrowin.rsd.v2x"}));
}

// A symbolic link planted where the copy kept before an upgrade goes is replaced by the copy;
// the diary never reaches the place the link names.
TEST_F(DatabaseTest, UpgradeCopyReplacesALinkAtItsPath)
{
    QDir().mkpath(home() + "/elsewhere");
    const QString absent = home() + "/elsewhere/absent";
    const QString v2x = supportPath() + "/Merrowin.rsd.v2x";
    // The link points to a file that does not exist. Writing through it would create that file,
    // which is how a copy that followed the link would show itself.
    ASSERT_TRUE(QFile::link(absent, v2x));
    ASSERT_TRUE(OldDiaryFiles::writeVersion2(dbFile()));
    const QByteArray original = DiaryFileFixtures::bytesOf(dbFile());
    {
        MerDatabase db;
        EXPECT_TRUE(db.Opened()) << db.Problem().details.join("\n").toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(absent));
    EXPECT_FALSE(QFileInfo(v2x).isSymLink());
    EXPECT_EQ(DiaryFileFixtures::bytesOf(v2x), original);
    EXPECT_EQ(DiaryFileFixtures::modeOf(v2x), 0600);
}

TEST_F(DatabaseTest, TheDiaryAndItsCopiesArePrivateWhateverTheUmask)
{
    // With a mask of 0 the system takes no rights away from new files, so 0600 and 0700 come out
    // only if the program sets them itself.
    const ScopedUmask open(0);
    // The folder is removed so that SupportFolder has to create it, and its first mode can be
    // checked.
    QDir(supportPath()).removeRecursively();
    GlobalFunctions::SupportFolder();
    EXPECT_EQ(DiaryFileFixtures::modeOf(supportPath()), 0700);
    ASSERT_TRUE(OldDiaryFiles::writeVersion1(dbFile(), "1.0"));
    {
        MerDatabase db;
        ASSERT_TRUE(db.Opened());
    }
    // Adds Merrowin.backup, so the loop covers the diary, both upgrade copies and the backup.
    ASSERT_TRUE(GlobalFunctions::BackDBFileToDir(supportPath()));
    for (const char* name : {"Merrowin.rsd", "Merrowin.rsd.v1x", "Merrowin.rsd.v2x", "Merrowin.backup"})
        EXPECT_EQ(DiaryFileFixtures::modeOf(supportPath() + "/" + name), 0600) << name;

    // A diary in a folder of the user's choice, written from the empty image.
    const QString chosen = home() + "/Diary";
    QDir().mkpath(chosen);
    {
        // Here the path is given to the constructor; the new file must be as private as the one in
        // the support folder.
        MerDatabase db(chosen + "/Merrowin.rsd");
        ASSERT_TRUE(db.Opened());
    }
    EXPECT_EQ(DiaryFileFixtures::modeOf(chosen + "/Merrowin.rsd"), 0600);
    // A folder that was open before is closed again.
    QFile::setPermissions(supportPath(), QFileDevice::Permissions(0x7755));
    GlobalFunctions::SupportFolder();
    EXPECT_EQ(DiaryFileFixtures::modeOf(supportPath()), 0700);
}
