#include "platform/Clock.h"

#include <QMutex>
#include <QMutexLocker>

namespace Clock {

namespace {

QMutex g_mutex;
Source g_source;

const QDateTime& epoch1904()
{
    static const QDateTime e(QDate(1904, 1, 1), QTime(0, 0, 0), Qt::UTC);
    return e;
}

} // namespace

QDateTime currentDateTime()
{
    {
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

} // namespace Clock
