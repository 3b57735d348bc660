#pragma once

#include <QDateTime>
#include <functional>

// The current date and time for whatever decides by the clock, so that a test can set it.
namespace WallClock {

// The current local date and time (the test's time while one is set).
QDateTime now();

// Makes now() answer `source` (nullptr: the system clock again).
void setSource(std::function<QDateTime()> source);

} // namespace WallClock
