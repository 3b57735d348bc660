/*
 * Holds the flags of an unattended end and spreads the news of it. begin() sets the active flag,
 * arms the detached last-resort thread and emits a signal that quits the loops registered through
 * endsLoop. Arming alone, as a signal handler does, leaves active() false but makes asked() true.
 * The thread sleeps on a semaphore until armed, then counts down and ends the process.
 */
#include "platform/UnattendedEnd.h"

#include "platform/SysLog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace UnattendedEnd {

namespace {
std::atomic<bool> g_active{false};
std::atomic<bool> g_asked{false};

// The last resort's thread waits on this until the end is armed.
sem_t g_armed;
std::atomic<bool> g_lastResortMade{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read and set in a signal handler");

void endAtLastResort(int ms)
{
    while (sem_wait(&g_armed) != 0 && errno == EINTR) {
    }
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += ms / 1000;
    until.tv_nsec += long(ms % 1000) * 1000000L;
    // Keeps tv_nsec below one second, as clock_nanosleep requires: with ms 1500 and a clock at
    // 10.7 s, 11 s plus 1200000000 ns becomes 12 s plus 200000000 ns.
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    SysLog::write(SysLog::LevelNotice,
                  QStringLiteral("*** Merrowin: the program was still running %1 s after it was asked to end; it "
                                 "ends at once ***")
                      .arg(ms / 1000));
    ::_exit(1);
}
} // namespace

void prepareLastResort(int ms)
{
    if (g_lastResortMade.load() || sem_init(&g_armed, 0, 0) != 0)
        return;
    // The thread takes no signal: they go to the program's own threads, as before.
    sigset_t all;
    sigset_t kept;
    // A new thread inherits its creator's signal mask, so everything is blocked just around the
    // creation and the old mask is restored after it.
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &kept);
    std::thread(endAtLastResort, ms).detach();
    pthread_sigmask(SIG_SETMASK, &kept, nullptr);
    // Set last, so that armLastResort posts the semaphore only once it is initialised.
    g_lastResortMade = true;
}

void armLastResort()
{
    g_asked = true;
    if (g_lastResortMade.load())
        sem_post(&g_armed);
}

bool active()
{
    return g_active;
}

bool asked()
{
    return g_asked || g_active;
}

void begin()
{
    if (g_active.exchange(true))
        return;
    armLastResort();
    Q_EMIT notice()->began();
}

void reset()
{
    g_active = false;
    g_asked = false;
}

bool endsLoop(QEventLoop& loop)
{
    // Connected before the flag is read: a beginning in between still reaches the loop.
    QObject::connect(notice(), &Notice::began, &loop, &QEventLoop::quit);
    return !active();
}

Notice* notice()
{
    static Notice* board = [] {
        auto* made = new Notice;
        if (QCoreApplication* app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return board;
}

} // namespace UnattendedEnd
