/*
 * Checks how diary days become the rows that the charts are drawn from, both for a date range and
 * for a single day. Each test writes a diary database first and then reads it back through
 * ChartsShared::GetDataForCharts or ChartData::LoadData. The rows hold texts already escaped for
 * HTML, and the item searches work on those texts. The tests also watch the dialogs and the log,
 * because bad stored days may only be logged while an unreachable database has to be shown to the
 * user.
 */
#include "ChartsFixture.h"
#include "LogWatch.h"
#include "MalformedDayDiary.h"

#include "charts/ChartData.h"
#include "charts/ChartsShared.h"

#include <QFile>

namespace {

class ChartDataTest : public ChartsTest
{
protected:
    QList<ChartData> rows(const Date& first, const Date& last) { return ChartsShared::GetDataForCharts(first, last); }
};

TEST_F(ChartDataTest, RangeRowsCarryTheDaysValuesNotesAndItems)
{
    fixtureDiary();
    // The range starts on a day without a record and ends late on the last day; days without a
    // record, such as 2021-01-29, get no row.
    const QList<ChartData> r = rows(Date(2021, 1, 27), Date(2021, 2, 6, 23, 59));
    QStringList days;
    for (const ChartData& row : r)
        days << row.SQLData;
    EXPECT_EQ(days, QStringList({"2021-01-28", "2021-01-30", "2021-01-31", "2021-02-01", "2021-02-06"}));
    // Stops the test here if the count is wrong, since the loop and the checks below index the
    // rows directly.
    ASSERT_EQ(r.size(), 5);

    const struct
    {
        // Values are compared as text: an empty string means nothing was recorded, which differs
        // from a recorded "0", and hours keep their stored decimals, as in "8.0" and "5.25".
        const char *mood, *coped, *quality, *hours, *exercise;
        bool medication, notes;
    } values[] = {{"7", "6", "5", "7.5", "30", true, true},
                  {"0", "0", "0", "", "", false, false}, // unrated day without hours or exercise
                  {"3", "4", "8", "", "0", false, false},
                  {"9", "8", "7", "8.0", "45", true, true},
                  {"2", "2", "2", "5.25", "15", false, false}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(r.at(i).SQLData.toStdString());
        EXPECT_EQ(r.at(i).Mood, values[i].mood);
        EXPECT_EQ(r.at(i).Coped, values[i].coped);
        EXPECT_EQ(r.at(i).SleepQuality, values[i].quality);
        EXPECT_EQ(r.at(i).SleepHours, values[i].hours);
        EXPECT_EQ(r.at(i).Exercise, values[i].exercise);
        EXPECT_EQ(r.at(i).MedicationTaken, values[i].medication);
        EXPECT_EQ(r.at(i).NotesWritten, values[i].notes);
        ASSERT_TRUE(r.at(i).CurrDate.has_value());
        EXPECT_EQ(r.at(i).CurrDate->SQLDate(), r.at(i).SQLData);
        EXPECT_EQ(r.at(i).ShortDate, r.at(i).CurrDate->ShortDate());
    }
    // Notes escaped for HTML ('&' too), each kind of line end one "<br>".
    EXPECT_EQ(r.at(0).NotesText, QStringLiteral("Said &quot;hi&quot; &amp; &lt;left&gt;<br>Caf\u00e9 na\u00efve<br>"
                                                "back\\slash<br>end"));
    EXPECT_EQ(r.at(3).NotesText, "   "); // blanks only still count as notes
    EXPECT_EQ(r.at(1).NotesText, "");
    // Items as HTML lines per group; the item whose definition was deleted is in none.
    EXPECT_EQ(r.at(0).Strategies, "Long Walk (3)<br>");
    EXPECT_EQ(r.at(0).Triggers, "Stress &lt;work&gt;<br>");
    EXPECT_EQ(r.at(0).Symptoms, "Low &quot;mood&quot; (7)<br>");
    EXPECT_EQ(r.at(2).Strategies, "Walk<br>Tea &amp; cake (10)<br>");
    EXPECT_EQ(r.at(2).Triggers, "");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ChartDataTest, RangeEndsAreIncludedAndEmptyRangesGiveNoRows)
{
    fixtureDiary();
    // A range whose two ends are the same day still covers that day.
    EXPECT_EQ(rows(Date(2021, 1, 28), Date(2021, 1, 28)).size(), 1);
    EXPECT_EQ(rows(Date(2021, 1, 31), Date(2021, 2, 6)).size(), 3);
    EXPECT_TRUE(rows(Date(2021, 2, 2), Date(2021, 2, 5)).isEmpty());  // no recorded day
    EXPECT_TRUE(rows(Date(2021, 2, 6), Date(2021, 1, 28)).isEmpty()); // first after last
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ChartDataTest, StoredDaysThatAreNotDaysGiveNoRowsAndOneLogEntry)
{
    using namespace MalformedDayDiary;
    ASSERT_TRUE(write(dbFile()));
    // Has to exist before the rows are read, so that it catches the entry which that reading
    // writes.
    LogWatch log;
    const QList<ChartData> r = rows(Date(2024, 1, 1), Date(2026, 12, 31));
    // The whole read gives one entry about the day format, not one for each bad day.
    EXPECT_EQ(log.containing("YYYY-MM-DD").size(), 1) << log.entries.join("\n").toStdString();

    QStringList days;
    for (const ChartData& row : r)
        days << row.SQLData;
    EXPECT_EQ(days.join(' '), goodDayTexts());
    ASSERT_EQ(r.size(), goodDays().size());
    // Builds the expected line of an item: below 0 means the day lacks the item, 0 gives the
    // caption alone, and 3 gives "caption (3)<br>".
    const auto line = [](const QString& caption, int value) {
        return value < 0 ? QString() : value == 0 ? caption + "<br>" : QString("%1 (%2)<br>").arg(caption).arg(value);
    };
    for (qsizetype i = 0; i < r.size(); ++i) {
        const Day& d = goodDays().at(i);
        SCOPED_TRACE(d.text.toStdString());
        EXPECT_EQ(r.at(i).Mood, QString::number(d.mood));
        EXPECT_EQ(r.at(i).Coped, QString::number(d.coped));
        EXPECT_EQ(r.at(i).SleepQuality, QString::number(d.quality));
        // Compared as a number, so the way the hours are written as text does not matter here.
        EXPECT_EQ(r.at(i).SleepHours.toDouble(), d.hours);
        EXPECT_EQ(r.at(i).Exercise, QString::number(d.exercise));
        EXPECT_EQ(r.at(i).MedicationTaken, d.medication == 1);
        EXPECT_EQ(r.at(i).NotesText, d.notes());
        EXPECT_EQ(r.at(i).Strategies, line(WalkCaption, d.walk));
        EXPECT_EQ(r.at(i).Symptoms, line(AcheCaption, d.ache));
        ASSERT_TRUE(r.at(i).CurrDate.has_value());
        EXPECT_EQ(r.at(i).CurrDate->SQLDate(), d.text);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ChartDataTest, ItemSearchesMatchWholeCaptionsOfTheirKind)
{
    fixtureDiary();
    const QList<ChartData> r = rows(Date(2021, 1, 28), Date(2021, 1, 31));
    ASSERT_EQ(r.size(), 3);
    // The references and the pointers in the table point into r, which has to stay alive and
    // unchanged while they are used.
    const ChartData& first = r.at(0);
    const ChartData& third = r.at(2);
    const struct
    {
        const ChartData* row;
        QString name;
        const char* kind;
        bool checked;
        // The value 0 is ambiguous: it comes back for an item that is not there and for one
        // recorded without a value. Only the check tells them apart, as the two searches for
        // "Walk" show.
        int value;
    } cases[] = {
        {&first, "Walk", "Stay", false, 0}, // "Long Walk (3)" is another item
        {&first, "Long Walk", "Stay", true, 3},
        {&first, "Stress <work>", "Trigger", true, 0}, // stored caption, compared with the escaped line
        {&first, "Low \"mood\"", "Symptom", true, 7},
        {&first, "Low \"mood\"", "Trigger", false, 0},
        {&first, "Long Walk", "Other", false, 0},
        {&third, "Walk", "Stay", true, 0},
        {&third, "Tea & cake", "Stay", true, 10},
        {&third, "Tea", "Stay", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " / " + c.kind);
        EXPECT_EQ(c.row->SeartItemIsCheck(c.name, c.kind), c.checked);
        EXPECT_EQ(c.row->SeartItemValue(c.name, c.kind), c.value);
    }
}

TEST_F(ChartDataTest, LoadDataReadsOneRecordedDay)
{
    fixtureDiary();
    ChartData row;
    // The time of day must not keep the day's record from being found.
    const Date day(2021, 1, 31, 15, 30);
    ASSERT_TRUE(row.LoadData(day));
    EXPECT_EQ(row.SQLData, "2021-01-31");
    EXPECT_EQ(row.Mood, "3");
    EXPECT_EQ(row.Strategies, "Walk<br>Tea &amp; cake (10)<br>");
    EXPECT_EQ(*row.CurrDate, day);
    EXPECT_EQ(row.ShortDate, day.ShortDate());
    EXPECT_TRUE(row.SeartItemIsCheck("Walk", "Stay"));

    // A day without a record returns false and also clears what the earlier load left in the same
    // object, so old values cannot pass for those of the new day.
    EXPECT_FALSE(row.LoadData(Date(2021, 1, 29)));
    EXPECT_EQ(row.Mood, "");
    EXPECT_EQ(row.Strategies, "");
    EXPECT_FALSE(row.SeartItemIsCheck("Walk", "Stay"));
}

TEST_F(ChartDataTest, UnreachableDiaryShowsThePlaceAndGivesNoRows)
{
    fixtureDiary();
    // Removing the file after the diary was set up leaves a path that leads to no database.
    ASSERT_TRUE(QFile::remove(dbFile()));
    EXPECT_TRUE(rows(Date(2021, 1, 1), Date(2021, 12, 31)).isEmpty());
    // One failed read gives one dialog. The assertion also guarantees that there is a last dialog
    // to look at.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.last().message.endsWith(" (ChartsShared.GetDataForCharts)"))
        << dialogs.last().message.toStdString();
    ChartData row;
    // The single-day read reports the failure too, with its own place at the end of the message,
    // so the two sources can be told apart.
    EXPECT_FALSE(row.LoadData(Date(2021, 1, 28)));
    EXPECT_TRUE(dialogs.last().message.endsWith(" (ChartData.LoadData)"));
}

} // namespace
