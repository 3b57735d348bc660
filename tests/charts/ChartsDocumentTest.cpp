#include "ChartsFixture.h"
#include "PdfTools.h"

#include "app/App.h"
#include "charts/ChartsDocument.h"
#include "charts/ChartsShared.h"
#include "charts/PrintPdfShared.h"
#include "database/MerSettings.h"
#include "platform/PDFClasses.h"
#include "platform/PDFGraphics.h"
#include "platform/RecordingGraphics.h"
#include "report/GraphicsWrapper.h"
#include "report/PDFGraphicsWrapper.h"
#include "report/PDFListener.h"
#include "report/Window_progress.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QUrl>
#include <QtMath>

namespace {

const QColor kMood(192, 31, 37);
const QColor kCoping(184, 184, 184);
const QColor kExercise(80, 92, 114);
const QColor kSleepHours(239, 106, 36);
const QColor kSleepQuality(0, 160, 219);
const QColor kMark(0, 38, 77);

// One page's recorded calls, with the questions the tests ask of them.
struct Page
{
    QList<DrawCall> calls;

    // Every text as "text@x,y".
    QStringList strings() const
    {
        QStringList out;
        for (const DrawCall& c : calls)
            if (c.call == QLatin1String("DrawString") && !c.args[0].toString().isEmpty())
                out << QStringLiteral("%1@%2,%3")
                           .arg(c.args[0].toString())
                           .arg(c.args[1].toInt())
                           .arg(c.args[2].toInt());
        return out;
    }
    const DrawCall* string(const QString& text) const
    {
        for (const DrawCall& c : calls)
            if (c.call == QLatin1String("DrawString") && c.args[0].toString() == text)
                return &c;
        return nullptr;
    }
    // The places of the filled ovals in a colour.
    QList<QPoint> ovals(const QColor& colour) const
    {
        QList<QPoint> out;
        for (const DrawCall& c : calls)
            if (c.call == QLatin1String("FillOval") && c.color == colour)
                out << QPoint(c.args[0].toInt(), c.args[1].toInt());
        return out;
    }
    // The bounds of the shapes filled in a colour.
    QList<QRect> shapes(const QColor& colour) const
    {
        QList<QRect> out;
        for (const DrawCall& c : calls)
            if (c.call == QLatin1String("DrawObject"))
                for (const Primitive& p : c.primitives)
                    if (p.fill && p.fillColor == colour)
                        out << p.path.boundingRect().toRect();
        return out;
    }
    int count(const QString& call) const
    {
        int n = 0;
        for (const DrawCall& c : calls)
            n += c.call == call;
        return n;
    }
};

// What a page shows, one line each: texts "text@x,y" (wrapped: "text@x,y/width"), the rotated
// scale titles "title text@x,y turned degrees", the icons "capsule@x,y" and "pen@x,y", the dots
// "dot r,g,b@x,y", the filled rectangles "sample r,g,b@x,y wxh" and the white strips
// "strip@x,y wxh". Texts of the page
// head and end are left out when `furniture` is false.
QStringList layout(const QList<DrawCall>& calls, bool furniture)
{
    static const QRegularExpression pageFurniture(QStringLiteral(
        "^(Merrowin Software|Diary Records from |Printed: |Generated: |The Merrowin developers|\u00a9 The "
        "Merrowin|Page \\d+$|www\\.)"));
    QStringList out;
    for (const DrawCall& c : calls) {
        if (c.call == QLatin1String("DrawString")) {
            const QString text = c.args[0].toString();
            if (text.isEmpty() || (!furniture && pageFurniture.match(text).hasMatch()))
                continue;
            const int wrap = c.args[3].toInt();
            // The date of output changes from day to day, and with it where the right-aligned
            // text begins (the page furniture's own test places it).
            const bool output =
                text.startsWith(QLatin1String("Printed: ")) || text.startsWith(QLatin1String("Generated: "));
            out << QStringLiteral("%1@%2,%3%4")
                       .arg(output ? text.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" today") : text)
                       .arg(output ? QStringLiteral("right") : QString::number(c.args[1].toInt()))
                       .arg(c.args[2].toInt())
                       .arg(wrap > 0 ? QStringLiteral("/%1").arg(wrap) : QString());
        } else if (c.call == QLatin1String("FillOval")) {
            out << QStringLiteral("dot %1,%2,%3@%4,%5")
                       .arg(c.color.red())
                       .arg(c.color.green())
                       .arg(c.color.blue())
                       .arg(c.args[0].toInt())
                       .arg(c.args[1].toInt());
        } else if (c.call == QLatin1String("FillRect")) {
            const QString what =
                c.color == QColor(Qt::white)
                    ? QStringLiteral("strip")
                    : QStringLiteral("sample %1,%2,%3").arg(c.color.red()).arg(c.color.green()).arg(c.color.blue());
            out << QStringLiteral("%1@%2,%3 %4x%5")
                       .arg(what)
                       .arg(c.args[0].toInt())
                       .arg(c.args[1].toInt())
                       .arg(c.args[2].toInt())
                       .arg(c.args[3].toInt());
        } else if (c.call == QLatin1String("DrawObject") && !c.primitives.isEmpty()) {
            const Primitive& first = c.primitives.first();
            if (first.kind == Primitive::Kind::Text) {
                const QPointF at = first.transform.map(QPointF(0, 0));
                const double turn = qRadiansToDegrees(std::atan2(first.transform.m12(), first.transform.m11()));
                out << QStringLiteral("title %1@%2,%3 turned %4")
                           .arg(first.runs.value(0).text)
                           .arg(at.x(), 0, 'f', 1)
                           .arg(at.y(), 0, 'f', 1)
                           .arg(qRound(turn));
                continue;
            }
            bool pen = false;
            for (const Primitive& p : c.primitives)
                pen = pen || (p.fill && p.fillColor == QColor(220, 119, 26));
            if (c.primitives.size() >= 3)
                out << QStringLiteral("%1@%2,%3")
                           .arg(pen ? QStringLiteral("pen") : QStringLiteral("capsule"))
                           .arg(c.args[0].toInt())
                           .arg(c.args[1].toInt());
        }
    }
    return out;
}

class ChartsDocumentTest : public ChartsTest
{
protected:
    void SetUp() override
    {
        ChartsTest::SetUp();
        openUrl = App::OpenUrl;
        App::OpenUrl = [this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        };
    }
    void TearDown() override
    {
        App::OpenUrl = openUrl;
        PDFClasses::setFontAvailabilityTest({});
        ChartsTest::TearDown();
    }

    // `count` recorded days from 1 March 2021 on, one every `step` days, with values that change
    // from day to day, and items of every group on some of them.
    void recordedDays(int count, int step = 1)
    {
        beginBatch();
        define(1, QStringLiteral("Walk"), 0);
        define(2, QStringLiteral("Long Walk"), 0);
        define(3, QStringLiteral("Stress <work>"), 1);
        define(4, QStringLiteral("Low \"mood\""), 2);
        Date d(2021, 3, 1);
        for (int i = 0; i < count; ++i) {
            const QString sql = d.SQLDate();
            day(sql, i % 11, (i + 3) % 11, (i + 5) % 11, i % 13, (i * 7) % 80, i % 3 == 0 ? 1 : 2,
                i % 4 == 0 ? QStringLiteral("note") : QString());
            if (i % 2 == 0)
                item(sql, 1, 0);
            if (i % 3 == 0)
                item(sql, 2, i % 10);
            item(sql, 4, 7);
            d.setDay(d.Day() + step);
        }
        endBatch();
    }

    static ChartsShared::ItemCaptions captions()
    {
        const auto read = ChartsShared::ReadItemCaptions();
        EXPECT_TRUE(read.ok());
        return read.ok() ? read.value() : ChartsShared::ItemCaptions{};
    }
    // The document of the range drawn on a recording PDF document with fixed text measures.
    std::unique_ptr<ChartsDocument> drawPdf(const Date& first, const Date& last)
    {
        pdfSurface.g = std::make_unique<PDFGraphics>(792, 612);
        PDFGraphics& pdf = *pdfSurface.g;
        pdf.MarginBottom = pdf.MarginLeft = pdf.MarginRight = pdf.MarginTop = 25;
        pdf.setTextMetrics(std::make_unique<FixedTextMetrics>());
        auto document = std::make_unique<ChartsDocument>(pdfSurface, ChartsLayout::Pdf(), &pdf);
        document->Draw(ChartsShared::GetDataForCharts(first, last), captions());
        return document;
    }
    // The document drawn on a recording printer page of the size given.
    std::unique_ptr<ChartsDocument> drawPaper(const Date& first, const Date& last, int width, int height)
    {
        paper = std::make_shared<RecordingGraphics>(width, height);
        paperSurface.g = paper;
        auto document = std::make_unique<ChartsDocument>(paperSurface, ChartsLayout::Paper());
        document->Draw(ChartsShared::GetDataForCharts(first, last), captions());
        return document;
    }
    Page pdfPage(int number) const { return Page{pdfSurface.g->pages().at(number - 1)}; }
    Page paperPage(int number) const { return Page{paper->pages().at(number - 1)}; }

    // The outline as "title -> page" lines, two blanks deeper per level.
    static QStringList outline(const PDFDocumentOutlineNode& node, const QString& indent = QString())
    {
        QStringList out;
        for (int i = 0; i < node.Count(); ++i) {
            out << indent + node.Child(i)->Title + QStringLiteral(" -> ") + QString::number(node.Child(i)->TargetPage);
            out << outline(*node.Child(i), indent + QStringLiteral("  "));
        }
        return out;
    }

    QStringList messages() const
    {
        QStringList m;
        for (const Dialogs::Shown& s : dialogs.shown)
            m << s.message;
        return m;
    }

    PDFGraphicsWrapper pdfSurface;
    std::shared_ptr<RecordingGraphics> paper;
    GraphicsWrapper paperSurface;
    std::function<bool(const QUrl&)> openUrl;
    QStringList opened;
};

TEST_F(ChartsDocumentTest, BlocksOfTenRecordedDaysMakeThePagesAndTheOutline)
{
    struct Case
    {
        int days;
        QStringList blocks;
    };
    const QList<Case> cases = {
        {1, {"3/1/21 ~ 3/1/21"}},
        {10, {"3/1/21 ~ 3/10/21"}},
        {11, {"3/1/21 ~ 3/10/21", "3/11/21 ~ 3/11/21"}},
        {25, {"3/1/21 ~ 3/10/21", "3/11/21 ~ 3/20/21", "3/21/21 ~ 3/25/21"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        exec({QStringLiteral("DELETE FROM RecordItemDefine"), QStringLiteral("DELETE FROM Merdate"),
              QStringLiteral("DELETE FROM RecordItem")});
        recordedDays(c.days);
        const std::unique_ptr<ChartsDocument> document = drawPdf(Date(2021, 2, 1), Date(2021, 4, 30));
        const qsizetype blocks = c.blocks.size();
        EXPECT_EQ(document->BlockCount(), blocks);

        // A chart page per block, then a page per block in each of the three tables; every
        // page has one page end with its own number and the whole range in its head.
        const int pages = pdfSurface.g->PageCount();
        ASSERT_EQ(pages, 4 * blocks);
        EXPECT_EQ(document->PageNumber(), pages);
        const QString last = c.blocks.last().section(QStringLiteral(" ~ "), 1);
        for (int p = 1; p <= pages; ++p) {
            const QStringList texts = pdfPage(p).strings().filter(QStringLiteral("Page "));
            EXPECT_EQ(texts.size(), 1) << p;
            EXPECT_TRUE(texts.value(0).startsWith(QStringLiteral("Page %1@").arg(p))) << texts.join(' ').toStdString();
            EXPECT_TRUE(pdfPage(p).string(QStringLiteral("Diary Records from 3/1/21 to ") + last)) << p;
        }

        QStringList expected{QStringLiteral("Charts -> 1")};
        for (qsizetype b = 0; b < blocks; ++b)
            expected << QStringLiteral("  %1 -> %2").arg(c.blocks[b]).arg(b + 1);
        int page = int(blocks) + 1;
        for (const char* table : {"Stay Well Strategies", "Triggers", "Symptoms"}) {
            expected << QStringLiteral("%1 -> %2").arg(QLatin1String(table)).arg(page);
            for (qsizetype b = 0; b < blocks; ++b)
                expected << QStringLiteral("  %1 -> %2").arg(c.blocks[b]).arg(page++);
        }
        EXPECT_EQ(outline(pdfSurface.g->Outline()), expected);

        // Each block's chart page carries its own title; a short last block still has ten
        // columns of grid, ticks and strips.
        for (qsizetype b = 0; b < blocks; ++b)
            EXPECT_TRUE(pdfPage(int(b) + 1).string(c.blocks[b]));
        const Page lastChart = pdfPage(int(blocks));
        EXPECT_EQ(lastChart.count(QStringLiteral("FillRect")), 5 + 2 * 10); // legend samples, strips
    }
}

TEST_F(ChartsDocumentTest, ColumnsFitTheWidthOfThePage)
{
    recordedDays(3);
    const std::unique_ptr<ChartsDocument> pdf = drawPdf(Date(2021, 3, 1), Date(2021, 3, 3));
    EXPECT_EQ(pdfSurface.g->VisibleWidth(), 742);
    EXPECT_EQ(pdfSurface.g->VisibleHeight(), 562);
    EXPECT_EQ(pdf->LabelWidth(), 56);
    EXPECT_EQ(pdf->ColumnWidth(), 63);
    EXPECT_EQ(pdf->BarWidth(), 49); // from the provisional columns of 62

    struct Case
    {
        int width, label, column, bar;
    };
    for (const Case& c : {Case{756, 58, 64, 50}, Case{735, 62, 61, 48}, Case{792, 61, 67, 53}}) {
        const std::unique_ptr<ChartsDocument> doc = drawPaper(Date(2021, 3, 1), Date(2021, 3, 3), c.width, 560);
        EXPECT_EQ(doc->LabelWidth(), c.label) << c.width;
        EXPECT_EQ(doc->ColumnWidth(), c.column) << c.width;
        EXPECT_EQ(doc->BarWidth(), c.bar) << c.width;
    }
}

TEST_F(ChartsDocumentTest, MoodPanelPlotsRatingsOverExerciseBars)
{
    beginBatch();
    day(QStringLiteral("2021-03-01"), 7, 7, 5, 7.5, 30);  // equal ratings: one label
    day(QStringLiteral("2021-03-02"), 10, 5, 10, 13, 60); // mood at the top, labelled below
    day(QStringLiteral("2021-03-03"), 0, 5, 0, 12, 95);   // no mood, no sleep quality
    day(QStringLiteral("2021-03-04"), 3, 4, 9, QVariant(), -1);
    endBatch();
    drawPdf(Date(2021, 3, 1), Date(2021, 3, 4));
    const Page page = pdfPage(1);
    // The panel's plot starts at 129; column i spans 56 + 63i to the next; fixed text measures
    // give 8-point text an ascent of 6.
    EXPECT_TRUE(page.string(QStringLiteral("3/1/21 ~ 3/4/21")));

    // Bars 2 points a minute up to 60, standing on the baseline at 249, centred in the column.
    const QList<QRect> bars = page.shapes(kExercise);
    ASSERT_EQ(bars.size(), 4 + 0); // the legend sample is a plain rectangle, not a shape
    EXPECT_EQ(bars[0], QRect(63, 189, 49, 60));
    EXPECT_EQ(bars[1].height(), 120);
    EXPECT_EQ(bars[2].height(), 120);
    EXPECT_EQ(bars[3].height(), 0);

    // Coping dots 1 point above the value, mood dots 1 point below; 10 at the top edge.
    EXPECT_EQ(page.ovals(kCoping), (QList<QPoint>{{85, 162}, {148, 186}, {211, 186}, {274, 198}}));
    EXPECT_EQ(page.ovals(kMood), (QList<QPoint>{{85, 164}, {148, 129}, {274, 212}}));
    const QStringList labels = page.strings();
    EXPECT_EQ(labels.filter(QRegularExpression("^7@85,")), QStringList{"7@85,160"}); // the coping label only
    EXPECT_TRUE(labels.contains("10@148,140"));                                      // below the dot
    EXPECT_TRUE(labels.contains("3@274,210"));

    // The sleep panel 146 points lower: hours 10 points an hour, up to 12.
    const QList<QRect> hours = page.shapes(kSleepHours);
    ASSERT_EQ(hours.size(), 4);
    EXPECT_EQ(hours[0], QRect(63, 320, 49, 75));
    EXPECT_EQ(hours[1].height(), 120);
    EXPECT_EQ(hours[2].height(), 120);
    EXPECT_EQ(hours[3].height(), 0);
    EXPECT_EQ(page.ovals(kSleepQuality), (QList<QPoint>{{85, 333}, {148, 275}, {274, 285}}));
    EXPECT_TRUE(labels.contains("10@148,285"));

    // Both smoothed lines of the first panel and the one of the second: a segment per pair.
    int segments = 0;
    for (const DrawCall& c : page.calls)
        segments +=
            c.call == "DrawObject" && !c.primitives.isEmpty() && c.primitives[0].stroke && !c.primitives[0].fill;
    EXPECT_EQ(segments, 3 + 2 + 2);
}

TEST_F(ChartsDocumentTest, SleepPanelNamesWeekdaysAndMarksNotesAndMedication)
{
    beginBatch();
    day(QStringLiteral("2021-03-05"), 5, 5, 5, 7, 30, 1, QStringLiteral("a note")); // Friday: both icons
    day(QStringLiteral("2021-03-06"), 5, 5, 5, 7, 30, 1);                           // Saturday: capsule
    day(QStringLiteral("2021-03-07"), 5, 5, 5, 7, 30, 2, QStringLiteral("x"));      // Sunday: pen
    day(QStringLiteral("2021-03-09"), 5, 5, 5, 7, 30, 3);                           // Tuesday: neither
    day(QStringLiteral("2021-03-12"), 5, 5, 5, 7, 30, 3);
    endBatch();
    drawPdf(Date(2021, 3, 1), Date(2021, 3, 31));
    const Page page = pdfPage(1);
    const auto colour = [&](const QString& text) { return page.string(text)->color; };
    EXPECT_EQ(colour("Friday"), QColor(0, 0, 0));
    EXPECT_EQ(colour("Saturday"), QColor(0, 128, 0));
    EXPECT_EQ(colour("Sunday"), QColor(0, 128, 0));
    EXPECT_EQ(page.string("Tuesday")->args[2].toInt(), 275 + 136);

    // Icons: the pen's nib (dark red) and the capsule's red cap, by column; the legend holds
    // one of each at its right.
    QList<int> pens, capsules;
    for (const DrawCall& c : page.calls) {
        if (c.call != "DrawObject" || c.args[1].toInt() < 400)
            continue;
        const int x = c.args[0].toInt();
        (c.primitives.size() == 4 ? pens : capsules) << x;
        EXPECT_EQ(c.args[1].toInt(), 275 + (c.primitives.size() == 4 ? 145 : 150));
    }
    EXPECT_EQ(pens, (QList<int>{56 + 15, 56 + 2 * 63 + 23}));
    EXPECT_EQ(capsules, (QList<int>{56 + 36, 56 + 63 + 28}));

    // The days missing between the recorded ones, under the panels.
    const QString note = "(N.B. Data was not recorded on 3/8/21 or from 3/10/21 to 3/11/21.)";
    ASSERT_TRUE(page.string(note));
    EXPECT_EQ(page.string(note)->args[2].toInt(), 421 + 10 + 30);
    EXPECT_EQ(page.string(note)->args[3].toInt(), 742 - 45);
}

TEST_F(ChartsDocumentTest, PaperPanelsAndNoteMoveToANewPageWhenThePageIsLow)
{
    recordedDays(2, 2);
    // 400 high: the first panel fits at 100, the second does not (246 + 146 + 27 > 400).
    drawPaper(Date(2021, 3, 1), Date(2021, 3, 3), 756, 400);
    ASSERT_EQ(paper->PageCount(), 5);
    const Page first = paperPage(1);
    const Page second = paperPage(2);
    EXPECT_TRUE(first.string("Page 1"));
    EXPECT_TRUE(first.string("Tuesday") == nullptr);
    EXPECT_TRUE(second.string("Diary Records from 3/1/21 to 3/3/21"));
    EXPECT_EQ(second.string("Monday")->args[2].toInt(), 50 + 136);
    EXPECT_TRUE(second.string("(N.B. Data was not recorded on 3/2/21.)"));
    EXPECT_EQ(second.string("(N.B. Data was not recorded on 3/2/21.)")->args[2].toInt(), 196 + 10 + 15);
    // On paper the heads read "Printed: " and the text is Arial.
    EXPECT_EQ(second.strings().filter("Printed: ").size(), 1);
    EXPECT_EQ(second.string("Monday")->text.font, "Arial");
}

TEST_F(ChartsDocumentTest, ItemTablesFindItemsByTheirWholeCaption)
{
    beginBatch();
    define(1, QStringLiteral("Walk"), 0);
    define(2, QStringLiteral("Long Walk"), 0);
    define(3, QStringLiteral("Stress <work>"), 1);
    define(4, QStringLiteral("Low \"mood\""), 2);
    define(5, QStringLiteral("Hidden"), 0, false);
    day(QStringLiteral("2021-03-06"));
    item(QStringLiteral("2021-03-06"), 2, 3);
    item(QStringLiteral("2021-03-06"), 3, 0);
    item(QStringLiteral("2021-03-06"), 4, 7);
    item(QStringLiteral("2021-03-06"), 5, 0);
    day(QStringLiteral("2021-03-08"));
    item(QStringLiteral("2021-03-08"), 1, 0);
    endBatch();
    GlobalFunctions::db->Setting->StayTitle.clear();
    drawPdf(Date(2021, 3, 1), Date(2021, 3, 31));
    ASSERT_EQ(pdfSurface.g->PageCount(), 4);

    // Stay table: the heading, the day labels (Saturday in green), a dot for an item checked
    // without a rating and the rating for a rated one; "Walk" is not "Long Walk (3)".
    const Page stay = pdfPage(2);
    EXPECT_TRUE(stay.string("Stay Well Today"));
    EXPECT_EQ(stay.string("(3/6/21 ~ 3/8/21)")->args[1].toInt(), 56 + 106); // "Stay Well Today " in bold
    EXPECT_EQ(stay.string("3/6/21")->color, QColor(0, 128, 0));
    EXPECT_EQ(stay.string("3/8/21")->color, QColor(0, 0, 0));
    // Rows start at 74 + 8 + 10 + 20 = 112, one per shown caption in the group's order, the
    // captions centred on the row (7-point text has an ascent of 5).
    EXPECT_EQ(stay.string("Walk")->args[2].toInt(), 112 + 12);
    EXPECT_EQ(stay.string("Long Walk")->args[2].toInt(), 132 + 12);
    EXPECT_FALSE(stay.string("Hidden"));
    EXPECT_EQ(stay.ovals(kMark), QList<QPoint>{QPoint(56 + 63 + 28, 118)});
    EXPECT_EQ(stay.string("3")->args[1].toInt(), 56 + 29);
    EXPECT_EQ(stay.string("3")->color, kMark);

    EXPECT_EQ(pdfPage(3).ovals(kMark), QList<QPoint>{QPoint(56 + 28, 118)}); // "Stress <work>"
    EXPECT_TRUE(pdfPage(4).string("7"));                                     // Low "mood"
    EXPECT_EQ(outline(pdfSurface.g->Outline()).mid(2),
              (QStringList{"Stay Well Today -> 2", "  3/6/21 ~ 3/8/21 -> 2", "Triggers -> 3", "  3/6/21 ~ 3/8/21 -> 3",
                           "Symptoms -> 4", "  3/6/21 ~ 3/8/21 -> 4"}));
}

TEST_F(ChartsDocumentTest, LongTablesGoOnOverPages)
{
    beginBatch();
    for (int i = 1; i <= 30; ++i)
        define(i, QStringLiteral("Strategy %1").arg(i), 0);
    Date d(2021, 3, 1);
    for (int i = 0; i < 12; ++i) {
        day(d.SQLDate());
        d.setDay(d.Day() + 1);
    }
    endBatch();

    // PDF: 21 rows fit below the heading; the rest go on at 69 under a grey line, without
    // heading; each block of each table starts a page.
    drawPdf(Date(2021, 3, 1), Date(2021, 3, 31));
    ASSERT_EQ(pdfSurface.g->PageCount(), 2 + 2 * 2 + 2 + 2);
    EXPECT_TRUE(pdfPage(3).string("Strategy 21"));
    EXPECT_FALSE(pdfPage(3).string("Strategy 22"));
    const Page continued = pdfPage(4);
    EXPECT_FALSE(continued.string("Stay Well Strategies"));
    EXPECT_EQ(continued.string("Strategy 22")->args[2].toInt(), 69 + 12);
    bool topLine = false;
    for (const DrawCall& c : continued.calls)
        topLine = topLine || (c.call == "DrawLine" && c.color == QColor(153, 153, 153) &&
                              c.args == QVariantList{56, 69, 742 - 56, 69});
    EXPECT_TRUE(topLine);
    EXPECT_TRUE(pdfPage(5).string("Stay Well Strategies"));

    // Paper: a later block follows its table's previous block on the page when it fits.
    paper.reset();
    drawPaper(Date(2021, 3, 1), Date(2021, 3, 31), 756, 2000);
    const Page stay = paperPage(3);
    const QStringList headings = stay.strings().filter("Stay Well Strategies");
    ASSERT_EQ(headings.size(), 2);
    // The first block's rows end at 50 + 8 + 10 + 20 + 30 * 20 = 688; the next heading's
    // top is 23 lower.
    EXPECT_EQ(headings[1], QStringLiteral("Stay Well Strategies@58,%1").arg(688 + 23 + 8));
    EXPECT_EQ(paper->PageCount(), 2 + 3);
    EXPECT_EQ(paperPage(5).strings().filter("Symptoms@").value(0), QStringLiteral("Symptoms@58,%1").arg(53 + 8));
}

// Two recorded days with a day missing between them: values at the tops of the scales and a
// rating of 0, a note, medication on one day, and an item caption too long for its label column.
class ChartsDocumentLayoutTest : public ChartsDocumentTest
{
protected:
    void SetUp() override
    {
        ChartsDocumentTest::SetUp();
        beginBatch();
        define(1, QStringLiteral("Walk"), 0);
        define(2, QStringLiteral("A walk by the sea every morning"), 0);
        define(3, QStringLiteral("Noise"), 1);
        define(4, QStringLiteral("Headache"), 2);
        day(QStringLiteral("2021-03-01"), 10, 4, 7, 13, 75, 1, QStringLiteral("a note"));
        day(QStringLiteral("2021-03-03"), 3, 3, 0, 6.5, 20, 2);
        item(QStringLiteral("2021-03-01"), 2, 5);
        item(QStringLiteral("2021-03-03"), 1, 0);
        item(QStringLiteral("2021-03-03"), 4, 0);
        endBatch();
    }
    void expectLayout(const QList<QList<DrawCall>>& pages, const QList<QStringList>& expected)
    {
        ASSERT_EQ(pages.size(), expected.size());
        for (int p = 0; p < pages.size(); ++p) {
            const QStringList shown = layout(pages.at(p), p == 0);
            if (shown == expected.at(p))
                continue;
            QStringList missing = expected.at(p);
            QStringList unexpected;
            for (const QString& entry : shown)
                if (!missing.removeOne(entry))
                    unexpected << entry;
            ADD_FAILURE() << "page " << p + 1 << "\n  missing: " << missing.join(" | ").toStdString()
                          << "\n  unexpected: " << unexpected.join(" | ").toStdString()
                          << (missing.isEmpty() && unexpected.isEmpty() ? "\n  (in another order)" : "");
            if (qEnvironmentVariableIsSet("MERROWIN_DUMP_LAYOUT"))
                printf("PAGE %d\n%s\n", p + 1, qPrintable(shown.join('\n')));
        }
    }
};

TEST_F(ChartsDocumentLayoutTest, PdfPages)
{
    drawPdf(Date(2021, 3, 1), Date(2021, 3, 31));
    // Page 1 from its head down, then the three item tables.
    expectLayout(
        pdfSurface.g->pages(),
        {{"Merrowin Software@0,34/742", "Diary Records from 3/1/21 to 3/3/21@0,51/742", "Generated: today@right,51/742",
          // The block title and the legend, from the right.
          "3/1/21 ~ 3/3/21@20,87", "Medication Taken@666,85", "Notes Recorded@666,106", "capsule@647,77", "pen@647,96",
          "Sleep Quality@583,85", "sample 0,160,219@538,79 40x5", "How Coped@492,85", "Exercise@492,106",
          "sample 184,184,184@447,79 40x5", "sample 80,92,114@447,98 40x10", "Your Mood@393,85", "Sleep Hours@393,106",
          "sample 192,31,37@348,79 40x5", "sample 239,106,36@348,98 40x10",
          // The mood panel: dates, scales, scale titles, dots and value labels, strips under the baseline.
          "3/1/21@76,265", "3/3/21@139,265", "10+@34,132", "8@34,156", "6@34,180", "4@34,204", "2@34,228",
          "60+@696,132", "50@696,152", "40@696,172", "30@696,192", "20@696,212", "10@696,232", "0@34,252", "0@696,252",
          "title Coped/Mood@13.0,189.0 turned -90", "title Exercise@726.0,189.0 turned 90", "dot 184,184,184@85,198",
          "4@85,196", "dot 184,184,184@148,210", "3@148,208", "dot 192,31,37@85,129", "10@85,140",
          "dot 192,31,37@148,212", "strip@56,249 62x4", "strip@119,249 62x4", "strip@182,249 62x4",
          "strip@245,249 62x4", "strip@308,249 62x4", "strip@371,249 62x4", "strip@434,249 62x4", "strip@497,249 62x4",
          "strip@560,249 62x4", "strip@623,249 62x4",
          // The sleep panel: weekdays, icons, scales, scale titles, dots and value labels, strips.
          "Monday@75,411", "Wednesday@132,411", "pen@71,420", "capsule@92,425", "10+@34,278", "8@34,302", "6@34,326",
          "4@34,350", "2@34,374", "12+@696,278", "10@696,298", "8@696,318", "6@696,338", "4@696,358", "2@696,378",
          "0@34,398", "0@696,398", "title Sleep Quality@13.0,335.0 turned -90",
          "title Sleep Hours@726.0,335.0 turned 90", "dot 0,160,219@85,309", "7@85,307", "strip@56,395 63x4",
          "strip@119,395 63x4", "strip@182,395 63x4", "strip@245,395 63x4", "strip@308,395 63x4", "strip@371,395 63x4",
          "strip@434,395 63x4", "strip@497,395 63x4", "strip@560,395 63x4", "strip@623,395 63x4",
          // The missing days, then the page end.
          "(N.B. Data was not recorded on 3/2/21.)@0,461/697", "The Merrowin developers@0,546/742",
          "© The Merrowin developers. All rights reserved.@130,546/742", "Page 1@706,546/742",
          "www.merrowin.example@0,557/742"},
         // The item tables: heading, dates, rows with their marks; a long caption wraps in the label column.
         {"Stay Well Strategies@56,82", "(3/1/21 ~ 3/3/21)@195,82", "sample 219,219,219@57,93 628x18", "3/1/21@75,105",
          "3/3/21@138,105", "Walk@0,124", "dot 0,38,77@147,118", "A walk by the sea every morning@0,136/52",
          "5@85,145"},
         {"Triggers@56,82", "(3/1/21 ~ 3/3/21)@115,82", "sample 219,219,219@57,93 628x18", "3/1/21@75,105",
          "3/3/21@138,105", "Noise@0,124"},
         {"Symptoms@56,82", "(3/1/21 ~ 3/3/21)@115,82", "sample 219,219,219@57,93 628x18", "3/1/21@75,105",
          "3/3/21@138,105", "Headache@0,124", "dot 0,38,77@147,118"}});
}

TEST_F(ChartsDocumentLayoutTest, PrinterPages)
{
    drawPaper(Date(2021, 3, 1), Date(2021, 3, 31), 756, 560);
    // Page 1 from its head down, then the three item tables.
    expectLayout(
        paper->pages(),
        {{"Merrowin Software@0,14/756", "Diary Records from 3/1/21 to 3/3/21@0,31/756", "Printed: today@right,31/756",
          // The block title and the legend, from the right.
          "3/1/21 ~ 3/3/21@20,63", "Medication Taken@680,61", "Notes Recorded@680,82", "capsule@664,53", "pen@661,72",
          "Sleep Quality@597,61", "sample 0,160,219@552,55 40x5", "How Coped@506,61", "Exercise@506,82",
          "sample 184,184,184@461,55 40x5", "sample 80,92,114@461,74 40x10", "Your Mood@407,61", "Sleep Hours@407,82",
          "sample 192,31,37@362,55 40x5", "sample 239,106,36@362,74 40x10",
          // The mood panel: dates, scales, scale titles, dots and value labels, strips under the baseline.
          "3/1/21@79,236", "3/3/21@143,236", "10+@36,103", "8@36,127", "6@36,151", "4@36,175", "2@36,199",
          "60+@708,103", "50@708,123", "40@708,143", "30@708,163", "20@708,183", "10@708,203", "0@36,223", "0@708,223",
          "title Coped/Mood@12.0,155.0 turned -90", "title Exercise@736.0,156.0 turned 90", "dot 184,184,184@88,169",
          "4@88,167", "dot 184,184,184@152,181", "3@152,179", "dot 192,31,37@88,100", "10@88,111",
          "dot 192,31,37@152,183", "strip@58,220 64x4", "strip@122,220 64x4",
          // The sleep panel: weekdays, icons, scales, scale titles, dots and value labels, strips.
          "Monday@78,382", "Wednesday@136,382", "pen@74,389", "capsule@95,393", "10+@36,249", "8@36,273", "6@36,297",
          "4@36,321", "2@36,345", "12+@708,249", "10@708,269", "8@708,289", "6@708,309", "4@708,329", "2@708,349",
          "0@36,369", "0@708,369", "title Sleep Quality@12.0,293.5 turned -90",
          "title Sleep Hours@736.0,300.0 turned 90", "dot 0,160,219@88,280", "7@88,278", "strip@58,366 64x4",
          "strip@122,366 64x4",
          // The missing days, then the page end.
          "(N.B. Data was not recorded on 3/2/21.)@0,432/706", "The Merrowin developers@0,544/756",
          "© The Merrowin developers. All rights reserved.@130,544/756", "Page 1@720,544/756",
          "www.merrowin.example@0,555/756"},
         // The item tables: heading, dates, rows with their marks; a long caption wraps in the label column.
         {"Stay Well Strategies@58,58", "(3/1/21 ~ 3/3/21)@196,58", "sample 219,219,219@59,69 638x18", "3/1/21@77,81",
          "3/3/21@141,81", "Walk@0,100", "dot 0,38,77@150,94", "A walk by the sea every morning@0,112/54", "5@88,121"},
         {"Triggers@58,58", "(3/1/21 ~ 3/3/21)@117,58", "sample 219,219,219@59,69 638x18", "3/1/21@77,81",
          "3/3/21@141,81", "Noise@0,100"},
         {"Symptoms@58,61", "(3/1/21 ~ 3/3/21)@117,61", "sample 219,219,219@59,72 638x18", "3/1/21@77,84",
          "3/3/21@141,84", "Headache@0,103", "dot 0,38,77@150,97"}});
}

TEST_F(ChartsDocumentTest, DatesAreInTheUsersShortDateForm)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const std::shared_ptr<void> restore(nullptr, [&](void*) { QLocale::setDefault(previous); });
    beginBatch();
    for (const char* d : {"2021-03-01", "2021-03-03", "2021-03-05"})
        day(QLatin1String(d));
    define(1, QStringLiteral("Walk"), 0);
    endBatch();
    const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);

    drawPdf(Date(2021, 3, 1), Date(2021, 3, 31));
    drawPaper(Date(2021, 3, 1), Date(2021, 3, 31), 756, 560);
    for (const auto& [surface, chart, table] :
         {std::tuple{"pdf", pdfPage(1), pdfPage(2)}, std::tuple{"paper", paperPage(1), paperPage(2)}}) {
        SCOPED_TRACE(surface);
        for (const QString& text :
             {QStringLiteral("Diary Records from 01/03/2021 to 05/03/2021"), QStringLiteral("01/03/2021 ~ 05/03/2021"),
              QStringLiteral("03/03/2021"), QStringLiteral("(N.B. Data was not recorded on 02/03/2021 or 04/03/2021.)"),
              (surface == QLatin1String("pdf") ? QStringLiteral("Generated: ") : QStringLiteral("Printed: ")) + today})
            EXPECT_TRUE(chart.string(text)) << text.toStdString();
        for (const QString& text : {QStringLiteral("(01/03/2021 ~ 05/03/2021)"), QStringLiteral("05/03/2021")})
            EXPECT_TRUE(table.string(text)) << text.toStdString();
    }
    EXPECT_EQ(outline(pdfSurface.g->Outline()).value(1), "  01/03/2021 ~ 05/03/2021 -> 1");
}

TEST_F(ChartsDocumentTest, ExportWritesThePdfWithItsOutlineAndOpensIt)
{
    recordedDays(11, 2);
    const QString file = QDir(home()).filePath(QStringLiteral("MerrowinCharts.pdf"));
    Window_progress* progress = Window_progress::Instance();
    progress->ShowWithin(nullptr);
    PDFListener listener;
    listener.Prog = progress->ProgBar;
    listener.SttStatus = progress->SttStatus;
    PrintPdfShared::ExportFlashChartsToPDF(Date(2021, 3, 31), file, Date(2021, 2, 20), &listener);

    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(opened, QStringList{file});
    EXPECT_FALSE(Window_progress::IsShowing());
    const QMap<QString, QString> info = PdfTools::info(file);
    EXPECT_EQ(info.value("Pages"), "8");
    EXPECT_EQ(info.value("Title"), "Merrowin Charts");
    EXPECT_EQ(info.value("Creator"), "Merrowin Software");
    EXPECT_EQ(info.value("Author"), "The Merrowin developers");
    EXPECT_FALSE(info.value("Producer").isEmpty());
    EXPECT_TRUE(info.value("Page size").startsWith("792 x 612"));
    for (const QString& font : PdfTools::fonts(file))
        EXPECT_TRUE(font.contains(" yes ")) << font.toStdString(); // embedded
    EXPECT_EQ(PdfTools::outline(file),
              (QStringList{"Charts -> 1", "  3/1/21 ~ 3/19/21 -> 1", "  3/21/21 ~ 3/21/21 -> 2",
                           "Stay Well Strategies -> 3", "  3/1/21 ~ 3/19/21 -> 3", "  3/21/21 ~ 3/21/21 -> 4",
                           "Triggers -> 5", "  3/1/21 ~ 3/19/21 -> 5", "  3/21/21 ~ 3/21/21 -> 6", "Symptoms -> 7",
                           "  3/1/21 ~ 3/19/21 -> 7", "  3/21/21 ~ 3/21/21 -> 8"}));
    const QString first = PdfTools::text(file, 1);
    for (const char* text :
         {"Diary Records from 3/1/21 to 3/21/21", "Generated: ", "Coped/Mood", "Sleep Hours", "Medication Taken",
          "Notes Recorded", "Page 1", "www.merrowin.example", "N.B. Data was not recorded on 3/2/21 or 3/4/21"})
        EXPECT_TRUE(first.contains(QLatin1String(text))) << text;
    EXPECT_TRUE(PdfTools::text(file, 4).contains("Long Walk"));
    EXPECT_TRUE(PdfTools::text(file, 8).contains("Page 8"));
}

TEST_F(ChartsDocumentTest, FailuresAreShownAndTheProgressSheetCloses)
{
    Window_progress* progress = Window_progress::Instance();
    PDFListener listener;
    listener.Prog = progress->ProgBar;
    listener.SttStatus = progress->SttStatus;
    const QString file = QDir(home()).filePath(QStringLiteral("MerrowinCharts.pdf"));

    // A range without a recorded day: nothing drawn, nothing written.
    progress->ShowWithin(nullptr);
    PrintPdfShared::ExportFlashChartsToPDF(Date(2021, 3, 31), file, Date(2021, 3, 1), &listener);
    EXPECT_EQ(messages(), QStringList{"There is no data stored in the date range that you set."});
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(Window_progress::IsShowing());
    auto page = std::make_shared<RecordingGraphics>(756, 560);
    GraphicsWrapper printer;
    printer.g = page;
    dialogs.shown.clear();
    PrintPdfShared::ChartsContent content;
    EXPECT_FALSE(PrintPdfShared::ReadCharts(Date(2021, 3, 31), Date(2021, 3, 1), content,
                                            QStringLiteral("The charts were not printed"), nullptr));
    EXPECT_EQ(messages(), QStringList{"There is no data stored in the date range that you set."});
    EXPECT_FALSE(PrintPdfShared::PrintFlashCharts(printer, content));
    EXPECT_EQ(page->PageCount(), 1);
    EXPECT_TRUE(page->pages().first().isEmpty());

    // A file that cannot be written: the message, no file, no file left half written.
    recordedDays(3);
    dialogs.shown.clear();
    const QString folder = QDir(home()).filePath(QStringLiteral("taken.pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    progress->ShowWithin(nullptr);
    PrintPdfShared::ExportFlashChartsToPDF(Date(2021, 3, 31), folder, Date(2021, 3, 1), &listener);
    EXPECT_EQ(messages().last(),
              "Failed to write file out. If the file selected is still opening, please close it first.");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(home()).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(Window_progress::IsShowing());

    // Without any of the document's fonts the document is still written, without a word.
    PDFClasses::setFontAvailabilityTest([](const QString&, bool, bool) { return false; });
    dialogs.shown.clear();
    PrintPdfShared::ExportFlashChartsToPDF(Date(2021, 3, 31), file, Date(2021, 3, 1), nullptr);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(PdfTools::info(file).value("Pages"), "4");
}

} // namespace
