/*
 * Checks the helpers that printed and PDF charts share: the note on missing days, smoothed lines,
 * icons, the progress step, text widths, and page heads and ends. Drawing goes through a wrapper
 * into a recorder, and the tests read the recorded calls back to compare texts, positions, pens
 * and path points with worked-out numbers. The recorder keeps its calls by page, so a test starts
 * a new page between drawings whose calls must not mix. The note, progress and width tests compare
 * plain values instead.
 */
#include "ChartsFixture.h"

#include "charts/PrintPdfShared.h"
#include "platform/RecordingGraphics.h"
#include "platform/Shapes.h"
#include "report/GraphicsWrapper.h"
#include "report/PDFListener.h"

#include <QPainterPath>
#include <QProgressBar>

namespace {

// Needs no diary, so it builds on MerTest and not on ChartsTest, and takes only the date form from
// the charts fixture.
class PrintPdfSharedTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        page = std::make_shared<RecordingGraphics>(742, 562);
        // The wrapper and the test share one recorder: what a helper draws through surface is read
        // back through page.
        surface.g = page;
    }

    // The points of the path of a recorded call's first primitive.
    static QList<QPointF> points(const DrawCall& call, int primitive = 0)
    {
        QList<QPointF> out;
        const QPainterPath& path = call.primitives.at(primitive).path;
        // A path holding one cubic curve has four elements (start, two control points, end), so a
        // segment gives four points.
        for (int i = 0; i < path.elementCount(); ++i)
            out << QPointF(path.elementAt(i).x, path.elementAt(i).y);
        return out;
    }

    // Set before the test body runs and restored after it; expected texts such as "3/2/21" rely on
    // it.
    ProgramDateForm dateForm;
    std::shared_ptr<RecordingGraphics> page;
    GraphicsWrapper surface;
};

QList<Date> days(std::initializer_list<int> daysOfMarch)
{
    QList<Date> out;
    for (int d : daysOfMarch)
        out << Date(2021, 3, d);
    return out;
}

// A gap lies between two neighbouring recorded dates; days before the first or after the last are
// not counted as lost. Recorded on the 1st, 5th and 7th, the diary lacks the 2nd to 4th and the
// 6th, and the single 6th is named first although it comes later.
TEST_F(PrintPdfSharedTest, MissingDaysNoteNamesSingleDaysFirstThenStretches)
{
    struct Case
    {
        QList<Date> dates;
        QString note;
    };
    // 28 March 2021 is the day the clocks go forward in much of Europe; the tests also run in
    // such a time zone.
    const QList<Case> cases = {
        {days({1}), QString()},
        {days({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), QString()},
        {days({26, 27, 28, 29}), QString()},
        {days({1, 3, 7}), "(N.B. Data was not recorded on 3/2/21 or from 3/4/21 to 3/6/21.)"},
        {days({1, 4}), "(N.B. Data was not recorded from 3/2/21 to 3/3/21.)"},
        {days({1, 3, 5}), "(N.B. Data was not recorded on 3/2/21 or 3/4/21.)"},
        {days({1, 5, 7}), "(N.B. Data was not recorded on 3/6/21 or from 3/2/21 to 3/4/21.)"},
        {days({1, 5, 9}), "(N.B. Data was not recorded from 3/2/21 to 3/4/21 or from 3/6/21 to 3/8/21.)"},
        {days({27, 29, 31}), "(N.B. Data was not recorded on 3/28/21 or 3/30/21.)"},
        {{Date(2021, 3, 25), Date(2021, 4, 2)}, "(N.B. Data was not recorded from 3/26/21 to 4/1/21.)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintPdfShared::GetDateLost(c.dates), c.note) << c.note.toStdString();
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // No date, or more than a block's ten, is the caller's fault: asserted, and no note.
    const QList<Date> eleven = days({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12});
    // One answer for each of the two failed asserts below, which show a dialog apiece.
    dialogs.add(QStringLiteral("Continue"));
    dialogs.add(QStringLiteral("Continue"));
    EXPECT_EQ(PrintPdfShared::GetDateLost({}), QString());
    // These dates leave out 11 March, so the empty note comes from the limit of ten and not from a
    // lack of gaps.
    EXPECT_EQ(PrintPdfShared::GetDateLost(eleven), QString());
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[1].title, "Failed Assert");
    EXPECT_TRUE(dialogs.shown[1].explanation.endsWith(
        "Location: PrintPdfShared.GetDateLost\nPosition: \nDescription: Data passed are incorrect."));
}

TEST_F(PrintPdfSharedTest, SmoothedLineIsOneCubicSegmentPerPairOfPoints)
{
    // Control points lie an eighth of the segment's width in from its ends, and an eighth of its
    // height beyond them. The first segment is 80 wide and goes from y 100 to 20, so its control
    // points are (0 + 10, 100 + 10) and (80 - 10, 20 - 10). The second, 7 wide with y growing by
    // 3, uses 0.875 and 0.375.
    PrintPdfShared::DrawBezierLine(surface, {0, 80, 87, 167}, {100, 20, 23, 23}, 2, QColor(0, 160, 219));
    const QList<DrawCall> calls = page->allCalls();
    ASSERT_EQ(calls.size(), 3);
    // Each segment: start, first control point, second control point, end.
    EXPECT_EQ(points(calls[0]), (QList<QPointF>{{0, 100}, {10, 110}, {70, 10}, {80, 20}}));
    EXPECT_EQ(points(calls[1]), (QList<QPointF>{{80, 20}, {80.875, 19.625}, {86.125, 23.375}, {87, 23}}));
    EXPECT_EQ(points(calls[2]), (QList<QPointF>{{87, 23}, {97, 23}, {157, 23}, {167, 23}}));
    for (const DrawCall& call : calls) {
        const Primitive& p = call.primitives.at(0);
        EXPECT_TRUE(p.stroke && !p.fill);
        EXPECT_EQ(p.strokeWidth, 2);
        EXPECT_EQ(p.strokeColor, QColor(0, 160, 219));
    }

    // Nothing without a segment: one point, no point, or lists of different lengths.
    page->NextPage();
    PrintPdfShared::PrintDrawBezierLine(surface, {5}, {5}, 2, Qt::black);
    PrintPdfShared::DrawBezierLine(surface, {}, {}, 2, Qt::black);
    PrintPdfShared::DrawBezierLine(surface, {1, 2}, {1}, 2, Qt::black);
    // Only the page begun above is read, so the three segments drawn earlier do not count.
    EXPECT_TRUE(page->pages().last().isEmpty());
}

TEST_F(PrintPdfSharedTest, IconsStandWhereTheirOriginIsPlaced)
{
    // The bounds of each shape of an icon drawn at (100, 200).
    const auto drawn = [this](const Group2D& icon) {
        page->NextPage();
        surface.DrawObject(icon, 100, 200);
        QList<QRectF> bounds;
        // The whole icon is expected as the page's first call, with one primitive for each shape
        // in drawing order; the indexes below rely on that order.
        for (const Primitive& p : page->pages().last().at(0).primitives)
            bounds << p.path.boundingRect();
        return bounds;
    };
    const auto near = [](const QPointF& a, const QPointF& b) { return QLineF(a, b).length() < 0.01; };

    // The capsule's white cap and red cap, on paper and in the PDF document.
    QList<QRectF> capsule = drawn(*PrintPdfShared::DrawCapsuleIcon());
    ASSERT_EQ(capsule.size(), 5);
    EXPECT_TRUE(near(capsule[0].center(), {107.95, 200}));
    EXPECT_TRUE(near(capsule[4].center(), {100, 208}));
    // The two capsules differ in where the first shape is centred, 7.95 or 8.25 right of the
    // origin; the last is 8 below it in both.
    capsule = drawn(*PrintPdfShared::PrintDrawCapsuleIcon());
    ASSERT_EQ(capsule.size(), 5);
    EXPECT_TRUE(near(capsule[0].center(), {108.25, 200}));
    EXPECT_TRUE(near(capsule[4].center(), {100, 208}));

    // The PDF pen: the nib's tip at (0, 15.2) and the body turned counter-clockwise, its
    // corners at about (2.8, 8.42), (7.82, 3.4), (11.7, 7.28) and (6.68, 12.3).
    const std::shared_ptr<Group2D> pen = PrintPdfShared::DrawPenIcon();
    ASSERT_EQ(pen->Count(), 4);
    const QList<QRectF> penBounds = drawn(*pen);
    EXPECT_NEAR(penBounds[0].left(), 100, 0.01);
    EXPECT_NEAR(penBounds[0].bottom(), 215.2, 0.01);
    // The corners above moved by (100, 200): 2.8 gives 102.8 and 3.4 gives 203.4. The tolerance is
    // wider here because those corners are rounded.
    EXPECT_NEAR(penBounds[1].left(), 102.8, 0.05);
    EXPECT_NEAR(penBounds[1].top(), 203.4, 0.05);
    EXPECT_NEAR(penBounds[1].right(), 111.7, 0.05);
    EXPECT_NEAR(penBounds[1].bottom(), 212.3, 0.05);
    // The last page still holds the PDF pen, so this check must come before the paper pen is
    // drawn.
    for (const Primitive& p : page->pages().last().at(0).primitives)
        EXPECT_FALSE(p.stroke);

    // The paper pen: three shapes, its point at (0, 15.2).
    const std::shared_ptr<Group2D> paperPen = PrintPdfShared::PrintDrawPenIcon();
    ASSERT_EQ(paperPen->Count(), 3);
    EXPECT_NEAR(drawn(*paperPen)[0].bottom(), 215.2, 0.001);

    // Each call builds new shapes.
    EXPECT_NE(PrintPdfShared::DrawCapsuleIcon()->Item(0), PrintPdfShared::DrawCapsuleIcon()->Item(0));
}

TEST_F(PrintPdfSharedTest, ProgressStepStopsAtAHundred)
{
    QProgressBar bar;
    bar.setRange(0, 100);
    // A new QProgressBar stands at -1 until it is given a value, so the first step would not start
    // from 0.
    bar.setValue(0);
    PDFListener listener;
    listener.Prog = &bar;
    PrintPdfShared::RefreshProgress(&listener);
    EXPECT_EQ(bar.value(), 1);
    // With the step above this makes 151 calls, well past the bar's range.
    for (int i = 0; i < 150; ++i)
        PrintPdfShared::RefreshProgress(&listener);
    EXPECT_EQ(bar.value(), 100);

    // Without a listener or its bar nothing happens.
    PDFListener bare;
    PrintPdfShared::RefreshProgress(&bare);
    PrintPdfShared::RefreshProgress(nullptr);
}

TEST_F(PrintPdfSharedTest, WidthIsMeasuredInTheSurfacesTextSettingsButUpright)
{
    surface.setTextFont(QStringLiteral("Arial"));
    surface.setTextSize(9);
    surface.setBold(false);
    const qint32 plain = PrintPdfShared::getStringWidthForPDF(surface, QStringLiteral("Saturday"));
    surface.setBold(true);
    const qint32 bold = PrintPdfShared::getStringWidthForPrint(surface, QStringLiteral("Saturday"));
    surface.setItalic(true);
    // Bold is still on and italic was added, so a width equal to the bold one shows that italic is
    // left out. It also shows that the PDF and print measures agree.
    EXPECT_EQ(PrintPdfShared::getStringWidthForPDF(surface, QStringLiteral("Saturday")), bold);
    EXPECT_GT(bold, plain);
    EXPECT_NEAR(plain, 37, 2); // Liberation Sans in Arial's place
}

TEST_F(PrintPdfSharedTest, PageFurnitureOnPaperAndInPdf)
{
    // The texts of the page as (text, x, y, bold, size).
    const auto texts = [this] {
        QStringList out;
        for (const DrawCall& c : page->pages().last())
            if (c.call == "DrawString")
                out << QStringLiteral("%1@%2,%3%4 %5")
                           .arg(c.args[0].toString())
                           .arg(c.args[1].toInt())
                           .arg(c.args[2].toInt())
                           .arg(c.text.bold ? " bold" : "")
                           .arg(c.text.size);
        return out;
    };
    const auto lines = [this] {
        QStringList out;
        for (const DrawCall& c : page->pages().last())
            if (c.call == "DrawLine")
                out << QStringLiteral("%1,%2-%3,%4 pen %5")
                           .arg(c.args[0].toInt())
                           .arg(c.args[1].toInt())
                           .arg(c.args[2].toInt())
                           .arg(c.args[3].toInt())
                           .arg(c.penWidth);
        return out;
    };
    const Date day(2021, 3, 5);
    // Fixed metrics: 9-point text is 4.5 a character wide, 5.4 in bold.
    const QString printed = QStringLiteral("Printed: ") + Date().ShortDate();
    const QString generated = QStringLiteral("Generated: ") + Date().ShortDate();

    // The date line ends at the right edge: "Printed: 1/28/21" would have 16 characters, 86.4 wide
    // in bold, cut to 86, and so start at 742 - 86 = 656. A range of one day still names both
    // ends.
    PrintPdfShared::PrintDrawPageHead(surface, 0, 0, 742, day, day);
    EXPECT_EQ(texts(),
              (QStringList{"Merrowin Software@0,14 bold 14", "Diary Records from 3/5/21 to 3/5/21@0,31 bold 12",
                           printed + "@" + QString::number(742 - int(printed.size() * 5.4)) + ",31 bold 9"}));
    EXPECT_EQ(lines(), QStringList{"0,36-743,36 pen 0"});
    EXPECT_EQ(page->pages().last().last().text.font, "Arial");

    page->NextPage();
    // The PDF head has the same layout 20 lower: 14, 31 and 36 become 34, 51 and 56.
    PrintPdfShared::DrawPDFPageHead(surface, 0, 0, 742, day, Date(2021, 4, 1));
    EXPECT_EQ(texts(),
              (QStringList{"Merrowin Software@0,34 bold 14", "Diary Records from 3/5/21 to 4/1/21@0,51 bold 12",
                           generated + "@" + QString::number(742 - int(generated.size() * 5.4)) + ",51 bold 9"}));
    EXPECT_EQ(lines(), QStringList{"0,56-743,56 pen 0"}); // the paper surface keeps whole pens

    // The end: the rule 27 above the bottom, the page number ending 9 before the right edge
    // whatever its length.
    for (int n : {1, 12}) {
        page->NextPage();
        PrintPdfShared::PrintDrawPageEnd(surface, 0, 742, n, 27);
        const QStringList t = texts();
        ASSERT_EQ(t.size(), 4);
        EXPECT_EQ(t[0], "The Merrowin developers@0,546 bold 9");
        EXPECT_EQ(
            t[1],
            QStringLiteral("\u00a9 The Merrowin developers. All rights reserved.@%1,546 9").arg(int(23 * 5.4) + 6));
        const QString number = QStringLiteral("Page ") + QString::number(n);
        EXPECT_EQ(t[2], QStringLiteral("%1@%2,546 9").arg(number).arg(742 - int(number.size() * 4.5) - 9));
        EXPECT_EQ(t[3], "www.merrowin.example@0,557 bold 9");
        EXPECT_EQ(lines(), QStringList{"0,535-743,535 pen 0"});
    }
}

} // namespace
