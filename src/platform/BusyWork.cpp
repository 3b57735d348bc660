#include "platform/BusyWork.h"

#include "platform/Dialogs.h"
#include "platform/UnattendedEnd.h"

#include <QApplication>
#include <QEventLoop>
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
    progress.setMinimumDuration(ShowAfterMs);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.hide();
    QTimer::singleShot(ShowAfterMs, &progress, [&progress] { progress.show(); });
    runTicking(work, {});
    progress.hide();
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
