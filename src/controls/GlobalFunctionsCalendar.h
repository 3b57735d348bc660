#pragma once

#include "platform/Date.h"

class QWidget;

namespace GlobalFunctions {

// Lets the user pick a day in a new calendar shown as a sheet on `parent`, starting at
// `start`. Returns a new date: the day clicked, the current moment after "Today", or the
// moment of `start` after "Cancel". `start` is never changed.
Date GetDateFromCalendar(const Date& start, QWidget* parent);

// Closes the front-most open calendar window, if any; does nothing while at most one
// window is open.
void CloseCalendarWindow();

} // namespace GlobalFunctions
