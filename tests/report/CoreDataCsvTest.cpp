/*
 * Checks the CSV text made by CoreDataCsv, from single fields and item cells up to whole exports
 * of a diary database. The database tests store days and items first, let build() run the export
 * on the shared connection, and read the text back through parsed(), so that they compare cell
 * values and not quoting. Quoting, and the lack of a final line end, would be lost in that reading
 * and are therefore checked on the raw text or on Field directly.
 */
#include "CsvReader.h"
#include "LogWatch.h"
#include "MalformedDayDiary.h"
#include "ReportFixture.h"

#include "report/CoreDataCsv.h"

namespace {

// Makes an item definition that holds just a caption and the shown flag; no ID is set, so the
// tests match items to stored values by caption.
ItemDefinitionPtr item(const QString& caption, bool shown = true)
{
    auto d = std::make_shared<ItemDefinition>();
    d->Caption = caption;
    d->CanBeShowed = shown;
    return d;
}

class CoreDataCsvTest : public ReportTest
{
protected:
    // Holds the access mutex from before Connect until after Close, since the lock is released
    // only on return. The checks are EXPECT because an ASSERT cannot be used in a function that
    // returns a value; after a failure the caller still gets whatever text holds.
    QString build(const CoreDataCsv::Groups& groups, const DiaryReportTexts::Titles& titles = {})
    {
        MerDatabase& db = *GlobalFunctions::db;
        QMutexLocker lock(&db.accessMutex());
        EXPECT_TRUE(db.Connect());
        QString text;
        QString error;
        EXPECT_TRUE(CoreDataCsv::Build(db, titles, groups, text, error)) << error.toStdString();
        db.Close();
        return text;
    }
    // Text that is not valid CSV fails here and yields an empty list, so a caller that indexes the
    // rows must assert their number first.
    QList<QStringList> parsed(const QString& text)
    {
        const auto records = readCsv(text);
        EXPECT_TRUE(records.has_value()) << text.toStdString();
        return records.value_or(QList<QStringList>());
    }
};

TEST_F(CoreDataCsvTest, HostileTextsReadBackAsTheyWereStored)
{
    defineItem(1001, "Tea, green", 0);
    defineItem(1002, "Say \"hi\"", 0);
    defineItem(1003, "Rain", 1);
    defineItem(1004, "Ache", 2);
    // Mixes all three line ends, CR LF, LF and a bare CR, with commas and quotes; none of them may
    // be normalised in the export.
    const QString notes = "He said \"no\", then left;\r\nnext line\nand ça & <b>\rend";
    addDay("2009-03-05", 7, 0, 3, "7.5", 0, 1, notes);
    addDay("2009-03-06", 0, 4, 0, "NULL", -1, 3, "");
    addDay("2009-03-07", 2, 2, 2, "8", 30, 2, "\"");
    checkItem("2009-03-05", 1001, 0);
    checkItem("2009-03-05", 1002, 7);
    checkItem("2009-03-05", 1004, 10);
    checkItem("2009-03-07", 1003, -1);

    DiaryReportTexts::Titles titles;
    // Custom titles pass through the same quoting as data. The header puts a space before Short3,
    // hence " Sleep, quality" below.
    titles.Short3 = "Sleep, quality";
    titles.Short6 = "Meds \"taken\"";
    titles.LabelNA = "n/a, none";
    const CoreDataCsv::Groups groups{
        QList<ItemDefinitionPtr>{item("Tea, green"), item("Say \"hi\"")}, {item("Rain")}, {item("Ache")}};
    const QString text = build(groups, titles);

    // Item values 0 and -1 both read "Marked", while 7 and 10 stay numbers. Medication 1, 2 and 3
    // give Yes, No and LabelNA. Missing sleep hours stay "N/A" even though LabelNA is changed
    // here.
    const QList<QStringList> expected{
        {"Date", "Your Mood", "How Coped", " Sleep, quality", "Sleep Hours", "Exercise", "Tea, green", "Say \"hi\"",
         "Rain", "Ache", "Meds \"taken\"", "Notes"},
        {"2009-03-05", "7", "0", "3", "7.5", "0", "Marked", "7", "", "10", "Yes", notes},
        {"2009-03-06", "0", "4", "0", "N/A", "-1", "", "", "", "", "n/a, none", ""},
        {"2009-03-07", "2", "2", "2", "8", "30", "", "", "Marked", "", "No", "\""},
    };
    EXPECT_EQ(parsed(text), expected);
    // readCsv accepts a final CR LF as well, so its absence has to be checked on the text itself.
    EXPECT_FALSE(text.endsWith("\r\n"));
    // The day, the item cells and the notes are quoted always; numbers and a plain answer are not.
    EXPECT_TRUE(text.contains("\r\n\"2009-03-07\",2,2,2,8,30,\"\",\"\",\"Marked\",\"\",No,\"\"\"\""))
        << text.toStdString();
}

TEST_F(CoreDataCsvTest, EveryShownItemHasOneCell)
{
    // B is hidden, so every expected row below has three cells, for A, C and D.
    const QList<ItemDefinitionPtr> items{item("A"), item("B", false), item("C"), item("D")};
    // Values are matched in display order. With C=2 followed by A=3, C fills the second cell, but
    // A lies before it and ends the matching, giving "", "2", "".
    const struct
    {
        const char* name;
        CoreDataCsv::Values values;
        QStringList cells;
    } cases[] = {
        {"no value", {}, {"", "", ""}},
        {"all values", {{"A", 0}, {"B", 4}, {"C", 5}, {"D", 10}}, {"Marked", "5", "10"}},
        {"a hidden item's value gives no cell", {{"B", 4}}, {"", "", ""}},
        {"gaps stay empty", {{"C", -1}}, {"", "Marked", ""}},
        {"an unknown caption ends the matching", {{"A", 2}, {"X", 3}, {"D", 4}}, {"2", "", ""}},
        {"a value out of display order ends it", {{"C", 2}, {"A", 3}}, {"", "2", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoreDataCsv::GroupCells(items, c.values), c.cells) << c.name;
    EXPECT_TRUE(CoreDataCsv::GroupCells({}, {{"A", 1}}).isEmpty());
}

TEST_F(CoreDataCsvTest, AnswersAndNumbersInTheirPlainForms)
{
    addDay("2009-03-01", 0, 0, 0, "6.25", -1, 0);
    addDay("2009-03-02", 0, 0, 0, "NULL", -1, 1);
    // Null numbers read as 0, so exercise is "0" here but "-1" where -1 was stored; null hours
    // give "N/A" and a null medication gives LabelNA, as 0 does.
    exec({"INSERT INTO Merdate (DatMerrowin, Demo) VALUES ('2009-03-03', 1)"}); // every column null
    DiaryReportTexts::Titles titles;
    titles.LabelYes = "Ja";
    titles.LabelNA = "-";
    const QList<QStringList> rows = parsed(build({}, titles));
    // Stops here on a wrong count, because the next lines index rows 0 to 3.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].size(), 8); // no item column
    EXPECT_EQ(rows[1], QStringList({"2009-03-01", "0", "0", "0", "6.25", "-1", "-", ""}));
    EXPECT_EQ(rows[2], QStringList({"2009-03-02", "0", "0", "0", "N/A", "-1", "Ja", ""}));
    EXPECT_EQ(rows[3], QStringList({"2009-03-03", "0", "0", "0", "N/A", "0", "-", ""}));
}

TEST_F(CoreDataCsvTest, StoredDaysThatAreNotDaysAreLeftOutAndLoggedOnce)
{
    using namespace MalformedDayDiary;
    ASSERT_TRUE(write(supportPath() + "/Merrowin.rsd"));
    // The empty middle group adds no column, so Ache follows Walk directly.
    const CoreDataCsv::Groups groups{QList<ItemDefinitionPtr>{item(WalkCaption)}, {}, {item(AcheCaption)}};
    LogWatch log;
    const QList<QStringList> rows = parsed(build(groups));

    QList<QStringList> expected{{"Date", "Your Mood", "How Coped", " Sleep Quality", "Sleep Hours", "Exercise",
                                 WalkCaption, AcheCaption, "Medication Taken", "Notes"}};
    // Mirrors the export's cell rule for the expected rows: -1 gives an empty cell, 0 gives
    // "Marked" and 4 gives "4".
    const auto cell = [](int value) { return value < 0 ? QString() : value == 0 ? "Marked" : QString::number(value); };
    for (const Day& d : goodDays()) {
        expected.append({d.text, QString::number(d.mood), QString::number(d.coped), QString::number(d.quality),
                         DiaryReportTexts::plainDecimal(d.hours), QString::number(d.exercise), cell(d.walk),
                         cell(d.ache), DiaryReportTexts::Titles().medication(d.medication), d.notes()});
    }
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(log.containing("YYYY-MM-DD").size(), 1) << log.entries.join("\n").toStdString();
}

// The second argument forces quotes. Without it, a comma, a quote, a CR or an LF is enough to
// bring them, and inner quotes are doubled.
TEST(CoreDataCsvFieldTest, QuotesOnlyWhereNeededUnlessAsked)
{
    EXPECT_EQ(CoreDataCsv::Field("plain", false), "plain");
    EXPECT_EQ(CoreDataCsv::Field("plain", true), "\"plain\"");
    EXPECT_EQ(CoreDataCsv::Field("", true), "\"\"");
    EXPECT_EQ(CoreDataCsv::Field("a,b", false), "\"a,b\"");
    EXPECT_EQ(CoreDataCsv::Field("say \"x\"", false), "\"say \"\"x\"\"\"");
    EXPECT_EQ(CoreDataCsv::Field("a\rb", false), "\"a\rb\"");
    EXPECT_EQ(CoreDataCsv::Field("a\nb", false), "\"a\nb\"");
}

} // namespace
