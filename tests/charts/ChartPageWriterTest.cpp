/*
 * Checks the files that make up a chart page: three XML files, the HTML page, a style sheet and a
 * script. Diary rows are read through ChartsShared, handed to one of the three writers (day table,
 * overview, free range), and the resulting texts are compared with stored files or searched for
 * single details. The helpers bring template line ends into the form of the stored files. Other
 * tests cover month widths, gaps for unrated days and the escaping of titles the user can change.
 * Random generators get fixed seeds so that the column widths repeat from run to run.
 */
#include "ChartsFixture.h"

#include "charts/ChartPageTemplates.h"
#include "charts/ChartPageWriter.h"
#include "charts/ChartsShared.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>

namespace {

// The expected files keep the templates' carriage returns as line feeds, for reading.
QString expected(const QString& name)
{
    QFile f(QStringLiteral(MERROWIN_TEST_FIXTURES "/charts/") + name);
    // Returns a text that matches no chart file, so a missing file fails the comparison and names
    // itself in the output.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing fixture %1>").arg(name);
    return QString::fromUtf8(f.readAll());
}

QString readable(QString text)
{
    // The text is taken by value, so replacing in place leaves the caller's page untouched. A
    // carriage return followed by a line feed would become two line feeds.
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void dump(const QString& name, const QString& text)
{
    // Writes nothing unless the variable names a directory, which has to exist already. The files
    // get the same form as the stored ones, so they can be compared with them or take their place
    // after an intended change. Tests that use the same file name overwrite each other's dump.
    if (qEnvironmentVariableIsEmpty("MERROWIN_DUMP_CHARTS"))
        return;
    QFile f(QString::fromLocal8Bit(qgetenv("MERROWIN_DUMP_CHARTS")) + QLatin1Char('/') + name);
    f.open(QIODevice::WriteOnly);
    f.write(readable(text).toUtf8());
}

class ChartPageWriterTest : public ChartsTest
{
protected:
    // Pairs texts and names by position, so the names have to follow the order of Texts(): main,
    // first and second XML, page, style sheet, script. A shorter list would be read past its end,
    // and surplus names would go unchecked.
    void expectFiles(const ChartPageFiles& files, const QStringList& names)
    {
        const QList<const QString*> texts = files.Texts();
        for (int i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(names.at(i).toStdString());
            // Dumped before the comparison, so the actual text is there when the check fails too.
            dump(names.at(i), *texts.at(i));
            EXPECT_EQ(readable(*texts.at(i)), expected(names.at(i)));
        }
    }
};

TEST_F(ChartPageWriterTest, DayTableFilesForTheFixtureDiary)
{
    fixtureDiary();
    const Date start(2021, 1, 28);
    const Date end(2021, 2, 6);
    // The stored page holds the widths that this seed yields. Another seed, or a change in how
    // often the writer draws from the generator, calls for a new stored page.
    QRandomGenerator random(1);
    const ChartPageFiles files = ChartPageWriter::DayTableFiles(ChartsShared::GetDataForCharts(start, end), start, end,
                                                                ChartTitles::Defaults(), random);
    expectFiles(files, {"dashboard.xml", "daytable-first.xml", "daytable-second.xml", "daytable.html", "popstyle.css",
                        "main.js"});
}

// The overview drawn from the days' core values alone, as the charts window reads them for it,
// is the overview of the whole rows.
TEST_F(ChartPageWriterTest, OverviewFilesForTheFixtureDiary)
{
    fixtureDiary();
    const Date start(2021, 1, 28);
    const Date end(2021, 2, 6);
    for (const bool valuesAlone : {false, true}) {
        SCOPED_TRACE(valuesAlone ? "the core values alone" : "the whole rows");
        const QList<ChartData> rows =
            valuesAlone ? ChartsShared::GetValuesForCharts(start, end) : ChartsShared::GetDataForCharts(start, end);
        const ChartPageFiles files = ChartPageWriter::OverviewFiles(rows, start, end, ChartTitles::Defaults());
        // The XML files are those of the day table test: for the same days both writers have to
        // give identical chart data, and only the page around it differs. A change to one writer's
        // XML therefore has to be made in the other as well.
        expectFiles(files, {"dashboard.xml", "daytable-first.xml", "daytable-second.xml", "overview.html",
                            "popstyle.css", "main.js"});
    }
}

TEST_F(ChartPageWriterTest, FreeRangeFilesForTheFixtureDiary)
{
    fixtureDiary();
    QRandomGenerator random(1);
    // This writer gets no dates, only the rows, so what the page covers follows from the recorded
    // days and not from the wider range asked for here.
    const ChartPageFiles files = ChartPageWriter::FreeRangeFiles(
        ChartsShared::GetDataForCharts(Date(2021, 1, 1), Date(2021, 2, 28)), ChartTitles::Defaults(), random);
    expectFiles(files, {"dashboard.xml", "free-first.xml", "free-second.xml", "free.html", "popstyle.css", "main.js"});
}

// The month cells of a page: label and width in percent, in order.
QList<QPair<QString, double>> monthCells(const QString& html)
{
    QList<QPair<QString, double>> cells;
    // Matches a cell such as <td width="49%">March 2021</td>, with or without decimals in the
    // width.
    static const QRegularExpression cell(QStringLiteral("<td width=\\\"(\\d+(?:\\.\\d+)?)%\\\">([^<]*)</td>"));
    // Cuts out the months table first, so that cells of other tables with a percentage width are
    // not counted. A page without that table gives an empty list.
    const QString months =
        html.section(QStringLiteral("<table id=\"months\""), 1).section(QStringLiteral("</table>"), 0, 0);
    for (auto it = cell.globalMatch(months); it.hasNext();) {
        const auto m = it.next();
        cells.append({m.captured(2), m.captured(1).toDouble()});
    }
    return cells;
}

TEST(ChartPageWriter, TabCharsAndMonthCaptions)
{
    // Zero and negative counts both give an empty text.
    EXPECT_EQ(ChartPageWriter::TabChars(0), "");
    EXPECT_EQ(ChartPageWriter::TabChars(-1), "");
    EXPECT_EQ(ChartPageWriter::TabChars(12), QString(12, QLatin1Char('\t')));
    const struct
    {
        const char *text, *caption;
    } cases[] = {{"2024-06", "June 2024"},
                 {"2024-09-30", "Sept 2024"},
                 {"2023-03", "March 2023"},
                 {"2023-12", "Dec 2023"},
                 {"2024-00", " 2024"},
                 {"2024-1", "2024-1"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ChartPageWriter::ConvertYearMonth(c.text), c.caption) << c.text;
}

TEST(ChartPageWriter, WideColumnsMakeTheWidthsAddUpTo100)
{
    QRandomGenerator random(7);
    const struct
    {
        // The columns share 100 percent in whole numbers, and the wide ones take one percent more.
        // With 14 columns, 7 each makes 98, so 2 are wide; with 150, the base is 0 and 100 columns
        // get 1 percent.
        int columns, wide;
    } cases[] = {{14, 2}, {28, 16}, {30, 10}, {31, 7}, {10, 0}, {12, 4}, {150, 100}};
    for (const auto& c : cases) {
        const QList<int> wide = ChartPageWriter::WideColumns(c.columns, random);
        EXPECT_EQ(wide.size(), c.wide) << c.columns;
        // The positions have to be in order, inside the table and distinct; a repeated one would
        // lose a percent and leave the row short of 100.
        EXPECT_TRUE(std::is_sorted(wide.begin(), wide.end()));
        EXPECT_TRUE(wide.isEmpty() || (wide.first() >= 0 && wide.last() < c.columns));
        EXPECT_EQ(QSet<int>(wide.begin(), wide.end()).size(), wide.size());
    }
}

TEST(ChartPageWriter, MonthRowsSpanTheirDays)
{
    QRandomGenerator random(3);
    // A fortnight across a month end: each month gets the widths of its own days, 100 in all.
    const auto fortnight = monthCells(
        ChartPageWriter::DayTableFiles({}, Date(2021, 3, 25), Date(2021, 4, 7), ChartTitles::Defaults(), random).Html);
    ASSERT_EQ(fortnight.size(), 2);
    EXPECT_EQ(fortnight.at(0).first, "March 2021");
    EXPECT_EQ(fortnight.at(1).first, "April 2021");
    // Seven days of 7 percent make 49, and neither, one or both of the two wide columns may fall
    // in March, depending on the generator. The sum holds in every case.
    EXPECT_TRUE(fortnight.at(0).second == 49 || fortnight.at(0).second == 50 || fortnight.at(0).second == 51);
    EXPECT_EQ(fortnight.at(0).second + fortnight.at(1).second, 100);

    // A range that starts on the first of a month has no empty leading cell.
    const auto month = monthCells(
        ChartPageWriter::DayTableFiles({}, Date(2024, 2, 1), Date(2024, 2, 29), ChartTitles::Defaults(), random).Html);
    EXPECT_EQ(month, (QList<QPair<QString, double>>{{"Feb 2024", 100}}));

    // Overview shares, to a ten-thousandth of a percent: 31, 28 and 31 days of 90.
    const auto quarter = monthCells(
        ChartPageWriter::OverviewFiles({}, Date(2021, 1, 1), Date(2021, 3, 31), ChartTitles::Defaults()).Html);
    // The widths are differences of rounded running totals, which is why February is not the plain
    // 31.1111. After 31 days the total is 34.4444 and after 59 it is 65.5556, so February gets
    // 31.1112 and March the remaining 34.4444.
    EXPECT_EQ(quarter,
              (QList<QPair<QString, double>>{{"Jan 2021", 34.4444}, {"Feb 2021", 31.1112}, {"March 2021", 34.4444}}));
    const auto newYear = monthCells(
        ChartPageWriter::OverviewFiles({}, Date(2020, 11, 1), Date(2021, 1, 31), ChartTitles::Defaults()).Html);
    // Here 30 and 61 of 92 days give totals of 32.6087 and 66.3043, so two months of 31 days
    // differ in the last digit.
    EXPECT_EQ(newYear,
              (QList<QPair<QString, double>>{{"Nov 2020", 32.6087}, {"Dec 2020", 33.6956}, {"Jan 2021", 33.6957}}));

    // Long ranges: every month keeps its own share, however small, and the shares make 100.
    for (const auto& [first, last] :
         {std::pair{QDate(2021, 1, 15), QDate(2023, 1, 14)}, std::pair{QDate(2001, 1, 15), QDate(2021, 1, 14)}}) {
        SCOPED_TRACE(first.toString(Qt::ISODate).toStdString());
        const auto cells = monthCells(ChartPageWriter::OverviewFiles({}, Date(first.year(), first.month(), first.day()),
                                                                     Date(last.year(), last.month(), last.day()),
                                                                     ChartTitles::Defaults())
                                          .Html);
        // Both ends belong to the range, hence the one added.
        const double n = first.daysTo(last) + 1;
        // A range that begins and ends in the middle of January has a cell for each of the two
        // partial months: two years give 25 cells, not 24.
        ASSERT_EQ(cells.size(), (last.year() - first.year()) * 12 + last.month() - first.month() + 1);
        double sum = 0;
        QDate month = first;
        for (const auto& [caption, width] : cells) {
            const QDate next = QDate(month.year(), month.month(), 1).addMonths(1);
            // Partial months count only their days in the range. January 15 to February 1 is 17
            // days, and the last month stops at the day after the range, giving 14.
            const double days = month.daysTo(std::min(next, last.addDays(1)));
            EXPECT_EQ(caption, ChartPageWriter::ConvertYearMonth(month.toString(Qt::ISODate)));
            // Each of the two totals behind a width may be off by 0.00005 through rounding, so a
            // width may be off by 0.0001; the tolerance leaves room beyond that.
            EXPECT_NEAR(width, days / n * 100, 0.0002) << caption.toStdString();
            sum += width;
            // Moves on to the first of the next month, so only the first cell can start in
            // mid-month.
            month = next;
        }
        EXPECT_NEAR(sum, 100, 1e-9);
    }
}

TEST_F(ChartPageWriterTest, OverviewPointsAreCalendarDays)
{
    day(QStringLiteral("2021-01-31"), 4, 5, 6, 7, 20);
    day(QStringLiteral("2021-02-01"), 8, 7, 6, 5, 10);
    const Date start(2021, 1, 31);
    const Date end(2021, 2, 1);
    const ChartPageFiles files =
        ChartPageWriter::OverviewFiles(ChartsShared::GetDataForCharts(start, end), start, end, ChartTitles::Defaults());
    // Two days in three series (mood, coping, exercise) make six points. Days invented between
    // January 31 and February 1 would raise the count.
    EXPECT_EQ(files.FirstXml.count(QStringLiteral("<point ")), 6);
    // Points are numbered from 000, so 001 is February 1 with its mood of 8. Lines added by the
    // writer end in a line feed, unlike those of the templates.
    EXPECT_TRUE(files.FirstXml.contains(QStringLiteral("\t\t\t<point name = \"001\" y=\"8\"/>\n")));
    EXPECT_EQ(monthCells(files.Html), (QList<QPair<QString, double>>{{"Jan 2021", 50}, {"Feb 2021", 50}}));
    EXPECT_FALSE(files.Html.contains(QStringLiteral("#MONTHVALUESHERE#")));
}

TEST_F(ChartPageWriterTest, UnratedDaysLeaveGapsInTheRatingLines)
{
    // Ratings run from 1: a stored 0 is "not rated" and has no value, as a day without a record;
    // no exercise and no sleep are values of their own.
    day(QStringLiteral("2021-03-01"), 0, 4, 0, 0, 0);
    day(QStringLiteral("2021-03-02"), 6, 0, 1, 7, 20);
    const Date start(2021, 3, 1);
    const Date end(2021, 3, 2);
    const QList<ChartData> rows = ChartsShared::GetDataForCharts(start, end);
    QRandomGenerator random(1);
    const struct
    {
        const char* writer;
        ChartPageFiles files;
    } pages[] = {
        {"day table", ChartPageWriter::DayTableFiles(rows, start, end, ChartTitles::Defaults(), random)},
        {"overview", ChartPageWriter::OverviewFiles(rows, start, end, ChartTitles::Defaults())},
        {"free range", ChartPageWriter::FreeRangeFiles(rows, ChartTitles::Defaults(), random)},
    };
    // The value of each day's point in each series, in the order of the chart files.
    const auto values = [](const QString& xml, const QString& series) {
        // Keeps only the part from the series' name to its closing tag, so that points of the
        // following series are not taken in.
        const QString part = xml.section(QStringLiteral("name=\"") + series + QLatin1Char('"'), 1)
                                 .section(QStringLiteral("</series>"), 0, 0);
        QStringList out;
        // The value may be empty, and such a point still matches. That way a gap keeps its place
        // in the list and is not confused with a missing point.
        static const QRegularExpression point(QStringLiteral("<point name = \"00[01]\" y=\"([^\"]*)\""));
        for (auto it = point.globalMatch(part); it.hasNext();)
            out << it.next().captured(1);
        return out;
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.writer);
        // The first day has a stored mood of 0 and the second a coping value of 0, so the gap
        // falls on a different day in each of these two lines.
        EXPECT_EQ(values(p.files.FirstXml, "Your Mood"), (QStringList{"", "6"}));
        EXPECT_EQ(values(p.files.FirstXml, "How You Coped"), (QStringList{"4", ""}));
        EXPECT_EQ(values(p.files.FirstXml, "Exercise"), (QStringList{"0", "20"}));
        EXPECT_EQ(values(p.files.SecondXml, "Sleep Quality"), (QStringList{"", "1"}));
        EXPECT_EQ(values(p.files.SecondXml, "Sleep Hours"), (QStringList{"0.0", "7.0"}));
    }
}

TEST_F(ChartPageWriterTest, UserTitlesAreEscapedWhereTheyLand)
{
    ChartTitles titles = ChartTitles::Defaults();
    titles.Short1 = QStringLiteral("Mood & <feel>");
    titles.Short4 = QStringLiteral("Walks \"out\"");
    // A title that contains one of the templates' own placeholders. Its number signs have to be
    // written as character references, or a later replacement would put the month cells into the
    // title.
    titles.AbbrCoped = QStringLiteral("C#MONTHVALUESHERE#");
    titles.StayTitle = QStringLiteral("Back\\slash \"well\"");
    // Without a title the script leaves out the whole heading, not just its words.
    titles.TriggerTitle = QString();
    QRandomGenerator random(1);
    const ChartPageFiles files =
        ChartPageWriter::DayTableFiles({}, Date(2021, 1, 1), Date(2021, 1, 10), titles, random);
    EXPECT_TRUE(files.Html.contains(QStringLiteral("<td class=\"gap\">Mood &amp; &lt;feel&gt;</td>")));
    EXPECT_TRUE(files.FirstXml.contains(QStringLiteral("<text>Walks &quot;out&quot;</text>")));
    EXPECT_TRUE(files.FirstXml.contains(QStringLiteral("<text>C&#35;MONTHVALUESHERE&#35;/Mood</text>")));
    // This title passes through two layers: it is HTML inside a script string. The quotes become
    // entities for the HTML, and the backslash is doubled for the string.
    EXPECT_TRUE(files.Script.contains(
        QStringLiteral("text += \"<p><strong>Back\\\\slash &quot;well&quot;</strong><br>\" + data[index]")));
    // An empty group title leaves no placeholder behind.
    EXPECT_TRUE(files.Script.contains(QStringLiteral("text += \"<p>\" + data[index].triggers")));
    for (const QString* text : files.Texts())
        for (const char* token :
             {"#MOODDATAHERE#", "#MONTHVALUESHERE#", "#DAYVALUESHERE#", "#WEEKVALUESHERE#", "#ALLPENCILSHERE#",
              "#ALLCAPSULESHERE#", "#ALLARROWSHERE#", "#ALLDATAHERE#", "#COUNTOFDAYS#", "###Strategies###",
              "###Triggers###", "###Symptoms###", "#Your Mood#", "#Exercise#", "#Coped/Mood#", "#Medicine Taken#"})
            EXPECT_FALSE(text->contains(QLatin1String(token))) << token;
    // The chart files stay well-formed XML.
    for (const QString* xml : {&files.FirstXml, &files.SecondXml, &files.MainXml}) {
        QXmlStreamReader reader(*xml);
        // The reader also counts as finished after an error, so the loop ends on malformed text
        // and the check below reports it.
        while (!reader.atEnd())
            reader.readNext();
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    }
}

TEST(ChartPageWriter, ScriptStringsCannotEndTheirStringOrScript)
{
    EXPECT_EQ(ChartPageWriter::ScriptString(QStringLiteral("a\"b\\c\r\nd</script>\u2028")),
              QStringLiteral("a\\\"b\\\\c\\r\\nd<\\/script>\\u2028"));
}

TEST(ChartPageTemplates, LinesAreSeparatedByCarriageReturns)
{
    for (const QString& t :
         {ChartPageTemplates::Dashboard(), ChartPageTemplates::FirstChart(), ChartPageTemplates::SecondChart(),
          ChartPageTemplates::DayTablePage(), ChartPageTemplates::ChartsOnlyPage(), ChartPageTemplates::StyleSheet(),
          ChartPageTemplates::PageScript()}) {
        // The stored files are compared only after carriage returns become line feeds, so that
        // comparison cannot notice a template with the wrong line ends; this check does.
        EXPECT_FALSE(t.contains(QLatin1Char('\n')));
        EXPECT_TRUE(t.contains(QLatin1Char('\r')));
        EXPECT_FALSE(t.endsWith(QLatin1Char('\r')));
    }
}

} // namespace
