#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A diary whose tables hold, besides good days, rows whose stored day is not 'YYYY-MM-DD'
// (a blank before or after it, a day the calendar lacks, single-digit month and day, no date
// at all, empty text, NULL). Each bad row has values and items of its own, all of them 9, so
// that a bad row read as another day shows up as nines beside that day.
namespace MalformedDayDiary {

// The two item definitions of the diary: a stay-well item and a symptom.
constexpr int WalkId = 9001;
constexpr int AcheId = 9002;
inline const QString WalkCaption = QStringLiteral("Fixture walk");
inline const QString AcheCaption = QStringLiteral("Fixture ache");

struct Day
{
    QString text; // 'YYYY-MM-DD'
    int mood;
    int coped;
    int quality;
    double hours;
    int exercise;
    int medication;
    int walk; // the item's stored value; -1 when not recorded
    int ache;
    QString notes() const { return QStringLiteral("entry of ") + text; }
};

// The good days, in date order. Two of them are the days the bad rows would be misread as
// (" 2026-11-30" as 2026-11-03, "2024-02-30" as 2024-03-01).
const QList<Day>& goodDays();
// The stored day of every bad row; a null QVariant stands for NULL.
const QVariantList& badDays();
// The notes every bad row holds.
inline const QString BadNotes = QStringLiteral("entry of a bad row");

// Writes the rows into the diary file (which must have the current tables); the item
// definitions too unless the test makes them itself. False on the first failure.
bool write(const QString& file, bool withDefinitions = true);

// The good days' texts, joined by blanks.
QString goodDayTexts();

} // namespace MalformedDayDiary
