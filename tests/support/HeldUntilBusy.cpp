/*
 * Keeps a diary locked through a HeldDiary while other work waits for it, and lets go once the
 * progress dialog has been seen and the waits have lasted long enough. LockWaits calls onWait() on
 * the waiting thread; the first such call off the window's thread starts the m_look timer and
 * blocks on m_seen until the timer finds the dialog. m_mutex guards m_other.
 */
#include "HeldUntilBusy.h"

#include "database/DiaryFile.h"

#include <QApplication>
#include <QProgressDialog>
#include <QThread>
#include <QWidget>

#include <cstring>
#include <pthread.h>

HeldUntilBusy::HeldUntilBusy(const QString& file, const QString& text, int letGoAfterMs)
    : m_file(file), m_text(text), m_letGoAfterMs(letGoAfterMs)
{
    m_look.setInterval(10);
    QObject::connect(&m_look, &QTimer::timeout, [this] {
        ++m_ticks;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* busy = qobject_cast<QProgressDialog*>(w);
                busy && busy->isVisible() && busy->labelText() == m_text && !m_busyShown.exchange(true))
                m_seen.release();
    });
    m_waits = std::make_unique<LockWaits>([this] { onWait(); });
}

// LockWaits ends before the members go, as its destructor waits for onWait() calls still running
// on other threads.
HeldUntilBusy::~HeldUntilBusy()
{
    m_look.stop();
    m_waits.reset();
    release();
}

bool HeldUntilBusy::hold()
{
    // Made outside the mutex, since taking the diary may wait for seconds.
    auto other = std::make_unique<HeldDiary>(m_file);
    const bool held = other->held();
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_other = std::move(other);
    return held;
}

void HeldUntilBusy::release()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_other.reset();
}

bool HeldUntilBusy::stillHeld() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_other && m_other->held();
}

void HeldUntilBusy::onWait()
{
    // The check of the diary that runs ahead of the next backup waits for the hold as it may: it
    // is no work of the user's.
    char name[32] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) == 0 &&
        std::strcmp(name, DiaryFile::kCheckAheadThread) == 0)
        return;
    if (QThread::currentThread() == qApp->thread()) {
        m_onTheWindowsThread = true;
    } else if (!m_looked.exchange(true)) {
        // A QTimer must be started on its own thread, hence the queued call.
        QMetaObject::invokeMethod(&m_look, qOverload<>(&QTimer::start), Qt::QueuedConnection);
        // Only ends a wait for a window that never comes.
        m_seen.tryAcquire(1, 60000);
    }
    if (m_onTheWindowsThread || (m_letGoAfterMs >= 0 && m_busyShown && m_waits && m_waits->waitedMs() > m_letGoAfterMs))
        release();
}
