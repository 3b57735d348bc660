/*
 * Checks the day record against a real diary file: loading and saving a day, copying it to another
 * database, finding neighbouring days, resetting a column and laying out item texts for the
 * report. Most tests fill the Merdate and RecordItem tables with SQL, call one group of MerDate
 * methods and compare the rows or dates as joined strings. Two values need care throughout: -1
 * stands for "not entered" while 0 is a real entry, and an empty date is not the same as a failed
 * read. Some tests queue a dialog answer before a call that is meant to fail.
 */
#include "MalformedDayDiary.h"
#include "ReadFault.h"
#include "RecordFixture.h"

#include "record/MerDate.h"

#include <QImage>
#include <QPainter>

namespace {

class MerDateTest : public RecordTest
{
protected:
    // Days 2009-05-01, 05 and 09 with items: Exercise (2) unrated and Healthy Meals (4) rated 7 on
    // the 5th, Anger (20) on the 9th, and a row of a removed item (999) on the 5th.
    void addMay()
    {
        addDay("2009-05-01", 3);
        addDay("2009-05-05", 6, "notes of the fifth");
        addDay("2009-05-09", 8);
        exec({"INSERT INTO RecordItem VALUES ('2009-05-05', 2, 0, 1)",
              "INSERT INTO RecordItem VALUES ('2009-05-05', 4, 7, 1)",
              "INSERT INTO RecordItem VALUES ('2009-05-05', 999, 3, 1)",
              "INSERT INTO RecordItem VALUES ('2009-05-09', 20, 0, 1)"});
    }
    // An empty date becomes "none", so the empty entries in a date list show up in the
    // comparisons.
    static QString day(const std::optional<Date>& d) { return d ? d->SQLDate() : QStringLiteral("none"); }
    static QStringList days(const MerDate::DateList& list)
    {
        QStringList out;
        for (const auto& d : list)
            out << day(d);
        return out;
    }
};

TEST_F(MerDateTest, NewRecordHoldsTheEmptyDay)
{
    const MerDate r;
    EXPECT_EQ(r.DateT.SQLDate(), Date().SQLDate());
    EXPECT_EQ(r.intFelt, 0);
    EXPECT_EQ(r.IntExercise, -1);
    EXPECT_EQ(r.IntSleepHours, -1);
    EXPECT_EQ(r.intmedications, 3);
    EXPECT_FALSE(r.IsRec);
    EXPECT_EQ(r.DemoRec, 0);
}

TEST_F(MerDateTest, LoadingADayReadsItsRowItemsAndNotesAndForgetsTheDayBefore)
{
    addMay();
    // Gives the optional columns values that differ from those of a new record, so a column that
    // was not read would be noticed.
    exec({"UPDATE Merdate SET IntSleepHours = 7.5, IntExercise = 30, intmedications = 2 WHERE DatMerrowin = "
          "'2009-05-05'"});
    MerDate r;
    r.LoadDateForDay(Date(2009, 5, 5));
    EXPECT_TRUE(r.IsRec);
    EXPECT_EQ(r.intFelt, 6);
    EXPECT_EQ(r.IntSleepHours, 7.5);
    EXPECT_EQ(r.IntExercise, 30);
    EXPECT_EQ(r.intmedications, 2);
    EXPECT_EQ(r.TxtNotes, "notes of the fifth");
    // In the order written; the removed item's row belongs to no group.
    EXPECT_EQ(r.TxtStraTegies, "Exercise,Healthy Meals (7),");
    // Of the four item rows only two reach a text: Exercise, rated 0, is listed without a number,
    // Healthy Meals with its 7.
    EXPECT_EQ(r.TxtSymptoms, "");
    EXPECT_EQ(r.TxtTriggers, "");

    // The same object is loaded again, so the texts, notes and sleep hours of the 5th must be
    // cleared and not carried over to the 9th.
    r.LoadDateForDay(Date(2009, 5, 9));
    EXPECT_EQ(r.TxtStraTegies, "");
    EXPECT_EQ(r.TxtSymptoms, "Anger,");
    EXPECT_EQ(r.TxtNotes, "");
    EXPECT_EQ(r.IntSleepHours, -1); // NULL reads as not entered

    // A day without a row still becomes the record's date; IsRec is what tells that nothing is
    // stored for it.
    r.LoadDateForDay(Date(2009, 5, 2));
    EXPECT_FALSE(r.IsRec);
    EXPECT_EQ(r.DateT.SQLDate(), "2009-05-02");
    EXPECT_EQ(r.intFelt, 0);

    // With no date given the record falls back to today.
    r.LoadDateForDay(std::nullopt);
    EXPECT_EQ(r.DateT.SQLDate(), Date().SQLDate());
}

TEST_F(MerDateTest, WritersOfTheDayRow)
{
    MerDate r;
    r.DateT = Date(2009, 6, 1);
    EXPECT_EQ(value("SELECT count(*) FROM Merdate"), "0");
    ASSERT_TRUE(r.InsertEmptyRecord());
    // The two "not entered" values are stored differently: sleep hours of -1 become NULL, the
    // empty text after the first bar, while exercise keeps its -1.
    EXPECT_EQ(rows("SELECT intFelt, IntSleepHours, IntExercise, intmedications, TxtNotes, demo FROM Merdate"),
              QStringList{"0||-1|3||1"});
    EXPECT_EQ(value("SELECT DatMerrowin FROM Merdate"), "2009-06-01");

    // Sets the column to 0 first, so that the 1 read afterwards must have been written by the call
    // below, whatever its name suggests.
    exec({"UPDATE Merdate SET demo = 0"});
    r.ChangeDemoToFalse();
    EXPECT_EQ(value("SELECT demo FROM Merdate"), "1");

    r.intFelt = 9;
    // Zero hours must be stored as 0.0 and not be taken for "not entered".
    r.IntSleepHours = 0;
    ASSERT_TRUE(r.Save()); // updates the one row
    // Only the date changes. Save finds no row for it and inserts one, so the second day carries
    // the same values as the first.
    r.DateT = Date(2009, 6, 2);
    ASSERT_TRUE(r.Save()); // inserts another
    EXPECT_EQ(rows("SELECT DatMerrowin, intFelt, IntSleepHours, demo FROM Merdate ORDER BY 1"),
              (QStringList{"2009-06-01|9|0.0|1", "2009-06-02|9|0.0|1"}));
}

TEST_F(MerDateTest, InsertToWritesTheDownloadedDayAndReportsAFailedInsert)
{
    const QString target = home() + "/sync.db";
    // The target is a file of its own with just the day table, apart from the diary that the
    // fixture opened.
    ASSERT_TRUE(OldDiaryFiles::run(target, {"CREATE TABLE Merdate (DatMerrowin date, intFelt integer, IntThingsWent "
                                            "integer, IntSleepQuality integer, IntSleepHours double, IntExercise "
                                            "integer, intmedications integer, TxtNotes varchar, demo integer)"}));
    SqlDatabase db(target);
    MerDate r;
    EXPECT_FALSE(r.InsertTo(nullptr, true));
    // The cases cover the three kinds of sleep hours: 0 is kept, -1 turns into NULL and 7.5 is
    // copied. The demo flag is written as given, both 0 and 1.
    const struct
    {
        const char* key;
        double hours;
        int demo;
    } cases[] = {{"2009-01-01", 0, 0}, {"2009-01-02", -1, 1}, {"2009-01-03", 7.5, 1}};
    for (const auto& c : cases) {
        // InsertTo takes the day from StrDate, not from DateT, which stays the same through the
        // loop.
        r.StrDate = c.key;
        r.IntSleepHours = c.hours;
        r.DemoRec = c.demo;
        EXPECT_TRUE(r.InsertTo(&db, false));
        // With false as second argument the connection is left open, so one connection serves all
        // three inserts and is closed by hand afterwards.
        EXPECT_TRUE(db.IsConnected());
    }
    db.Close();
    // A night of no sleep is an entry of its own, kept as 0.
    EXPECT_EQ(rowsOf(target, "SELECT DatMerrowin, IntSleepHours, demo FROM Merdate ORDER BY 1"),
              (QStringList{"2009-01-01|0.0|0", "2009-01-02||1", "2009-01-03|7.5|1"}));

    // A database file without a Merdate table makes the insert fail.
    SqlDatabase empty(home() + "/empty.db");
    ASSERT_TRUE(empty.CreateDatabaseFile());
    empty.Close();
    dialogs.add(QStringLiteral("Continue"));
    EXPECT_FALSE(r.InsertTo(&empty, true));
    EXPECT_EQ(dialogs.last().title, "Failed Assert");
    EXPECT_TRUE(dialogs.last().explanation.contains("Location: MerDate.InsertTo"));
}

TEST_F(MerDateTest, FirstAndLastValuesOfAQuery)
{
    addMay();
    const QString ascending = "SELECT DatMerrowin FROM Merdate WHERE DatMerrowin >= ? ORDER BY DatMerrowin";
    // Rows are counted from 1, and -1, 0 and 1 all mean the first. A row past the end gives the
    // last one: 9 of three rows is 2009-05-09.
    const struct
    {
        int row;
        const char* expected;
    } cases[] = {{-1, "2009-05-01"}, {0, "2009-05-01"}, {1, "2009-05-01"}, {2, "2009-05-05"}, {9, "2009-05-09"}};
    // Turns a failed read into a text of its own, because an empty string is a valid answer here.
    const auto first = [](const QString& sql, const QVariantList& values, const QString& column, int row) {
        const SqlHelpers::ReadAnswer<QString> answer = MerDate::SqlFirstItemvalue(sql, values, column, row);
        return answer.ok() ? answer.value() : QStringLiteral("<failed>");
    };
    for (const auto& c : cases)
        EXPECT_EQ(first(ascending, {"2009-01-01"}, "DatMerrowin", c.row), c.expected) << c.row;
    EXPECT_EQ(MerDate::SqlLastItemvalue(ascending, {"2009-05-02"}, "DatMerrowin"), "2009-05-09");
    // No matching row and an unknown column both give an empty text from a successful read; only
    // the statement that cannot run, on the missing table below, counts as failed.
    EXPECT_EQ(first(ascending, {"2010-01-01"}, "DatMerrowin", -1), "");
    EXPECT_EQ(first(ascending, {"2009-01-01"}, "NoSuchColumn", -1), "");
    EXPECT_EQ(first("SELECT count(*) AS n FROM Merdate", {}, "n", -1), "3");
    EXPECT_EQ(first("SELECT count(*) AS n FROM Nowhere", {}, "n", -1), "<failed>");
}

TEST_F(MerDateTest, DataInformationAndDayLists)
{
    // The dates and the count start with wrong values, so the empty diary has to overwrite them
    // rather than leave them alone.
    std::optional<Date> first = Date(2000, 1, 1);
    std::optional<Date> last = Date(2000, 1, 1);
    qint32 count = -1;
    ASSERT_TRUE(MerDate::GetDataInfo(first, last, count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(first);
    EXPECT_FALSE(last);
    // An empty diary gives an empty list, without even the leading empty entry seen below.
    EXPECT_TRUE(MerDate::reDateArr(Date(2009, 5, 9), 3).isEmpty());

    addMay();
    addDay("2009-04-29");
    ASSERT_TRUE(MerDate::GetDataInfo(first, last, count));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(day(first), "2009-04-29");
    EXPECT_EQ(day(last), "2009-05-09");

    // The list starts with an empty entry, so the days begin at index 1. It takes the latest 3
    // days up to the given one and returns them oldest first, which leaves out 2009-04-29.
    EXPECT_EQ(days(MerDate::reDateArr(Date(2009, 5, 9), 3)),
              (QStringList{"none", "2009-05-01", "2009-05-05", "2009-05-09"}));
    // The given day need not be recorded: from 6 May the list ends with the 5th. Asking for 10
    // days gives just the three there are.
    EXPECT_EQ(days(MerDate::reDateArr(Date(2009, 5, 6), 10)),
              (QStringList{"none", "2009-04-29", "2009-05-01", "2009-05-05"}));
    EXPECT_TRUE(MerDate::reDateArr(Date(2009, 5, 9), 0).isEmpty());
    EXPECT_TRUE(MerDate::reDateArr(Date(2009, 5, 9), -5).isEmpty());
    // Both ends of the range are included; a range whose end lies before its start gives an empty
    // list.
    EXPECT_EQ(days(MerDate::reDateArrForDateA(Date(2009, 5, 1), Date(2009, 5, 5))),
              (QStringList{"none", "2009-05-01", "2009-05-05"}));
    EXPECT_TRUE(MerDate::reDateArrForDateA(Date(2009, 5, 9), Date(2009, 5, 1)).isEmpty());
}

// The navigation queries take the days in text order, in which the bad rows would come first
// (" 2026-11-30", "", year 0) or last ("garbage", "2026-11-30 "), or between two days
// ("2024-02-30"): they are passed over, counted out, and never read as another day.
TEST_F(MerDateTest, RecordedDaysPassOverStoredDaysThatAreNotDays)
{
    using namespace MalformedDayDiary;
    ASSERT_TRUE(write(dbFile()));
    // Adds a row of year 0 to the malformed ones. Its rating of 9 plays no part, since only the
    // date decides whether a row is a day.
    exec({"INSERT INTO Merdate (DatMerrowin, intFelt, Demo) VALUES ('0000-06-15', 9, 1)"});
    using Order = MerDate::Order;
    // A null from means that the condition has no value to bind, and n = -1 sets no limit.
    // Passed-over rows do not use up n: after 2024-02-29 the text order has 2024-02-30 next, yet n
    // = 2 still yields 2024-03-01 and 2026-01-05.
    const struct
    {
        const char* where;
        const char* from;
        Order order;
        int n;
        const char* expected;
    } cases[] = {
        {"", nullptr, Order::Ascending, 1, "2024-02-29"},
        {"", nullptr, Order::Descending, 1, "2026-11-30"},
        {"", nullptr, Order::Ascending, -1, "2024-02-29 2024-03-01 2026-01-05 2026-11-03 2026-11-30"},
        {"DatMerrowin < ?", "2024-03-01", Order::Descending, 1, "2024-02-29"},
        {"DatMerrowin > ?", "2024-02-29", Order::Ascending, 2, "2024-03-01 2026-01-05"},
        {"DatMerrowin <= ?", "2026-11-30", Order::Descending, 2, "2026-11-30 2026-11-03"},
        {"DatMerrowin >= ?", "2026-11-04", Order::Ascending, 9, "2026-11-30"},
        {"DatMerrowin > ?", "2026-11-30", Order::Ascending, 1, ""},
        {"DatMerrowin < ?", "2024-02-29", Order::Descending, 1, ""},
        {"DatMerrowin = ?", "2024-02-30", Order::Ascending, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " + (c.from ? c.from : ""));
        const QVariantList values = c.from ? QVariantList{QString(c.from)} : QVariantList{};
        QStringList found;
        for (const Date& d : MerDate::RecordedDays(c.where, values, c.order, c.n))
            found << d.SQLDate();
        EXPECT_EQ(found.join(' '), c.expected);
        // The single-day query must agree with the first entry of the list, or answer no day when
        // the list is empty.
        EXPECT_EQ(day(MerDate::RecordedDay(c.where, values, c.order)), found.value(0, "none"));
    }

    std::optional<Date> first;
    std::optional<Date> last;
    qint32 count = -1;
    ASSERT_TRUE(MerDate::GetDataInfo(first, last, count));
    // Counts the five real days only, though the table holds more rows.
    EXPECT_EQ(count, 5);
    EXPECT_EQ(day(first), "2024-02-29");
    EXPECT_EQ(day(last), "2026-11-30");
    EXPECT_FALSE(GlobalFunctions::db->HasNoData());

    // A diary of bad rows alone holds no data.
    exec({"DELETE FROM Merdate WHERE DatMerrowin IN ('2024-02-29', '2024-03-01', '2026-01-05', '2026-11-03', "
          "'2026-11-30')"});
    ASSERT_TRUE(MerDate::GetDataInfo(first, last, count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(first);
    EXPECT_FALSE(last);
    // The malformed rows are still in the table here, so this check cannot be a plain count of
    // rows.
    EXPECT_TRUE(GlobalFunctions::db->HasNoData());
}

// A user's look for a day says "none" only of a diary that was read: a refused read is told as
// such and answered as a failure, never as no day.
TEST_F(MerDateTest, FindingADayTellsNoneOnlyOfADiaryThatWasRead)
{
    addMay();
    const QString none = QStringLiteral("There is no such day.");
    // Looks for the nearest recorded day before the given one, with none as the message for a
    // search that finds nothing.
    const auto find = [&](const char* before) {
        return MerDate::FindRecordedDay(QStringLiteral("DatMerrowin < ?"), {QString(before)},
                                        MerDate::Order::Descending, QStringLiteral("Test.Find"), none);
    };
    SqlHelpers::ReadAnswer<std::optional<Date>> found = find("2009-05-09");
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(day(found.value()), "2009-05-05");
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // Nothing precedes the first day. That is a successful answer with an empty date, and the user
    // is told so in one dialog.
    found = find("2009-05-01");
    ASSERT_TRUE(found.ok());
    EXPECT_FALSE(found.value());
    EXPECT_EQ(messages(), QStringList{none});

    {
        // The fault is confined to this block. Checking that it happened proves that the search
        // really met the refused read and did not fail for another reason.
        const ReadFault refused("Merdate", "DatMerrowin");
        found = find("2009-05-09");
        ASSERT_TRUE(refused.happened());
    }
    ASSERT_FALSE(found.ok());
    EXPECT_NE(found.failure().code, 0);
    // The second dialog is the report of the failure, and its text must differ from the "no such
    // day" message.
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_NE(dialogs.last().message, none);
}

TEST_F(MerDateTest, ResetFieldClearsOneCoreColumnOfEveryDayAfterTheBackup)
{
    addMay();
    // Kept to show that the reset also moves the modification time forward.
    const double before = GlobalFunctions::db->Setting->LastModification;
    ASSERT_TRUE(MerDate::ResetField("intFelt", 0));
    EXPECT_EQ(rows("SELECT intFelt, intmedications FROM Merdate"), (QStringList{"0|3", "0|3", "0|3"}));
    EXPECT_GT(GlobalFunctions::db->Setting->LastModification, before);
    EXPECT_TRUE(QFileInfo::exists(supportPath() + "/Merrowin.backup"));
    // The backup still holds 3, 6 and 8 while the diary already reads 0, so it was made before the
    // update.
    EXPECT_EQ(rowsOf(supportPath() + "/Merrowin.backup", "SELECT intFelt FROM Merdate ORDER BY 1"),
              (QStringList{"3", "6", "8"}));

    // Only the six core columns: anything else is refused before it reaches the statement.
    EXPECT_FALSE(MerDate::ResetField("TxtNotes", 0));
    EXPECT_FALSE(MerDate::ResetField("intFelt = 1; DROP TABLE Merdate; --", 0));
    EXPECT_EQ(value("SELECT count(*) FROM Merdate"), "3");
}

TEST_F(MerDateTest, ItemTextsForTheReport)
{
    MerDate r;
    EXPECT_EQ(r.reDateStrat(), "\n");
    // Without any items the row count is 6, the least it returns.
    EXPECT_EQ(r.CheckStrRowNuForType([](const QString&) { return 0; }, 100), 6);
    r.TxtStraTegies = "Exercise (3),Healthy Meals,";
    EXPECT_EQ(r.reDateStrat(), "Exercise (3)\nHealthy Meals\n");
    // Empty pieces are dropped along with their separators, so neither the outer commas nor the
    // doubled one leaves a blank line.
    EXPECT_EQ(MerDate::replaceStr(",A,,B,", ",", "\n"), "A\nB");
    EXPECT_EQ(MerDate::replaceStr("AB", ",", "\n"), "AB");

    // Width of a piece: its length in characters; the column is 5 wide.
    const auto width = [](const QString& piece) { return qint32(piece.size()); };
    // A piece wider than the column takes two rows: four pieces of 6 characters in a column of 5
    // make 8. Two wide pieces and a narrow one make 5, which the minimum raises to 6. The three
    // texts are counted separately and the largest count wins, so 5, 9 and 2 give 9.
    const struct
    {
        const char* stay;
        const char* symptoms;
        const char* triggers;
        int rows;
    } cases[] = {
        {"a,b,c,d,e,f,g,", "", "", 7},                   // seven narrow items
        {"aaaaaaa,bbbbbbb,c,", "", "", 6},               // 5 counted, 6 returned
        {"aaaaaa,bbbbbb,cccccc,dddddd,", "", "", 8},     // four wide items
        {"aaaaa,", "", "", 6},                           // exactly as wide: one row
        {"a,b,c,d,e,", "a,b,c,d,e,f,g,h,i,", "a,b,", 9}, // the tallest column, not the sum
        {"a,b,c,d,e,f,g", "", "", 6},                    // text after the last comma not counted
    };
    for (const auto& c : cases) {
        r.TxtStraTegies = c.stay;
        r.TxtSymptoms = c.symptoms;
        r.TxtTriggers = c.triggers;
        EXPECT_EQ(r.CheckStrRowNuForType(width, 5), c.rows) << c.stay;
    }

    QImage page(200, 200, QImage::Format_RGB32);
    // The painter overload measures with a real font, so it needs a device to paint on. The column
    // of 1000 is wide enough that the font cannot change the result.
    QPainter g(&page);
    r.TxtStraTegies = "a,b,";
    r.TxtSymptoms = r.TxtTriggers = "";
    EXPECT_EQ(r.CheckStrRowNuForType(g, 1000), 6);

    // Text that is too long loses its beginning, and text that is too short is filled up at the
    // end.
    EXPECT_EQ(MerDate::StrForLen("abcdef", "-", 4), "cdef");
    EXPECT_EQ(MerDate::StrForLen("ab", "-", 4), "ab--");
}

} // namespace
