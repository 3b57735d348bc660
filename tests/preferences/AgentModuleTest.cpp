/*
 * Checks how the preferences install, open and stop the background agent, working on real files in
 * the test's support folder. LaunchAgent is run over a table of starting states, and the installed
 * program, its version file, the quit marker and the recorded starts are compared after each. The
 * states share one folder and build on each other, so their order matters. A second test covers
 * the quit marker and the file that records the last launch.
 */
#include "preferences/AgentModule.h"
#include "PreferencesFixture.h"
#include "agent/AgentControlFiles.h"
#include "platform/UserLock.h"

#include <QCoreApplication>
#include <QLockFile>

namespace {

class AgentModuleTest : public PreferencesFixture
{
protected:
    void TearDown() override
    {
        // A static flag outlives the test, so it is put back for the next one.
        AgentModule::TryInstallAgentLater = false;
        PreferencesFixture::TearDown();
    }
    QString agentFolder() const { return supportPath() + "/Agent"; }
    QString bundle() const { return agentFolder() + "/MerrowinAgent"; }
    static QByteArray ourAgent() { return read(QCoreApplication::applicationDirPath() + "/MerrowinAgent"); }
};

TEST_F(AgentModuleTest, LaunchAgentInstallsWhatIsMissingAndOpensAnAgentThatDoesNotRun)
{
    ASSERT_FALSE(ourAgent().isEmpty()) << "the MerrowinAgent program is built beside the tests";
    // Declared outside the table so that the lock taken by the last case is still held while
    // LaunchAgent runs.
    std::unique_ptr<QLockFile> running;
    const struct
    {
        const char* state;
        std::function<void()> make;
        bool reinstalled;
        bool opened;
    } cases[] = {
        {"no Agent folder", [&] { QDir(agentFolder()).removeRecursively(); }, true, true},
        {"no agent", [&] { QFile::remove(bundle()); }, true, true},
        {"another version",
         [&] {
             write(bundle(), "old agent");
             write(agentFolder() + "/version", "20091231");
         },
         true, true},
        {"the version with a line end",
         [&] {
             // The version is compared exactly: one line end more and the agent counts as another
             // version.
             write(bundle(), "old agent");
             write(agentFolder() + "/version", "20100120\n");
         },
         true, true},
        {"an old agent folder with its contents",
         [&] {
             // The agent's path has to be free before a folder of the same name can be made there;
             // the install must then replace that folder with a file.
             QFile::remove(bundle());
             write(bundle() + "/Contents/MacOS/MerrowinAgent", "old agent");
             write(agentFolder() + "/version", "20000101");
         },
         true, true},
        {"this version, not running", [] {}, false, true},
        {"this version, running",
         [&] {
             running = UserLock::make(supportPath(), AgentControlFiles::LockName);
             ASSERT_TRUE(running->tryLock(0));
         },
         false, false},
    };
    // "this version, not running" changes nothing itself: it relies on the case before it having
    // installed the current agent. The running case comes last because its lock is not released
    // before the test ends.
    for (const auto& c : cases) {
        c.make();
        write(agentFolder() + "/quit", "");
        opened.clear();
        const QFileInfo before(bundle());
        AgentModule::LaunchAgent();
        EXPECT_EQ(read(bundle()), ourAgent()) << c.state;
        EXPECT_EQ(read(agentFolder() + "/version"), "20100120") << c.state;
        EXPECT_EQ(!QFile::exists(agentFolder() + "/quit"), c.reinstalled) << c.state << ": an old quit marker goes";
        EXPECT_EQ(opened, c.opened ? QStringList{bundle()} : QStringList()) << c.state;
        EXPECT_FALSE(AgentModule::TryInstallAgentLater) << c.state;
        EXPECT_EQ(bool(App::MuAgent), !c.opened) << c.state << ": the probe's lock is dropped when it was free";
    }
    EXPECT_TRUE(log.filter("Agent app couldn't be found").isEmpty());
}

TEST_F(AgentModuleTest, QuitAgentAndRecordTimePathWriteTheirFiles)
{
    QDir().mkpath(agentFolder());
    AgentModule::QuitAgent();
    EXPECT_TRUE(QFile::exists(agentFolder() + "/quit"));
    EXPECT_EQ(QFileInfo(agentFolder() + "/quit").size(), 0);

    // Whole seconds since 1904-01-01 00:00:00 UTC, whatever the zone.
    Clock::setSource([] { return QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC); });
    AgentModule::RecordTimePath();
    // 2082844800 is the number of seconds from 1904 to 1970. The sum, 3660779045, does not fit a
    // signed 32-bit integer, hence the qint64.
    EXPECT_EQ(read(support("LastLaunch")), QByteArray::number(qint64(1577934245) + 2082844800) + "\n" +
                                               QCoreApplication::applicationFilePath().toUtf8());
    const AgentControlFiles::LastLaunch last =
        AgentControlFiles::ReadLastLaunch(QString::fromUtf8(read(support("LastLaunch"))));
    EXPECT_EQ(Clock::FromMomentSeconds(last.seconds).toUtc(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(last.program, QCoreApplication::applicationFilePath());
    // A first line that is no number reads as 0 seconds.
    EXPECT_EQ(AgentControlFiles::ReadLastLaunch(QStringLiteral("soon\n/x")).seconds, 0);
}

} // namespace
