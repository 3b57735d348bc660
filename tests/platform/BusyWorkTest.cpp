#include "platform/BusyWork.h"
#include "MerTest.h"

#include <QApplication>
#include <QProgressDialog>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <stdexcept>

namespace {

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
