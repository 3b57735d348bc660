#include "report/ReportShared.h"
#include "DrawnTexts.h"
#include "PdfTools.h"
#include "ReportFixture.h"
#include "database/MerCoreDefine.h"
#include "platform/PDFDocumentWriter.h"
#include "platform/PDFGraphics.h"
#include "platform/RecordingGraphics.h"
#include "report/GraphicsWrapper.h"
#include "report/PDFGraphicsWrapper.h"

using ReportShared::DrawnReport;

namespace {

// A printer surface 562 x 742 (the PDF page's drawable area) that keeps every call; text is
// measured by the fixed rules (a character half the size wide, 0.6 of it in bold; a line the
// size + 1 high; the baseline 0.75 of the size below the line's top).
struct Surface
{
    Surface(int width = 562, int height = 742) : page(std::make_shared<RecordingGraphics>(width, height))
    {
        wrapper.g = page;
    }
    std::shared_ptr<RecordingGraphics> page;
    GraphicsWrapper wrapper;

    QList<DrawCall> calls(const QString& name = QString(), int pageNumber = 0) const
    {
        QList<DrawCall> out;
        const QList<DrawCall> all = pageNumber > 0 ? page->pages().at(pageNumber - 1) : page->allCalls();
        for (const DrawCall& c : all)
            if (name.isEmpty() || c.call == name)
                out << c;
        return out;
    }
    // The DrawString call of the text (the first one), or an empty call.
    DrawCall text(const QString& s, int pageNumber = 0) const
    {
        for (const DrawCall& c : calls("DrawString", pageNumber))
            if (c.args.value(0).toString() == s)
                return c;
        return {};
    }
    QStringList texts(int pageNumber = 0) const
    {
        QStringList out;
        for (const DrawCall& c : calls("DrawString", pageNumber))
            out << c.args.value(0).toString();
        return out;
    }
};

QVariantList at(const DrawCall& c)
{
    return c.args.mid(1, 2);
}

QVariantList args(std::initializer_list<int> v)
{
    QVariantList out;
    for (int d : v)
        out << d;
    return out;
}

// A report whose page furniture is in place, as DrawReport leaves it after the first page.
DrawnReport startedReport(Surface& s, const Date& first, const Date& last)
{
    DrawnReport r;
    r.initGraphicsStyle();
    r.reportDateStart = first;
    r.reportDateEnd = last;
    r.PageHeadHeight = r.printHead(s.wrapper, r.Today(), first, last);
    r.PageEndHeight = r.printEnd(s.wrapper);
    return r;
}

} // namespace

class ReportSharedTest : public ReportTest
{
};

TEST_F(ReportSharedTest, PageHeadAndEnd)
{
    Surface s;
    DrawnReport r;
    r.initGraphicsStyle();
    r.Today = [] { return Date(2012, 7, 9); };
    EXPECT_EQ(r.printHead(s.wrapper, r.Today(), day("2010-02-03"), day("2010-02-05")), 86);
    const DrawCall title = s.text("Merrowin Software");
    EXPECT_EQ(at(title), args({5, 39}));
    EXPECT_EQ(title.args.value(3).toInt(), 562);
    EXPECT_EQ(title.text.size, 14);
    EXPECT_TRUE(title.text.bold);
    const DrawCall range = s.text("Diary Records from 2010-02-03 to 2010-02-05");
    EXPECT_EQ(at(range), args({5, 56}));
    EXPECT_EQ(range.text.size, 12);
    EXPECT_FALSE(range.text.bold);
    // "Printed: 2012-07-09" is 19 characters of 4.5: it ends 10 before the right edge.
    EXPECT_EQ(at(s.text("Printed: 2012-07-09")), args({466, 56}));
    EXPECT_EQ(s.calls("DrawLine").last().args, args({5, 61, 558, 61}));

    EXPECT_EQ(r.printEnd(s.wrapper), 27);
    EXPECT_EQ(s.calls("DrawLine").last().args, args({0, 715, 563, 715}));
    const DrawCall maker = s.text("The Merrowin developers");
    EXPECT_EQ(at(maker), args({0, 724}));
    EXPECT_TRUE(maker.text.bold);
    // The notice follows the maker's name measured in bold: 23 characters of 5.4 = 124.
    const DrawCall notice = s.text(QString(QChar(0xA9)) + " The Merrowin developers. All rights reserved.");
    EXPECT_EQ(at(notice), args({130, 724}));
    EXPECT_FALSE(notice.text.bold);
    EXPECT_EQ(at(s.text("Page 1")), args({525, 724}));
    EXPECT_TRUE(s.text("www.merrowin.example").text.bold);
    EXPECT_EQ(at(s.text("www.merrowin.example")), args({0, 735}));

    // A new page: the next number, the same head.
    r.reportDateStart = day("2010-02-03");
    r.reportDateEnd = day("2010-02-05");
    r.printNewPage(s.wrapper);
    EXPECT_EQ(s.page->PageCount(), 2);
    EXPECT_EQ(r.PageNU, 2);
    EXPECT_EQ(s.texts(2),
              (QStringList{"Merrowin Software", "Diary Records from 2010-02-03 to 2010-02-05", "Printed: 2012-07-09",
                           "The Merrowin developers", notice.args[0].toString(), "Page 2", "www.merrowin.example"}));
}

TEST_F(ReportSharedTest, GridFrames)
{
    Surface s;
    DrawnReport r;
    r.initGraphicsStyle();
    const auto lines = [&] {
        QList<QVariantList> out;
        for (const DrawCall& c : s.calls("DrawLine"))
            out << c.args;
        return out;
    };

    // Equal cells follow the page width and x, not w.
    r.printGridFram(s.wrapper, 5, 100, 300, 20, 4);
    EXPECT_EQ(s.calls("DrawRect").last().args, args({5, 100, 300, 20}));
    EXPECT_EQ(s.calls("DrawRect").last().color, QColor(142, 142, 142));
    EXPECT_EQ(lines(), (QList<QVariantList>{args({143, 100, 143, 120}), args({281, 100, 281, 120}),
                                            args({419, 100, 419, 120})}));
    s.page->NextPage();
    r.printGridFram(s.wrapper, 5, 0, 553, 20, 0);
    r.printGridFram(s.wrapper, 5, 0, 553, 20, 1);
    r.printGridFram(s.wrapper, 5, 0, 350, 20, 3, {100, 50, 200});
    EXPECT_EQ(s.calls("DrawRect", 2).size(), 3);
    EXPECT_EQ(s.calls("DrawLine", 2).size(), 2);
    EXPECT_EQ(s.calls("DrawLine", 2).at(0).args, args({105, 0, 105, 20}));
    EXPECT_EQ(s.calls("DrawLine", 2).at(1).args, args({155, 0, 155, 20}));

    // Texts that do not match the cells draw nothing.
    s.page->NextPage();
    EXPECT_EQ(
        r.printGridFram(s.wrapper, 5, 0, 350, 20, 3, {"a", "b"}, r.ModuleTitleTextStyle, 20, {100, 50, 200}, false), 0);
    EXPECT_EQ(r.printGridFram(s.wrapper, 5, 0, 350, 20, 2, {"a", "b", "c"}, r.ModuleTitleTextStyle, 20, false), 0);
    EXPECT_TRUE(s.calls(QString(), 3).isEmpty());

    // Fill, then frame, then texts; baselines by row height; a long text shifts right and up.
    ReportShared::GraphicsStyle ten = r.ModuleItemTextNormaleStyle;
    ten.TextSize = 9; // a line 10 high, 4.5 a character
    ReportShared::GraphicsStyle eight = r.ModuleItemTextNormaleStyle;
    eight.TextSize = 8; // 4 a character
    const struct
    {
        ReportShared::GraphicsStyle style;
        int rowHeight;
        QString text;
        bool noFrame;
        QVariantList position;
    } cases[] = {
        {ten, 20, "abc", false, args({48, 113})},              // centred; y + 20 - 7
        {ten, 12, "abc", true, args({48, 105})},               // y + 12 - 7
        {ten, 30, "abc", false, args({48, 117})},              // y + 30 / 2 + 2
        {eight, 31, QString(24, 'w'), false, args({7, 117})},  // exactly the wrap width: unshifted
        {eight, 31, QString(25, 'w'), false, args({17, 114})}, // wider: 12 right, 3 up
    };
    for (const auto& c : cases) {
        const ReportShared::GraphicsStyle& style = c.style;
        s.page->NextPage();
        const int page = s.page->PageCount();
        EXPECT_EQ(
            r.printGridFram(s.wrapper, 5, 100, 100, c.rowHeight, 1, {c.text}, style, c.rowHeight, {100}, c.noFrame),
            c.rowHeight);
        QStringList order;
        for (const DrawCall& call : s.calls(QString(), page))
            order << call.call;
        EXPECT_EQ(order, c.noFrame ? QStringList({"FillRect", "DrawString"})
                                   : QStringList({"FillRect", "DrawRect", "DrawString"}));
        EXPECT_EQ(s.calls("FillRect", page).at(0).color, style.BackColor);
        const DrawCall text = s.calls("DrawString", page).at(0);
        EXPECT_EQ(at(text), c.position) << c.rowHeight << " " << c.text.toStdString();
        EXPECT_EQ(text.args.value(3).toInt(), 96); // wrapped 4 narrower than the cell
    }

    // Equal cells: measured at c - 4, drawn at the full width c, shifted 10.
    s.page->NextPage();
    const int page = s.page->PageCount();
    r.printGridFram(s.wrapper, 5, 100, 553, 20, 4, {QString(34, 'w'), "b", "c", QString(35, 'w')}, eight, 20, false);
    const QList<DrawCall> texts = s.calls("DrawString", page);
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts.at(0).args.value(3).toInt(), 138);
    // 136 wide, over c - 4 = 134 (two lines measured): centred at 6, then 10 right and 3 up.
    EXPECT_EQ(at(texts.at(0)), args({16, 100 + 20 - 9 - 2 - 3}));
    // A wrapped text in the last column stays on the page and inside its row.
    EXPECT_EQ(at(texts.at(3)), args({562 - 138, 100 + 2 + 6}));
}

TEST_F(ReportSharedTest, TextFitting)
{
    Surface s;
    s.wrapper.setTextSize(10); // 5 a character
    const struct
    {
        const char* in;
        int width;
        const char* out;
    } cases[] = {
        {"one two six", 55, "one two six"},
        {"one two three", 50, "one two\nthree"},
        {"a exceptionally b", 30, "a\nexcept\nionall\ny b"}, // a word wider than the line is broken
        {"word\r\rother", 100, "word\n\nother"},             // blank lines kept
        {"mac\rlinux\nwindows\r\nend", 100, "mac\nlinux\nwindows\nend"},
        {"   lead  two", 100, "lead  two"},
        {"nospaceatallbutshort", 1000, "nospaceatallbutshort"},
        {"exact five", 50, "exact five"},
        {"trailing\n\n", 100, "trailing"},
        {"", 100, ""},
        {"한국어 노트", 15, "한국어\n노트"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportShared::StringAdjustForPrint(s.wrapper, QString::fromUtf8(c.in), c.width),
                  QString::fromUtf8(c.out))
            << c.in;
    EXPECT_EQ(ReportShared::getStringHeight(s.wrapper, "one two three", 50), 22);
    EXPECT_EQ(ReportShared::getStringWidth(s.wrapper, "abc", 1), ReportShared::getStringWidth(s.wrapper, "abc", 500));

    // Fixed-length fields are cut between characters.
    ReportShared::CoreData d;
    d.setName("Stimmungslage heute ok");
    EXPECT_EQ(d.Name(), "Stimmungslage heute ");
    d.setName(QString::fromUtf8("Gemütszustand über…"));
    EXPECT_EQ(d.Name().toUtf8().size(), 20);
    d.setValue(QString::fromUtf8("éééééé"));
    EXPECT_EQ(d.Value(), QString::fromUtf8("ééééé"));
    d.setValue(QString::fromUtf8("😀😀😀"));
    EXPECT_EQ(d.Value(), QString::fromUtf8("😀😀"));
}

TEST_F(ReportSharedTest, CoreDataGrid)
{
    GlobalFunctions::db->CoreDefine->Short1 = "A very long mood title for the grid";
    defineItem(100, "Walk", 0);
    defineItem(101, "Read, write", 0);
    addDay("2010-02-03", 0, 1, 0, "7.5", 0, 3);
    checkItem("2010-02-03", 100, 3);
    checkItem("2010-02-03", 101, 0);
    Surface s;
    DrawnReport r = startedReport(s, day("2010-02-03"), day("2010-02-03"));
    const int top = 200;
    const int bottom = r.printCoreData(s.wrapper, top, 5, day("2010-02-03"));
    EXPECT_EQ(bottom, top + 20 + 7 * 12); // six core rows and the empty bottom row

    const QList<DrawCall> strings = s.calls("DrawString");
    const auto find = [&](const QString& t) {
        for (const DrawCall& c : strings)
            if (c.args[0].toString() == t)
                return c;
        return DrawCall();
    };
    for (const char* heading : {"Cord Data", "Stay Well", "Triggers", "Symptoms"})
        EXPECT_FALSE(find(heading).call.isEmpty()) << heading;
    // Labels at x + 5, values at x + c - 25 (c = 138), each centred on its row by its own height.
    EXPECT_EQ(at(find("A very long mood tit")), args({10, top + 20 + 10}));
    EXPECT_EQ(at(find("How Coped")), args({10, top + 32 + 10}));
    EXPECT_EQ(find("How Coped").args.value(3).toInt(), 0); // on one line, unwrapped
    for (const char* value : {"-", "7.5", "0", "N/A", "1"})
        EXPECT_FALSE(find(value).call.isEmpty()) << value;
    EXPECT_EQ(find("7.5").args.value(1).toInt(), 118);
    // The items of the stay-well column, the caption with a comma over two rows.
    EXPECT_EQ(at(find("Walk (3)")), args({148, top + 20 + 10}));
    EXPECT_EQ(at(find("Read")), args({148, top + 32 + 10}));
    EXPECT_EQ(at(find(" write")), args({148, top + 44 + 10}));
    // The grid's frame: full width plus one, with the column lines at x + k * c.
    const DrawCall frame = s.calls("DrawRect").last();
    EXPECT_EQ(frame.args, args({5, top + 20, 553, 7 * 12}));
    const QList<DrawCall> separators = s.calls("DrawLine").mid(s.calls("DrawLine").size() - 3);
    EXPECT_EQ(separators.at(0).args, args({143, top + 20, 143, top + 20 + 84}));

    // A grid that meets the page end: the rows on the old page are framed one unit narrower
    // and the rows go on under the next page's head, without a title row.
    Surface t;
    DrawnReport q = startedReport(t, day("2010-02-03"), day("2010-02-03"));
    const int start = 742 - 27 - 68; // the title and three rows fit, with the grid's two-row test
    q.printCoreData(t.wrapper, start, 5, day("2010-02-03"));
    EXPECT_EQ(t.page->PageCount(), 2);
    EXPECT_EQ(t.calls("DrawRect", 1).last().args, args({5, start + 20, 552, 36}));
    EXPECT_EQ(t.text("Cord Data", 2).call, QString());
    EXPECT_EQ(t.calls("DrawRect", 2).last().args, args({5, 86, 553, 48}));
}

TEST_F(ReportSharedTest, Notes)
{
    addDay("2010-02-03", 1, 1, 1, "1", 1, 1, "First line\nsecond line\r\rafter a blank line");
    Surface s;
    DrawnReport r = startedReport(s, day("2010-02-03"), day("2010-02-03"));
    const int end = r.printNote(s.wrapper, 300, 5, day("2010-02-03"));
    // The title line 8 high (7 + 1); note lines 9 apart (8 + 1).
    EXPECT_EQ(at(s.text("Note:")), args({10, 313}));
    EXPECT_TRUE(s.text("Note:").text.bold);
    EXPECT_EQ(at(s.text("First line")), args({10, 323}));
    EXPECT_EQ(at(s.text("second line")), args({10, 332}));
    EXPECT_EQ(at(s.text("")), args({10, 341}));
    EXPECT_EQ(at(s.text("after a blank line")), args({10, 350}));
    EXPECT_FALSE(s.text("First line").text.bold);
    EXPECT_EQ(end, 360);
    EXPECT_EQ(s.calls("DrawRect").last().args, args({5, 300, 553, 60}));
    EXPECT_EQ(s.calls("DrawRect").last().color, QColor(142, 142, 142));

    // No notes: the title and its frame.
    Surface e;
    DrawnReport q = startedReport(e, day("2001-01-01"), day("2001-01-01"));
    EXPECT_EQ(q.printNote(e.wrapper, 300, 5, day("2001-01-01")), 300 + 5 + 8 + 10 + 5);

    // Notes over a page end: one frame per page, the title only on the first.
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many << QString("line %1").arg(i);
    addDay("2010-02-04", 1, 1, 1, "1", 1, 1, many.join("\n"));
    Surface p;
    DrawnReport n = startedReport(p, day("2010-02-04"), day("2010-02-04"));
    const int y = 600;
    const int bottom = n.printNote(p.wrapper, y, 5, day("2010-02-04"));
    EXPECT_EQ(p.page->PageCount(), 2);
    EXPECT_EQ(p.texts(1).filter("line").size() + p.texts(2).filter("line").size(), 12);
    EXPECT_TRUE(p.text("Note:", 2).call.isEmpty());
    const QString firstOnNext = p.texts(2).filter("line").first();
    EXPECT_EQ(at(p.text(firstOnNext, 2)), args({10, 86}));
    EXPECT_EQ(p.text(firstOnNext, 2).text.size, 7);
    EXPECT_FALSE(p.text(firstOnNext, 2).text.bold);
    const DrawCall firstFrame = p.calls("DrawRect", 1).last();
    const int lastOnFirst = p.text(p.texts(1).filter("line").last(), 1).args[2].toInt();
    EXPECT_EQ(firstFrame.args, args({5, y, 553, lastOnFirst + 9 - y + 1}));
    EXPECT_EQ(p.calls("DrawRect", 2).last().args.value(1).toInt(), 86);
    EXPECT_EQ(bottom, p.text("line 11", 2).args[2].toInt() + 10);

    // When the title and one line do not fit, the block starts on the next page at x = 5.
    Surface b;
    DrawnReport m = startedReport(b, day("2010-02-03"), day("2010-02-03"));
    m.printNote(b.wrapper, 742 - 27 - 8 - 19 + 1, 20, day("2010-02-03"));
    EXPECT_EQ(b.page->PageCount(), 2);
    EXPECT_EQ(at(b.text("Note:", 2)), args({10, 86 + 13}));
}

TEST_F(ReportSharedTest, ModuleTables)
{
    auto m =
        std::make_shared<FixtureModule>("Meals", QList<QPair<QString, int>>{{"What", 25}, {"", 25}, {"Where", 50}});
    m->Fields[1].IsButton = true;
    m->Fields[1].Title = "Go";
    m->Values = {{"Toast", "", "Home"}, {"Soup", "", "Work"}, {"Rice", "", "Home"}};
    Surface s;
    DrawnReport r = startedReport(s, day("2010-02-03"), day("2010-02-03"));
    const int y = 200;
    EXPECT_EQ(r.printModule(s.wrapper, y, 5, *m, day("2010-02-03")), y + 20 + 20 + 3 * 12);

    // The name bar: filled and framed across the table, the name centred on the page.
    const QList<DrawCall> fills = s.calls("FillRect");
    EXPECT_EQ(fills.at(fills.size() - 5).args, args({5, y, 553, 20}));
    EXPECT_EQ(fills.at(fills.size() - 5).color, QColor(180, 180, 180));
    EXPECT_EQ(at(s.text("Meals")), args({281 - 15, y + 13}));
    // The title row with separators at 143 and 281; the button's title is empty.
    EXPECT_EQ(s.calls("DrawLine").at(s.calls("DrawLine").size() - 2).args, args({143, y + 20, 143, y + 40}));
    EXPECT_EQ(s.calls("DrawLine").last().args, args({281, y + 20, 281, y + 40}));
    EXPECT_TRUE(s.text("Go").call.isEmpty());
    // Record rows alternate white and light grey, without lines of their own.
    EXPECT_EQ(fills.at(fills.size() - 3).color, QColor(255, 255, 255));
    EXPECT_EQ(fills.at(fills.size() - 2).color, QColor(240, 240, 240));
    EXPECT_EQ(fills.at(fills.size() - 1).color, QColor(255, 255, 255));
    EXPECT_EQ(fills.last().args, args({5, y + 40 + 24, 553, 12}));
    // The run of rows ends in a bare rectangle.
    EXPECT_EQ(s.calls("DrawRect").last().args, args({5, y + 40, 553, 36}));

    // A break between rows closes the run with separators and goes on without name or titles;
    // the shading follows the row's index.
    m->Values.clear();
    for (int i = 0; i < 8; ++i)
        m->Values << QStringList{QString("r%1").arg(i), "", "x"};
    Surface p;
    DrawnReport q = startedReport(p, day("2010-02-03"), day("2010-02-03"));
    const int start = 742 - 27 - 2 - 40 - 6 * 12; // six rows fit
    const int end = q.printModule(p.wrapper, start, 5, *m, day("2010-02-03"));
    EXPECT_EQ(p.page->PageCount(), 2);
    EXPECT_EQ(end, 86 + 2 * 12);
    EXPECT_EQ(p.texts(2).filter(QRegularExpression("^r\\d$")), (QStringList{"r6", "r7"}));
    EXPECT_EQ(at(p.text("r6", 2)).value(1).toInt(), 86 + 12 - 4 - 2);
    EXPECT_EQ(p.calls("FillRect", 2).at(p.calls("FillRect", 2).size() - 2).color, QColor(255, 255, 255));
    EXPECT_TRUE(p.text("Meals", 2).call.isEmpty());
    EXPECT_EQ(p.calls("DrawRect", 1).last().args, args({5, start + 40, 553, 72}));
    EXPECT_EQ(p.calls("DrawLine", 1).last().args, args({281, start + 40, 281, start + 112}));
}

// The drawn report as the program draws it: with the module switch on.
class ModuleReportTest : public ReportSharedTest
{
protected:
    void SetUp() override
    {
        ReportSharedTest::SetUp();
        m_moduleSwitch = GlobalFunctions::TurnOnModule;
        GlobalFunctions::TurnOnModule = true;
    }
    void TearDown() override
    {
        GlobalFunctions::TurnOnModule = m_moduleSwitch;
        ReportSharedTest::TearDown();
    }

private:
    bool m_moduleSwitch = false;
};

// The whole report of a day whose texts do not fit their places: every text stays inside its
// own cell and inside the page body, and every word of a record taller than a page is drawn
// once.
TEST_F(ModuleReportTest, TextsTooLongForTheirPlacesAreWrappedAndSplitWithNothingLostOrOverlapping)
{
    defineItem(100, "Take a long slow walk around the lake with the dog", 0);
    defineItem(101, "Read", 0);
    defineItem(102, "Noise", 1);
    addDay("2010-02-03", 5, 5, 5, "8", 30, 1, "A note");
    checkItem("2010-02-03", 100, 10);
    checkItem("2010-02-03", 101, 0);
    checkItem("2010-02-03", 102, 0);
    QStringList words;
    for (int i = 0; i < 4000; ++i)
        words << QString("w%1").arg(i, 4, 10, QChar('0'));
    // A table whose first record is taller than a page, and one with a record taller than a
    // page after a short one and a cell of several lines before a short one.
    auto journal = std::make_shared<FixtureModule>("Journal", QList<QPair<QString, int>>{{"Entry", 100}});
    journal->days["2010-02-03"] = {{words.mid(0, 2500).join(' ')}};
    auto log = std::make_shared<FixtureModule>("Log", QList<QPair<QString, int>>{{"What", 40}, {"Why", 60}});
    log->days["2010-02-03"] = {
        {"short", "first"}, {"tall", words.mid(2500).join(' ')}, {"one\ntwo\nthree\nfour", "lines"}, {"after", "last"}};
    modules = {journal, log};

    Surface s;
    ReportShared::DrawReport(&s.wrapper, {day("2010-02-03")}, controller.get(), 0);
    ASSERT_GE(s.page->PageCount(), 4);

    const QStringList furniture = {"Merrowin Software", "Diary Records from 2010-02-03 to 2010-02-03",
                                   "The Merrowin developers", "www.merrowin.example"};
    const QList<DrawnLine> lines = drawnLines(*s.page);
    QMap<QString, int> drawn;
    for (const DrawnLine& l : lines) {
        const bool head = furniture.contains(l.text) || l.text.startsWith("Printed: ") || l.text.startsWith("Page ") ||
                          l.text.startsWith(QChar(0xA9));
        if (!head) {
            EXPECT_GE(l.box.top(), 86) << "page " << l.page << ": " << l.text.toStdString();
            EXPECT_LE(l.box.bottom(), 742 - 27) << "page " << l.page << ": " << l.text.toStdString();
        }
        EXPECT_LE(l.box.right(), 562 - 5) << l.text.toStdString();
        for (const QString& w : l.text.split(' ', Qt::SkipEmptyParts))
            drawn[w] += 1;
    }
    for (const QString& w : words)
        EXPECT_EQ(drawn.value(w), 1) << w.toStdString();
    // No two lines overlap: no text runs into its neighbour's cell or row.
    for (qsizetype i = 0; i < lines.size(); ++i)
        for (qsizetype j = i + 1; j < lines.size(); ++j)
            if (lines[i].page == lines[j].page) {
                EXPECT_FALSE(lines[i].box.intersects(lines[j].box))
                    << "page " << lines[i].page << ": " << lines[i].text.toStdString() << " / "
                    << lines[j].text.toStdString();
            }

    // The item that is too wide for its column is there whole, over two lines, beside the
    // next column's item.
    QString stayWell;
    for (const DrawnLine& l : lines) {
        if (l.box.left() == 5 + 138 + 5) {
            stayWell += l.text + ' ';
            EXPECT_LE(l.box.right(), 5 + 2 * 138) << l.text.toStdString();
        }
    }
    EXPECT_TRUE(stayWell.simplified().startsWith("Take a long slow walk around the lake with the dog (10) Read"))
        << stayWell.toStdString();
    // A table's name bar shares its page with the start of its first record.
    const auto pageOf = [&](const QString& text) {
        for (const DrawnLine& l : lines)
            if (l.text.split(' ').contains(text))
                return l.page;
        return 0;
    };
    EXPECT_EQ(pageOf("Journal"), pageOf("w0000"));
    EXPECT_EQ(pageOf("Log"), pageOf("short"));
}

TEST_F(ReportSharedTest, DrawnDayReport)
{
    addDay("2010-02-03", 5, 5, 5, "8", 30, 1, "A note");
    addDay("2010-02-04", 6, 6, 6, "7", 20, 2, "Another");
    auto meals = std::make_shared<FixtureModule>("Meals", QList<QPair<QString, int>>{{"What", 100}});
    meals->days["2010-02-04"] = {{"Soup"}};
    auto none = std::make_shared<FixtureModule>("Never", QList<QPair<QString, int>>{{"A", 100}});
    modules = {meals, none};

    // On paper the pen stays; two days on one page, 10 apart.
    Surface paper;
    ReportShared::DrawReport(&paper.wrapper, {day("2010-02-03"), day("2010-02-04")}, controller.get(), 0);
    EXPECT_EQ(paper.page->PageCount(), 1);
    EXPECT_EQ(paper.page->PenWidth, 1);
    EXPECT_FALSE(paper.text("Diary Records from 2010-02-03 to 2010-02-04").call.isEmpty());
    const QStringList texts = paper.texts();
    EXPECT_LT(texts.indexOf("2010-02-03"), texts.indexOf("A note"));
    EXPECT_LT(texts.indexOf("A note"), texts.indexOf("2010-02-04"));
    EXPECT_LT(texts.indexOf("Meals"), texts.indexOf("Another"));
    EXPECT_EQ(texts.count("Meals"), 1);
    EXPECT_EQ(texts.count("Never"), 0);
    // The second heading bar starts 10 below the first day's notes frame.
    const QList<DrawCall> all = paper.calls();
    QList<int> bars;
    for (int i = 0; i < all.size(); ++i)
        if (all[i].call == "FillRect" && all[i].color == QColor(150, 150, 150))
            bars << i;
    ASSERT_EQ(bars.size(), 2);
    int frame = bars[1];
    while (frame > 0 && all[frame].call != "DrawRect")
        --frame;
    EXPECT_EQ(all[bars[1]].args[1].toInt(), all[frame].args[1].toInt() + all[frame].args[3].toInt() + 10);
    EXPECT_EQ(all[bars[0]].args[1].toInt(), 86);

    // On a PDF page the pen is 0.65 and the drawable area 562 x 742.
    PDFGraphicsWrapper pdf;
    pdf.Constructor();
    pdf.g->setTextMetrics(std::make_unique<FixedTextMetrics>());
    ReportShared::DrawReport(&pdf, {day("2010-02-03")}, controller.get(), 0);
    EXPECT_EQ(pdf.g->PenWidth, 0.65);
    EXPECT_EQ(pdf.g->PageCount(), 1);
    for (const DrawCall& c : pdf.g->allCalls()) {
        if (c.call == "DrawLine" || c.call == "DrawRect") {
            EXPECT_EQ(c.penWidth, 0.65);
        }
    }

    // A heading that would leave fewer than 84 units moves to the next page.
    for (int y : {658, 659}) {
        Surface s;
        DrawnReport r = startedReport(s, day("2010-02-03"), day("2010-02-03"));
        EXPECT_EQ(r.printTopDate(s.wrapper, y, 5, day("2010-02-03")), (y == 658 ? 658 : 86) + 20);
        EXPECT_EQ(s.page->PageCount(), y == 658 ? 1 : 2);
    }
}

TEST_F(ReportSharedTest, MissingArgumentsAreAssertedAndNothingIsDrawn)
{
    Surface s;
    dialogs.add(QStringLiteral("Continue"));
    ReportShared::DrawReport(&s.wrapper, {}, controller.get(), 0);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].title, "Failed Assert");
    EXPECT_TRUE(dialogs.shown[0].explanation.contains("g=Nil Or ArrDate.Ubound=-1 Or ModCtrl=Nil"));
    EXPECT_TRUE(s.page->allCalls().isEmpty());
    dialogs.add(QStringLiteral("Continue"));
    ReportShared::DrawReport(nullptr, {day("2010-02-03")}, controller.get(), 0);
    dialogs.add(QStringLiteral("Continue"));
    ReportShared::DrawReport(&s.wrapper, {day("2010-02-03")}, nullptr, 0);
    EXPECT_EQ(dialogs.shown.size(), 3);
    EXPECT_TRUE(s.page->allCalls().isEmpty());
}

TEST_F(ReportSharedTest, RealPdfOfTheDrawnReport)
{
    QStringList days;
    for (int i = 1; i <= 9; ++i) {
        const QString d = QString("2010-03-%1").arg(i, 2, 10, QChar('0'));
        addDay(d, i, 10 - i, 5, "7.5", 30, 1 + i % 3,
               i == 2 ? QString::fromUtf8("오늘은 기분이 좋았다.\n산책을 했다.") : QString("Notes of day %1").arg(i));
        checkItem(d, 1, i % 2 ? 0 : 4);
        checkItem(d, 19, 0);
        days << d;
    }
    auto meals = std::make_shared<FixtureModule>("Meals", QList<QPair<QString, int>>{{"What", 60}, {"When", 40}});
    meals->days["2010-03-02"] = {{"Bibimbap", "12:30"}, {"Tea", "16:00"}};
    modules = {meals};

    PDFGraphicsWrapper pdf;
    pdf.Constructor();
    QList<Date> dates;
    for (const QString& d : days)
        dates << day(d);
    ReportShared::DrawReport(&pdf, dates, controller.get(), 0);
    pdf.g->Title = "Merrowin Report";
    pdf.g->CreatorApp = "Merrowin Software";
    PDFDocumentWriter writer;
    writer.SourceDocument = pdf.g.get();
    const QString file = QDir(home()).filePath("MerrowinReport.pdf");
    struct : PDFWriteEventListener
    {
        bool UpdateProgress(double) override { return false; }
        void ErrorOccurred(const PDFDocumentException& e) override { ADD_FAILURE() << e.message().toStdString(); }
    } listener;
    ASSERT_TRUE(writer.WriteToFile(file, &listener));

    const auto info = PdfTools::info(file);
    EXPECT_EQ(info.value("Pages").toInt(), pdf.g->PageCount());
    EXPECT_GE(pdf.g->PageCount(), 2);
    EXPECT_EQ(info.value("Title"), "Merrowin Report");
    const QString text = PdfTools::text(file);
    for (const QString& d : days)
        EXPECT_TRUE(text.contains(d)) << d.toStdString();
    EXPECT_TRUE(text.contains("Diary Records from 2010-03-01 to 2010-03-09"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("오늘은 기분이 좋았다.")));
    EXPECT_TRUE(text.contains("Bibimbap"));
    EXPECT_TRUE(text.contains("Adequate sleep (4)"));
    EXPECT_TRUE(text.contains("Page 2"));
    for (const QString& row : PdfTools::fonts(file))
        EXPECT_TRUE(row.contains(" yes ")) << row.toStdString();
}
