// The end of a sync download, broken in a child process: a kill -9 before a seeded sample of the
// file changes that put the downloaded working copy in the diary's place. After each, the next
// start opens a sound diary that is the old one or the downloaded one, never a mix, and the
// diary as it was is still there (in the diary itself or a copy the replacement keeps).
#include "FaultFixture.h"
#include "WritePaths.h"

#include "online/SyncBackupFolder.h"
#include "online/Window_sync.h"
#include "platform/SqlDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kSyncKillPoints = 40;

QString workingCopy()
{
    return WritePaths::supportFolder() + QStringLiteral("/Sync/tmpsync.db");
}

class SyncReplaceFaultTest : public FaultTest
{
protected:
    void SetUp() override
    {
        FaultTest::SetUp();
        ASSERT_EQ(ChildRun::threadCount(), 1);
        WritePaths::makeCurrentDiary(200);
        // The download: the diary as the service holds it, fewer days and other titles.
        ASSERT_TRUE(WritePaths::inChild([] {
            QDir().mkpath(QFileInfo(workingCopy()).absolutePath());
            SqlDatabase copy(workingCopy());
            return QFile::copy(WritePaths::diary(), workingCopy()) && copy.Connect() &&
                   copy.SQLExecute(QStringLiteral("DELETE FROM Merdate WHERE rowid % 3 = 0")) &&
                   copy.SQLExecute(QStringLiteral("UPDATE MerSettings SET StayTitle = 'Downloaded'")) && copy.Commit();
        }));
        server = std::make_unique<ChildRun::Server>(
            WritePaths::supportFolder(), [] { WritePaths::openProgram(true); },
            [] { return Window_sync::CoverDiary(workingCopy()); });
        snapshot();
        oldDiary = state(WritePaths::diary());
        downloaded = state(workingCopy());
        ASSERT_NE(oldDiary, downloaded);

        // The whole replacement, and the next start after it.
        whole = server->run({});
        ASSERT_TRUE(whole.finished && whole.returned) << whole.failure.toStdString() << "\n"
                                                      << whole.dialogs.join('\n').toStdString();
        QStringList shown;
        ASSERT_TRUE(startAgain(&shown)) << shown.join('\n').toStdString();
        ASSERT_EQ(state(WritePaths::diary()), downloaded);
        ASSERT_TRUE(keptCopies().contains(oldDiary)) << "the diary as it was is not in SyncBackup";
    }
    void TearDown() override
    {
        server.reset();
        FaultTest::TearDown();
    }

    // The copies the replacement keeps of the diary it replaced.
    static QStringList keptCopies()
    {
        QStringList states{
            state(workingCopy()),
            state(QDir(WritePaths::supportFolder()).filePath(QStringLiteral("Merrowin.before-restore")))};
        const QDir kept(SyncBackupFolder::Path());
        for (const QString& name : kept.entryList(QDir::Files))
            states << state(kept.filePath(name));
        return states;
    }

    std::unique_ptr<ChildRun::Server> server;
    ChildRun::Outcome whole;
    QString oldDiary;
    QString downloaded;
};

TEST_F(SyncReplaceFaultTest, AKillDuringTheReplacementLeavesTheOldOrTheDownloadedDiary)
{
    ASSERT_GT(whole.changes, 0);
    RecordProperty("changes", whole.changes);
    for (const qint64 point : sample(QStringLiteral("SyncReplace"), 1, whole.changes, kSyncKillPoints)) {
        reset();
        const ChildRun::Outcome outcome = server->run({int(point), -1});
        SCOPED_TRACE(QStringLiteral("killed before %1 of %2: %3")
                         .arg(point)
                         .arg(whole.changes)
                         .arg(outcome.killedBefore)
                         .toStdString());
        ASSERT_TRUE(outcome.killed) << outcome.failure.toStdString();
        QStringList shown;
        ASSERT_TRUE(startAgain(&shown)) << "the next start: " << shown.join('\n').toStdString();
        EXPECT_EQ(integrity(WritePaths::diary()), "ok");
        const QString now = state(WritePaths::diary());
        EXPECT_TRUE(now == oldDiary || now == downloaded) << "neither the old nor the downloaded diary";
        EXPECT_TRUE(now == oldDiary || keptCopies().contains(oldDiary)) << "the diary as it was is lost";
        if (HasFailure())
            break;
    }
}

} // namespace
