/*
 * Computes the start and end days of a chart period and the chart window's measures. Views 0 and 1
 * span a fixed number of days, views 2 to 4 whole calendar months, and other views leave the dates
 * as they are. Both ends are included, and stepping moves a period so that it adjoins the old one.
 */
#include "charts/ChartDateRules.h"

#include <QDate>

namespace ChartDateRules {

namespace {

// Months of the period of views 2, 3 and 4; 0 for the others.
int periodMonths(int view)
{
    return view == 2 ? 1 : view == 3 ? 3 : view == 4 ? 6 : 0;
}

// Days of the period of views 0 and 1; 0 for the others.
int periodDays(int view)
{
    return view == 0 ? 14 : view == 1 ? 28 : 0;
}

} // namespace

Date AddDays(const Date& day, int days)
{
    Date moved = day;
    moved.setDay(day.Day() + days);
    return moved;
}

Date FirstOfMonth(const Date& day, int months)
{
    // The day becomes 1 before the month moves; 31 January plus one month would otherwise name a
    // 31 February.
    Date first = day;
    first.setDay(1);
    first.setMonth(first.Month() + months);
    return first;
}

Date LastOfMonth(const Date& day, int months)
{
    Date last = FirstOfMonth(day, months);
    last.setDay(QDate(last.Year(), last.Month(), 1).daysInMonth());
    return last;
}

bool SameDay(const Date& a, const Date& b)
{
    return a.Year() == b.Year() && a.DayOfYear() == b.DayOfYear();
}

Date StartForEnd(int view, const Date& end)
{
    // Both ends count, hence the minus 1: view 0 ending on the 14th starts on the 1st.
    if (const int days = periodDays(view))
        return AddDays(end, -(days - 1));
    if (const int months = periodMonths(view))
        return FirstOfMonth(end, -(months - 1));
    return end;
}

Date EndForView(int view, const Date& end)
{
    return periodMonths(view) ? LastOfMonth(end) : end;
}

// Keeps the start and derives the end, first pulling the start back to the 1st for month views.
void FindStart(int view, Date& start, Date& end)
{
    if (const int days = periodDays(view)) {
        end = AddDays(start, days - 1);
    } else if (const int months = periodMonths(view)) {
        start = FirstOfMonth(start);
        end = LastOfMonth(start, months - 1);
    }
}

void FindEnd(int view, Date& start, Date& end)
{
    if (periodMonths(view))
        end = LastOfMonth(end);
    if (periodDays(view) || periodMonths(view))
        start = StartForEnd(view, end);
}

void StepForward(int view, Date& start, Date& end)
{
    if (const int days = periodDays(view)) {
        start = AddDays(start, days);
        end = AddDays(end, days);
    } else if (const int months = periodMonths(view)) {
        // Reads the old end before it is replaced: in view 3, 1 January to 31 March becomes 1
        // April to 30 June.
        start = AddDays(end, 1);
        end = LastOfMonth(end, months);
    }
}

void StepBack(int view, Date& start, Date& end)
{
    if (const int days = periodDays(view)) {
        start = AddDays(start, -days);
        end = AddDays(end, -days);
    } else if (const int months = periodMonths(view)) {
        // The end must be taken from the old start, so it comes first.
        end = AddDays(start, -1);
        start = FirstOfMonth(start, -months);
    }
}

Width WidthRule(int screenWidth)
{
    Width w;
    // A screen of 1000 gives 850, raised to 882; one of 1400 gives 1190, cut to 1150; one of 800
    // is used whole.
    w.width = int(screenWidth * 0.85);
    if (w.width < 882)
        w.width = screenWidth < 882 ? screenWidth : 882;
    if (w.width > 1150)
        w.width = 1150;
    w.left = int((screenWidth - w.width) / 2.0);
    w.mostDays = MostDays(w.width);
    return w;
}

int MostDays(int windowWidth)
{
    // Rounds down to whole days: a width of 882 gives 31, 1150 gives 42.
    return int((windowWidth - 166) / 23.0);
}

} // namespace ChartDateRules
