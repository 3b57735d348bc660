#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "platform/Date.h"
#include "report/DiaryReportTexts.h"

class Graphics;
#include "record/MerDate.h"

// The paged diary report: a page head with the report range, one block per recorded day (a grey
// caption band with the date and the three group titles, the six core measures, the day's items
// of the three groups side by side, a box with the day's notes) and a page foot with the page
// number. One layout draws it in a PDF document and on the pages of a print job; the two differ
// only in the few measures of ReportPrintTarget.
namespace ReportPrintDiary {

// What differs between the PDF document and the printed pages.
struct Target
{
    bool pdf = true;
    QString stampWord;          // "Generated: " or "Printed: "
    double boxPen = 0.65;       // the day blocks and the notes box
    double furniturePen = 0.65; // the rules of the page head and foot
    int captionLift = 2;        // the caption's texts stand this much above the band's middle
    double fitTextSize = 10;    // the size at which the fit test measures a block
    int fitAddend = 10;
    QString notesLabel;  // "Note:  " or "Note: "
    int notesLimit = 16; // a notes line may be W less this wide
    int brokenLineX = 8; // x of a notes line that was broken off its paragraph
    int closeLift = 0;   // a notes box closed at a page break ends this much above y

    static Target Pdf();
    static Target Paper();
};

// The texts of the report that come from the diary's settings.
using Titles = DiaryReportTexts::Titles;

// One report to draw.
struct Input
{
    // The days in order; days without a record (IsRec false) are skipped.
    QList<MerDate> days;
    Date rangeStart;
    Date rangeEnd;
    Date stamp; // the date of output
    Titles titles;
    // The font; empty: the target's own choice ("Arial" on paper, the first of "Arial",
    // "Monaco" and "Gulim" that a PDF can embed).
    QString font;
    // Told after each day block: the blocks done and the blocks in all.
    std::function<void(int, int)> progress;
};

// The font of the PDF report: the first of "Arial", "Monaco" and "Gulim" available in bold;
// empty when none is.
QString ChooseFont();

// Draws the whole report from the current page of `g` on; the last page is left open. Returns
// the number of pages drawn.
int Draw(Graphics& g, const Input& input, const Target& target);

// The page furniture, as the report draws it (see Draw for the arguments' values).
void PrintHead(Graphics& g, const Target& target, int top, int left, int width, const Date& rangeStart,
               const Date& rangeEnd, const Date& stamp, double pen);
void PrintEnd(Graphics& g, const Target& target, int footHeight, int left, int width, int pageHeight, double pen,
              int pageNumber, QList<int>& baselines);
void PrintCaption(Graphics& g, const Target& target, const Date& day, const Titles& titles, int left, int top, int x,
                  int inset, int bandHeight, int columnWidth, int pen, int textSize);

} // namespace ReportPrintDiary
