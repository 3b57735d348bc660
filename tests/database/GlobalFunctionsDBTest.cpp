#include "DatabaseFixture.h"
#include "DiaryFileFixtures.h"
#include "DiskReadErrorVfs.h"
#include "LockWaits.h"
#include "OldDiaryFiles.h"
#include "ReadFault.h"
#include "ScopedFileSizeLimit.h"

#include "app/ShowMainWindow.h"
#include "app/Window_main.h"
#include "database/DiaryFile.h"
#include "database/MerSettings.h"
#include "support/KestrinAssert.h"

#include <QFile>
#include <QTextStream>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace {

void writeLine(const QString& file, const QString& line)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(line.toUtf8());
}

using DiaryFileFixtures::bytesOf;

} // namespace

TEST_F(DatabaseTest, DatabaseFolderFollowsDBFileLocal)
{
    EXPECT_EQ(GlobalFunctions::DatabaseFolder(), supportPath());
    EXPECT_EQ(GlobalFunctions::FPath, supportPath());

    const QString chosen = home() + "/Diary";
    QDir().mkpath(chosen);
    writeLine(supportPath() + "/DBFileLocal", chosen + "\n");
    EXPECT_EQ(GlobalFunctions::DatabaseFolder(), chosen);
    EXPECT_EQ(GlobalFunctions::DatabaseFilePath(), chosen + "/Merrowin.rsd");

    // The path read first stays in use for the rest of the run.
    const QString other = home() + "/Other";
    QDir().mkpath(other);
    writeLine(supportPath() + "/DBFileLocal", other + "\n");
    EXPECT_EQ(GlobalFunctions::DatabaseFolder(), chosen);

    // A folder that went away gives the support folder; the choice is kept and noted.
    QDir(chosen).removeRecursively();
    EXPECT_EQ(GlobalFunctions::DatabaseFolder(), supportPath());
    EXPECT_EQ(GlobalFunctions::UnreachableDatabaseFolder, chosen);
    EXPECT_TRUE(QFile::exists(supportPath() + "/DBFileLocal"));

    GlobalFunctions::ForgetUserDatabaseFolder();
    EXPECT_FALSE(QFile::exists(supportPath() + "/DBFileLocal"));
    EXPECT_EQ(GlobalFunctions::DatabaseFolder(), supportPath());
    EXPECT_TRUE(GlobalFunctions::UnreachableDatabaseFolder.isEmpty());
}

TEST_F(DatabaseTest, BackPathAndBackupCopy)
{
    EXPECT_EQ(GlobalFunctions::GetBackPath(), supportPath());
    writeLine(supportPath() + "/BakFilePath", "");
    EXPECT_EQ(GlobalFunctions::GetBackPath(), supportPath());
    const QString gone = home() + "/NoSuchFolder";
    writeLine(supportPath() + "/BakFilePath", gone + "\n");
    EXPECT_EQ(GlobalFunctions::GetBackPath(), gone);

    // No diary yet: nothing to copy and nothing created.
    EXPECT_TRUE(GlobalFunctions::BackDBFileToDir(gone));
    EXPECT_FALSE(QFile::exists(supportPath() + "/Merrowin.backup"));

    // A backup folder that does not exist sends the copy to the support folder.
    {
        MerDatabase db;
    }
    EXPECT_TRUE(GlobalFunctions::BackDBFileToDir(gone));
    EXPECT_EQ(OldDiaryFiles::dump(supportPath() + "/Merrowin.backup"), OldDiaryFiles::dump(dbFile()));

    // Two writes in a row leave one backup: the file as it was before the second write.
    const QString backups = home() + "/Backups";
    QDir().mkpath(backups);
    ASSERT_TRUE(GlobalFunctions::BackDBFileToDir(backups));
    exec({"INSERT INTO Merdate (DatMerrowin, Demo) VALUES ('2010-01-01', 1)"});
    const QString beforeSecond = OldDiaryFiles::dump(dbFile());
    ASSERT_TRUE(GlobalFunctions::BackDBFileToDir(backups));
    exec({"INSERT INTO Merdate (DatMerrowin, Demo) VALUES ('2010-01-02', 1)"});
    EXPECT_EQ(OldDiaryFiles::dump(backups + "/Merrowin.backup"), beforeSecond);
    EXPECT_EQ(QDir(backups).entryList(QDir::Files | QDir::Hidden), QStringList({"Merrowin.backup"}));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// A backup copy that cannot be written lets the write go on: the user is told once in the run
// that no copy was made and why, and never of a previous copy that is not there.
TEST_F(DatabaseTest, ABackupThatCannotBeWrittenLetsTheWriteGoOnAndIsToldOnce)
{
    {
        MerDatabase db;
    }
    const QString backups = home() + "/Backups";
    const QString target = backups + "/Merrowin.backup";
    const struct
    {
        const char* name;
        std::function<void()> make;
        bool kept; // a previous copy is there, and the message names it
    } cases[] = {
        {"a folder where the copy should go", [&] { QDir().mkpath(target); }, false},
        {"a file size limit below the diary's size, over a previous copy",
         [&] { ASSERT_TRUE(DiaryFile::CopyChecked(dbFile(), target)); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(backups).removeRecursively();
        QDir().mkpath(backups);
        c.make();
        const QByteArray previous = bytesOf(target);
        GlobalFunctions::NoBackupTold = false;
        dialogs.shown.clear();
        {
            const ScopedFileSizeLimit full(QFileInfo(dbFile()).size() / 2);
            EXPECT_TRUE(GlobalFunctions::BackDBFileToDir(backups));
            EXPECT_TRUE(GlobalFunctions::BackDBFileToDir(backups));
        }
        ASSERT_EQ(dialogs.shown.size(), 1) << shownTexts().join("\n").toStdString();
        EXPECT_EQ(dialogs.shown.first().message, "No backup copy of your diary could be made.");
        const QString explanation = dialogs.shown.first().explanation;
        EXPECT_EQ(explanation.contains("The previous backup copy was kept as it was: " + target), c.kept)
            << explanation.toStdString();
        EXPECT_EQ(bytesOf(target), previous);
        EXPECT_EQ(QDir(backups).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList({"Merrowin.backup"}));
    }
}

// A diary that cannot be copied sound stops the write, which the message says in plain words, and
// it names a previous copy only when there is one.
TEST_F(DatabaseTest, ADiaryThatCannotBeCopiedSoundStopsTheWrite)
{
    {
        MerDatabase db;
    }
    ASSERT_TRUE(DiaryFileFixtures::damage(dbFile()));
    for (const bool hadCopy : {false, true}) {
        SCOPED_TRACE(hadCopy ? "a previous copy" : "no previous copy");
        const QString backup = supportPath() + "/Merrowin.backup";
        QFile::remove(backup);
        if (hadCopy)
            writeLine(backup, "a previous copy");
        dialogs.shown.clear();
        EXPECT_FALSE(GlobalFunctions::BackDBFileToDir(supportPath()));
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown.first().message,
                  "Your change was not saved because the file of your diary is damaged.");
        EXPECT_TRUE(
            dialogs.shown.first().explanation.contains("\n\nThe backup copy of your diary could not be made.\n"))
            << dialogs.shown.first().explanation.toStdString();
        EXPECT_EQ(dialogs.shown.first().explanation.contains("The previous backup copy was kept as it was"), hadCopy)
            << dialogs.shown.first().explanation.toStdString();
        EXPECT_EQ(QFileInfo::exists(backup), hadCopy);
    }
}

TEST_F(DatabaseTest, ShortLivedConnections)
{
    std::unique_ptr<RecordSet> rs;
    std::unique_ptr<SqlDatabase> conn;
    EXPECT_FALSE(GlobalFunctions::SqlRecordSet("SELECT 1", rs, conn));
    EXPECT_FALSE(QFile::exists(dbFile()));

    {
        MerDatabase db;
    }
    EXPECT_FALSE(GlobalFunctions::SqlRecordSet("SELECT nonsense FROM nowhere", rs, conn));
    EXPECT_FALSE(conn);
    ASSERT_TRUE(GlobalFunctions::SqlRecordSet("SELECT Caption FROM RecordItemDefine WHERE ID = ?", rs, conn, {2}));
    EXPECT_EQ(rs->Field("Caption").StringValue(), "Exercise");
    rs->Close();
    conn->Close();

    EXPECT_TRUE(
        GlobalFunctions::GetSqlToValues("SELECT Caption FROM RecordItemDefine WHERE ID > 100", "Caption").isEmpty());
    EXPECT_EQ(
        GlobalFunctions::GetSqlToValues("SELECT Caption FROM RecordItemDefine WHERE ID < 3 ORDER BY ID", "Caption"),
        QStringList({"Adequate sleep", "Exercise"}));

    const QString sql = "SELECT Caption FROM RecordItemDefine WHERE ID <= 3 ORDER BY ID";
    struct Case
    {
        int row;
        const char* expected;
    };
    for (const Case& c : {Case{-1, "Adequate sleep"}, Case{0, "Adequate sleep"}, Case{1, "Adequate sleep"},
                          Case{2, "Exercise"}, Case{9, "Relaxation / Meditation"}})
        EXPECT_EQ(GlobalFunctions::SqlFirstItemvalueBeforeDBInit(sql, "Caption", c.row).value(), c.expected) << c.row;
    EXPECT_EQ(GlobalFunctions::SqlFirstItemvalueBeforeDBInit("SELECT Caption FROM RecordItemDefine WHERE ID < 0",
                                                             "Caption", 1)
                  .value(),
              "");
    EXPECT_TRUE(GlobalFunctions::SqlFirstItemvalueBeforeDBInit("SELECT bad FROM nowhere", "bad", 1).failed());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DatabaseTest, DeleteDemoDataRemovesSampleDaysAfterTheBackup)
{
    {
        GlobalFunctions::db = std::make_unique<MerDatabase>();
    }
    EXPECT_EQ(GlobalFunctions::DeleteDemoData(), 0);
    EXPECT_FALSE(QFile::exists(supportPath() + "/Merrowin.backup"));
    EXPECT_DOUBLE_EQ(GlobalFunctions::db->Setting->LastModification, -1.0);

    exec({"INSERT INTO Merdate (DatMerrowin, Demo) VALUES ('2010-01-01', 0)",
          "INSERT INTO Merdate (DatMerrowin, Demo) VALUES ('2010-01-02', 0)",
          "INSERT INTO Merdate (DatMerrowin, Demo) VALUES ('2010-01-03', 1)",
          "INSERT INTO Merdate (DatMerrowin, Demo) VALUES ('2010-01-04', NULL)",
          "INSERT INTO RecordItem VALUES ('2010-01-01', 1, 0, 1)",
          "INSERT INTO RecordItem VALUES ('2010-01-03', 2, 0, 1)"});
    const QString before = OldDiaryFiles::dump(dbFile());
    EXPECT_EQ(GlobalFunctions::DeleteDemoData(), 2);
    EXPECT_EQ(OldDiaryFiles::dump(supportPath() + "/Merrowin.backup"), before);
    EXPECT_EQ(value("SELECT group_concat(DatMerrowin) FROM Merdate"), "2010-01-03,2010-01-04");
    EXPECT_EQ(value("SELECT group_concat(NoteDate) FROM RecordItem"), "2010-01-03");
    EXPECT_GT(GlobalFunctions::db->Setting->LastModification, 3.8e9);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // A failing statement removes nothing and says why, with no statement.
    exec({"INSERT INTO Merdate (DatMerrowin, Demo) VALUES ('2010-02-01', 0)",
          "INSERT INTO RecordItem VALUES ('2010-02-01', 1, 0, 1)",
          "CREATE TRIGGER keep BEFORE DELETE ON Merdate BEGIN SELECT RAISE(ABORT, 'kept'); END"});
    EXPECT_EQ(GlobalFunctions::DeleteDemoData(), 0);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().message, "kept (GlobalFunctions.DeleteDemoData)");
    EXPECT_EQ(value("SELECT count(*) FROM RecordItem WHERE NoteDate = '2010-02-01'"), "1");
}

TEST_F(DatabaseTest, UpdateDBToV2AloneRecordsItsVersionAndRollsBackOnFailure)
{
    ASSERT_TRUE(OldDiaryFiles::writeVersion1(dbFile(), "1.0"));
    exec({"CREATE TRIGGER refuse BEFORE UPDATE ON MerSysSet BEGIN SELECT RAISE(ABORT, 'refused'); END"});
    const QString before = OldDiaryFiles::dump(dbFile());
    EXPECT_FALSE(GlobalFunctions::UpdateDBToV2());
    EXPECT_EQ(OldDiaryFiles::dump(dbFile()), before);
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_EQ(dialogs.shown.last().message, "Failed to update database file.");

    exec({"DROP TRIGGER refuse", "INSERT INTO MerDate (DatMerrowin, TxtTriggers) VALUES ('2009-01-01', 'Arguing,')"});
    EXPECT_TRUE(GlobalFunctions::UpdateDBToV2());
    EXPECT_EQ(value("SELECT PropValue FROM MerSysSet WHERE PropName = 'DatabaseVersion'"), "2.0");
    EXPECT_EQ(value("SELECT NoteDate || ':' || ItemID || ':' || ItemValue || ':' || IsCheck FROM RecordItem"),
              "2009-01-01:44:0:1");
    EXPECT_EQ(value("SELECT count(*) FROM RecordItemDefine"), "62");
}

TEST_F(DatabaseTest, ShowMainWindowWarnsAboutANewerFileAfterConstruction)
{
    {
        MerDatabase db;
    }
    exec({"UPDATE MerSettings SET DatabaseVersion = 4.5"});
    ASSERT_TRUE(GlobalFunctions::ShowMainWindow());
    ASSERT_TRUE(GlobalFunctions::db);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().message,
              "The version of your database file is too high. Please update this software to avoid data lost.");
    EXPECT_EQ(GlobalFunctions::DBBackFilePath, supportPath());
    delete Window_main::instance();
}

TEST_F(DatabaseTest, UnreachableDiaryFolderIsReportedNotReplaced)
{
    writeLine(supportPath() + "/DBFileLocal", home() + "/Unplugged\n");

    dialogs.add(QStringLiteral("Quit"));
    EXPECT_FALSE(GlobalFunctions::ShowMainWindow());
    EXPECT_FALSE(GlobalFunctions::db);
    EXPECT_FALSE(QFile::exists(dbFile()));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().message, "The folder that holds your diary cannot be found.");
    EXPECT_TRUE(dialogs.shown.first().explanation.startsWith(home() + "/Unplugged"));

    dialogs.add(QStringLiteral("Use Default Folder"));
    EXPECT_TRUE(GlobalFunctions::ShowMainWindow());
    EXPECT_TRUE(QFile::exists(dbFile()));
    EXPECT_FALSE(QFile::exists(supportPath() + "/DBFileLocal"));
    delete Window_main::instance();
}

TEST_F(DatabaseTest, ARelativeDiaryFolderIsRefused)
{
    // "Diary" would name a folder of whatever the working folder is.
    const QString working = QDir::currentPath();
    QDir().mkpath(home() + "/Diary");
    ASSERT_TRUE(QDir::setCurrent(home()));
    writeLine(supportPath() + "/DBFileLocal", "Diary\n");
    const QString folder = GlobalFunctions::DatabaseFolder();
    QDir::setCurrent(working);
    EXPECT_EQ(folder, supportPath());
    EXPECT_EQ(GlobalFunctions::UnreachableDatabaseFolder, "Diary");
}

TEST_F(DatabaseTest, BackupsAndShortLivedConnectionsUseTheFileTheDatabaseOpened)
{
    const QString chosen = home() + "/Diary";
    QDir().mkpath(chosen);
    writeLine(supportPath() + "/DBFileLocal", chosen + "\n");
    GlobalFunctions::db = std::make_unique<MerDatabase>();
    ASSERT_EQ(GlobalFunctions::db->DatabaseFile(), chosen + "/Merrowin.rsd");
    ASSERT_TRUE(GlobalFunctions::BackDBFileToDir(supportPath()));
    const QByteArray goodBackup = bytesOf(supportPath() + "/Merrowin.backup");
    // An old diary in the support folder, from before the user chose a folder.
    ASSERT_TRUE(OldDiaryFiles::run(dbFile(), {"CREATE TABLE Merdate (DatMerrowin varchar)"}));

    // The chosen folder goes away during the run.
    ASSERT_TRUE(QDir().rename(chosen, home() + "/Unplugged"));
    EXPECT_EQ(GlobalFunctions::DatabaseFolder(), chosen);
    EXPECT_EQ(GlobalFunctions::DatabaseFilePath(), chosen + "/Merrowin.rsd");
    EXPECT_TRUE(GlobalFunctions::BackDBFileToDir(supportPath()));
    EXPECT_EQ(bytesOf(supportPath() + "/Merrowin.backup"), goodBackup);
    std::unique_ptr<RecordSet> rs;
    std::unique_ptr<SqlDatabase> conn;
    EXPECT_FALSE(GlobalFunctions::SqlRecordSet("SELECT * FROM Merdate", rs, conn));
}

TEST_F(DatabaseTest, BackupIsWholeWhileAnotherConnectionWrites)
{
    GlobalFunctions::db = std::make_unique<MerDatabase>();
    ASSERT_TRUE(GlobalFunctions::BackDBFileToDir(supportPath()));
    // A writer whose change spills into the file before it commits: a copy of the bytes taken
    // meanwhile would hold half a change.
    constexpr int kDays = 3000;
    SqlDatabase writer(dbFile());
    ASSERT_TRUE(writer.Connect());
    ASSERT_TRUE(writer.SQLExecute("PRAGMA cache_size = 1"));
    for (int i = 0; i < kDays; ++i)
        ASSERT_TRUE(writer.SQLExecute("INSERT INTO Merdate (DatMerrowin, TxtNotes, Demo) VALUES (?, ?, 1)",
                                      {QString::number(i), QString(200, QLatin1Char('n'))}));
    // The writer commits while the backup waits for it.
    bool committed = false;
    const LockWaits waits([&] {
        if (!committed)
            committed = writer.Commit();
    });
    const bool copied = GlobalFunctions::BackDBFileToDir(supportPath());
    EXPECT_TRUE(committed) << "the backup did not wait for the writer";
    writer.Close();
    ASSERT_TRUE(copied) << shownTexts().join("\n").toStdString();
    SqlDatabase backup(supportPath() + "/Merrowin.backup");
    ASSERT_TRUE(backup.Connect());
    EXPECT_EQ(backup.QuickCheck(), "ok");
    auto rs = backup.SQLSelect("SELECT count(*) FROM Merdate");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->IdxField(1).IntegerValue(), kDays);
}

// The start's check of the whole file remembers the bytes it found sound: a backup of those very
// bytes is made, and one of bytes damaged since is refused.
TEST_F(DatabaseTest, BytesFoundSoundAtTheStartServeOnlyACopyOfTheSameBytes)
{
    {
        MerDatabase db;
    }
    const QString backup = supportPath() + "/Merrowin.backup";
    DiaryFile::InspectAhead(dbFile());
    ASSERT_TRUE(DiaryFile::FinishInspection(dbFile()).sound());
    GlobalFunctions::db = std::make_unique<MerDatabase>();
    ASSERT_TRUE(GlobalFunctions::BackDBFileToDir(supportPath())) << shownTexts().join("\n").toStdString();
    const QByteArray goodBackup = bytesOf(backup);
    EXPECT_EQ(goodBackup, bytesOf(dbFile()));

    GlobalFunctions::db.reset();
    DiaryFile::InspectAhead(dbFile());
    ASSERT_TRUE(DiaryFile::FinishInspection(dbFile()).sound());
    ASSERT_TRUE(DiaryFileFixtures::damage(dbFile()));
    GlobalFunctions::db = std::make_unique<ProbeDatabase>();
    dialogs.shown.clear();
    EXPECT_FALSE(GlobalFunctions::BackDBFileToDir(supportPath()));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown.first().explanation.contains("\nThe copy is damaged"))
        << dialogs.shown.first().explanation.toStdString();
    EXPECT_EQ(bytesOf(backup), goodBackup);
}

TEST_F(DatabaseTest, DamagedDiaryNeverReplacesTheBackup)
{
    GlobalFunctions::db = std::make_unique<MerDatabase>();
    ASSERT_TRUE(GlobalFunctions::BackDBFileToDir(supportPath()));
    const QByteArray goodBackup = bytesOf(supportPath() + "/Merrowin.backup");
    GlobalFunctions::db.reset();
    ASSERT_TRUE(DiaryFileFixtures::damage(dbFile()));
    GlobalFunctions::db = std::make_unique<ProbeDatabase>();
    EXPECT_FALSE(GlobalFunctions::db->Opened());

    EXPECT_FALSE(GlobalFunctions::BackDBFileToDir(supportPath()));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().message, "Your change was not saved because the file of your diary is damaged.");
    EXPECT_TRUE(dialogs.shown.first().explanation.contains("\nThe copy is damaged"));
    EXPECT_EQ(bytesOf(supportPath() + "/Merrowin.backup"), goodBackup);
    EXPECT_EQ(QDir(supportPath()).entryList({"Merrowin.backup*"}, QDir::Files | QDir::Hidden),
              QStringList({"Merrowin.backup"}));
}

// The start tells the user once, in words, and opens no main window over a diary it cannot use,
// whether the check of the whole file ran before the database was opened or alongside the
// making of the window (as the program starts).
TEST_F(DatabaseTest, StartOnADiaryThatCannotBeUsedGivesOneMessageAndNoWindow)
{
    {
        MerDatabase db;
    }
    ASSERT_TRUE(GlobalFunctions::BackDBFileToDir(supportPath()));
    ASSERT_TRUE(DiaryFileFixtures::damage(dbFile()));
    const QByteArray damaged = bytesOf(dbFile());

    for (const bool checkedAhead : {false, true}) {
        SCOPED_TRACE(checkedAhead ? "checked alongside" : "checked first");
        dialogs.shown.clear();
        if (checkedAhead)
            DiaryFile::InspectAhead(dbFile());
        EXPECT_FALSE(GlobalFunctions::ShowMainWindow());
        EXPECT_FALSE(GlobalFunctions::db);
        EXPECT_FALSE(Window_main::existing());
        ASSERT_EQ(dialogs.shown.size(), 1) << shownTexts().join("\n").toStdString();
        const Dialogs::Shown& box = dialogs.shown.first();
        EXPECT_EQ(box.message, "Merrowin cannot open your diary.");
        EXPECT_TRUE(box.explanation.startsWith("The diary file is damaged")) << box.explanation.toStdString();
        EXPECT_TRUE(box.explanation.contains(dbFile()));
        EXPECT_TRUE(box.explanation.contains(supportPath() + "/Merrowin.backup"));
        EXPECT_EQ(box.buttons, QStringList({"Quit"}));
        EXPECT_EQ(bytesOf(dbFile()), damaged);
    }
}

// While the check of the whole file begun ahead runs, a write waits for it; a file that fails it
// takes no write at all.
TEST_F(DatabaseTest, WritesWaitForTheCheckBegunAheadAndADamagedFileTakesNone)
{
    {
        MerDatabase db;
    }
    const QString write = "UPDATE MerSettings SET LastModification = ? WHERE ID = 0";
    SqlDatabase conn(dbFile());
    DiaryFile::InspectAhead(dbFile());
    ASSERT_TRUE(conn.Connect());
    EXPECT_TRUE(conn.SQLExecute(write, {1}) && conn.Commit()) << conn.ErrorMessage().toStdString();
    conn.Close();
    EXPECT_TRUE(DiaryFile::FinishInspection(dbFile()).sound());

    ASSERT_TRUE(DiaryFileFixtures::damage(dbFile()));
    const QByteArray damaged = bytesOf(dbFile());
    DiaryFile::InspectAhead(dbFile());
    ASSERT_TRUE(conn.Connect());
    EXPECT_FALSE(conn.SQLExecute(write, {2}));
    EXPECT_TRUE(conn.ErrorMessage().startsWith("The diary file is damaged")) << conn.ErrorMessage().toStdString();
    conn.Close();
    EXPECT_EQ(DiaryFile::FinishInspection(dbFile()).state, DiaryFile::State::Damaged);
    EXPECT_EQ(bytesOf(dbFile()), damaged);
}

// A start whose check runs alongside opens the window on a sound diary, and its first write goes
// through once the check has passed.
TEST_F(DatabaseTest, StartWithTheCheckAlongsideOpensTheWindowAndWrites)
{
    {
        MerDatabase db;
    }
    DiaryFile::InspectAhead(dbFile());
    ASSERT_TRUE(GlobalFunctions::ShowMainWindow()) << shownTexts().join("\n").toStdString();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << shownTexts().join("\n").toStdString();
    ASSERT_TRUE(Window_main::existing());
    EXPECT_TRUE(GlobalFunctions::db->ExecuteSql("UPDATE MerSettings SET LastModification = 3 WHERE ID = 0"));
    delete Window_main::existing();
}

// A new diary at `file` with `blocks` random blocks of 8,000 bytes beside its tables: bytes no check
// has found sound before, as many as a test needs to keep the check of the whole file busy.
namespace {
bool diaryOfBytesNeverSeen(const QString& file, int blocks)
{
    {
        MerDatabase db;
    }
    return OldDiaryFiles::run(file, {"CREATE TABLE padding (x)",
                                     QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                    "WHERE i < %1) INSERT INTO padding SELECT randomblob(8000) FROM n")
                                         .arg(blocks)});
}
} // namespace

// Another program that held the diary only while the check begun ahead read it has let go by the
// time the start looks at the file again for writing, while the check of the whole file reads it
// under a lock of this program's own: the start waits for that check and opens the diary with no
// word, rather than calling the diary in use by another program.
TEST_F(DatabaseTest, ADiaryHeldOnlyAsTheCheckAheadReadOpensWithoutABox)
{
    // Bytes of its own (never found sound before, so the check reads them all), enough to keep that
    // check busy while the start looks again.
    ASSERT_TRUE(diaryOfBytesNeverSeen(dbFile(), 2000));
    // The lock waits count in turns, as on a machine however busy; the other program takes the diary
    // as the check ahead reads its tables (its second read) and lets it go once that read has failed.
    const LockWaits waits;
    std::unique_ptr<HeldDiary> other;
    bool held = false;
    ReadFault fault(
        ReadFault::Count{2, 2, 100},
        [&] {
            other = std::make_unique<HeldDiary>(dbFile(), 0);
            held = other->held();
        },
        [&] { other.reset(); });
    DiaryFile::InspectAhead(dbFile());
    EXPECT_TRUE(GlobalFunctions::ShowMainWindow()) << shownTexts().join("\n").toStdString();
    EXPECT_TRUE(fault.happened());
    EXPECT_TRUE(held);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << shownTexts().join("\n").toStdString();
    EXPECT_TRUE(GlobalFunctions::db && GlobalFunctions::db->ExecuteSql("UPDATE MerSettings SET LastModification = 5 WHERE ID = 0"));
    delete Window_main::existing();
}

// The check of the whole file begun ahead tells its result only once it has let go of the diary:
// whoever goes on from a sound result (a write, a Try Again looking for another program's hold) can
// take the whole file at once, however long that check still takes to remember the bytes.
TEST_F(DatabaseTest, TheCheckBegunAheadHoldsNoLockOnceItHasToldItsResult)
{
    // Bytes never found sound before: the check remembers them once it has found them sound.
    ASSERT_TRUE(diaryOfBytesNeverSeen(dbFile(), 4000));
    DiaryFile::InspectAhead(dbFile());
    ASSERT_TRUE(DiaryFile::FinishInspection(dbFile()).sound());
    const HeldDiary other(dbFile(), 0);
    EXPECT_TRUE(other.held());
}

// The start's Try Again, for a current and an older-form diary (whose settings the start moves out
// of MerSysSet), checked first or by the check of the whole file begun alongside: `start` runs the
// start and says whether it opened the diary, which then takes writes and holds the current form.
class StartTryAgainTest : public DatabaseTest
{
protected:
    void forEachStartForm(const std::function<void(bool checkedAhead, bool& opened)>& start)
    {
        for (const bool olderForm : {false, true})
            for (const bool checkedAhead : {false, true}) {
                SCOPED_TRACE(std::string(olderForm ? "older form, " : "") +
                             (checkedAhead ? "checked alongside" : "checked first"));
                QFile::remove(dbFile());
                if (olderForm) {
                    ASSERT_TRUE(OldDiaryFiles::writeVersion3KeyValue(dbFile()));
                } else {
                    MerDatabase db;
                }
                dialogs.shown.clear();
                dialogs.answers.clear();
                bool opened = false;
                start(checkedAhead, opened);
                if (opened) {
                    EXPECT_TRUE(
                        GlobalFunctions::db->ExecuteSql("UPDATE MerSettings SET LastModification = 4 WHERE ID = 0"));
                    EXPECT_FALSE(OldDiaryFiles::tables(dbFile()).contains("MerSysSet"));
                }
                delete Window_main::instance();
                GlobalFunctions::db.reset();
            }
    }
};

// Also when the check of the whole file, begun alongside, found the diary held: Try Again looks
// at the file anew instead of taking that result again, for the start's writes too (a diary of
// the older form has its settings moved out of MerSysSet as it opens).
TEST_F(StartTryAgainTest, StartOnALockedDiaryOffersToTryAgain)
{
    forEachStartForm([&](const bool checkedAhead, bool& opened) {
        // The other program lets go only while the start waits for the diary after the user
        // chose Try Again.
        SqlDatabase other(dbFile());
        ASSERT_TRUE(other.Connect() && other.LockExclusively());
        std::atomic<bool> tryingAgain = false;
        const LockWaits waits([&] {
            if (tryingAgain && !dialogs.shown.isEmpty())
                other.Close();
        });
        if (checkedAhead)
            DiaryFile::InspectAhead(dbFile());
        dialogs.add(QStringLiteral("Quit"));
        EXPECT_FALSE(GlobalFunctions::ShowMainWindow());
        ASSERT_EQ(dialogs.shown.size(), 1) << shownTexts().join("\n").toStdString();
        EXPECT_EQ(dialogs.shown.first().message, "Your diary is in use by another program.");
        EXPECT_EQ(dialogs.shown.first().buttons, QStringList({"Try Again", "Quit"}));

        dialogs.shown.clear();
        tryingAgain = true;
        dialogs.add(QStringLiteral("Try Again"));
        opened = GlobalFunctions::ShowMainWindow();
        EXPECT_FALSE(other.IsConnected());
        EXPECT_TRUE(opened);
        EXPECT_EQ(dialogs.shown.size(), 1) << shownTexts().join("\n").toStdString();
    });
}

// The same for a disk that gave a read error as the start read the diary, and works again by the
// time the user chooses Try Again: the file is read anew, not taken for unreadable from before.
TEST_F(StartTryAgainTest, StartAfterADiskReadErrorThatClearedOpensOnTryAgain)
{
    forEachStartForm([&](const bool checkedAhead, bool& opened) {
        DiskReadErrorVfs vfs;
        std::optional<DiskReadErrorVfs::Fault> disk(std::in_place, dbFile());
        // The disk works again while the box is open.
        dialogs.add(QVariant::fromValue(Dialogs::Answerer::WhileOpen([&]() -> QVariant {
            disk.reset();
            return QStringLiteral("Try Again");
        })));
        if (checkedAhead)
            DiaryFile::InspectAhead(dbFile());
        opened = GlobalFunctions::ShowMainWindow();
        disk.reset();
        EXPECT_TRUE(opened);
        ASSERT_EQ(dialogs.shown.size(), 1) << shownTexts().join("\n").toStdString();
        EXPECT_EQ(dialogs.shown.first().message,
                  "Your diary could not be read because the disk that holds your diary gave a read error.");
        EXPECT_EQ(dialogs.shown.first().buttons, QStringList({"Try Again", "Quit"}));
    });
}

// A reading of the settings or the titles that the diary refuses, or that another program holds
// up, is no fault of the file: the start says what could not be read and why, offers to try
// again and sends nobody to the backup ("Failed to load options." stays in the detail); Try Again
// then opens the diary.
TEST_F(DatabaseTest, StartWhoseReadingIsRefusedOrHeldSaysWhatAndWhyAndOffersToTryAgain)
{
    {
        MerDatabase db;
    }
    ASSERT_TRUE(GlobalFunctions::BackDBFileToDir(supportPath()));
    struct Row
    {
        const char* table;
        const char* column;
        bool held;
        const char* message;
        const char* step;
    };
    const Row rows[] = {
        {"MerSettings", "StayTitle", false, "Your diary's settings could not be read because the read was refused.",
         "Failed to load options."},
        {"MerSettings", "StayTitle", true,
         "Your diary's settings could not be read because another program is using your diary.",
         "Failed to load options."},
        {"MerCoreDefine", "LabelText", false, "Your diary's titles could not be read because the read was refused.",
         "Failed to load titles."},
        {"MerCoreDefine", "LabelText", true,
         "Your diary's titles could not be read because another program is using your diary.",
         "Failed to load titles."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.table) + (r.held ? " held" : " refused"));
        for (const bool tryAgain : {false, true}) {
            dialogs.shown.clear();
            dialogs.answers.clear();
            dialogs.add(tryAgain ? QStringLiteral("Try Again") : QStringLiteral("Quit"));
            std::unique_ptr<HeldDiary> other;
            const LockWaits waits([&] {
                if (tryAgain && !dialogs.shown.isEmpty())
                    other.reset(); // let go once the user has chosen Try Again
            });
            bool opened = false;
            {
                const QString file = dbFile();
                const ReadFault fault(QLatin1String(r.table), QLatin1String(r.column), 0,
                                      r.held ? std::function<void()>([&] { other = std::make_unique<HeldDiary>(file); })
                                             : std::function<void()>());
                opened = GlobalFunctions::ShowMainWindow();
            }
            other.reset();
            ASSERT_FALSE(dialogs.shown.isEmpty());
            const Dialogs::Shown& box = dialogs.shown.first();
            EXPECT_EQ(box.message, QLatin1String(r.message));
            EXPECT_EQ(box.buttons, QStringList({"Try Again", "Quit"}));
            EXPECT_TRUE(box.explanation.contains(dbFile())) << box.explanation.toStdString();
            EXPECT_TRUE(box.explanation.contains(QLatin1String(r.step))) << box.explanation.toStdString();
            EXPECT_FALSE(box.explanation.contains("backup", Qt::CaseInsensitive)) << box.explanation.toStdString();
            EXPECT_EQ(opened, tryAgain);
            EXPECT_EQ(dialogs.shown.size(), 1) << shownTexts().join("\n").toStdString();
            if (auto* w = Window_main::existing())
                delete w;
            GlobalFunctions::db.reset();
        }
    }
}

TEST_F(DatabaseTest, StartOnAFileWhoseUpgradeFailsQuitsWithTheFileUntouched)
{
    ASSERT_TRUE(OldDiaryFiles::writeVersion2(dbFile()));
    exec({"CREATE TRIGGER refuse BEFORE UPDATE ON MerDate BEGIN SELECT RAISE(ABORT, 'refused'); END"});
    const QByteArray original = bytesOf(dbFile());
    EXPECT_FALSE(GlobalFunctions::ShowMainWindow());
    EXPECT_FALSE(Window_main::existing());
    ASSERT_EQ(dialogs.shown.size(), 1) << shownTexts().join("\n").toStdString();
    EXPECT_EQ(dialogs.shown.first().message, "Merrowin could not update your diary to this version.");
    EXPECT_TRUE(dialogs.shown.first().explanation.contains(supportPath() + "/Merrowin.rsd.v2x"));
    EXPECT_TRUE(dialogs.shown.first().explanation.contains("refused"));
    EXPECT_EQ(bytesOf(dbFile()), original);
}

// Each read of the version-1 update that the diary refuses stops the update: a table check is never
// taken for a missing table (an empty days table committed), the user's items and the days' lists
// are never dropped, and the version row is never added twice; the file stays as it was.
TEST_F(DatabaseTest, AVersion1UpdateWhoseReadFailsKeepsTheFileAsItWas)
{
    const QString check = "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE";
    auto writeDiary = [&] {
        QFile::remove(dbFile());
        QFile::remove(supportPath() + "/Merrowin.rsd.v1x");
        ASSERT_TRUE(OldDiaryFiles::writeVersion1(dbFile(), "1.0"));
        exec({"INSERT INTO MerDate (DatMerrowin, intFelt, TxtTriggers) VALUES ('2009-01-01', 7, 'Arguing,')"});
    };
    const QString day = "SELECT intFelt FROM MerDate WHERE DatMerrowin LIKE '2009-01-01%'";
    const QString items = "SELECT group_concat(ItemID) FROM RecordItem WHERE NoteDate LIKE '2009-01-01%'";
    const QString versions = "SELECT count(*) FROM MerSysSet WHERE PropName = 'DatabaseVersion'";
    writeDiary();
    // The update's reads: from its first of the old preferences to its last table check.
    int first = 0;
    int last = 0;
    {
        const ReadFault counted(ReadFault::Count{});
        ASSERT_TRUE(GlobalFunctions::ShowMainWindow());
        const QStringList read = counted.statements();
        for (int i = 0; i < read.size(); ++i) {
            if (first == 0 && read.at(i).contains("MerPref"))
                first = i + 1;
            if (first != 0 && read.at(i) == check)
                last = i + 1;
        }
    }
    ASSERT_EQ(value(day), "7");
    ASSERT_EQ(value(items), "44");
    delete Window_main::existing();
    reset();
    ASSERT_GT(first, 0);
    ASSERT_GT(last, first);
    for (int n = first; n <= last; ++n) {
        SCOPED_TRACE(n);
        writeDiary();
        const QByteArray original = bytesOf(dbFile());
        dialogs.shown.clear();
        bool opened = false;
        {
            const ReadFault fault(ReadFault::Count{n});
            opened = GlobalFunctions::ShowMainWindow();
            EXPECT_TRUE(fault.happened());
        }
        if (opened) {
            // A read beside the update: the diary is opened with its day whole.
            EXPECT_EQ(value(day), "7");
            EXPECT_EQ(value(items), "44");
            EXPECT_NE(value(versions), "2");
        } else {
            ASSERT_FALSE(dialogs.shown.isEmpty());
            EXPECT_EQ(dialogs.shown.first().message, "Merrowin could not update your diary to this version.")
                << shownTexts().join("\n").toStdString();
            EXPECT_EQ(bytesOf(dbFile()), original);
        }
        delete Window_main::existing();
        reset();
    }
}
