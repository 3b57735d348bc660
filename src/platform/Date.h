#pragma once

#include <QDateTime>
#include <QString>

// A calendar date and time of day with its own time-zone offset.
//
// The moment is kept as seconds since 1904-01-01 00:00:00 UTC. TotalSeconds reads and
// writes the wall-clock seconds of the date's own zone (UTC moment + GMTOffset hours).
//
// A date follows the local time zone (every date made from fields, texts or the clock) until
// it is given an offset of its own (setGMTOffset, or fromTotalSeconds/fromQDateTime with a
// fixed offset). Whatever sets the wall clock of a local date (the field setters, the SQL
// texts, TotalSeconds) takes the zone's offset at the resulting moment, so a summer date made
// from a winter one has the summer offset, and ==, <, TotalSeconds and the wall clock agree.
// A wall-clock time that the zone skips (the hour lost in spring) moves on by the gap; one
// that it repeats (autumn) is its first occurrence. A date with its own offset keeps it:
// setting GMTOffset keeps the moment and moves the wall clock; setting TotalSeconds then
// keeps the offset and moves the moment. The field setters normalise out-of-range values
// (month 13 is January of the next year, day 0 is the last day of the month before).
class Date
{
public:
    Date();  // the current date and time in the local zone
    Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // A date with an offset of its own.
    static Date fromTotalSeconds(double totalSeconds, double gmtOffset);
    // A local date-time gives a date that follows the local zone; any other keeps its offset.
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
    // Keeps the moment; from now on the date keeps this offset instead of following the zone.
    void setGMTOffset(double hours);
    // True while the date follows the local time zone.
    bool FollowsLocalZone() const { return m_localZone; }
    // The same moment as a date that follows the local zone: its wall clock is the local
    // clock's at that moment, summer or winter.
    Date InLocalZone() const;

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

    // While one lives, this thread's local dates remember the stretches of time over which the
    // zone's offset was found not to change, so that a run over thousands of days does not ask
    // the system about each day three times. It assumes what setting a wall clock already
    // assumes: the offset changes at most once within any two days. The zone must not change
    // while it lives.
    class ZoneMemo
    {
    public:
        ZoneMemo();
        ~ZoneMemo();
        ZoneMemo(const ZoneMemo&) = delete;
        ZoneMemo& operator=(const ZoneMemo&) = delete;
    };

private:
    // The first moment of 1904 UTC, for a date whose every field is set next: no clock is read.
    struct Unset
    {
    };
    explicit Date(Unset) {}
    void setWallClock(int year, int month, int day, int hour, int minute, double second);
    // Sets the wall-clock seconds of the date's zone (see the class comment).
    void setWall(double wallSeconds);

    double m_utc = 0;        // seconds since 1904-01-01 00:00:00 UTC
    double m_gmtOffset = 0;  // hours
    bool m_localZone = true;
};
