#pragma once

#include <QStringList>

// The default items of the three groups, each held as one comma-separated text.
namespace DefaultItems {

extern const char* const StayText;
extern const char* const SymptomText;
extern const char* const TriggerText;

// Triggers from this place on (counted from 0) are hidden.
constexpr int ShownTriggers = 18;

QStringList StayCaptions();
QStringList SymptomCaptions();
QStringList TriggerCaptions();

} // namespace DefaultItems
