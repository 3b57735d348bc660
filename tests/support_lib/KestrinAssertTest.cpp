/*
 * Tests the four KestrinAssert reporting calls, which react only to a false condition that isn't
 * suppressed and then write a log entry, show a box with Continue and Quit, or both. The fixture
 * catches the outcomes in three places: boxes in dialogs, log entries in logs and quit requests in
 * quitCodes, so pressing Quit does not end the test program. The last test uses a real box and a
 * worker thread instead of queued answers.
 */
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include "MerTest.h"
#include "platform/SysLog.h"
#include "support/KestrinAssert.h"

namespace {

using Op = void (*)(bool, const QString&, const QString&, const QString&, bool);

struct NamedOp
{
    const char* name;
    Op op;
};

// All four share one signature, so one loop can run the same cases through them.
const NamedOp kOps[] = {{"Assert", KestrinAssert::Assert},
                        {"OutputLog", KestrinAssert::OutputLog},
                        {"LogAndAssert", KestrinAssert::LogAndAssert},
                        {"LogOrAssert", KestrinAssert::LogOrAssert}};

const QString kIntro = QStringLiteral("An unknown error occured, please send the screenshot of this dialog to the "
                                      "developer. You can ignore it by clicking Continue, but we suggest you quit it "
                                      "ASAP.");

class KestrinAssertTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        // The handlers capture this fixture, and the observer reads dialogs, so the base SetUp
        // runs first.
        SysLog::setObserver([this](int level, const QString& text) {
            logs.append({level, text, int(dialogs.shown.size())});
        });
        KestrinAssert::setQuitHandler([this](int code) { quitCodes.append(code); });
    }
    void TearDown() override
    {
        // Removed before the fixture is destroyed, since both handlers hold a pointer to it.
        SysLog::setObserver(nullptr);
        KestrinAssert::setQuitHandler(nullptr);
        MerTest::TearDown();
    }

    struct Entry
    {
        int level;
        QString text;
        int dialogsBefore; // how many dialogs had been shown when the entry was written
    };
    QList<Entry> logs;
    QList<int> quitCodes;
};

// Builds the expected entry. An empty location, position or description still keeps its label and
// line.
QString logEntry(const QString& location, const QString& position, const QString& description)
{
    // The header names the running program, so the expectation holds whatever the test binary is
    // called.
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QStringLiteral("\n******** ") + exe + QStringLiteral(" ********\nLocation: ") + location +
           QStringLiteral("\nPosition: ") + position + QStringLiteral("\nDescription: ") + description +
           QStringLiteral("\n****************************************");
}

} // namespace

TEST_F(KestrinAssertTest, NothingHappensWhenConditionHoldsOrReportIsSuppressed)
{
    struct Case
    {
        bool condition;
        bool suppress;
    };
    // The fourth combination, condition false and not suppressed, is left out because it is the
    // one that reports. Twelve calls run in all, and none may leave a trace.
    for (const NamedOp& op : kOps)
        for (const Case c : {Case{true, false}, Case{true, true}, Case{false, true}}) {
            op.op(c.condition, QStringLiteral("Loc"), QStringLiteral("Pos"), QStringLiteral("Desc"), c.suppress);
            EXPECT_TRUE(dialogs.shown.isEmpty()) << op.name << " " << c.condition << c.suppress;
            EXPECT_TRUE(logs.isEmpty()) << op.name << " " << c.condition << c.suppress;
        }
    EXPECT_TRUE(quitCodes.isEmpty());
}

TEST_F(KestrinAssertTest, AssertShowsTheFailedAssertBoxAndContinueReturns)
{
    // Queued before the call, because Assert does not return until the box has its answer.
    dialogs.add(QStringLiteral("Continue"));
    KestrinAssert::Assert(false, QStringLiteral("Window_main.FillPreviousRecord"), QStringLiteral("Insert new record"),
                          QStringLiteral("Failed to save data."), false);

    ASSERT_EQ(dialogs.shown.size(), 1);
    const Dialogs::Shown box = dialogs.last();
    EXPECT_EQ(box.kind, QStringLiteral("message"));
    EXPECT_EQ(box.title, QStringLiteral("Failed Assert"));
    EXPECT_EQ(box.message, QStringLiteral("Failed Assert"));
    EXPECT_EQ(box.icon, Dialogs::Icon::Caution);
    EXPECT_EQ(box.buttons, QStringList({QStringLiteral("Continue"), QStringLiteral("Quit")}));
    EXPECT_EQ(box.explanation, kIntro + QStringLiteral("\n\nLocation: Window_main.FillPreviousRecord\n"
                                                       "Position: Insert new record\n"
                                                       "Description: Failed to save data."));
    EXPECT_TRUE(quitCodes.isEmpty());
    EXPECT_TRUE(logs.isEmpty());
}

TEST_F(KestrinAssertTest, QuitAsksTheApplicationToQuitWithCodeZero)
{
    dialogs.add(QStringLiteral("Quit"));
    KestrinAssert::Assert(false, QStringLiteral("L"), QString(), QStringLiteral("D"), false);
    // The handler only records the code, so the call returns and the test can go on after Quit.
    EXPECT_EQ(quitCodes, QList<int>({0}));
}

TEST_F(KestrinAssertTest, OutputLogWritesOneFramedEntryAtLevel1003AndShowsNothing)
{
    KestrinAssert::OutputLog(false, QStringLiteral("Window_charts.PbnToday.Action"), QString(),
                             QStringLiteral("Line one.\nLine two."), false);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0].level, 1003);
    EXPECT_EQ(logs[0].text,
              logEntry(QStringLiteral("Window_charts.PbnToday.Action"), QString(), "Line one.\nLine two."));
    EXPECT_TRUE(logs[0].text.contains(QStringLiteral("\nPosition: \nDescription: ")));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(KestrinAssertTest, LogAndAssertLogsBeforeTheBoxAndTheCallerGoesOn)
{
    dialogs.add(QStringLiteral("Continue"));
    KestrinAssert::LogAndAssert(false, QString(), QStringLiteral("f=Nil"), QStringLiteral("Two\nlines"), false);
    ASSERT_EQ(logs.size(), 1);
    // No box had been shown when the entry was written, so the log is complete even if the user
    // quits from the box.
    EXPECT_EQ(logs[0].dialogsBefore, 0);
    EXPECT_EQ(logs[0].text, logEntry(QString(), QStringLiteral("f=Nil"), QStringLiteral("Two\nlines")));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.last().explanation.endsWith(
        QStringLiteral("\n\nLocation: \nPosition: f=Nil\nDescription: Two\nlines")));
    EXPECT_TRUE(quitCodes.isEmpty());
}

TEST_F(KestrinAssertTest, LogOrAssertShowsTheBoxWithoutALogEntry)
{
    dialogs.add(QStringLiteral("Quit"));
    KestrinAssert::LogOrAssert(false, QStringLiteral("L"), QStringLiteral("P"), QStringLiteral("D"), false);
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(logs.isEmpty());
    EXPECT_EQ(quitCodes, QList<int>({0}));
}

// From a background thread the real box is shown by the event loop and the thread waits.
TEST_F(KestrinAssertTest, BackgroundThreadWaitsForTheRealBoxOnTheEventLoop)
{
    // With no answerer the worker's call opens a real QMessageBox, which the timer on this thread
    // answers.
    Dialogs::setAnswerer(nullptr);
    QStringList seenButtons;
    QString seenTitle;
    bool shownOnEventLoop = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Widgets belong to the application's thread; a box created by the worker would carry the
        // worker's thread here.
        shownOnEventLoop = box->thread() == qApp->thread();
        seenTitle = box->windowTitle();
        // Texts are gathered before the click closes the box.
        for (QAbstractButton* b : box->buttons())
            seenButtons << b->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("Quit"))
                b->click();
    });
    poll.start();

    // The assert runs on a pool thread so that this thread stays free to run the event loop that
    // shows the box.
    QFuture<void> done = QtConcurrent::run(
        [] { KestrinAssert::Assert(false, QStringLiteral("ThreadCheck.Run"), QString(), QStringLiteral("D"), false); });
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    // Connected before setFuture, or a call that finished early could end without the loop being
    // told.
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(done);
    // If the worker never gets its answer, the loop ends after 20 seconds and the isFinished check
    // fails instead of the test hanging.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    poll.stop();
    Dialogs::setAnswerer(&dialogs);

    ASSERT_TRUE(done.isFinished());
    EXPECT_TRUE(shownOnEventLoop);
    EXPECT_EQ(seenTitle, QStringLiteral("Failed Assert"));
    EXPECT_TRUE(seenButtons.contains(QStringLiteral("Continue")));
    EXPECT_TRUE(seenButtons.contains(QStringLiteral("Quit")));
    EXPECT_EQ(quitCodes, QList<int>({0}));
}
