#include "QtPrinters.h"

#include "ScopedTimeZone.h"
#include "platform/Date.h"

TEST(DateTest, FieldsAndSqlTexts)
{
    Date d(2009, 3, 5, 14, 7, 9);
    EXPECT_EQ(d.SQLDate(), "2009-03-05");
    EXPECT_EQ(d.SQLDateTime(), "2009-03-05 14:07:09");
    EXPECT_EQ(d.DayOfWeek(), 5);  // Thursday, with 1 = Sunday
    EXPECT_EQ(d.ShortDate(), "3/5/09");
    EXPECT_EQ(d.LongDate(), "Thursday, March 5, 2009");
    EXPECT_EQ(d.AbbreviatedDate(), "Mar 5, 2009");
    EXPECT_EQ(d.LongTime(), "2:07:09 PM");
}

TEST(DateTest, SettersNormalise)
{
    Date d(2009, 12, 31);
    d.setDay(d.Day() + 1);
    EXPECT_EQ(d.SQLDate(), "2010-01-01");
    d.setMonth(0);
    EXPECT_EQ(d.SQLDate(), "2009-12-01");
    d.setDay(0);
    EXPECT_EQ(d.SQLDate(), "2009-11-30");
    d.setMonth(14);
    EXPECT_EQ(d.SQLDate(), "2010-03-02");  // February 30 rolls over into March
}

TEST(DateTest, TotalSecondsAndOffset)
{
    Date utc = Date::fromTotalSeconds(0, 0);
    EXPECT_EQ(utc.SQLDateTime(), "1904-01-01 00:00:00");
    // Changing the offset keeps the moment and moves the wall clock and TotalSeconds.
    Date d = Date::fromTotalSeconds(86400.0 * 365, 2);
    const Date moment = d;
    d.setGMTOffset(0);
    EXPECT_EQ(d, moment);
    EXPECT_DOUBLE_EQ(d.TotalSeconds(), 86400.0 * 365 - 7200);
    // Setting TotalSeconds keeps the offset and moves the moment.
    d.setTotalSeconds(100);
    EXPECT_EQ(d.GMTOffset(), 0);
    EXPECT_EQ(d.SQLDateTime(), "1904-01-01 00:01:40");
}

TEST(DateTest, SqlParsing)
{
    Date d(2000, 1, 1);
    EXPECT_TRUE(d.setSQLDate("2012-02-29"));
    EXPECT_EQ(d.SQLDate(), "2012-02-29");
    EXPECT_FALSE(d.setSQLDate("2011-02-29"));
    EXPECT_FALSE(d.setSQLDate("ab-cd-efgh"));
    EXPECT_EQ(d.SQLDate(), "2012-02-29");
    EXPECT_TRUE(d.setSQLDateTime("2012-03-01 23:59:58"));
    EXPECT_EQ(d.SQLDateTime(), "2012-03-01 23:59:58");
}

// Every way of setting a date's fields gives the moment that the local zone gives that wall
// clock, winter and summer, in zones with daylight saving on both halves of the world.
TEST(DateTest, FieldSettersTakeTheOffsetOfTheResultingMoment)
{
    struct WallClock
    {
        int year, month, day, hour, minute, second;
    };
    const WallClock clocks[] = {{2010, 1, 15, 12, 0, 0}, {2010, 7, 15, 12, 0, 0}, {2021, 3, 28, 23, 30, 5}};
    for (const QByteArray& zone : ScopedTimeZone::testZones()) {
        ScopedTimeZone tz(zone);
        for (const WallClock& w : clocks) {
            const QDateTime local(QDate(w.year, w.month, w.day), QTime(w.hour, w.minute, w.second), Qt::LocalTime);
            const Date expected = Date::fromQDateTime(local);
            const QString text = local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QString where = QString::fromLatin1(zone) + QLatin1Char(' ') + text;

            // Each starts from the opposite season, whose offset differs in these zones.
            const int otherMonth = w.month < 4 || w.month > 9 ? 7 : 1;
            Date byFields(w.year, otherMonth, 1, 0, 0, 0);
            byFields.setMonth(w.month);
            byFields.setDay(w.day);
            byFields.setHour(w.hour);
            byFields.setMinute(w.minute);
            byFields.setSecond(w.second);
            Date bySqlText(w.year, otherMonth, 1);
            ASSERT_TRUE(bySqlText.setSQLDateTime(text));
            Date byTotal(w.year, otherMonth, 1);
            byTotal.setTotalSeconds(expected.TotalSeconds());
            Date byDay(w.year, otherMonth, 1, w.hour, w.minute, w.second);
            ASSERT_TRUE(byDay.setSQLDate(text.left(10)));
            byDay.setHour(w.hour);
            byDay.setMinute(w.minute);
            byDay.setSecond(w.second);

            for (const Date& d :
                 {byFields, bySqlText, byTotal, byDay, Date(w.year, w.month, w.day, w.hour, w.minute, w.second)}) {
                EXPECT_EQ(d, expected) << where.toStdString();
                EXPECT_EQ(d.GMTOffset(), expected.GMTOffset()) << where.toStdString();
                EXPECT_EQ(d.TotalSeconds(), expected.TotalSeconds()) << where.toStdString();
                EXPECT_EQ(d.SQLDateTime(), text) << where.toStdString();
                EXPECT_EQ(d.toUtc(), local.toUTC()) << where.toStdString();
            }
        }
    }
}

TEST(DateTest, WallClocksAroundTheChangesOfTheClock)
{
    ScopedTimeZone tz("Europe/Berlin");
    // The hour skipped in spring moves on by the gap; days either side keep their own offset.
    Date d(2021, 3, 28, 2, 30, 0);
    EXPECT_EQ(d.SQLDateTime(), "2021-03-28 03:30:00");
    EXPECT_EQ(d.GMTOffset(), 2);
    EXPECT_EQ(Date(2021, 3, 27, 12, 0, 0).GMTOffset(), 1);
    Date midnight(2021, 3, 28);
    midnight.setDay(29);
    EXPECT_EQ(midnight.SQLDateTime(), "2021-03-29 00:00:00");
    EXPECT_EQ(midnight.TotalSeconds() - Date(2021, 3, 28).TotalSeconds(), 86400.0);
    EXPECT_EQ(midnight.toUtc().secsTo(Date(2021, 3, 28).toUtc()), -23 * 3600);
    // The hour repeated in autumn reads as its first occurrence.
    EXPECT_EQ(Date(2021, 10, 31, 2, 30, 0).GMTOffset(), 2);
    // A date with an offset of its own keeps it whatever its fields become.
    Date fixed = Date::fromTotalSeconds(0, 0);
    fixed.setSQLDateTime(QStringLiteral("2010-07-15 12:00:00"));
    EXPECT_EQ(fixed.GMTOffset(), 0);
    EXPECT_EQ(fixed.toUtc().time().hour(), 12);
}

// A run over many days with the zone remembered gives every day exactly what it gives without:
// days walked forwards and backwards through several years, at times of day that fall in the
// skipped and the repeated hour, in zones whose clock moves by half an hour or skips a whole day.
TEST(DateTest, RememberedZoneGivesTheSameDays)
{
    QList<QByteArray> zones = ScopedTimeZone::testZones();
    zones << "Australia/Lord_Howe" << "Pacific/Apia" << "America/Sao_Paulo";
    const QTime times[] = {QTime(0, 0), QTime(1, 45), QTime(2, 30), QTime(23, 59, 59)};
    const QDate first(2010, 6, 1);
    const int days = 3 * 366;
    for (const QByteArray& zone : zones) {
        ScopedTimeZone tz(zone);
        for (const QTime& time : times) {
            QList<Date> plain;
            for (int i = 0; i < days; ++i) {
                const QDate day = first.addDays(i);
                plain << Date(day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second());
            }
            for (const bool backwards : {false, true}) {
                const Date::ZoneMemo memo;
                for (int n = 0; n < days; ++n) {
                    const int i = backwards ? days - 1 - n : n;
                    const QDate day = first.addDays(i);
                    const Date remembered(day.year(), day.month(), day.day(), time.hour(), time.minute(),
                                          time.second());
                    ASSERT_EQ(remembered, plain.at(i)) << zone.toStdString() << ' ' << plain.at(i).SQLDateTime().toStdString()
                                                       << (backwards ? " backwards" : " forwards");
                    ASSERT_EQ(remembered.GMTOffset(), plain.at(i).GMTOffset()) << zone.toStdString();
                }
            }
        }
    }
}
