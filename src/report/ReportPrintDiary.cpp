/*
 * Draws a paged diary report on a Graphics surface, PDF or paper, with one block for each recorded
 * day and a notes box where that day has notes. Draw settles the font and hands over to a Layout,
 * whose run() opens the first page, walks the days and closes the last page. The methods share
 * `y`, the next free height, and the drawing state of `g`. PrintHead, PrintEnd and PrintCaption
 * leave their own size, boldness or pen behind, so callers set theirs again afterwards. Measuring
 * depends on that state too, so size and boldness must be set before text is measured.
 */
#include "report/ReportPrintDiary.h"

#include "platform/Graphics.h"
#include "platform/PDFClasses.h"
#include "platform/RecordingGraphics.h"
#include "record/MerDate.h"
#include "report/DiaryReportHtml.h"
#include "report/ProductTexts.h"
#include "report/ReportTextFit.h"
#include "support/GlobalFunctions.h"

#include <QHash>

#include <cmath>

namespace ReportPrintDiary {

namespace {

// The one rule by which the layout makes fractional values whole: the fraction is dropped.
int whole(double value)
{
    // Truncation goes toward zero, so 150.69 gives 150 and -2.7 gives -2, where rounding down
    // would give -3.
    return int(std::trunc(value));
}

const QColor kBandGrey(219, 219, 219);
constexpr int kFoot = 27;
constexpr int kBand = 31;
constexpr int kInset = 5;
constexpr int kLeft = 3;

// The limit itself counts as no value: with limit 0 a 0 shows as "-", while with limit -1 a 0
// shows as "0" and -1 as "-". Fractions are dropped, so 3.7 shows as "3".
QString wholeAbove(double value, double limit)
{
    return value > limit ? QString::number(qint64(value)) : QStringLiteral("-");
}

// The lines of one item column: the day's items, one a line, with no empty line at the end.
QStringList itemLines(const QString& text)
{
    // Empty text splits into one empty line, which the loop removes, so the column gets no lines
    // at all. Empty lines between items stay: "a\n\nb\n" gives "a", "" and "b".
    QStringList lines = normalizeLineEnds(text).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// One report being drawn.
class Layout
{
public:
    // Graphics, input and target are held by reference, so all three must outlive the layout.
    Layout(Graphics& g, const Input& input, const Target& target) : g(g), in(input), t(target) {}

    int run();

private:
    Graphics& g;
    const Input& in;
    const Target& t;
    QString font;
    int H = 0;
    int page = 1;
    int y = 0;
    int colW = 0;
    int h = 0;
    // This comes to 0, so `p` adds nothing to the column sums, and PrintHead and PrintEnd leave
    // the pen at width 0.
    const int p = whole(0.65);
    QList<int> baselines;
    // True while nothing but the head stands on the page.
    bool atPageTop = true;
    // Widths and heights already measured, by text size, boldness and text: a year's notes and
    // item lists repeat most of their words.
    QHash<QString, double> measured;

    double measure(const QString& text, bool height = false)
    {
        // The key holds what changes a measurement within one layout: size, boldness, width or
        // height, and the text. The font is left out because a layout draws in a single one;
        // changing fonts midway would return stale widths.
        const QString key = QString::number(g.TextSize) + (g.Bold ? u'b' : u'n') + (height ? u'h' : u'w') + text;
        const auto found = measured.constFind(key);
        if (found != measured.constEnd())
            return *found;
        const double value = height ? g.StringHeight(text, 100) : g.StringWidth(text);
        measured.insert(key, value);
        return value;
    }

    int W() const { return g.Width(); }
    int ascent() { return whole(g.TextAscent()); }
    void setFont()
    {
        if (!font.isEmpty())
            g.TextFont = font;
    }
    void head(int top)
    {
        PrintHead(g, t, top, kLeft, W() - 6, in.rangeStart, in.rangeEnd, in.stamp, p);
        atPageTop = true;
    }
    void foot() { PrintEnd(g, t, kFoot, kLeft, W() - 6, H, p, page, baselines); }
    void breakPage(int top)
    {
        // The foot comes first because it prints the number of the page being left; `page` goes up
        // only after that.
        foot();
        ++page;
        g.NextPage();
        head(top);
    }
    // Sets the text and pen state for a day block, and must run again after every page break
    // because the head leaves bold text of size 9 and another pen. At a width of 612, `colW` is
    // (612 - 6 - 3.25) / 4 = 150.69, cut to 150.
    void blockStyle()
    {
        setFont();
        g.Bold = false;
        g.TextSize = 10;
        h = whole(measure(QStringLiteral("HgJ"), true));
        colW = whole((W() - 6 - 5 * 0.65) / 4);
        g.PenWidth = t.boxPen;
    }
    // The grey band with the day's caption at y; returns the band's bottom.
    int captionBand(const MerDate& day)
    {
        g.DrawLine(kLeft, y, W() - 2, y);
        g.ForeColor = kBandGrey;
        // The fill starts one below the top line so as not to cover it, and ends at W() - 2 like
        // the lines. It has to come before the caption, which would otherwise be painted over.
        g.FillRect(kLeft, y + 1, W() - 5, kBand - 1);
        g.ForeColor = Qt::black;
        PrintCaption(g, t, day.DateT, in.titles, kLeft, y, kLeft, kInset, kBand, colW, p, 11);
        g.Bold = false;
        g.TextSize = 10;
        setFont();
        return y + kBand;
    }
    void grid(int top, int height)
    {
        // These columns must match the lines PrintCaption draws in the band above. With `colW` 150
        // both give 168, 313 and 458, with the right edge at 610 on a page 612 wide.
        const int x1 = 18 + colW + p;
        const int x2 = x1 + colW - 5 + p;
        const int x3 = x2 + colW - 5 + p;
        g.DrawLine(kLeft, top, W() - 2, top);
        for (int x : {kLeft, x1, x2, x3, W() - 2})
            g.DrawLine(x, top, x, top + height);
        g.DrawLine(kLeft, top + height, W() - 2, top + height);
    }
    void dayBlock(const MerDate& day);
    void coreRows(const MerDate& day, int bandBottom);
    void notesBox(const MerDate& day);
    void closeBox(int top, int bottom)
    {
        g.DrawLine(kLeft, top, kLeft, bottom);
        g.DrawLine(W() - 2, top, W() - 2, bottom);
        g.DrawLine(kLeft, bottom, W() - 2, bottom);
    }
    // The break inside a notes box: the box closes on this page and opens again on the next.
    void notesBreak(int& top, bool closeWithBoxPen, bool openLine)
    {
        y -= t.closeLift;
        if (closeWithBoxPen) {
            g.Bold = true;
            g.PenWidth = t.boxPen;
        }
        closeBox(top, y);
        g.Bold = false;
        breakPage(0);
        top = 70;
        y = 75;
        // The page head has left the pen at `p`, so the box width is set again before the new part
        // is drawn.
        if (closeWithBoxPen)
            g.PenWidth = t.boxPen;
        if (openLine)
            g.DrawLine(kLeft, 70, W() - 2, 70);
        g.Bold = false;
        // The notes are measured as they are drawn (the page head leaves a smaller size).
        g.TextSize = 10;
        setFont();
        atPageTop = false;
    }
};

int Layout::run()
{
    H = g.Height();
    font = in.font;
    setFont();
    colW = whole((W() - 6 - 5 * 0.65) / 4);
    head(3);
    y = 73;
    g.PenWidth = t.boxPen;

    int total = 0;
    // Days without a record are skipped below, so they are left out of the total too; otherwise
    // the progress would stop short of it.
    for (const MerDate& day : in.days)
        total += day.IsRec ? 1 : 0;
    int done = 0;
    for (const MerDate& day : in.days) {
        if (!day.IsRec)
            continue;
        dayBlock(day);
        if (!day.TxtNotes.isEmpty())
            notesBox(day);
        if (in.progress)
            in.progress(++done, total);
    }
    // Closes the page still open. With no recorded days the result is still one page, with a head
    // and a foot.
    g.ForeColor = Qt::black;
    foot();
    return page;
}

void Layout::dayBlock(const MerDate& day)
{
    // The fit test estimates the block from its rows and one measured line height.
    g.Bold = false;
    // Paper measures at 11 although the block is drawn at 10. The widths are rounded up so that a
    // fraction is not lost from the row count.
    g.TextSize = t.fitTextSize;
    const int rows =
        day.CheckStrRowNuForType([this](const QString& piece) { return qint32(std::ceil(measure(piece))); }, colW - 15);
    const double hgj = whole(measure(QStringLiteral("HgJ"), true));
    // With 8 rows and a line height of 12, (8 + 0.7) * 12 = 104.4 is cut to 104, and with 31, 0.65
    // and the PDF's 10 the need is 145. On a page 792 high the block then fits down to y = 615 and
    // breaks from 616.
    const int need = whole(whole((rows + (rows - 1) * 0.1) * hgj) + kBand + 0.65 + t.fitAddend);
    // A block taller than a fresh page starts where it is and is split below.
    if (H - y - need - kFoot - 5 < 0 && !atPageTop) {
        breakPage(3);
        y = 73;
    }
    atPageTop = false;

    blockStyle();
    int bandBottom = captionBand(day);
    coreRows(day, bandBottom);

    // The item columns, row by row; a row that would reach into the page foot goes, with the
    // rows after it, below a new caption band on the next page.
    struct Column
    {
        int x;
        int limit;
        QStringList rows;
    };
    const int x1 = 18 + colW + p;
    const int x2 = x1 + colW - 5 + p;
    const int x3 = x2 + colW - 5 + p;
    // Text starts 5 inside its column. With `colW` 150 the first column's text may reach 308, 5
    // short of the line at 313, while the second's may reach 458, right up to the next line.
    Column columns[3] = {{x1 + kInset, colW - 15, {}}, {x2 + kInset, colW - 10, {}}, {x3 + kInset, colW - 15, {}}};
    const QString lists[3] = {day.reDateStrat(), day.reDateTrig(), day.reDateSymp()};
    for (int c = 0; c < 3; ++c) {
        // A line too wide for its column goes on over as many rows as it needs.
        for (const QString& line : itemLines(lists[c]))
            columns[c].rows << wrapTextLines(line, columns[c].limit, [this](const QString& s) { return measure(s); });
    }
    const int step = whole(h + h * 0.1);
    qsizetype most = 0;
    for (const Column& column : columns)
        most = std::max(most, column.rows.size());

    int top = bandBottom;
    int depth = 5;
    bool firstPart = true;
    int rowOnPart = 0;
    for (qsizetype r = 0; r < most; ++r) {
        int rowY = top + (rowOnPart + 1) * step;
        // At least one row is placed on each part before a break is allowed, so the loop always
        // moves on. On a page 792 high a baseline may be at most 755; with a band bottom at 104
        // and a step of 13, that is 50 rows on a fresh page.
        if (rowY + 5 > H - kFoot - 5 && rowOnPart > 0) {
            grid(top, std::max(firstPart ? 90 : 0, depth));
            breakPage(3);
            y = 73;
            atPageTop = false;
            blockStyle();
            top = captionBand(day);
            firstPart = false;
            rowOnPart = 0;
            depth = 5;
            rowY = top + step;
        }
        for (const Column& column : columns) {
            if (r < column.rows.size()) {
                g.DrawString(column.rows.at(r), column.x, rowY, 0, false);
                depth = std::max(depth, rowY - top + 5);
            }
        }
        ++rowOnPart;
    }
    // The first part is at least 90 high because the core rows stand beside the items: with `h` 12
    // their last baseline is 14 + 5 * 13 = 79 below the band. Later parts have no core rows and
    // end 5 below their last item.
    const int height = std::max(firstPart ? 90 : 0, depth);
    grid(top, height);
    y = top + height;
}

void Layout::coreRows(const MerDate& day, int bandBottom)
{
    const Titles& ti = in.titles;
    const QString medication = ti.medication(day.intmedications);
    const QString sleepHours =
        day.IntSleepHours > -1 ? QString::number(day.IntSleepHours, 'g', 12) : QStringLiteral("-");
    // The list order is the order on the page, not the numbering of the titles. Exercise takes -1
    // as its limit because 0 is a real answer there, while in the other wholeAbove rows 0 means no
    // value.
    const QList<QPair<QString, QString>> rows = {{ti.Short1, wholeAbove(day.intFelt, 0)},
                                                 {ti.Short2, wholeAbove(day.IntThingsWent, 0)},
                                                 {ti.Short5, sleepHours},
                                                 {ti.Short4, wholeAbove(day.IntExercise, -1)},
                                                 {ti.Short6, medication},
                                                 {ti.Short3, wholeAbove(day.IntSleepQuality, 0)}};
    int baseline = bandBottom + 14;
    for (const auto& row : rows) {
        g.DrawString(row.first, 8, baseline, colW, false);
        g.DrawString(row.second, 98, baseline, colW, false);
        baseline += h + 1;
    }
}

void Layout::notesBox(const MerDate& day)
{
    g.TextSize = 10;
    // This is the same test midBreak makes once `y` has moved down to the label's baseline, so a
    // label placed here is not parted from its first line by a break. With height 792 and ascent
    // 9, the box starts here down to y = 736.
    if (H - y - kFoot - 10 - ascent() < 10) {
        breakPage(0);
        y = 70;
        // On a fresh page the box needs a top line of its own; otherwise the bottom line of the
        // day's grid serves as one.
        g.DrawLine(kLeft, 70, W() - 2, 70);
        g.Bold = false;
        g.TextSize = 10;
        setFont();
        atPageTop = false;
    }
    int top = y;
    g.Bold = true;
    y += 5 + ascent();
    g.DrawString(t.notesLabel, 8, y, 0, false);
    g.Bold = false;

    const int limit = W() - t.notesLimit;
    const QString text = normalizeLineEnds(day.TxtNotes);
    QString rest = text;
    // True means there is room: at least `threshold` is left between `y` and the limit 5 above the
    // foot. False asks for a break.
    const auto breakTest = [&](int threshold) {
        if (H - y - kFoot - 5 < threshold)
            return false;
        return true;
    };
    // notesBreak leaves `y` just inside the new box, so the ascent is added to make it a baseline
    // again. `rest` is only tested for emptiness, to decide whether the new part gets a top line.
    const auto midBreak = [&] {
        if (breakTest(10))
            return;
        notesBreak(top, true, !rest.isEmpty());
        y += ascent();
    };
    const auto drawLine = [&](const QString& line, int x) {
        g.TextSize = 10;
        g.DrawString(line, x, y, 0, false);
        y += ascent() + 2;
    };

    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < paragraphs.size(); ++n) {
        midBreak();
        // The ten spaces keep the first line clear of the label, which stands on the same
        // baseline.
        QString line = n == 0 ? QString(10, QLatin1Char(' ')) : QString();
        // A word wider than a whole line is broken between characters, so that nothing runs
        // off the page.
        QStringList words;
        // Repeated spaces give empty words, each of which adds its space back, so the spacing of
        // the notes is kept. An empty paragraph likewise becomes a line of one space and still
        // takes up a row.
        for (const QString& word : paragraphs.at(n).split(QLatin1Char(' '))) {
            if (measure(word + QLatin1Char(' ')) <= limit) {
                words << word;
                continue;
            }
            QString piece;
            for (const QString& ch : graphemes(word)) {
                // Growing pieces are measured directly, since measure() would store an entry for
                // every prefix of the word.
                if (!piece.isEmpty() && g.StringWidth(piece + ch + QLatin1Char(' ')) > limit) {
                    words << piece;
                    piece.clear();
                }
                piece += ch;
            }
            words << piece;
        }
        // A line's width is the sum of its words' (measured once each).
        double lineWidth = measure(line);
        for (const QString& word : words) {
            const double wordWidth = measure(word + QLatin1Char(' '));
            QString candidate = line + word + QLatin1Char(' ');
            double candidateWidth = lineWidth + wordWidth;
            if (candidateWidth > limit) {
                drawLine(line, t.brokenLineX);
                rest.remove(0, std::min(rest.size(), line.size()));
                candidate = word + QLatin1Char(' ');
                candidateWidth = wordWidth;
                midBreak();
            }
            line = candidate;
            lineWidth = candidateWidth;
        }
        if (!breakTest(0) && !line.isEmpty())
            notesBreak(top, false, true);
        drawLine(line, 8);
    }
    // `y` ends on the bottom line of the box, which is where the next day's caption band begins.
    y += 5;
    closeBox(top, y);
}

} // namespace

Target Target::Pdf()
{
    Target t;
    t.pdf = true;
    t.stampWord = QStringLiteral("Generated: ");
    t.boxPen = 0.65;
    t.furniturePen = 0.65;
    t.captionLift = 2;
    t.fitTextSize = 10;
    t.fitAddend = 10;
    t.notesLabel = QStringLiteral("Note:  ");
    t.notesLimit = 16;
    t.brokenLineX = 8;
    t.closeLift = 0;
    return t;
}

Target Target::Paper()
{
    Target t;
    t.pdf = false;
    t.stampWord = QStringLiteral("Printed: ");
    // Comes to 0, unlike the 0.65 of the PDF.
    t.boxPen = whole(0.65);
    t.furniturePen = 0;
    t.captionLift = 0;
    t.fitTextSize = 11;
    t.fitAddend = 5;
    t.notesLabel = QStringLiteral("Note: ");
    t.notesLimit = 41;
    // Only lines ended by wrapping start here; the last line of each paragraph starts at 8.
    t.brokenLineX = 12;
    t.closeLift = 5;
    return t;
}

QString ChooseFont()
{
    return PDFClasses::FirstDocumentFont(true, false);
}

int Draw(Graphics& g, const Input& input, const Target& target)
{
    // The copy lets the font be filled in without touching the caller's input, and it lives until
    // run() returns, as the layout's reference to it requires.
    Input in = input;
    if (in.font.isEmpty())
        in.font = target.pdf ? ChooseFont() : QStringLiteral("Arial");
    Layout layout(g, in, target);
    return layout.run();
}

void PrintHead(Graphics& g, const Target& target, int top, int left, int width, const Date& rangeStart,
               const Date& rangeEnd, const Date& stamp, double pen)
{
    g.TextSize = 14;
    g.ForeColor = Qt::black;
    g.Bold = true;
    g.DrawString(QStringLiteral("Merrowin Software"), left, top + 34, width, false);
    g.TextSize = 12;
    g.DrawString(QStringLiteral("Diary Records from ") + GlobalFunctions::SQLDateStr(rangeStart) +
                     QStringLiteral(" to ") + GlobalFunctions::SQLDateStr(rangeEnd),
                 left, top + 51, width, false);
    g.TextSize = 9;
    const QString text = target.stampWord + GlobalFunctions::SQLDateStr(stamp);
    // Right-aligns the stamp by its width at size 9 in bold, so both must already be set: a width
    // of 606 and a text of 120.4 give 485.
    g.DrawString(text, whole(width - g.StringWidth(text)), top + 51, width, false);
    g.PenWidth = target.furniturePen;
    // The line lies 14 above where the body starts in both uses: at 59 for a day at 73, and at 56
    // for notes at 70.
    g.DrawLine(left, top + 56, g.Width() - left, top + 56);
    g.PenWidth = pen;
}

void PrintEnd(Graphics& g, const Target& target, int footHeight, int left, int width, int pageHeight, double pen,
              int pageNumber, QList<int>& baselines)
{
    int y = pageHeight - footHeight;
    g.PenWidth = target.furniturePen;
    g.DrawLine(left, y, g.Width() - left + 1, y);
    g.PenWidth = pen;
    g.TextSize = 9;
    g.Bold = true;
    y += 9;
    g.DrawString(ProductTexts::CompanyLine(), left, y, width, false);
    // Measured while bold is still on, as the name was drawn; a measurement in normal weight would
    // misplace the notice that follows it.
    const int companyWidth = whole(g.StringWidth(ProductTexts::CompanyLine()));
    g.Bold = false;
    g.DrawString(ProductTexts::CopyrightNotice(), left + companyWidth + 6, y, width, false);
    baselines.append(y);
    const QString pageText = QStringLiteral("Page ") + QString::number(pageNumber);
    g.DrawString(pageText, whole(g.Width() - g.StringWidth(pageText) - 10), y, width, false);
    g.Bold = true;
    g.DrawString(ProductTexts::WebAddress(), left, y + 9 + 2, width, false);
}

void PrintCaption(Graphics& g, const Target& target, const Date& day, const Titles& titles, int left, int top, int x,
                  int inset, int bandHeight, int columnWidth, int pen, int textSize)
{
    const int x1 = x;
    const int x2 = x1 + pen + columnWidth + 15;
    const int x3 = x2 + pen + columnWidth - 5;
    const int x4 = x3 + pen + columnWidth - 5;
    for (int lineX : {x1, x2, x3, x4, g.Width() - left + 1})
        g.DrawLine(lineX, top, lineX, top + bandHeight);
    g.TextSize = textSize;
    g.Bold = true;
    // Centres the text size in the band: with height 31 and size 11 the baseline is 21 below the
    // top, or 19 with the PDF's lift of 2.
    const int baseline = whole((top + bandHeight) - (bandHeight - textSize) / 2.0 - target.captionLift);
    g.DrawString(day.ShortDate() + QStringLiteral(" (") + DiaryReportHtml::WeekdayName(day.DayOfWeek()) +
                     QStringLiteral(")"),
                 x + inset, baseline, columnWidth, false);
    const QString groupTitles[3] = {titles.stayColumn(), titles.triggerColumn(), titles.symptomColumn()};
    // Each title starts 5 right of its column line: 3 + 5 + 150 + 15 = 173 beside the line at 168,
    // then 318 beside 313.
    int tx = x + inset + columnWidth + pen + 15;
    for (const QString& title : groupTitles) {
        g.DrawString(ReportTextFit::StringForGraphicsWidth(g, title, columnWidth - 10), tx, baseline, columnWidth - 10,
                     false);
        tx += columnWidth + pen - 5;
    }
    g.DrawLine(left, top + bandHeight, g.Width() - left + 1, top + bandHeight);
}

} // namespace ReportPrintDiary
