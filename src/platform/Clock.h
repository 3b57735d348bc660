#pragma once

#include <QDateTime>
#include <functional>

#include "platform/Date.h"

// The clock that every decision by the time of day asks (the agent's daily launch, the update
// check's period). A test replaces its source to stand at any moment; no test waits for a time.
namespace Clock {

// The current moment in the local zone.
QDateTime currentDateTime();
// The current moment as a date that follows the local zone.
Date Now();

// The moment of a date as whole seconds since 1904-01-01 00:00:00 UTC: a count that means the
// same moment whatever the zone or its daylight saving. FromMomentSeconds gives back a date that
// follows the local zone.
qint64 MomentSeconds(const Date& date);
Date FromMomentSeconds(qint64 seconds);

using Source = std::function<QDateTime()>;
// Replaces the clock's source; nullptr restores the system clock.
void setSource(Source source);

// A monotonic count of nanoseconds, for measuring how long work takes (never the time of day).
qint64 monotonicNs();
using MonotonicSource = std::function<qint64()>;
// Replaces the monotonic clock's source; nullptr restores the system's steady clock.
void setMonotonicSource(MonotonicSource source);

} // namespace Clock
