/*
 * These tests drive the agent's start through Event_Open and check what a refused start leaves
 * untouched: the lock, the login item and the log. The log lines are those the fixture's observer
 * collects in `log`, which grows through a whole test, so a later count covers the earlier steps
 * too.
 */
#include "agent/App.h"
#include "AgentFixture.h"
#include "agent/Handler.h"
#include "platform/AutostartEntry.h"
#include "platform/UserLock.h"

#include <QLockFile>

namespace {

using AppTest = AgentFixture;

TEST_F(AppTest, RunsOnlyFromTheAgentFolderAsTheOnlyAgent)
{
    const QString entry = AutostartEntry::path(AgentControlFiles::LoginItemName);
    const QString lock = supportPath() + "/MerrowinAgentLauncher";

    // A copy anywhere else says why it quits, before it touches the lock or the login item.
    Agent::App elsewhere(makeProgram(QStringLiteral("Downloads"), QStringLiteral("MerrowinAgent")));
    EXPECT_FALSE(elsewhere.Event_Open());
    EXPECT_EQ(log, QStringList{"*** MerrowinAgent: Wrong Location, Have to Quit ***"});
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_FALSE(QFile::exists(entry));

    // A second agent leaves the first alone and registers nothing.
    auto first = UserLock::make(supportPath(), AgentControlFiles::LockName);
    // Holding the lock through an object of the test's own stands in for a running first agent.
    ASSERT_TRUE(first->tryLock(0));
    Agent::App second(agentProgram());
    EXPECT_FALSE(second.Event_Open());
    EXPECT_FALSE(QFile::exists(entry));
    // The lock must be free again, or the start below would be refused as well.
    first->unlock();

    Agent::App agent(agentProgram());
    ASSERT_TRUE(agent.Event_Open());
    EXPECT_FALSE(agent.LaunchMainApp);
    ASSERT_TRUE(agent.Timer());
    EXPECT_TRUE(agent.Timer()->isActive());
    EXPECT_EQ(agent.Timer()->interval(), 2000);
    // A fresh lock object fails at once, which shows that the started agent holds the lock.
    EXPECT_FALSE(UserLock::make(supportPath(), AgentControlFiles::LockName)->tryLock(0));
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("\nExec=\"" + agentProgram().toUtf8() + "\"\n"));
    // Still the one line from the misplaced copy: neither the second agent nor the successful
    // start logged anything.
    EXPECT_EQ(log.size(), 1);
}

TEST_F(AppTest, WithoutASupportFolderItQuitsSilently)
{
    // The program's path is still the expected one, so the refusal comes from the missing folder
    // and not from the location check, which would log a line.
    QDir(supportPath()).removeRecursively();
    Agent::App agent(supportPath() + "/Agent/MerrowinAgent");
    EXPECT_FALSE(agent.Event_Open());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(AppTest, UnhandledErrorsAreLoggedWithTheirPlace)
{
    EXPECT_FALSE(Agent::App::Event_UnhandledException("boom", {}));
    EXPECT_FALSE(Agent::App::Event_UnhandledException("boom", {"Handler.Event_Action"}));
    // Of three stack entries the middle one is named as the place; with no entry or a single one,
    // as above, the message stands alone.
    EXPECT_FALSE(Agent::App::Event_UnhandledException("boom", {"App.Run", "Handler.Event_Action", "Timer"}));
    EXPECT_EQ(log, QStringList({"*** MerrowinAgent: boom ***", "*** MerrowinAgent: boom ***",
                                "*** MerrowinAgent: Handler.Event_Action | boom ***"}));
}

} // namespace
