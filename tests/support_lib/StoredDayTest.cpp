/*
 * Checks which texts count as a stored day and what happens to a date and to the log when a text
 * does not. The first two tests make independent calls on single texts. The third follows a
 * Reading through its whole life, since its log entry is there only after the object has gone out
 * of scope.
 */
#include <gtest/gtest.h>

#include "LogWatch.h"
#include "platform/Date.h"
#include "support/StoredDay.h"

namespace {

TEST(StoredDayTest, OnlyWholeCalendarDaysInTheStoredFormAreDays)
{
    // Some bad rows are ten characters long, as a good day is, so length alone cannot tell them
    // apart: "2026-01-5 " ends in a space and "+026-11-30" starts with a sign.
    const struct
    {
        QString text;
        bool day;
    } cases[] = {
        {"2026-11-30", true},
        {"2024-02-29", true},
        {"0001-01-01", true},
        {" 2026-11-30", false},
        {"2026-11-30 ", false},
        {"2026-11-30\n", false},
        {"2026-11-30 00:00:00", false},
        {"2024-02-30", false},
        {"2023-02-29", false},
        {"2026-13-01", false},
        {"2026-00-10", false},
        {"2026-11-00", false},
        {"0000-01-01", false},
        {"2026-1-5", false},
        {"2026-01-5 ", false},
        {"+026-11-30", false},
        {"2026/11/30", false},
        {QString::fromUtf8("\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa6-11-30"), false}, // Arabic-Indic digits
        {"garbage", false},
        {"", false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredDay::IsDay(c.text), c.day) << '"' << c.text.toStdString() << '"';
}

TEST(StoredDayTest, ParseKeepsTheTimeOfDayAndLeavesTheDateAloneOnABadText)
{
    Date date(2011, 1, 31, 14, 15, 16);
    EXPECT_TRUE(StoredDay::Parse("2010-02-05", date));
    EXPECT_EQ(date.SQLDateTime(), "2010-02-05 14:15:16");
    // The date still holds the result of the good parse, so a partial write by any of these would
    // show.
    for (const char* text : {"2010-02-30", " 2010-02-05", "2010-02-05 ", ""}) {
        EXPECT_FALSE(StoredDay::Parse(text, date)) << text;
        EXPECT_EQ(date.SQLDateTime(), "2010-02-05 14:15:16") << text;
    }
}

TEST(StoredDayTest, AReadLogsWhatItLeftOutOnceAndNothingWhenAllWereDays)
{
    LogWatch log;
    {
        StoredDay::Reading reading("Reader.Place");
        Date date;
        EXPECT_TRUE(reading.Take("2026-11-30", date));
        EXPECT_EQ(date.SQLDate(), "2026-11-30");
        EXPECT_FALSE(reading.Take(" 2026-11-30", date));
        EXPECT_EQ(date.SQLDate(), "2026-11-30");
        EXPECT_FALSE(reading.Take("garbage"));
        EXPECT_FALSE(reading.Take(QString()));
        // The padded day, "garbage" and the null text make three; the call without a date counts
        // too.
        EXPECT_EQ(reading.LeftOut(), 3);
        EXPECT_TRUE(log.entries.isEmpty());
    }
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_TRUE(log.entries.first().contains("Location: Reader.Place"));
    EXPECT_TRUE(log.entries.first().contains("Stored days that are not 'YYYY-MM-DD' were left out: 3."));
    {
        StoredDay::Reading reading("Reader.Place");
        EXPECT_TRUE(reading.Take("2026-11-30"));
    }
    // Still the entry of the first reading, as the log is shared by both.
    EXPECT_EQ(log.entries.size(), 1);
}

} // namespace
