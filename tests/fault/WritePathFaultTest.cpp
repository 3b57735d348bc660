// Every write path of the table in WritePaths.cpp, broken in a child process by each kind of
// fault: a kill -9 before a seeded sample of its file changes, and a full disk at a seeded
// sample of file sizes. After each fault the next start must open a sound diary holding the old
// or the new state of what was being written (never a mix, never fewer days), the diary as it
// was must still be found (in the diary, the backup or the copy a restore keeps), and the
// backup must be sound; a write that failed must have told the user.
#include "FaultFixture.h"
#include "WritePaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

enum class Fault { Kill, FullDisk };

struct Case
{
    const char* path;
    Fault fault;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.path) + (info.param.fault == Fault::Kill ? "_Kill" : "_FullDisk");
}

void PrintTo(const Case& c, std::ostream* os)
{
    *os << caseName({c, 0});
}

constexpr int kKillPoints = 20;
constexpr int kSizeLimits = 8;

class WritePathFaultTest : public FaultTest, public ::testing::WithParamInterface<Case>
{
protected:
    void TearDown() override
    {
        server.reset();
        FaultTest::TearDown();
    }
    void SetUp() override
    {
        FaultTest::SetUp();
        path = WritePaths::find(QString::fromLatin1(GetParam().path));
        ASSERT_TRUE(path);
        ASSERT_EQ(ChildRun::threadCount(), 1);
        path->prepare();
        // The program as it is when the user starts the write, set up once for every run.
        server = std::make_unique<ChildRun::Server>(WritePaths::supportFolder(), path->setUp, path->write);
        snapshot();
        const QString asPrepared = watchedState();

        // The old state: the files as they are, after the next start.
        QStringList shown;
        ASSERT_TRUE(startAgain(&shown)) << shown.join('\n').toStdString();
        oldState = watchedState();
        oldDays = days(WritePaths::diary());
        oldDiary = state(WritePaths::diary());

        // The new state: the write run to its end, and the next start after it.
        reset();
        whole = run({});
        ASSERT_TRUE(whole.finished && whole.returned) << whole.failure.toStdString() << "\n"
                                                      << whole.dialogs.join('\n').toStdString();
        ASSERT_TRUE(startAgain(&shown)) << shown.join('\n').toStdString();
        newState = watchedState();
        ASSERT_NE(asPrepared, newState) << "the write changed nothing";
    }

    ChildRun::Outcome run(const ChildRun::Fault& fault) { return server->run(fault); }

    QString watchedState() const
    {
        QString all;
        for (const QString& file : path->watched ? path->watched() : QStringList{WritePaths::diary()})
            all += state(file) + QLatin1Char('\n');
        return all;
    }

    // What must hold after the child was broken with `outcome`.
    void checkAfter(const ChildRun::Outcome& outcome)
    {
        const QString diary = WritePaths::diary();
        const QString backup = WritePaths::backup();
        if (QFileInfo::exists(backup)) {
            EXPECT_EQ(integrity(backup), "ok") << "the backup copy";
        }
        const QString keptByRestore = QDir(WritePaths::supportFolder()).filePath("Merrowin.before-restore");
        const QStringList copies{state(backup), state(keptByRestore)};

        QStringList shown;
        ASSERT_TRUE(startAgain(&shown)) << "the next start: " << shown.join('\n').toStdString();
        EXPECT_EQ(integrity(diary), "ok");
        const QString now = watchedState();
        EXPECT_TRUE(now == oldState || now == newState) << "neither the old nor the new state";
        if (!path->removesDays) {
            EXPECT_GE(days(diary), oldDays);
        }
        EXPECT_TRUE(state(diary) == oldDiary || copies.contains(oldDiary)) << "the diary as it was is lost";
        if (outcome.finished && outcome.returned) {
            EXPECT_EQ(now, newState) << "a failed write was reported as done";
        }
        if (outcome.finished && now != newState) {
            EXPECT_FALSE(outcome.dialogs.isEmpty()) << "the user was not told";
        }
    }

    const WritePath* path = nullptr;
    std::unique_ptr<ChildRun::Server> server;
    ChildRun::Outcome whole;
    QString oldState;
    QString newState;
    QString oldDiary;
    int oldDays = 0;
};

TEST_P(WritePathFaultTest, NextStartFindsTheOldOrTheNewState)
{
    QElapsedTimer clock;
    clock.start();
    const QString name = QString::fromLatin1(caseName({GetParam(), 0}).c_str());
    if (GetParam().fault == Fault::Kill) {
        ASSERT_GT(whole.changes, 0);
        for (const qint64 point : sample(name, 1, whole.changes, path->killPoints > 0 ? path->killPoints : kKillPoints)) {
            reset();
            const ChildRun::Outcome outcome = run({int(point), -1});
            SCOPED_TRACE(QStringLiteral("killed before %1 of %2: %3")
                             .arg(point)
                             .arg(whole.changes)
                             .arg(outcome.killedBefore)
                             .toStdString());
            ASSERT_TRUE(outcome.killed) << outcome.failure.toStdString();
            checkAfter(outcome);
            if (HasFailure())
                break;
        }
    } else {
        for (const qint64 limit : sample(name, 0, whole.largestFile, kSizeLimits)) {
            reset();
            const ChildRun::Outcome outcome = run({0, limit});
            SCOPED_TRACE(QStringLiteral("files limited to %1 bytes; shown: %2")
                             .arg(limit)
                             .arg(outcome.dialogs.join(QStringLiteral(" / ")))
                             .toStdString());
            ASSERT_TRUE(outcome.finished) << outcome.failure.toStdString();
            checkAfter(outcome);
            if (HasFailure())
                break;
        }
    }
    RecordProperty("milliseconds", int(clock.elapsed()));
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const WritePath& p : WritePaths::all())
        for (Fault f : {Fault::Kill, Fault::FullDisk})
            cases.push_back({p.name, f});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Harness, WritePathFaultTest, ::testing::ValuesIn(allCases()), caseName);

} // namespace
