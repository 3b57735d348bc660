/*
 * Runs the date range dialog against a diary database created in the support folder. `drive`
 * queues a callback that receives the open Window_DateRange and presses its buttons, and `show`
 * then opens the dialog; the callback must therefore be queued first. Replies for calendars and
 * message boxes opened from the dialog go into the same queue, from within the callback. The two
 * optional dates passed to `show` carry the range in and, on confirmation, out. The demo data
 * tests also look at the backup file and at the rows left in the database.
 */
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "MerTest.h"
#include "OldDiaryFiles.h"
#include "ReadFault.h"
#include "app/App.h"
#include "app/Window_main.h"
#include "controls/OKCancelControl.h"
#include "controls/Window_DateRange.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "platform/SqlDatabase.h"
#include "support/GlobalFunctions.h"

// Supplies a clean global state for each test, because the database and its paths are static
// members of GlobalFunctions and would otherwise carry over from one test to the next.
class DateRangeTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        GlobalFunctions::db.reset();
        GlobalFunctions::FPath.clear();
        GlobalFunctions::UserDefinedFilePath.clear();
        GlobalFunctions::DBBackFilePath.clear();
        GlobalFunctions::TurnOnModule = false;
        QDir().mkpath(supportPath());
    }
    void TearDown() override
    {
        // Reverses the order of SetUp: the database is released before the base fixture tears
        // down.
        GlobalFunctions::db.reset();
        MerTest::TearDown();
    }
    // Rows with Demo = 0 are the demo days and Demo = 1 marks other days, so `withDemoDays` adds
    // one of each. A failing ASSERT in here leaves this helper but not the test that called it.
    void openDiary(bool withDemoDays)
    {
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        if (withDemoDays) {
            ASSERT_TRUE(OldDiaryFiles::run(supportPath() + "/Merrowin.rsd",
                                           {"INSERT INTO Merdate (DatMerrowin, Demo) VALUES ('2010-01-01', 0)",
                                            "INSERT INTO Merdate (DatMerrowin, Demo) VALUES ('2010-01-02', 1)"}));
        }
    }
    // The callback itself is the queued answer. It runs while the dialog is open, so it can read
    // labels and press buttons before ShowDialog returns.
    void drive(const Window_DateRange::Driver& driver) { dialogs.add(QVariant::fromValue(driver)); }

    // Returns true when the dialog was confirmed with its action button. `demo` decides whether
    // the button for removing demo data is offered at all.
    static bool show(std::optional<Date>& start, std::optional<Date>& end, bool demo = true)
    {
        return Window_DateRange::ShowDialog(start, end, demo, "Remove", "Remove Data",
                                            "Click Remove to delete data in the following date range:");
    }
};

TEST_F(DateRangeTest, ConfirmingReturnsCopiesWithTheirTimeOfDay)
{
    openDiary(false);
    const Date first(2011, 3, 4, 10, 30, 0);
    const Date last(2011, 2, 1, 23, 0, 0); // before the start: returned as chosen
    std::optional<Date> start = first, end = last;
    drive([](Window_DateRange* w) {
        EXPECT_EQ(w->windowTitle(), "Remove Data");
        EXPECT_EQ(w->SttNote->text(), "Click Remove to delete data in the following date range:");
        // The label shows the day alone: the expected text is built without the 10:30 that the
        // variable carries and that must come back unchanged.
        EXPECT_EQ(w->SttStartDate->text(), Date(2011, 3, 4).LongDate());
        EXPECT_EQ(w->OKCancelButtons->ActionButtonText(), "Remove");
        EXPECT_TRUE(w->OKCancelButtons->ActionButtonEnabled());
        EXPECT_FALSE(w->PtnRemoveDemo->isEnabled()); // no sample days in the diary
        EXPECT_FALSE(w->PtnRemoveDemo->isHidden());
        w->OKCancelButtons->rightButton()->click();
    });
    EXPECT_TRUE(show(start, end));
    EXPECT_EQ(start->SQLDateTime(), "2011-03-04 10:30:00");
    EXPECT_EQ(end->SQLDateTime(), "2011-02-01 23:00:00");
}

TEST_F(DateRangeTest, CancelOrCloseLeavesTheVariablesAlone)
{
    openDiary(false);
    // `end` starts empty and has to stay empty: whatever day the dialog shows for it is written
    // back on confirmation, not on Cancel or close.
    std::optional<Date> start = Date(2011, 3, 4), end;
    drive([](Window_DateRange* w) { w->OKCancelButtons->leftButton()->click(); });
    EXPECT_FALSE(show(start, end, false));
    EXPECT_EQ(start->SQLDate(), "2011-03-04");
    EXPECT_FALSE(end.has_value());

    drive([](Window_DateRange* w) {
        // Without the demo option the button is hidden. With the option but no demo days in the
        // diary it is visible and disabled, as the test above shows.
        EXPECT_TRUE(w->PtnRemoveDemo->isHidden());
        w->close();
    });
    EXPECT_FALSE(show(start, end, false));
    EXPECT_FALSE(end.has_value());
}

TEST_F(DateRangeTest, CalendarButtonsChangeOneDayEachAndCancelKeepsIt)
{
    openDiary(false);
    std::optional<Date> start = Date(2011, 3, 4, 8, 0, 0), end = Date(2011, 3, 10, 8, 0, 0);
    drive([this](Window_DateRange* w) {
        // The reply has to be queued before the click, because the click opens the calendar and
        // handles its answer before it returns. A QDate replaces the day and keeps the 08:00:00 of
        // the start.
        dialogs.add(QDate(2011, 1, 15)); // the start calendar's answer
        w->PbnCalFrom->click();
        EXPECT_FALSE(App::ActiveChangeException);
        EXPECT_EQ(w->SttStartDate->text(), Date(2011, 1, 15).LongDate());
        w->PbnCalTo->click(); // unanswered calendar: as after "Cancel"
        EXPECT_EQ(w->SttEndDate->text(), Date(2011, 3, 10).LongDate());
        w->OKCancelButtons->rightButton()->click();
    });
    EXPECT_TRUE(show(start, end));
    EXPECT_EQ(start->SQLDateTime(), "2011-01-15 08:00:00");
    EXPECT_EQ(end->SQLDateTime(), "2011-03-10 08:00:00");
}

TEST_F(DateRangeTest, DemoDaysAreRemovedAfterTheBackupAndTheDialogCloses)
{
    openDiary(true);
    std::optional<Date> start = Date(2011, 3, 4), end = Date(2011, 3, 5);
    drive([this](Window_DateRange* w) {
        ASSERT_TRUE(w->PtnRemoveDemo->isEnabled());
        // Declining comes first, to show that the question alone neither copies nor deletes
        // anything. The same button is then pressed again and confirmed.
        dialogs.add(QStringLiteral("No"));
        w->PtnRemoveDemo->click();
        EXPECT_EQ(dialogs.last().message,
                  "Your database may include a month of demo data. Would you like to delete it?");
        EXPECT_EQ(dialogs.last().title, "Clear demo data");
        EXPECT_FALSE(QFile::exists(supportPath() + "/Merrowin.backup"));

        dialogs.add(QStringLiteral("Yes"));
        w->PtnRemoveDemo->click();
        EXPECT_EQ(dialogs.last().message, "Demo data is removed successfully.");
        EXPECT_TRUE(QFile::exists(supportPath() + "/Merrowin.backup"));
    });
    // The callback presses neither Cancel nor the action button, and the call reports false with
    // the start date unchanged: removing demo data does not count as confirming a range.
    EXPECT_FALSE(show(start, end));
    EXPECT_EQ(start->SQLDate(), "2011-03-04");
    const SqlHelpers::Exists demo = GlobalFunctions::db->SqlIsExisted("SELECT * FROM Merdate WHERE demo=0");
    ASSERT_TRUE(demo.ok());
    EXPECT_FALSE(demo.value());
}

// Sample days that could not be counted are not taken for none: nothing is removed, no backup
// copy is made, and one box says why.
TEST_F(DateRangeTest, DemoDaysThatCannotBeCountedAreNotRemoved)
{
    openDiary(true);
    const QString file = supportPath() + "/Merrowin.rsd";
    const QString demo = "SELECT count(*) FROM Merdate WHERE demo = 0";
    std::optional<Date> start = Date(2011, 3, 4), end = Date(2011, 3, 5);
    QString days;
    {
        // Reads the number of demo days straight from the file. The inner block closes this
        // connection before the dialog works on the same database.
        SqlDatabase conn(file);
        ASSERT_TRUE(conn.Connect());
        auto rs = conn.SQLSelect(demo);
        ASSERT_TRUE(rs && !rs->IsEOF());
        // Columns are counted from 1 here, so this is the single count(*) column.
        days = rs->IdxField(1).StringValue();
    }
    // With no demo days to begin with, the comparison of counts at the end would prove nothing.
    ASSERT_NE(days, "0");
    drive([&](Window_DateRange* w) {
        ASSERT_TRUE(w->PtnRemoveDemo->isEnabled());
        // Emptied so that the count below covers just two boxes: the question and the one that
        // reports the failure.
        dialogs.shown.clear();
        dialogs.add(QStringLiteral("Yes"));
        // Set up after the button was seen enabled, as that state depends on the demo days too,
        // and before the click that has to meet the fault. happened() confirms that the refused
        // read really took place.
        const ReadFault refused("Merdate", "Demo");
        w->PtnRemoveDemo->click();
        EXPECT_TRUE(refused.happened());
        ASSERT_EQ(dialogs.shown.size(), 2);
        EXPECT_EQ(dialogs.last().message, "The demo data was not removed.");
        w->OKCancelButtons->leftButton()->click();
    });
    show(start, end);
    EXPECT_FALSE(QFile::exists(supportPath() + "/Merrowin.backup"));
    SqlDatabase conn(file);
    ASSERT_TRUE(conn.Connect());
    auto rs = conn.SQLSelect(demo);
    ASSERT_TRUE(rs && !rs->IsEOF());
    EXPECT_EQ(rs->IdxField(1).StringValue(), days);
}

TEST_F(DateRangeTest, FailedRemovalIsReported)
{
    openDiary(true);
    // Takes the demo day away again, so that the removal finds nothing to delete.
    ASSERT_TRUE(OldDiaryFiles::run(supportPath() + "/Merrowin.rsd", {"DELETE FROM Merdate WHERE Demo = 0"}));
    std::optional<Date> start = Date(2011, 3, 4), end = Date(2011, 3, 5);
    drive([this](Window_DateRange* w) {
        // A diary without demo days leaves the button disabled, and click() on a disabled button
        // does nothing. It is enabled by hand to reach the failure message.
        w->PtnRemoveDemo->setEnabled(true);
        dialogs.add(QStringLiteral("Yes"));
        w->PtnRemoveDemo->click();
        EXPECT_EQ(dialogs.last().message, "Failed to remove demo data.\nThis function can only remove demo data if "
                                          "you started use Merrowin from version 3.0 and above.");
    });
    EXPECT_FALSE(show(start, end));
}

TEST_F(DateRangeTest, MissingDaysFallBackToTheMainWindowsShownDay)
{
    openDiary(false);
    auto* main = new Window_main;
    // Closing must not delete the window, because the test deletes it itself at the end.
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    main->d = Date(2012, 5, 6, 7, 8, 9);
    std::optional<Date> start, end;
    dialogs.add(true); // the action button
    EXPECT_TRUE(show(start, end));
    ASSERT_TRUE(start && end);
    EXPECT_EQ(*start, main->d);
    EXPECT_EQ(*end, main->d);
    delete main;
}

TEST_F(DateRangeTest, TextsFitTheirLabelsAt96Dpi)
{
    // Text widths measured below hold for this resolution: fonts given in points grow with the
    // logical DPI, while the widgets have sizes in pixels.
    ASSERT_EQ(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), 96);
    openDiary(false);
    // The longest long date: the longest weekday and month names with a two-digit day.
    const Date longest(2023, 9, 27);
    ASSERT_EQ(longest.LongDate(), "Wednesday, September 27, 2023");
    const auto fits = [](const QWidget* w, const QString& text) {
        // For push buttons 8 pixels are taken off the width to leave room for the frame, so a
        // button 80 wide has 72 for its text. Labels offer their contents rectangle.
        const int room = qobject_cast<const QPushButton*>(w) ? w->width() - 8 : w->contentsRect().width();
        EXPECT_LE(w->fontMetrics().horizontalAdvance(text), room)
            << w->objectName().toStdString() << ": " << text.toStdString();
        EXPECT_LE(w->fontMetrics().height(), w->height()) << w->objectName().toStdString();
    };
    // The texts of three uses of the dialog. The labels have to hold the longest of them, so the
    // fit is checked with each set.
    const struct
    {
        const char* title;
        const char* action;
        const char* note;
    } callers[] = {
        {"Remove Data", "Remove", "Click Remove to delete data in the following date range:"},
        {"Export PDF", "Export", "Click Export to generate a PDF for the following date range:"},
        {"Print Report", "Print", "Click Print to print data for the following date range:"},
    };
    for (const auto& c : callers) {
        std::optional<Date> start = longest, end = longest;
        drive([&](Window_DateRange* w) {
            fits(w->SttNote, w->SttNote->text());
            fits(w->SttStartDate, w->SttStartDate->text());
            fits(w->SttEndDate, w->SttEndDate->text());
            fits(w->StaticText2, w->StaticText2->text());
            fits(w->PbnCalFrom, w->PbnCalFrom->text());
            fits(w->PtnRemoveDemo, w->PtnRemoveDemo->text());
            w->close();
        });
        Window_DateRange::ShowDialog(start, end, true, c.action, c.title, c.note);
    }
}
