/*
 * Answers the time from a replaceable source, or from the system clock when none is set.
 */
#include "platform/WallClock.h"

#include <QMutex>
#include <QMutexLocker>

namespace WallClock {

namespace {

QMutex g_mutex;
std::function<QDateTime()> g_source;

} // namespace

QDateTime now()
{
    std::function<QDateTime()> source;
    {
        QMutexLocker lock(&g_mutex);
        // Copied so that the source runs unlocked and may call setSource.
        source = g_source;
    }
    return source ? source() : QDateTime::currentDateTime();
}

void setSource(std::function<QDateTime()> source)
{
    QMutexLocker lock(&g_mutex);
    g_source = std::move(source);
}

} // namespace WallClock
