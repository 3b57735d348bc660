#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include "MerTest.h"
#include "controls/DateTimeBox.h"

class DateTimeBoxTest : public MerTest
{
protected:
    DateTimeBox box;
};

TEST_F(DateTimeBoxTest, OpensWithYearRangeAndNoSelection)
{
    box.show();
    EXPECT_EQ(box.PpmYear->count(), 100);
    EXPECT_EQ(box.PpmYear->itemText(0), "1970");
    EXPECT_EQ(box.PpmYear->itemText(99), "2069");
    EXPECT_EQ(box.PpmMonth->currentIndex(), -1);
    EXPECT_EQ(box.PpmDay->count(), 0);
    EXPECT_EQ(box.PpmHour->currentText(), "00");
    EXPECT_EQ(dialogs.shown.size(), 0);
}

TEST_F(DateTimeBoxTest, BadRangeIsReportedAndOpenHandlerCanChangeIt)
{
    DateTimeBox bad;
    bad.YearStart = bad.YearEnd = 2000;
    bad.show();
    EXPECT_EQ(bad.PpmYear->count(), 0);
    EXPECT_EQ(dialogs.last().message, "An internal error occurred. (DateTimeBox.Open).");

    DateTimeBox research;
    research.YearStart = 1904;
    research.YearEnd = 2010;
    QObject::connect(&research, &DateTimeBox::Open, [&] { research.YearEnd = 2026; });
    research.show();
    EXPECT_EQ(research.PpmYear->itemText(research.PpmYear->count() - 1), "2026");
}

TEST_F(DateTimeBoxTest, DayMenuFollowsMonthAndYear)
{
    box.show();
    const auto lastDay = [&] { return box.PpmDay->itemText(box.PpmDay->count() - 1); };
    box.PpmYear->setCurrentText("2000");
    EXPECT_EQ(box.PpmMonth->currentIndex(), 0); // choosing a year without a month picks January
    EXPECT_EQ(lastDay(), "31");
    box.PpmMonth->setCurrentIndex(1);
    EXPECT_EQ(lastDay(), "29");
    box.PpmYear->setCurrentText("2001");
    EXPECT_EQ(lastDay(), "28");
    box.PpmYear->setCurrentText("2004");
    EXPECT_EQ(lastDay(), "29");

    box.PpmMonth->setCurrentIndex(2);
    box.PpmDay->setCurrentIndex(30);  // March 31
    box.PpmMonth->setCurrentIndex(3); // April
    EXPECT_EQ(box.PpmDay->currentText(), "30");
    box.PpmDay->setCurrentIndex(14);
    box.PpmMonth->setCurrentIndex(1);
    EXPECT_EQ(box.PpmDay->currentText(), "15");
    box.PpmMonth->setCurrentIndex(0);
    box.PpmDay->setCurrentIndex(29);
    box.PpmYear->setCurrentText("2001");
    box.PpmMonth->setCurrentIndex(1);
    EXPECT_EQ(box.PpmDay->currentText(), "28");
}

TEST_F(DateTimeBoxTest, WritingDateRaisesNoChangeAndReadsBack)
{
    box.show();
    QSignalSpy change(&box, &DateTimeBox::Change);
    box.setDate(Date(2012, 2, 29, 17, 42, 33));
    EXPECT_EQ(change.count(), 0);
    EXPECT_EQ(box.Date().SQLDateTime(), "2012-02-29 17:42:00");

    box.PpmMinute->setCurrentIndex(5);
    EXPECT_EQ(change.count(), 1);

    box.setDate(Date(1950, 6, 1)); // outside the year range: no year shown, no failure
    EXPECT_EQ(box.PpmYear->currentIndex(), -1);
}

TEST_F(DateTimeBoxTest, DateWrittenBeforeTheBoxIsShownKeepsItsYear)
{
    // Owners write the value while they build their window, before anything is shown.
    QSignalSpy opened(&box, &DateTimeBox::Open);
    box.setDate(Date(2015, 6, 20, 14, 35));
    EXPECT_EQ(box.Date().SQLDateTime(), "2015-06-20 14:35:00");
    box.show();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(box.PpmYear->count(), 100);
    EXPECT_EQ(box.Date().SQLDateTime(), "2015-06-20 14:35:00");
}

TEST_F(DateTimeBoxTest, ModeEnablesParts)
{
    struct Case
    {
        int mode;
        bool date, time;
    };
    for (const Case c : {Case{0, false, true}, Case{1, true, false}, Case{2, true, true}, Case{7, true, true}}) {
        box.setMode(c.mode);
        EXPECT_EQ(box.PpmYear->isEnabled(), c.date) << c.mode;
        EXPECT_EQ(box.PpmDay->isEnabled(), c.date) << c.mode;
        EXPECT_EQ(box.PpmMinute->isEnabled(), c.time) << c.mode;
    }
}

TEST_F(DateTimeBoxTest, ChangeIsRaisedOncePerChangeOfAMenu)
{
    box.show();
    QSignalSpy change(&box, &DateTimeBox::Change);
    // A choice by keyboard, as the user makes it; returns the Change events it raised.
    const auto choose = [&](QComboBox* menu, Qt::Key key) {
        change.clear();
        menu->setFocus();
        QTest::keyClick(menu, key);
        return change.count();
    };
    // A year while no month is chosen: January is chosen too, and both raise Change.
    EXPECT_EQ(choose(box.PpmYear, Qt::Key_Down), 2);
    EXPECT_EQ(box.PpmMonth->currentIndex(), 0);
    EXPECT_EQ(box.PpmDay->currentIndex(), -1);
    // A month while no day is chosen: the day menu is rebuilt with nothing taken away.
    EXPECT_EQ(choose(box.PpmMonth, Qt::Key_Down), 1);
    EXPECT_EQ(choose(box.PpmDay, Qt::Key_Down), 1);
    // With a day chosen, the rebuilt day menu has it chosen again in code: one more Change.
    EXPECT_EQ(choose(box.PpmMonth, Qt::Key_Down), 2);
    EXPECT_EQ(box.PpmDay->currentText(), "1");
    EXPECT_EQ(choose(box.PpmYear, Qt::Key_Down), 2);
    EXPECT_EQ(choose(box.PpmMinute, Qt::Key_Down), 1);
}
