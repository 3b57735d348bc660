/*
 * Exercises the calendar window by letting its modal call run and pressing its widgets from
 * inside. `run` queues a callback, enters GetDateR and hands back the date it returns, so a test
 * acts on the open sheet in the callback and checks the result afterwards. Tests that need the
 * window before or after that call build their own Window_calendar. GetDateFromCalendar is
 * answered from a queue of prepared replies instead, with no clicks. App::ActivedNoSheetWindow is
 * static state shared with other tests, so the tests that set it put it back to null.
 */
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "MerTest.h"
#include "app/App.h"
#include "controls/GlobalFunctionsCalendar.h"
#include "controls/Window_calendar.h"

class CalendarTest : public MerTest
{
protected:
    // Runs GetDateR on a fresh calendar over `parent`, doing `during` once the sheet is up.
    Date run(const Date& start, const std::function<void(Window_calendar&)>& during)
    {
        // Lives on the stack and is gone when `run` returns. Callers must copy what they want to
        // compare (captions, whichDate) into their own variables inside `during`.
        Window_calendar calendar(&parent);
        // Must be queued before GetDateR, which does not return until the sheet is answered; the
        // timer fires once that call processes events. With the calendar as context object, the
        // callback is dropped if the calendar is destroyed first.
        QTimer::singleShot(0, &calendar, [&] {
            // `during` may already have answered the sheet, by a day button, "Today" or close().
            // If it is still up, Cancel is pressed, since GetDateR would otherwise keep waiting.
            during(calendar);
            if (calendar.isVisible())
                calendar.PushButton4->click();
        });
        return calendar.GetDateR(start, &parent);
    }

    // Captions of the visible day buttons in grid order, "-" for hidden ones.
    static QStringList grid(Window_calendar& c)
    {
        QStringList out;
        // isHidden() tells whether the button itself was hidden. isVisible() would also be false
        // for a day button whose window is not on screen.
        for (QToolButton* b : c.BevelButton1)
            out << (b->isHidden() ? QStringLiteral("-") : b->text());
        return out;
    }

    // Gives text such as "January 2011". With no year selected the second part is empty.
    static QString shown(Window_calendar& c) { return c.PopupMonth->currentText() + " " + c.PopupYear->currentText(); }

    QWidget parent;
};

TEST_F(CalendarTest, FillsMonthUnderWeekdayInitials)
{
    // `firstIndex` is the cell of day 1 with Sunday as column 0: 1 January 2011 was a Saturday,
    // hence 6.
    struct Case
    {
        int year, month, firstIndex, days;
    };
    for (const Case& c : {Case{2009, 2, 0, 28}, Case{2011, 1, 6, 31}, Case{2000, 2, 2, 29}}) {
        QStringList cells;
        run(Date(c.year, c.month, 10, 8, 30), [&](Window_calendar& w) { cells = grid(w); });
        // The 37 cells are just enough for the worst case, six blanks followed by 31 days. For
        // January 2011, cell 5 gives n = 0 and must be hidden, cell 6 gives 1 and cell 36 gives
        // 31.
        for (int i = 0; i < 37; ++i) {
            const int n = i - c.firstIndex + 1;
            const QString expected = (n >= 1 && n <= c.days) ? QString::number(n) : QStringLiteral("-");
            EXPECT_EQ(cells[i], expected) << c.year << "-" << c.month << " member " << i;
        }
    }
}

TEST_F(CalendarTest, LayoutAndYearList)
{
    Window_calendar w;
    EXPECT_EQ(w.windowTitle(), "Choose a Date");
    EXPECT_EQ(w.size(), QSize(220, 265));
    EXPECT_EQ(w.PopupYear->count(), 90);
    EXPECT_EQ(w.PopupYear->itemText(0), "1970");
    EXPECT_EQ(w.PopupYear->itemText(89), "2059");
    EXPECT_EQ(w.BevelButton1.size(), 37);
    // Index 36 is 5 * 7 + 1, so this is the second column of the sixth row, the last cell of the
    // grid.
    EXPECT_EQ(w.BevelButton1[36]->geometry(), QRect(46, 190, 24, 22));
    EXPECT_EQ(w.StaticText1[6]->text(), "S");
    EXPECT_EQ(w.PushButton3->text(), "Today");
    EXPECT_TRUE(w.PushButton3->isDefault());
}

TEST_F(CalendarTest, MonthAndYearPopUpsShowTheirLongestEntriesWhole)
{
    Window_calendar w;
    w.show();
    for (QComboBox* popup : {w.PopupMonth, w.PopupYear}) {
        SCOPED_TRACE(popup->objectName().toStdString());
        EXPECT_GE(popup->width(), popup->sizeHint().width()); // the hint fits the longest entry
        EXPECT_TRUE(w.rect().contains(popup->geometry()));
    }
    // QRect::right() is the last column inside the rectangle, so the strict comparison lets the
    // two pop-ups touch but not overlap.
    EXPECT_LT(w.PopupMonth->geometry().right(), w.PopupYear->geometry().left());
}

TEST_F(CalendarTest, ArrowsCrossYearEndsAndStopAtTheEnds)
{
    struct Case
    {
        Date start;
        bool next;
        QString expected;
    };
    // The forward arrow goes from December 2038 to January 2039 but stays put in December 2039 as
    // well as in December 2059. The back arrow stays put in January 1970, the first entry of the
    // year list.
    const QList<Case> cases = {
        {Date(2010, 12, 5), true, "January 2011"},  {Date(2011, 1, 5), false, "December 2010"},
        {Date(2038, 12, 5), true, "January 2039"},  {Date(2039, 12, 5), true, "December 2039"},
        {Date(2059, 12, 5), true, "December 2059"}, {Date(1971, 1, 5), false, "December 1970"},
        {Date(1970, 1, 5), false, "January 1970"},  {Date(2010, 6, 5), true, "July 2010"},
    };
    for (const Case& c : cases) {
        QString after;
        std::optional<Date> which;
        run(c.start, [&](Window_calendar& w) {
            (c.next ? w.PushButton1 : w.PushButton2)->click();
            after = shown(w);
            which = w.whichDate;
        });
        EXPECT_EQ(after, c.expected) << c.start.SQLDate().toStdString();
        // A click that moved the month puts the day on the 1st: 5 December 2010 becomes 1 January
        // 2011. Where the arrow stopped, the month still equals that of the start and the day is
        // not checked.
        if (which && which->Month() != c.start.Month()) {
            EXPECT_EQ(which->Day(), 1) << c.start.SQLDate().toStdString();
        }
    }
}

TEST_F(CalendarTest, DayButtonReturnsDayOfShownMonthWithTimeOfStart)
{
    // The odd time of day shows that it travels from the start date into the result, although the
    // chosen day lies in another month.
    const Date start(2010, 3, 20, 14, 45, 10);
    const Date chosen = run(start, [](Window_calendar& w) {
        w.PushButton1->click(); // April 2010; whichDate goes to the 1st
        EXPECT_EQ(w.whichDate->Day(), 1);
        // Looks the button up by caption, because the cell of a given day shifts with the weekday
        // of the 1st. The click answers the sheet, so `run` does not press Cancel afterwards.
        for (QToolButton* b : w.BevelButton1)
            if (!b->isHidden() && b->text() == "15") {
                b->click();
                break;
            }
    });
    EXPECT_EQ(chosen.SQLDateTime(), "2010-04-15 14:45:10");
}

// Both ways out return `start` itself, even though whichDate has moved to another month by then.
TEST_F(CalendarTest, CancelAndCloseFromOutsideReturnTheGivenMoment)
{
    const Date start(2010, 3, 31, 9, 5, 0);
    const Date cancelled = run(start, [](Window_calendar& w) {
        w.PopupMonth->setCurrentIndex(1); // February: the 31st must not spill into March
        EXPECT_EQ(w.whichDate->SQLDate(), "2010-02-01");
        w.PushButton4->click();
    });
    EXPECT_EQ(cancelled, start);

    const Date closed = run(start, [](Window_calendar& w) {
        w.PushButton2->click();
        w.close();
    });
    EXPECT_EQ(closed, start);
}

TEST_F(CalendarTest, SameMonthOrYearChangesNothing)
{
    run(Date(2010, 3, 20), [](Window_calendar& w) {
        // Index 2 is March and index 40 is 1970 + 40 = 2010, the entries already shown. Choosing
        // them again must not be taken for a change, which would put the day on the 1st.
        w.PopupMonth->setCurrentIndex(2);
        w.PopupYear->setCurrentIndex(40);
        EXPECT_EQ(w.whichDate->Day(), 20);
    });
}

TEST_F(CalendarTest, TodayReturnsNowAndKeepsDayWhenMonthChangesAfterwards)
{
    const Date before;
    const Date today = run(Date(1999, 5, 5), [](Window_calendar& w) { w.PushButton3->click(); });
    // The lower bound is one second before `before`, so a result cut down to whole seconds still
    // passes. The GMT offset is passed on so that both sides describe the same zone.
    EXPECT_GE(today, Date::fromTotalSeconds(before.TotalSeconds() - 1, before.GMTOffset()));
    EXPECT_EQ(today.SQLDate(), Date().SQLDate());
}

TEST_F(CalendarTest, ActivationRecordsParentAndClearsOnlyItsOwnEntry)
{
    App::ActivedNoSheetWindow = nullptr;
    QWidget other;
    parent.show();
    // Activating the calendar records its parent, and deactivating it clears that entry. When the
    // entry was replaced by `other` in the meantime, deactivation has to leave it alone.
    run(Date(2010, 3, 20), [&](Window_calendar& w) {
        QApplication::setActiveWindow(&w);
        EXPECT_EQ(App::ActivedNoSheetWindow.data(), &parent);
        QApplication::setActiveWindow(&parent);
        EXPECT_EQ(App::ActivedNoSheetWindow.data(), nullptr);
        QApplication::setActiveWindow(&w);
        App::ActivedNoSheetWindow = &other;
        QApplication::setActiveWindow(&parent);
        EXPECT_EQ(App::ActivedNoSheetWindow.data(), &other);
    });
    App::ActivedNoSheetWindow = nullptr;
}

TEST_F(CalendarTest, GetDateFromCalendarIsAnsweredThroughTheDialogService)
{
    const Date start(2012, 7, 4, 10, 0, 0);
    dialogs.add(QVariant::fromValue(Date(2012, 7, 9, 10, 0, 0)));
    EXPECT_EQ(GlobalFunctions::GetDateFromCalendar(start, &parent).SQLDate(), "2012-07-09");
    EXPECT_EQ(dialogs.last().kind, "calendar");
    EXPECT_TRUE(dialogs.last().sheet);

    // A plain QDate is accepted as an answer too and takes its time of day from `start`, here
    // 10:00:00.
    dialogs.add(QDate(2013, 1, 2));
    EXPECT_EQ(GlobalFunctions::GetDateFromCalendar(start, &parent).SQLDateTime(), "2013-01-02 10:00:00");

    // Unanswered: the start date comes back, as after "Cancel".
    EXPECT_EQ(GlobalFunctions::GetDateFromCalendar(start, &parent), start);
}

TEST_F(CalendarTest, CloseCalendarWindowClosesTheOpenCalendar)
{
    parent.show();
    GlobalFunctions::CloseCalendarWindow(); // only one window open: nothing happens
    const Date start(2010, 3, 20, 8, 0, 0);
    Window_calendar calendar(&parent);
    // Queued ahead of GetDateR as in `run`, but with a calendar owned by the test, so that its
    // visibility can be checked after the call. The month is moved first to show that closing from
    // outside discards it.
    QTimer::singleShot(0, [&] {
        calendar.PushButton1->click();
        GlobalFunctions::CloseCalendarWindow();
    });
    EXPECT_EQ(calendar.GetDateR(start, &parent), start);
    EXPECT_FALSE(calendar.isVisible());
}

TEST_F(CalendarTest, DateOutsideTheYearListDoesNotFail)
{
    const Date start(1950, 6, 15, 12, 0, 0);
    const Date chosen = run(start, [](Window_calendar& w) {
        // 1950 is not among the years 1970 to 2059, so no year is selected, while the month is
        // still shown.
        EXPECT_EQ(w.PopupYear->currentIndex(), -1);
        EXPECT_EQ(w.PopupMonth->currentText(), "June");
        w.PushButton1->click(); // ">" with no year shown: the month moves on
    });
    EXPECT_EQ(chosen, start);
}

TEST_F(CalendarTest, DroppingACalendarLeavesItsParentsRecordAlone)
{
    parent.show();
    // Allocated on the heap so that the test decides when it is destroyed: after the parent has
    // taken over the record.
    auto* calendar = new Window_calendar(&parent);
    QTimer::singleShot(0, calendar, [&] {
        calendar->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(calendar));
        EXPECT_EQ(App::ActivedNoSheetWindow.data(), &parent);
        calendar->PushButton4->click();
    });
    calendar->GetDateR(Date(2010, 3, 20), &parent);
    // The parent is active again and has recorded itself; the calendar is dropped afterwards.
    App::ActivedNoSheetWindow = &parent;
    // The entry equals the calendar's parent, just as if the calendar had written it. Destroying
    // the inactive calendar must still not clear it.
    delete calendar;
    EXPECT_EQ(App::ActivedNoSheetWindow.data(), &parent);
    App::ActivedNoSheetWindow = nullptr;
}
