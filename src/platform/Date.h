#pragma once

#include <QDateTime>
#include <QString>

// A calendar date and time of day with its own time-zone offset.
//
// The moment is kept as seconds since 1904-01-01 00:00:00 UTC. TotalSeconds reads and
// writes the wall-clock seconds of the date's own zone (UTC moment + GMTOffset hours), so
// setting GMTOffset keeps the moment and moves the wall clock, and setting TotalSeconds
// keeps the offset and moves the moment. The field setters normalise out-of-range values
// (month 13 is January of the next year, day 0 is the last day of the month before).
class Date
{
public:
    Date();  // the current date and time in the local zone
    Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static Date fromTotalSeconds(double totalSeconds, double gmtOffset);
    static Date fromQDateTime(const QDateTime& dt);

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int DayOfWeek() const;  // 1 = Sunday … 7 = Saturday
    int DayOfYear() const;
    int WeekOfYear() const;

    void setYear(int v);
    void setMonth(int v);
    void setDay(int v);
    void setHour(int v);
    void setMinute(int v);
    void setSecond(int v);

    double GMTOffset() const { return m_gmtOffset; }
    void setGMTOffset(double hours) { m_gmtOffset = hours; }

    double TotalSeconds() const;
    void setTotalSeconds(double v);

    QString SQLDate() const;      // YYYY-MM-DD
    QString SQLDateTime() const;  // YYYY-MM-DD HH:MM:SS
    // Accept "YYYY-MM-DD" / "YYYY-MM-DD HH:MM:SS"; false (and unchanged) when it does not parse.
    bool setSQLDate(const QString& text);
    bool setSQLDateTime(const QString& text);

    QString ShortDate() const;        // 3/5/09
    QString LongDate() const;         // Thursday, March 5, 2009
    QString AbbreviatedDate() const;  // Mar 5, 2009
    QString ShortTime() const;        // 2:07 PM
    QString LongTime() const;         // 2:07:09 PM

    QDate toQDate() const;
    QDateTime toLocalWallClock() const;  // the wall-clock fields, no zone attached
    QDateTime toUtc() const;

    bool operator==(const Date& o) const { return m_utc == o.m_utc; }
    bool operator!=(const Date& o) const { return !(*this == o); }
    bool operator<(const Date& o) const { return m_utc < o.m_utc; }
    bool operator>(const Date& o) const { return m_utc > o.m_utc; }
    bool operator<=(const Date& o) const { return m_utc <= o.m_utc; }
    bool operator>=(const Date& o) const { return m_utc >= o.m_utc; }

    static double localGMTOffset();  // hours east of UTC, now

private:
    void setWallClock(int year, int month, int day, int hour, int minute, double second);

    double m_utc = 0;        // seconds since 1904-01-01 00:00:00 UTC
    double m_gmtOffset = 0;  // hours
};
