/*
 * Clicks the segments of the date bar and checks which days the window ends up on and what it
 * tells the user. On the report page the bar moves the two ends of a date range, which settle on
 * recorded days and must not cross. On the record pages it moves the one shown day, recorded or
 * not but never into the future, and an edited day is stored before the window leaves it. The
 * calendar takes its date from the queue of dialog answers; with none queued it counts as
 * cancelled.
 */
#include "MalformedDayDiary.h"
#include "RecordFixture.h"

#include "controls/ClickableSlider.h"
#include "controls/TextAreaUndoable.h"

#include <QStackedWidget>

namespace {

class Window_mainNavigationTest : public RecordTest
{
protected:
    void SetUp() override
    {
        RecordTest::SetUp();
        // The gaps between the four days matter: they let a test pick days without data inside the
        // range and recorded days outside it.
        for (const char* day : {"2009-05-01", "2009-05-05", "2009-05-09", "2009-05-15"})
            addDay(day);
        open();
        window->show();
    }
    static QDate may(int day) { return QDate(2009, 5, day); }
    static Date dateOf(QDate day) { return Date(day.year(), day.month(), day.day(), 12); }
    // Sets up a range without going through the bar. The dates and the bar's two texts are stored
    // apart, so both are set; otherwise a move that changes nothing would be checked against texts
    // left by the case before.
    void showReport(QDate first, QDate last)
    {
        window->MerPanel->setCurrentIndex(2);
        window->reportDateStart = dateOf(first);
        window->reportDateEnd = dateOf(last);
        window->SubBar->setFromDateText(dateOf(first).LongDate());
        window->SubBar->setToDateText(dateOf(last).LongDate());
    }
    QDate start() const { return window->reportDateStart.toQDate(); }
    QDate end() const { return window->reportDateEnd.toQDate(); }
};

// Each case starts from its own range, makes one click and names the range and the message
// expected after it.
TEST_F(Window_mainNavigationTest, TheReportRangeMovesOverRecordedDays)
{
    const QString noData = "There is no data to review if you set the date to ";
    // Told when the picked day has no entry. A start date then looks forward and an end date
    // backward: 3 May as the start gives 5 May, and 7 May as the end gives 5 May too.
    const QString unavailable = "Data for the date you selected is unavailable.";
    // The start has met the end of the range, and moving on would cross it; leftFirst below is the
    // same for the end going back.
    const QString rightFirst =
        "You have reached the last day in the date range you set. Please change the date on the right first.";
    const QString leftFirst =
        "You have reached the last day in the date range you set. Please change the date on the left first.";
    // In the two ItemsGroup items segment 0 is back, 1 the calendar and 2 next. The pair beside
    // them is mirrored: FromToday has the calendar at 0 and today at 1, ToToday has today at 0 and
    // the calendar at 1.
    const struct
    {
        const char* name;
        QDate first, last;
        const char* item;
        int segment;
        QDate calendar; // the day picked; none cancels the calendar
        // A recorded day picked beyond the other end takes that end along: start 15 May on the
        // range 1 to 9 May gives 15 to 15. A day without data does not: for 12 May the next
        // recorded day, the 15th, lies after the end, so the range stays.
        QDate newFirst, newLast;
        QString message;
    } cases[] = {
        {"from back", may(5), may(9), "FromItemsGroup", 0, {}, may(1), may(9), ""},
        {"from back at the first day",
         may(1),
         may(9),
         "FromItemsGroup",
         0,
         {},
         may(1),
         may(9),
         "You are already viewing the first record."},
        {"from next", may(5), may(9), "FromItemsGroup", 2, {}, may(9), may(9), ""},
        {"from next past the last day", may(9), may(9), "FromItemsGroup", 2, {}, may(9), may(9), rightFirst},
        {"from calendar on a day without data", may(1), may(9), "FromItemsGroup", 1, may(3), may(5), may(9),
         unavailable},
        {"from calendar after the last day", may(1), may(9), "FromToday", 0, may(15), may(15), may(15), ""},
        {"from calendar after the last day, not recorded", may(1), may(9), "FromToday", 0, may(12), may(1), may(9),
         unavailable},
        {"from calendar after every recorded day", may(1), may(9), "FromItemsGroup", 1, may(20), may(1), may(9),
         noData + dateOf(may(20)).ShortDate() + "."},
        {"from calendar cancelled", may(1), may(9), "FromItemsGroup", 1, {}, may(1), may(9), ""},
        {"from today", may(1), may(9), "FromToday", 1, {}, may(1), may(9), noData + Date().ShortDate() + "."},
        {"to back", may(1), may(9), "ToItemsGroup", 0, {}, may(1), may(5), ""},
        {"to back before the first day", may(9), may(9), "ToItemsGroup", 0, {}, may(9), may(9), leftFirst},
        {"to back at the first recorded day",
         may(1),
         may(1),
         "ToItemsGroup",
         0,
         {},
         may(1),
         may(1),
         "You are already viewing the first record."},
        {"to next", may(1), may(5), "ToItemsGroup", 2, {}, may(1), may(9), ""},
        {"to next at the last recorded day",
         may(1),
         may(15),
         "ToItemsGroup",
         2,
         {},
         may(1),
         may(15),
         "You are already viewing the last record."},
        {"to calendar on a day without data", may(1), may(15), "ToItemsGroup", 1, may(7), may(1), may(5), unavailable},
        {"to calendar before the first day", may(9), may(15), "ToToday", 1, may(5), may(5), may(5), ""},
        {"to calendar cancelled", may(1), may(9), "ToToday", 1, {}, may(1), may(9), ""},
        {"to today", may(1), may(9), "ToToday", 0, {}, may(1), may(15), unavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showReport(c.first, c.last);
        if (c.calendar.isValid())
            dialogs.add(c.calendar);
        // The list of shown dialogs grows over the cases, so only entries from this index on
        // belong to the click below.
        const qsizetype shown = dialogs.shown.size();
        clickBar(c.item, c.segment);
        EXPECT_EQ(start(), c.newFirst);
        EXPECT_EQ(end(), c.newLast);
        EXPECT_EQ(window->SubBar->FromDateText(), dateOf(c.newFirst).LongDate());
        EXPECT_EQ(window->SubBar->ToDateText(), dateOf(c.newLast).LongDate());
        // Other kinds of dialog are passed over, and the whole list is compared, so a second
        // message fails the case as much as a missing one.
        QStringList told;
        for (qsizetype i = shown; i < dialogs.shown.size(); ++i)
            if (dialogs.shown.at(i).kind == "message")
                told << dialogs.shown.at(i).message;
        EXPECT_EQ(told, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (QString(c.item).startsWith("To") && c.newLast != c.last) {
            EXPECT_EQ(window->d.toQDate(), c.newLast); // the record pages follow the range's end
        }
    }
}

// The report page's moves over a diary with rows whose stored day is no day: each move lands on
// a good day as if the bad rows were not there, and none of them is told or read as another day.
TEST_F(Window_mainNavigationTest, TheReportRangeMovesOverGoodDaysOnly)
{
    // The diary is replaced under the fixture, so the window from SetUp() is closed first and a
    // new one opened on the new content.
    closeWindow();
    exec({"DELETE FROM Merdate"});
    ASSERT_TRUE(MalformedDayDiary::write(dbFile()));
    open();
    window->show();
    // The good days in date order. The walk below steps through these five, so it depends on what
    // MalformedDayDiary writes.
    const QDate feb29(2024, 2, 29), mar1(2024, 3, 1), jan5(2026, 1, 5), nov3(2026, 11, 3), nov30(2026, 11, 30);
    const QString rightFirst =
        "You have reached the last day in the date range you set. Please change the date on the right first.";
    const QString firstRecord = "You are already viewing the first record.";
    const QString unavailable = "Data for the date you selected is unavailable.";
    // The range is set once only. Each step goes on from where the one before ended, so steps
    // cannot be reordered or left out.
    showReport(feb29, feb29);
    // Four runs: the end goes forward to the last day, the start follows it, the start goes back,
    // then the end goes back. Each run closes with a click that has nowhere to go and must tell
    // so. Two clicks on today finish the walk: the end falls back to 30 November, the last good
    // day, and the start stays.
    const struct
    {
        const char* item;
        int segment;
        QDate newFirst, newLast;
        QString message;
    } walk[] = {
        {"ToItemsGroup", 2, feb29, mar1, ""},
        {"ToItemsGroup", 2, feb29, jan5, ""},
        {"ToItemsGroup", 2, feb29, nov3, ""},
        {"ToItemsGroup", 2, feb29, nov30, ""},
        {"ToItemsGroup", 2, feb29, nov30, "You are already viewing the last record."},
        {"FromItemsGroup", 2, mar1, nov30, ""},
        {"FromItemsGroup", 2, jan5, nov30, ""},
        {"FromItemsGroup", 2, nov3, nov30, ""},
        {"FromItemsGroup", 2, nov30, nov30, ""},
        {"FromItemsGroup", 2, nov30, nov30, rightFirst},
        {"FromItemsGroup", 0, nov3, nov30, ""},
        {"FromItemsGroup", 0, jan5, nov30, ""},
        {"FromItemsGroup", 0, mar1, nov30, ""},
        {"FromItemsGroup", 0, feb29, nov30, ""},
        {"FromItemsGroup", 0, feb29, nov30, firstRecord},
        {"ToItemsGroup", 0, feb29, nov3, ""},
        {"ToItemsGroup", 0, feb29, jan5, ""},
        {"ToItemsGroup", 0, feb29, mar1, ""},
        {"ToItemsGroup", 0, feb29, feb29, ""},
        {"ToItemsGroup", 0, feb29, feb29, firstRecord},
        {"ToToday", 0, feb29, nov30, unavailable},
        {"FromToday", 1, feb29, nov30, "There is no data to review if you set the date to " + Date().ShortDate() + "."},
    };
    for (const auto& step : walk) {
        SCOPED_TRACE(QString("%1 %2 to %3..%4")
                         .arg(step.item)
                         .arg(step.segment)
                         .arg(step.newFirst.toString(Qt::ISODate), step.newLast.toString(Qt::ISODate))
                         .toStdString());
        dialogs.shown.clear();
        clickBar(step.item, step.segment);
        EXPECT_EQ(start(), step.newFirst);
        EXPECT_EQ(end(), step.newLast);
        QStringList told;
        // A failed assertion is listed by its title. No step expects that text, so an assertion
        // raised by a bad row fails the step.
        for (const Dialogs::Shown& s : dialogs.shown)
            told << (s.title == "Failed Assert" ? s.title : s.message);
        EXPECT_EQ(told, step.message.isEmpty() ? QStringList() : QStringList{step.message});
    }
}

TEST_F(Window_mainNavigationTest, TheRecordPagesMoveDayByDayAndSaveFirst)
{
    const Date today;
    // Back goes to any calendar day, recorded or not.
    clickBar("FromItemsGroup", 0);
    Date yesterday = today;
    yesterday.setDay(today.Day() - 1);
    EXPECT_EQ(window->editDate.SQLDate(), yesterday.SQLDate());
    // The day being edited and the day the window is on are two values and must move together.
    EXPECT_EQ(window->d.SQLDate(), yesterday.SQLDate());
    clickBar("FromToday", 1); // Today
    EXPECT_EQ(window->d.SQLDate(), today.SQLDate());

    // Next from today refuses before anything is saved.
    QTest::mouseClick(window->Slider_feel11, Qt::LeftButton, {}, QPoint(100, 8));
    clickBar("FromItemsGroup", 2);
    EXPECT_EQ(dialogs.last().message, "Data cannot be recorded for future days.");
    EXPECT_TRUE(window->IsChange);
    // The refusal comes before the save, so today still has no row and the edit stays pending.
    EXPECT_EQ(value("SELECT count(*) FROM Merdate WHERE DatMerrowin = ?", {today.SQLDate()}), "0");

    // The calendar on the shown day, or cancelled, saves nothing and moves nothing.
    dialogs.add(today.toQDate());
    // The queued date answers the first click; the second finds no answer and counts as cancelled;
    // the third asks for today, which is already shown.
    clickBar("FromToday", 0);
    clickBar("FromToday", 0);
    clickBar("FromToday", 1);
    EXPECT_TRUE(window->IsChange);

    // A future day picked in the calendar: the edited day is saved, the shown day stays.
    dialogs.add(today.toQDate().addDays(3));
    clickBar("FromItemsGroup", 1);
    EXPECT_EQ(dialogs.last().message, "Data cannot be recorded for future days.");
    EXPECT_FALSE(window->IsChange);
    // Unlike Next above, the calendar saves the edited day before the picked date is checked, so
    // the row exists although the move was refused.
    EXPECT_EQ(value("SELECT count(*) FROM Merdate WHERE DatMerrowin = ?", {today.SQLDate()}), "1");
    EXPECT_EQ(window->SubBar->FromDateText(), today.LongDate());

    // The notes page moves like the core data page.
    clickBar("RecordSwitchGroup", 1);
    QTest::keyClicks(window->NotesPage().EdfNote, "a note");
    dialogs.add(may(9));
    clickBar("FromItemsGroup", 1);
    // The move keeps the notes page in front instead of going back to the core data page.
    EXPECT_EQ(window->MerPanel->currentIndex(), 5);
    EXPECT_EQ(window->SubBar->FromDateText(), dateOf(may(9)).LongDate());
    // 9 May has no note, so an empty field shows that the new day was loaded, while the typed note
    // was stored under the day that was left.
    EXPECT_EQ(window->NotesPage().EdfNote->toPlainText(), "");
    EXPECT_EQ(value("SELECT TxtNotes FROM Merdate WHERE DatMerrowin = ?", {today.SQLDate()}), "a note");
}

} // namespace
