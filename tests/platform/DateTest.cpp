#include "QtPrinters.h"

#include "platform/Date.h"

TEST(DateTest, FieldsAndSqlTexts)
{
    Date d(2009, 3, 5, 14, 7, 9);
    EXPECT_EQ(d.SQLDate(), "2009-03-05");
    EXPECT_EQ(d.SQLDateTime(), "2009-03-05 14:07:09");
    EXPECT_EQ(d.DayOfWeek(), 5);  // Thursday, with 1 = Sunday
    EXPECT_EQ(d.ShortDate(), "3/5/09");
    EXPECT_EQ(d.LongDate(), "Thursday, March 5, 2009");
    EXPECT_EQ(d.AbbreviatedDate(), "Mar 5, 2009");
    EXPECT_EQ(d.LongTime(), "2:07:09 PM");
}

TEST(DateTest, SettersNormalise)
{
    Date d(2009, 12, 31);
    d.setDay(d.Day() + 1);
    EXPECT_EQ(d.SQLDate(), "2010-01-01");
    d.setMonth(0);
    EXPECT_EQ(d.SQLDate(), "2009-12-01");
    d.setDay(0);
    EXPECT_EQ(d.SQLDate(), "2009-11-30");
    d.setMonth(14);
    EXPECT_EQ(d.SQLDate(), "2010-03-02");  // February 30 rolls over into March
}

TEST(DateTest, TotalSecondsAndOffset)
{
    Date utc = Date::fromTotalSeconds(0, 0);
    EXPECT_EQ(utc.SQLDateTime(), "1904-01-01 00:00:00");
    // Changing the offset keeps the moment and moves the wall clock and TotalSeconds.
    Date d = Date::fromTotalSeconds(86400.0 * 365, 2);
    const Date moment = d;
    d.setGMTOffset(0);
    EXPECT_EQ(d, moment);
    EXPECT_DOUBLE_EQ(d.TotalSeconds(), 86400.0 * 365 - 7200);
    // Setting TotalSeconds keeps the offset and moves the moment.
    d.setTotalSeconds(100);
    EXPECT_EQ(d.GMTOffset(), 0);
    EXPECT_EQ(d.SQLDateTime(), "1904-01-01 00:01:40");
}

TEST(DateTest, SqlParsing)
{
    Date d(2000, 1, 1);
    EXPECT_TRUE(d.setSQLDate("2012-02-29"));
    EXPECT_EQ(d.SQLDate(), "2012-02-29");
    EXPECT_FALSE(d.setSQLDate("2011-02-29"));
    EXPECT_FALSE(d.setSQLDate("ab-cd-efgh"));
    EXPECT_EQ(d.SQLDate(), "2012-02-29");
    EXPECT_TRUE(d.setSQLDateTime("2012-03-01 23:59:58"));
    EXPECT_EQ(d.SQLDateTime(), "2012-03-01 23:59:58");
}
