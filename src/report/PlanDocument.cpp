/*
 * Lays out five columns of text over as many pages as they need. Draw builds one Layout, and its
 * run draws the head, description, titles and guidance of the first page. A loop then gives each
 * column the text that fits, keeps the rest for the next page and finishes the page with its foot
 * before NextPage. Target supplies the wording, pen, font and gaps in which PDF and paper differ.
 */
#include "report/PlanDocument.h"

#include "platform/Graphics.h"
#include "report/ProductTexts.h"
#include "report/ReportPrintDiary.h"
#include "report/ReportTextFit.h"
#include "support/GlobalFunctions.h"

#include <cmath>

namespace PlanDocument {

namespace {

// Cuts towards zero, so a positive width is never rounded up past the space it was computed from.
int whole(double value)
{
    return int(std::trunc(value));
}

// Keeps references to the arguments of Draw, so it must not outlive that call.
class Layout
{
public:
    Layout(Graphics& g, const Content& content, const Target& target, const Date& stamp, int& styleNu)
        : g(g), c(content), t(target), stamp(stamp), styleNu(styleNu)
    {
    }

    int run();

private:
    Graphics& g;
    const Content& c;
    const Target& t;
    const Date& stamp;
    int& styleNu;
    QString font;
    int page = 1;

    int W() const { return g.Width(); }
    int TW() const { return W() - 6; }
    // Five columns share the width less four gaps of 10: for a width of 742, TW is 736 and (736 -
    // 40) / 5 = 139.2 gives 139. The last column then runs from 599 to 738, just inside the rule's
    // end at 739.
    int CW() const { return whole((TW() - 4 * 10) / 5.0); }
    int columnX(int k) const { return 3 + k * (CW() + 10); }
    // Called again after each NextPage, so that the new page is measured and drawn in the chosen
    // font.
    void setFont()
    {
        if (!font.isEmpty())
            g.TextFont = font;
    }
    void head();
    // The five titles at y; returns the y below them.
    int titles(int y);
    void foot(bool last);
};

void Layout::head()
{
    g.TextSize = 14;
    g.ForeColor = Qt::black;
    g.Bold = true;
    g.DrawString(QStringLiteral("Merrowin Software"), 3, 37, TW(), false);
    g.TextSize = 9;
    const QString text = t.stampWord + GlobalFunctions::SQLDateStr(stamp);
    // The size must already be 9 here, because the measured width places the stamp at the right
    // edge.
    g.DrawString(text, whole(TW() - g.StringWidth(text) - 2), 39, TW(), false);
    g.PenWidth = t.pen;
    g.DrawLine(3, 50, W() - 3, 50);
}

int Layout::titles(int y)
{
    g.TextSize = 12;
    g.Bold = true;
    g.ForeColor = Qt::black;
    for (int k = 0; k < 5; ++k)
        g.DrawString(c.titles[k], columnX(k), y, 0, false);
    // Measures one short word instead of the titles, so the row has the same height whatever they
    // say.
    return y + whole(g.StringHeight(QStringLiteral("Help"), CW())) + 5;
}

void Layout::foot(bool last)
{
    const int H = g.Height();
    int y = H - 27;
    g.PenWidth = t.pen;
    g.DrawLine(3, y, W() - 3, y);
    g.TextSize = 9;
    g.Bold = true;
    y += 9;
    g.DrawString(ProductTexts::CompanyLine(), 3, y, TW(), false);
    // Measured while bold is still on, as the line was drawn, so the notice starts 6 units after
    // its real end.
    const int companyWidth = whole(g.StringWidth(ProductTexts::CompanyLine()));
    g.Bold = false;
    g.DrawString(ProductTexts::CopyrightNotice(), 3 + companyWidth + 6, y, TW(), false);
    const QString pageText = QStringLiteral("Page ") + QString::number(page);
    g.DrawString(pageText, whole(W() - g.StringWidth(pageText) - (last ? t.pageGapLast : t.pageGapOther)), y, TW(),
                 false);
    g.Bold = true;
    g.DrawString(ProductTexts::WebAddress(), 3, y + 9 + 2, TW(), false);
}

int Layout::run()
{
    font = t.font.isEmpty() ? ReportPrintDiary::ChooseFont() : t.font;
    setFont();
    const int H = g.Height();
    head();

    g.TextSize = 10;
    g.Bold = false;
    g.DrawString(c.description, 3, 70, TW(), false);
    int y = 70 + whole(g.StringHeight(c.description, TW())) + 20;
    y = titles(y);
    g.TextSize = 10;
    g.Bold = false;
    for (int k = 0; k < 5; ++k)
        g.DrawString(c.guidance[k], columnX(k), y, CW(), false);
    int bodyTop = whole(y + g.StringHeight(c.guidance[4], CW()) + 30);

    QString remaining[5];
    for (int k = 0; k < 5; ++k)
        remaining[k] = normalizeLineEnds(c.texts[k]);
    const auto anyLeft = [&remaining] {
        for (const QString& text : remaining)
            if (!text.isEmpty())
                return true;
        return false;
    };
    bool firstPage = true;
    // If all five texts are empty the loop is skipped, and the result is one page with its foot.
    while (anyLeft()) {
        // The room ends at the foot's rule: with H 562 and bodyTop 200 it is 562 - 200 - 27 = 335.
        const int room = H - bodyTop - 27;
        // Titles and foot leave another size and bold on, and the split must measure in the style
        // that is drawn.
        g.TextSize = 10;
        g.Bold = false;
        bool progressed = false;
        for (int k = 0; k < 5; ++k) {
            if (remaining[k].isEmpty())
                continue;
            QString text = remaining[k];
            QString rest;
            // Starts afresh for each column, so after Draw the caller sees the count of the last
            // split only.
            styleNu = 0;
            ReportTextFit::ReportPlanStr(g, CW(), room, text, rest, styleNu);
            if (!text.isEmpty())
                ReportTextFit::getStrAdj(text, rest, g, CW(), room);
            // Tested again because getStrAdj is given both text and rest after the first test.
            if (!text.isEmpty()) {
                g.DrawString(text, columnX(k), bodyTop, CW(), false);
                progressed = true;
            }
            remaining[k] = rest;
        }
        if (!anyLeft())
            break;
        // The first page is excused because the description and guidance take up space there, and
        // a later page may offer more. Without this exit, a later page on which nothing fits would
        // be followed by others like it without end.
        if (!progressed && !firstPage) {
            // Nothing fits on any page of this size: the rest of each column goes on this page.
            for (int k = 0; k < 5; ++k) {
                if (!remaining[k].isEmpty())
                    g.DrawString(remaining[k], columnX(k), bodyTop, CW(), false);
                remaining[k].clear();
            }
            break;
        }
        foot(false);
        g.NextPage();
        ++page;
        setFont();
        head();
        bodyTop = titles(70);
        firstPage = false;
    }
    foot(true);
    return page;
}

} // namespace

// Leaves the font empty, which makes run ask ChooseFont for one.
Target Target::Pdf()
{
    Target t;
    t.pdf = true;
    t.stampWord = QStringLiteral("Generated: ");
    t.pen = 0.65;
    t.pageGapLast = 2;
    t.pageGapOther = 10;
    return t;
}

// Names its font, so ChooseFont is not called, and uses equal gaps, so the page number ends at the
// same place on every page.
Target Target::Paper()
{
    Target t;
    t.pdf = false;
    t.stampWord = QStringLiteral("Printed: ");
    t.pen = 0;
    t.pageGapLast = 2;
    t.pageGapOther = 2;
    t.font = QStringLiteral("Helvetica");
    return t;
}

int Draw(Graphics& g, const Content& content, const Target& target, const Date& stamp, int& styleNu)
{
    Layout layout(g, content, target, stamp, styleNu);
    return layout.run();
}

} // namespace PlanDocument
