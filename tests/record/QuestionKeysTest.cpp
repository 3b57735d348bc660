/*
 * Raises a table of two-button questions through the commands and buttons that ask them, and
 * answers each real box with Escape, then with Return. For each key the loop runs a row's
 * preparation, then its action while a BoxReader presses the key, and compares the button pressed
 * with the row's. Queued answers are used up in order, so an action first queues those for the
 * boxes that come earlier and calls onScreen() last. Preparations must work twice, because the
 * first key's answer may have changed the data.
 */
#include <gtest/gtest.h>

#include "BoxReader.h"
#include "RecordFixture.h"
#include "UnopenedDiary.h"

#include "app/ShowMainWindow.h"
#include "controls/OKCancelControl.h"
#include "controls/GradientButton.h"
#include "controls/Window_DateRange.h"
#include "online/Window_sync.h"
#include "platform/PrinterSetup.h"
#include "preferences/Window_download.h"
#include "record/CoreDataShared.h"
#include "record/NotesPlanBox.h"
#include "record/RowListWidget.h"
#include "record/Window_custom.h"
#include "report/PrintPasses.h"
#include "security/PasswordShared.h"
#include "security/Window_setpass.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace {

// A main window whose save of the shown day can be made to fail.
class QuestionWindow : public Window_main
{
public:
    bool failSave = false;
    // When the save is to fail the base is not called at all, so nothing is stored.
    bool Save(bool asked) override { return failSave ? false : Window_main::Save(asked); }
};

class QuestionKeysTest : public RecordTest
{
protected:
    void SetUp() override
    {
        RecordTest::SetUp();
        // App::OpenUrl outlives the test, so the former function is kept here and put back in
        // TearDown.
        m_openUrl = App::OpenUrl;
        App::OpenUrl = [](const QUrl&) { return false; }; // no program opens what is exported
    }
    void TearDown() override
    {
        App::OpenUrl = m_openUrl;
        RecordTest::TearDown();
    }
    QuestionWindow* showWindow()
    {
        closeWindow();
        App::IsQuiting = false;
        auto* w = new QuestionWindow;
        // closeWindow() deletes the window through the fixture's pointer; a window that deleted
        // itself on closing would leave that pointer dangling.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        window = w;
        window->show();
        window->activateWindow();
        // EXPECT rather than ASSERT, since a function that returns a value cannot use the fatal
        // form; the window is returned even if it never becomes active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return w;
    }
    // Today and yesterday recorded, and nothing else; the window shows today.
    void twoDays()
    {
        // The days are stored before the window is made, so that it opens on them.
        exec({"DELETE FROM Merdate"});
        addDay(QDate::currentDate().addDays(-1).toString(Qt::ISODate), 3, "yesterday");
        addDay(QDate::currentDate().toString(Qt::ISODate), 5, "today");
        showWindow();
    }
    static void command(const char* name)
    {
        // The menu's state is brought up to date first, because triggering a disabled action does
        // nothing. A failed assertion leaves only this helper; the row then fails for want of an
        // answered box.
        MenuBar_main::instance()->enableMenuItems();
        QAction* item = MenuBar_main::instance()->item(QLatin1String(name));
        ASSERT_TRUE(item && item->isEnabled()) << name;
        item->trigger();
    }
    // The next box of the dialog service comes on screen for the keys.
    void onScreen() { dialogs.add(Dialogs::Answerer::forReal()); }

private:
    std::function<bool(const QUrl&)> m_openUrl;
};

} // namespace

// Every question of two buttons, asked through the command or the button that asks it, shown for
// real: Escape presses the answer that does nothing, and Return the question's default, which is
// never one that gives up what the user typed.
TEST_F(QuestionKeysTest, EscapeAnswersEveryQuestionWithTheButtonThatDoesNothing)
{
    // Destroyed at the end of each pass, before the next preparation deletes the main window. As a
    // child of that window it would otherwise be deleted twice.
    std::unique_ptr<QWidget> other; // a window of the row's own
    const struct
    {
        const char* name;
        std::function<void()> prepare; // before each key
        std::function<void()> ask;     // the answers before the question queued, and the question asked
        QString message;               // how the question begins
        QString escape;                // the button Escape presses
        QString ret;                   // and Return
    } rows[] = {
        {"File > Clear", [&] { twoDays(); },
         [&] {
             onScreen();
             command("FileClear");
         },
         "Do you want to delete the data of ", "Don't Delete", "Delete"},
        {"File > Fill Data with Previous Record", [&] { twoDays(); },
         [&] {
             onScreen();
             command("FileFillDatawithPreviousRecord");
         },
         "Do you want to fill this record with data from the previous day?", "Don't Fill", "Don't Fill"},
        {"File > Clear Date Range...", [&] { twoDays(); },
         [&] {
             // The range window comes before the question, so its driver is queued first; it
             // accepts the range the window opens with.
             dialogs.add(QVariant::fromValue(
                 Window_DateRange::Driver([](Window_DateRange* w) { w->OKCancelButtons->OKAction(); })));
             onScreen();
             command("FileClearaRangeofRecords");
         },
         "Do you want to remove the data in the range you set?", "No", "Yes"},
        // Without a backup copy (a folder stands in its place) Yes deletes for good: Return keeps.
        {"File > Clear Date Range... with no backup copy",
         [&] {
             twoDays();
             // A file of that name would make mkpath fail, so it is removed first.
             QFile::remove(supportPath() + "/Merrowin.backup");
             ASSERT_TRUE(QDir().mkpath(supportPath() + "/Merrowin.backup"));
         },
         [&] {
             dialogs.add(QVariant::fromValue(
                 Window_DateRange::Driver([](Window_DateRange* w) { w->OKCancelButtons->OKAction(); })));
             // Three boxes in turn: the range window, the removal question answered Yes, and the
             // backup warning left for the key.
             dialogs.add(QStringLiteral("Yes"));
             onScreen();
             command("FileClearaRangeofRecords");
             // Both keys press No, so both days must still be there. The folder is then removed,
             // because later rows need the name for a file.
             EXPECT_EQ(value("SELECT Count(*) AS n FROM Merdate"), "2");
             QDir(supportPath() + "/Merrowin.backup").removeRecursively();
         },
         "Failed to backup database file. Do you still want to continue?", "No", "No"},
        {"Delete Demo Data in Remove Data",
         [&] {
             twoDays();
             // addDay() stores Demo as 1; both days are set to 0 before the range window opens,
             // and its demo button must be enabled then.
             exec({"UPDATE Merdate SET Demo = 0"});
         },
         [&] {
             dialogs.add(QVariant::fromValue(Window_DateRange::Driver([](Window_DateRange* w) {
                 ASSERT_TRUE(w->PtnRemoveDemo->isEnabled());
                 QTest::mouseClick(w->PtnRemoveDemo, Qt::LeftButton);
             })));
             onScreen();
             command("FileClearaRangeofRecords");
         },
         "Your database may include a month of demo data. Would you like to delete it?", "No", "Yes"},
        // The shown day's edits would be given up by the restore: Return keeps them too.
        {"File > Restore from Backup with the shown day not saved",
         [&] {
             twoDays();
             // QFile::copy does not overwrite, so an older backup has to go first.
             QFile::remove(supportPath() + "/Merrowin.backup");
             ASSERT_TRUE(QFile::copy(dbFile(), supportPath() + "/Merrowin.backup"));
             // The cast holds because twoDays() has just made the window through showWindow().
             // Each pass gets a new window, so the flag is set again each time.
             static_cast<QuestionWindow*>(window)->failSave = true;
             window->IsChange = true;
         },
         [&] {
             onScreen();
             command("FileRestore");
         },
         "Your changes to the shown day could not be saved. Do you want to restore the backup anyway?", "Don't Restore",
         "Don't Restore"},
        {"the goals' remove button",
         [&] {
             // Escape keeps the goal, so without the DELETE the pass for Return would find two
             // rows where one is expected.
             exec({"DELETE FROM goals",
                   "INSERT INTO goals (goals_content, goals_status, goals_order, goals_type) VALUES ('Walk daily', "
                   "'', 0, 1)"});
             showWindow();
             clickBar("RecordSwitchGroup", 1);
             QTreeWidget* list = window->NotesPage().ShortPlan->GoalsList;
             ASSERT_EQ(list->topLevelItemCount(), 1);
             // The remove button acts on the selected row, so one must be selected before the
             // click.
             list->setCurrentItem(list->topLevelItem(0));
         },
         [&] {
             onScreen();
             QTest::mouseClick(window->NotesPage().ShortPlan->TBRemove, Qt::LeftButton, {}, QPoint(10, 10));
         },
         "Do you want to remove the line you selected?", "Don't Remove", "Remove"},
        {"removing an item with past entries in Customize",
         [&] {
             exec({"DELETE FROM RecordItem", "INSERT INTO RecordItem VALUES ('2009-01-01', 1, 0, 1)"});
             showWindow();
         },
         [&] {
             dialogs.add(QVariant::fromValue(Window_custom::Driver([this](Window_custom* w) {
                 w->show();
                 QTreeWidgetItem* item = nullptr;
                 for (int r = 0; r < w->ItemList->topLevelItemCount() && !item; ++r)
                     if (w->ItemList->topLevelItem(r)->text(0) == QLatin1String("Adequate sleep"))
                         item = w->ItemList->topLevelItem(r);
                 ASSERT_TRUE(item);
                 // The row is scrolled into view before its rectangle is taken; otherwise the
                 // click could land outside the viewport.
                 w->ItemList->scrollToItem(item);
                 QTest::mouseClick(w->ItemList->viewport(), Qt::LeftButton, {},
                                   w->ItemList->visualItemRect(item).center());
                 // Queued while the driver is already running, so the next box is the one the
                 // remove button asks.
                 onScreen();
                 QTest::mouseClick(w->TBRemove, Qt::LeftButton, {}, QPoint(10, 10));
                 QTest::mouseClick(w->CancelButton, Qt::LeftButton);
             })));
             CoreDataShared::OpenCustomDialog(0);
         },
         "If you remove this Item your past entries in the corresponding database field will also be deleted.", "No",
         "Yes"},
        {"File > Export Core Data over a file of the name",
         [&] {
             twoDays();
             // The file object goes out of scope at the end of the preparation, which closes the
             // empty file before the export meets it.
             QFile file(home() + "/days.csv");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         [&] {
             // The name is given without an ending; the question about "days.csv" shows that the
             // command adds it.
             dialogs.add(home() + "/days");
             onScreen();
             command("FileExportData");
         },
         "\"days.csv\" already exists. Do you want to replace it?", "Cancel", "Replace"},
        {"the plan's File > Export over a file of the name",
         [&] {
             twoDays();
             // The plan page must be showing before FileExport is triggered, since this row is
             // about the plan's export.
             command("ViewPlan");
             QFile file(home() + "/plan.pdf");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         [&] {
             dialogs.add(home() + "/plan");
             onScreen();
             command("FileExport");
         },
         "\"plan.pdf\" already exists. Do you want to replace it?", "Don't Replace", "Replace"},
        {"Remove Password",
         [&] {
             showWindow();
             // Saved again for each key, because Yes removes it.
             ASSERT_TRUE(PasswordShared::SavePassword(QStringLiteral("secret")));
             other = std::make_unique<Window_setpass>(window);
             other->show();
         },
         [&] {
             onScreen();
             QTest::mouseClick(static_cast<Window_setpass*>(other.get())->PbnRemove, Qt::LeftButton);
         },
         "Do you want to remove your password?", "No", "Yes"},
        {"closing the sync window while it synchronizes",
         [&] {
             showWindow();
             auto* sync = new Window_sync(window);
             other.reset(sync);
             // The step is set by hand instead of running the earlier ones. The unique_ptr owns
             // the window; sync only borrows it.
             sync->WizStep = 3;
         },
         [&] {
             onScreen();
             static_cast<Window_sync*>(other.get())->AskToCancel();
         },
         "Do you want to stop synchronizing your data?", "Continue", "Cancel"},
        {"closing the download window",
         [&] {
             showWindow();
             other = std::make_unique<Window_download>(window);
         },
         [&] {
             onScreen();
             static_cast<Window_download*>(other.get())->Event_CancelClose(false);
         },
         "Do you want to cancel this download?", "No", "Yes"},
        {"a page too narrow for the print", [] {},
         [&] {
             // PageSetup shows two boxes here: the set-up, answered by this true, and then the
             // question passed as its last argument.
             dialogs.add(true); // the page set-up kept
             onScreen();
             PrinterSetup setup;
             QString stored;
             PrintPasses::PageSetup(setup, stored, std::nullopt, 1e6,
                                    QStringLiteral("The page is too narrow. Do you still want to print?"));
         },
         "The page is too narrow. Do you still want to print?", "No", "No"},
        {"a failed assertion", [] {},
         [&] {
             onScreen();
             // The fixture's quit handler does nothing, so a quit asked for through it would not
             // end the test run.
             KestrinAssert::Assert(false, QStringLiteral("QuestionKeysTest"), QString(), QStringLiteral("a test"),
                                   false);
         },
         "Failed Assert", "Continue", "Continue"},
        {"the start with the diary's folder away",
         [&] {
             // This row stays last: reset() drops the database object, and the other preparations
             // do not make a new one.
             closeWindow();
             reset(); // the diary's folder is looked for anew, as at a start
             QFile line(supportPath() + "/DBFileLocal");
             ASSERT_TRUE(line.open(QIODevice::WriteOnly));
             // The named folder is never created, so the start cannot find it.
             line.write((home() + "/Unplugged\n").toUtf8());
         },
         [&] {
             onScreen();
             EXPECT_FALSE(GlobalFunctions::ShowMainWindow());
         },
         "The folder that holds your diary cannot be found.", "Quit", "Quit"},
    };
    for (const auto& r : rows) {
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            SCOPED_TRACE(std::string(r.name) + (key == Qt::Key_Escape ? ", Escape" : ", Return"));
            r.prepare();
            // Cleared after the preparation, so that neither its boxes nor an answer left over
            // from an earlier pass counts in this one.
            dialogs.shown.clear();
            dialogs.answers.clear();
            QStringList answered;
            QStringList pressed;
            {
                // The reader must exist before the question is asked, as the action does not
                // return until the box is answered. Its lists are copied out before it is
                // destroyed.
                BoxReader reader(key);
                r.ask();
                EXPECT_EQ(reader.blocked, QStringList{});
                answered = reader.answered;
                pressed = reader.pressed;
            }
            // Only the question itself may be answered by the key. value(0) gives an empty string
            // for an empty list, so a row without a box fails instead of crashing.
            EXPECT_EQ(answered.size(), 1) << answered.join(" / ").toStdString();
            EXPECT_TRUE(answered.value(0).startsWith(r.message)) << answered.value(0).toStdString();
            EXPECT_EQ(pressed, QStringList{key == Qt::Key_Escape ? r.escape : r.ret});
            // What the service's record says the keys press.
            for (const Dialogs::Shown& s : std::as_const(dialogs.shown))
                if (s.message.startsWith(r.message)) {
                    EXPECT_EQ(s.escapeButton, r.escape);
                    EXPECT_EQ(s.defaultButton, r.ret);
                }
            other.reset();
        }
    }
    // Removed so that no later start reads the missing folder from it.
    QFile::remove(supportPath() + "/DBFileLocal");
}
