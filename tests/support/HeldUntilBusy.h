#pragma once

#include "LockWaits.h"

#include <QSemaphore>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>

// Another program's hold on a diary, for work that is to wait for it behind the busy window. From
// hold() on, the hold lasts until the busy window that shows `text` is up and the waits for the
// diary (as SQLite counts them, see LockWaits) have passed `letGoAfterMs`; with -1 it lasts beyond
// the work, until release(). A connection that waits for it on the window's thread, where the wait
// freezes the windows, has it let go at once, so that such a fault fails the test rather than
// hanging it. The waits end at once, as LockWaits ends them. While the hold lasts, a timer of the
// window's thread looks for the busy window: its turns show that the event loop went on.
class HeldUntilBusy
{
public:
    HeldUntilBusy(const QString& file, const QString& text, int letGoAfterMs = 0);
    ~HeldUntilBusy();
    HeldUntilBusy(const HeldUntilBusy&) = delete;
    HeldUntilBusy& operator=(const HeldUntilBusy&) = delete;

    // Takes the diary, from any thread; false when it could not be taken.
    bool hold();
    void release();
    bool stillHeld() const;

    bool busyShown() const { return m_busyShown; }
    bool waitedOnTheWindowsThread() const { return m_onTheWindowsThread; }
    // How many times the window thread's timer ran while the work waited.
    int ticks() const { return m_ticks; }
    int waits() const { return m_waits ? m_waits->count() : 0; }

private:
    void onWait();

    const QString m_file;
    const QString m_text;
    const int m_letGoAfterMs;
    mutable std::mutex m_mutex;
    std::unique_ptr<HeldDiary> m_other;
    std::unique_ptr<LockWaits> m_waits;
    QTimer m_look;
    QSemaphore m_seen;
    std::atomic<bool> m_busyShown{false};
    std::atomic<bool> m_looked{false};
    std::atomic<bool> m_onTheWindowsThread{false};
    std::atomic<int> m_ticks{0};
};
