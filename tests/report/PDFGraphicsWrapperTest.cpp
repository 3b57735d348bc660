/*
 * Tests the wrapper that draws into a PDF document: page size, measures, pen and choice of font. A
 * wrapper has no document until Constructor() is called, so that call comes before any drawing or
 * measuring that should succeed. The font tests use either the normal font lookup or a function
 * that decides which faces exist. Messages to the user are read from the list the base fixture
 * keeps.
 */
#include "MerTest.h"
#include "platform/Errors.h"
#include "platform/PDFClasses.h"
#include "platform/PDFContent.h"
#include "platform/PDFGraphics.h"
#include "report/PDFGraphicsWrapper.h"

class PDFGraphicsWrapperTest : public MerTest
{
protected:
    void TearDown() override
    {
        // The availability function is set outside the fixture, so one left behind would decide
        // the fonts of later tests.
        PDFClasses::setFontAvailabilityTest({});
        MerTest::TearDown();
    }
};

TEST_F(PDFGraphicsWrapperTest, LetterPageInsideMarginsOfTwentyFive)
{
    PDFGraphicsWrapper g;
    EXPECT_THROW(g.Width(), NilObjectException);
    g.Constructor();
    // A Letter page is 612 x 792; less 25 on each side that leaves 612 - 50 = 562 and 792 - 50 =
    // 742.
    EXPECT_EQ(g.Width(), 562);
    EXPECT_EQ(g.Height(), 742);
    EXPECT_EQ(g.TextFont(), "Arial");
    EXPECT_EQ(g.TextSize(), 12);
    EXPECT_EQ(g.PenWidth(), 1.0);
    EXPECT_EQ(g.ForeColor(), QColor(0, 0, 0));
    g.NextPage();
    EXPECT_EQ(g.Width(), 562);
    EXPECT_EQ(g.Height(), 742);
    EXPECT_EQ(g.g->PageCount(), 2);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(PDFGraphicsWrapperTest, MeasuresWholePointsAndKeepsThePenFraction)
{
    PDFGraphicsWrapper g;
    g.Constructor();
    g.setTextSize(9);
    for (const char* text : {"Page 1", "Diary Records from", "il", "WWW"}) {
        const double w = g.StringWidth(text);
        // A whole width equals its own rounding, so this check holds whatever font is measured.
        EXPECT_EQ(w, double(qRound(w))) << text;
    }
    // A wrap width of 30 has to force more than one line.
    EXPECT_GT(g.StringHeight("one two three four five", 30), g.TextHeight());
    g.setPenHeight(2);
    EXPECT_EQ(g.PenWidth(), 2.0);
    g.setPenWidth(0.65);
    // A thin pen keeps its fraction; cut to whole points it would become 0.
    EXPECT_EQ(g.g->PenWidth, 0.65);

    g.DrawString("same", 10, 20, 100, true);
    g.DrawString("same", 10, 20, 100, false);
    const QList<DrawCall> calls = g.g->allCalls();
    ASSERT_EQ(calls.size(), 2);
    // The two calls differ only in the last argument, which must leave text, origin and wrap width
    // alike.
    EXPECT_EQ(calls[0].primitives[0].runs[0].text, calls[1].primitives[0].runs[0].text);
    EXPECT_EQ(calls[0].primitives[0].origin, calls[1].primitives[0].origin);
    EXPECT_EQ(calls[0].primitives[0].wrapWidth, calls[1].primitives[0].wrapWidth);

    StyledText styled;
    styled.AppendRun("Styled", TextStyle());
    g.DrawStyledText(styled, 10, 20, 300);
    const Primitive block = g.g->allCalls().last().primitives.at(0);
    EXPECT_EQ(block.origin, QPointF(10, 20));
    EXPECT_TRUE(block.fromTop);
    EXPECT_EQ(block.wrapWidth, 300);
}

TEST_F(PDFGraphicsWrapperTest, FontsAreTakenOnlyInTheStyleInForce)
{
    PDFGraphicsWrapper g;
    g.Constructor();
    g.setTextFont("");
    EXPECT_EQ(g.TextFont(), "Arial");
    g.setTextFont("NanumGothic");
    EXPECT_EQ(g.TextFont(), "NanumGothic");
    g.setBold(true);
    g.setItalic(true);
    // Arial is accepted in bold italic, so the refusals that follow have a known name to leave in
    // place.
    g.setTextFont("Arial");
    EXPECT_EQ(g.TextFont(), "Arial");
    g.setTextFont("NanumGothic"); // no bold italic face
    EXPECT_EQ(g.TextFont(), "Arial");
    g.setTextFont("No Such Family 42");
    EXPECT_EQ(g.TextFont(), "Arial");
}

TEST_F(PDFGraphicsWrapperTest, FirstAvailableOfArialMonacoGulim)
{
    const struct
    {
        QStringList available;
        QString chosen;
    } cases[] = {
        {{"Monaco", "Gulim"}, "Monaco"},
        {{"Gulim"}, "Gulim"},
        {{"Arial", "Gulim"}, "Arial"},
    };
    for (const auto& c : cases) {
        // Says yes to bold italic queries only, so a choice made by asking for the plain face
        // would find nothing.
        PDFClasses::setFontAvailabilityTest(
            [&c](const QString& name, bool bold, bool italic) { return bold && italic && c.available.contains(name); });
        PDFGraphicsWrapper g;
        g.Constructor();
        EXPECT_EQ(g.TextFont(), c.chosen);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // None of them: the user is told once and the document takes a face that exists.
    PDFClasses::setFontAvailabilityTest([](const QString&, bool, bool) { return false; });
    PDFGraphicsWrapper g;
    g.Constructor();
    // No candidate is found, yet a single message is shown.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].message, "No font is available!");
    // The normal lookup has to be back before the checks below, since the function above denies
    // every face.
    PDFClasses::setFontAvailabilityTest({});
    EXPECT_FALSE(g.TextFont().isEmpty());
    EXPECT_TRUE(PDFClasses::IsFontAvailable(g.TextFont(), false, false)) << g.TextFont().toStdString();
}
