/*
 * Runs DiaryRestore::Exchange on a diary and a backup that differ in title and in one day's value,
 * then checks which content ended up at which path. A successful exchange puts the backup's
 * content at dbFile() and the former diary both at the backup's path and in
 * Merrowin.before-restore. A refused or locked one has to leave the diary's bytes as they were.
 * Exact listings of the support folder show that no working file such as backTempFile stays
 * behind.
 */
#include "DatabaseFixture.h"
#include "DiaryFileFixtures.h"

#include "database/DiaryRestore.h"

using namespace DiaryFileFixtures;
using DiaryRestore::Outcome;

namespace {

class DiaryRestoreTest : public DatabaseTest
{
protected:
    // The order matters: the base class clears the global state, the new MerDatabase then makes
    // the file that exec() changes, and the backup is copied only after that. Both files thus hold
    // the day 2010-01-01, with title 'diary' and intFelt 3 in the diary, 'backup' and 9 in the
    // backup.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        GlobalFunctions::DBBackFilePath = GlobalFunctions::GetBackPath();
        exec({"UPDATE MerSettings SET StayTitle = 'diary'",
              "INSERT INTO Merdate (DatMerrowin, intFelt, Demo) VALUES ('2010-01-01', 3, 1)"});
        ASSERT_TRUE(QFile::copy(dbFile(), backup()));
        ASSERT_TRUE(OldDiaryFiles::run(
            backup(), {"UPDATE MerSettings SET StayTitle = 'backup'", "UPDATE Merdate SET intFelt = 9"}));
    }
    QString backup() const { return supportPath() + "/Merrowin.backup"; }
    QString replaced() const { return supportPath() + "/Merrowin.before-restore"; }
    // Reads the title that tells the two files apart, over a connection of its own. Failures come
    // back as marker texts, so a comparison fails with a readable value.
    QString stay(const QString& file) const
    {
        SqlDatabase conn(file);
        if (!conn.Connect())
            return QStringLiteral("<no connection>");
        auto rs = conn.SQLSelect("SELECT StayTitle FROM MerSettings");
        return rs && !rs->IsEOF() ? rs->IdxField(1).StringValue() : QStringLiteral("<no row>");
    }
    // Hidden files are included and the order is fixed by name, so a comparison with an exact list
    // catches any leftover file.
    QStringList supportFiles() const { return QDir(supportPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

} // namespace

TEST_F(DiaryRestoreTest, ExchangesTheDiaryWithTheBackupAndKeepsTheReplacedDiary)
{
    // Left by a restore that was interrupted.
    ASSERT_TRUE(writeBytes(supportPath() + "/backTempFile", "half a diary"));
    const QByteArray diary = bytesOf(dbFile());

    EXPECT_EQ(DiaryRestore::Exchange(QString()).outcome, Outcome::Restored);
    EXPECT_EQ(stay(dbFile()), "backup");
    EXPECT_EQ(value("SELECT intFelt FROM Merdate"), "9");
    // Bytes are compared, not just contents: the former diary has to arrive unaltered in both
    // places.
    EXPECT_EQ(bytesOf(backup()), diary);
    EXPECT_EQ(bytesOf(replaced()), diary);
    EXPECT_EQ(modeOf(dbFile()), 0600);
    // The half-written backTempFile from above must be gone as well.
    EXPECT_EQ(supportFiles(), QStringList({"Merrowin.backup", "Merrowin.before-restore", "Merrowin.rsd"}));

    // Restoring again gives the diary back; the replaced diary kept is the latest one.
    const QByteArray restored = bytesOf(dbFile());
    // The backup's path now holds the first diary, so a second exchange swaps the two back, and
    // Merrowin.before-restore is overwritten with what the first exchange had restored.
    EXPECT_EQ(DiaryRestore::Exchange(QString()).outcome, Outcome::Restored);
    EXPECT_EQ(stay(dbFile()), "diary");
    EXPECT_EQ(bytesOf(replaced()), restored);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(DiaryRestoreTest, RefusesWhatIsNotASoundDiaryAndChangesNothing)
{
    struct Case
    {
        const char* name;
        // Called inside the loop, not when the table is built, so each case spoils a backup that
        // has just been made sound again.
        std::function<bool()> make;
        const char* why;
    };
    const Case cases[] = {
        {"empty", [&] { return writeBytes(backup(), {}); }, "is empty"},
        {"text", [&] { return writeBytes(backup(), "not a diary"); }, "is not a Merrowin diary file"},
        {"damaged", [&] { return damage(backup()); }, "is damaged"},
        {"newer", [&] { return OldDiaryFiles::run(backup(), {"UPDATE MerSettings SET DatabaseVersion = 4.0"}); },
         "was made by a newer version of Merrowin"},
        {"another database",
         [&] { return QFile::remove(backup()) && OldDiaryFiles::run(backup(), {"CREATE TABLE t (x)"}); },
         "is not a Merrowin diary file"},
    };
    const QByteArray diary = bytesOf(dbFile());
    const QByteArray sound = bytesOf(backup());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(backup(), sound));
        ASSERT_TRUE(c.make());
        // Taken after the backup was spoiled: a refusal must leave even an unusable backup as it
        // found it.
        const QByteArray source = bytesOf(backup());
        const DiaryRestore::Result r = DiaryRestore::Exchange(QString());
        EXPECT_EQ(r.outcome, Outcome::Refused);
        EXPECT_EQ(r.message, "The backup could not be restored.");
        EXPECT_TRUE(r.explanation.startsWith("The file " + backup() + " " + c.why)) << r.explanation.toStdString();
        EXPECT_TRUE(r.explanation.endsWith("Your diary has not been changed."));
        EXPECT_EQ(bytesOf(dbFile()), diary);
        EXPECT_EQ(bytesOf(backup()), source);
        // No Merrowin.before-restore here: a refusal leaves no set-aside copy of the diary.
        EXPECT_EQ(supportFiles(), QStringList({"Merrowin.backup", "Merrowin.rsd"}));
    }
}

TEST_F(DiaryRestoreTest, BackupOfAnOlderFormatIsUpgradedOnACopy)
{
    ASSERT_TRUE(QFile::remove(backup()));
    ASSERT_TRUE(OldDiaryFiles::writeVersion2(backup()));
    const QByteArray diary = bytesOf(dbFile());

    const DiaryRestore::Result r = DiaryRestore::Exchange(QString());
    ASSERT_EQ(r.outcome, Outcome::Restored) << r.explanation.toStdString();
    EXPECT_EQ(value("SELECT DatabaseVersion FROM MerSettings"), "3.0");
    // Each day is joined with its demo value, so both days of the version 2 file must have come
    // through the upgrade, each with demo 1.
    EXPECT_EQ(value("SELECT group_concat(DatMerrowin || ':' || demo) FROM Merdate"), "2009-03-05:1,2009-03-06:1");
    EXPECT_EQ(stay(dbFile()), "Keeping Well");
    // The backup's path holds the former diary after the exchange, no longer the version 2 file.
    EXPECT_EQ(bytesOf(backup()), diary);
    EXPECT_EQ(supportFiles(), QStringList({"Merrowin.backup", "Merrowin.before-restore", "Merrowin.rsd"}));

    // One whose upgrade fails is refused; the backup stays as it was.
    ASSERT_TRUE(QFile::remove(backup()));
    ASSERT_TRUE(OldDiaryFiles::writeVersion2(backup()));
    // The trigger aborts an update of a MerDate row with the text 'refused', which makes the
    // upgrade fail; finding that text in the explanation shows that the database's own reason
    // reaches the user.
    ASSERT_TRUE(OldDiaryFiles::run(
        backup(), {"CREATE TRIGGER refuse BEFORE UPDATE ON MerDate BEGIN SELECT RAISE(ABORT, 'refused'); END"}));
    const QByteArray old = bytesOf(backup());
    const QByteArray current = bytesOf(dbFile());
    const DiaryRestore::Result refused = DiaryRestore::Exchange(QString());
    EXPECT_EQ(refused.outcome, Outcome::Refused);
    EXPECT_TRUE(refused.explanation.startsWith("The backup is of an older format and could not be updated"))
        << refused.explanation.toStdString();
    EXPECT_TRUE(refused.explanation.contains("refused"));
    EXPECT_EQ(bytesOf(backup()), old);
    EXPECT_EQ(bytesOf(dbFile()), current);
    // Merrowin.before-restore is still the one from the successful restore above.
    EXPECT_EQ(supportFiles(), QStringList({"Merrowin.backup", "Merrowin.before-restore", "Merrowin.rsd"}));
}

TEST_F(DiaryRestoreTest, ADiaryHeldByAnotherProgramIsNotReplaced)
{
    // Read before the lock is taken: on Unix, closing any descriptor of a file drops the locks
    // that the process holds on it through fcntl, which SQLite uses by default, so reading the
    // bytes later could release the other connection's lock.
    const QByteArray diary = bytesOf(dbFile());
    SqlDatabase other(dbFile());
    ASSERT_TRUE(other.Connect() && other.LockExclusively());
    EXPECT_EQ(DiaryRestore::Exchange(QString(), 300).outcome, Outcome::Locked);
    other.Close();
    EXPECT_EQ(bytesOf(dbFile()), diary);
    EXPECT_EQ(supportFiles(), QStringList({"Merrowin.backup", "Merrowin.rsd"}));

    // The backup folder is the support folder here, so removing this file leaves nothing to
    // restore from.
    QFile::remove(backup());
    EXPECT_EQ(DiaryRestore::Exchange(QString()).outcome, Outcome::NoSource);
}

TEST_F(DiaryRestoreTest, ADamagedDiaryIsReplacedAndKeptAsItWas)
{
    // The database object is released before the file's bytes are overwritten, and a new one is
    // then made on the damaged file, as at a start.
    GlobalFunctions::db.reset();
    ASSERT_TRUE(damage(dbFile()));
    GlobalFunctions::db = std::make_unique<ProbeDatabase>();
    const QByteArray damaged = bytesOf(dbFile());
    // A backup folder that is gone: the support folder's backup is used.
    GlobalFunctions::DBBackFilePath = home() + "/NoSuchFolder";

    EXPECT_EQ(DiaryRestore::Exchange(QString()).outcome, Outcome::Restored);
    EXPECT_EQ(stay(dbFile()), "backup");
    // Damage in the current diary does not stop a restore, unlike damage in the backup; the
    // damaged bytes are kept exactly.
    EXPECT_EQ(bytesOf(replaced()), damaged);
}

// The copies a restore writes (the replaced diary set aside and kept beside the backup) replace
// a symbolic link planted at their path; the files the links point at are never written.
TEST_F(DiaryRestoreTest, LinksPlantedAtTheCopiesPathsAreReplacedNotFollowed)
{
    QDir().mkpath(home() + "/elsewhere");
    const QString victim = home() + "/elsewhere/victim";
    const QString absent = home() + "/elsewhere/absent";
    ASSERT_TRUE(writeBytes(victim, "the victim's own content"));
    ASSERT_TRUE(QFile::link(victim, replaced()));
    // This link points at a file that does not exist, so a write that followed it would create
    // `absent`; the other link would show a followed write as changed content in `victim`.
    ASSERT_TRUE(QFile::link(absent, supportPath() + "/backTempFile"));
    const QByteArray diary = bytesOf(dbFile());

    EXPECT_EQ(DiaryRestore::Exchange(QString()).outcome, Outcome::Restored);
    EXPECT_EQ(stay(dbFile()), "backup");
    EXPECT_EQ(bytesOf(victim), "the victim's own content");
    EXPECT_FALSE(QFileInfo::exists(absent));
    EXPECT_FALSE(QFileInfo(replaced()).isSymLink());
    EXPECT_EQ(bytesOf(replaced()), diary);
    EXPECT_EQ(modeOf(replaced()), 0600);
}

// The replaced diary that cannot be kept beside the backup is kept under the same name beside the
// copy a restore sets aside, before the diary changes: never only in that working copy, which
// every start removes, and named to the user.
TEST_F(DiaryRestoreTest, AReplacedDiaryThatCannotBeKeptBesideTheBackupIsKeptInTheSupportFolder)
{
    const QString backups = home() + "/Backups";
    // A folder with something in it occupies the name Merrowin.before-restore, so no file can be
    // put there by a plain rename or after a plain remove.
    ASSERT_TRUE(QDir().mkpath(backups + "/Merrowin.before-restore/in the way"));
    ASSERT_TRUE(QFile::copy(backup(), backups + "/Merrowin.backup"));
    GlobalFunctions::DBBackFilePath = backups;
    const QByteArray diary = bytesOf(dbFile());

    const DiaryRestore::Result r = DiaryRestore::Exchange(QString());
    ASSERT_EQ(r.outcome, Outcome::Restored) << r.explanation.toStdString();
    EXPECT_EQ(stay(dbFile()), "backup");
    EXPECT_EQ(bytesOf(backups + "/Merrowin.backup"), diary);
    // The result has to name the place actually used, since it is not beside the backup, where the
    // replaced diary is otherwise kept.
    EXPECT_EQ(r.replacedAt, replaced());
    EXPECT_EQ(bytesOf(replaced()), diary);
    // The Merrowin.backup listed here is the one from SetUp; the exchange used the one in the
    // Backups folder.
    EXPECT_EQ(supportFiles(), QStringList({"Merrowin.backup", "Merrowin.before-restore", "Merrowin.rsd"}));
}
