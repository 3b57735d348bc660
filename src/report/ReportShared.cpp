// The module-aware day report drawn page by page on a drawing surface.
#include "report/ReportShared.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerCoreDefine.h"
#include "database/MerDatabase.h"
#include "modules/ModController.h"
#include "record/MerDate.h"
#include "report/GraphicsWrapper.h"
#include "report/KestrinGraphics.h"
#include "report/ProductTexts.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"

#include "platform/Graphics.h"

#include <QtMath>

namespace ReportShared {

namespace {

// Shared by the grid frames, the module bars and the notes box, so a change here recolours each of
// them.
const QColor kFrameGrey(142, 142, 142);

GraphicsStyle style(const QColor& text, const QColor& back, qint32 size, bool bold, const QString& font)
{
    GraphicsStyle s;
    s.TextColor = text;
    s.BackColor = back;
    s.TextSize = size;
    s.setFontName(font);
    s.Bold = bold;
    return s;
}

// The limit itself counts as no entry. Ratings are passed 0, so a 0 prints as "-"; sleep hours and
// exercise are passed -1, so there a 0 prints as "0".
QString numberAbove(double value, double limit)
{
    return value > limit ? QString::number(value) : QStringLiteral("-");
}

// 1 is Yes and 2 is No; any other number, 0 included, prints as N/A.
QString medicationText(qint32 value)
{
    return value == 1 ? QStringLiteral("Yes") : value == 2 ? QStringLiteral("No") : QStringLiteral("N/A");
}

// The entries of an item list: its items, each comma a line end.
QStringList entries(QString text)
{
    // Blanks next to a comma stay: "Yoga, Walk" gives "Yoga" and " Walk". An empty text gives one
    // empty entry, not an empty list.
    text.replace(QLatin1Char(','), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

} // namespace

// The core titles of the diary, or the default titles when no diary is open.
const MerCoreDefine& coreTitles()
{
    if (GlobalFunctions::db && GlobalFunctions::db->CoreDefine)
        return *GlobalFunctions::db->CoreDefine;
    // Built on the first call without an open diary and kept, so the returned reference stays
    // valid.
    static const MerCoreDefine defaults;
    return defaults;
}

// The limit counts UTF-8 bytes, not characters, and the cut falls between the pieces that
// graphemes gives, so no character is halved. With a limit of 20, 19 plain letters followed by a
// two-byte letter come out as the 19 letters, since 19 + 2 is over 20. It stops at the first piece
// that does not fit, even if a later one would.
QString cutToBytes(const QString& text, int bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    QString out;
    int used = 0;
    for (const QString& ch : graphemes(text)) {
        const int size = int(ch.toUtf8().size());
        if (used + size > bytes)
            break;
        out += ch;
        used += size;
    }
    return out;
}

// A name longer than 20 bytes is stored shortened, and applyStyle then asks the surface for that
// shortened name.
void GraphicsStyle::setFontName(const QString& name)
{
    m_fontName = cutToBytes(name, 20);
}

void CoreData::setName(const QString& name)
{
    m_name = cutToBytes(name, 20);
}

// Values get half the room of names: 10 bytes against 20.
void CoreData::setValue(const QString& value)
{
    m_value = cutToBytes(value, 10);
}

// ---- Text fitting ------------------------------------------------------------------------------

QString StringAdjustForPrint(KestrinGraphics& g, const QString& s, qint32 width)
{
    QString text = s;
    // The pair must go first; replacing the single carriage return before it would turn each
    // "\r\n" into two line ends and so add blank lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList paragraphs = text.split(QLatin1Char('\n'));
    // Line ends after the last text add no blank lines.
    while (!paragraphs.isEmpty() && paragraphs.last().trimmed().isEmpty())
        paragraphs.removeLast();

    QStringList out;
    for (const QString& paragraph : paragraphs) {
        // Remembered to notice below that a paragraph gave no line at all.
        const qsizetype before = out.size();
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            // Lines are filled greedily. An empty word, which comes from two blanks in a row,
            // keeps its blank inside a line, but blanks at the start of a line are dropped because
            // an empty line takes the word alone.
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (g.StringWidth(candidate) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                out.append(line);
            line = word;
            // A word wider than the line is broken between characters.
            if (g.StringWidth(line) > width) {
                // A piece takes at least one character even when that alone is wider than the
                // line, so the loop always moves on. With a width of 10 and characters 4 wide,
                // "abcde" gives the lines "ab" and "cd", and "e" stays as the open line that the
                // next word may join.
                QString piece;
                for (const QString& ch : graphemes(word)) {
                    if (!piece.isEmpty() && g.StringWidth(piece + ch) > width) {
                        out.append(piece);
                        piece.clear();
                    }
                    piece += ch;
                }
                line = piece;
            }
        }
        if (!line.isEmpty())
            out.append(line);
        // A blank line between paragraphs is kept.
        if (out.size() == before)
            out.append(QString());
    }
    return out.join(QLatin1Char('\n'));
}

// The text is wrapped by the same rule that prints it before it is measured, so words broken
// between characters count with the lines they add.
double getStringHeight(KestrinGraphics& g, const QString& s, qint32 width)
{
    return double(g.StringHeight(StringAdjustForPrint(g, s, width), width));
}

// The width argument has no effect: the result is the text's width as the surface measures it,
// without wrapping.
double getStringWidth(KestrinGraphics& g, const QString& s, qint32)
{
    return g.StringWidth(s);
}

// ---- Pages ---------------------------------------------------------------------------------------

DrawnReport::DrawnReport() : Today([] { return Date(); }) {}

// The styles copy TextFontName, so the name must be set before this runs; a later change shows
// only after another call. Draw calls it at the start of each report, which overwrites styles set
// earlier.
void DrawnReport::initGraphicsStyle()
{
    const QString f = TextFontName;
    // This style has the white back and the next one the light grey; drawModuleRow alternates the
    // two. They must keep the same font, size and weight, because row heights are measured with
    // only one of them.
    ModuleItemTextGrayBackStyle = style(QColor(0, 0, 0), QColor(255, 255, 255), 7, false, f);
    ModuleItemTextNormaleStyle = style(QColor(0, 0, 0), QColor(240, 240, 240), 7, false, f);
    DateTitleTextStyle = style(QColor(255, 255, 255), QColor(150, 150, 150), 10, true, f);
    ModuleNameTextStyle = style(QColor(255, 255, 240), QColor(180, 180, 180), 10, true, f);
    ModuleTitleTextStyle = style(QColor(0, 0, 0), QColor(225, 225, 225), 7, true, f);
    PageEndBigTextStyle = style(QColor(0, 0, 0), QColor(255, 255, 255), 9, true, f);
    PageHeadBigTextStyle = style(QColor(0, 0, 0), QColor(255, 255, 255), 14, true, f);
    PageHeadTextStyle = style(QColor(0, 0, 0), QColor(255, 255, 255), 12, false, f);
    PageHeadSmallTextStyle = style(QColor(0, 0, 0), QColor(255, 255, 255), 9, false, f);
}

// BackColor is not applied here. Callers that need a band fill it first and then call this, since
// both the fill and the text use the one fore colour.
void DrawnReport::applyStyle(KestrinGraphics& g, const GraphicsStyle& s)
{
    g.setForeColor(s.TextColor);
    g.setTextFont(s.FontName());
    g.setTextSize(s.TextSize);
    g.setBold(s.Bold);
}

bool DrawnReport::breaks(KestrinGraphics& g, qint32 y, qint32 need)
{
    return g.Height() < y + need + PageEndHeight;
}

// Returns the y at which the page's content starts. From 5 the line moves to 44, then by the text
// size of 12 to 56, where the range stands; the rule is at 61 and the content starts at 86.
qint32 DrawnReport::printHead(KestrinGraphics& g, const Date& printed, const Date& rangeStart, const Date& rangeEnd)
{
    const qint32 x = 5;
    qint32 y = 5;
    const qint32 w = g.Width();
    applyStyle(g, PageHeadBigTextStyle);
    g.DrawString(QStringLiteral("Merrowin Software"), x, y + 37 - 3, w, false);
    y = y + 37 + 2;
    applyStyle(g, PageHeadTextStyle);
    y = y + g.TextSize();
    g.DrawString(QStringLiteral("Diary Records from ") + GlobalFunctions::SQLDateStr(rangeStart) +
                     QStringLiteral(" to ") + GlobalFunctions::SQLDateStr(rangeEnd),
                 x, y, w, false);
    applyStyle(g, PageHeadSmallTextStyle);
    const QString stamp = QStringLiteral("Printed: ") + GlobalFunctions::SQLDateStr(printed);
    // The stamp is measured in the small style just applied, and ends 10 before the right edge on
    // the same line as the range.
    g.DrawString(stamp, qint32(w - g.StringWidth(stamp) - 10), y, w, false);
    y = y + 5;
    g.setForeColor(QColor(0, 0, 0));
    g.DrawLine(5, y, w - 4, y);
    return y + 20 + 5;
}

// Draws upwards-anchored from the page's bottom and returns the height it takes. That height must
// stay equal to the 27 subtracted below, and printCoreData uses the same number directly.
qint32 DrawnReport::printEnd(KestrinGraphics& g)
{
    const qint32 w = g.Width();
    qint32 y = g.Height() - 27;
    g.setForeColor(QColor(0, 0, 0));
    g.DrawLine(0, y, w + 1, y);
    applyStyle(g, PageEndBigTextStyle);
    y = y + g.TextSize();
    const QString maker = ProductTexts::CompanyLine();
    g.DrawString(maker, 0, y, w, false);
    // Measured while bold is still on, as the line was drawn bold; measured after the switch, the
    // notice could run into it.
    const qint32 n = qint32(g.StringWidth(maker));
    g.setBold(false);
    g.DrawString(ProductTexts::CopyrightNotice(), n + 6, y, w, false);
    const QString page = QStringLiteral("Page ") + QString::number(PageNU);
    g.DrawString(page, qint32(w - g.StringWidth(page) - 10), y, w, false);
    g.setBold(true);
    y = y + g.TextSize() + 2;
    g.DrawString(ProductTexts::WebAddress(), 0, y, w, false);
    return 27;
}

// Starts a page with its head and foot. The caller must first close any frame open on the old
// page, then set its own y to PageHeadHeight and apply its text style again, because the head and
// foot leave theirs on the surface.
void DrawnReport::printNewPage(KestrinGraphics& g)
{
    // Counted up before printEnd, which prints the number.
    PageNU = PageNU + 1;
    g.NextPage();
    printHead(g, Today(), reportDateStart, reportDateEnd);
    printEnd(g);
}

// ---- Notes ---------------------------------------------------------------------------------------

MerDate DrawnReport::recordOf(const Date& day) const
{
    // The key must be formed as in Draw, which fills Records from each record's own date.
    const auto kept = Records.constFind(GlobalFunctions::SQLDateStr(day));
    if (kept != Records.cend())
        return *kept;
    // A day not found in Records is loaded by itself.
    MerDate record;
    record.LoadDateForDay(day);
    return record;
}

// Prints the notes in a box that may run over several pages, and returns the lower edge of its
// last part, on whichever page that is.
qint32 DrawnReport::printNote(KestrinGraphics& g, qint32 y, qint32 x, const Date& day)
{
    const MerDate record = recordOf(day);
    const QString notes = record.TxtNotes;

    applyStyle(g, ModuleTitleTextStyle);
    const qint32 th = g.TextHeight();
    // The label and the first line of the notes must fit together above the foot, so the label is
    // not left alone at a page's end.
    if (g.Height() < y + th + 10 + ModuleItemTextNormaleStyle.TextSize + 2 + PageEndHeight) {
        printNewPage(g);
        y = PageHeadHeight;
        x = 5;
        applyStyle(g, ModuleTitleTextStyle);
    }
    // The upper edge of the box part on the current page; each page break moves it.
    qint32 top = y;
    g.DrawString(QStringLiteral("Note:"), x + 5, y + 5 + th, g.Width(), false);
    qint32 ly = y + 5 + th + 10;

    applyStyle(g, ModuleItemTextNormaleStyle);
    // Leaves 5 on either side inside the box: on a page 600 wide with x at 5, lines are wrapped at
    // 580.
    const QString wrapped = StringAdjustForPrint(g, notes, g.Width() - 2 * x - 10);
    // Splitting an empty text would give one empty line. With an empty list n is -1, the loop is
    // passed over and the box holds only its label.
    const QStringList lines = wrapped.isEmpty() ? QStringList() : wrapped.split(QLatin1Char('\n'));
    const qsizetype n = lines.size() - 1;
    for (qsizetype i = 0; i <= n; ++i) {
        g.DrawString(lines.at(i), x + 5, ly, g.Width(), false);
        if (i < n) {
            ly = ly + g.TextHeight() + 1;
            // Tested after ly has moved to the next line, so that line is the one that goes to the
            // new page. The box is closed on the old page first, because nothing can be drawn
            // there afterwards.
            if (g.Height() < ly + g.TextHeight() + 1 + PageEndHeight) {
                g.setForeColor(kFrameGrey);
                g.DrawRect(x, top, g.Width() - 2 * x + 1, ly - top + 1);
                printNewPage(g);
                applyStyle(g, ModuleItemTextNormaleStyle);
                top = ly = PageHeadHeight;
            }
        } else {
            // With the 5 added after the loop, the box ends 10 below the last line; without notes
            // only the later 5 applies.
            ly = ly + 5;
        }
    }
    ly = ly + 5;
    g.setForeColor(kFrameGrey);
    g.DrawRect(x, top, g.Width() - 2 * x + 1, ly - top);
    return ly;
}

// ---- Core data -----------------------------------------------------------------------------------

qint32 DrawnReport::printCoreData(KestrinGraphics& g, qint32 y, qint32 x, const Date& d)
{
    // Keeps the title band together with at least one grid row. The 27 is the foot's height as
    // printEnd returns it.
    if (g.Height() < y + gridTitleHeight + gridItemHeight + 27) {
        printNewPage(g);
        y = PageHeadHeight;
    }
    printGridFram(g, x, y, g.Width() - 2 * x + 1, gridTitleHeight, 4,
                  {QStringLiteral("Cord Data"), QStringLiteral("Stay Well"), QStringLiteral("Triggers"),
                   QStringLiteral("Symptoms")},
                  ModuleTitleTextStyle, gridTitleHeight, false);
    return printCoreGridItem(g, x, y + gridTitleHeight, d);
}

qint32 DrawnReport::printCoreGridItem(KestrinGraphics& g, qint32 x, qint32 y, const Date& d)
{
    const MerDate record = recordOf(d);
    // A quarter of the width between the margins, cut to a whole number: 600 wide with x at 5
    // gives 147. The frame overload without widths computes the same value, which keeps the texts
    // between its lines.
    const qint32 c = qint32((g.Width() - 2 * x) / 4.0);
    applyStyle(g, ModuleItemTextNormaleStyle);

    const MerCoreDefine& titles = coreTitles();
    // The rows are not in the order of the titles' numbers, so each title is paired with its value
    // here; moving one means moving the pair.
    const QList<QPair<QString, QString>> rows = {
        {titles.Short1, numberAbove(record.intFelt, 0)},        {titles.Short2, numberAbove(record.IntThingsWent, 0)},
        {titles.Short5, numberAbove(record.IntSleepHours, -1)}, {titles.Short4, numberAbove(record.IntExercise, -1)},
        {titles.Short6, medicationText(record.intmedications)}, {titles.Short3, numberAbove(record.IntSleepQuality, 0)},
    };
    // Passing through CoreData limits a title to 20 bytes and a value to 10.
    CoreData core[6];
    for (int i = 0; i < 6; ++i) {
        core[i].setName(rows.at(i).first);
        core[i].setValue(rows.at(i).second);
    }
    const QStringList groups[3] = {entries(record.TxtStraTegies), entries(record.TxtTriggers),
                                   entries(record.TxtSymptoms)};
    // The last row's index: at least 5 for the six measures, more when one of the lists has over
    // six entries.
    qsizetype last = 5;
    for (const QStringList& list : groups)
        last = qMax(last, list.size() - 1);

    // The texts of one row, each with its left edge and the width it may take: a label stops
    // short of its value, an entry 5 before the next column. A text wider than its place is
    // wrapped there and makes its row taller by the lines it adds.
    struct Cell
    {
        QString text;
        qint32 left;
        qint32 width;
    };
    // With x at 5 and c at 147, a label starts at 10 and may reach 122, its value starts at 127,
    // and the first list's entries run from 157 to 294, where the next column begins at 299.
    const auto rowCells = [&](qsizetype i) {
        QList<Cell> cells;
        if (i < 6) {
            cells.append({core[i].Name(), x + 5, c - 35});
            // A width of 0 marks a text that is not wrapped, which both wraps and draw rely on.
            cells.append({core[i].Value(), x + c - 25, 0});
        }
        for (int k = 0; k < 3; ++k)
            if (i < groups[k].size())
                cells.append({groups[k].at(i), x + (k + 1) * c + 5, c - 10});
        return cells;
    };
    const auto wraps = [&](const Cell& cell) { return cell.width > 0 && g.StringWidth(cell.text) > cell.width; };
    // One line is already part of gridItemHeight, so only the height beyond one line is added. The
    // result depends on the text style in force, which must be the item style.
    const auto rowHeight = [&](const QList<Cell>& cells) {
        qint32 h = gridItemHeight;
        for (const Cell& cell : cells)
            if (wraps(cell))
                h = qMax(h, gridItemHeight + g.StringHeight(cell.text, cell.width) - g.TextHeight());
        return h;
    };
    const auto draw = [&](const Cell& cell, qint32 rowTop) {
        const bool wrapped = wraps(cell);
        // A wrapped text is placed by the height of one line, so its first line stands level with
        // the unwrapped texts of the row and the others run down into the added height.
        const double h = wrapped ? g.TextHeight() : getStringHeight(g, cell.text, c);
        g.DrawString(cell.text, cell.left, qint32(rowTop + gridItemHeight / 2.0 + h / 2.0), wrapped ? cell.width : 0,
                     false);
    };
    qint32 t = y;
    qint32 r = y;
    for (qsizetype i = 0; i <= last; ++i) {
        QList<Cell> cells = rowCells(i);
        qint32 h = rowHeight(cells);
        // Asks for one grid row beyond this one, which is the room that the blank row closing a
        // short grid takes.
        if (g.Height() < r + h + gridItemHeight + PageEndHeight) {
            printGridFram(g, x, t, g.Width() - 2 * x, r - t, 4);
            printNewPage(g);
            t = r = PageHeadHeight;
            // The new page's head and foot changed the font and colour. The cells and the height
            // computed before stay valid, as they depend on the width and this style, not on the
            // page.
            applyStyle(g, ModuleItemTextNormaleStyle);
        }
        for (const Cell& cell : cells)
            draw(cell, r);
        r = r + h;
    }
    // A grid of just the six measures gets a blank row at its end; a longer one ends with its last
    // entry.
    if (last == 5)
        r = r + gridItemHeight;
    printGridFram(g, x, t, g.Width() - 2 * x + 1, r - t, 4);
    return r;
}

// ---- Grid frames ---------------------------------------------------------------------------------

void DrawnReport::printGridFram(KestrinGraphics& g, qint32 x, qint32 y, qint32 w, qint32 h, qint32 n)
{
    g.setForeColor(kFrameGrey);
    g.DrawRect(x, y, w, h);
    // With n at 0 only the outer box is drawn, as printModule wants at a table's end.
    if (n < 1)
        return;
    // The columns come from the page width and x, not from w, which callers often pass 1 wider to
    // take in the right edge.
    const qint32 c = qint32((g.Width() - 2 * x) / double(n));
    for (qint32 i = 1; i < n; ++i)
        g.DrawLine(x + c * i, y, x + c * i, y + h);
}

void DrawnReport::printGridFram(KestrinGraphics& g, qint32 x, qint32 y, qint32 w, qint32 h, qint32 n,
                                const QList<qint32>& widths)
{
    g.setForeColor(kFrameGrey);
    g.DrawRect(x, y, w, h);
    // The lines stand at the running sum of the widths. The last column has no line of its own but
    // ends at the box, so what rounding lost from the widths ends up there. A missing width counts
    // as 0.
    qint32 p = x;
    for (qint32 i = 1; i < n; ++i) {
        p = p + widths.value(i - 1);
        g.DrawLine(p, y, p, y + h);
    }
}

qint32 DrawnReport::printGridFram(KestrinGraphics& g, qint32 x, qint32 y, qint32 w, qint32 h, qint32 n,
                                  const QStringList& texts, const GraphicsStyle& style, qint32 rowHeight, bool noFrame)
{
    // A wrong number of texts draws nothing and returns 0, so a caller adding the result to its y
    // stays where it was.
    if (texts.size() != n)
        return 0;
    // The order is fill, frame, text: a later fill would cover the other two.
    g.setForeColor(style.BackColor);
    g.FillRect(x, y, w, h);
    if (!noFrame)
        printGridFram(g, x, y, w, h, n);
    applyStyle(g, style);
    const qint32 c = qint32((g.Width() - 2 * x) / double(n));
    for (qint32 i = 0; i < n; ++i)
        placeCellText(g, texts.at(i), x + c * i, c, c - 4, c, 10, y, rowHeight);
    return rowHeight;
}

qint32 DrawnReport::printGridFram(KestrinGraphics& g, qint32 x, qint32 y, qint32 w, qint32 h, qint32 n,
                                  const QStringList& texts, const GraphicsStyle& style, qint32 rowHeight,
                                  const QList<qint32>& widths, bool noFrame)
{
    if (texts.size() != n)
        return 0;
    g.setForeColor(style.BackColor);
    g.FillRect(x, y, w, h);
    if (!noFrame)
        printGridFram(g, x, y, w, h, n, widths);
    applyStyle(g, style);
    qint32 p = x;
    for (qint32 i = 0; i < n; ++i) {
        const qint32 wi = widths.value(i);
        // The text is measured and drawn at 4 less than its column, the same 2 on each side that
        // getMaxHeightCell is given when the row's height is worked out.
        placeCellText(g, texts.at(i), p, wi, wi - 4, wi - 4, 12, y, rowHeight);
        p = p + wi;
    }
    return rowHeight;
}

// Centres a text in its cell, where p is the cell's left edge and ty the line the text stands on.
// In a cell at 200 that is 100 wide, a text 40 wide starts at 230. The two standard row heights
// set the text down from the row's lower edge, other heights from its middle.
void DrawnReport::placeCellText(KestrinGraphics& g, const QString& text, qint32 p, qint32 cellWidth, qint32 measureWrap,
                                qint32 drawWrap, qint32 shift, qint32 y, qint32 rowHeight)
{
    const double sw = g.StringWidth(text);
    const qint32 sh = g.StringHeight(text, measureWrap);
    qint32 tx = qint32(p + (cellWidth - sw) / 2.0);
    qint32 ty = rowHeight == gridTitleHeight || rowHeight == gridItemHeight ? qint32(y + rowHeight - sh / 2.0 - 2)
                                                                            : qint32(y + rowHeight / 2.0 + 2);
    // Centring used the unwrapped width, so a long text would start left of its cell: 160 wide in
    // a cell of 100 at 200 gives 170, with a shift of 12 gives 182, and the limit below brings it
    // to 202.
    if (measureWrap < sw) {
        tx = tx + shift;
        ty = ty - 3;
        // A text that wraps starts inside its own cell, not in the cells to its left or
        // past the page's edge.
        const qint32 block = qint32(qMin(sw, double(drawWrap)));
        tx = qMax(tx, p + 2);
        // The left limit is applied last, so a block wider than the page starts at the page's
        // edge.
        tx = qMax(0, qMin(tx, g.Width() - block));
    }
    // The lines of a text that wraps or holds line ends stay within the row.
    const qint32 drawnHeight = drawWrap == measureWrap ? sh : g.StringHeight(text, drawWrap);
    if (drawnHeight > g.TextHeight()) {
        const qint32 ascent = g.TextAscent();
        // The ascent turns the block's upper edge into its first line's base. With y at 100, a row
        // of 40, a text of 30 and an ascent of 8, ty is kept between 110 and 116. The upper limit
        // of the row is applied second and so wins when the text is taller than the row.
        ty = qMin(ty, y + rowHeight - 2 - drawnHeight + ascent);
        ty = qMax(ty, y + 2 + ascent);
    }
    g.DrawString(text, tx, ty, drawWrap, false);
}

// ---- Module tables -------------------------------------------------------------------------------

qint32 DrawnReport::getMaxHeightCell(KestrinGraphics& g, const QStringList& texts, qint32 least, qint32 verticalMargin,
                                     qint32 horizontalMargin, const QList<qint32>& widths, const GraphicsStyle& style)
{
    // When texts and widths do not pair up, nothing is measured and the least height stands.
    if (texts.size() != widths.size())
        return least;
    // Heights depend on the font, so it is set before measuring. It stays set afterwards, while
    // the colour is left as it was.
    g.setTextFont(style.FontName());
    g.setTextSize(style.TextSize);
    g.setBold(style.Bold);
    qint32 m = least;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // With both margins at 2, a column of 100 is wrapped at 96, and a text 30 high asks for a
        // row of 34.
        const qint32 hi = g.StringHeight(texts.at(i), widths.at(i) - 2 * horizontalMargin) + 2 * verticalMargin;
        if (hi > m)
            m = hi;
    }
    return m;
}

qint32 DrawnReport::printModuleName(KestrinGraphics& g, const QString& text, qint32 y, qint32 x,
                                    const GraphicsStyle& style, qint32 h)
{
    // Room is asked for two title rows, so the bar is not left as the last thing on a page.
    if (g.Height() < y + 2 * gridTitleHeight + PageEndHeight) {
        printNewPage(g);
        y = PageHeadHeight;
    }
    const qint32 w = g.Width() - 2 * x + 1;
    g.setForeColor(style.BackColor);
    g.FillRect(x, y, w, h);
    g.setForeColor(kFrameGrey);
    g.DrawRect(x, y, w, gridTitleHeight);
    applyStyle(g, style);
    const qint32 sw = qint32(getStringWidth(g, text, g.Width() - 2 * x));
    // Centred on the page; a text wider than the bar starts at the bar's left edge.
    const qint32 tx = qMax(x, qint32(g.Width() / 2.0 - sw / 2.0));
    const qint32 ty = qint32(y + h / 2.0 + g.TextHeight() / 2.0 - 2);
    g.DrawString(text, tx, ty, g.Width() - 2 * x, false);
    return y + h;
}

namespace {

// The upper bound is the last index, so it is included; a bound of -1 gives an empty list.
QStringList rowTexts(const ModOutput& m, int r)
{
    QStringList cells;
    for (int j = 0; j <= m.ValuesUbound(2); ++j)
        cells << m.Value(r, j);
    return cells;
}

} // namespace

// Needs at least one row and one column, since row 0 is read at once; Draw passes over modules
// without them. Returns the y below the table, on the page where it ended.
qint32 DrawnReport::printModule(KestrinGraphics& g, qint32 y, qint32 x, const ModOutput& m, const Date&)
{
    const qint32 n = qint32(m.Fields.size());
    QList<qint32> widths;
    QStringList titles;
    for (const ModFieldOutput& f : m.Fields) {
        // The field's width is a percentage of the space between the margins: 25 on a page 600
        // wide with x at 5 gives 147. The product is formed in 64 bits so that it cannot overflow.
        widths << qint32(qint64(f.Width) * (g.Width() - 2 * x) / 100.0);
        // A button's column keeps its place with an empty title, so titles and widths stay equal
        // in number, as the height and frame methods require.
        titles << (f.IsButton ? QString() : f.Title);
    }
    QStringList cells = rowTexts(m, 0);
    const qint32 titleHeight = getMaxHeightCell(g, titles, gridTitleHeight, 2, 2, widths, ModuleTitleTextStyle);
    qint32 rowHeight = getMaxHeightCell(g, cells, gridItemHeight, 2, 2, widths, ModuleItemTextNormaleStyle);

    // A first record too tall to come with the table's head onto a fresh page is split, so
    // the head needs room only for the record's first line.
    const qint32 head = gridTitleHeight + titleHeight;
    const qint32 firstNeed =
        g.Height() < PageHeadHeight + head + rowHeight + PageEndHeight + 2 ? gridItemHeight : rowHeight;
    if (g.Height() < y + head + firstNeed + PageEndHeight + 2) {
        printNewPage(g);
        y = PageHeadHeight;
        x = 5;
    }
    y = printModuleName(g, m.Name, y, x, ModuleNameTextStyle, gridTitleHeight);
    y = y + printGridFram(g, x, y, g.Width() - 2 * x + 1, titleHeight, n, titles, ModuleTitleTextStyle, titleHeight,
                          widths, false);
    qint32 top = y;
    const int last = m.ValuesUbound(1);
    for (int r = 0; r <= last; ++r) {
        // May turn pages; y, top and x are passed by reference so that the next row and the
        // closing frame follow to the new page.
        drawModuleRow(g, y, top, x, m, r, cells, rowHeight, widths);
        if (r < last) {
            cells = rowTexts(m, r + 1);
            rowHeight = getMaxHeightCell(g, cells, gridItemHeight, 2, 2, widths, ModuleItemTextNormaleStyle);
        }
    }
    // Closes only the part since the last page break; earlier parts were framed by drawModuleRow.
    printGridFram(g, x, top, g.Width() - 2 * x + 1, y - top, 0);
    return y;
}

// The cells come by value because splitting uses them up: what was printed is cut off and the rest
// goes round again.
qint32 DrawnReport::drawModuleRow(KestrinGraphics& g, qint32& y, qint32& top, qint32& x, const ModOutput& m, int r,
                                  QStringList cells, qint32 rowHeight, const QList<qint32>& widths)
{
    const qint32 n = qint32(m.Fields.size());
    // Chosen by the record's number, so the parts of a split record keep one colour across pages.
    const GraphicsStyle& rowStyle = r % 2 == 0 ? ModuleItemTextGrayBackStyle : ModuleItemTextNormaleStyle;
    // The frame is drawn before the page turns, while y and top still describe the old page.
    const auto pageBreak = [&] {
        printGridFram(g, x, top, g.Width() - 2 * x + 1, y - top, n, widths);
        printNewPage(g);
        y = top = PageHeadHeight;
        x = 5;
    };
    // A row that fits on a page is kept whole, the first row under its table's head as the
    // table decided.
    const bool fitsAPage = g.Height() >= PageHeadHeight + rowHeight + 2 + PageEndHeight;
    if (r > 0 && fitsAPage && g.Height() < y + rowHeight + 2 + PageEndHeight)
        pageBreak();
    // A row that does not fit goes on over as many pages as it needs, its cells cut between
    // lines.
    bool split = false;
    while (g.Height() < y + rowHeight + 2 + PageEndHeight) {
        split = true;
        // The 2 is the gap of the loop's test and the 4 the margins above and below the text. On a
        // page 800 high with a foot of 27 and y at 700, 67 remain for lines.
        const qint32 room = g.Height() - PageEndHeight - 2 - y - 4;
        applyStyle(g, ModuleItemTextNormaleStyle);
        QStringList fit;
        QStringList rest;
        bool anyFits = false;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const qint32 wrap = widths.value(i) - 4;
            const QStringList lines = StringAdjustForPrint(g, cells.at(i), wrap).split(QLatin1Char('\n'));
            // Each cell is cut on its own, so a short cell may be finished while a long one goes
            // on.
            qsizetype k = 0;
            while (k < lines.size() && g.StringHeight(lines.mid(0, k + 1).join(QLatin1Char('\n')), wrap) <= room)
                ++k;
            if (k == 0 && y == PageHeadHeight)
                k = 1; // a line taller than a page still moves on
            fit << lines.mid(0, k).join(QLatin1Char('\n'));
            // Empty cells do not count, or a row could begin with a strip that holds no text.
            anyFits = anyFits || !fit.last().isEmpty();
            rest << lines.mid(k).join(QLatin1Char('\n'));
        }
        // Not a line of it fits below what this page holds: it starts on the next page.
        if (!anyFits && y != PageHeadHeight) {
            // After the break y equals PageHeadHeight, so this branch cannot be taken twice in a
            // row, and the next round moves at least one line per cell.
            pageBreak();
            continue;
        }
        const qint32 partHeight = getMaxHeightCell(g, fit, gridItemHeight, 2, 2, widths, ModuleItemTextNormaleStyle);
        y = y + printGridFram(g, x, y, g.Width() - 2 * x + 1, partHeight, n, fit, rowStyle, partHeight, widths, true);
        pageBreak();
        cells = rest;
        // The remainder is shorter than the row was, so its height is taken anew before the loop
        // tests it.
        rowHeight = getMaxHeightCell(g, cells, gridItemHeight, 2, 2, widths, ModuleItemTextNormaleStyle);
    }
    // Avoids an empty row after a split that used up the text. The split flag keeps a record that
    // was blank from the start, which still gets its row.
    if (split && cells.join(QString()).isEmpty())
        return y;
    y = y + printGridFram(g, x, y, g.Width() - 2 * x + 1, rowHeight, n, cells, rowStyle, rowHeight, widths, true);
    return y;
}

// ---- The day report ------------------------------------------------------------------------------

qint32 DrawnReport::printTopDate(KestrinGraphics& g, qint32 y, qint32 x, const Date& day)
{
    // The date bar moves on unless the core data's title band and one grid row fit under it.
    if (g.Height() < y + gridTitleHeight + gridTitleHeight + gridItemHeight + 5 + PageEndHeight) {
        printNewPage(g);
        y = PageHeadHeight;
        x = 5;
    }
    return printModuleName(g, getDateString(day), y, x, DateTitleTextStyle, gridTitleHeight);
}

// Draws on the surface's current page and turns pages as needed. Dates, records and modules are
// parallel lists, one entry per day; if there are no days or the lengths differ, it returns false
// before anything is drawn.
bool DrawnReport::Draw(KestrinGraphics& g, const ReportContent& content,
                       const std::function<void(int done, int total)>& progress)
{
    const QList<Date>& dates = content.dates;
    if (dates.isEmpty() || content.records.size() != dates.size() || content.modules.size() != dates.size())
        return false;
    Records.clear();
    // Filed under the record's own date, not its position, so the printing methods can find it by
    // day.
    for (const MerDate& record : content.records)
        Records.insert(GlobalFunctions::SQLDateStr(record.DateT), record);
    initGraphicsStyle();
    if (!dynamic_cast<GraphicsWrapper*>(&g))
        g.setPenWidth(0.65);
    // The dates are not sorted here: the range in the page head is simply the first and last
    // entry, so the list must come in order.
    reportDateStart = dates.first();
    reportDateEnd = dates.last();
    PageNU = 1;
    // Both heights are taken from the first page and must be known before any block prints,
    // because the page-break tests use them; later pages are assumed to have the same head and
    // foot.
    PageHeadHeight = printHead(g, Today(), reportDateStart, reportDateEnd);
    PageEndHeight = printEnd(g);
    qint32 y = PageHeadHeight;
    for (qsizetype i = 0; i < dates.size(); ++i) {
        ReportDate = dates.at(i);
        y = printTopDate(g, y, 5, ReportDate);
        y = printCoreData(g, y, 5, ReportDate);
        for (const std::shared_ptr<ModOutput>& m : content.modules.at(i)) {
            // An upper bound of -1 means no rows or no columns, and printModule cannot start
            // without a first row.
            if (m->ValuesUbound(1) != -1 && m->ValuesUbound(2) != -1)
                y = printModule(g, y, 5, *m, ReportDate);
        }
        y = printNote(g, y, 5, ReportDate);
        if (i < dates.size() - 1)
            y = y + 10;
        if (progress)
            progress(int(i + 1), int(dates.size()));
    }
    return true;
}

namespace {

// Logs the refusal itself, so callers need only return.
bool drawableReport(KestrinGraphics* g, bool withDays, ModController* ctrl)
{
    if (g && withDays && ctrl)
        return true;
    KestrinAssert::LogOrAssert(false, QStringLiteral("ReportShared.DrawReport"), QString(),
                               QStringLiteral("g=Nil Or ArrDate.Ubound=-1 Or ModCtrl=Nil"), false);
    return false;
}

// The modules of every day, with the controller (which tells a failure, once for the run).
bool readReportModules(const QList<Date>& dates, ModController& ctrl, ReadModules& modules)
{
    modules.clear();
    // Collected apart from the result, so a failure on a later day leaves the caller's list empty
    // instead of half filled.
    ReadModules read;
    for (const Date& day : dates) {
        ctrl.OutPutDefinations();
        const QList<std::shared_ptr<ModOutput>>& loaded = ctrl.OutPutValues(day);
        if (!ctrl.OutPutRead())
            return false;
        // The controller's objects hold the next day's rows once it is read: the day's are kept.
        QList<std::shared_ptr<ModOutput>> kept;
        for (const std::shared_ptr<ModOutput>& m : loaded) {
            // Copied field by field: a field added to ModOutput reaches the report only if it is
            // added here too.
            auto copy = std::make_shared<ModOutput>();
            copy->ID = m->ID;
            copy->Name = m->Name;
            copy->Fields = m->Fields;
            copy->Macro = m->Macro;
            copy->OriginalDateValues = m->OriginalDateValues;
            copy->ShowLastRecords = m->ShowLastRecords;
            copy->StartDates = m->StartDates;
            copy->Values = m->Values;
            kept << copy;
        }
        read << kept;
    }
    modules = std::move(read);
    return true;
}

} // namespace

// Content is emptied first and filled only when records and modules have both been read, so after
// a failure it is empty. The failure is told with notDone as part of the message.
bool ReadReport(const QList<Date>& dates, ModController& ctrl, ReportContent& content, const QString& notDone)
{
    content = {};
    // The records of all the days through one connection, in the list form that reads them.
    MerDate::DateList list{std::nullopt};
    list.reserve(dates.size() + 1);
    for (const Date& day : dates)
        list << day;
    bool read = true;
    SqlHelpers::Failure failure;
    const QList<MerDate> records = MerDate::LoadDays(list, {.connected = &read, .quiet = true, .failure = &failure});
    if (!read) {
        const QString place = QStringLiteral("ReportShared.ReadReport");
        // An empty message means the failure is reported as unread data, any other as a failed
        // connection.
        if (failure.message.isEmpty())
            SqlHelpers::ShowUnread(failure, place, notDone);
        else
            SqlHelpers::ShowConnectFailure(failure, place, notDone);
        return false;
    }
    ReportContent whole;
    whole.dates = dates;
    // Leaves out the record of the opening entry, so that records and dates line up by index as
    // Draw requires.
    whole.records = records.mid(1);
    // Must stay a named object: it lives to the end of the function and so spans the reading of
    // the modules.
    const ModController::ReportRun run(ctrl, notDone);
    if (!readReportModules(dates, ctrl, whole.modules))
        return false;
    content = std::move(whole);
    return true;
}

// Returns true without drawing when the surface, the days or the controller are lacking; otherwise
// the result is that of Draw.
bool DrawReport(KestrinGraphics* g, const ReportContent& content, ModController* ctrl,
                const std::function<void(int done, int total)>& progress)
{
    if (!drawableReport(g, !content.dates.isEmpty(), ctrl))
        return true;
    DrawnReport report;
    return report.Draw(*g, content, progress);
}

// Reads the whole content before the first stroke, so a failed read returns false with nothing
// drawn on the surface. The unnamed number has no effect.
bool DrawReport(KestrinGraphics* g, const QList<Date>& dates, ModController* ctrl, qint32,
                const std::function<void(int done, int total)>& progress)
{
    if (!drawableReport(g, !dates.isEmpty(), ctrl))
        return true;
    ReportContent content;
    if (!ReadReport(dates, *ctrl, content, QStringLiteral("The report could not be shown")))
        return false;
    DrawnReport report;
    return report.Draw(*g, content, progress);
}

} // namespace ReportShared
