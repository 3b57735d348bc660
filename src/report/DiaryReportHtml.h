#pragma once

#include "platform/Date.h"
#include "report/DiaryReportTexts.h"

#include <QList>
#include <QString>

class MerDate;

// The report page's HTML document of a range of days: a heading with the range and the day it
// was made, then one block per recorded day with its date, six core measures, the items of the
// three groups and its notes. Every text of the diary is escaped, so it shows as typed.
namespace DiaryReportHtml {

// The whole XHTML document. `days` is in the form of the main window's merD: element 0 is not
// read, the days follow from element 1, and a day whose IsRec is false is left out. Lines end
// with "\n".
QString Document(const QList<MerDate>& days, const Date& rangeStart, const Date& rangeEnd, const Date& made,
                 const DiaryReportTexts::Titles& titles);

// The days of a report read from the diary, and its page.
struct Report
{
    // In the form of merD; empty when no day is listed.
    QList<MerDate> days;
    // The first and the last listed day that is recorded (IsRec), -1 when none is.
    int oldest = -1;
    int newest = -1;
    QString html;
};

// Lists the days (with `lastDays` the `count` latest recorded days up to `to`, otherwise every
// recorded day from `from` to `to`), loads each and writes the page, whose heading names the
// recorded days found, or `from` and `to` when there is none.
Report Make(const Date& from, const Date& to, bool lastDays, qint32 count, const Date& made,
            const DiaryReportTexts::Titles& titles);

// '&', '<', '>', '"' and '\'' as HTML character references.
QString Escape(const QString& text);
// An item list of a day ("Walk,Yoga (7),") as HTML lines: "&nbsp;" before each item, "<br/>"
// between them, the text after the last comma left out.
QString ItemLines(const QString& list);
// The notes escaped, with every line end (CR LF, CR or LF) as one "<br>".
QString NotesHtml(const QString& notes);
// The text with every line end (CR LF, CR or LF) replaced by `lineBreak`.
QString ReplaceLineEnds(QString text, QLatin1String lineBreak);
// "Sunday" to "Saturday" for 1 to 7; empty otherwise.
QString WeekdayName(int dayOfWeek);

} // namespace DiaryReportHtml
