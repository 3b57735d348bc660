/*
 * Checks the calendar arithmetic behind the chart ranges: finding the missing end of a range,
 * moving a range one period back or forward, and fitting the page to the screen. The views are
 * plain numbers: 0 covers 14 days, 1 covers 28 days, and 2, 3 and 4 cover one, three and six whole
 * calendar months, while 5 and 6 impose no length of their own. Both ends of a range are included.
 * The cases concentrate on month ends, leap years, year changes and clock changes.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "ScopedTimeZone.h"
#include "charts/ChartDateRules.h"

namespace {

using namespace ChartDateRules;

// Compares ranges by date only, so a test that cares about the time of day has to check it
// separately.
QString range(const Date& start, const Date& end)
{
    return start.SQLDate() + QStringLiteral("..") + end.SQLDate();
}

TEST(ChartDateRules, StartOfEachViewFromItsEnd)
{
    const struct
    {
        int view;
        Date end;
        const char* range;
    } cases[] = {
        {0, Date(2021, 3, 5), "2021-02-20..2021-03-05"},  {1, Date(2021, 1, 31), "2021-01-04..2021-01-31"},
        {2, Date(2024, 2, 10), "2024-02-01..2024-02-29"}, {2, Date(2023, 2, 10), "2023-02-01..2023-02-28"},
        {3, Date(2021, 2, 10), "2020-12-01..2021-02-28"}, {4, Date(2021, 6, 3), "2021-01-01..2021-06-30"},
        {4, Date(2021, 5, 31), "2020-12-01..2021-05-31"}, {5, Date(2021, 5, 31), "2021-05-31..2021-05-31"},
        {6, Date(2021, 5, 31), "2021-05-31..2021-05-31"},
    };
    for (const auto& c : cases) {
        // The end has to be settled first, since the start is counted back from it. In view 4,
        // June 3 becomes June 30, and the start six months back is January 1. In view 0 the end
        // stays March 5, and 14 days counted with it start on February 20.
        const Date end = EndForView(c.view, c.end);
        EXPECT_EQ(range(StartForEnd(c.view, end), end), c.range) << c.view;
    }
}

TEST(ChartDateRules, CompletingARangeFromOneEnd)
{
    const struct
    {
        int view;
        // True when the start is the known end of the range. FindStart then fills in the other
        // date, and FindEnd does the same from a known end.
        bool fromStart;
        Date start, end;
        const char* range;
    } cases[] = {
        {0, true, Date(2021, 2, 20), Date(), "2021-02-20..2021-03-05"},
        {1, false, Date(), Date(2021, 1, 31), "2021-01-04..2021-01-31"},
        {2, true, Date(2024, 2, 17), Date(), "2024-02-01..2024-02-29"},
        {3, true, Date(2020, 11, 20), Date(), "2020-11-01..2021-01-31"},
        {3, false, Date(), Date(2021, 2, 3), "2020-12-01..2021-02-28"},
        {4, false, Date(), Date(2021, 6, 3), "2021-01-01..2021-06-30"},
        {5, true, Date(2021, 2, 3), Date(2021, 2, 9), "2021-02-03..2021-02-09"},
        {6, false, Date(2021, 2, 3), Date(2021, 2, 9), "2021-02-03..2021-02-09"},
    };
    for (const auto& c : cases) {
        // The rules change both dates in place, so they work on copies. In the month views even
        // the given date moves: a start of 2024-02-17 becomes 2024-02-01. Views 5 and 6 leave both
        // dates as they are.
        Date start = c.start;
        Date end = c.end;
        if (c.fromStart)
            FindStart(c.view, start, end);
        else
            FindEnd(c.view, start, end);
        EXPECT_EQ(range(start, end), c.range) << c.view;
    }
}

TEST(ChartDateRules, OnePeriodBackAndForward)
{
    const struct
    {
        int view;
        Date start, end;
        const char *back, *forward;
    } cases[] = {
        {0, Date(2021, 3, 5), Date(2021, 3, 18), "2021-02-19..2021-03-04", "2021-03-19..2021-04-01"},
        {1, Date(2021, 1, 4), Date(2021, 1, 31), "2020-12-07..2021-01-03", "2021-02-01..2021-02-28"},
        {2, Date(2021, 1, 1), Date(2021, 1, 31), "2020-12-01..2020-12-31", "2021-02-01..2021-02-28"},
        {2, Date(2024, 1, 1), Date(2024, 1, 31), "2023-12-01..2023-12-31", "2024-02-01..2024-02-29"},
        {2, Date(2020, 12, 1), Date(2020, 12, 31), "2020-11-01..2020-11-30", "2021-01-01..2021-01-31"},
        {3, Date(2021, 1, 1), Date(2021, 3, 31), "2020-10-01..2020-12-31", "2021-04-01..2021-06-30"},
        {4, Date(2021, 7, 1), Date(2021, 12, 31), "2021-01-01..2021-06-30", "2022-01-01..2022-06-30"},
    };
    for (const auto& c : cases) {
        Date start = c.start;
        Date end = c.end;
        // The new range adjoins the old one without gap or overlap. Month views fit the end to the
        // new month's length, so January 31 steps forward to February 28, or to February 29 in
        // 2024.
        StepBack(c.view, start, end);
        EXPECT_EQ(range(start, end), c.back) << c.view;
        // StepBack has overwritten both dates, so the forward step needs the original range again.
        start = c.start;
        end = c.end;
        StepForward(c.view, start, end);
        EXPECT_EQ(range(start, end), c.forward) << c.view;
    }
}

TEST(ChartDateRules, RulesKeepTheTimeOfDayAndCrossDaylightSaving)
{
    // Days on which the clocks go forward or back in 2021, each in its zone: a day there is 23 or
    // 25 hours long, and the rules still move by whole calendar days.
    const struct
    {
        const char* zone;
        int month, day;
    } changes[] = {{"Europe/Berlin", 3, 28},    {"Europe/Berlin", 10, 31},  {"America/New_York", 3, 14},
                   {"America/New_York", 11, 7}, {"Australia/Sydney", 4, 4}, {"Australia/Sydney", 10, 3}};
    for (const auto& c : changes) {
        SCOPED_TRACE(QStringLiteral("%1 %2-%3").arg(QLatin1String(c.zone)).arg(c.month).arg(c.day).toStdString());
        // Set before the dates of this case are built, because they depend on the local zone; it
        // lasts for one pass of the loop.
        const ScopedTimeZone zone(c.zone);
        const QDate changeDay(2021, c.month, c.day);
        // The late hour exposes a shift by 24 hours: on a 23-hour day, 23:30 of the day before
        // plus 24 hours lands at 00:30 on the day after the change.
        for (const int hour : {0, 14, 23}) {
            const QDate before = changeDay.addDays(-1);
            const Date moved = AddDays(Date(before.year(), before.month(), before.day(), hour, 30), 1);
            EXPECT_EQ(moved.SQLDate(), changeDay.toString(Qt::ISODate)) << hour;
            EXPECT_EQ(moved.Hour(), hour);
            EXPECT_TRUE(SameDay(moved, Date(2021, c.month, c.day)));
        }
        // Two weeks forward over the change, at the time of day the range had.
        const QDate first = changeDay.addDays(-7);
        Date start(first.year(), first.month(), first.day(), 14, 30);
        // Day 1 to day 14 of the range, with the change on day 8. The step takes the start over
        // the change, while the end lies beyond it already.
        Date end = AddDays(start, 13);
        StepForward(0, start, end);
        EXPECT_EQ(range(start, end),
                  first.addDays(14).toString(Qt::ISODate) + ".." + first.addDays(27).toString(Qt::ISODate));
        EXPECT_EQ(start.Hour(), 14);
        EXPECT_EQ(end.Hour(), 14);
    }
}

TEST(ChartDateRules, WidthRuleFollowsTheScreen)
{
    const struct
    {
        // The left margin is half of what the page leaves free: (1024 - 882) / 2 = 71. A screen of
        // 760 or 882 is used in full, with no margin.
        int screen, width, left, mostDays;
    } cases[] = {
        {1024, 882, 71, 31}, {1280, 1088, 96, 40}, {760, 760, 0, 25}, {1400, 1150, 125, 42}, {882, 882, 0, 31}};
    for (const auto& c : cases) {
        const Width w = WidthRule(c.screen);
        EXPECT_EQ(w.width, c.width) << c.screen;
        EXPECT_EQ(w.left, c.left) << c.screen;
        EXPECT_EQ(w.mostDays, c.mostDays) << c.screen;
    }
}

} // namespace
