#include "platform/BusyWork.h"
#include "BoxReader.h"
#include "MerTest.h"
#include "WaitFor.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <stdexcept>

namespace {

// The busy window of BusyWork::run, shown or not.
QProgressDialog* busyWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(w))
            return p;
    return nullptr;
}

QProgressDialog* shownProgress()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

} // namespace

class BusyWorkTest : public MerTest
{
};

// Slow work runs off the event loop's thread, which goes on (timers fire, windows paint) and
// shows a busy window with the text until the work is done.
TEST_F(BusyWorkTest, SlowWorkShowsThatItIsWorking)
{
    QThread* workThread = nullptr;
    QString seen;
    // The work lasts until the event loop's thread has seen the busy window (or a minute, so a
    // window that never shows fails the test rather than hanging it).
    QSemaphore shown;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (QProgressDialog* p = shownProgress(); p && seen.isEmpty()) {
            seen = p->labelText();
            shown.release();
        }
    });
    probe.start(20);
    BusyWork::run(QStringLiteral("Updating your diary."), [&workThread, &shown] {
        workThread = QThread::currentThread();
        shown.tryAcquire(1, 60000);
    });
    probe.stop();
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(seen, "Updating your diary.");
    EXPECT_EQ(shownProgress(), nullptr);

    // Messages of the work reach the caller's collector; an exception reaches the caller.
    Dialogs::Collector collected;
    BusyWork::run(QStringLiteral("x"), [] { Dialogs::message(QStringLiteral("from the work")); });
    EXPECT_EQ(collected.texts(), QStringList({"from the work"}));
    EXPECT_THROW(BusyWork::run(QStringLiteral("x"), [] { throw std::runtime_error("failed"); }), std::runtime_error);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// A box that the work shows at once (no collector, no answerer) stays on screen until the user
// answers it, however long that takes: no busy window comes over it in the meantime, and a key on
// the box answers it. A busy window of the work's own shows again once the box has gone while the
// work goes on; a modal progress window that the caller showed before the work stays below the box.
TEST_F(BusyWorkTest, ABoxOfTheWorkCanBeAnsweredWhileTheWorkWaits)
{
    Dialogs::setAnswerer(nullptr);
    const auto answerer = qScopeGuard([this] { Dialogs::setAnswerer(&dialogs); });
    QDialog progressWindow;
    progressWindow.setWindowModality(Qt::ApplicationModal);
    const struct
    {
        const char* name;
        bool ticking;
        bool late; // the box answered only after the busy window's own show timer has had its turn
    } cases[] = {{"BusyWork::run", false, false},
                 {"BusyWork::run, the box answered after the busy window's own show time", false, true},
                 {"BusyWork::runTicking under a modal progress window", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A progress dialog shows itself once its minimum duration has passed since it was made,
        // unless told not to. The box comes after the busy window was made, so once that time has
        // passed since the box was seen, the dialog's own timer is due, and by the next look after
        // that it has had its turn, since a timer due earlier fires before a later one.
        QElapsedTimer sinceBox;
        int looksAfter = 0;
        BoxReader reader;
        if (c.late)
            reader.answerOnceAlso = [&] {
                const QProgressDialog* busy = busyWindow();
                if (!busy)
                    return false;
                if (!sinceBox.isValid())
                    sinceBox.start();
                return sinceBox.elapsed() > busy->minimumDuration() && ++looksAfter >= 2;
            };
        // Once the box has gone, the work lasts until its busy window is seen again.
        QSemaphore busyAgain;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const bool gone = !reader.answered.isEmpty() || !reader.blocked.isEmpty();
            if (gone && shownProgress() && busyAgain.available() == 0)
                busyAgain.release();
        });
        probe.start(10);
        bool sawBusyAgain = false;
        const auto work = [&] {
            Dialogs::message(QStringLiteral("From the work"));
            if (!c.ticking)
                sawBusyAgain = busyAgain.tryAcquire(1, WaitFor::LimitMs);
        };
        if (c.ticking) {
            progressWindow.show();
            BusyWork::runTicking(work, {});
            progressWindow.hide();
        } else {
            BusyWork::run(QStringLiteral("Working."), work);
        }
        probe.stop();
        EXPECT_EQ(reader.answered, QStringList({"From the work"}));
        EXPECT_EQ(reader.blocked, QStringList());
        EXPECT_EQ(reader.covered, QStringList());
        EXPECT_EQ(sawBusyAgain, !c.ticking);
        EXPECT_EQ(shownProgress(), nullptr);
    }
}
