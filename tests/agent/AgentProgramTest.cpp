#include "AgentFixture.h"
#include "platform/AutostartEntry.h"

#include <QProcess>
#include <QTest>

namespace {

// The agent program itself, started as the diary program starts it, against a stand-in
// "Merrowin" that records each opening and, as the diary does, rewrites "LastLaunch".
class AgentProgramTest : public AgentFixture
{
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        ProgramLauncher::setStarter(nullptr); // real processes here
        ASSERT_TRUE(QFile::copy(QStringLiteral(MERROWIN_BIN_DIR "/MerrowinAgent"), agentProgram()));
        opens = home() + "/opens";
        diary = makeProgram(QStringLiteral("Merrowin folder"), QStringLiteral("Merrowin"),
                            "#!/bin/sh\n"
                            "echo opened >> '" +
                                opens.toUtf8() +
                                "'\n"
                                "printf '%s\\n%s' \"$(( $(date +%s) + 2082844800 ))\" \"$0\" > '" +
                                supportPath().toUtf8() + "/LastLaunch'\n");
    }
    void TearDown() override
    {
        if (agent.state() != QProcess::NotRunning) {
            agent.kill();
            agent.waitForFinished(5000);
        }
        AgentFixture::TearDown();
    }
    int openings() const
    {
        QFile f(opens);
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    }

    QProcess agent;
    QString opens;
    QString diary;
};

TEST_F(AgentProgramTest, OpensTheDiaryAndEndsWhenTheReminderIsSwitchedOff)
{
    // Today's time has passed and the diary has not been started since: the first tick opens it,
    // and nothing more that day however slowly the diary starts.
    writeSupport(AgentControlFiles::SettingsFile, QStringLiteral("launch=true;hour=00;minute=00"));
    writeSupport(AgentControlFiles::LastLaunchFile, "0\n" + diary);
    agent.start(agentProgram(), {});
    ASSERT_TRUE(agent.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return openings() == 1; }, 20000));

    const QString entry = AutostartEntry::path(AgentControlFiles::LoginItemName);
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Exec=\"" + agentProgram().toUtf8() + "\""));
    f.close();

    // A second agent leaves the running one alone.
    QProcess second;
    second.start(agentProgram(), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(agent.state(), QProcess::Running);

    writeSupport(AgentControlFiles::SettingsFile, QStringLiteral("launch=false;hour=00;minute=00"));
    ASSERT_TRUE(agent.waitForFinished(20000));
    EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(openings(), 1);
}

TEST_F(AgentProgramTest, QuitsAtTheQuitMarker)
{
    writeSupport(AgentControlFiles::SettingsFile, QStringLiteral("launch=true;hour=08;minute=05"));
    agent.start(agentProgram(), {});
    ASSERT_TRUE(agent.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return QFile::exists(supportPath() + "/MerrowinAgentLauncher"); }, 10000));
    write(agentFolder() + "/quit", "");
    ASSERT_TRUE(agent.waitForFinished(20000));
    EXPECT_FALSE(QFile::exists(agentFolder() + "/quit"));
    // The login item stays: the next agent installed in its place starts at login.
    EXPECT_TRUE(QFile::exists(AutostartEntry::path(AgentControlFiles::LoginItemName)));
}

} // namespace
