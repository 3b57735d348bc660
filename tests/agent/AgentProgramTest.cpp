#include "AgentFixture.h"
#include "ProgramRun.h"
#include "platform/AutostartEntry.h"

#include <QProcess>
#include <QTest>
#include <csignal>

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

// The ids of the running diary programs of this test's home.
QList<qint64> diaryProcesses(const QString& home)
{
    QList<qint64> out;
    const QString program = QFileInfo(QStringLiteral(MERROWIN_BIN_DIR "/Merrowin")).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() != program)
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains("HOME=" + home.toUtf8()))
            out << pid;
    }
    return out;
}

// At the reminder's time with the diary open, the copy the agent starts has the open one bring
// its window forward and ends, telling the user nothing.
TEST_F(AgentProgramTest, AtTheReminderTheOpenDiaryComesForward)
{
    ProgramRun diaryRun({"main", "minimize", "restored", "stay"}, home() + "/driver.log");
    ASSERT_TRUE(diaryRun.start());
    ASSERT_TRUE(diaryRun.waitForStep("minimize")) << diaryRun.report().toStdString();
    const QList<qint64> open = diaryProcesses(home());
    ASSERT_EQ(open.size(), 1);

    writeSupport(AgentControlFiles::SettingsFile, QStringLiteral("launch=true;hour=00;minute=00"));
    writeSupport(AgentControlFiles::LastLaunchFile, QStringLiteral("0\n" MERROWIN_BIN_DIR "/Merrowin"));
    agent.start(agentProgram(), {});
    ASSERT_TRUE(agent.waitForStarted(5000));
    const bool raised = diaryRun.waitForStep("restored", 60000);
    // The second copy ends by itself; one still there waits on a message.
    const bool secondEnded = QTest::qWaitFor([&] { return diaryProcesses(home()) == open; }, 20000);
    for (const qint64 pid : diaryProcesses(home()))
        if (!open.contains(pid))
            ::kill(pid_t(pid), SIGKILL);
    EXPECT_TRUE(raised) << diaryRun.report().toStdString();
    EXPECT_TRUE(secondEnded);

    diaryRun.sendSignal(SIGTERM);
    EXPECT_TRUE(diaryRun.waitForEnd()) << diaryRun.report().toStdString();
}

} // namespace
