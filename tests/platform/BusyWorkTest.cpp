#include "platform/BusyWork.h"
#include "MerTest.h"

#include <QApplication>
#include <QProgressDialog>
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
    QTimer probe;
    probe.setSingleShot(true);
    QObject::connect(&probe, &QTimer::timeout, [&seen] {
        if (QProgressDialog* p = shownProgress())
            seen = p->labelText();
    });
    probe.start(BusyWork::ShowAfterMs + 400);
    BusyWork::run(QStringLiteral("Updating your diary."), [&workThread] {
        workThread = QThread::currentThread();
        QThread::msleep(BusyWork::ShowAfterMs + 900);
    });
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
