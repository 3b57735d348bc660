#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Date.h"
#include "record/MerDate.h"

class KestrinGraphics;
class ModController;
class ModOutput;

// The module-aware day report: one day as an XHTML document for the report page, and a list
// of days drawn page by page on a drawing surface for the printer and for PDF files.
namespace ReportShared {

// A text style of the drawn report. Applying it to a surface sets, in this order, ForeColor
// to TextColor, TextFont, TextSize and Bold.
struct GraphicsStyle
{
    QColor TextColor;
    QColor BackColor;
    qint32 TextSize = 0;
    bool Bold = false;

    // A field of 20 bytes: a longer name is cut there, between whole characters.
    QString FontName() const { return m_fontName; }
    void setFontName(const QString& name);

private:
    QString m_fontName;
};

// One labelled value of the core-data grid: Name holds 20 bytes, Value 10; longer texts are
// cut there, between whole characters.
struct CoreData
{
    QString Name() const { return m_name; }
    void setName(const QString& name);
    QString Value() const { return m_value; }
    void setValue(const QString& value);

private:
    QString m_name;
    QString m_value;
};

// The text cut to at most `bytes` bytes of UTF-8, never inside a character.
QString cutToBytes(const QString& text, int bytes);

// The report of one day as the complete text of an XHTML 1.0 Transitional document; scheme 1
// gives the blue style sheet, any other the grey one. Empty text without a day or controller.
// The controller's module outputs are rebuilt and loaded for the day.
QString GenerateReport(const std::optional<Date>& day, ModController* controller, qint32 scheme);
// The day as 'YYYY-MM-DD'.
QString getDateString(const Date& day);
// The text ready for an HTML document: '&', '<', '>' and '"' as entities, and every line end
// (CR, LF or CR LF) as "</br>".
QString ReplaceAllCharForHTML(const QString& text);

// The text word-wrapped so that no line is wider than `width` on the surface in its current
// font settings: paragraphs at every line end (blank lines kept), lines at blanks, and a word
// wider than the width broken between characters. Lines are joined by "\n".
QString StringAdjustForPrint(KestrinGraphics& g, const QString& s, qint32 width);
// The height of the text wrapped to the width.
double getStringHeight(KestrinGraphics& g, const QString& s, qint32 width);
// The width of the text on one line; the third argument changes nothing.
double getStringWidth(KestrinGraphics& g, const QString& s, qint32 width);

// The modules of each day of a drawn report (one list for each of its days, in their order), as
// they were read before anything was drawn.
using ReadModules = QList<QList<std::shared_ptr<ModOutput>>>;

// What a drawn report shows, all read before a page is drawn: its days in their order, the
// record of each and the modules of each.
struct ReportContent
{
    QList<Date> dates;
    QList<MerDate> records;
    ReadModules modules;
};
// Reads the records and the modules of the days with the controller. A day or a module that could
// not be read is told once, `notDone` (such as "The report was not printed") with why, and gives
// false: nothing of the content is kept, and no report is to be made. A print and an export read
// first, so that a read that fails starts no job and writes no file.
bool ReadReport(const QList<Date>& dates, ModController& ctrl, ReportContent& content, const QString& notDone);
// Draws the report of the content, in the order of its days, page after page on the surface; it
// reads nothing. A missing surface, day or controller is reported through the assertion box and
// nothing is drawn. `progress`, when given, is told after each day how many of the days are drawn.
bool DrawReport(KestrinGraphics* g, const ReportContent& content, ModController* ctrl,
                const std::function<void(int done, int total)>& progress = {});
// Reads the report of the days (ReadReport, told as "The report could not be shown"), then draws
// it; false, with nothing drawn, when it could not be read. `n` is not used.
bool DrawReport(KestrinGraphics* g, const QList<Date>& dates, ModController* ctrl, qint32 n,
                const std::function<void(int done, int total)>& progress = {});

// The state and routines of one drawn report. Drawing routines take the surface, then y, then
// x (the grid frames take x before y), and return the y below what they drew.
class DrawnReport
{
public:
    DrawnReport();

    Date reportDateStart;
    Date reportDateEnd;
    Date ReportDate;
    qint32 PageNU = 1;
    qint32 PageHeadHeight = 0;
    qint32 PageEndHeight = 0;
    qint32 gridTitleHeight = 20;
    qint32 gridItemHeight = 12;
    QString TextFontName;

    GraphicsStyle ModuleItemTextGrayBackStyle;
    GraphicsStyle ModuleItemTextNormaleStyle;
    GraphicsStyle DateTitleTextStyle;
    GraphicsStyle ModuleNameTextStyle;
    GraphicsStyle ModuleTitleTextStyle;
    GraphicsStyle PageEndBigTextStyle;
    GraphicsStyle PageHeadBigTextStyle;
    GraphicsStyle PageHeadTextStyle;
    GraphicsStyle PageHeadSmallTextStyle;

    // The day whose date the page heads print; today unless set.
    std::function<Date()> Today;

    void initGraphicsStyle();
    qint32 printHead(KestrinGraphics& g, const Date& printed, const Date& rangeStart, const Date& rangeEnd);
    qint32 printEnd(KestrinGraphics& g);
    void printNewPage(KestrinGraphics& g);

    qint32 printNote(KestrinGraphics& g, qint32 y, qint32 x, const Date& day);
    qint32 printCoreData(KestrinGraphics& g, qint32 y, qint32 x, const Date& d);
    qint32 printCoreGridItem(KestrinGraphics& g, qint32 x, qint32 y, const Date& d);
    qint32 printModule(KestrinGraphics& g, qint32 y, qint32 x, const ModOutput& m, const Date& day);
    qint32 printModuleName(KestrinGraphics& g, const QString& text, qint32 y, qint32 x, const GraphicsStyle& style,
                           qint32 h);
    qint32 getMaxHeightCell(KestrinGraphics& g, const QStringList& texts, qint32 least, qint32 verticalMargin,
                            qint32 horizontalMargin, const QList<qint32>& widths, const GraphicsStyle& style);
    qint32 printTopDate(KestrinGraphics& g, qint32 y, qint32 x, const Date& day);

    // The frame of a band: equal cells of (Width - 2x) / n, or the given widths.
    void printGridFram(KestrinGraphics& g, qint32 x, qint32 y, qint32 w, qint32 h, qint32 n);
    void printGridFram(KestrinGraphics& g, qint32 x, qint32 y, qint32 w, qint32 h, qint32 n,
                       const QList<qint32>& widths);
    // A filled band with one centred text per cell, framed unless noFrame; returns rowHeight,
    // or 0 (drawing nothing) when texts does not hold n entries.
    qint32 printGridFram(KestrinGraphics& g, qint32 x, qint32 y, qint32 w, qint32 h, qint32 n, const QStringList& texts,
                         const GraphicsStyle& style, qint32 rowHeight, bool noFrame);
    qint32 printGridFram(KestrinGraphics& g, qint32 x, qint32 y, qint32 w, qint32 h, qint32 n, const QStringList& texts,
                         const GraphicsStyle& style, qint32 rowHeight, const QList<qint32>& widths, bool noFrame);

    // The days' records as read for the report, by their stored day; a day not among them is
    // read when it is drawn.
    QHash<QString, MerDate> Records;

    // The whole report of the content (DrawReport with the arguments checked).
    bool Draw(KestrinGraphics& g, const ReportContent& content,
              const std::function<void(int done, int total)>& progress = {});

private:
    MerDate recordOf(const Date& day) const;
    void applyStyle(KestrinGraphics& g, const GraphicsStyle& style);
    // The page-break rule: true when a block of `need` below y does not fit above the page end.
    bool breaks(KestrinGraphics& g, qint32 y, qint32 need);
    void placeCellText(KestrinGraphics& g, const QString& text, qint32 p, qint32 cellWidth, qint32 measureWrap,
                       qint32 drawWrap, qint32 shift, qint32 y, qint32 rowHeight);
    qint32 drawModuleRow(KestrinGraphics& g, qint32& y, qint32& top, qint32& x, const ModOutput& m, int r,
                         QStringList cells, qint32 rowHeight, const QList<qint32>& widths);
};

} // namespace ReportShared
