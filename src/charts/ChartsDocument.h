#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QString>
#include <memory>

#include "charts/ChartData.h"
#include "charts/ChartsShared.h"
#include "platform/Date.h"
#include "platform/PainterGraphics.h"

class Group2D;
class KestrinGraphics;
class PDFDocumentOutlineNode;
class PDFGraphics;
class PDFListener;

// One vector shape of an icon, in the icon's own coordinates.
struct IconShape
{
    enum class Kind { Oval, Rect, RoundRect, Figure };
    Kind kind = Kind::Rect;
    double width = 0;
    double height = 0;
    double x = 0; // centre
    double y = 0;
    double rotation = 0; // radians, clockwise on the page
    QColor fill;
    double border = 0; // outline opacity in per cent
    double borderWidth = 0;
    QColor borderColor = Qt::black;
    double corner = 0;     // corner width and height of a rounded rectangle
    QList<QPointF> points; // the outline of a figure
};

// The icons as groups of shapes, laid out around their origin.
std::shared_ptr<Group2D> BuildIcon(const QList<IconShape>& shapes);

// Where the rotated scale titles of a chart panel stand. The title's anchor is the middle of
// its baseline: x from the day area's left edge (left title) or right edge (right title), y
// from the panel's top, plus half of (120 less the title's width) when placed by width.
struct AxisTitlePlaces
{
    double leftDx;
    double rightDx;
    bool rightLessAscent; // the right title's anchor moves left by its ascent
    bool byWidth;
    double leftDy;
    double rightDy;
};

// The numbers in which the charts document on paper and in a PDF file differ. Everything
// else is drawn by the one routine of ChartsDocument.
struct ChartsLayout
{
    // Page furniture.
    QString printedLabel;    // the head's date of output: "Printed: " or "Generated: "
    qint32 headShift;        // the head's texts and rule lie this much lower
    double penWidth;         // the rules' pen, which every later line keeps
    QString (*chooseFont)(); // the document's font

    // Page flow.
    qint32 firstLabelWidth; // the first label-column width tried by the fitting
    qint32 contentTop;      // where a section goes on after a page break
    qint32 blockTop;        // the chart block's title under its page head
    qint32 legendHeight;    // from the block title to the first panel
    qint32 noteTop;         // a missing-days note moved to a page of its own
    qint32 noteWrapLess;    // the note wraps at the page width less this

    // Chart panels.
    qint32 legendCapsuleDx; // the legend's capsule, from the left edge of its labels
    qint32 penRowDy;        // the icons under the sleep panel, from its top
    qint32 capsuleRowDy;
    bool stripsUnderAllColumns; // the white strips under the baselines span ten columns, else the days
    qint32 moodStripLess;       // the first panel's strips are this much narrower than a column
    AxisTitlePlaces moodTitles;
    AxisTitlePlaces sleepTitles;
    const QList<IconShape>* capsule;
    const QList<IconShape>* pen;

    // Item tables.
    bool tableBlocksOnNewPages; // else a later block follows on the same page when it fits
    qint32 tableTop;            // a table block's heading at the top of a page
    qint32 symptomTableTop;
    qint32 rowContinueTop; // the rows going on over a new page

    // Progress steps and turns of the event loop (the PDF export shows progress).
    bool showsProgress;

    static const ChartsLayout& Paper();
    static const ChartsLayout& Pdf();
};

// The charts document of a list of recorded days, drawn once on a surface: for every block of
// ten recorded days a page of the two chart panels and the missing-days note, then the three
// item tables over the same blocks, every page with its head and end. With a PDF document
// given, an outline entry is made for every block and table; with a listener, progress shows.
class ChartsDocument
{
public:
    ChartsDocument(KestrinGraphics& g, const ChartsLayout& layout, PDFGraphics* pdf = nullptr,
                   PDFListener* listener = nullptr);
    ~ChartsDocument();

    // Draws the whole document of the days (ascending, one per recorded day), the item tables
    // with the rows of the captions given. An empty list raises RuntimeException before anything
    // is drawn.
    void Draw(const QList<ChartData>& days, const ChartsShared::ItemCaptions& captions);

    // A page's head and end as the layout draws them, in the font given (the head sets it).
    static void DrawPageHead(KestrinGraphics& g, const ChartsLayout& layout, const QString& font, qint32 left,
                             qint32 top, qint32 right, const Date& first, const Date& last);
    static void DrawPageEnd(KestrinGraphics& g, const ChartsLayout& layout, qint32 left, qint32 width,
                            qint32 pageNumber, qint32 band);

    // The geometry chosen for the surface.
    qint32 LabelWidth() const { return m_labelWidth; }
    qint32 ColumnWidth() const { return m_columnWidth; }
    qint32 BarWidth() const { return m_barWidth; }
    qint32 BlockCount() const { return m_blockCount; }
    // The number the last page end printed.
    qint32 PageNumber() const { return m_pageNumber; }

private:
    struct Series;
    struct Panel;
    struct Table;

    void setUp();
    void selectBlock(qint32 index);
    void turn();
    void yield();
    void progress();
    void endPage();
    void drawHead();
    void pageBreak(qint32 top);
    void fitOrBreak(qint32 height);
    void addOutline(const std::shared_ptr<PDFDocumentOutlineNode>& parent, const QString& title,
                    std::shared_ptr<PDFDocumentOutlineNode>* made = nullptr);
    QString blockRange() const;

    void drawChartBlock();
    void drawLegend(qint32 top);
    void drawPanel(const Panel& panel);
    void drawScaleTitles(const Panel& panel, qint32 top);
    void drawSeries(const Series& series, qint32 top);
    void drawNote();
    void drawTable(const Table& table);
    qint32 drawTableHeading(const Table& table, qint32 top, const QString& title);
    qint32 drawTableRow(const Table& table, const QString& caption, qint32 rowTop);

    void setText(qint32 size, bool bold, const QColor& colour = Qt::black);
    qint32 width(const QString& text);

    KestrinGraphics& g;
    const ChartsLayout& L;
    PDFGraphics* m_pdf;
    PDFListener* m_listener;
    QElapsedTimer m_sinceTurn;

    QList<ChartData> m_days;
    ChartsShared::ItemCaptions m_captions;
    QList<Date> m_dates;
    qint32 m_n = 0;
    qint32 m_blockCount = 0;
    qint32 m_blockIndex = 0;
    qint32 m_blockStart = 0;
    qint32 m_blockEnd = 0;
    qint32 m_blockDayCount = 0;
    QList<Date> m_blockDays;
    Date m_blockFirstDay;
    Date m_blockLastDay;
    qint32 m_pageNumber = 1;
    qint32 m_y = 0;
    qint32 m_x = 0;
    qint32 m_W = 0;
    qint32 m_H = 0;
    qint32 m_labelWidth = 60;
    qint32 m_columnWidth = 0;
    qint32 m_barWidth = 0;
    QString m_font;
    Picture m_measure;
    QList<qint32> m_xs;
    QList<qint32> m_ys;
    std::shared_ptr<PDFDocumentOutlineNode> m_chartsNode;
};
