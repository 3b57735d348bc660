/*
 * Exercises the application's start-up, menus, toolbar, page switching, help windows and
 * background count by calling the same actions the user would trigger and reading the widgets
 * afterwards. The fixture supplies the main window through open(), a diary folder, forced save
 * results, a log and a record of the dialogs shown. Much of what is checked is static state shared
 * by the whole process: the hooks and flags in App, the single menu bar and the single help, about
 * and splash windows. For that reason tests set their hooks before the step they watch, and delete
 * the windows they opened. Tests that delete the main window themselves also clear the fixture's
 * pointer to it.
 */
#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "MalformedDayDiary.h"
#include "WaitFor.h"
#include "app/App.h"
#include "app/MenuBar_main.h"
#include "app/ToolbarDelegate.h"
#include "app/Toolbar_main.h"
#include "app/Window_PopHelp.h"
#include "app/Window_about.h"
#include "app/Window_main.h"
#include "app/Window_splash.h"
#include "charts/ChartsShared.h"
#include "charts/Window_charts.h"
#include "controls/CoreDateTitleBack.h"
#include "controls/SmartSplitter.h"
#include "controls/SubToolbar.h"
#include "controls/TextAreaUndoable.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerPlanData.h"
#include "database/MerSettings.h"
#include "isolate/QueryBox.h"
#include "isolate/QueryItem.h"
#include "platform/ProgramLauncher.h"
#include "platform/SqlDatabase.h"
#include "platform/SysLog.h"
#include "report/ReportPanel.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLockFile>
#include <QMutexLocker>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <atomic>
#include <functional>

namespace {

// Adds two readers to the fixture that turn toolbar and menu state into plain values, so that the
// tests can compare whole layouts in one expectation.
class ShellTest : public MainWindowFixture
{
protected:
    // Flattens the toolbar into a list of strings, with "|" for a separator and "~" for an action
    // without text. The separator test has to come first, because a separator normally has no text
    // either and would otherwise be reported as "~". Needs a window from open().
    QStringList toolbarCaptions() const
    {
        QStringList out;
        for (QAction* a : window->TlbMain->actions())
            out << (a->isSeparator() ? QStringLiteral("|") : a->text().isEmpty() ? QStringLiteral("~") : a->text());
        return out;
    }
    // Recomputes the menu's enabled states before reading one, so the answer fits the page shown
    // now and not the one shown at the last refresh. The name must belong to an existing item,
    // since the result of the lookup is dereferenced directly.
    bool enabled(const char* name) const
    {
        MenuBar_main::instance()->enableMenuItems();
        return MenuBar_main::instance()->item(QLatin1String(name))->isEnabled();
    }
};

TEST_F(ShellTest, StartUpRunsItsStepsInOrderAndHoldsTheLock)
{
    QStringList steps;
    // The observer appends to the local list by reference, so clearing that list further down
    // starts a fresh record for the second start.
    App::StepObserver = [&steps](const QString& s) { steps << s; };
    App::RandomDraw = [] { return 5; }; // the notice window, so no main window opens here
    // Set to true beforehand so that the expectation after the start proves the start itself
    // cleared it.
    GlobalFunctions::TurnOnModule = true;
    App::LockAhead(); // as the program starts: the lock is taken while the application is made
    ASSERT_TRUE(App::Event_Open());
    // The whole list is compared, so a step that is added, dropped or moved fails here as well as
    // one that goes missing.
    EXPECT_EQ(steps, QStringList({"TurnOnModule", "Mu", "RecordTimePath", "LoadColors", "InstallFiles",
                                  "CheckResources", "LaunchAgent", "InstallAnyChart", "Splash"}));
    EXPECT_FALSE(GlobalFunctions::TurnOnModule);
    EXPECT_TRUE(QFile::exists(supportPath() + "/LastLaunch"));
    EXPECT_FALSE(MenuBar_main::instance()->item("ViewCustom")->isVisible());
    EXPECT_FALSE(MenuBar_main::instance()->item("ViewSeparator1")->isVisible());
    ASSERT_TRUE(Window_splash::existing());
    // The splash is stopped and removed before its timer comes due, because Timer1_Action can open
    // a main window and would disturb the second start tested next.
    Window_splash::existing()->Timer1->stop();
    delete Window_splash::existing();

    // A second copy finds the lock held and goes no further, also when it starts without a
    // runtime folder: the lock lies beside the diary. It asks the running copy to bring its
    // window forward, and only when none answers says that one runs.
    EXPECT_TRUE(QFile::exists(supportPath() + "/MerrowinLauncher"));
    qunsetenv("XDG_RUNTIME_DIR");
    // The lock's path is asked for again after the environment variable is gone, so a folder that
    // depended on it would lead to a different file and the lock would be free. A timeout of 0
    // makes the attempt fail at once instead of waiting.
    QLockFile other(App::LockFolder() + "/MerrowinLauncher");
    EXPECT_FALSE(other.tryLock(0));
    // Moving the lock into a local keeps it held while App::Mu is empty again. The next Event_Open
    // in this same process therefore meets a taken lock, just as a second copy would.
    auto held = std::move(App::Mu);
    ASSERT_TRUE(App::RaiseServer);
    open()->showMinimized();
    steps.clear();
    // The count is taken before the second start, so the comparison shows that no message appears
    // while a running copy answers.
    const int shown = dialogs.shown.size();
    EXPECT_FALSE(App::Event_Open());
    EXPECT_EQ(dialogs.shown.size(), shown);
    // The record ends at "Mu": the second start stops at the lock and does none of the later
    // steps, such as installing files.
    EXPECT_EQ(steps, QStringList({"TurnOnModule", "Mu"}));
    // The request to come forward is handled through the event loop, so the state is polled rather
    // than read once.
    QTRY_VERIFY(!window->isMinimized());

    // Without the server nobody answers the request, which leaves the message as the only way to
    // tell the user.
    App::RaiseServer.reset();
    EXPECT_FALSE(App::Event_Open());
    EXPECT_EQ(dialogs.last().message, "Merrowin is already running.");
}

TEST_F(ShellTest, ChartFilesVersionMarkerDecidesFullCopy)
{
    const QString version = supportPath() + "/Charts/version";
    const QByteArray marker = ChartsShared::ComponentSetMarker().toUtf8();
    // The start installs beside its other steps; the marker is written once that has come back
    // to the event loop.
    const auto markerWritten = [&] {
        ChartsShared::WaitForInstall();
        return WaitFor::state([&] {
            // A marker file that is missing or cannot be opened counts as not yet written, so the
            // poll goes on until the full content matches or the wait gives up.
            QFile f(version);
            return f.open(QIODevice::ReadOnly) && f.readAll() == marker;
        });
    };
    App::RandomDraw = [] { return 5; };
    ASSERT_TRUE(App::Event_Open());
    delete Window_splash::existing();
    // Gives the lock back, so that the second Event_Open of this test can take it and run through
    // instead of stopping as a second copy.
    App::Mu.reset();
    EXPECT_TRUE(markerWritten());
    // A marker of another set (an earlier stamp or a later one) makes a full copy and is replaced.
    QFile f(version);
    // Truncating removes the good marker completely. What is written next differs from it, so only
    // a new install can make the file match again.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("20200101\nmore");
    f.close();
    ASSERT_TRUE(App::Event_Open());
    delete Window_splash::existing();
    EXPECT_TRUE(markerWritten());
}

TEST_F(ShellTest, SplashOpensTheMainWindowOnce)
{
    auto* splash = Window_splash::instance();
    splash->show();
    splash->PushButton1_Action();
    ASSERT_TRUE(Window_main::instance());
    // This test deletes the window itself, so the fixture's pointer is cleared first and cannot be
    // left pointing at a deleted object.
    window = nullptr;
    Window_main* first = Window_main::instance();
    splash->Timer1_Action(); // comes due later: nothing more opens
    EXPECT_EQ(Window_main::instance(), first);
    // With deletion on close switched off, the explicit delete is the one place where this window
    // is freed.
    first->setAttribute(Qt::WA_DeleteOnClose, false);
    delete first;
}

TEST_F(ShellTest, NewWindowStartsOnTheRecordPageWithToolbarLayout0)
{
    open();
    EXPECT_EQ(window->MerPanel->currentIndex(), 0);
    EXPECT_EQ(window->SubBar->Mode(), 0);
    EXPECT_TRUE(App::MainWindowLoaded);
    EXPECT_EQ(window->ccOptionItem.size(), 72);
    EXPECT_EQ(window->MerPanel->height(), 519);
    // The page panel starts at row 31 and is 519 high, so it ends at row 550. A report panel at
    // 550 or below lies outside the page until a report is shown.
    EXPECT_GE(window->MerReportPanel->y(), 550);
    EXPECT_EQ(toolbarCaptions(), QStringList({"Record", "Charts", "Report", "Isolate", "Plan", "|", "Clear", "Fill",
                                              "~", "Research", "Sync", "Help"}));
    EXPECT_TRUE(window->TlbAgent->itmRecord->isChecked());
    EXPECT_TRUE(MenuBar_main::instance()->item("ViewRecord")->isChecked());
    EXPECT_TRUE(MenuBar_main::instance()->item("ViewShowTlb")->isChecked());
    // The bar takes over the text of the old title label, and PageHeadersSpanTheirPlaces checks
    // that the label itself stays hidden.
    EXPECT_EQ(window->GroupTitleBack[0]->property("Caption").toString(), window->StayTitle->text());
}

TEST_F(ShellTest, PageHeadersSpanTheirPlaces)
{
    open();
    // Page coordinates: the page panel starts at window row 31. The core header covers the core
    // column up to the separator; the three group bars head equal bands of the right part, from
    // just right of the separator to the window's right edge (bar 0 stay well, 2 triggers,
    // 1 symptoms).
    EXPECT_EQ(window->CoreGroupTitle->geometry(), QRect(0, 0, 251, 24));
    // The right part runs from x 252 for 698 pixels and so ends at 950. The bars are listed from
    // top to bottom, which is why index 2 comes before index 1.
    EXPECT_EQ(window->GroupTitleBack[0]->geometry(), QRect(252, 0, 698, 24));
    EXPECT_EQ(window->GroupTitleBack[2]->geometry(), QRect(252, 170, 698, 25));
    EXPECT_EQ(window->GroupTitleBack[1]->geometry(), QRect(252, 341, 698, 25));
    EXPECT_EQ(window->TiggersTitle->geometry().topLeft(), QPoint(283, 172));
    // The isolate results share the list's width out 70:10:10:10 from the start.
    const int inner = window->ResultList()->width() - 2 * window->ResultList()->frameWidth();
    EXPECT_EQ(window->ResultList()->columnWidth(0), inner * 70 / 100);
    EXPECT_EQ(window->ResultList()->columnWidth(1), inner * 10 / 100);
    // isVisibleTo asks whether the label would show if the page did. isVisible would be false for
    // any label here, since the window has not been shown, and the check would prove nothing.
    for (QLabel* title : {window->StayTitle, window->TiggersTitle, window->SymptomsTitle})
        EXPECT_FALSE(title->isVisibleTo(window->MerPanel->widget(0)));
    // The bar's help icon and its caption lie left of its "Custom..." button.
    QFont bold = window->GroupTitleBack[0]->font();
    // The caption is measured in bold, the wider case. It starts after 30 pixels kept for the icon
    // and must end before the last 130 pixels, where the button lies.
    bold.setBold(true);
    EXPECT_LT(30 + QFontMetrics(bold).horizontalAdvance("Stay Well Strategies"),
              window->GroupTitleBack[0]->width() - 130);
}

TEST_F(ShellTest, ToolbarLayoutFollowsTheMode)
{
    open();
    // The order of the rows matters: mode 0 comes directly before 7, so Record is the button
    // pushed when 7 is set, and the check after the loop can see that 7 did not change it. Modes 2
    // and 7 give the same captions, so only the pushed button can tell them apart.
    const struct
    {
        int mode;
        QStringList items;
    } cases[] = {
        {1, {"Record", "Charts", "Report", "Isolate", "Plan", "|", "Print", "PDF", "~", "Research", "Sync", "Help"}},
        {3, {"Record", "Charts", "Report", "Isolate", "Plan", "|", "Print", "PDF", "~", "Research", "Sync", "Help"}},
        {2, {"Record", "Charts", "Report", "Isolate", "Plan", "~", "Research", "Sync", "Help"}},
        {0, {"Record", "Charts", "Report", "Isolate", "Plan", "|", "Clear", "Fill", "~", "Research", "Sync", "Help"}},
        {7, {"Record", "Charts", "Report", "Isolate", "Plan", "~", "Research", "Sync", "Help"}},
    };
    for (const auto& c : cases) {
        window->TlbAgent->setMode(c.mode);
        EXPECT_EQ(toolbarCaptions(), c.items) << c.mode;
    }
    EXPECT_TRUE(window->TlbAgent->itmRecord->isChecked()); // mode 7 left the pushed state alone
    window->TlbAgent->setMode(3);
    EXPECT_TRUE(window->TlbAgent->itmPlan->isChecked());
    EXPECT_FALSE(window->TlbAgent->itmRecord->isChecked());
}

TEST_F(ShellTest, ResearchBadgeFollowsTheCount)
{
    open();
    ToolbarDelegate* t = window->TlbAgent;
    t->setAdsNumber(0);
    EXPECT_TRUE(t->AdsIconBadged.isNull());
    // One, two and three digits are tried because a longer number needs more room in the badge,
    // while the finished icon has to keep its size of 32 by 32.
    for (int n : {1, 10, 100}) {
        t->setAdsNumber(n);
        EXPECT_EQ(t->AdsNumber(), n);
        EXPECT_EQ(t->AdsIconBadged.size(), QSize(32, 32));
    }
    ToolbarDelegate bare;
    bare.setAdsNumber(4); // before the buttons exist: ignored
    EXPECT_EQ(bare.AdsNumber(), 0);
}

TEST_F(ShellTest, PageSwitchesSetModesChecksAndMenus)
{
    // The old database is destroyed before the new one is made. A plain assignment would construct
    // the second while the first was still alive.
    GlobalFunctions::db.reset();
    GlobalFunctions::db = std::make_unique<MerDatabase>();
    open();
    window->VIsolate();
    EXPECT_EQ(window->MerPanel->currentIndex(), 3);
    EXPECT_EQ(window->SubBar->Mode(), 3);
    // The panel's page number and the toolbar's mode are separate numberings: Isolate is page 3
    // but mode 2, and Plan is page 4 but mode 3.
    EXPECT_EQ(window->TlbAgent->Mode(), 2);
    EXPECT_TRUE(MenuBar_main::instance()->item("ViewIsolate")->isChecked());
    EXPECT_FALSE(MenuBar_main::instance()->item("ViewRecord")->isChecked());
    EXPECT_FALSE(enabled("FilePrint"));
    EXPECT_FALSE(enabled("FileClear"));

    window->VPlan();
    EXPECT_EQ(window->MerPanel->currentIndex(), 4);
    EXPECT_EQ(window->TlbAgent->Mode(), 3);
    EXPECT_TRUE(enabled("FilePrint"));
    EXPECT_TRUE(enabled("FileExport"));
    EXPECT_FALSE(enabled("FileFillDatawithPreviousRecord"));

    window->SubBar_GoToNotes();
    EXPECT_EQ(window->MerPanel->currentIndex(), 5);
    EXPECT_TRUE(enabled("FileClear"));
    EXPECT_FALSE(enabled("FileExport"));

    window->VRecord(); // on a record page: only the toolbar mode
    EXPECT_EQ(window->MerPanel->currentIndex(), 5);
    // The page is left first, because VRecord moves to page 0, and looks at the day, only when it
    // comes from a page outside the record pages.
    window->VIsolate();
    window->d = Date(2999, 1, 1);
    window->VRecord();
    EXPECT_EQ(window->MerPanel->currentIndex(), 0);
    EXPECT_EQ(window->d.SQLDate(), Date().SQLDate()); // a future day goes back to today
}

TEST_F(ShellTest, FailedSaveKeepsTheUserOnThePageWithTheEdits)
{
    open();
    // IsChange marks edits that are not yet saved, and saveResult decides how the fixture's save
    // ends. Both are needed: without pending edits a switch would have nothing to save and nothing
    // to fail.
    window->IsChange = true;
    window->saveResult = false;
    window->VIsolate();
    EXPECT_EQ(window->MerPanel->currentIndex(), 0);
    EXPECT_TRUE(window->IsChange);
    window->SubBar_GoToNotes();
    EXPECT_EQ(window->MerPanel->currentIndex(), 0);
    // Asserted rather than expected, because last() on an empty log is not allowed.
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().contains("Failed to save data.")) << log.last().toStdString();

    window->saveResult = true;
    window->VPlan();
    EXPECT_EQ(window->MerPanel->currentIndex(), 4);
    // Only a save that succeeds clears the mark. After the refused switches above it was still
    // set, so the edits were not lost.
    EXPECT_FALSE(window->IsChange);
}

TEST_F(ShellTest, MenuCommandsReachTheMainWindowAndOnlyTheyMoveTheCheckMarks)
{
    open();
    const auto item = [](const char* name) { return MenuBar_main::instance()->item(QLatin1String(name)); };
    item("ViewIsolate")->trigger();
    EXPECT_EQ(window->MerPanel->currentIndex(), 3);
    EXPECT_TRUE(item("ViewIsolate")->isChecked());
    item("ViewIsolate")->trigger(); // the page already shown keeps its check mark
    EXPECT_TRUE(item("ViewIsolate")->isChecked());
    item("ViewCharts")->trigger(); // an empty diary: no charts, and Charts is never checked
    EXPECT_EQ(dialogs.last().message, "Please enter at least one record for viewing the charts.");
    EXPECT_FALSE(item("ViewCharts")->isChecked());
    item("ViewPlan")->trigger();
    EXPECT_EQ(window->MerPanel->currentIndex(), 4);
    item("ViewRecord")->trigger();
    EXPECT_EQ(window->MerPanel->currentIndex(), 0);
    EXPECT_TRUE(item("ViewRecord")->isChecked());
    EXPECT_FALSE(item("ViewPlan")->isChecked());

    // The window has to be on screen here. A toolbar in a window that was never shown reports
    // isVisible as false anyway, and hiding it could not be observed.
    window->show();
    item("ViewShowTlb")->trigger();
    EXPECT_FALSE(window->TlbMain->isVisible());
    EXPECT_FALSE(item("ViewShowTlb")->isChecked());
    item("FileOption")->trigger();
    EXPECT_EQ(dialogs.last().kind, "Window_preferences");

    delete window; // the menu bar lives on without the window
    window = nullptr;
    // These two triggers carry no expectation of their own: the test passes if the commands cope
    // with there being no main window.
    item("ViewIsolate")->trigger();
    item("FileOption")->trigger();
}

TEST_F(ShellTest, FailedSaveLeavesTheToolbarShowingThePage)
{
    open();
    window->IsChange = true;
    window->saveResult = false;
    ToolbarDelegate* t = window->TlbAgent;
    for (QAction* button : {t->itmIsolate, t->itmPlan}) {
        // The real button is clicked because a click can change the action's check mark by itself,
        // before the save has decided whether the page may change. Calling VIsolate or VPlan
        // directly would not show whether that mark is put back.
        auto* widget = qobject_cast<QAbstractButton*>(window->TlbMain->widgetForAction(button));
        ASSERT_TRUE(widget);
        widget->click();
        EXPECT_EQ(window->MerPanel->currentIndex(), 0);
        EXPECT_FALSE(button->isChecked()) << button->text().toStdString();
        EXPECT_TRUE(t->itmRecord->isChecked());
    }
}

TEST_F(ShellTest, QuitAsksWhenThePlanCannotBeSaved)
{
    open();
    window->planSaveResult = false;
    // The answer is queued before the call, since the dialog is answered while Event_CancelClose
    // is still running. A return of true means the close is cancelled, so "Don't Quit" gives true
    // and "Quit" gives false.
    dialogs.add(QStringLiteral("Don't Quit"));
    EXPECT_TRUE(window->Event_CancelClose(false));
    EXPECT_EQ(dialogs.last().message, "Your plan could not be saved. Do you want to quit anyway?");
    dialogs.add(QStringLiteral("Quit"));
    EXPECT_FALSE(window->Event_CancelClose(false));

    window->IsChange = true;
    window->saveResult = false; // a failed day save refuses the close without asking
    EXPECT_TRUE(window->Event_CancelClose(false));
}

TEST_F(ShellTest, PlanSectionsLayOutOneOrAllColumns)
{
    open();
    window->SubBar_PlanChanged(3);
    EXPECT_TRUE(window->PlanPage().StSymPlan->isVisibleTo(window->MerPanel->widget(4)));
    EXPECT_FALSE(window->PlanPage().SttStayWellPlan->isVisibleTo(window->MerPanel->widget(4)));
    // Positions are written as window rows less the 31 rows above the page panel, here 200 - 31 =
    // 169. Counted in window rows, the fields end at the same line: 200 + 340, 235 + 305 and 300 +
    // 240 are each 540.
    EXPECT_EQ(window->PlanPage().EditField4->geometry(), QRect(10, 200 - 31, 930, 340));
    window->SubBar_PlanChanged(1);
    EXPECT_EQ(window->PlanPage().EditField5->geometry(), QRect(10, 235 - 31, 930, 305));
    window->SubBar_PlanChanged(0);
    // With all columns shown, the last one starts at 770 and is 170 wide. It ends at 940, the same
    // right edge as a single column of 930 starting at 10.
    EXPECT_EQ(window->PlanPage().EditField7->geometry(), QRect(770, 300 - 31, 170, 240));
    EXPECT_TRUE(window->PlanPage().EditField4->isVisibleTo(window->MerPanel->widget(4)));
    // A section number that does not exist leaves the layout as it was, so the field keeps the
    // place it had for section 0.
    window->SubBar_PlanChanged(9);
    EXPECT_EQ(window->PlanPage().EditField7->geometry(), QRect(770, 300 - 31, 170, 240));
}

TEST_F(ShellTest, HelpWindowShowsTopicsAndTracksItself)
{
    Window_PopHelp::ShowTopic(1);
    Window_PopHelp* help = Window_PopHelp::existing();
    ASSERT_TRUE(help);
    EXPECT_TRUE(GlobalFunctions::IsHelpWindowShowed);
    EXPECT_TRUE(help->EditField1->toPlainText().contains("Symptoms Today"));
    EXPECT_FALSE(help->HTMLViewer1); // no HTML viewer until the isolate topic
    // An unknown topic reuses the open window and empties its text, so the previous topic's help
    // does not stay under the wrong heading.
    Window_PopHelp::ShowTopic(42);
    EXPECT_EQ(Window_PopHelp::existing(), help);
    EXPECT_TRUE(help->EditField1->toPlainText().isEmpty());
    help->close();
    EXPECT_FALSE(GlobalFunctions::IsHelpWindowShowed);
}

TEST_F(ShellTest, IsolateHelpIsWrittenToAPrivateFolder)
{
    Window_PopHelp::ShowTopic(6);
    Window_PopHelp* help = Window_PopHelp::existing();
    ASSERT_TRUE(help && help->HTMLViewer1);
    const QString page = help->LoadedPage.toLocalFile();
    EXPECT_TRUE(page.startsWith(App::PrivateTempFolder()));
    EXPECT_TRUE(QFile::exists(page));
    // The mask keeps only the read bits of the group and of others, and the result must be 0: the
    // page can be read by its owner alone.
    EXPECT_EQ(QFile(App::PrivateTempFolder()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    help->close();
    delete help;
    // The name is taken before the close, so the check afterwards looks at the very folder the
    // page was written to.
    const QString folder = App::PrivateTempFolder();
    App::Event_Close();
    EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(ShellTest, OnlyTheMakersHostCountsAsTheMakersSite)
{
    // The host is compared as a whole and without regard to case, with or without "www". The
    // refused addresses all contain the name somewhere else: in the query, as the front part of a
    // longer host, or in a local path.
    EXPECT_TRUE(Window_PopHelp::IsMakersSite(QUrl("HTTPS://WWW.MERROWIN.EXAMPLE/page.html")));
    EXPECT_TRUE(Window_PopHelp::IsMakersSite(QUrl("http://merrowin.example/")));
    EXPECT_FALSE(Window_PopHelp::IsMakersSite(QUrl("http://evil.test/?merrowin.example")));
    EXPECT_FALSE(Window_PopHelp::IsMakersSite(QUrl("http://merrowin.example.evil.test/")));
    EXPECT_FALSE(Window_PopHelp::IsMakersSite(QUrl::fromLocalFile("/tmp/merrowin.example/x.html")));
}

TEST_F(ShellTest, AboutWindowIsSingleAndRecordsActivation)
{
    App::_HelpAbout_Action();
    Window_about* about = Window_about::existing();
    App::_HelpAbout_Action();
    EXPECT_EQ(Window_about::existing(), about);
    EXPECT_EQ(about->StaticText2->text(), "Version " + App::ShortVersion() + ".0");
    QWidget other;
    App::ActivedNoSheetWindow = &other;
    // Deactivating clears the recorded window only if that window is the about window itself. Here
    // another one is recorded and stays; after Event_Activate has recorded the about window, the
    // same call leaves nullptr.
    about->Event_Deactivate();
    EXPECT_EQ(App::ActivedNoSheetWindow, &other);
    about->Event_Activate();
    about->Event_Deactivate();
    EXPECT_EQ(App::ActivedNoSheetWindow, nullptr);
    delete about;
}

// Escape closes About and Help as their buttons do, wherever the keyboard's focus is in them
// (the isolate help's page holds it in a web view).
TEST_F(ShellTest, EscapeClosesAboutAndHelpAsTheirButtonsDo)
{
    // Each row opens its window through the normal entry point and returns it, so the loop can
    // treat the three alike. The isolate help also moves the focus into its web view, where the
    // page could take the key before the window sees it.
    const struct
    {
        const char* name;
        std::function<QWidget*()> open;
    } windows[] = {
        {"About",
         [] {
             App::_HelpAbout_Action();
             return static_cast<QWidget*>(Window_about::existing());
         }},
        {"Help",
         [] {
             Window_PopHelp::ShowTopic(1);
             return static_cast<QWidget*>(Window_PopHelp::existing());
         }},
        {"the isolate help",
         [] {
             Window_PopHelp::ShowTopic(6);
             Window_PopHelp* help = Window_PopHelp::existing();
             if (help && help->HTMLViewer1)
                 help->HTMLViewer1->setFocus(Qt::OtherFocusReason);
             return static_cast<QWidget*>(help);
         }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        // A QPointer turns null if closing also deletes the window. The wait below accepts both
        // outcomes, and the delete at the end is harmless on null.
        QPointer<QWidget> window = w.open();
        ASSERT_TRUE(window);
        window->show();
        window->activateWindow();
        // The key is sent to whichever window has the focus, so the test first waits until that is
        // the one just opened.
        ASSERT_TRUE(WaitFor::state([&] { return QApplication::focusWindow() == window->windowHandle(); }));
        QTest::keyClick(QApplication::focusWindow(), Qt::Key_Escape);
        EXPECT_TRUE(WaitFor::state([&] { return !window || !window->isVisible(); }));
        EXPECT_FALSE(GlobalFunctions::IsHelpWindowShowed);
        delete window;
    }
}

TEST_F(ShellTest, HelpMenuOpensTheMakersAddresses)
{
    QList<QUrl> opened;
    // Stands in for the desktop's opener: it records the address and reports success, so nothing
    // is really opened.
    App::OpenUrl = [&opened](const QUrl& u) {
        opened << u;
        return true;
    };
    App::_HelpSendFeedback_Action();
    App::_HelpEmailDeveloper_Action();
    EXPECT_EQ(opened.at(0).path(), "/contact-us.html");
    EXPECT_EQ(opened.at(1).toString(), "mailto:" + App::FeedbackMailAddress + "?subject=Merrowin Software Feedback");
    App::ShowFullHelp();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened.at(2).toLocalFile().endsWith("merrowin_help/help_osx.pdf"));
}

// Help is a PDF file: with no program to open it the user is told so and where the file is.
TEST_F(ShellTest, HelpWithoutAPdfViewerSaysWhereTheFileIs)
{
    App::OpenUrl = [](const QUrl&) { return false; };
    // Refreshed first because triggering a disabled action does nothing, and the test would then
    // see no dialog.
    MenuBar_main::instance()->enableMenuItems();
    MenuBar_main::instance()->item(QStringLiteral("HelpMerrowinHelp"))->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message, "No program to open PDF files is set up on this computer.");
    EXPECT_TRUE(dialogs.last().explanation.contains(KestrinShared::GetResourceFolder() + "/merrowin_help/help_osx.pdf"))
        << dialogs.last().explanation.toStdString();
}

// Special Characters... is offered only where the desktop has a character palette, and opens it.
TEST_F(ShellTest, SpecialCharactersNeedsACharacterPalette)
{
    const QByteArray path = qgetenv("PATH");
    const QString bin = home() + "/bin";
    QDir().mkpath(bin);
    // The search path is replaced, not extended, so a palette installed on the machine running the
    // test cannot be found and the first check starts from none.
    qputenv("PATH", bin.toUtf8());
    QStringList started;
    ProgramLauncher::setStarter([&started](const QString& program, const QStringList&) {
        started << program;
        return true;
    });
    QAction* item = MenuBar_main::instance()->item(QStringLiteral("EditSpecialCharacters"));
    EXPECT_FALSE(enabled("EditSpecialCharacters"));

    QFile palette(bin + "/gucharmap");
    ASSERT_TRUE(palette.open(QIODevice::WriteOnly));
    palette.write("#!/bin/sh\n");
    palette.close();
    // A file counts as a program only when it may be executed, so the permission is set before the
    // item is expected to become enabled.
    palette.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(enabled("EditSpecialCharacters"));
    item->trigger();
    EXPECT_EQ(started, QStringList({bin + "/gucharmap"}));
    // The starter and the search path belong to the whole process. Both are put back so that later
    // tests start programs normally.
    ProgramLauncher::setStarter(nullptr);
    qputenv("PATH", path);
}

TEST_F(ShellTest, FileMenuEnablingFollowsThePage)
{
    open();
    const struct
    {
        int page;
        bool output; // Print and Export PDF
        bool record; // Clear Record and Fill Data
    } cases[] = {{0, false, true},  {1, false, true}, {2, true, false},
                 {3, false, false}, {4, true, false}, {5, false, true}};
    for (const auto& c : cases) {
        // The panel is switched directly, without the V... methods, which shows that the menu and
        // the sub toolbar follow the panel itself. Pages 0, 1 and 5 hold the record, 2 and 4 can
        // be printed, and 3 offers neither.
        window->MerPanel->setCurrentIndex(c.page);
        EXPECT_EQ(enabled("FilePrint"), c.output) << c.page;
        EXPECT_EQ(enabled("FileExport"), c.output) << c.page;
        EXPECT_EQ(enabled("FileClear"), c.record) << c.page;
        EXPECT_EQ(enabled("FileFillDatawithPreviousRecord"), c.record) << c.page;
        EXPECT_EQ(window->SubBar->Mode(), c.page);
    }
    EXPECT_FALSE(enabled("FileRestore")); // no backup file yet
}

TEST_F(ShellTest, CheckThreadRunsOnceAndDeliversTheUnreadCount)
{
    open();
    GlobalFunctions::db->Setting->AdsCount = 7;
    // The count comes from a thread and reaches the toolbar while the event loop runs, so the wait
    // keeps processing events instead of sleeping.
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->TlbAgent->AdsNumber() == 7; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->ThreadCheck->isFinished(); }, 5000));
    window->TimerStartThread_Action(); // never started a second time
    // Had the second call started the thread again, a new run would be under way here.
    EXPECT_FALSE(window->ThreadCheck->isRunning());
}

TEST_F(ShellTest, CheckThreadReadsTheStoredCountOnlyWhileTheDatabaseIsFree)
{
    open();
    GlobalFunctions::db->Setting->AdsCount = 7;
    // Atomic because the observer can set it from the checking thread while the test's own thread
    // reads it.
    std::atomic<bool> counting = false;
    Window_main::NetworkStepObserver = [&counting](int step) {
        if (step == 3)
            counting = true;
    };
    {
        // Database work on the event loop holds the lock: the thread, come to the count, waits for
        // it, and reads the count as the work leaves it.
        QMutexLocker busy(&GlobalFunctions::db->accessMutex());
        // The thread is started while the lock is held and must reach step 3 before anything is
        // checked. A toolbar still at 0 then means the thread is waiting, not that it has yet to
        // begin.
        window->TimerStartThread_Action();
        ASSERT_TRUE(QTest::qWaitFor([&counting] { return counting.load(); }, 10000));
        EXPECT_EQ(window->TlbAgent->AdsNumber(), 0);
        // Changed while the lock is still held, and the lock is released at the end of this block.
        // The 8 expected below proves that the count was read after the release; a read before it
        // would have given 7.
        GlobalFunctions::db->Setting->AdsCount = 8;
    }
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->ThreadCheck->isFinished(); }, 10000));
    EXPECT_EQ(window->TlbAgent->AdsNumber(), 8);
}

TEST_F(ShellTest, ClosingTheMainWindowClosesTheHelpAndEndsTheRun)
{
    open();
    window->show();
    // Emitting the bar's signal takes the same path as a click on its help icon, without depending
    // on where the icon is drawn.
    Q_EMIT window->GroupTitleBack[2]->Action(); // the triggers group's help icon
    QPointer<Window_PopHelp> help = Window_PopHelp::existing();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->EditField1->toPlainText().contains("Triggers Today"));
    EXPECT_TRUE(window->close());
    // Objects given to deleteLater are freed only when their deferred delete event is delivered.
    // Delivering it here lets the QPointer show whether the help window is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(help.isNull());
    EXPECT_FALSE(GlobalFunctions::IsHelpWindowShowed);
    EXPECT_TRUE(App::IsQuiting);
    EXPECT_FALSE(App::MainWindowLoaded);
}

TEST_F(ShellTest, CheckForUpdateReportsAnUnreachableServer)
{
    // The command counts as handled even though the check fails; the failure reaches the user
    // through the dialog alone.
    EXPECT_TRUE(App::_HelpCheckForUpdate_Action());
    EXPECT_EQ(dialogs.last().message, "The server is not currently available or you aren't connected to the internet.");
}

TEST_F(ShellTest, ReportAndChartsChooseRecordedDaysFromTheCurrentDay)
{
    open();
    {
        // The rows go in through a connection of their own, committed and closed with this block,
        // so the window's own reads find them in the file.
        SqlDatabase file(GlobalFunctions::DatabaseFilePath());
        ASSERT_TRUE(file.Connect());
        for (const char* day : {"2020-04-02", "2020-04-05", "2020-04-09"})
            ASSERT_TRUE(file.SQLExecute("INSERT INTO Merdate (DatMerrowin, Demo) VALUES (?, 1)", {QString(day)}));
        ASSERT_TRUE(file.Commit());
    }
    // The day chosen is the current one if it is recorded, otherwise the nearest earlier one, and
    // only failing that a later one. So 2020-04-07 goes back to 04-05 although 04-09 is recorded
    // too, while 2020-01-01 has nothing before it and goes on to 04-02.
    const struct
    {
        Date from;
        const char* chartsDay;
    } cases[] = {{Date(2020, 4, 5), "2020-04-05"}, {Date(2020, 4, 7), "2020-04-05"}, {Date(2020, 1, 1), "2020-04-02"}};
    for (const auto& c : cases) {
        window->d = c.from;
        window->VCharts(nullptr);
        EXPECT_EQ(window->d.SQLDate(), c.chartsDay) << c.from.SQLDate().toStdString();
    }
    // Every recorded day lies after the current day: the report runs forward to the third one,
    // and its range is that of the days it shows.
    window->d = Date(2020, 1, 1);
    window->VReport(false);
    EXPECT_EQ(window->MerPanel->currentIndex(), 2);
    EXPECT_EQ(window->TlbAgent->Mode(), 1);
    EXPECT_EQ(window->d.SQLDate(), "2020-04-09");
    EXPECT_EQ(window->reportDateStart.SQLDate(), "2020-04-02");
    EXPECT_EQ(window->reportDateEnd.SQLDate(), "2020-04-09");
    EXPECT_TRUE(window->MerReportPanel->isVisibleTo(window));
    // Row 31 is where the page panel starts, so the report now covers the page, having been parked
    // below it when the window opened.
    EXPECT_EQ(window->MerReportPanel->y(), 31);
    window->VRecord();
    EXPECT_FALSE(window->MerReportPanel->isVisibleTo(window));
    // The charts window is separate from the main window, so it is deleted here if the switches
    // opened one.
    if (auto* charts = Window_charts::existing())
        delete charts;
}

// Rows whose stored day is no day sort before the days (" 2026-11-30", "", NULL) and after them
// ("garbage", "2026-11-30 "): the switches choose among the good days as if they were not there.
TEST_F(ShellTest, ReportAndChartsChooseAmongGoodDaysOnly)
{
    ASSERT_TRUE(MalformedDayDiary::write(GlobalFunctions::DatabaseFilePath()));
    // The chart files are put in place and the first-time notice is switched off, so a dialog
    // during the loop can only mean that something went wrong. The flag is static; its old value
    // is kept and put back once the charts are done.
    ASSERT_TRUE(ChartsShared::UpdateAnyCharts());
    const bool alert = ChartsShared::FirstTimeShowCharts;
    ChartsShared::FirstTimeShowCharts = false;
    open();
    GlobalFunctions::db->Setting->reportdefaultday = 3;
    const auto item = [](const char* name) { return MenuBar_main::instance()->item(QLatin1String(name)); };
    const struct
    {
        Date from;
        const char* chartsDay;
    } cases[] = {
        {Date(2024, 1, 1), "2024-02-29"}, {Date(2024, 3, 15), "2024-03-01"}, {Date(2026, 12, 1), "2026-11-30"}};
    for (const auto& c : cases) {
        window->d = c.from;
        dialogs.shown.clear();
        item("ViewCharts")->trigger();
        EXPECT_EQ(window->d.SQLDate(), c.chartsDay) << c.from.SQLDate().toStdString();
        // Reports each unexpected dialog with its title and text, which says more about the cause
        // than a failed count would.
        for (const Dialogs::Shown& shown : dialogs.shown)
            ADD_FAILURE() << shown.title.toStdString() << ": " << shown.message.toStdString();
    }
    if (auto* charts = Window_charts::existing())
        delete charts;
    ChartsShared::FirstTimeShowCharts = alert;

    // Every good day lies after the current day: the report runs forward to the third of them.
    window->d = Date(2024, 1, 1);
    dialogs.shown.clear();
    item("ViewReport")->trigger();
    EXPECT_EQ(window->MerPanel->currentIndex(), 2);
    EXPECT_EQ(window->reportDateStart.SQLDate(), "2024-02-29");
    // The good days run 2024-02-29, 2024-03-01, 2026-01-05, and the report setting above asks for
    // three. The range therefore ends at the third, and the current day moves there with it.
    EXPECT_EQ(window->reportDateEnd.SQLDate(), "2026-01-05");
    EXPECT_EQ(window->d.SQLDate(), "2026-01-05");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ShellTest, EmptyDiaryRefusesReportAndCharts)
{
    open();
    window->VReport(false);
    EXPECT_EQ(dialogs.last().message, "Please enter at least one record to view the report.");
    EXPECT_EQ(window->MerPanel->currentIndex(), 0);
    EXPECT_EQ(window->TlbAgent->Mode(), 0); // the toolbar shows the page that stays
    window->VCharts(nullptr);
    EXPECT_EQ(dialogs.last().message, "Please enter at least one record for viewing the charts.");
}

TEST_F(ShellTest, DateFoundHeadingSortsByDayNotByText)
{
    open();
    for (const char* day : {"2020-09-01", "2020-04-30", "2021-01-15"}) {
        auto* row = new QTreeWidgetItem(window->ResultList());
        // The cell shows the long date, while the plain day is kept beside it under Qt::UserRole.
        // From "2020-04-30" the three cuts take 2020, 04 and 30. Only the stored form sorts by day
        // when compared as text.
        row->setText(0,
                     Date(QString(day).left(4).toInt(), QString(day).mid(5, 2).toInt(), QString(day).right(2).toInt())
                         .LongDate());
        row->setData(0, Qt::UserRole, QString(day));
    }
    const auto order = [this] {
        QStringList days;
        for (int i = 0; i < window->ResultList()->topLevelItemCount(); ++i)
            days << window->ResultList()->topLevelItem(i)->data(0, Qt::UserRole).toString();
        return days;
    };
    window->SortResultList(Qt::AscendingOrder);
    EXPECT_EQ(order(), QStringList({"2020-04-30", "2020-09-01", "2021-01-15"}));
    // Raises the header's own signal, as a click on the heading would. The first call reverses the
    // ascending order set just before.
    window->ResultList()->header()->sectionClicked(0); // the heading reverses the order
    EXPECT_EQ(order(), QStringList({"2021-01-15", "2020-09-01", "2020-04-30"}));
    window->ResultList()->header()->sectionClicked(2); // link headings do not reorder
    EXPECT_EQ(order(), QStringList({"2021-01-15", "2020-09-01", "2020-04-30"}));
}

TEST_F(ShellTest, MissingHelpFolderIsReportedOnceAndStartUpGoesOn)
{
    const QString resources = home() + "/resources";
    // Only the charts folder is made, so the help folder is the one thing missing from the
    // resources.
    QDir().mkpath(resources + "/Charts");
    qputenv("MERROWIN_RESOURCES", resources.toUtf8());
    QStringList steps;
    App::StepObserver = [&steps](const QString& s) { steps << s; };
    App::RandomDraw = [] { return 5; };
    // The result is kept and asserted only after the variable has been removed. An assertion here
    // would leave the test on failure and pass the bare resource folder on to later tests.
    const bool opened = App::Event_Open();
    App::ShowFullHelp();
    qunsetenv("MERROWIN_RESOURCES");
    ASSERT_TRUE(opened);
    delete Window_splash::existing();
    int lost = 0;
    // Adds 1 for each dialog with this message, so a total of 1 rules out both a missing report
    // and a repeated one.
    for (const auto& shown : dialogs.shown)
        lost += shown.message == "Charts Or Help Folder Lost!";
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(steps.last(), "Splash");
    EXPECT_EQ(dialogs.last().message, "Help file couldn't be found. Please install the app again.");
}

TEST_F(ShellTest, ToolbarVisibilityIsFollowedByTheMenuAndTheTimer)
{
    open();
    window->show();
    // The flag mirrors whether the toolbar is visible. The menu command updates it at once, while
    // a change made elsewhere is picked up at the next call of the timer's action.
    ASSERT_TRUE(window->IsMacTlbVisibleChange);
    window->_ViewShowTlb_Action();
    EXPECT_FALSE(window->TlbMain->isVisible());
    EXPECT_FALSE(MenuBar_main::instance()->item("ViewShowTlb")->isChecked());
    EXPECT_FALSE(window->IsMacTlbVisibleChange);
    window->TlbMain->show(); // shown by other means: the timer notices
    window->TimerRefreshMac_Action();
    EXPECT_TRUE(window->IsMacTlbVisibleChange);
}

TEST_F(ShellTest, PreferencesOpenAfterAFailedSaveAndTextAreasKeepTheirLimits)
{
    open();
    window->IsChange = true;
    window->saveResult = false;
    EXPECT_TRUE(window->_FileOption_Action());
    EXPECT_EQ(dialogs.last().kind, "Window_preferences");
    // The failed save is logged and does not stop the preferences from opening, and the flag is
    // back to false once the command has returned.
    EXPECT_FALSE(App::ActiveChangeException);
    EXPECT_TRUE(log.last().contains("Window_main.FileOption"));

    // A paste, as the user puts text in.
    QApplication::clipboard()->setText(QString(20005, QLatin1Char('x')));
    window->PlanPage().EditField5->paste();
    // 20005 characters are pasted and 20000 remain: the surplus is cut off and the paste is not
    // refused as a whole.
    EXPECT_EQ(window->PlanPage().EditField5->toPlainText().size(), 20000);
}

} // namespace

// The Isolate page is built when it is first shown, by the toolbar or by a switch of the page
// panel alone, and comes up whole: its first criteria row, the splitter and the result list on
// screen, and the list's columns sharing its width.
TEST_F(ShellTest, TheIsolatePageIsBuiltWhenFirstShownAndComesUpWhole)
{
    // Each pass uses a window of its own, because the page is built once per window and a second
    // switch in the same one would find it ready.
    for (const bool byToolbar : {true, false}) {
        SCOPED_TRACE(byToolbar ? "toolbar" : "page panel");
        open();
        window->show();
        // The page's parts can report themselves visible, and the mouse click can arrive, only
        // when the window is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_FALSE(window->IsolatePageBuilt());
        if (byToolbar) {
            auto* button =
                qobject_cast<QAbstractButton*>(window->TlbMain->widgetForAction(window->TlbAgent->itmIsolate));
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            window->MerPanel->setCurrentIndex(3);
        }
        ASSERT_EQ(window->MerPanel->currentIndex(), 3);
        ASSERT_TRUE(window->IsolatePageBuilt());
        QTreeWidget* list = window->ResultList();
        EXPECT_TRUE(window->QueryList()->isVisible());
        // Asserted because the next line takes the first row, which an empty list does not have.
        ASSERT_FALSE(window->QueryList()->QueryItems.isEmpty());
        EXPECT_TRUE(window->QueryList()->QueryItems.at(0)->isVisible());
        EXPECT_TRUE(window->QuerySplitter()->isVisible());
        EXPECT_TRUE(list->isVisible());
        const int inner = list->width() - 2 * list->frameWidth();
        EXPECT_EQ(list->columnWidth(0), inner * 70 / 100);
        // Deleting the window and clearing the pointer lets open() start the next pass with an
        // unbuilt page, and leaves the fixture no deleted window after the last one.
        delete window;
        window = nullptr;
    }
}
