/*
 * Checks that drawing calls reach the right place in the right number type, at two levels. A plain
 * subclass shows what the base class answers when no event is handled, and a probe shows which
 * event each overload raises. The wrapper test then draws on a recording page and compares the
 * calls and settings that arrive there with those given. Test and wrapper share that page, so a
 * setting can be written on one side and read on the other.
 */
#include <QImage>

#include "MerTest.h"
#include "platform/Errors.h"
#include "platform/PDFContent.h"
#include "platform/PDFGraphics.h"
#include "platform/RecordingGraphics.h"
#include "platform/Shapes.h"
#include "report/GraphicsWrapper.h"
#include "report/KestrinGraphics.h"
#include "report/PDFGraphicsWrapper.h"

namespace {

// Handles no event, so whatever a test reads from it is the base class's own answer.
class Silent : public KestrinGraphics {};

// Names the polygon event that each overload raises.
class PolygonProbe : public KestrinGraphics
{
public:
    // Kept in the order raised; the whole list is compared, so an extra event fails as well as a
    // missing one.
    QStringList raised;

protected:
    void Event_DrawPolygon(const QVector<qint32>&) override { raised << "DrawPolygon"; }
    void Event_DrawPolygonDouble(const QVector<double>&) override { raised << "DrawPolygonDouble"; }
    void Event_DrawPolygonSingle(const QVector<float>&) override { raised << "DrawPolygonSingle"; }
    void Event_FillPolygon(const QVector<qint32>&) override { raised << "FillPolygon"; }
    void Event_FillPolygonDouble(const QVector<double>&) override { raised << "FillPolygonDouble"; }
    void Event_FillPolygonSingle(const QVector<float>&) override { raised << "FillPolygonSingle"; }
    void Event_DrawPicture(const QImage&, qint32, qint32, qint32, qint32, qint32, qint32, qint32, qint32) override
    {
        raised << "DrawPicture";
    }
    void Event_DrawPicturePDF(const PDFImage&, qint32, qint32) override { raised << "DrawPicturePDF"; }
    void Event_DrawString(const QString&, qint32, qint32, qint32, bool condense) override
    {
        raised << QString("DrawString condense=%1").arg(condense);
    }
    void Event_SetPenWidth(double w) override { raised << QString("SetPenWidth %1").arg(w); }
    // A fixed answer unlike the 2.5 the test sets, which shows that the getter asks the event and
    // not a stored value.
    double Event_GetPenWidth() override { return 7.25; }
};

} // namespace

TEST(KestrinGraphicsTest, WithoutEventsEverythingIsZero)
{
    Silent g;
    g.DrawLine(0, 0, 10, 10);
    g.FillRect(0, 0, 10, 10);
    g.NextPage();
    g.setBold(true);
    g.setTextSize(12);
    EXPECT_EQ(g.StringWidth("abc"), 0.0);
    EXPECT_EQ(g.StringHeight("abc", 10), 0);
    EXPECT_EQ(g.Width(), 0);
    EXPECT_EQ(g.Height(), 0);
    EXPECT_EQ(g.TextSize(), 0);
    EXPECT_EQ(g.TextAscent(), 0);
    EXPECT_EQ(g.TextHeight(), 0);
    EXPECT_FALSE(g.Bold());
    EXPECT_FALSE(g.Italic());
    EXPECT_FALSE(g.Underline());
    EXPECT_FALSE(g.StrikeThrough());
    EXPECT_TRUE(g.TextFont().isEmpty());
    EXPECT_EQ(g.ForeColor(), QColor(0, 0, 0));
    EXPECT_EQ(g.PenWidth(), 0.0);
    EXPECT_EQ(g.PenHeight(), 0.0);
}

TEST(KestrinGraphicsTest, OperationsRaiseTheirOwnEvents)
{
    PolygonProbe g;
    g.DrawPolygon(QVector<float>{1.5f, 2.5f});
    g.DrawPolygon(QVector<double>{1.5, 2.5});
    g.DrawPolygon(QVector<qint32>{1, 2});
    // Empty lists still raise their events; the element type alone picks the overload.
    g.FillPolygon(QVector<float>{});
    g.FillPolygon(QVector<double>{});
    g.FillPolygon(QVector<qint32>{});
    g.DrawPicture(PDFImage(), 0, 0);
    g.DrawPicture(QImage(), 0, 0, -1, -1, 0, 0, -1, -1);
    g.DrawString("x", 0, 0, 0, true);
    g.setPenHeight(2.5);
    EXPECT_EQ(g.raised, (QStringList{"DrawPolygonSingle", "DrawPolygonDouble", "DrawPolygon", "FillPolygonSingle",
                                     "FillPolygonDouble", "FillPolygon", "DrawPicturePDF", "DrawPicture",
                                     "DrawString condense=1", "SetPenWidth 2.5"}));
    // Height and width are one pen value here: setting the height to 2.5 raised SetPenWidth, and
    // reading the height returns the probe's 7.25.
    EXPECT_EQ(g.PenHeight(), 7.25);
}

TEST(GraphicsWrapperTest, PassesCallsToThePageInItsNumberTypes)
{
    auto page = std::make_shared<RecordingGraphics>(500, 700);
    GraphicsWrapper g;
    g.g = page;
    EXPECT_EQ(g.Width(), 500);
    EXPECT_EQ(g.Height(), 700);

    // Points are rounded to the nearest whole number, so 10.4 arrives as 10 and 20.6 as 21.
    g.DrawPolygon(QVector<double>{0.0, 10.4, 20.6});
    g.FillPolygon(QVector<float>{});
    // A size of -1 reaches the page as -10000, while 50 and 0 pass unchanged.
    g.DrawPicture(QImage(4, 4, QImage::Format_ARGB32), 1, 2, -1, 50, 0, 0, 0, -1);
    const QList<DrawCall> calls = page->allCalls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].call, "DrawPolygon");
    EXPECT_EQ(calls[0].args, (QVariantList{0, 10, 21}));
    EXPECT_EQ(calls[1].call, "FillPolygon");
    EXPECT_TRUE(calls[1].args.isEmpty());
    EXPECT_EQ(calls[2].args, (QVariantList{1, 2, -10000, 50, 0, 0, 0, -10000}));

    // The pen is cut, not rounded, so 2.7 gives 2, and the one setter changes both page
    // dimensions.
    g.setPenWidth(2.7);
    EXPECT_EQ(page->PenWidth, 2);
    EXPECT_EQ(page->PenHeight, 2);
    EXPECT_EQ(g.PenWidth(), 2.0);
    EXPECT_EQ(g.PenHeight(), 2.0);
    g.setTextSize(12);
    EXPECT_EQ(page->TextSize, 12.0);
    // Written on the page itself to give the getter a fraction: reading cuts 9.8 to 9.
    page->TextSize = 9.8f;
    EXPECT_EQ(g.TextSize(), 9);
    g.setStrikeThrough(true);
    EXPECT_FALSE(g.StrikeThrough());
    EXPECT_FALSE(page->StrikeThrough);
    g.setTextFont("Arial");
    EXPECT_EQ(page->TextFont, "Arial");

    // The PDF-only calls leave the page untouched.
    g.DrawObject(PDFRectangle());
    g.DrawPicture(PDFImage(QImage(2, 2, QImage::Format_ARGB32)), 0, 0);
    g.DrawStyledText(StyledText(), 1, 2, 3);
    // Still the three calls from above; setting the pen, font or size adds none to the list
    // either.
    EXPECT_EQ(page->allCalls().size(), 3);

    // Without a page every call that needs it fails; strike-through still reads false.
    GraphicsWrapper none;
    EXPECT_THROW(none.StringWidth("x"), NilObjectException);
    EXPECT_THROW(none.DrawLine(0, 0, 1, 1), NilObjectException);
    EXPECT_FALSE(none.StrikeThrough());
}
