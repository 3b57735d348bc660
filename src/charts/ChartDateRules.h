#pragma once

#include "platform/Date.h"

// The calendar rules of the charts window's views 0 to 6 that need no database: how a view
// completes a range from one known end, how it steps one period back or forward, and the width
// rule that decides how many recorded days the free range shows. Dates keep their time of day.
namespace ChartDateRules {

Date AddDays(const Date& day, int days);
// The first day of the month that lies `months` months from the day's month (negative: back).
Date FirstOfMonth(const Date& day, int months = 0);
// The last day (28th to 31st) of the month that lies `months` months from the day's month.
Date LastOfMonth(const Date& day, int months = 0);
// Whether two dates fall on the same calendar day (year and day of the year).
bool SameDay(const Date& a, const Date& b);

// The first day of the view's range that ends on `end`, for views 0 to 4 ("2 Weeks" to
// "6 Calendar Months"); other views give `end`.
Date StartForEnd(int view, const Date& end);
// The last day of the view's range for a shown end: views 2 to 4 move it to its month's end.
Date EndForView(int view, const Date& end);

// Completes the range from a start just set: views 0 and 1 derive the end; views 2 to 4 move the
// start to its month's first day and derive the end; views 5 and 6 change nothing.
void FindStart(int view, Date& start, Date& end);
// Completes the range from an end just set, the mirror of FindStart.
void FindEnd(int view, Date& start, Date& end);
// One period forward or back for views 0 to 4 (14 or 28 days; 1, 3 or 6 months).
void StepForward(int view, Date& start, Date& end);
void StepBack(int view, Date& start, Date& end);

// The charts window's width on a main screen of that width, its left edge, and how many recorded
// days the free range then shows.
struct Width
{
    int width = 0;
    int left = 0;
    int mostDays = 0;
};
Width WidthRule(int screenWidth);
// How many recorded days the free range shows in a window of that width.
int MostDays(int windowWidth);

} // namespace ChartDateRules
