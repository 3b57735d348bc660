#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <memory>

#include "charts/ChartData.h"
#include "charts/ChartsShared.h"
#include "platform/Date.h"

class Group2D;
class KestrinGraphics;
class PDFListener;
class QWidget;

// The charts document: landscape pages of chart panels and item tables in blocks of ten
// recorded days, drawn for the printer or written as a PDF file with an outline. The end date
// comes before the start date.
namespace PrintPdfShared {

// What a charts document is drawn from: the recorded days of its range and the captions of the
// items' tables.
struct ChartsContent
{
    QList<ChartData> days;
    ChartsShared::ItemCaptions captions;
};
// Reads the content of the range from start to end behind the busy window over `window`. A diary
// that could not be read is told in one box (`notDone`, such as "The charts were not printed"
// with why), and so is a range without a recorded day; false then: there is nothing to draw.
bool ReadCharts(const Date& rangeEnd, const Date& rangeStart, ChartsContent& content, const QString& notDone,
                QWidget* window);
// Draws the whole charts document of the content on the surface, starting on its current page and
// starting no page after the last; it reads nothing. A content without a recorded day, or any
// error while drawing, is shown in one message box; false then.
bool PrintFlashCharts(KestrinGraphics& g, const ChartsContent& content);
// Writes the charts document of the recorded days from start to end to the PDF file and opens
// it, with progress on the listener (which may be absent). Every failure is shown in one message
// box, and a diary that could not be read writes no file; the listener's progress window is
// closed whichever way the export ends.
void ExportFlashChartsToPDF(const Date& rangeEnd, const QString& file, const Date& rangeStart, PDFListener* listener);
// The export as the charts window runs it: the progress sheet shown within `window` (on its
// own when there is none) from "Gathering information...", its listener given to the export,
// and the sheet gone afterwards.
void ExportFlashChartsWithProgress(QWidget* window, const Date& rangeEnd, const QString& file, const Date& rangeStart);

// The head of a page: the product, the document's first and last day, the date of output right
// aligned at `right`, and a rule. On paper ("Printed: ") and in a PDF file ("Generated: ").
void PrintDrawPageHead(KestrinGraphics& g, qint32 left, qint32 top, qint32 right, const Date& first, const Date& last);
void DrawPDFPageHead(KestrinGraphics& g, qint32 left, qint32 top, qint32 right, const Date& first, const Date& last);
// The end of a page: a rule `band` above the bottom, the company and rights lines, the page
// number and the web address.
void PrintDrawPageEnd(KestrinGraphics& g, qint32 left, qint32 width, qint32 pageNumber, qint32 band);
void DrawPDFPageEnd(KestrinGraphics& g, qint32 left, qint32 width, qint32 pageNumber, qint32 band);

// The smoothed line through the points in list order: one cubic segment between each two, pen
// n in colour c. Nothing for lists of different lengths or fewer than two points.
void DrawBezierLine(KestrinGraphics& g, const QList<qint32>& xs, const QList<qint32>& ys, qint32 n, const QColor& c);
inline void PrintDrawBezierLine(KestrinGraphics& g, const QList<qint32>& xs, const QList<qint32>& ys, qint32 n,
                                const QColor& c)
{
    DrawBezierLine(g, xs, ys, n, c);
}

// The capsule (medication taken) and pen (notes written) icons, laid out around their origin,
// as the PDF document and the printed page draw them.
std::shared_ptr<Group2D> DrawCapsuleIcon();
std::shared_ptr<Group2D> DrawPenIcon();
std::shared_ptr<Group2D> PrintDrawCapsuleIcon();
std::shared_ptr<Group2D> PrintDrawPenIcon();

// One progress step of the export: the listener's bar one further (never past 100), then one
// turn of the event loop. Nothing without a listener or bar.
void RefreshProgress(PDFListener* listener);
// One turn of the event loop that takes no user input, so that windows paint but no command
// starts in the middle of the document.
void DoEvents();

// The width of the text in the surface's current font, size and boldness, measured on a
// picture, in whole points.
qint32 getStringWidthForPDF(KestrinGraphics& g, const QString& text);
qint32 getStringWidthForPrint(KestrinGraphics& g, const QString& text);

// The note that names the calendar days missing between the recorded days of one block (one
// to ten days, ascending): "(N.B. Data was not recorded on … or from … to ….)", or empty when
// none is missing. Another number of days is asserted and gives the empty text.
QString GetDateLost(const QList<Date>& dates);

} // namespace PrintPdfShared
