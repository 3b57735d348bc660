#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <ctime>

// Sets the process's time zone (TZ) for the life of the object and puts the previous one back
// when it ends, also when an assertion leaves the test early.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const QByteArray& zone) : m_hadZone(qEnvironmentVariableIsSet("TZ")), m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_hadZone)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    // Zones with daylight saving in both halves of the world, and one without.
    static QList<QByteArray> testZones() { return {"Europe/Berlin", "Australia/Sydney", "America/New_York", "UTC"}; }

private:
    bool m_hadZone;
    QByteArray m_saved;
};
