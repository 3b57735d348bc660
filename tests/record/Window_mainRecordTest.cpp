/*
 * Drives the record pages of the main window by synthesized mouse and key events and by menu
 * commands, then compares what the window shows with what the diary file holds. A test readies the
 * diary with SQL, opens the window on it, acts through the fixture's helpers and reads both sides
 * back. Dialogs take their answers from a queue that must be filled before the click that opens
 * them, and what was shown collects in a list that tests clear to judge a single step. An edited
 * day is saved when the user leaves it, so changing the day, switching the page or closing is how
 * a save is brought about, and IsChange tells whether an edit is still pending. Triggers that
 * raise an error stand for a diary that refuses a write.
 */
#include "HeldUntilBusy.h"
#include "MalformedDayDiary.h"
#include "ReadFault.h"
#include "RecordFixture.h"
#include "ScopedLocale.h"
#include "ShownText.h"

#include "app/MenuBar_main.h"
#include "controls/ClickableSlider.h"
#include "controls/CoreDateTitleBack.h"
#include "controls/GradientButton.h"
#include "controls/OKCancelControl.h"
#include "controls/TextAreaUndoable.h"
#include "controls/Window_DateRange.h"
#include "database/MerCoreDefine.h"
#include "database/MerPlanData.h"
#include "record/NotesPlanBox.h"
#include "record/OptionItem.h"
#include "record/RateArrow.h"
#include "record/RowListWidget.h"
#include "record/UpDownArrows.h"
#include "record/Window_custom.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

namespace {

// Holds quotes, markup, an ampersand, a line break and letters beyond ASCII, so a step that parsed
// the note as rich text or narrowed its characters would change it and fail the comparison.
const QString kNotes =
    QStringLiteral("He said \"fine, thanks\" <b>not bold</b> & more,\nsecond line: Grüße, naïve, 日記");

class Window_mainRecordTest : public RecordTest
{
protected:
    // Returns the first item with this caption that is not hidden within the window, or null if
    // there is none. Visibility is asked relative to the window, so items are found even if the
    // window itself is not on screen.
    OptionItem* row(const QString& caption) const
    {
        for (OptionItem* r : window->ccOptionItem)
            if (r->Caption() == caption && r->isVisibleTo(window))
                return r;
        return nullptr;
    }
    // Clicks a slider at the point that stands for the value.
    void clickSlider(ClickableSlider* s, int value)
    {
        // The cast keeps the division from dropping the fraction. On a slider from 0 to 10 that is
        // 200 pixels wide, the value 7 gives a share of 0.7 and a click at x = int(140.5) = 140.
        // The slider's range must not be empty.
        const double share = double(value - s->minimum()) / (s->maximum() - s->minimum());
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(int(share * s->width() + 0.5), s->height() / 2));
    }
    // Clicks close to the left edge of the check box, half way down. A failed ASSERT ends only
    // this helper and not the calling test, so the steps after it still run.
    void check(const QString& caption)
    {
        OptionItem* r = row(caption);
        ASSERT_TRUE(r) << caption.toStdString();
        QTest::mouseClick(r->CheckItem, Qt::LeftButton, {}, QPoint(6, r->CheckItem->height() / 2));
    }
    // The rating is queued before the click because the click opens the rating dialog and returns
    // only when that dialog has been answered.
    void rate(const QString& caption, int rating)
    {
        OptionItem* r = row(caption);
        ASSERT_TRUE(r) << caption.toStdString();
        dialogs.add(rating);
        QTest::mouseClick(r->ArrowItem, Qt::LeftButton, {}, QPoint(5, 5));
    }
    // Types the text key by key, letters beyond ASCII included.
    void typeNotes(const QString& text)
    {
        // Goes through the text by UTF-16 unit. The letters of kNotes take one unit each; a
        // character outside the Basic Multilingual Plane would arrive as two separate key events.
        for (const QChar c : text) {
            if (c == '\n')
                QTest::keyClick(window->NotesPage().EdfNote, Qt::Key_Return);
            else
                QTest::sendKeyEvent(QTest::Click, window->NotesPage().EdfNote, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }
    void menu(const char* item) { MenuBar_main::instance()->item(QLatin1String(item))->trigger(); }
    QString shownDay() const { return window->SubBar->FromDateText(); }
    // Gives the caption of the first selected segment, or an empty string if none is selected,
    // which then fails a comparison with a page's caption.
    QString selectedSwitch() const
    {
        auto item = window->SubBar->FindItem("RecordSwitchGroup");
        for (const auto& seg : item->SegmentView)
            if (seg->Selected)
                return seg->Caption;
        return {};
    }
    // Adds an item to a group through the title bar's "Custom..." button and the dialog.
    void addItem(int bar, const QString& caption)
    {
        // The driver is queued first and runs when the click at the end opens the dialog. It adds
        // a row, types the caption into its cell and confirms with OK. The caption is captured by
        // value, so the stored driver does not depend on the argument.
        dialogs.add(QVariant::fromValue(Window_custom::Driver([caption](Window_custom* w) {
            w->show();
            QTest::mouseClick(w->TBAdd, Qt::LeftButton, {}, QPoint(10, 10));
            typeInCell(w->ItemList, caption);
            QTest::mouseClick(w->OKButton, Qt::LeftButton);
        })));
        // The bar is the index of the group's title; the click lands 60 pixels in from its right
        // edge, where the button is drawn, so a change in the title's layout can make it miss.
        CoreDateTitleBack* back = window->GroupTitleBack[bar];
        QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(back->width() - 60, 12));
    }
    void addGoal(NotesPlanBox* box, const QString& goal)
    {
        // The Add button leaves a cell open for typing, so the goal must be typed straight after
        // the click. Goals are stored in the order of these calls, counting from 0.
        QTest::mouseClick(box->TBAdd, Qt::LeftButton, {}, QPoint(10, 10));
        typeInCell(box->GoalsList, goal);
    }
};

// Records two days, a custom item, the plan and two goals in one run, with no explicit save, then
// checks after a restart first the stored rows and then the page built from them.
TEST_F(Window_mainRecordTest, ADayRecordedOnThePageIsThereAfterARestart)
{
    open();
    window->show();
    const Date today;
    Date yesterday = today;
    yesterday.setDay(today.Day() - 1);

    // The sliders' names do not tell what they set. The stored row below does: 11 ends up in
    // intFelt, 1111 in IntThingsWent, 111 in IntSleepQuality and 1211 in IntExercise.
    clickSlider(window->Slider_feel11, 7);
    clickSlider(window->Slider_feel1111, 4);
    clickSlider(window->Slider_feel111, 9);
    clickSlider(window->Slider_feel1211, 30);
    // The click need not land on exactly 30, so the value the slider really took is kept for the
    // comparison with the stored row. It must not be negative, since -1 is what a day with no
    // exercise entered stores.
    const int exercise = window->Slider_feel1211->value();
    ASSERT_GE(exercise, 0);
    // Typed with a decimal comma, but stored and shown again as 7.5.
    QTest::keyClicks(window->EditField1, "7,5");
    QTest::mouseClick(window->RadioButton1, Qt::LeftButton);
    check("Exercise");
    rate("Healthy Meals", 7);
    EXPECT_TRUE(window->IsChange);

    clickBar("RecordSwitchGroup", 1); // "Notes": the day is saved on the way
    ASSERT_EQ(window->MerPanel->currentIndex(), 5);
    typeNotes(kNotes);
    ASSERT_EQ(window->NotesPage().EdfNote->toPlainText(), kNotes);

    // Leaving today also saves the note just typed, which was not yet there when the switch to
    // Notes saved the day.
    clickBar("FromItemsGroup", 0); // the day before
    EXPECT_EQ(shownDay(), yesterday.LongDate());
    clickBar("RecordSwitchGroup", 0);
    clickSlider(window->Slider_feel11, 3);
    addItem(0, "Yoga");
    check("Yoga");

    menu("ViewPlan");
    QTest::keyClicks(window->PlanPage().EditField5, "Walk every day");
    menu("ViewRecord");
    clickBar("RecordSwitchGroup", 1);
    addGoal(window->NotesPage().ShortPlan, "Sleep by eleven");
    addGoal(window->NotesPage().ShortPlan, "Run 5k");

    restart();
    window->show();
    // Yesterday got only a mood and an item, so its row shows what untouched fields store: 0 for
    // the two other ratings, no sleep hours, -1 for exercise and 3 for medications.
    EXPECT_EQ(rows("SELECT DatMerrowin, intFelt, IntThingsWent, IntSleepQuality, IntSleepHours, IntExercise, "
                   "intmedications, demo FROM Merdate ORDER BY 1"),
              (QStringList{yesterday.SQLDate() + "|3|0|0||-1|3|1",
                           today.SQLDate() + QString("|7|4|9|7.5|%1|1|1").arg(exercise)}));
    EXPECT_EQ(value("SELECT TxtNotes FROM Merdate WHERE DatMerrowin = ?", {today.SQLDate()}), kNotes);
    // An item that is only checked is stored with the value 0 and a rated one with its rating, so
    // the 0 of Yoga and Exercise means checked without a rating. An item left alone has no row.
    EXPECT_EQ(rows("SELECT NoteDate, Caption, ItemValue FROM RecordItem JOIN RecordItemDefine ON ItemID = ID ORDER BY "
                   "1, 2"),
              (QStringList{yesterday.SQLDate() + "|Yoga|0", today.SQLDate() + "|Exercise|0",
                           today.SQLDate() + "|Healthy Meals|7"}));
    EXPECT_EQ(value("SELECT StayWell FROM MerPlanData"), "Walk every day");
    EXPECT_EQ(rows("SELECT goals_content, goals_order, goals_type FROM goals ORDER BY goals_order"),
              (QStringList{"Sleep by eleven|0|1", "Run 5k|1|1"}));

    // And the page shows it all again.
    EXPECT_EQ(shownDay(), today.LongDate());
    EXPECT_EQ(window->Slider_feel11->value(), 7);
    EXPECT_EQ(window->EditField1->text(), "7.5");
    EXPECT_TRUE(window->RadioButton1->isChecked());
    EXPECT_EQ(window->NotesPage().EdfNote->toPlainText(), kNotes);
    EXPECT_TRUE(row("Exercise")->Checked());
    EXPECT_EQ(row("Healthy Meals")->Value(), 7);
    EXPECT_FALSE(window->IsChange);
    EXPECT_EQ(window->PlanPage().EditField5->toPlainText(), "Walk every day");
    clickBar("FromItemsGroup", 0);
    EXPECT_TRUE(row("Yoga")->Checked());
    EXPECT_EQ(window->Slider_feel11->value(), 3);
}

// A save writes the day's row and its item rows, and must store both or neither. Each case refuses
// one of the two tables and then expects the old values in both, with the edits still on the page.
TEST_F(Window_mainRecordTest, ASaveThatFailsKeepsTheStoredDayAndTheEditsAndTellsTheUser)
{
    addDay("2009-05-05", 6);
    exec({"INSERT INTO RecordItem VALUES ('2009-05-05', 2, 0, 1)"});
    // RAISE(ABORT) undoes only the statement that met it; what the same transaction wrote before
    // stays until it is rolled back. A save that did not roll back would leave a new mood beside
    // old items, or lose the item row 2|0.
    const struct
    {
        const char* name;
        QStringList breakIt;
        QStringList mendIt;
    } cases[] = {
        {"an item insert fails",
         {"CREATE TRIGGER refuse BEFORE INSERT ON RecordItem BEGIN SELECT RAISE(ABORT, 'no items'); END"},
         {"DROP TRIGGER refuse"}},
        {"the day's row cannot be written",
         {"CREATE TRIGGER refuse BEFORE UPDATE ON Merdate BEGIN SELECT RAISE(ABORT, 'read-only'); END"},
         {"DROP TRIGGER refuse"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        window->show();
        dialogs.add(QDate(2009, 5, 5));
        clickBar("FromToday", 0); // "Calendar"
        ASSERT_EQ(window->Slider_feel11->value(), 6);
        clickSlider(window->Slider_feel11, 2);
        rate("Exercise", 4);
        if (!c.breakIt.isEmpty())
            exec(c.breakIt);
        // Counted after the set-up, so that the check below sees only boxes shown by the failing
        // save. It asks for at least one more and not for a fixed number.
        const qsizetype shown = dialogs.shown.size();

        clickBar("FromItemsGroup", 2); // the next day: the edited day must be saved first
        EXPECT_GT(dialogs.shown.size(), shown);
        EXPECT_EQ(shownDay(), Date(2009, 5, 5).LongDate());
        EXPECT_TRUE(window->IsChange);
        EXPECT_EQ(window->Slider_feel11->value(), 2);
        EXPECT_EQ(row("Exercise")->Value(), 4);
        EXPECT_EQ(rows("SELECT intFelt FROM Merdate"), QStringList{"6"});
        EXPECT_EQ(rows("SELECT ItemID, ItemValue FROM RecordItem"), QStringList{"2|0"});

        exec(c.mendIt);
        // The page still holds the mood 2. Saving it now that the trigger is gone would change the
        // 6 that the next case starts from.
        closeWindow(); // without its save
    }
}

// A backup copy that cannot be written does not hold the day: each edited day is saved on the way
// to the next, and the user is told once in the run that no copy was made, and why.
TEST_F(Window_mainRecordTest, ADayIsSavedWithoutItsBackupCopyAndTheUserIsToldOnce)
{
    addDay("2009-05-05", 6);
    open();
    window->show();
    dialogs.add(QDate(2009, 5, 5));
    clickBar("FromToday", 0); // "Calendar"
    const QString backup = supportPath() + "/Merrowin.backup";
    QFile::remove(backup);
    QDir().mkpath(backup); // a folder where the copy should go
    dialogs.shown.clear();

    // Two edits and two moves make two saves, each of which fails to make its copy. The single
    // message expected below shows that the second failure was not told again.
    clickSlider(window->Slider_feel11, 2);
    clickBar("FromItemsGroup", 2); // the next day
    EXPECT_EQ(shownDay(), Date(2009, 5, 6).LongDate());
    clickSlider(window->Slider_feel11, 8);
    clickBar("FromItemsGroup", 0); // the day before
    EXPECT_EQ(shownDay(), Date(2009, 5, 5).LongDate());
    EXPECT_EQ(rows("SELECT DatMerrowin, intFelt FROM Merdate ORDER BY DatMerrowin"),
              QStringList({"2009-05-05|2", "2009-05-06|8"}));
    // Must be an ASSERT, because the next check reads the first box shown, which would not exist
    // in an empty list.
    ASSERT_EQ(messages(), QStringList{"No backup copy of your diary could be made."});
    EXPECT_TRUE(dialogs.shown.first().explanation.contains("There is no earlier backup copy of your diary."))
        << dialogs.shown.first().explanation.toStdString();
    EXPECT_TRUE(QFileInfo(backup).isDir());
}

// A day saved while another program holds the diary: its backup copy waits for that program
// behind the busy window, the window's timer going on meanwhile, never on the window's thread. Let
// go once the busy window shows, the day is saved over a fresh copy by whichever way the user
// leaves it; held beyond the wait, the save is refused with one box and the page keeps the edit.
TEST_F(Window_mainRecordTest, ADaysBackupCopyWaitsForAHeldDiaryBehindTheBusyWindow)
{
    const QString backup = supportPath() + "/Merrowin.backup";
    // The first three rows leave the day in different ways, and the save must finish within the
    // call. The last one repeats the first way with a holder that does not let go.
    const struct
    {
        const char* way;
        std::function<void()> leave;
        bool letGo;
    } ways[] = {
        {"the next day", [&] { clickBar("FromItemsGroup", 2); }, true},
        {"the Report page", [&] { menu("ViewReport"); }, true},
        {"the close", [&] { EXPECT_TRUE(window->close()); }, true},
        {"the next day, held beyond the wait", [&] { clickBar("FromItemsGroup", 2); }, false},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // The row before may have stored the mood 2, so the day is made anew with 6. The two
        // values then tell the old diary from the saved one in both the file and its copy.
        exec({"DELETE FROM Merdate"});
        addDay("2009-05-05", 6);
        open();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        dialogs.add(QDate(2009, 5, 5));
        clickBar("FromToday", 0); // "Calendar"
        clickSlider(window->Slider_feel11, 2);
        ASSERT_TRUE(window->IsChange);
        // With the old copy gone, a copy found later was made by this save, and none found means
        // that the refused save made none.
        QFile::remove(backup);
        dialogs.shown.clear();
        {
            // With 0 the holder lets go once the busy window shows; with -1 it keeps the diary for
            // the whole wait, which stillHeld confirms below. The holder lives only in this block,
            // so it is gone before the diary is queried.
            HeldUntilBusy other(dbFile(), "Merrowin is reading your diary.", way.letGo ? 0 : -1);
            ASSERT_TRUE(other.hold());
            way.leave();
            EXPECT_GT(other.waits(), 0);
            // The ticks count a timer of the window that went on during the wait. Together with
            // the next check they show that the waiting was done on another thread.
            EXPECT_GT(other.ticks(), 0);
            EXPECT_FALSE(other.waitedOnTheWindowsThread());
            EXPECT_TRUE(other.busyShown());
            EXPECT_EQ(other.stillHeld(), !way.letGo);
        }
        if (way.letGo) {
            EXPECT_EQ(messages(), QStringList());
            EXPECT_EQ(rows("SELECT intFelt FROM Merdate"), QStringList{"2"});
            // The diary has the new mood 2 while its copy has 6, so the copy was taken before the
            // day was written.
            EXPECT_EQ(rowsOf(backup, "SELECT intFelt FROM Merdate"), QStringList{"6"});
            EXPECT_FALSE(window->IsChange);
            // The window's shortcuts work as before the wait.
            if (window->isVisible()) {
                dialogs.shown.clear();
                // As the user would press them: once the event loop has run (the window back in front).
                ASSERT_TRUE(QTest::qWaitForWindowActive(window));
                QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
                ASSERT_FALSE(dialogs.shown.isEmpty());
                EXPECT_EQ(dialogs.last().kind, "Window_preferences");
            }
        } else {
            EXPECT_EQ(messages(), QStringList{"This day was not saved because another program is using your diary."});
            EXPECT_EQ(shownDay(), Date(2009, 5, 5).LongDate());
            EXPECT_EQ(window->Slider_feel11->value(), 2);
            EXPECT_TRUE(window->IsChange);
            EXPECT_EQ(rows("SELECT intFelt FROM Merdate"), QStringList{"6"});
            EXPECT_FALSE(QFileInfo::exists(backup));
        }
        closeWindow(); // without its save
    }
}

// The day has no row yet, so refusing inserts is enough to fail its save. The switch must then
// fall back to the page still shown, and each new attempt must try the save again.
TEST_F(Window_mainRecordTest, TheRecordSwitchShowsThePageShownAndNeverDropsEdits)
{
    open();
    window->show();
    clickSlider(window->Slider_feel11, 8);
    exec({"CREATE TRIGGER refuse BEFORE INSERT ON Merdate BEGIN SELECT RAISE(ABORT, 'locked'); END"});
    const QString stampBefore = value("SELECT LastModification FROM MerSettings");

    clickBar("RecordSwitchGroup", 1); // "Notes"
    EXPECT_EQ(window->MerPanel->currentIndex(), 0);
    EXPECT_EQ(selectedSwitch(), "Main Entries");
    // Were this click handled as a change of page, the day could be loaded again and the unsaved 8
    // lost.
    clickBar("RecordSwitchGroup", 0); // the segment of the page shown: nothing happens
    EXPECT_EQ(window->Slider_feel11->value(), 8);
    EXPECT_TRUE(window->IsChange);

    // Exactly one box for each attempt, carrying the reason given by the trigger.
    const qsizetype shown = dialogs.shown.size();
    clickBar("RecordSwitchGroup", 1); // tries to save again
    EXPECT_EQ(dialogs.shown.size(), shown + 1);
    EXPECT_TRUE(dialogs.last().message.contains("locked"));
    EXPECT_EQ(window->Slider_feel11->value(), 8);

    // A save that failed must not move the time of the last change, or the stored time would
    // announce a change that the diary does not hold.
    EXPECT_EQ(value("SELECT LastModification FROM MerSettings"), stampBefore);

    exec({"DROP TRIGGER refuse"});
    clickBar("RecordSwitchGroup", 1);
    EXPECT_EQ(window->MerPanel->currentIndex(), 5);
    EXPECT_EQ(selectedSwitch(), "Notes");
    EXPECT_EQ(value("SELECT intFelt FROM Merdate"), "8");
    // The time of the change for the online sync is stored with the day.
    EXPECT_GT(value("SELECT LastModification FROM MerSettings").toDouble(), stampBefore.toDouble());
    // The settings in memory must carry the same time as the file, since both are set by the one
    // save.
    EXPECT_EQ(value("SELECT LastModification FROM MerSettings").toDouble(),
              GlobalFunctions::db->Setting->LastModification);
}

// The Notes page is built when first shown: until then the window holds the day's note, which a
// save of the day keeps and the page then shows as loaded, with nothing to undo.
TEST_F(Window_mainRecordTest, ADaysNoteIsKeptAndShownWhenTheNotesPageIsBuiltLater)
{
    const Date today;
    addDay(today.SQLDate(), 4, "kept note");
    open();
    window->show();
    // NotesPage() is called only after the page is known to be built: other tests here use it
    // without showing the page first, so a call at this point could build the page and defeat the
    // check.
    ASSERT_FALSE(window->NotesPageBuilt());
    clickSlider(window->Slider_feel11, 6);
    ASSERT_TRUE(window->IsChange);
    clickBar("FromItemsGroup", 0); // the day before: today is saved on the way
    ASSERT_FALSE(window->IsChange);
    // Both columns are joined into one value. If the save had stored NULL for the note, the whole
    // expression would be NULL and the comparison would fail.
    EXPECT_EQ(value("SELECT intFelt || '|' || TxtNotes FROM Merdate WHERE DatMerrowin = ?", {today.SQLDate()}),
              "6|kept note");
    EXPECT_FALSE(window->NotesPageBuilt());

    clickBar("FromItemsGroup", 2); // back to today
    clickBar("RecordSwitchGroup", 1);
    ASSERT_TRUE(window->NotesPageBuilt());
    TextAreaUndoable* note = window->NotesPage().EdfNote;
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->toPlainText(), "kept note");
    EXPECT_FALSE(note->isReadOnly());
    // If loading counted as an edit, the user's first undo would empty the note.
    EXPECT_FALSE(note->document()->isUndoAvailable());
    EXPECT_FALSE(window->IsChange);
    QTest::keyClick(note, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(note, ", more");
    EXPECT_TRUE(window->IsChange);
    clickBar("FromItemsGroup", 0);
    EXPECT_EQ(value("SELECT TxtNotes FROM Merdate WHERE DatMerrowin = ?", {today.SQLDate()}), "kept note, more");
}

// The day's own row can be read but its items cannot. Showing such a day as editable would let a
// save write a page without items over data that is still in the file.
TEST_F(Window_mainRecordTest, ADayThatCannotBeReadWholeIsLockedAndNeverSavedOver)
{
    addDay("2009-05-05", 6, "kept");
    // Renaming the table makes the read of the items fail while the items themselves stay in the
    // diary.
    exec({"ALTER TABLE RecordItem RENAME TO RecordItemAway"});
    open();
    window->show();
    dialogs.add(QDate(2009, 5, 5));
    clickBar("FromToday", 0);
    EXPECT_EQ(dialogs.last().message, "This day could not be read.");
    EXPECT_EQ(dialogs.last().explanation, "Merrowin could not tell why. Try again; if it happens again, restart "
                                          "Merrowin.\n\nno such table: RecordItem (Window_main.LoadDateForDayV3)");
    EXPECT_TRUE(window->DayLoadFailed);
    EXPECT_FALSE(window->IsChange);
    EXPECT_FALSE(window->Slider_feel11->isEnabled());
    EXPECT_TRUE(window->NotesPage().EdfNote->isReadOnly());
    // A click on the disabled slider must do nothing; a pending change would make leaving the day
    // save over it.
    clickSlider(window->Slider_feel11, 1);
    EXPECT_FALSE(window->IsChange);

    dialogs.add(QStringLiteral("Don't Delete"));
    menu("FileClear"); // it may hold data: the user is asked
    EXPECT_EQ(dialogs.last().message, "Do you want to delete the data of " + Date(2009, 5, 5).LongDate() + "?");
    // The items table is still away here, yet 4 May, which has no row of its own, opens unlocked.
    // The lock belongs to the day that failed and is lifted with the next one that loads.
    clickBar("FromItemsGroup", 0);
    EXPECT_EQ(shownDay(), Date(2009, 5, 4).LongDate());
    EXPECT_FALSE(window->DayLoadFailed);
    EXPECT_TRUE(window->Slider_feel11->isEnabled());
    EXPECT_EQ(rows("SELECT intFelt, TxtNotes FROM Merdate"), QStringList{"6|kept"});
}

// The days' indexes are made at the start only where the diary lacks them: a check of them that
// the diary refuses writes nothing, and the window opens on the diary as it is.
TEST_F(Window_mainRecordTest, AStartWhoseIndexCheckIsRefusedWritesNoIndex)
{
    open(); // the first start gives the diary the indexes it lacks
    closeWindow();
    const QString schemaQuery = "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name";
    const QStringList schema = rows(schemaQuery);
    // Makes sure that an index is there to be compared; without one, the equal schemas at the end
    // would prove little.
    ASSERT_FALSE(schema.filter("RecordItemDay").isEmpty());
    {
        // The check of the days table's indexes, the only read of the schema by table.
        const ReadFault fault("sqlite_master", "tbl_name");
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        open();
        // Shows that the check really met the refusal. Without it the test would also pass if the
        // window never looked at the indexes.
        EXPECT_TRUE(fault.happened());
    }
    // Asked only after the block has ended the fault, because this query reads tbl_name from
    // sqlite_master too and would be refused as well.
    EXPECT_EQ(rows(schemaQuery), schema);
    EXPECT_TRUE(window->isEnabled());
}

// Qt takes a single '&' in a button's text as the mark of a shortcut and '&&' as one visible '&'.
// To show "Tea &Toast" the button needs "Tea &&Toast", and "Rock && Roll" needs four in a row.
TEST_F(Window_mainRecordTest, ItemAndAnswerCaptionsShowWhatTheUserTyped)
{
    // A '&' in a caption is part of the name, never a shortcut mark that hides it.
    GlobalFunctions::db->CoreDefine->LabelYes = "Yes & on time";
    GlobalFunctions::db->CoreDefine->LabelNA = "N&A";
    open();
    window->show();
    addItem(0, "Tea &Toast");
    addItem(0, "Rock && Roll");
    for (const QString caption : {"Tea &Toast", "Rock && Roll"}) {
        // Found by the plain caption, so the item must keep the name as typed and double the '&'
        // only in the button's text.
        OptionItem* r = row(caption);
        ASSERT_TRUE(r) << caption.toStdString();
        EXPECT_EQ(ShownText(r->CheckItem->text()), caption);
    }
    EXPECT_EQ(ShownText(window->RadioButton1->text()), "Yes & on time");
    EXPECT_EQ(ShownText(window->RadioButton3->text()), "N&A");
}

// Hours stay between 0 and 24. Typing 25 gives 24, and the arrows go in quarters and wrap: up from
// 24 gives 0.25, down from an empty field gives 23.75. Deleting the last digit leaves 0, and
// letters, Tab and Return add nothing.
TEST_F(Window_mainRecordTest, TheSleepHoursFieldKeepsToADay)
{
    open();
    window->show();
    QLineEdit* field = window->EditField1;
    const struct
    {
        QString start;
        QList<QVariant> keys; // a text is typed, a number is a key, "up"/"down" an arrow
        QString text;
        bool selected;
    } cases[] = {
        {"", {"2", "5"}, "24", true},
        {"", {"0", ".", "5"}, "5", false},
        {"", {"a", " "}, "", false},
        {"", {int(Qt::Key_Tab), int(Qt::Key_Return)}, "", false},
        {"7.5", {int(Qt::Key_Backspace), int(Qt::Key_Backspace), int(Qt::Key_Backspace)}, "0", true},
        {"24", {"up"}, "0.25", false},
        {"", {"down"}, "23.75", false},
        {"0.25", {"down"}, "0", true},
        {"7.75", {"up"}, "8", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.toStdString() + " " + QVariant(c.keys).toStringList().join(' ').toStdString());
        // The flag marks the text as set by code and must be cleared before the keys are sent, so
        // that those count as the user's. IsChange is reset for the same reason: it then speaks of
        // the keys alone.
        window->SetSleepHoursByCode = true;
        field->setText(c.start);
        window->SetSleepHoursByCode = false;
        field->setFocus();
        field->end(false);
        window->IsChange = false;
        for (const QVariant& key : c.keys) {
            // The upper arrow is clicked 3 pixels from the top and the lower one 3 pixels from the
            // bottom.
            if (key.toString() == "up" || key.toString() == "down")
                QTest::mouseClick(window->UpDownArrows1, Qt::LeftButton, {},
                                  QPoint(6, key.toString() == "up" ? 3 : window->UpDownArrows1->height() - 3));
            else if (key.metaType() == QMetaType::fromType<int>())
                QTest::keyClick(field, Qt::Key(key.toInt()));
            else
                QTest::keyClicks(field, key.toString());
        }
        EXPECT_EQ(field->text(), c.text);
        // A limit value is left selected so that the next digit replaces it. The first half is
        // needed because an empty field has an empty selection, and the two texts would be equal
        // without anything being selected.
        EXPECT_EQ(field->hasSelectedText() && field->selectedText() == field->text(), c.selected);
        // A key that is refused, or that leaves the text as it was, must not mark the day as
        // edited.
        EXPECT_EQ(window->IsChange, c.text != c.start);
    }
}

TEST_F(Window_mainRecordTest, ClearingTheShownDay)
{
    addDay("2009-05-05", 6, "gone soon");
    // The second item belongs to the next day, which has no row in Merdate; it must survive the
    // clearing of 5 May.
    exec({"INSERT INTO RecordItem VALUES ('2009-05-05', 2, 3, 1)",
          "INSERT INTO RecordItem VALUES ('2009-05-06', 2, 3, 1)"});
    open();
    window->show();
    dialogs.add(QDate(2009, 5, 5));
    clickBar("FromToday", 0);

    dialogs.add(QStringLiteral("Don't Delete"));
    menu("FileClear");
    EXPECT_EQ(value("SELECT count(*) FROM Merdate"), "1");

    exec({"CREATE TRIGGER refuse BEFORE DELETE ON RecordItem BEGIN SELECT RAISE(ABORT, 'kept'); END"});
    dialogs.add(QStringLiteral("Delete"));
    menu("FileClear");
    EXPECT_TRUE(dialogs.last().message.contains("kept"));
    EXPECT_EQ(value("SELECT count(*) FROM Merdate"), "1"); // both deletes or neither
    EXPECT_EQ(window->Slider_feel11->value(), 6);

    exec({"DROP TRIGGER refuse"});
    dialogs.add(QStringLiteral("Delete"));
    menu("FileClear");
    EXPECT_EQ(value("SELECT count(*) FROM Merdate"), "0");
    EXPECT_EQ(rows("SELECT NoteDate FROM RecordItem"), QStringList{"2009-05-06"});
    EXPECT_EQ(shownDay(), Date(2009, 5, 5).LongDate());
    EXPECT_EQ(window->Slider_feel11->value(), 0);
    EXPECT_FALSE(row("Exercise")->Checked());
    EXPECT_FALSE(window->IsChange);
    // The copy still has the mood 6, so it was made before the day was deleted.
    EXPECT_EQ(rowsOf(supportPath() + "/Merrowin.backup", "SELECT intFelt FROM Merdate"), QStringList{"6"});

    // An empty day goes without a question.
    const qsizetype shown = dialogs.shown.size();
    // No answer is queued: the day is empty by now, and a question would show up as one more box.
    menu("FileClear");
    EXPECT_EQ(dialogs.shown.size(), shown);
}

TEST_F(Window_mainRecordTest, ClearingADateRange)
{
    for (const char* day : {"2009-05-01", "2009-05-05", "2009-05-09"})
        addDay(day);
    exec({"INSERT INTO RecordItem VALUES ('2009-05-05', 2, 0, 1)", "INSERT INTO RecordItem VALUES ('2009-05-12', 2, 0, "
                                                                   "1)"});
    open();
    // The order of the queue matters: opening the window takes the driver, whose two calendar
    // clicks then take the first and the last date in turn. The answer to the question that
    // follows is queued after this call.
    const auto range = [this](QDate first, QDate last) {
        dialogs.add(QVariant::fromValue(Window_DateRange::Driver([](Window_DateRange* w) {
            QTest::mouseClick(w->PbnCalFrom, Qt::LeftButton);
            QTest::mouseClick(w->PbnCalTo, Qt::LeftButton);
            w->OKCancelButtons->OKAction();
        })));
        dialogs.add(first);
        dialogs.add(last);
    };

    // The range takes in the item row of 12 May, but only days count as data, so nothing is
    // deleted and the row stays.
    range(QDate(2009, 5, 12), QDate(2009, 5, 20)); // item rows but no days
    dialogs.add(QStringLiteral("Yes"));
    menu("FileClearaRangeofRecords");
    EXPECT_EQ(dialogs.last().message, "There is no data stored in the date range that you set.");
    EXPECT_EQ(value("SELECT count(*) FROM RecordItem"), "2");

    // Refuses the days and not the items. Both item rows must still be there afterwards, even if
    // they were deleted before the refusal.
    exec({"CREATE TRIGGER refuse BEFORE DELETE ON Merdate BEGIN SELECT RAISE(ABORT, 'busy'); END"});
    range(QDate(2009, 5, 9), QDate(2009, 5, 5)); // given backwards
    dialogs.add(QStringLiteral("Yes"));
    menu("FileClearaRangeofRecords");
    EXPECT_EQ(dialogs.last().message, "Failed to delete the data in the range you set.");
    EXPECT_EQ(value("SELECT count(*) FROM RecordItem"), "2");

    exec({"DROP TRIGGER refuse"});
    range(QDate(2009, 5, 9), QDate(2009, 5, 5));
    dialogs.add(QStringLiteral("No"));
    menu("FileClearaRangeofRecords");
    EXPECT_EQ(dialogs.last().message, "Do you want to remove the data in the range you set?");
    EXPECT_EQ(value("SELECT count(*) FROM Merdate"), "3");

    range(QDate(2009, 5, 9), QDate(2009, 5, 5));
    dialogs.add(QStringLiteral("Yes"));
    menu("FileClearaRangeofRecords");
    EXPECT_EQ(dialogs.last().message, "The data in the date range that you selected has been removed.");
    // Both ends belong to the range, also when given backwards: 5 and 9 May go with the item of 5
    // May, while 1 May and the item of 12 May lie outside.
    EXPECT_EQ(rows("SELECT DatMerrowin FROM Merdate"), QStringList{"2009-05-01"});
    EXPECT_EQ(rows("SELECT NoteDate FROM RecordItem"), QStringList{"2009-05-12"});
}

TEST_F(Window_mainRecordTest, FillingFromTheLatestEarlierRecordedDay)
{
    addDay("2009-05-01", 2, "first");
    addDay("2009-05-03", 4, "third");
    exec({"INSERT INTO RecordItem VALUES ('2009-05-03', 4, 6, 1)"});
    open();
    window->show();
    // 30 April is before both recorded days, so there is nothing to fill from, although later days
    // exist.
    dialogs.add(QDate(2009, 4, 30));
    clickBar("FromToday", 0);
    menu("FileFillDatawithPreviousRecord");
    EXPECT_EQ(dialogs.last().message, "No data has been filled to any day before currently date.");

    dialogs.add(QDate(2009, 5, 5));
    clickBar("FromToday", 0);
    // Puts data on the page first, so that the fill has to ask and has something to merge with.
    check("Exercise");
    dialogs.add(QStringLiteral("Don't Fill"));
    menu("FileFillDatawithPreviousRecord");
    EXPECT_EQ(dialogs.last().message, "Do you want to fill this record with data from the previous day?");
    EXPECT_EQ(window->Slider_feel11->value(), 0);

    dialogs.add(QStringLiteral("Fill"));
    menu("FileFillDatawithPreviousRecord");
    // The 4 comes from 3 May. 4 May has no row and is passed over, and 1 May, with its 2, is not
    // the latest.
    EXPECT_EQ(window->Slider_feel11->value(), 4);
    EXPECT_EQ(window->NotesPage().EdfNote->toPlainText(), "third");
    EXPECT_TRUE(row("Exercise")->Checked()); // checked on the page, kept
    EXPECT_EQ(row("Healthy Meals")->Value(), 6);
    EXPECT_EQ(shownDay(), Date(2009, 5, 5).LongDate());
    EXPECT_TRUE(window->IsChange);

    clickBar("FromItemsGroup", 0); // leaving saves the copy under the shown day
    // The copied values go under 5 May with the checked item merged in: 2|0 is Exercise from the
    // page, 4|6 is Healthy Meals from 3 May.
    EXPECT_EQ(rows("SELECT intFelt, TxtNotes FROM Merdate WHERE DatMerrowin = '2009-05-05'"), QStringList{"4|third"});
    EXPECT_EQ(rows("SELECT ItemID, ItemValue FROM RecordItem WHERE NoteDate = '2009-05-05' ORDER BY 1"),
              (QStringList{"2|0", "4|6"}));
}

// The earlier day is a day: " 2026-11-30" before the first day and "2024-02-30" between two
// days are passed over, never read as 2026-11-03 or as the shown day itself.
TEST_F(Window_mainRecordTest, FillingPassesOverStoredDaysThatAreNotDays)
{
    using namespace MalformedDayDiary;
    ASSERT_TRUE(write(dbFile()));
    open();
    window->show();
    const struct
    {
        QDate shown;
        const char* source; // none: nothing to fill from
    } cases[] = {{QDate(2024, 3, 1), "2024-02-29"}, {QDate(2024, 2, 29), nullptr}, {QDate(2026, 12, 1), "2026-11-30"}};
    // As text, "2024-02-30" falls between "2024-02-29" and "2024-03-01", and a leading space sorts
    // before a digit, so " 2026-11-30" comes before "2024-02-29". A search that trusted the order
    // of the texts would pick these as the latest earlier day.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toString(Qt::ISODate).toStdString());
        const QString shown = Date(c.shown.year(), c.shown.month(), c.shown.day()).LongDate();
        dialogs.add(c.shown);
        clickBar("FromToday", 0);
        ASSERT_EQ(shownDay(), shown);
        // The question comes only if the shown day has data. An answer queued without need would
        // stay in the queue and go to the next dialog.
        if (c.source && window->IsHaveData())
            dialogs.add(QStringLiteral("Fill"));
        dialogs.shown.clear();
        menu("FileFillDatawithPreviousRecord");
        QStringList told;
        // Leaves out the expected question and keeps every other message; a failed assertion is
        // listed by its title, so it fails the comparison as well.
        for (const Dialogs::Shown& s : dialogs.shown)
            if (s.kind == "message" && !s.message.startsWith("Do you want to fill"))
                told << (s.title == "Failed Assert" ? s.title : s.message);
        if (!c.source) {
            EXPECT_EQ(told, QStringList{"No data has been filled to any day before currently date."});
            continue;
        }
        EXPECT_EQ(told, QStringList());
        // The expected mood and notes come from the same table that the diary was written from,
        // looked up by the day's text.
        const auto source = std::find_if(goodDays().cbegin(), goodDays().cend(),
                                         [&](const Day& d) { return d.text == QLatin1String(c.source); });
        ASSERT_NE(source, goodDays().cend());
        EXPECT_EQ(window->Slider_feel11->value(), source->mood);
        EXPECT_EQ(window->NotesPage().EdfNote->toPlainText(), source->notes());
        EXPECT_EQ(shownDay(), shown);
        // Otherwise choosing the next day would save the filled day, and the diary would no longer
        // be the one the later cases describe.
        window->IsChange = false; // the copy is not kept
    }
}

// Texts longer than the areas take by typing (from an earlier version, or downloaded) are
// stored back whole when their day and the plan are saved.
TEST_F(Window_mainRecordTest, LongNotesAndPlanTextsAreStoredBackWhole)
{
    QString note;
    // A line has 34 characters and its number, which makes about 1.5 million for the note. The
    // plan has 16 characters 2000 times over, that is 32,000.
    for (int i = 0; i < 40000; ++i)
        note += QString("Line %1 of a long note, kept whole.\n").arg(i);
    ASSERT_GT(note.size(), 1000000);
    const QString plan = QString("Walk every day. ").repeated(2000);
    addDay("2009-05-05", 6, note);
    exec({QString("UPDATE MerPlanData SET StayWell = '%1'").arg(plan)});
    GlobalFunctions::db = std::make_unique<MerDatabase>();
    open();
    window->show();
    dialogs.add(QDate(2009, 5, 5));
    clickBar("FromToday", 0);
    // Only the mood is edited, so the save has to carry a note that nobody touched; one cut short
    // by its text area would differ in the file.
    clickSlider(window->Slider_feel11, 2);
    restart();
    EXPECT_EQ(value("SELECT intFelt FROM Merdate"), "2");
    // Compared by hand so that a failure prints the stored length and not more than a million
    // characters.
    EXPECT_TRUE(value("SELECT TxtNotes FROM Merdate") == note)
        << value("SELECT length(TxtNotes) FROM Merdate").toStdString();
    EXPECT_TRUE(value("SELECT StayWell FROM MerPlanData") == plan)
        << value("SELECT length(StayWell) FROM MerPlanData").toStdString();
}

// Locales whose digits are not Latin: the hours typed or loaded are read back as written.
TEST_F(Window_mainRecordTest, SleepHoursKeepTheirValueInLocalesWithDigitsOfTheirOwn)
{
    addDay("2009-05-05", 6);
    exec({"UPDATE Merdate SET IntSleepHours = 7.5"});
    open();
    window->show();
    for (const char* name : {"ar_EG", "fa_IR", "mr_IN", "bn_BD", "ne_NP"}) {
        SCOPED_TRACE(name);
        const ScopedLocale locale{QLocale(QString::fromLatin1(name))};
        // Makes sure that the locale really has digits of its own here; with Latin ones the pass
        // would prove nothing.
        ASSERT_NE(QLocale().zeroDigit(), "0");
        // Only the mood of a day with 7.5 hours changes.
        dialogs.add(QDate(2009, 5, 5));
        clickBar("FromToday", 0);
        EXPECT_EQ(window->EditField1->text(), QLocale().toString(7.5));
        clickSlider(window->Slider_feel11, 3);
        clickBar("FromItemsGroup", 2); // the next day: the edited one is saved first
        EXPECT_EQ(value("SELECT IntSleepHours FROM Merdate WHERE DatMerrowin = '2009-05-05'"), "7.5");
        // 7.5 typed, as the key filter lets it through.
        QTest::keyClicks(window->EditField1, "7.5");
        clickBar("FromItemsGroup", 0);
        EXPECT_EQ(value("SELECT IntSleepHours FROM Merdate WHERE DatMerrowin = '2009-05-06'"), "7.5");
        // And typed again over the text the field shows.
        clickBar("FromItemsGroup", 2);
        EXPECT_EQ(window->EditField1->text(), QLocale().toString(7.5));
        // Selected so that the new digits replace the 7.5 and are not added to it.
        window->EditField1->selectAll();
        for (const QChar c : QLocale().toString(6.25)) // keys of the locale's own keyboard
            QTest::sendKeyEvent(QTest::Click, window->EditField1, Qt::Key_unknown, QString(c), Qt::NoModifier);
        clickBar("FromItemsGroup", 0);
        EXPECT_EQ(value("SELECT IntSleepHours FROM Merdate WHERE DatMerrowin = '2009-05-06'"), "6.25");
        clickBar("FromItemsGroup", 2);
        // The window is back on 6 May with nothing edited, so the deleted row is not written again
        // and the next locale finds that day empty.
        exec({"DELETE FROM Merdate WHERE DatMerrowin = '2009-05-06'"});
    }
}

TEST_F(Window_mainRecordTest, TabLeavesTheSleepHoursField)
{
    open();
    window->show();
    // Keyboard focus is given only within the active window, and the checks below depend on it.
    QApplication::setActiveWindow(window);
    QLineEdit* field = window->EditField1;
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 2000));
        // A keyboard sends Backtab with Shift held down, so the modifier goes with it.
        QTest::keyClick(field, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_FALSE(field->hasFocus()) << key;
        EXPECT_EQ(field->text(), "");
    }
}

// The rating 10 beside an item shows whole: in the control it is all there as it is with room
// all round, clear of the arrowhead.
TEST_F(Window_mainRecordTest, ARatingOf10ShowsWhole)
{
    open();
    window->show();
    OptionItem* r = row("Adequate sleep");
    ASSERT_TRUE(r);
    // Counts the pixels darker than middle grey, which takes in the drawn shapes and leaves out a
    // light background and the faint edges of the letters.
    const auto inkOf = [](const QImage& image) {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    };
    // Taken before the rating, so that it holds the arrowhead alone and can be subtracted later.
    const QImage unrated = r->ArrowItem->grab().toImage();
    rate("Adequate sleep", 10);
    ASSERT_EQ(r->Value(), 10);
    const QImage rated = r->ArrowItem->grab().toImage();

    QImage free(60, 20, QImage::Format_ARGB32);
    // Filled with the control's own background, so that the edges of the numeral blend into the
    // same shades in both pictures.
    free.fill(unrated.pixel(0, 0));
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are counted.
        QPainter p(&free);
        p.setFont(RateArrow::NumeralFont("10"));
        p.setPen(Qt::black);
        p.drawText(QPointF(20, 8), "10");
    }
    // With no ink at all in the free picture, a numeral missing from the control would pass the
    // comparison below as 0 equal to 0.
    EXPECT_GT(inkOf(free), 0);
    // The difference is the ink that the rating added. With 40 dark pixels in the arrowhead and 30
    // in the free numeral, the rated control must have 70; a numeral cut at the edge or lying over
    // the arrowhead adds fewer.
    EXPECT_EQ(inkOf(rated) - inkOf(unrated), inkOf(free));
}

} // namespace
