/*
 * Sets a clock, writes the agent's control files, then ticks Agent::Handler and watches for two
 * outcomes: a program added to `opened`, or App::Finished emitted. The settings text decides
 * whether and at what hour the diary is due, the last-start text whether that hour has been
 * served. The handler keeps LastLaunchTime from tick to tick, so the loops over unrelated cases
 * reset it before each one. The last test drives a second App through its own timer instead.
 */
#include "agent/Handler.h"
#include "AgentFixture.h"
#include "ScopedTimeZone.h"
#include "agent/App.h"
#include "platform/AutostartEntry.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

class HandlerTest : public AgentFixture
{
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        diary = makeProgram(QStringLiteral("opt/bin"));
        app = std::make_unique<Agent::App>(agentProgram());
        handler = std::make_unique<Agent::Handler>(app.get(), agentFolder());
        quits = std::make_unique<QSignalSpy>(app.get(), &Agent::App::Finished);
    }
    void TearDown() override
    {
        handler.reset();
        app.reset();
        AgentFixture::TearDown();
    }
    static QDateTime at(const char* text) { return QDateTime::fromString(QLatin1String(text), Qt::ISODate); }
    // The diary's last start, as the diary writes it.
    void lastStart(const QDateTime& local, const QString& program)
    {
        writeSupport(AgentControlFiles::LastLaunchFile,
                     AgentControlFiles::LastLaunchText(Date::fromQDateTime(local), program));
    }
    // One tick at a local time; true when it opened the diary.
    bool tickAt(const QDateTime& local)
    {
        setNow(local);
        // Nothing empties `opened` during a test, so an opening shows as growth, not as a list
        // with something in it.
        const qsizetype before = opened.size();
        handler->Event_Action();
        return opened.size() > before;
    }

    QString diary;
    std::unique_ptr<Agent::App> app;
    std::unique_ptr<Agent::Handler> handler;
    std::unique_ptr<QSignalSpy> quits;
};

TEST_F(HandlerTest, OpensTheDiaryOnceForEachDaysTime)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    struct Step
    {
        const char* now;
        bool opens;
        const char* why;
    };
    // The time that counts is the latest one already passed. In the second row 08:05 is still to
    // come at 03:00, so the day before's 08:05 counts, and the start at 21:00 on the evening
    // before that is too old. In the last row, going back 24 hours from today's 08:05 would give
    // 07:05, the 07:30 start would look recent enough, and nothing would open.
    const struct
    {
        const char* reminder;
        const char* lastStart;
        QList<Step> steps;
    } days[] = {
        {"launch=true;hour=08;minute=05",
         "2024-05-09T21:00:00",
         {{"2024-05-10T08:04:59", false, "before the time"},
          {"2024-05-10T08:05:00", true, "the time has come"},
          {"2024-05-10T08:05:02", false, "opened for this time already"},
          {"2024-05-10T23:59:58", false, "nothing more that day"}}},
        {"launch=true;hour=08;minute=05",
         "2024-05-08T21:00:00",
         {{"2024-05-10T03:00:00", true, "not started since the day before's time: at once"}}},
        {"launch=true;hour=08;minute=05",
         "2024-05-10T08:06:00",
         {{"2024-05-10T08:10:00", false, "started by the user after the time"}}},
        {"launch=true;hour=08;minute=05",
         "2024-05-11T09:00:00",
         {{"2024-05-10T09:00:00", false, "a start after now (the clock went back)"}}},
        // Across midnight: yesterday's time lies on the day before.
        {"launch=true;hour=00;minute=15",
         "2024-05-09T23:50:00",
         {{"2024-05-10T00:14:58", false, "started after the day before's time"},
          {"2024-05-10T00:15:00", true, "the time just after midnight"}}},
        {"minute=30;launch=true;other=1;hour=23",
         "2024-05-09T23:45:00",
         {{"2024-05-10T00:10:00", false, "any order of the parts"}, {"2024-05-10T23:30:00", true, ""}}},
        // Daylight saving begins: 02:30 does not exist that night and comes as 03:30.
        {"launch=true;hour=02;minute=30",
         "2024-03-30T03:00:00",
         {{"2024-03-31T03:29:59", false, "the skipped half hour"}, {"2024-03-31T03:30:00", true, ""}}},
        // Daylight saving ends: 02:30 comes twice, and the diary opens at the first one only.
        {"launch=true;hour=02;minute=30",
         "2024-10-26T03:00:00",
         {{"2024-10-27T02:30:00+02:00", true, "the first 02:30"},
          {"2024-10-27T02:30:00+01:00", false, "the second 02:30, an hour later"}}},
        // The day before's 08:05 lies 23 hours before today's in spring, not 24.
        {"launch=true;hour=08;minute=05",
         "2024-03-30T07:30:00",
         {{"2024-03-31T07:00:00", true, "started before the day before's time"}}},
    };
    for (const auto& day : days) {
        writeSupport(AgentControlFiles::SettingsFile, QLatin1String(day.reminder));
        lastStart(at(day.lastStart), diary);
        // Without this, the time kept from one row could decide the next. Inside a row it stays:
        // the test writes no new start after 08:05:00, yet 08:05:02 must not open again.
        handler->LastLaunchTime.reset();
        // toLocalTime() turns the two autumn steps, 00:30 and 01:30 UTC, into the same wall-clock
        // reading of 02:30, so the hour and minute alone cannot tell them apart.
        for (const Step& step : day.steps)
            EXPECT_EQ(tickAt(at(step.now).toLocalTime()), step.opens)
                << day.reminder << " / last start " << day.lastStart << " / now " << step.now << ": " << step.why;
    }
    EXPECT_EQ(quits->count(), 0);
    EXPECT_TRUE(opened.isEmpty() || opened.constFirst() == diary);
}

// LastLaunchTime is not reset between these ticks, so a start written to the file in the meantime
// must still be noticed. The start at 07:00:01 covers the day before's 08:05 but not today's, so
// the third tick opens again.
TEST_F(HandlerTest, TheDiaryStartedMeanwhileIsNotOpenedAgain)
{
    writeSupport(AgentControlFiles::SettingsFile, QStringLiteral("launch=true;hour=08;minute=05"));
    lastStart(at("2024-05-08T21:00:00"), diary);
    EXPECT_TRUE(tickAt(at("2024-05-10T07:00:00"))); // at once, before the time
    lastStart(at("2024-05-10T07:00:01"), diary);    // the diary's own start
    EXPECT_FALSE(tickAt(at("2024-05-10T07:00:02")));
    EXPECT_TRUE(tickAt(at("2024-05-10T08:05:00"))); // and again at the time
}

TEST_F(HandlerTest, SettingsDecideWhetherTheAgentGoesOn)
{
    // Old enough that the diary is due at 09:00, so a case that opens nothing is held back by its
    // settings.
    lastStart(at("2024-05-08T21:00:00"), diary);
    // The entry has to exist beforehand, or its absence at the end would prove nothing.
    AutostartEntry::write(AgentControlFiles::LoginItemName, agentProgram(), QString());
    const struct
    {
        const char* settings; // nullptr: no file
        bool quits;
        bool opens;
    } cases[] = {
        {"launch=false", false, false},                  // one part: the tick does nothing
        {"launch=true;hour=08;minute=05;", false, true}, // a trailing ";": still read by name
        {"hour=08;minute=05;note=x", false, true},       // no "launch": as if switched on
        {"launch=true;hour=;minute=", false, true},      // empty values keep the current time
        {"<folder>", false, false},                      // not read: nothing is switched off
        {"launch=false;hour=08;minute=05", true, false},
        {nullptr, true, false},
    };
    for (const auto& c : cases) {
        // The case before may have left a file or a folder at this path, and QFile::remove() does
        // not delete folders, so both are cleared. The nullptr case needs no more than this.
        QFile::remove(supportPath() + "/AgentSettings");
        QDir(supportPath() + "/AgentSettings").removeRecursively();
        if (c.settings && QLatin1String(c.settings) == QLatin1String("<folder>"))
            QDir().mkpath(supportPath() + "/AgentSettings");
        else if (c.settings)
            writeSupport(AgentControlFiles::SettingsFile, QLatin1String(c.settings));
        handler->LastLaunchTime.reset();
        // The spy keeps earlier signals: after the last case but one quits, the next would count 2
        // instead of 1.
        quits->clear();
        const bool opens = tickAt(at("2024-05-10T09:00:00"));
        EXPECT_EQ(quits->count() == 1, c.quits) << (c.settings ? c.settings : "no settings");
        EXPECT_EQ(opens, c.opens) << (c.settings ? c.settings : "no settings");
    }
    // Switched off: the agent no longer starts at login.
    EXPECT_FALSE(QFile::exists(AutostartEntry::path(AgentControlFiles::LoginItemName)));
}

TEST_F(HandlerTest, OnlyTheDiaryProgramIsOpened)
{
    writeSupport(AgentControlFiles::SettingsFile, QStringLiteral("launch=true;hour=08;minute=05"));
    const QString notExecutable = home() + "/notes/Merrowin";
    QDir().mkpath(home() + "/notes");
    write(notExecutable, "text");
    // Another name, a plain text file, a path with nothing there and a folder: the time is due for
    // each, so the refusal has to come from the program itself.
    const QString other[] = {makeProgram(QStringLiteral("bin"), QStringLiteral("evil")), notExecutable,
                             home() + "/gone/Merrowin", home() + "/opt/bin"};
    for (const QString& program : other) {
        lastStart(at("2024-05-08T21:00:00"), program);
        handler->LastLaunchTime.reset();
        EXPECT_FALSE(tickAt(at("2024-05-10T09:00:00"))) << program.toStdString();
        EXPECT_FALSE(tickAt(at("2024-05-10T09:00:02"))) << program.toStdString();
        // The log grows through the loop, so entries are picked by the program's path. The second
        // tick is refused as well but adds no line.
        EXPECT_EQ(log.filter(program).size(), 1) << "logged once: " << program.toStdString();
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(HandlerTest, QuitMarkerIsDeletedBeforeTheAgentQuits)
{
    // Present and switched on, so that the quit below comes from the marker and not from absent
    // settings.
    writeSupport(AgentControlFiles::SettingsFile, QStringLiteral("launch=true;hour=08;minute=05"));
    write(agentFolder() + "/quit", "");
    handler->Event_Action();
    EXPECT_EQ(quits->count(), 1);
    EXPECT_FALSE(QFile::exists(agentFolder() + "/quit"));
}

TEST_F(HandlerTest, RelaunchModeOpensTheDiaryAndQuits)
{
    // The agent run from the temporary folder: neither the marker nor the settings count.
    const QString temporary = QDir::tempPath() + "/MerrowinAgent";
    write(temporary, "#!/bin/sh\n");
    Agent::App relaunch(temporary);
    ASSERT_TRUE(relaunch.Event_Open());
    EXPECT_TRUE(relaunch.LaunchMainApp);
    QSignalSpy ended(&relaunch, &Agent::App::Finished);
    // In ordinary running this marker, or the settings this test never writes, would each be a
    // reason to quit; here the diary must open all the same.
    write(agentFolder() + "/quit", "");
    lastStart(at("2024-05-10T08:00:00"), diary);
    relaunch.Timer()->Event_Action();
    EXPECT_EQ(opened, QStringList{diary});
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(QFile::exists(agentFolder() + "/quit"));
}

} // namespace
