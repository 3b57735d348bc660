#include <QCoreApplication>
#include <QThread>
#include <atomic>

#include "BoxReader.h"
#include "LogWatch.h"
#include "MerTest.h"
#include "WaitFor.h"
#include "platform/Dialogs.h"
#include "platform/SysLog.h"
#include "platform/UnattendedEnd.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

using Dialogs::Button;

class DialogsTest : public MerTest {};

TEST_F(DialogsTest, AnswersFromQueueAndRecordsWhatWasShown)
{
    dialogs.add(QStringLiteral("Don't Delete"));
    dialogs.add(QVariant::fromValue(Button::Action));
    EXPECT_FALSE(Dialogs::question("Delete it?", "For ever.", "Title", nullptr, "Delete", "Don't Delete"));
    EXPECT_TRUE(Dialogs::question("Again?", "", "", nullptr, "Delete", "Don't Delete"));
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].message, "Delete it?");
    EXPECT_EQ(dialogs.shown[0].explanation, "For ever.");
    EXPECT_EQ(dialogs.shown[0].buttons, (QStringList{"Delete", "Don't Delete"}));
    EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Question);
    EXPECT_EQ(dialogs.shown[0].defaultButton, "Delete");
    EXPECT_EQ(dialogs.shown[0].escapeButton, "Don't Delete");
    EXPECT_EQ(dialogs.unanswered, 0);
}

TEST_F(DialogsTest, EmptyQueueTakesDefaultsAndCounts)
{
    Dialogs::MessageBox box;
    box.message = "m";
    box.alternateCaption = "Alt";
    box.escapeButton = Button::Alternate;
    EXPECT_EQ(Dialogs::showMessageBox(box), Button::Action);
    EXPECT_TRUE(Dialogs::getSaveFileName(nullptr, "Save").isEmpty());
    EXPECT_EQ(dialogs.unanswered, 2);
    EXPECT_EQ(dialogs.shown[1].kind, "save-file");
}

TEST_F(DialogsTest, IndexAnswersAndCustomDialogs)
{
    Dialogs::MessageBox box;
    box.alternateCaption = "Quit";
    box.cancelCaption = "Cancel";
    dialogs.add(1);
    dialogs.add(2);
    EXPECT_EQ(Dialogs::showMessageBox(box), Button::Alternate);
    EXPECT_EQ(Dialogs::showMessageBox(box), Button::Cancel);
    dialogs.add(42);
    bool ran = false;
    const QVariant v = Dialogs::custom({"calendar", "Choose a Date", {}, {}, {}, Dialogs::Icon::None, false}, [&] {
        ran = true;
        return QVariant(1);
    });
    EXPECT_EQ(v.toInt(), 42);
    EXPECT_FALSE(ran);
}

TEST_F(DialogsTest, CallFromBackgroundThreadIsAnswered)
{
    dialogs.add(QStringLiteral("No"));
    bool result = true;
    QThread* t = QThread::create([&] { result = Dialogs::question("q", "", "", nullptr, "Yes", "No"); });
    t->start();
    while (!t->wait(10))
        QCoreApplication::processEvents();
    delete t;
    EXPECT_FALSE(result);
    EXPECT_EQ(dialogs.shown.size(), 1);
}

// Without an answerer a background call is run by the event loop, and gives up when its
// thread is asked to stop while the event loop is itself waiting for that thread.
TEST_F(DialogsTest, BackgroundCallDoesNotDeadlockAWaitingEventLoop)
{
    Dialogs::setAnswerer(nullptr);
    Dialogs::Shown rec;
    rec.kind = QStringLiteral("probe");

    std::atomic<bool> ran = false;
    QVariant result;
    QThread* t = QThread::create([&] {
        result = Dialogs::custom(rec, [&] {
            ran = true;
            return QVariant(42);
        });
    });
    t->start();
    while (!t->wait(10))
        QCoreApplication::processEvents();
    EXPECT_EQ(result.toInt(), 42);
    EXPECT_TRUE(ran);
    delete t;

    ran = false;
    result = QVariant(7);
    t = QThread::create([&] {
        result = Dialogs::custom(rec, [&] {
            ran = true;
            return QVariant(42);
        });
    });
    t->start();
    QThread::msleep(100);
    t->requestInterruption();
    const bool stopped = t->wait(3000);
    EXPECT_TRUE(stopped);
    while (!t->wait(10))
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    delete t;
    Dialogs::setAnswerer(&dialogs);
    EXPECT_FALSE(result.isValid());
    EXPECT_FALSE(ran);
}

// While the run ends with nobody there, nothing waits for an answer, not even for an answerer's:
// the system log tells which dialog it was and the answer taken, never its texts, each box takes
// the answer that lets the run end, and a box open when that end begins is closed with it.
TEST_F(DialogsTest, AtAnUnattendedEndNoDialogWaits)
{
    Dialogs::MessageBox quit;
    quit.title = QStringLiteral("Merrowin");
    quit.message = QStringLiteral("Your plan for Sam could not be saved. Quit anyway?");
    quit.icon = Dialogs::Icon::Question;
    quit.actionCaption = QStringLiteral("Quit");
    quit.alternateCaption = QStringLiteral("Don't Quit");
    quit.endingAnswer = Button::Action;
    {
        LogWatch log;
        UnattendedEnd::begin();
        dialogs.add(QStringLiteral("Upload"));
        EXPECT_FALSE(
            Dialogs::question("Upload the notes about Sam?", "Private", "Merrowin", nullptr, "Upload", "Don't Upload"));
        EXPECT_EQ(Dialogs::showMessageBox(quit), Button::Action);
        Dialogs::MessageBox full;
        full.message = QStringLiteral("database or disk is full");
        full.icon = Dialogs::Icon::Stop;
        full.cancelCaption = QStringLiteral("Cancel");
        EXPECT_EQ(Dialogs::showMessageBox(full), Button::Cancel);
        EXPECT_TRUE(Dialogs::getExistingDirectory(nullptr, QStringLiteral("Choose a Folder")).isEmpty());
        EXPECT_FALSE(Dialogs::custom({"calendar", "Choose a Date", {}, {}, {}, Dialogs::Icon::None, false}, [] {
                         return QVariant(1);
                     }).isValid());
        UnattendedEnd::reset();
        EXPECT_TRUE(dialogs.shown.isEmpty());
        EXPECT_EQ(log.entries,
                  (QStringList{"*** Merrowin: not shown, as the program ends with nobody to answer: message box "
                               "(question, title \"Merrowin\", buttons \"Upload\", \"Don't Upload\"); the answer "
                               "taken: \"Don't Upload\" ***",
                               "*** Merrowin: not shown, as the program ends with nobody to answer: message box "
                               "(question, title \"Merrowin\", buttons \"Quit\", \"Don't Quit\"); the answer taken: "
                               "\"Quit\" ***",
                               "*** Merrowin: not shown, as the program ends with nobody to answer: message box (stop, "
                               "buttons \"OK\", \"Cancel\"); the answer taken: \"Cancel\" ***",
                               "*** Merrowin: not shown, as the program ends with nobody to answer: folder dialog "
                               "(title \"Choose a Folder\"); it was cancelled ***",
                               "*** Merrowin: not shown, as the program ends with nobody to answer: calendar dialog "
                               "(title \"Choose a Date\"); it was cancelled ***"}));
    }

    // The real box and the real folder dialog, each open when the end begins, are closed and
    // logged as the others are.
    Dialogs::setAnswerer(nullptr);
    LogWatch log;
    const auto endOnceOpen = [](QObject* guard) {
        auto* poll = new QTimer(guard);
        QObject::connect(poll, &QTimer::timeout, guard, [poll] {
            if (QApplication::activeModalWidget()) {
                poll->stop();
                UnattendedEnd::begin();
            }
        });
        poll->start(10);
        // Only a dialog that stays open past any wait is closed by the test itself.
        QTimer::singleShot(WaitFor::LimitMs, guard, [] {
            if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                open->done(0);
        });
    };
    {
        QObject guard;
        endOnceOpen(&guard);
        EXPECT_EQ(Dialogs::showMessageBox(quit), Button::Action);
        UnattendedEnd::reset();
    }
    {
        QObject guard;
        endOnceOpen(&guard);
        EXPECT_TRUE(Dialogs::getExistingDirectory(nullptr, QStringLiteral("Choose a Folder"), home()).isEmpty());
        UnattendedEnd::reset();
    }
    Dialogs::setAnswerer(&dialogs);
    EXPECT_EQ(log.entries, (QStringList{"*** Merrowin: closed, as the program ends with nobody to answer: message box "
                                        "(question, title \"Merrowin\", buttons \"Quit\", \"Don't Quit\"); the "
                                        "answer taken: \"Quit\" ***",
                                        "*** Merrowin: closed, as the program ends with nobody to answer: folder "
                                        "dialog (title \"Choose a Folder\"); it was cancelled ***"}));
}

namespace {

// Runs in a child process: the application object becomes a core one, as in the agent.
[[noreturn]] void askWithoutWidgets()
{
    Dialogs::setAnswerer(nullptr);
    // The test program's application object lives in main(); this child ends before main does.
    QCoreApplication::instance()->~QCoreApplication();
    static int argc = 1;
    static char name[] = "MerrowinAgent";
    static char* argv[] = {name, nullptr};
    QCoreApplication core(argc, argv);
    QStringList logged;
    SysLog::setObserver([&logged](int, const QString& text) { logged << text; });
    Dialogs::message(QStringLiteral("Merrowin could not create its support folder:"), QStringLiteral("/x"));
    const bool asked = Dialogs::question("Quit?", "", "", nullptr, "Quit", "Don't Quit");
    const QString file = Dialogs::getOpenFileName(nullptr, QStringLiteral("Open"));
    const bool ok = !asked && file.isEmpty() && logged.size() == 3 &&
                    logged.first() == "Merrowin could not create its support folder:\n/x";
    std::_Exit(ok ? 0 : 3);
}

} // namespace

// A program without widgets (the agent runs a QCoreApplication) never creates a dialog: Qt would
// abort it. Its messages go to the system log and its questions take the cancelling answer.
TEST_F(DialogsTest, ProgramWithoutWidgetsLogsInsteadOfShowing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(askWithoutWidgets(), ::testing::ExitedWithCode(0), "");
}

// A box given no parent comes over the window the user works in, not at the screen's middle, and
// Return and Escape press on it the buttons its record names: the question form's action and its
// other answer, and for a box that keeps by default, its keeping answer for both.
TEST_F(DialogsTest, ABoxWithoutAParentComesOverTheActiveWindowAndTheKeysAnswerIt)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Merrowin"));
    const QRect area = window.screen()->availableGeometry();
    window.setGeometry(area.left(), area.top(), area.width() / 2, area.height() / 2);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::qWait(0);

    Dialogs::MessageBox quit;
    quit.title = QStringLiteral("Merrowin");
    quit.message = QStringLiteral("Your plan could not be saved. Do you want to quit anyway?");
    quit.icon = Dialogs::Icon::Question;
    quit.actionCaption = QStringLiteral("Quit");
    quit.alternateCaption = QStringLiteral("Don't Quit");
    quit.defaultButton = 1;
    quit.escapeButton = Button::Alternate;
    const struct
    {
        Qt::Key key;
        bool question; // Dialogs::question, else the box above
        Button pressed;
    } rows[] = {
        {Qt::Key_Return, true, Button::Action},
        {Qt::Key_Escape, true, Button::Alternate},
        {Qt::Key_Return, false, Button::Alternate},
        {Qt::Key_Escape, false, Button::Alternate},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.key == Qt::Key_Return ? "Return" : "Escape") + (r.question ? " question" : " box"));
        dialogs.add(Dialogs::Answerer::forReal());
        QRect at;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QMessageBox*>(w) && w->isVisible() && w->windowHandle()->isExposed())
                    at = w->geometry();
        });
        watch.start(5);
        Button answer = Button::Cancel;
        {
            BoxReader reader(r.key);
            if (r.question)
                answer = Dialogs::question(QStringLiteral("Do you want to remove the line you selected?"), QString(),
                                           QStringLiteral("Merrowin"), nullptr, QStringLiteral("Remove"),
                                           QStringLiteral("Don't Remove"))
                             ? Button::Action
                             : Button::Alternate;
            else
                answer = Dialogs::showMessageBox(quit);
            EXPECT_EQ(reader.blocked, QStringList{});
            EXPECT_EQ(reader.answered.size(), 1);
        }
        EXPECT_EQ(answer, r.pressed);
        ASSERT_FALSE(at.isNull());
        // As Qt centres a dialog over its parent: within what it adds for a frame it guesses.
        EXPECT_LE((at.center() - window.geometry().center()).manhattanLength(), 50)
            << "at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
    }
    EXPECT_TRUE(dialogs.answers.isEmpty());
    ASSERT_EQ(dialogs.shown.size(), 4);
    EXPECT_EQ(dialogs.shown[0].escapeButton, "Don't Remove");
    EXPECT_EQ(dialogs.shown[2].defaultButton, "Don't Quit");
}
