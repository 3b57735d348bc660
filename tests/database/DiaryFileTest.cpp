/*
 * Runs DiaryFile::Inspect and DiaryFile::CopyChecked on real SQLite files in the test's home
 * folder. Constructing a MerDatabase makes the current diary at dbFile(); the tests then copy,
 * alter, lock or damage it and compare the reported state with the one they set up. Bytes read
 * before and after a call show that inspecting leaves a file alone and that a failed copy leaves
 * its target alone.
 */
#include "DatabaseFixture.h"
#include "DiaryFileFixtures.h"
#include "LockWaits.h"

#include "database/DiaryFile.h"

using namespace DiaryFileFixtures;
using DiaryFile::State;

namespace {

// A connection of another "program" that holds the file's exclusive lock until released.
struct Holder
{
    // A constructor cannot return a failure, so the result goes into `locked`, which a test has to
    // assert before it relies on the lock.
    explicit Holder(const QString& file) : conn(file) { locked = conn.Connect() && conn.LockExclusively(); }
    SqlDatabase conn;
    bool locked = false;
};

} // namespace

TEST_F(DatabaseTest, InspectTellsTheFilesApartWithoutChangingThem)
{
    {
        // The scope ends this database object before its file is copied below.
        MerDatabase db;
    }
    const QString v3 = home() + "/v3.rsd";
    ASSERT_TRUE(QFile::copy(dbFile(), v3));
    const QString v4 = home() + "/v4.rsd";
    ASSERT_TRUE(QFile::copy(dbFile(), v4));
    ASSERT_TRUE(OldDiaryFiles::run(v4, {"UPDATE MerSettings SET DatabaseVersion = 4.0"}));
    const QString v1 = home() + "/v1.rsd";
    ASSERT_TRUE(OldDiaryFiles::writeVersion1(v1));
    const QString v2 = home() + "/v2.rsd";
    ASSERT_TRUE(OldDiaryFiles::writeVersion2(v2));
    const QString damaged = home() + "/damaged.rsd";
    ASSERT_TRUE(QFile::copy(dbFile(), damaged));
    ASSERT_TRUE(damage(damaged));
    const QString empty = home() + "/empty.rsd";
    ASSERT_TRUE(writeBytes(empty, {}));
    const QString text = home() + "/text.rsd";
    ASSERT_TRUE(writeBytes(text, "3,000 days of notes in a text file"));
    const QString other = home() + "/other.db";
    ASSERT_TRUE(OldDiaryFiles::run(other, {"CREATE TABLE x (y integer)"}));

    struct Case
    {
        QString file;
        State state;
        double version;
    };
    // Version 0 stands where no version is expected; TooNew still reports the 4.0 it found. The
    // home folder exists but is no database file, so it is NotSqlite and not Missing.
    const Case cases[] = {
        {v3, State::Sound, 3.0},       {v2, State::Sound, 2.0},      {v1, State::Sound, 1.0},
        {v4, State::TooNew, 4.0},      {damaged, State::Damaged, 0}, {empty, State::Empty, 0},
        {text, State::NotSqlite, 0},   {other, State::NotADiary, 0}, {home() + "/none", State::Missing, 0},
        {home(), State::NotSqlite, 0},
    };
    for (const Case& c : cases) {
        const QByteArray before = bytesOf(c.file);
        const DiaryFile::Check check = DiaryFile::Inspect(c.file, true);
        EXPECT_EQ(check.state, c.state) << c.file.toStdString();
        EXPECT_EQ(check.version, c.version) << c.file.toStdString();
        // bytesOf gives an empty array for a path it cannot open, so the missing file and the
        // folder compare equal too.
        EXPECT_EQ(bytesOf(c.file), before) << c.file.toStdString();
    }
    EXPECT_FALSE(DiaryFile::Inspect(damaged, false).detail.isEmpty());
}

TEST_F(DatabaseTest, InspectCallsAFileLockedWhenAnotherConnectionHoldsIt)
{
    {
        MerDatabase db;
    }
    Holder other(dbFile());
    ASSERT_TRUE(other.locked);
    // It waits for the lock, but no longer than its own limit.
    const LockWaits waits([] {});
    EXPECT_EQ(DiaryFile::Inspect(dbFile(), false).state, State::Locked);
    EXPECT_GT(waits.count(), 0);
    EXPECT_LE(waits.waitedMs(), DiaryFile::LockWaitMs);
    other.conn.Close();
    EXPECT_EQ(DiaryFile::Inspect(dbFile(), true).state, State::Sound);

    // A reader is enough to keep a writer out.
    SqlDatabase reader(dbFile());
    ASSERT_TRUE(reader.Connect() && reader.LockForReading());
    // The second argument asks about writing: a read lock admits other readers, so the same file
    // is Sound with false and Locked with true.
    EXPECT_EQ(DiaryFile::Inspect(dbFile(), false).state, State::Sound);
    EXPECT_EQ(DiaryFile::Inspect(dbFile(), true).state, State::Locked);
}

TEST_F(DatabaseTest, CheckedCopyNeverReplacesItsTargetWithADamagedFile)
{
    {
        MerDatabase db;
    }
    const QString target = home() + "/copy.rsd";
    ASSERT_TRUE(DiaryFile::CopyChecked(dbFile(), target));
    EXPECT_EQ(OldDiaryFiles::dump(target), OldDiaryFiles::dump(dbFile()));
    const QByteArray good = bytesOf(target);

    ASSERT_TRUE(damage(dbFile()));
    QString error;
    EXPECT_FALSE(DiaryFile::CopyChecked(dbFile(), target, &error));
    EXPECT_TRUE(error.startsWith("The copy is damaged")) << error.toStdString();
    EXPECT_EQ(bytesOf(target), good);
    // The wildcard and the hidden files would also show a working copy left beside the target
    // under a longer name.
    EXPECT_EQ(QDir(home()).entryList({"copy.rsd*"}, QDir::Files | QDir::Hidden), QStringList({"copy.rsd"}));
}
