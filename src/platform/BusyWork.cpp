#include "platform/BusyWork.h"

#include "platform/Dialogs.h"
#include "platform/UnattendedEnd.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <exception>

namespace BusyWork {

void run(const QString& text, const std::function<void()>& work, QWidget* parent)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    QProgressDialog progress(text, QString(), 0, 0, parent);
    progress.setWindowTitle(QStringLiteral("Merrowin"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Shown by the timer below alone: the dialog's own timer would show it whatever is open.
    progress.reset();
    progress.hide();
    // A dialog that the work (or anything else meanwhile) opens would sit under the busy window,
    // which is modal, and no key or click would reach it: the busy window steps aside while one
    // is open, and comes back when the last has closed and the work goes on. Dialogs open before
    // the work began are those the work runs under.
    const int under = Dialogs::onScreen()->open();
    bool due = false;
    const auto follow = [&] {
        const bool wanted = due && Dialogs::onScreen()->open() <= under;
        if (wanted != progress.isVisible())
            progress.setVisible(wanted);
    };
    QObject::connect(Dialogs::onScreen(), &Dialogs::OnScreen::changed, &progress, follow);
    QTimer::singleShot(ShowAfterMs, &progress, [&] {
        due = true;
        follow();
    });
    // The window in front goes back to the front once the busy window has gone: a window system
    // (or none) that activates no other window in its place would leave the keyboard's shortcuts
    // with no window.
    const QPointer<QWidget> active = QApplication::activeWindow();
    runTicking(work, {});
    const bool shown = progress.isVisible();
    progress.hide();
    if (shown && active && active->isVisible() && !QApplication::activeWindow())
        active->activateWindow();
}

void runTicking(const std::function<void()>& work, const std::function<void()>& tick, int tickMs)
{
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        work();
        return;
    }
    // Messages of the work go to the caller's collector; anything shown on this thread while it
    // waits is nobody's business of the work's, so it is shown as usual.
    Dialogs::Collector* collector = Dialogs::Collector::makeCurrent(nullptr);
    std::exception_ptr failure;
    QThread* thread = QThread::create([&] {
        Dialogs::Collector::makeCurrent(collector);
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        Dialogs::Collector::makeCurrent(nullptr);
    });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer ticker;
    if (tick) {
        QObject::connect(&ticker, &QTimer::timeout, &loop, tick);
        ticker.start(tickMs);
    }
    thread->start();
    // At an unattended end the work is waited for without the event loop: no handler runs meanwhile,
    // and a question of the work's that the event loop has not taken up is given up.
    if (UnattendedEnd::endsLoop(loop))
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (UnattendedEnd::active())
        thread->requestInterruption();
    thread->wait();
    delete thread;
    Dialogs::Collector::makeCurrent(collector);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace BusyWork
