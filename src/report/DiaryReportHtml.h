#pragma once

#include "platform/Date.h"
#include "record/MerDate.h"
#include "report/DiaryReportTexts.h"

#include <QList>
#include <QString>

// The report page's HTML document of a range of days: a heading with the range and the day it
// was made, then one block per recorded day with its date, six core measures, the items of the
// three groups and its notes. Every text of the diary is escaped, so it shows as typed.
namespace DiaryReportHtml {

// The document in three pieces, Start + Days + Finish: the heading and the column titles, the
// days' blocks, and the end. Start opens the block that holds the days, marked with `token`
// when one is given, so that days added to the shown page later go to this page only; such a
// page opens at its top unless the viewer loads the same report again.
QString Start(const Date& rangeStart, const Date& rangeEnd, const Date& made, const DiaryReportTexts::Titles& titles,
              const QString& token = QString());
// The blocks of the recorded days among days[first] … days[end - 1] (element 0 is never read);
// `later` for days added after the first screen's, which the viewer lays out only near the screen.
QString Days(const QList<MerDate>& days, qsizetype first, qsizetype end, const DiaryReportTexts::Titles& titles,
             bool later = false);
QString Finish();

// The whole XHTML document. `days` is in the form of the main window's merD: element 0 is not
// read, the days follow from element 1, and a day whose IsRec is false is left out. Lines end
// with "\n".
QString Document(const QList<MerDate>& days, const Date& rangeStart, const Date& rangeEnd, const Date& made,
                 const DiaryReportTexts::Titles& titles);

// The days of a report read from the diary, and its page.
struct Report
{
    // The days listed, in the form of merD.
    MerDate::DateList list;
    // In the form of merD; empty when no day is listed. Only days[1] … days[read - 1] are read
    // from the diary yet: the others are empty.
    QList<MerDate> days;
    qsizetype read = 0;
    // The first and the last listed day that is recorded (IsRec), -1 when none is.
    int oldest = -1;
    int newest = -1;
    // What the heading names: the first and the last recorded day, or the range asked for.
    Date rangeStart;
    Date rangeEnd;
    QString html;
};

// Lists the days as Make does and reads those up to element `readEnd` (every one when it is
// negative); no page. A diary that could not be read is shown unless the reach is quiet, and is
// noted in it.
Report Read(const Date& from, const Date& to, bool lastDays, qint32 count, qsizetype readEnd = -1,
            const SqlHelpers::Reach& reach = {});
// Reads the listed days list[first] … list[end - 1] from the diary into the same places of `days`;
// a diary that could not be read as Read says.
void ReadDays(QList<MerDate>& days, const MerDate::DateList& list, qsizetype first, qsizetype end,
              const SqlHelpers::Reach& reach = {});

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
