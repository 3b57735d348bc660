/*
 * Gives the time of day and a steady nanosecond count, each from a replaceable source or else from
 * the system, and converts dates to and from seconds since 1904. One mutex guards both sources.
 */
#include "platform/Clock.h"

#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <chrono>

namespace Clock {

namespace {

QMutex g_mutex;
Source g_source;
MonotonicSource g_monotonic;
std::atomic<bool> g_monotonicReplaced{false};

const QDateTime& epoch1904()
{
    static const QDateTime e(QDate(1904, 1, 1), QTime(0, 0, 0), Qt::UTC);
    return e;
}

} // namespace

QDateTime currentDateTime()
{
    {
        // The source is called with the non-recursive mutex held, so it must not read or replace
        // the clock itself.
        QMutexLocker lock(&g_mutex);
        if (g_source)
            return g_source().toLocalTime();
    }
    return QDateTime::currentDateTime();
}

Date Now()
{
    return Date::fromQDateTime(currentDateTime());
}

// Noon UTC on 1904-01-02 gives 129600; moments before 1904 give negative counts.
qint64 MomentSeconds(const Date& date)
{
    return epoch1904().secsTo(date.toUtc());
}

Date FromMomentSeconds(qint64 seconds)
{
    return Date::fromQDateTime(epoch1904().addSecs(seconds).toLocalTime());
}

void setSource(Source source)
{
    QMutexLocker lock(&g_mutex);
    g_source = std::move(source);
}

qint64 monotonicNs()
{
    // The flag spares the usual call the mutex. The source is tested again under the lock because
    // it may be taken away in between.
    if (g_monotonicReplaced.load(std::memory_order_acquire)) {
        QMutexLocker lock(&g_mutex);
        if (g_monotonic)
            return g_monotonic();
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void setMonotonicSource(MonotonicSource source)
{
    QMutexLocker lock(&g_mutex);
    g_monotonic = std::move(source);
    g_monotonicReplaced.store(bool(g_monotonic), std::memory_order_release);
}

} // namespace Clock
