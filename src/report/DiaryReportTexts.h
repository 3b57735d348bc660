#pragma once

#include <QString>

// The user's own wording that the diary report and the CSV export put around the values: the
// group titles and the short titles and answers of the core measures.
namespace DiaryReportTexts {

struct Titles
{
    // The titles of a new diary.
    Titles();

    // The group titles as stored (may be empty).
    QString StayTitle;
    QString TriggerTitle;
    QString SymptomTitle;
    QString Short1;
    QString Short2;
    QString Short3;
    QString Short4;
    QString Short5;
    QString Short6;
    QString LabelYes;
    QString LabelNo;
    QString LabelNA;

    // The titles of the open diary (the defaults where no diary is open).
    static Titles fromDiary();

    // The group titles with the report's own word in place of an empty one.
    QString stayColumn() const;
    QString triggerColumn() const;
    QString symptomColumn() const;

    // The answer of a stored medication value: 1 yes, 2 no, anything else not applicable.
    QString medication(int value) const;
};

// A number in plain decimal text: no exponent, no trailing zeros (8, 7.5, 6.25).
QString plainDecimal(double value);

} // namespace DiaryReportTexts
