/*
 * Draws a plan onto a recording surface and checks where its texts land and how a long column
 * spreads over pages. Positions are compared with numbers worked out from the page size of 742 x
 * 562 and the column spacing. Text widths come from the surface itself, which measures in its
 * current font settings.
 */
#include <gtest/gtest.h>

#include "DrawnTexts.h"
#include "QtPrinters.h"
#include "platform/RecordingGraphics.h"
#include "report/PlanDocument.h"

namespace {

using Text = DrawnText;

// Sets no column text; a test fills in the columns it needs.
PlanDocument::Content content()
{
    PlanDocument::Content c;
    c.description = "Chart your health and write a plan.";
    const char* titles[] = {"Stay Well Strategies", "Triggers", "Symptoms", "Signs That I Need Help", "Getting Help"};
    for (int k = 0; k < 5; ++k) {
        c.titles[k] = titles[k];
        c.guidance[k] = QString("Guidance %1").arg(k + 1);
    }
    return c;
}

Date stamp()
{
    Date d;
    d.setSQLDate("2026-03-01");
    return d;
}

} // namespace

TEST(PlanDocument, EmptyPlanIsOnePageWithTheLastPageFoot)
{
    RecordingGraphics g(742, 562);
    int calls = 0;
    EXPECT_EQ(PlanDocument::Draw(g, content(), PlanDocument::Target::Pdf(), stamp(), calls), 1);
    const QList<Text> texts = drawnTexts(g);
    const auto find = [&](const QString& s) {
        for (const Text& t : texts)
            if (t.text == s)
                return t;
        // A missing text gives page 0 and position -1, which none of the expected positions
        // matches.
        return Text{0, {}, -1, -1};
    };
    EXPECT_EQ(find("Generated: 2026-03-01").y, 39);
    EXPECT_EQ(find("Chart your health and write a plan.").y, 70);
    EXPECT_EQ(find("Getting Help").x, 3 + 4 * (139 + 10));
    // The foot's size and weight must be set before measuring, or the width would be that of
    // another font.
    g.TextSize = 9;
    g.Bold = false;
    EXPECT_EQ(find("Page 1").x, int(742 - g.StringWidth("Page 1") - 2));
    EXPECT_EQ(find("Page 1").y, 562 - 18);
}

// A long column flows over the pages, losing nothing; later pages repeat the head and the
// titles only, and every page but the last has its number 10 points from the edge.
TEST(PlanDocument, LongColumnFlowsOverPages)
{
    PlanDocument::Content c = content();
    QStringList words;
    for (int i = 0; i < 2000; ++i)
        words << QString("s%1").arg(i);
    // Columns count from 0, so the texts of column 3 sit at 3 + 3 * 149 = 450.
    c.texts[3] = words.join(' ');
    c.texts[0] = "Walk";
    for (const PlanDocument::Target& target : {PlanDocument::Target::Pdf(), PlanDocument::Target::Paper()}) {
        RecordingGraphics g(742, 562);
        int calls = 0;
        const int pages = PlanDocument::Draw(g, c, target, stamp(), calls);
        // Three pages guarantee one that is neither first nor last.
        EXPECT_GE(pages, 3);
        QString column;
        int descriptions = 0;
        for (const Text& t : drawnTexts(g)) {
            // The lower-case s keeps out the title "Signs That I Need Help". Pieces are joined
            // exactly as drawn, so they must carry the blanks between words themselves.
            if (t.x == 3 + 3 * 149 && t.text.startsWith('s'))
                column += t.text;
            if (t.text.startsWith("Chart your health"))
                ++descriptions;
            if (t.text.startsWith("Page ")) {
                g.TextSize = 9;
                g.Bold = false;
                const int gap = t.page == pages ? 2 : target.pageGapOther;
                EXPECT_EQ(t.x, int(742 - g.StringWidth(t.text) - gap)) << t.page;
            }
        }
        EXPECT_EQ(column, words.join(' '));
        EXPECT_EQ(descriptions, 1);
    }
}
