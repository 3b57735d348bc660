#pragma once

#include <QList>
#include <QString>

#include "charts/ChartData.h"
#include "platform/Date.h"

class QRandomGenerator;

class MerCoreDefine;
class MerSettings;

// The user's titles that the chart page files show: the short core titles, the mood and coping
// abbreviations and the three item-group titles.
struct ChartTitles
{
    QString Short1, Short2, Short3, Short4, Short5, Short6;
    QString AbbrCoped, AbbrMood;
    QString StayTitle, TriggerTitle, SymptomTitle;

    static ChartTitles From(const MerCoreDefine& core, const MerSettings& settings);
    // The titles of a new diary.
    static ChartTitles Defaults();
    // The titles of the diary database as they stand now (the defaults when none is open).
    static ChartTitles FromDatabase();
};

// The six chart page files of one display, as text (written as UTF-8).
struct ChartPageFiles
{
    QString MainXml;   // "popmaincharts.xml"
    QString FirstXml;  // "popfirstcharts.xml"
    QString SecondXml; // "popsecondcharts.xml"
    QString Html;      // "popcharts.html"
    QString Css;       // "styles/popstyle.css"
    QString Script;    // "js/main.js"

    // The files' paths relative to the "Charts" folder, in the order they are written.
    static const QStringList& Names();
    // The six texts in the order of Names().
    QList<const QString*> Texts() const;
    // Writes the six files into the "Charts" folder, in order; a file that cannot be written is
    // passed over and the others are still written.
    void WriteTo(const QString& chartsFolder) const;
};

// The writers of the chart page files. Nothing here touches a window or a file: each writer takes
// the rows and the range and returns the six texts.
namespace ChartPageWriter {

// `count` tab characters; empty below 1.
QString TabChars(qint32 count);
// "June 2024" for "2024-06" (a longer text is cut to its first seven characters; a shorter one
// is returned unchanged).
QString ConvertYearMonth(const QString& text);
// A text made safe inside a double-quoted script string: backslashes, quotes, line ends and "</"
// are escaped.
QString ScriptString(const QString& text);
// A user title made safe for an HTML page, a chart file and a script string alike.
QString EscapeTitle(const QString& text);

// Splits 100 percent over `count` columns: the columns that get the wide width (one more than
// the base width), drawn at random and sorted ascending.
QList<int> WideColumns(int count, QRandomGenerator& random);

// The day-table page of views 0 to 2: one column per calendar day from start to end.
ChartPageFiles DayTableFiles(const QList<ChartData>& rows, const Date& start, const Date& end,
                             const ChartTitles& titles, QRandomGenerator& random);
// The charts-only page of views 3 to 5: one point per calendar day, the month row alone.
ChartPageFiles OverviewFiles(const QList<ChartData>& rows, const Date& start, const Date& end,
                             const ChartTitles& titles);
// The free-range page: one column per recorded day, at least ten columns.
ChartPageFiles FreeRangeFiles(const QList<ChartData>& rows, const ChartTitles& titles, QRandomGenerator& random);

} // namespace ChartPageWriter
