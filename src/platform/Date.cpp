/*
 * Converts between wall-clock fields, texts and a moment held as seconds since 1904 UTC. Reading
 * goes through toLocalWallClock, which shifts the moment by the stored offset and lets Qt split it
 * into fields. The field setters and SQL texts go through setWallClock, which turns fields into
 * wall seconds, and then setWall, which finds the moment and, for a local date, the offset too.
 * Zone lookups for a given moment share localOffsetAt, whose per-thread span answers repeated
 * questions while a ZoneMemo lives.
 */
#include "platform/Date.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace {

const QDateTime& epoch1904()
{
    static const QDateTime e(QDate(1904, 1, 1), QTime(0, 0, 0), Qt::UTC);
    return e;
}

// The stretch of time, in seconds since 1904 UTC, over which the zone is known to keep one offset
// while a ZoneMemo lives on this thread.
struct ZoneSpan
{
    bool known = false;
    // Both ends are inclusive, and each is a moment at which the zone was really asked.
    qint64 first = 0;
    qint64 last = 0;
    qint64 offset = 0;
};

// Counts the living memos of this thread, so nested ones share one span and other threads are
// unaffected.
thread_local int zoneMemos = 0;
thread_local ZoneSpan zoneSpan;

// Two moments this close with the same offset have no change of the clock between them.
constexpr qint64 kOneChangeWithin = 2 * 86400;

// The local zone's offset from UTC, in seconds, at a moment given in seconds since 1904 UTC.
qint64 localOffsetAt(qint64 utcSeconds)
{
    ZoneSpan& span = zoneSpan;
    if (zoneMemos > 0 && span.known && utcSeconds >= span.first && utcSeconds <= span.last)
        return span.offset;
    const qint64 offset = epoch1904().addSecs(utcSeconds).toLocalTime().offsetFromUtc();
    if (zoneMemos > 0) {
        // The span grows only towards a near moment with the same offset. With a span of 0 to
        // 86400, asking at 172800 extends it, while asking at 400000 starts a new one, since two
        // changes could hide in the gap.
        if (span.known && offset == span.offset && utcSeconds < span.first &&
            span.first - utcSeconds <= kOneChangeWithin)
            span.first = utcSeconds;
        else if (span.known && offset == span.offset && utcSeconds > span.last &&
                 utcSeconds - span.last <= kOneChangeWithin)
            span.last = utcSeconds;
        else
            span = ZoneSpan{true, utcSeconds, utcSeconds, offset};
    }
    return offset;
}

QLocale englishLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

}  // namespace

Date::ZoneMemo::ZoneMemo()
{
    // Only the outermost memo clears the span, so nothing learned under an earlier memo is reused
    // after the zone may have changed.
    if (zoneMemos++ == 0)
        zoneSpan = ZoneSpan{};
}

Date::ZoneMemo::~ZoneMemo()
{
    // Must run on the thread that constructed the memo, because the counter is thread-local.
    --zoneMemos;
}

double Date::localGMTOffset()
{
    // Dividing by a floating-point number keeps part hours: 19800 seconds gives 5.5.
    return QDateTime::currentDateTime().offsetFromUtc() / 3600.0;
}

Date::Date()
{
    // One clock reading serves both offset and moment, so they cannot fall on different sides of a
    // clock change.
    const QDateTime now = QDateTime::currentDateTime();
    m_gmtOffset = now.offsetFromUtc() / 3600.0;
    m_utc = double(epoch1904().secsTo(now.toUTC()));
}

Date::Date(int year, int month, int day, int hour, int minute, int second)
{
    setWallClock(year, month, day, hour, minute, second);
}

Date Date::fromTotalSeconds(double totalSeconds, double gmtOffset)
{
    Date d{Unset{}};
    // The flag and the offset must be set before setTotalSeconds, because setWall reads both. With
    // offset 1, a total of 3600 gives the moment 0.
    d.m_localZone = false;
    d.m_gmtOffset = gmtOffset;
    d.setTotalSeconds(totalSeconds);
    return d;
}

Date Date::fromQDateTime(const QDateTime& dt)
{
    Date d{Unset{}};
    d.m_localZone = dt.timeSpec() == Qt::LocalTime;
    d.m_gmtOffset = dt.offsetFromUtc() / 3600.0;
    d.m_utc = double(epoch1904().msecsTo(dt.toUTC())) / 1000.0;
    return d;
}

void Date::setGMTOffset(double hours)
{
    m_gmtOffset = hours;
    m_localZone = false;
}

Date Date::InLocalZone() const
{
    Date d = *this;
    d.m_localZone = true;
    // Floor rather than truncation keeps moments before 1904 in their own second: -0.5 becomes -1.
    d.m_gmtOffset = double(localOffsetAt(qint64(std::floor(m_utc)))) / 3600.0;
    return d;
}

double Date::TotalSeconds() const
{
    return m_utc + m_gmtOffset * 3600.0;
}

void Date::setTotalSeconds(double v)
{
    setWall(v);
}

void Date::setWall(double wallSeconds)
{
    if (!m_localZone) {
        m_utc = wallSeconds - m_gmtOffset * 3600.0;
        return;
    }
    // The moment whose local wall clock this is. Near a change of the clock the offsets a day
    // before and a day after are the two candidates: the earlier moment that reads back as this
    // wall clock wins; when neither does, the wall clock lies in the skipped hour and moves on.
    const qint64 wall = qint64(std::floor(wallSeconds));
    const double fraction = wallSeconds - double(wall);
    // The wall seconds are used here as if they were UTC. Zone offsets are smaller than a day, so
    // the two samples still fall before and after the real moment.
    const qint64 before = localOffsetAt(wall - 86400);
    const qint64 after = localOffsetAt(wall + 86400);
    qint64 utc = wall - before;
    bool found = false;
    // The larger offset gives the earlier moment, so it is tried first. Take a zone going from +1
    // to +2 at 01:00 UTC: for 02:30, offset +2 gives 00:30 UTC, where +1 holds, and +1 gives 01:30
    // UTC, where +2 holds. Neither fits, so 01:30 UTC stays and reads as 03:30.
    for (const qint64 offset : {qMax(before, after), qMin(before, after)}) {
        if (localOffsetAt(wall - offset) == offset) {
            utc = wall - offset;
            found = true;
            break;
        }
    }
    // In a skipped hour the offset is asked again at the chosen moment; keeping the earlier offset
    // would leave the date disagreeing with its zone.
    m_gmtOffset = double(found ? wall - utc : localOffsetAt(utc)) / 3600.0;
    m_utc = double(utc) + fraction;
}

QDateTime Date::toLocalWallClock() const
{
    const double total = TotalSeconds();
    const qint64 whole = qint64(std::floor(total));
    // The shifted seconds are labelled UTC so that Qt applies no second conversion. The result is
    // good for its fields, not as a moment.
    return epoch1904().addSecs(whole).toTimeZone(QTimeZone::utc());
}

QDateTime Date::toUtc() const
{
    // Rounds to the nearest millisecond, whereas the wall-clock fields drop the fraction.
    return epoch1904().addMSecs(qint64(std::llround(m_utc * 1000.0)));
}

QDate Date::toQDate() const
{
    return toLocalWallClock().date();
}

int Date::Year() const { return toLocalWallClock().date().year(); }
int Date::Month() const { return toLocalWallClock().date().month(); }
int Date::Day() const { return toLocalWallClock().date().day(); }
int Date::Hour() const { return toLocalWallClock().time().hour(); }
int Date::Minute() const { return toLocalWallClock().time().minute(); }
int Date::Second() const { return toLocalWallClock().time().second(); }
// Qt counts Monday as 1 and Sunday as 7, so Sunday becomes 7 % 7 + 1 = 1 and Saturday 7.
int Date::DayOfWeek() const { return toLocalWallClock().date().dayOfWeek() % 7 + 1; }
int Date::DayOfYear() const { return toLocalWallClock().date().dayOfYear(); }
// Qt numbers weeks by ISO 8601, so the first days of January can belong to the last week of the
// year before.
int Date::WeekOfYear() const { return toLocalWallClock().date().weekNumber(); }

void Date::setWallClock(int year, int month, int day, int hour, int minute, double second)
{
    // Normalise the month first, then count days and seconds from the first of that month.
    int y = year + (month - 1) / 12;
    int m = (month - 1) % 12;
    // Division truncates towards zero, so month 0 leaves m at -1 with the year unchanged; this
    // step makes it December of the year before.
    if (m < 0) {
        m += 12;
        --y;
    }
    const QDate first(y, m + 1, 1);
    const qint64 days = epoch1904().date().daysTo(first) + (day - 1);
    setWall(double(days) * 86400.0 + hour * 3600.0 + minute * 60.0 + second);
}

// Each setter rebuilds the whole wall clock from whole fields, so a fraction of a second is lost.
// Overflow carries at once: setMonth(2) on 31 January 2023 gives 3 March, so the order of several
// setter calls matters.
void Date::setYear(int v) { setWallClock(v, Month(), Day(), Hour(), Minute(), Second()); }
void Date::setMonth(int v) { setWallClock(Year(), v, Day(), Hour(), Minute(), Second()); }
void Date::setDay(int v) { setWallClock(Year(), Month(), v, Hour(), Minute(), Second()); }
void Date::setHour(int v) { setWallClock(Year(), Month(), Day(), v, Minute(), Second()); }
void Date::setMinute(int v) { setWallClock(Year(), Month(), Day(), Hour(), v, Second()); }
void Date::setSecond(int v) { setWallClock(Year(), Month(), Day(), Hour(), Minute(), v); }

QString Date::SQLDate() const
{
    return toLocalWallClock().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString Date::SQLDateTime() const
{
    return toLocalWallClock().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool Date::setSQLDate(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Rejects a date such as 2023-02-30, which setWallClock would otherwise carry into March.
    if (!d.isValid())
        return false;
    setWallClock(d.year(), d.month(), d.day(), 0, 0, 0);
    return true;
}

bool Date::setSQLDateTime(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Groups that did not match convert to 0, so a text without a time means midnight and one
    // without seconds means second 0.
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!d.isValid() || !t.isValid())
        return false;
    setWallClock(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    return true;
}

QString Date::ShortDate() const
{
    return englishLocale().toString(toLocalWallClock().date(), QStringLiteral("M/d/yy"));
}

QString Date::LongDate() const
{
    return englishLocale().toString(toLocalWallClock().date(), QStringLiteral("dddd, MMMM d, yyyy"));
}

QString Date::AbbreviatedDate() const
{
    return englishLocale().toString(toLocalWallClock().date(), QStringLiteral("MMM d, yyyy"));
}

QString Date::ShortTime() const
{
    // The AP marker makes Qt use the 12-hour clock for h.
    return englishLocale().toString(toLocalWallClock().time(), QStringLiteral("h:mm AP"));
}

QString Date::LongTime() const
{
    return englishLocale().toString(toLocalWallClock().time(), QStringLiteral("h:mm:ss AP"));
}
