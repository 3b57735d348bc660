/*
 * Replaces the sleep of SQLite's "unix" VFS by a callback, so that lock waits pass without real
 * sleeping, and offers a connection that holds an exclusive transaction. sleepOnWait() adds up the
 * waits in globals that each new LockWaits resets. HeldDiary asks for "unix" by name, so its own
 * waits really sleep and are not counted.
 */
#include "LockWaits.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <sqlite3.h>

namespace {

std::mutex g_mutex;
std::function<void()> g_onWait;
std::atomic<int> g_count{0};
std::atomic<long long> g_waitedUs{0};
std::atomic<bool> g_onTheEventLoop{false};
// Callbacks under way on other threads: the end of a LockWaits waits for them, since what they
// use may end with it.
std::atomic<int> g_inFlight{0};
sqlite3_vfs g_vfs;

int sleepOnWait(sqlite3_vfs*, int microseconds)
{
    std::function<void()> onWait;
    {
        // Copying the callback and raising g_inFlight under one lock means that ~LockWaits either
        // clears the callback first or sees the call and waits for it.
        const std::lock_guard<std::mutex> lock(g_mutex);
        onWait = g_onWait;
        if (onWait)
            ++g_inFlight;
    }
    ++g_count;
    g_waitedUs += microseconds;
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        g_onTheEventLoop = true;
    if (onWait) {
        onWait();
        // The copy goes before the count falls, since what it captured may end with the LockWaits.
        onWait = nullptr;
        --g_inFlight;
    }
    return microseconds;
}

} // namespace

LockWaits::LockWaits(std::function<void()> onWait)
{
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_onWait = std::move(onWait);
    }
    g_count = 0;
    g_waitedUs = 0;
    g_onTheEventLoop = false;
    sqlite3_initialize();
    sqlite3_vfs* real = sqlite3_vfs_find("unix");
    if (!real)
        std::abort();
    g_vfs = *real; // the real layer's functions and data; only the sleep differs
    g_vfs.zName = "merrowin-test-lock-waits";
    g_vfs.pNext = nullptr;
    g_vfs.xSleep = sleepOnWait;
    sqlite3_vfs_register(&g_vfs, 1);
}

LockWaits::~LockWaits()
{
    sqlite3_vfs_unregister(&g_vfs);
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_onWait = nullptr;
    }
    // The callback must not destroy its own LockWaits: the count would never reach 0 here.
    while (g_inFlight > 0)
        std::this_thread::yield();
}

int LockWaits::count() const
{
    return g_count;
}

int LockWaits::waitedMs() const
{
    return int(g_waitedUs / 1000);
}

HeldDiary::HeldDiary(const QString& file, int waitMs)
{
    if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, "unix") != SQLITE_OK ||
        sqlite3_busy_timeout(m_db, waitMs) != SQLITE_OK ||
        sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle to close; closing null does nothing.
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

HeldDiary::~HeldDiary()
{
    release();
}

void HeldDiary::release()
{
    if (!m_db)
        return;
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
    m_db = nullptr;
}

bool LockWaits::waitedOnTheEventLoop() const
{
    return g_onTheEventLoop;
}
