/*
 * Checks the HTML form of the day report by comparing exact pieces of markup. A test stores a day
 * through the fixture, calls GenerateReport with that day, the controller and a colour scheme
 * number, and searches the returned string for what it expects. The two helpers build the expected
 * core rows and group cells, so those tests list values instead of markup. Matches include line
 * breaks and neighbouring tags, so a change of order, spacing or nesting in the generator fails
 * here even if a browser would show the same page.
 */
#include "ReportFixture.h"
#include "database/MerCoreDefine.h"
#include "report/ReportShared.h"

using ReportShared::GenerateReport;
using ReportShared::ReplaceAllCharForHTML;

namespace {

// The cell of a core row as the report writes it.
QString coreRow(const QString& title, const QString& value)
{
    // Title and value go in unescaped, so a caller expecting special characters has to pass them
    // already escaped, such as "Mood &amp;amp; ..." for a title holding an ampersand.
    return "<tr>\n<td width=\"80%\" class=\"grid_cell_text\">" + title + "</td>\n<td class=\"grid_cell_text\">" + value +
           "</td>\n</tr>\n";
}

QString groupCell(const QString& text)
{
    return "<td class=\"header_txt grid_cell_text\">" + text + "</td>\n";
}

} // namespace

class ReportSharedHtmlTest : public ReportTest {};

TEST_F(ReportSharedHtmlTest, DocumentFrameAndStyleSheets)
{
    // The numbers after the date are mood, coped and quality, then hours, exercise and medication.
    // Quality comes third here, although its row is the last one in the report.
    addDay("2010-02-03", 5, 6, 7, "7.5", 0, 1);
    const QString html = GenerateReport(day("2010-02-03"), controller.get(), 0);
    // The document frame breaks its lines with \r, while the table rows use \n. The expected
    // strings depend on this difference.
    EXPECT_TRUE(html.startsWith("\r<!-- saved from url=(0022)http://report.invalid/ -->\r<!DOCTYPE html PUBLIC "
                                "\"-//W3C//DTD XHTML 1.0 Transitional//EN\""));
    EXPECT_TRUE(html.contains("<html xmlns=\"http://www.w3.org/1999/xhtml\">\r<head>\r<meta http-equiv=\"Content-Type\" "
                              "content=\"text/html; charset=utf-8\" />\r<title>Report</title>\r<style type=\"text/css\">"));
    EXPECT_TRUE(html.contains("</head><body>"));
    EXPECT_TRUE(html.contains("<td class=\"day_data\">2010-02-03</td>"));
    EXPECT_TRUE(html.contains("function toBreakWord(intLen, id)"));
    EXPECT_TRUE(html.endsWith("</table>\r</body>\r</html>"));
    EXPECT_TRUE(html.contains("body {font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 9pt;}"));
    EXPECT_TRUE(html.contains("background-color: #969696;"));

    const QString blue = GenerateReport(day("2010-02-03"), controller.get(), 1);
    EXPECT_TRUE(blue.contains("font-size: 9pt; color: #144EA1;}"));
    EXPECT_TRUE(blue.contains("background-color: #1187E1;"));
    // The whole document is compared, so scheme numbers 2 and -1 must give exactly the output of
    // scheme 0.
    for (int scheme : {2, -1})
        EXPECT_EQ(GenerateReport(day("2010-02-03"), controller.get(), scheme), html);

    // Without a day or a controller there is no report and nothing is read.
    EXPECT_TRUE(GenerateReport(std::nullopt, controller.get(), 0).isEmpty());
    EXPECT_TRUE(GenerateReport(day("2010-02-03"), nullptr, 0).isEmpty());
}

TEST_F(ReportSharedHtmlTest, CoreRowsAndItemGroups)
{
    const struct
    {
        // Zero does not mean the same for each measure. A mood, coped or quality of 0 is shown as
        // "-", but 0 minutes of exercise stays "0" and only -1 becomes "-". Medication 1 gives
        // "Yes", 2 gives "No", and both 3 and 0 give "N/A".
        int mood, coped, quality;
        // Hours are text, so that "NULL" can stand for a value not entered and show as "-", while
        // "0" is a real entry and is kept.
        const char* hours;
        int exercise, medication;
        QStringList values; // mood, coped, hours, exercise, medication, quality
    } cases[] = {
        {5, 6, 7, "7.5", 30, 1, {"5", "6", "7.5", "30", "Yes", "7"}},
        {0, 0, 0, "0", 0, 2, {"-", "-", "0", "0", "No", "-"}},
        {1, 10, 1, "NULL", -1, 3, {"1", "10", "-", "-", "N/A", "1"}},
        {1, 1, 1, "8", -1, 0, {"1", "1", "8", "-", "N/A", "1"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own date, 2010-03-01 to 2010-03-04, so no case reads the row of
        // another. The pattern has room for one digit, which limits the table to nine cases.
        const QString d = QString("2010-03-0%1").arg(++n);
        addDay(d, c.mood, c.coped, c.quality, c.hours, c.exercise, c.medication);
        const QString html = GenerateReport(day(d), controller.get(), 0);
        const QString rows = coreRow("Your Mood", c.values[0]) + coreRow("How Coped", c.values[1]) +
                             coreRow("Sleep Hours", c.values[2]) + coreRow("Exercise", c.values[3]) +
                             coreRow("Medication Taken", c.values[4]) + coreRow("Sleep Quality", c.values[5]);
        // The six rows are matched together with the table's opening and closing tags, which also
        // proves their order and that no further row is written.
        EXPECT_TRUE(html.contains("style=\"margin-bottom:10px;\">\r" + rows + "</table></td>")) << d.toStdString();
    }

    // A day without a row: every measure not entered, empty groups and notes.
    const QString empty = GenerateReport(day("2001-01-01"), controller.get(), 0);
    EXPECT_TRUE(empty.contains(coreRow("Your Mood", "-") + coreRow("How Coped", "-") + coreRow("Sleep Hours", "-") +
                               coreRow("Exercise", "-") + coreRow("Medication Taken", "N/A") +
                               coreRow("Sleep Quality", "-")));
    EXPECT_EQ(empty.count(groupCell("")), 3);
    EXPECT_TRUE(empty.contains("id=\"content\"></td>"));

    // Groups: each item followed by a break; captions escaped; the sixth title is fixed.
    GlobalFunctions::db->CoreDefine->Short1 = "Mood & \"Energy\" <today>";
    GlobalFunctions::db->CoreDefine->Short3 = "Rest";
    // The last argument picks the group: 0 puts the item under Stay Well, 1 under Triggers.
    // Nothing is defined for Symptoms, so its cell is expected empty.
    defineItem(100, "Walk", 0);
    defineItem(101, "Read", 0);
    defineItem(102, "a < b", 1);
    addDay("2010-04-01", 3, 3, 3, "6", 10, 1);
    // A value of 3 is written after the caption as "Walk (3)"; a value of 0 leaves the caption
    // alone, as in "Read".
    checkItem("2010-04-01", 100, 3);
    checkItem("2010-04-01", 101, 0);
    checkItem("2010-04-01", 102, 0);
    const QString html = GenerateReport(day("2010-04-01"), controller.get(), 0);
    EXPECT_TRUE(html.contains(coreRow("Mood &amp; &quot;Energy&quot; &lt;today&gt;", "3")));
    EXPECT_TRUE(html.contains(coreRow("Sleep Quality", "3")));
    // Heading and cell are matched as one string, so an item listed under the wrong group fails
    // the test.
    EXPECT_TRUE(html.contains("<td class=\"header_title grid_head_title\">Stay Well</td>\n</tr>\n<tr>\n" +
                              groupCell("Walk (3)<br>Read<br>")));
    EXPECT_TRUE(html.contains("<td class=\"header_title grid_head_title\">Triggers</td>\n</tr>\n<tr>\n" +
                              groupCell("a &lt; b<br>")));
    EXPECT_TRUE(html.contains("<td class=\"header_title grid_head_title\">Symptoms</td>\n</tr>\n<tr>\n" + groupCell("")));
}

TEST_F(ReportSharedHtmlTest, NotesAndTextEscaping)
{
    // A \r\n pair must give one break, not two. The ampersand has to be escaped before the other
    // characters, or the "&" of a fresh "&lt;" would be escaped again. An entity typed by the user
    // does get its "&" escaped, so it shows as typed; apostrophes are left alone.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"two\r\nlines", "two</br>lines"},
        {"mac\rlinux\nend", "mac</br>linux</br>end"},
        {"say \"hi\" & it's <b>", "say &quot;hi&quot; &amp; it's &lt;b&gt;"},
        {"typed &lt; stays", "typed &amp;lt; stays"},
        {"blank\n\nline", "blank</br></br>line"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAllCharForHTML(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // A user's text that looks like a placeholder stays as typed.
    addDay("2010-05-05", 1, 1, 1, "1", 1, 1, "Notes with %NotesTable and %Notes\r\nand 한국어");
    const QString html = GenerateReport(day("2010-05-05"), controller.get(), 0);
    // The inserted notes must not be searched for placeholders again, or the typed %Notes would
    // itself be replaced. Escaping still applies, as the \r\n turned into a break shows.
    EXPECT_TRUE(html.contains("<td class=\"foot_txt grid_cell_text\" id=\"content\">Notes with %NotesTable and "
                              "%Notes</br>and 한국어</td>\r<!-- auto wrap text-->"));
    EXPECT_TRUE(html.contains("<td class=\"foot_data\">\r\r<table"));
}

TEST_F(ReportSharedHtmlTest, ModuleTables)
{
    auto sleep = std::make_shared<FixtureModule>(QStringLiteral("Sleep <log>"),
                                                 QList<QPair<QString, int>>{{"Time", 33}, {"", 33}, {"Note", 34}});
    // A button column loses its heading, so "Note" is expected as &nbsp;, but its cell values such
    // as "a&b" are still written.
    sleep->Fields[2].IsButton = true;
    // Three records are needed to see the shading alternate: the second row has the colour class,
    // the first and third do not. The empty strings check that blank cells are filled with &nbsp;.
    sleep->days["2010-06-01"] = {{"22:00", "", "a&b"}, {"23:00", "x", "y"}, {"01:00", "z", ""}};
    auto empty = std::make_shared<FixtureModule>(QStringLiteral("Empty"), QList<QPair<QString, int>>{{"A", 100}});
    auto noFields = std::make_shared<FixtureModule>(QStringLiteral("No fields"), QList<QPair<QString, int>>{});
    // This module has a record but no columns, while the one before has a column but no records.
    // Either lack must drop the table.
    noFields->days["2010-06-01"] = {{}};
    auto single = std::make_shared<FixtureModule>(QStringLiteral("Single"), QList<QPair<QString, int>>{{"Only", 100}});
    single->days["2010-06-01"] = {{"one"}};
    modules = {sleep, empty, noFields, single};
    addDay("2010-06-01", 1, 1, 1, "1", 1, 1);

    const QString html = GenerateReport(day("2010-06-01"), controller.get(), 0);
    EXPECT_EQ(html.count("<!-- Table Loop -->"), 4); // two tables, each between two comments
    const QString sleepTable =
        "<!-- Table Loop -->\n<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n<tr>\n"
        "<td class=\"mid_table_title\">Sleep &lt;log&gt;</td>\n</tr>\n<tr>\n"
        "<td><table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" class=\"mid_table\">\n<tr>\n"
        "<td class=\"mid_table_ltitle grid_head_title\" width=\"33%\">Time</td>\n"
        "<td class=\"mid_table_ltitle grid_head_title\" width=\"33%\">&nbsp;</td>\n"
        "<td class=\"mid_table_ltitle_end grid_head_title\" width=\"34%\">&nbsp;</td>\n</tr>\n"
        "<tr>\n<td class=\"grid_cell_text\">22:00</td>\n<td class=\"grid_cell_text\">&nbsp;</td>\n"
        "<td class=\"grid_cell_text\">a&amp;b</td>\n</tr>\n"
        "<tr>\n<td class=\"mid_table_color grid_cell_text\">23:00</td>\n<td class=\"mid_table_color grid_cell_text\">x</td>\n"
        "<td class=\"mid_table_color grid_cell_text\">y</td>\n</tr>\n"
        "<tr>\n<td class=\"grid_cell_text\">01:00</td>\n<td class=\"grid_cell_text\">z</td>\n"
        "<td class=\"grid_cell_text\">&nbsp;</td>\n</tr>\n"
        "</table></td>\n</tr>\n</table>\n<!-- Table Loop -->\n";
    // The next table's opening comment follows directly, so the two skipped modules between Sleep
    // and Single leave no markup behind.
    EXPECT_TRUE(html.contains("<tr>\n<td class=\"mid_data\">\n" + sleepTable + "<!-- Table Loop -->")) << html.toStdString();
    // A single column is also the last one, so it takes the end class.
    EXPECT_TRUE(html.contains("<td class=\"mid_table_ltitle_end grid_head_title\" width=\"100%\">Only</td>"));
    EXPECT_FALSE(html.contains(">Empty<"));
    EXPECT_FALSE(html.contains(">No fields<"));
    EXPECT_EQ(sleep->loads, 1);

    // No module at all: the module cell is still written, and nothing is told.
    modules.clear();
    // Forgets messages from the first report, so the check below covers only the report without
    // modules.
    dialogs.shown.clear();
    const QString bare = GenerateReport(day("2010-06-01"), controller.get(), 0);
    EXPECT_TRUE(bare.contains("<tr>\n<td class=\"mid_data\">\n</td>\n</tr>\n"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}
