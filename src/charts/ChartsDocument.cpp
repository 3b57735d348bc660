/*
 * Draws the charts report page by page on a graphics surface, for paper or for PDF as the chosen
 * layout says. Draw() fixes the column grid and the font, then takes the recorded days ten at a
 * time: each block gets a chart page with a mood panel, a sleep panel and a note, and afterwards
 * three item tables run over the same blocks. selectBlock() sets the block that the drawing
 * methods read, while m_y carries the current height from one method to the next. The page helpers
 * close a page and open the next with its head, and they leave their own font size and weight
 * behind, so text settings are made again after a break. Event loop turns and progress calls sit
 * between the drawing steps and do nothing when the layout shows no progress.
 */
#include "charts/ChartsDocument.h"

#include "charts/ChartsShared.h"
#include "charts/PrintPdfShared.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerCoreDefine.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "platform/Errors.h"
#include "platform/PDFClasses.h"
#include "platform/PDFGraphics.h"
#include "platform/Shapes.h"
#include "report/KestrinGraphics.h"
#include "report/PDFListener.h"
#include "report/ProductTexts.h"

#include <QRegularExpression>

namespace {

// The icon lists further down copy these colours while they are being built, and objects of one
// source file are initialised from top to bottom. The colours must therefore stay above the lists.
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kGrid(192, 192, 192);
const QColor kMood(192, 31, 37);
const QColor kCoping(184, 184, 184);
const QColor kExercise(80, 92, 114);
const QColor kSleepQuality(0, 160, 219);
const QColor kSleepHours(239, 106, 36);
const QColor kWeekend(0, 128, 0);
const QColor kTableGrid(153, 153, 153);
const QColor kTableHeader(219, 219, 219);
const QColor kTableMark(0, 38, 77);
const QColor kPenRed(189, 32, 21);
const QColor kPenOrange(220, 119, 26);

constexpr double kQuarterTurn = 0.7853981633949733;       // 45 degrees
constexpr double kThreeQuarterTurns = 2.3561944901849197; // 135 degrees
constexpr double kTitleUpwards = 4.712388980369839;       // reads from the bottom up
constexpr double kTitleDownwards = 1.5707963267899465;    // reads from the top down

// The foot needs this much height: its rule, then two lines of nine-point text. On a page 800 high
// the rule stands at 773 and the text baselines at 784 and 795.
constexpr qint32 kPageEndBand = 27;
// The plot takes 120 of this; the other 26 hold the ticks and the row of dates, or of weekdays and
// icons, below the baseline.
constexpr qint32 kPanelHeight = 146;
// The grid loops and the column width in setUp() have ten columns written into them as plain
// numbers, so this value cannot be changed alone.
constexpr qint32 kDaysPerBlock = 10;

const QString kNotesRecorded = QStringLiteral("Notes Recorded");
const QString kNoRecordedDay = QStringLiteral("There is no data stored in the date range that you set.");

// The empty first entry shifts the names so that DayOfWeek(), which counts from 1 for Sunday, can
// be used as the index directly.
const QStringList kWeekdayNames = {QString(),
                                   QStringLiteral("Sunday"),
                                   QStringLiteral("Monday"),
                                   QStringLiteral("Tuesday"),
                                   QStringLiteral("Wednesday"),
                                   QStringLiteral("Thursday"),
                                   QStringLiteral("Friday"),
                                   QStringLiteral("Saturday")};

QColor weekdayColour(int dayOfWeek)
{
    return dayOfWeek == 1 || dayOfWeek == 7 ? kWeekend : kBlack;
}

// The leading number of a text, as the old framework's Val read it; 0 when there is none.
double val(const QString& text)
{
    // The pattern is anchored at the start but not at the end, so trailing text is dropped: "7.5
    // h" gives 7.5 and "60+" gives 60. An empty text does not match and gives 0, which the charts
    // treat as no value.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

// Here x and y are the shape's centre, not its corner, and the rotation is in radians.
IconShape shape(IconShape::Kind kind, double width, double height, double x, double y, double rotation,
                const QColor& fill, double border, double borderWidth, const QColor& borderColor = kBlack)
{
    IconShape s;
    s.kind = kind;
    s.width = width;
    s.height = height;
    s.x = x;
    s.y = y;
    s.rotation = rotation;
    s.fill = fill;
    s.border = border;
    s.borderWidth = borderWidth;
    s.borderColor = borderColor;
    return s;
}

// The position stays at zero because the points already carry the icon's coordinates; BuildIcon()
// leaves X and Y alone for this kind.
IconShape figure(const QList<QPointF>& points, const QColor& fill)
{
    IconShape s = shape(IconShape::Kind::Figure, 0, 0, 0, 0, 0, fill, 0, 0);
    s.points = points;
    return s;
}

IconShape rounded(IconShape s, double corner)
{
    s.corner = corner;
    return s;
}

using K = IconShape::Kind;

// The capsule: a white half with a red outline towards the upper right, a solid red half
// towards the lower left.
const QList<IconShape> kPdfCapsule = {
    shape(K::Oval, 6.3, 6.3, 7.95, 0, 0, kWhite, 100, 0.5, kMood),
    shape(K::Rect, 6.3, 6.7, 6.05, 1.9, kQuarterTurn, kWhite, 100, 0.5, kMood),
    shape(K::Oval, 5.2, 5.2, 7.65, 0.3, 0, kWhite, 100, 0.5, kWhite),
    shape(K::Rect, 6.3, 5.8, 2, 5.8 / 2 + 3.1, kQuarterTurn, kMood, 100, 0.5, kMood),
    shape(K::Oval, 6.3, 6.3, 0, 8, 0, kMood, 100, 0.5, kMood),
};
const QList<IconShape> kPaperCapsule = {
    shape(K::Oval, 6.55, 6.55, 8.25, 0, 0, kWhite, 100, 0.5, kMood),
    shape(K::Rect, 5.75, 10, 3, 3, kQuarterTurn, kWhite, 100, 0.5, kMood),
    shape(K::Oval, 4.2, 4.2, 7.9, 0.05, 0, kWhite, 0, 0),
    shape(K::Rect, 5.9, 6.1, 1.45, 6.1 / 2 + 2.5, kQuarterTurn, kMood, 0, 0),
    shape(K::Oval, 6.05, 6.05, 0, 8, 0, kMood, 0, 0, kMood),
};

// The pen: a red nib at the lower left, an orange body and a red end band along the diagonal.
// The PDF pen's rectangles are placed by their corner and turned counter-clockwise about
// their centre; as shapes they stand at that centre, turned back by the same angle.
IconShape cornerPlaced(K kind, double left, double top, double width, double height, const QColor& fill)
{
    // Turns a corner into a centre: left 3.7 with width 7.1 gives x 7.25, and top 5.1 with height
    // 5.5 gives y 7.85. The angle is negated because the shapes turn the other way round.
    return shape(kind, width, height, left + width / 2, top + height / 2, -kQuarterTurn, fill, 0, 0);
}

double single(double v)
{
    // The trip through a 32-bit float drops the digits that a float cannot hold, so 15.2 comes
    // back as about 15.1999998.
    return double(float(v));
}

const QList<IconShape> kPdfPen = {
    figure({{0, 15.2}, {1.85, 9.65}, {5.6, 13.25}}, kPenRed),
    cornerPlaced(K::Rect, 3.7, 5.1, 7.1, 5.5, kPenOrange),
    rounded(cornerPlaced(K::RoundRect, 11, 0.3, 1.9, 5.5, kPenRed), 1),
    cornerPlaced(K::Rect, 10.65, 1.1, 1.1, 5.5, kPenRed),
};
const QList<IconShape> kPaperPen = {
    figure({{0, single(15.2)}, {single(1.55), single(9.25)}, {single(5.6), single(13.25)}}, kPenRed),
    shape(K::Rect, 7.1, 5.65, 8, 7, kThreeQuarterTurns, kPenOrange, 0, 0),
    rounded(shape(K::RoundRect, 2, 5.6, 12.7, 2.4, kThreeQuarterTurns, kPenRed, 0, 0), 1),
};

QString paperFont()
{
    return QStringLiteral("Arial");
}

// The first of the document fonts whose bold upright face can be embedded; empty when none.
QString pdfFont()
{
    return PDFClasses::FirstDocumentFont(true, false);
}

struct CoreTitles
{
    QString Short1, Short2, Short3, Short4, Short5, Short6, AbbrCoped, AbbrMood;
};

// Reads the titles of the open diary, or those of a freshly built MerCoreDefine when no database
// or core definition is there. The result holds copies, so it stays valid after the local defaults
// are gone.
CoreTitles coreTitles()
{
    MerCoreDefine defaults;
    const MerCoreDefine* d =
        GlobalFunctions::db && GlobalFunctions::db->CoreDefine ? GlobalFunctions::db->CoreDefine.get() : &defaults;
    return {d->Short1, d->Short2, d->Short3, d->Short4, d->Short5, d->Short6, d->AbbrCoped, d->AbbrMood};
}

// The caller names the title by a member pointer, so one function serves the three tables. It
// returns by value because the fallback object ends with the call.
QString settingsTitle(QString MerSettings::*title)
{
    if (GlobalFunctions::db && GlobalFunctions::db->Setting)
        return (*GlobalFunctions::db->Setting).*title;
    MerSettings defaults;
    return defaults.*title;
}

} // namespace

// ---- Layouts --------------------------------------------------------------------------------

const ChartsLayout& ChartsLayout::Paper()
{
    static const ChartsLayout layout{
        QStringLiteral("Printed: "),
        0,
        0,
        paperFont,
        58,
        50,
        55,
        45,
        69,
        50,
        -16,
        143,
        147,
        false,
        0,
        {-46, 38, false, true, 28, 22},
        {-46, 38, false, true, 30, 30},
        &kPaperCapsule,
        &kPaperPen,
        false,
        50,
        53,
        50,
        false,
    };
    // The layout is built on the first call and lives until the program ends, so references to it
    // and the pointers to the icon lists inside it stay valid. It stores the font chooser as a
    // function, which runs when Draw() asks for the font.
    return layout;
}

const ChartsLayout& ChartsLayout::Pdf()
{
    static const ChartsLayout layout{
        QStringLiteral("Generated: "),
        20,
        0.65,
        pdfFont,
        55,
        69,
        79,
        50,
        69,
        45,
        -19,
        145,
        150,
        true,
        1,
        {-43, 48, true, false, 60, 60},
        {-43, 48, true, false, 60, 60},
        &kPdfCapsule,
        &kPdfPen,
        true,
        74,
        74,
        69,
        true,
    };
    return layout;
}

// Builds a new group on each call and keeps the order of the list. That order matters where shapes
// overlap, as with the capsule's two halves.
std::shared_ptr<Group2D> BuildIcon(const QList<IconShape>& shapes)
{
    auto group = std::make_shared<Group2D>();
    for (const IconShape& s : shapes) {
        std::shared_ptr<Object2D> o;
        switch (s.kind) {
        case K::Oval: {
            auto oval = std::make_shared<OvalShape>();
            oval->Width = s.width;
            oval->Height = s.height;
            o = oval;
            break;
        }
        case K::Rect: {
            auto rect = std::make_shared<RectShape>();
            rect->Width = s.width;
            rect->Height = s.height;
            o = rect;
            break;
        }
        case K::RoundRect: {
            auto rect = std::make_shared<RoundRectShape>();
            rect->Width = s.width;
            rect->Height = s.height;
            rect->CornerWidth = rect->CornerHeight = s.corner;
            o = rect;
            break;
        }
        case K::Figure: {
            auto fig = std::make_shared<FigureShape>();
            // Joins neighbouring points, so three points give two lines; the closing side is not
            // added here. A list with fewer than two points adds no line.
            for (int i = 1; i < s.points.size(); ++i)
                fig->AddLine(s.points[i - 1].x(), s.points[i - 1].y(), s.points[i].x(), s.points[i].y());
            o = fig;
            break;
        }
        }
        // A figure's points already place it, so setting a position as well would be of no use.
        if (s.kind != K::Figure) {
            o->X = s.x;
            o->Y = s.y;
        }
        o->Rotation = s.rotation;
        o->Fill = 100;
        o->FillColor = s.fill;
        o->Border = s.border;
        o->BorderWidth = s.borderWidth;
        o->BorderColor = s.borderColor;
        group->Append(o);
    }
    return group;
}

// ---- Page head and end ----------------------------------------------------------------------

void ChartsDocument::DrawPageHead(KestrinGraphics& g, const ChartsLayout& layout, const QString& font, qint32 left,
                                  qint32 top, qint32 right, const Date& first, const Date& last)
{
    // One date is taken for the whole head, as the day printed at the right.
    const Date now;
    g.setTextFont(font);
    // Reading the font back shows whether the surface accepted it; if it did not, the head falls
    // back to the system font. An empty name skips this test.
    if (!font.isEmpty() && g.TextFont() != font)
        g.setTextFont(QStringLiteral("System"));
    g.setTextSize(14);
    g.setForeColor(kBlack);
    g.setBold(true);
    g.DrawString(QStringLiteral("Merrowin Software"), left, top + layout.headShift + 14, right, false);
    g.setTextSize(12);
    // The text size of 12 must be set before this line, as it is part of the sum: the second
    // line's baseline comes 31 below the shifted top, 17 below the first.
    const qint32 line = top + layout.headShift + 19 + g.TextSize();
    g.DrawString(QStringLiteral("Diary Records from ") + ChartsShared::ShortDate(first) + QStringLiteral(" to ") +
                     ChartsShared::ShortDate(last),
                 left, line, right, false);
    g.setTextSize(9);
    const QString output = layout.printedLabel + ChartsShared::ShortDate(now);
    // The text is right-aligned by its measured width, so the size of 9 has to be set before it is
    // measured.
    g.DrawString(output, right - qint32(g.StringWidth(output)), line, right, false);
    g.setPenWidth(layout.penWidth);
    g.DrawLine(left, line + 5, g.Width() - left + 1, line + 5);
}

void ChartsDocument::DrawPageEnd(KestrinGraphics& g, const ChartsLayout& layout, qint32 left, qint32 width,
                                 qint32 pageNumber, qint32 band)
{
    // The foot is placed from the bottom of the surface, not from the current drawing height, so
    // it lands at the same place however full the page is.
    const qint32 rule = g.Height() - band;
    g.setPenWidth(layout.penWidth);
    g.DrawLine(left, rule, g.Width() - 2 * left + 1, rule);
    g.setTextSize(9);
    g.setBold(true);
    const qint32 line = rule + g.TextSize() + 2;
    g.DrawString(ProductTexts::CompanyLine(), left, line, width, false);
    // Measured while bold is still on, as the line was drawn. Measured after the switch to plain
    // type, the width would not match and the notice would start at the wrong place.
    const qint32 company = qint32(g.StringWidth(ProductTexts::CompanyLine()));
    g.setBold(false);
    g.DrawString(ProductTexts::CopyrightNotice(), left + company + 6, line, width, false);
    const QString page = QStringLiteral("Page ") + QString::number(pageNumber);
    g.DrawString(page, g.Width() - qint32(g.StringWidth(page)) - 9 - left, line, width, false);
    g.setBold(true);
    g.DrawString(ProductTexts::WebAddress(), left, line + g.TextSize() + 2, width, false);
}

// ---- The document ---------------------------------------------------------------------------

struct ChartsDocument::Series
{
    // A member pointer picks the text of the day to plot, so one routine can draw mood, coping and
    // sleep quality.
    QString ChartData::*field;
    QColor colour;
    // Coping uses -1 and mood uses 1, so two equal values run two units apart and neither line
    // hides the other.
    double offset;   // the line runs this much below its value
    qint32 topPoint; // a value of 10 or more is plotted this far below the panel's top
    // Set for mood: its number is left out on a day whose coping text is the same, since the two
    // labels would nearly coincide.
    bool labelUnlessCoped;
};

// What differs between the two panels of a chart page, so that drawPanel() can draw both. The
// title places are a pointer into the layout, which outlives the panel.
struct ChartsDocument::Panel
{
    bool sleep; // the weekday and icon rows under the plot, else the days' dates
    QString rightTop;
    // The right scale has six steps of 20 units of height, and this is the value of one step: 10
    // for exercise, 2 for sleep hours.
    qint32 rightStep;
    // The small ticks between two steps, minorGap apart. Four ticks 4 apart cut the exercise step
    // of 10 into fifths of 2; three ticks 5 apart cut the sleep step of 2 into quarters of half an
    // hour.
    qint32 minorTicks;
    qint32 minorGap;
    QString ChartData::*barField;
    // The value whose bar fills the plot; larger values are drawn at this same height.
    double barMax;
    QColor barColour;
    QList<Series> series;
    QString leftTitle;
    QString rightTitle;
    const AxisTitlePlaces* titles;
    qint32 stripLess;
};

// What differs between the three item tables. The symptom flag picks the top margin, while the
// turn and progress flags decide just when the event loop or the progress display gets its chance
// and change nothing that is drawn.
struct ChartsDocument::Table
{
    // Goes with the caption into each lookup on a day, to tell the three groups of items apart.
    QString kind;
    QStringList ChartsShared::ItemCaptions::*captions;
    QString MerSettings::*title;
    // Stands in when the diary's own title is empty. It is filled for the first table alone; the
    // other two then go without a title.
    QString emptyTitle;
    bool symptom;
    bool turnAfterBreak;
    bool progressAfterTitle;
    bool progressAfterOutline;
    bool progressBeforeCaptions; // else a turn of the event loop there
    bool progressAfterCaptions;
    bool progressAtEnd;
};

// A null pdf means that no outline is built. The small 200 by 200 surface is there for measuring
// text and is separate from the surface being drawn on.
ChartsDocument::ChartsDocument(KestrinGraphics& surface, const ChartsLayout& layout, PDFGraphics* pdf,
                               PDFListener* listener)
    : g(surface), L(layout), m_pdf(pdf), m_listener(listener), m_measure(200, 200)
{
    // yield() reads this clock, so it has to run before the first loop asks for the elapsed time.
    m_sinceTurn.start();
}

ChartsDocument::~ChartsDocument() = default;

// Pending events are handled here, in the middle of drawing, so code elsewhere in the program can
// run between two drawing steps.
void ChartsDocument::turn()
{
    if (!L.showsProgress)
        return;
    PrintPdfShared::DoEvents();
    m_sinceTurn.restart();
}

void ChartsDocument::yield()
{
    // Loops give way often; a turn every few hundredths of a second keeps windows live.
    if (L.showsProgress && m_sinceTurn.elapsed() >= 25)
        turn();
}

// Restarts the clock as turn() does, so that a yield() soon afterwards does not add another turn.
void ChartsDocument::progress()
{
    if (!L.showsProgress)
        return;
    PrintPdfShared::RefreshProgress(m_listener);
    m_sinceTurn.restart();
}

// Finds a label margin that divides the rest of the page into ten whole columns with at most one
// unit left over. With a width of 595 and a start at 55, the margins 55 and 56 leave 5 and 3; 57
// leaves 1, so the margin is 57 and a column 48 wide.
void ChartsDocument::setUp()
{
    m_W = g.Width();
    m_H = g.Height();
    const qint32 provisional = (m_W - 2 * 60) / 10;
    // The bar is four fifths of the provisional column, not of the final one: a width of 595 gives
    // 47 and then 37. The bars are centred in the final column later, so the difference does no
    // harm.
    m_barWidth = provisional * 8 / 10;
    m_labelWidth = 60;
    m_columnWidth = provisional;
    // Doubling c runs through the even remainders of ten within five steps, so the search ends
    // early. The values set just before are the fallback should no margin up to 100 fit.
    for (qint32 c = L.firstLabelWidth; c <= 100; ++c) {
        if ((m_W - 2 * c) % 10 < 2) {
            m_labelWidth = c;
            m_columnWidth = (m_W - 2 * c) / 10;
            break;
        }
        yield();
    }
}

// Blocks count from 1, days from 0. With 23 days, block 3 starts at day 20; its full end, 29, lies
// past the data, so it ends at day 22 and has 3 days. The index must lie between 1 and
// m_blockCount, or the first date lookup runs out of range.
void ChartsDocument::selectBlock(qint32 index)
{
    m_blockIndex = index;
    m_blockDays.clear();
    m_blockStart = (index - 1) * kDaysPerBlock;
    m_blockFirstDay = m_dates.at(m_blockStart);
    if (index * kDaysPerBlock - 1 < m_n) {
        m_blockEnd = index * kDaysPerBlock - 1;
        m_blockDayCount = kDaysPerBlock;
    } else {
        m_blockEnd = m_n - 1;
        m_blockDayCount = m_n - m_blockStart;
    }
    for (qint32 i = 0; i < m_blockDayCount; ++i)
        m_blockDays.append(m_dates.at(m_blockStart + i));
    m_blockLastDay = m_dates.at(m_blockEnd);
}

QString ChartsDocument::blockRange() const
{
    return ChartsShared::ShortDate(m_blockFirstDay) + QStringLiteral(" ~ ") + ChartsShared::ShortDate(m_blockLastDay);
}

// Use this after any page head or foot, since both change the size and the weight. Measured widths
// and ascents depend on these settings, so it must also come before measuring.
void ChartsDocument::setText(qint32 size, bool bold, const QColor& colour)
{
    g.setForeColor(colour);
    // Setting a font looks it up; it seldom changes.
    if (g.TextFont() != m_font)
        g.setTextFont(m_font);
    g.setTextSize(size);
    g.setBold(bold);
}

// Cuts the measured width down to whole units; it holds for the size and weight set at that
// moment.
qint32 ChartsDocument::width(const QString& text)
{
    return qint32(g.StringWidth(text));
}

// Names the first and last date of the whole document, not of the current block. They are taken by
// position, so the days have to arrive in date order.
void ChartsDocument::drawHead()
{
    DrawPageHead(g, L, m_font, 0, 0, m_W, m_dates.first(), m_dates.last());
}

// The page number goes up after the foot is drawn, and the drawing position returns to the corner
// of the new page. The new page has no head yet; the caller draws it.
void ChartsDocument::endPage()
{
    g.setForeColor(kBlack);
    DrawPageEnd(g, L, 0, m_W, m_pageNumber, kPageEndBand);
    ++m_pageNumber;
    g.NextPage();
    m_y = 0;
    m_x = 0;
}

void ChartsDocument::pageBreak(qint32 top)
{
    endPage();
    drawHead();
    m_y = top;
    m_x = m_labelWidth;
}

// Breaks when the height and the foot band no longer fit. On a page 800 high, a panel of 146 may
// start at 627 at the latest, since 627 + 146 + 27 is exactly 800.
void ChartsDocument::fitOrBreak(qint32 height)
{
    if (m_H < m_y + height + kPageEndBand)
        pageBreak(L.contentTop);
}

// A null parent puts the entry at the top level. The target is the page that is current now, so
// the call has to come after the page break that opens the section.
void ChartsDocument::addOutline(const std::shared_ptr<PDFDocumentOutlineNode>& parent, const QString& title,
                                std::shared_ptr<PDFDocumentOutlineNode>* made)
{
    if (!m_pdf)
        return;
    auto node = std::make_shared<PDFDocumentOutlineNode>();
    node->Title = title;
    node->TargetPage = m_pdf->CurrentPage();
    if (parent)
        parent->Append(node);
    else
        m_pdf->Outline().Append(node);
    if (made)
        *made = node;
}

// The days must be in date order. Blocks and dates are addressed by position, and the item
// captions are kept for the tables drawn at the end.
void ChartsDocument::Draw(const QList<ChartData>& days, const ChartsShared::ItemCaptions& captions)
{
    // Every page head names the first and the last recorded day, and the blocks divide the
    // days: without a recorded day there is no document.
    if (days.isEmpty())
        throw RuntimeException(kNoRecordedDay);
    m_days = days;
    m_captions = captions;
    m_dates.clear();
    for (const ChartData& day : m_days) {
        // A day without a date still gets an entry, because m_dates and m_days are read with the
        // same index.
        m_dates.append(day.CurrDate.value_or(Date()));
        yield();
    }
    m_n = qint32(m_days.size());
    // Rounds up: 23 days give 2 full blocks and a third for the remaining 3, while 20 days give
    // exactly 2.
    m_blockCount = m_n / kDaysPerBlock + (m_n % kDaysPerBlock > 0 ? 1 : 0);
    // The grid has to stand before anything is drawn, and the font has to be chosen before the
    // first page head uses it.
    setUp();
    turn();
    m_font = L.chooseFont();
    progress();
    addOutline(nullptr, QStringLiteral("Charts"), &m_chartsNode);

    // A chart page is closed when the next block begins, not when its own drawing ends. The page
    // of the last block stays open until the first table starts with a page break.
    for (qint32 block = 1; block <= m_blockCount; ++block) {
        if (block > 1)
            endPage();
        selectBlock(block);
        progress();
        addOutline(m_chartsNode, blockRange());
        drawHead();
        turn();
        m_y = L.blockTop;
        m_x = m_labelWidth;
        drawChartBlock();
        yield();
    }

    // clang-format off
    static const QList<Table> tables = {
        {QStringLiteral("Stay"), &ChartsShared::ItemCaptions::stay,
         &MerSettings::StayTitle, QStringLiteral("Stay Well Today"), false, true, false, true, false, true, false},
        {QStringLiteral("Trigger"), &ChartsShared::ItemCaptions::trigger,
         &MerSettings::TriggerTitle, QString(), false, true, false, false, true, false, false},
        {QStringLiteral("Symptom"), &ChartsShared::ItemCaptions::symptom,
         &MerSettings::SymptomTitle, QString(), true, false, true, false, false, false, true},
    };
    // clang-format on
    for (const Table& table : tables)
        drawTable(table);

    // The last page's end; no page follows it.
    g.setForeColor(kBlack);
    DrawPageEnd(g, L, 0, m_W, m_pageNumber, kPageEndBand);
}

// ---- Chart blocks -----------------------------------------------------------------------------

void ChartsDocument::drawChartBlock()
{
    const qint32 top = m_y;
    setText(11, false);
    g.DrawString(blockRange(), 20, top + g.TextAscent(), 0, false);
    drawLegend(top);
    progress();
    m_y = top + L.legendHeight;
    m_x = m_labelWidth;

    const CoreTitles t = coreTitles();
    // Coping comes first in the series, so the mood line is drawn over it.
    const Panel mood{false,
                     QStringLiteral("60+"),
                     10,
                     4,
                     4,
                     &ChartData::Exercise,
                     60,
                     kExercise,
                     {{&ChartData::Coped, kCoping, -1, 1, false}, {&ChartData::Mood, kMood, 1, 2, true}},
                     t.AbbrCoped + QStringLiteral("/") + t.AbbrMood,
                     t.Short4,
                     &L.moodTitles,
                     L.moodStripLess};
    const Panel sleep{true,
                      QStringLiteral("12+"),
                      2,
                      3,
                      5,
                      &ChartData::SleepHours,
                      12,
                      kSleepHours,
                      {{&ChartData::SleepQuality, kSleepQuality, 0, 2, false}},
                      t.Short3,
                      t.Short5,
                      &L.sleepTitles,
                      0};
    // Each panel is tested on its own, so on a low page the sleep panel may move to the next page
    // while the mood panel stays.
    fitOrBreak(kPanelHeight);
    drawPanel(mood);
    progress();
    fitOrBreak(kPanelHeight);
    drawPanel(sleep);
    drawNote();
}

// Builds the legend from the right edge to the left: each column's place comes from the one to its
// right, less the width of a label and the room for its sample. The first row explains the lines,
// the second the bars, apart from the icon column at the far right.
void ChartsDocument::drawLegend(qint32 top)
{
    const CoreTitles t = coreTitles();
    setText(8, false);
    const qint32 a = g.TextAscent();
    const qint32 row1 = top + a;
    const qint32 row2 = top + 21 + a;
    // Centres a sample on the height of the text. With an ascent of 8, the line sample of height 5
    // starts at top + 1 and the bar sample of height 10 at top + 20, one unit above its row.
    const qint32 lineSample = qint32(top + (a - 5) / 2.0);
    const qint32 barSample = qint32(top + 21 + (a - 10) / 2.0);
    // Goes back to black at the end, because the label drawn next uses the current colour.
    const auto sample = [this](const QColor& colour, qint32 x, qint32 y, qint32 height) {
        g.setForeColor(colour);
        g.FillRect(x, y, 40, height);
        g.setForeColor(kBlack);
    };

    const qint32 x1 = m_W - 20 - width(kNotesRecorded);
    g.DrawString(t.Short6, x1, row1, 0, false);
    g.DrawString(kNotesRecorded, x1, row2, 0, false);
    g.DrawObject(*BuildIcon(*L.capsule), x1 + L.legendCapsuleDx, top - 2);
    g.DrawObject(*BuildIcon(*L.pen), x1 - 19, top + 17);

    // The 21 units keep the pen icon clear, which stands 19 to the left of its label; the 10 are
    // the gap between columns. Further left, 45 takes the place of 21: a sample 40 wide and a gap
    // of 5.
    const qint32 x2 = x1 - 21 - 10 - width(t.Short3);
    g.DrawString(t.Short3, x2, row1, 0, false);
    sample(kSleepQuality, x2 - 45, lineSample, 5);

    const qint32 x3 = x2 - 45 - 10 - width(t.Short2);
    g.DrawString(t.Short2, x3, row1, 0, false);
    g.DrawString(t.Short4, x3, row2, 0, false);
    sample(kCoping, x3 - 45, lineSample, 5);
    sample(kExercise, x3 - 45, barSample, 10);

    const qint32 x4 = x3 - 45 - 10 - width(t.Short5);
    g.DrawString(t.Short1, x4, row1, 0, false);
    g.DrawString(t.Short5, x4, row2, 0, false);
    sample(kMood, x4 - 45, lineSample, 5);
    sample(kSleepHours, x4 - 45, barSample, 10);
}

// Draws in layers: grid, scales and titles first, then the bars, then the lines on top of them.
// The grid has ten columns even when the block has fewer days. It leaves m_y just below the panel
// for whatever follows.
void ChartsDocument::drawPanel(const Panel& panel)
{
    const qint32 top = m_y;
    const qint32 m = m_labelWidth;
    const qint32 c = m_columnWidth;
    const qint32 right = m_W - m;
    const qint32 base = top + 120;
    const auto column = [m, c](qint32 i) { return m + i * c; };

    // Frame: the baseline and the borders between the columns.
    g.setForeColor(kBlack);
    g.DrawLine(m - 5, base, right + 5, base);
    g.setForeColor(kGrid);
    for (qint32 k = 1; k <= 9; ++k)
        g.DrawLine(column(k), top, column(k), base);
    turn();

    // The row under the plot: the days' dates, or their weekdays with the notes and
    // medication icons.
    setText(8, false);
    const qint32 a = g.TextAscent();
    for (qint32 i = 0; i < m_blockDayCount; ++i) {
        if (!panel.sleep) {
            const QString text = ChartsShared::ShortDate(m_blockDays.at(i));
            // The date's width is taken on the separate measuring surface, which knows nothing of
            // the settings here; size, font and weight are copied over first.
            Graphics& measure = m_measure.graphics();
            measure.TextSize = g.TextSize();
            measure.TextFont = g.TextFont();
            measure.Bold = g.Bold();
            const qint32 tw = qint32(measure.StringWidth(text));
            g.DrawString(text, qint32(column(i) + (c - tw) / 2.0), qint32(top + 133 + a / 2.0), 0, false);
            continue;
        }
        const int weekday = m_blockDays.at(i).DayOfWeek();
        const QString name = kWeekdayNames.at(weekday);
        g.setForeColor(weekdayColour(weekday));
        g.DrawString(name, qint32(column(i) + (c - width(name)) / 2.0), top + 136, 0, false);
    }
    if (panel.sleep) {
        g.setForeColor(kBlack);
        for (qint32 i = 0; i < m_blockDayCount; ++i) {
            const ChartData& day = m_days.at(m_blockStart + i);
            // Two icons of 16 are centred as a pair of 32, one icon by itself. In a column 48 wide
            // the pair starts at 8 and a single icon at 16; the capsule sits 5 further right, so
            // it is at 29 beside a pen and at 21 alone.
            const double pair = column(i) + (c - 32) / 2.0;
            const double single = column(i) + (c - 16) / 2.0;
            if (day.NotesWritten)
                g.DrawObject(*BuildIcon(*L.pen), qint32(day.MedicationTaken ? pair : single), top + L.penRowDy);
            if (day.MedicationTaken)
                g.DrawObject(*BuildIcon(*L.capsule), qint32(day.NotesWritten ? pair + 16 + 5 : single + 5),
                             top + L.capsuleRowDy);
        }
        progress();
    }

    // Left scale, 0 to 10.
    setText(8, false);
    const qint32 tenWidth = width(QStringLiteral("10+"));
    // Five steps of 24 units stand for two points each, from 10+ at the top down to 2 at top + 96.
    // The small ticks, 6 apart, mark half points.
    for (qint32 k = 5; k >= 1; --k) {
        const qint32 level = top + (5 - k) * 24;
        g.DrawString(k == 5 ? QStringLiteral("10+") : QString::number(2 * k), m - 10 - tenWidth,
                     qint32(level + a / 2.0), 0, false);
        g.DrawLine(m, level, m - 5, level);
        for (qint32 j = 1; j <= 3; ++j)
            g.DrawLine(m, level + 6 * j, m - 3, level + 6 * j);
    }
    turn();

    // Right scale with the horizontal grid.
    for (qint32 k = 6; k >= 1; --k) {
        const qint32 level = top + (6 - k) * 20;
        g.setForeColor(kBlack);
        g.DrawString(k == 6 ? panel.rightTop : QString::number(panel.rightStep * k), right + 10,
                     qint32(level + a / 2.0), 0, false);
        g.DrawLine(right, level, right + 5, level);
        for (qint32 j = 1; j <= panel.minorTicks; ++j)
            g.DrawLine(right, level + panel.minorGap * j, right + 3, level + panel.minorGap * j);
        g.setForeColor(kGrid);
        g.DrawLine(m, level, right, level);
    }

    // Axes and the two zeros.
    g.setForeColor(kBlack);
    g.DrawLine(m, top, m, top + 125);
    g.DrawLine(right, top, right, top + 125);
    if (panel.sleep)
        g.DrawLine(m - 5, base, right + 5, base);
    g.DrawString(QStringLiteral("0"), m - 10 - tenWidth, qint32(base + a / 2.0), 0, false);
    g.DrawString(QStringLiteral("0"), right + 10, qint32(base + a / 2.0), 0, false);

    drawScaleTitles(panel, top);
    progress();

    // Bars standing on the baseline.
    RectShape bar;
    bar.Fill = 100;
    bar.FillColor = panel.barColour;
    bar.BorderColor = kBlack;
    bar.Width = m_barWidth;
    for (qint32 i = 0; i < m_blockDayCount; ++i) {
        const double v = val(m_days.at(m_blockStart + i).*panel.barField);
        // Scales to the plot height of 120 and cuts to whole units. With a maximum of 60, a value
        // of 45 gives 90; with 12, 7.5 hours give 75 and 14 hours the full 120. Missing or
        // negative values give 0.
        const qint32 h = v > panel.barMax ? 120 : v > 0 ? qint32(v * 120 / panel.barMax) : 0;
        bar.Height = h;
        // The shape is placed by its centre, so moving it by half its width and height lets the
        // drawing position below mean its upper left corner.
        bar.X = m_barWidth / 2.0;
        bar.Y = h / 2.0;
        g.DrawObject(bar, qint32(column(i) + (c - m_barWidth) / 2.0), base - h);
    }
    turn();

    for (const Series& series : panel.series)
        drawSeries(series, top);

    // A white strip under the baseline covers what the lines drew there; then the ticks and
    // the baseline again.
    g.setForeColor(kWhite);
    // A layout may cover the full ten columns or just those that have days; it matters in a last
    // block of fewer than ten.
    const qint32 strips = L.stripsUnderAllColumns ? kDaysPerBlock : m_blockDayCount;
    for (qint32 k = 0; k < strips; ++k)
        g.FillRect(column(k), base, c - panel.stripLess, 4);
    g.setForeColor(kBlack);
    for (qint32 k = 0; k <= 10; ++k)
        g.DrawLine(column(k), base, column(k), base + 5);
    g.DrawLine(m - 5, base, right + 5, base);

    // The panel's full height is taken whatever it held, so the next panel or the note starts at a
    // known place.
    m_y = top + kPanelHeight;
    m_x = m;
}

void ChartsDocument::drawScaleTitles(const Panel& panel, qint32 top)
{
    // Set before the titles are measured, since the centring uses the width in bold type of size
    // 11, the same as in the shapes.
    setText(11, true);
    const double ascent = g.TextAscent();
    const AxisTitlePlaces& p = *panel.titles;
    const auto title = [&](const QString& text, double x, double dy, double rotation) {
        StringShape s;
        s.Text = text;
        s.TextFont = m_font;
        s.TextSize = 11;
        s.Bold = true;
        s.FillColor = kBlack;
        s.Border = 0;
        s.Rotation = rotation;
        s.X = x;
        // The titles read along the axis, so it is their width that is centred on the plot height:
        // a title 40 wide is moved down by 40. Layouts that do not go by width place it by the
        // fixed offset alone.
        s.Y = top + (p.byWidth ? (120 - width(text)) / 2.0 : 0) + dy;
        g.DrawObject(s, 0, 0);
    };
    title(panel.leftTitle, m_labelWidth + p.leftDx, p.leftDy, kTitleUpwards);
    title(panel.rightTitle, m_W - m_labelWidth + p.rightDx - (p.rightLessAscent ? ascent : 0), p.rightDy,
          kTitleDownwards);
    g.setBold(false);
}

// Collects one point for each day with a value above zero, draws its dot and label, then passes
// the points on for one curve. Days without a value add nothing, so the curve is given no sign of
// the gap.
void ChartsDocument::drawSeries(const Series& series, qint32 top)
{
    m_xs.clear();
    m_ys.clear();
    setText(8, true);
    const qint32 a = g.TextAscent();
    for (qint32 i = 0; i < m_blockDayCount; ++i) {
        const ChartData& day = m_days.at(m_blockStart + i);
        const QString text = day.*series.field;
        const double v = val(text);
        const double x = m_labelWidth + i * m_columnWidth;
        g.setForeColor(series.colour);
        if (v <= 0)
            continue;
        const double height = v * 120 / 10;
        qint32 point, dot, label;
        // For a value of 7.5 with top 100, offset 1 and ascent 8, the height is 90: the point lies
        // at 131, the dot's upper edge at 129, so that its 4 units centre on the point, and the
        // label's baseline at 125, above the dot.
        if (v < 10) {
            point = qint32(top + 120 - height + series.offset);
            dot = qint32(top + 118 - height + series.offset);
            label = qint32(top + 122 - height + series.offset - a);
        } else {
            // At 10 the dot is held at the plot's upper edge and the label goes below it, since
            // above it there is no room inside the panel.
            point = top + series.topPoint;
            dot = top;
            label = qint32(top + 124 - height + series.offset + a);
        }
        const qint32 dotX = qint32(x + (m_columnWidth - 4) / 2.0);
        m_xs.append(qint32(x + m_columnWidth / 2.0));
        m_ys.append(point);
        g.FillOval(dotX, dot, 4, 4);
        g.setForeColor(kBlack);
        // This compares the texts, not the numbers, so "5" and "5.0" count as different and both
        // are labelled.
        if (!series.labelUnlessCoped || day.Mood != day.Coped)
            g.DrawString(text, dotX, label, 0, false);
    }
    g.setBold(false);
    PrintPdfShared::DrawBezierLine(g, m_xs, m_ys, 2, series.colour);
    turn();
}

void ChartsDocument::drawNote()
{
    const QString note = PrintPdfShared::GetDateLost(m_blockDays);
    const qint32 wrap = m_W - L.noteWrapLess;
    setText(8, false);
    // The height is measured with the wrap width used for drawing, so that the test below counts
    // the lines the note will take.
    const qint32 height = g.StringHeight(note, wrap);
    if (m_H < m_y + kPageEndBand + height + 10 + 15) {
        pageBreak(L.noteTop);
        // The head and foot drawn by the break have left bold type of size 9.
        setText(8, false);
    }
    const qint32 gap = g.Height() < 500 ? 15 : 30;
    if (!note.isEmpty())
        g.DrawString(note, 0, m_y + 10 + gap, wrap, false);
}

// ---- Item tables ------------------------------------------------------------------------------

void ChartsDocument::drawTable(const Table& table)
{
    progress();
    const qint32 top = table.symptom ? L.symptomTableTop : L.tableTop;
    QString title = settingsTitle(table.title);
    if (title.isEmpty())
        title = table.emptyTitle;
    std::shared_ptr<PDFDocumentOutlineNode> tableNode;
    qint32 rowTop = m_y;
    for (qint32 block = 1; block <= m_blockCount; ++block) {
        selectBlock(block);
        if (L.tableBlocksOnNewPages || block == 1) {
            pageBreak(top);
            if (table.turnAfterBreak)
                turn();
        } else {
            // On paper a later block follows on the page when its heading and two rows fit.
            m_x = m_labelWidth;
            setText(11, false);
            // Starts 20 below the last row of the block before, whose bottom edge rowTop still
            // holds.
            m_y = rowTop + 20;
            if (m_H < m_y + g.TextAscent() + 60 + kPageEndBand)
                pageBreak(top);
            else
                m_y += 3;
        }
        if (table.progressAfterTitle)
            progress();
        // The table's own entry is made once, on its first block; the later blocks hang their date
        // ranges under the same node.
        if (block == 1)
            addOutline(nullptr, title, &tableNode);
        addOutline(tableNode, blockRange());
        if (table.progressAfterOutline)
            progress();

        qint32 rowBottom = drawTableHeading(table, m_y, title);
        if (table.progressBeforeCaptions)
            progress();
        else
            turn();
        const QStringList& captions = m_captions.*table.captions;
        if (table.progressAfterCaptions)
            progress();

        // With no captions the table is its heading alone, and rowBottom stays at the heading's
        // lower edge.
        for (qsizetype r = 0; r < captions.size(); ++r) {
            rowBottom = drawTableRow(table, captions.at(r), rowBottom);
            // Breaks when another row of 20 would cross the foot's rule. On a page 800 high that
            // is so once rowBottom passes 753, as 753 + 20 is 773, where the rule stands. After
            // the last caption there is no break, which avoids an empty page.
            if (r + 1 < captions.size() && m_H < rowBottom - 20 + kPageEndBand + 40) {
                pageBreak(L.rowContinueTop);
                g.setForeColor(kTableGrid);
                // The rows go on without a repeated heading, so the upper border that the heading
                // would have given is drawn here.
                g.DrawLine(m_labelWidth, L.rowContinueTop, m_W - m_labelWidth, L.rowContinueTop);
                rowBottom = L.rowContinueTop;
            }
            yield();
        }
        // Kept for a following block that may share this page.
        rowTop = rowBottom;
        if (table.progressAtEnd)
            progress();
        yield();
    }
}

// Returns the lower edge of the date row, where the first item row begins.
qint32 ChartsDocument::drawTableHeading(const Table&, qint32 top, const QString& title)
{
    const qint32 m = m_labelWidth;
    const qint32 c = m_columnWidth;
    setText(11, true);
    qint32 a = g.TextAscent();
    g.DrawString(title, m, top + a, 0, false);
    // Measured in bold with a space added, because the range follows in plain type right after the
    // title.
    const qint32 titleWidth = width(title + QStringLiteral(" "));
    g.setBold(false);
    g.DrawString(QStringLiteral("(") + blockRange() + QStringLiteral(")"), m + titleWidth, top + a, 0, false);
    a = g.TextAscent();
    const qint32 row = top + a + 10;
    g.setForeColor(kTableGrid);
    g.DrawLine(m, row, m_W - m, row);

    // The header row: a grey band, the column borders and the days' dates.
    g.setForeColor(kTableHeader);
    // The band is one unit smaller than its cell on every side, 18 of 20 in height, so the border
    // lines stay visible.
    g.FillRect(m + 1, row + 1, m_W - 2 * m - 2, 18);
    g.setForeColor(kTableGrid);
    for (qint32 k = 0; k <= 9; ++k)
        g.DrawLine(m + k * c, row, m + k * c, row + 20);
    // The last border comes from the right margin, not from ten columns. With width 595, margin 57
    // and column 48, ten columns end at 537 but the margin is at 538, where the horizontal lines
    // end too.
    g.DrawLine(m_W - m, row, m_W - m, row + 20);
    setText(9, true);
    a = g.TextAscent();
    for (qint32 k = 0; k < m_blockDayCount; ++k) {
        const Date& day = m_blockDays.at(k);
        const QString label = ChartsShared::ShortDate(day);
        g.setForeColor(weekdayColour(day.DayOfWeek()));
        // The progress flag also tells the two outputs apart here, as each has its own way of
        // measuring the date.
        const qint32 w = L.showsProgress ? PrintPdfShared::getStringWidthForPDF(g, label)
                                         : PrintPdfShared::getStringWidthForPrint(g, label);
        g.DrawString(label, qint32(m + k * c + (c - w) / 2.0), qint32(row + 10 + a / 2.0), 0, false);
    }
    g.setForeColor(kBlack);
    g.setBold(false);
    g.setForeColor(kTableGrid);
    g.DrawLine(m, row + 20, m_W - m, row + 20);
    return row + 20;
}

// Draws one item over the ten days of the grid and returns the row's lower edge for the next one.
// Rows are 20 high whatever the caption needs.
qint32 ChartsDocument::drawTableRow(const Table& table, const QString& caption, qint32 rowTop)
{
    const qint32 m = m_labelWidth;
    const qint32 c = m_columnWidth;
    setText(7, false);
    qint32 a = g.TextAscent();
    // A caption wider than the margin is wrapped and centred on the middle of the row by its
    // measured height. A short one takes a single line: with an ascent of 6, its baseline is 13
    // below the row's top.
    if (width(caption) > m - 4) {
        const qint32 h = g.StringHeight(caption, m - 4);
        g.DrawString(caption, 0, qint32(rowTop + 10 - h / 2.0 + a + 1), m - 4, false);
    } else {
        g.DrawString(caption, 0, qint32(rowTop + (20 - a) / 2.0 + a), 0, false);
    }
    g.setForeColor(kTableGrid);
    g.DrawLine(m, rowTop, m, rowTop + 20);
    g.setTextSize(9);
    // The marks are larger than the caption, so the ascent has to be read again.
    a = g.TextAscent();
    for (qint32 k = 0; k <= 9; ++k) {
        // Columns past the block's last day get their border but no lookup, which would otherwise
        // read beyond the days of the block.
        if (k < m_blockDayCount) {
            const ChartData& day = m_days.at(m_blockStart + k);
            if (day.SeartItemIsCheck(caption, table.kind)) {
                g.setForeColor(kTableMark);
                const qint32 rating = day.SeartItemValue(caption, table.kind);
                // A checked item with a rating shows the number; one without shows a dot of 7,
                // centred in the row of 20 by the 6.5 above it.
                if (rating > 0) {
                    const QString digits = QString::number(rating);
                    g.DrawString(digits, qint32(m + k * c + (c - width(digits)) / 2.0),
                                 qint32(rowTop + (20 - a) / 2.0 + a), 0, false);
                } else {
                    g.FillOval(qint32(m + k * c + (c - 7) / 2.0), qint32(rowTop + 6.5), 7, 7);
                }
            }
        }
        g.setForeColor(kTableGrid);
        const qint32 x = k < 9 ? m + k * c + c : m_W - m;
        g.DrawLine(x, rowTop, x, rowTop + 20);
    }
    g.DrawLine(m, rowTop + 20, m_W - m, rowTop + 20);
    return rowTop + 20;
}
