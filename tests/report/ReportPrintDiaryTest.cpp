/*
 * Draws the diary report onto a recording surface and checks its texts by page, position and
 * wording. The fixture holds the surface and the input; a test adds days, calls draw() and filters
 * the recorded texts. Columns are told apart by exact x positions, so a change to the report's
 * layout means changing the numbers here. The surface measures text in its current settings, so
 * size and weight are set after drawing and before measuring.
 */
#include <gtest/gtest.h>

#include "DrawnTexts.h"
#include "QtPrinters.h"
#include "platform/RecordingGraphics.h"
#include "record/MerDate.h"
#include "report/ProductTexts.h"
#include "report/ReportPrintDiary.h"

using namespace ReportPrintDiary;

namespace {

using Text = DrawnText;

// Keeps the order of drawing, which tests rely on when they pick a match by index.
QList<Text> matching(const QList<Text>& texts, const std::function<bool(const Text&)>& test)
{
    QList<Text> out;
    for (const Text& t : texts)
        if (test(t))
            out.append(t);
    return out;
}

Date day(const QString& text)
{
    Date d;
    d.setSQLDate(text);
    return d;
}

// A day with all six core values but no items or notes, so a test changes only what it checks.
// Coped 5 and quality 7 come back in the expected values of CoreValuesAndCaption.
MerDate recorded(const QString& date)
{
    MerDate m;
    m.IsRec = true;
    m.DateT = day(date);
    m.intFelt = 6;
    m.IntThingsWent = 5;
    m.IntSleepQuality = 7;
    m.IntSleepHours = 7.5;
    m.IntExercise = 30;
    m.intmedications = 1;
    return m;
}

// The PDF page's drawable area (612 x 792 less margins of 25) with fixed text measures.
class PagedReport : public ::testing::Test
{
protected:
    std::unique_ptr<RecordingGraphics> page = std::make_unique<RecordingGraphics>(562, 742);
    RecordingGraphics& g() { return *page; }
    // A surface keeps what was drawn on it, so a test that draws repeatedly replaces it first;
    // references taken from g() end with the old one.
    void freshPage() { page = std::make_unique<RecordingGraphics>(562, 742); }
    Input input;
    void SetUp() override
    {
        input.rangeStart = day("2026-01-01");
        input.rangeEnd = day("2026-01-31");
        input.stamp = day("2026-02-01");
        input.font = "Arial";
        input.days.append(MerDate()); // the empty first slot of the report page's list
    }
    int draw(const Target& target = Target::Pdf()) { return Draw(g(), input, target); }
    // Every text below the top of the page foot other than the foot's own.
    QList<Text> intoTheFoot()
    {
        // The foot begins at 742 - 27 = 715. Its own lines are known by their text and the page
        // number by its prefix, so what remains is content that ran too low.
        const QStringList foot = {ProductTexts::CompanyLine(), ProductTexts::CopyrightNotice(),
                                  ProductTexts::WebAddress()};
        return matching(drawnTexts(g()), [&](const Text& t) {
            return t.y > 742 - 27 && !foot.contains(t.text) && !t.text.startsWith("Page ");
        });
    }
};

} // namespace

TEST_F(PagedReport, WithoutDaysOnePageHoldsHeadAndFoot)
{
    EXPECT_EQ(draw(), 1);
    const QList<Text> texts = drawnTexts(g());
    QStringList strings;
    for (const Text& t : texts)
        strings << t.text;
    // The list is compared whole and in order, so the empty slot must draw nothing, and the
    // indexes used below follow from it.
    EXPECT_EQ(strings, (QStringList{"Merrowin Software", "Diary Records from 2026-01-01 to 2026-01-31",
                                    "Generated: 2026-02-01", ProductTexts::CompanyLine(),
                                    ProductTexts::CopyrightNotice(), "Page 1", ProductTexts::WebAddress()}));
    // The stamp ends at the head's width; the page number 10 points before the right edge.
    g().TextSize = 9;
    g().Bold = true;
    // 556 is the page width of 562 less 6. The stamp is bold and the page number is not, so the
    // weight changes between the two measurements.
    EXPECT_EQ(texts.at(2).x, int(556 - g().StringWidth("Generated: 2026-02-01")));
    EXPECT_EQ(texts.at(2).y, 54);
    g().Bold = false;
    EXPECT_EQ(texts.at(5).x, int(562 - g().StringWidth("Page 1") - 10));
    EXPECT_EQ(texts.at(5).y, 742 - 18);
}

TEST_F(PagedReport, PaperHeadAndNotesLabelDiffer)
{
    MerDate m = recorded("2026-01-04");
    m.TxtNotes = "short";
    input.days.append(m);
    draw(Target::Paper());
    const QList<Text> texts = drawnTexts(g());
    EXPECT_EQ(matching(texts, [](const Text& t) { return t.text == "Printed: 2026-02-01"; }).size(), 1);
    EXPECT_EQ(matching(texts, [](const Text& t) { return t.text == "Note: "; }).size(), 1);
    EXPECT_TRUE(matching(texts, [](const Text& t) { return t.text.startsWith("Generated"); }).isEmpty());
}

TEST_F(PagedReport, CoreValuesAndCaption)
{
    struct Case
    {
        int mood;
        double hours;
        int exercise;
        int medication;
        QStringList values; // mood, coped, hours, exercise, medication, quality
    };
    // For hours and exercise -1 shows a dash and 0 is a real value, while for the mood 0 is the
    // dash. Medication reads Yes for 1, No for 2 and N/A for the 3 and 9 tried here.
    const Case cases[] = {
        {0, -1, -1, 3, {"-", "5", "-", "-", "N/A", "7"}},
        {4, 0, 0, 1, {"4", "5", "0", "0", "Yes", "7"}},
        {10, 7.25, 45, 2, {"10", "5", "7.25", "45", "No", "7"}},
        {1, 7, 1, 9, {"1", "5", "7", "1", "N/A", "7"}},
    };
    input.titles.StayTitle = "";
    input.titles.TriggerTitle = "";
    for (const Case& c : cases) {
        MerDate m = recorded("2026-01-04"); // a Sunday
        m.intFelt = c.mood;
        m.IntSleepHours = c.hours;
        m.IntExercise = c.exercise;
        m.intmedications = c.medication;
        // One day at a time, so its block is the first on the page.
        input.days = {MerDate(), m};
        freshPage();
        draw();
        const QList<Text> texts = drawnTexts(g());
        QStringList titles;
        QStringList values;
        for (const Text& t : texts) {
            // Titles sit at x 8 and their values at x 98; y > 104 passes over the caption, whose
            // baseline is 92.
            if (t.x == 8 && t.y > 104)
                titles << t.text;
            if (t.x == 98)
                values << t.text;
        }
        EXPECT_EQ(titles, (QStringList{"Your Mood", "How Coped", "Sleep Hours", "Exercise", "Medication Taken",
                                       "Sleep Quality"}));
        EXPECT_EQ(values, c.values);
        // The caption band of the first block at y 73: texts on its baseline 73 + 19.
        const QList<Text> caption = matching(texts, [](const Text& t) { return t.y == 92; });
        ASSERT_EQ(caption.size(), 4);
        EXPECT_EQ(caption.at(0).text, day("2026-01-04").ShortDate() + " (Sunday)");
        EXPECT_EQ(caption.at(1).text, "Strategies Used");
        EXPECT_EQ(caption.at(2).text, "Triggers");
        EXPECT_EQ(caption.at(3).text, "Symptoms");
    }
}

TEST_F(PagedReport, DaysBreakPagesWithHeadAndNumberedFoot)
{
    for (int i = 1; i <= 30; ++i) {
        MerDate m = recorded(QString("2026-01-%1").arg(i, 2, 10, QLatin1Char('0')));
        m.TxtStraTegies = "Exercise,Healthy Meals (7),Time with friends,";
        m.TxtTriggers = "Work stress (3),";
        input.days.append(m);
    }
    const int pages = draw();
    EXPECT_GT(pages, 3);
    const QList<Text> texts = drawnTexts(g());
    for (int p = 1; p <= pages; ++p) {
        const auto onPage = [&](const QString& s) {
            return matching(texts, [&](const Text& t) { return t.page == p && t.text == s; }).size();
        };
        EXPECT_EQ(onPage("Merrowin Software"), 1) << p;
        EXPECT_EQ(onPage(QString("Page %1").arg(p)), 1) << p;
    }
    // One for each of the 30 days, with the number in brackets kept as part of the item.
    EXPECT_EQ(matching(texts, [](const Text& t) { return t.text == "Healthy Meals (7)"; }).size(), 30);
    EXPECT_TRUE(intoTheFoot().isEmpty());
}

// A notes text longer than a page goes on over the pages, every word once and in order, and a
// word wider than a line is broken rather than run off the page.
TEST_F(PagedReport, LongNotesContinueOnTheNextPagesWithNothingLost)
{
    QStringList words;
    for (int i = 0; i < 1500; ++i)
        words << QString("w%1").arg(i);
    const QString longWord(300, QLatin1Char('x'));
    MerDate m = recorded("2026-01-05");
    // An empty line and a 300-letter word stand between w699 and w700, so a loss at either spot
    // shows in the sequence.
    m.TxtNotes = words.mid(0, 700).join(' ') + "\r\n\r\n" + longWord + " " + words.mid(700).join(' ');
    input.days.append(m);
    for (const Target& target : {Target::Pdf(), Target::Paper()}) {
        freshPage();
        const int pages = draw(target);
        EXPECT_GE(pages, 2);
        g().TextSize = 10;
        g().Bold = false;
        QString drawn;
        for (const Text& t : drawnTexts(g())) {
            const QString line = t.text.trimmed();
            // Some lines may start at the target's own x instead of 8. The first letter separates
            // the notes from titles such as "Your Mood" in the same column.
            if ((t.x == 8 || t.x == target.brokenLineX) && (line.startsWith('w') || line.startsWith('x'))) {
                drawn += t.text + ' ';
                EXPECT_LE(g().StringWidth(t.text.trimmed()), 562 - target.notesLimit) << t.text.toStdString();
            }
        }
        // A blank was added after each piece, so the long word comes back as several runs of x,
        // which are cut out before comparing. A w word broken in two would leave an extra entry
        // and fail.
        const QStringList back = drawn.simplified().remove(QRegularExpression("x{2,}\\s*")).split(' ');
        EXPECT_EQ(back.join(' '), words.join(' ')) << target.stampWord.toStdString();
        // No w word contains an x, so the count covers the long word alone.
        EXPECT_EQ(QString(drawn).remove(' ').count('x'), 300);
        EXPECT_TRUE(intoTheFoot().isEmpty());
    }
}

TEST_F(PagedReport, ADayTallerThanAPageIsSplitUnderANewCaption)
{
    MerDate first = recorded("2026-01-02");
    input.days.append(first);
    MerDate tall = recorded("2026-01-03");
    for (int i = 0; i < 120; ++i)
        tall.TxtSymptoms += QString("Symptom %1,").arg(i);
    input.days.append(tall);
    const int pages = draw();
    EXPECT_EQ(pages, 4);
    const QList<Text> texts = drawnTexts(g());
    // Whole texts are compared, so "Symptom 1" is not also found in "Symptom 12".
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(matching(texts, [&](const Text& t) { return t.text == QString("Symptom %1").arg(i); }).size(), 1);
    EXPECT_TRUE(intoTheFoot().isEmpty());
    const QString caption = day("2026-01-03").ShortDate() + " (Saturday)";
    const QList<Text> captions = matching(texts, [&](const Text& t) { return t.text == caption; });
    // The tall day left the first page to the short one, and goes on below a caption on each page.
    ASSERT_EQ(captions.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(captions.at(i).page, i + 2);
}

// An item line too wide for its column is wrapped at blanks, and a word too wide for a line is
// broken, until every piece fits between its column's lines; nothing of the item is lost.
TEST_F(PagedReport, EveryItemRowStaysInsideItsColumn)
{
    const QString walk = "Go for a long walk by the lake (10)";
    const QString word = QString(70, 'y') + " (3)";
    MerDate m = recorded("2026-01-06");
    m.TxtStraTegies = walk + "," + word + ",Read,";
    m.TxtTriggers = "Work stress," + walk + ",";
    m.TxtSymptoms = word + "," + walk + ",";
    input.days.append(m);
    for (const Target& target : {Target::Pdf(), Target::Paper()}) {
        freshPage();
        draw(target);
        // The column lines of the day block: the item columns lie between them.
        const int colW = int((562 - 6 - 5 * 0.65) / 4);
        // colW is 552.75 / 4 cut to 138, which puts the lines at 156, 289, 422 and 560. Items
        // start 5 to the right of a line, at 161, 294 and 427, so the first two columns have 128
        // for text and the third 133.
        const int lines[4] = {18 + colW, 18 + 2 * colW - 5, 18 + 3 * colW - 10, 562 - 2};
        g().TextSize = 10;
        g().Bold = false;
        QString columns[3];
        for (const Text& t : drawnTexts(g())) {
            for (int c = 0; c < 3; ++c) {
                // Skips the other columns, and also the head and caption, which lie above 104.
                if (t.x != lines[c] + 5 || t.y <= 104)
                    continue;
                EXPECT_LE(t.x + g().StringWidth(t.text), lines[c + 1]) << t.text.toStdString();
                columns[c] += t.text + "|";
            }
        }
        // Breaking a line can change the blanks at the break, so blanks and the piece marks are
        // removed before comparing.
        const auto joined = [](QString s) { return s.remove('|').remove(' '); };
        EXPECT_EQ(joined(columns[0]), joined(walk + word + "Read")) << columns[0].toStdString();
        EXPECT_EQ(joined(columns[1]), joined("Work stress" + walk)) << columns[1].toStdString();
        EXPECT_EQ(joined(columns[2]), joined(word + walk)) << columns[2].toStdString();
        // Wrapped at blanks: the walk's words stay whole.
        EXPECT_TRUE(columns[0].startsWith("Go for a long walk by|the lake (10)|")) << columns[0].toStdString();
        EXPECT_TRUE(intoTheFoot().isEmpty());
    }
}
