#include "PdfTools.h"
#include "RecordFixture.h"
#include "ScopedFileSizeLimit.h"
#include "UnopenedDiary.h"

#include "app/MenuBar_main.h"
#include "app/ToolbarDelegate.h"
#include "app/Toolbar_main.h"
#include "charts/Window_charts.h"
#include "controls/TextAreaUndoable.h"
#include "database/MerPlanData.h"

#include <functional>

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QUrl>

namespace {

class Window_mainPlanTest : public RecordTest
{
protected:
    QString backup() const { return supportPath() + "/Merrowin.backup"; }

    // The main window shown and in front, on a diary with a recorded day (the report and the
    // charts open only on one).
    void showWithADay()
    {
        addDay(QDate::currentDate().addDays(-1).toString(Qt::ISODate));
        open();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void clickToolbar(QAction* item)
    {
        auto* button = qobject_cast<QAbstractButton*>(window->TlbMain->widgetForAction(item));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Shows the Plan page by its toolbar button and types at the end of the Getting Help area.
    void typeOnThePlanPage(const QString& text)
    {
        clickToolbar(window->TlbAgent->itmPlan);
        ASSERT_EQ(window->MerPanel->currentIndex(), 4);
        TextAreaUndoable* area = window->PlanPage().EditField7;
        area->setFocus();
        QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(area, text);
    }
    QString storedGettingHelp() { return value("SELECT GettingHelp FROM MerPlanData"); }
    QStringList storedPlan()
    {
        return rows("SELECT StayWell, Triggers, Symptoms, Signs, GettingHelp FROM MerPlanData");
    }
    // A diary with a plan, a copy of it kept to put back, and the main window shown on it as at a
    // start (the plan not read yet).
    void startWithAPlan()
    {
        exec({"UPDATE MerPlanData SET StayWell = 'Walk', Triggers = 'Noise', Symptoms = 'Aches', Signs = 'Silence', "
              "GettingHelp = 'Call Sam'"});
        ASSERT_TRUE(UnopenedDiary::Keep(dbFile()));
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        showWithADay();
    }
    // The Plan page asked for by its toolbar button while the diary is out of its place.
    void showThePlanWhileTheDiaryIsAway()
    {
        ASSERT_TRUE(UnopenedDiary::Spoil(dbFile()));
        dialogs.shown.clear();
        clickToolbar(window->TlbAgent->itmPlan);
        ASSERT_EQ(window->MerPanel->currentIndex(), 4);
        EXPECT_EQ(UnopenedDiary::Told(dialogs.shown), QStringList{"Failed to load data for plan."});
    }
    QStringList toldOfThePlan() const
    {
        return UnopenedDiary::Told(dialogs.shown).filter(QStringLiteral("plan"), Qt::CaseInsensitive);
    }
    // Opens a menu of the menu bar by its Alt key and chooses an item by its underlined letter.
    void chooseByKeys(Qt::Key menuKey, Qt::Key itemKey)
    {
        QTest::keyClick(window, menuKey, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QTest::keyClick(menu, itemKey);
    }
};

TEST_F(Window_mainPlanTest, ThePlanIsWrittenOnlyWhenItsTextsChanged)
{
    exec({"UPDATE MerPlanData SET StayWell = 'Walk', Triggers = 'Noise'"});
    GlobalFunctions::db = std::make_unique<MerDatabase>();
    open();
    EXPECT_EQ(window->PlanPage().EditField5->toPlainText(), "Walk");
    EXPECT_EQ(window->PlanPage().EditField3->toPlainText(), "Noise");
    window->PlanPage().EditField5->undo(); // the history starts at the loaded text
    EXPECT_EQ(window->PlanPage().EditField5->toPlainText(), "Walk");

    // Closing with nothing changed writes nothing and makes no backup copy.
    QFile::remove(backup());
    ASSERT_TRUE(window->PlanStrSave());
    EXPECT_FALSE(QFileInfo::exists(backup()));

    // An edit of letter case only is an edit.
    window->PlanPage().EditField5->selectAll();
    QTest::keyClicks(window->PlanPage().EditField5, "walk");
    ASSERT_TRUE(window->PlanStrSave());
    EXPECT_EQ(value("SELECT StayWell FROM MerPlanData"), "walk");
    EXPECT_EQ(rowsOf(backup(), "SELECT StayWell FROM MerPlanData"), QStringList{"Walk"});
}

// A backup copy that cannot be written holds neither the plan nor the quit: the plan is written
// all the same, and a close tells the system log only (nothing may wait for the user while the
// run ends); a run that goes on tells the user once. A plan that cannot be written still asks.
TEST_F(Window_mainPlanTest, APlanIsWrittenWithoutItsBackupCopyAndOnlyAPlanNotWrittenHoldsTheQuit)
{
    open();
    QTest::keyClicks(window->PlanPage().EditField7, "Call Sam");
    QFile::remove(backup());
    QDir().mkpath(backup()); // the copy cannot take the place of a folder
    {
        const ScopedFileSizeLimit full(0); // nor can the diary's journal be written
        dialogs.add(QStringLiteral("Don't Quit"));
        EXPECT_FALSE(window->close());
    }
    // The question alone: the write's failure goes to the system log.
    EXPECT_EQ(messages(), QStringList{"Your plan could not be saved. Do you want to quit anyway?"});
    EXPECT_TRUE(dialogs.answers.isEmpty());
    EXPECT_EQ(value("SELECT GettingHelp FROM MerPlanData"), "");
    EXPECT_TRUE(log.join("\n").contains("No backup copy was made")) << log.join("\n").toStdString();

    // The run goes on: the next write tells the user, once.
    dialogs.shown.clear();
    ASSERT_TRUE(window->PlanStrSave());
    EXPECT_EQ(value("SELECT GettingHelp FROM MerPlanData"), "Call Sam");
    EXPECT_EQ(messages(), QStringList{"No backup copy of your diary could be made."});
    QTest::keyClicks(window->PlanPage().EditField7, ", then Ann");
    dialogs.shown.clear();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(value("SELECT GettingHelp FROM MerPlanData"), "Call Sam, then Ann");
    EXPECT_EQ(messages(), QStringList());
    EXPECT_TRUE(QFileInfo(backup()).isDir());
}

// The Plan page is built when it is first shown and loads the plan as the file holds it then (a
// restore or a sync may have changed it since the start); a page never built saves nothing.
TEST_F(Window_mainPlanTest, ThePlanIsLoadedWhenItsPageIsFirstShownAndAPageNeverShownSavesNothing)
{
    exec({"UPDATE MerPlanData SET StayWell = 'Walk'"});
    GlobalFunctions::db = std::make_unique<MerDatabase>();
    open();
    EXPECT_FALSE(window->PlanPageBuilt());
    exec({"UPDATE MerPlanData SET StayWell = 'Run'"});
    QFile::remove(backup());
    ASSERT_TRUE(window->PlanStrSave());
    EXPECT_FALSE(window->PlanPageBuilt());
    EXPECT_FALSE(QFileInfo::exists(backup()));
    EXPECT_EQ(value("SELECT StayWell FROM MerPlanData"), "Run");

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* button = qobject_cast<QAbstractButton*>(window->TlbMain->widgetForAction(window->TlbAgent->itmPlan));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(window->MerPanel->currentIndex(), 4);
    ASSERT_TRUE(window->PlanPageBuilt());
    EXPECT_TRUE(window->PlanPage().SttStayWellPlan->isVisible());
    EXPECT_TRUE(window->PlanPage().EditField5->isVisible());
    EXPECT_EQ(window->PlanPage().EditField5->toPlainText(), "Run");
}

// What is typed on the Plan page is in the diary file as soon as the user leaves the page, by
// whichever way, or opens a window that reads the diary from it; the window has not closed.
TEST_F(Window_mainPlanTest, LeavingThePlanPageStoresThePlan)
{
    showWithADay();
    const struct
    {
        const char* way;
        std::function<void()> leave;
        int page;          // the page shown afterwards
        const char* opens; // the window opened, if any
        const char* asks;  // the dialog the command opens first, if any
        QVariant cancel;   // its cancelling answer
    } ways[] = {
        {"toolbar Record", [&] { clickToolbar(window->TlbAgent->itmRecord); }, 0, "", "", {}},
        {"toolbar Report", [&] { clickToolbar(window->TlbAgent->itmReport); }, 2, "", "", {}},
        {"toolbar Isolate", [&] { clickToolbar(window->TlbAgent->itmIsolate); }, 3, "", "", {}},
        {"toolbar Charts", [&] { clickToolbar(window->TlbAgent->itmCharts); }, 4, "Window_charts", "", {}},
        {"View menu by its keys", [&] { chooseByKeys(Qt::Key_V, Qt::Key_R); }, 0, "", "", {}},
        {"Preferences by their shortcut",
         [&] { QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier); },
         4,
         "Window_preferences",
         "",
         {}},
        // Commands that read the diary from its file.
        {"File menu Export Core Data", [&] { chooseByKeys(Qt::Key_F, Qt::Key_D); }, 4, "", "save-file", QString()},
        {"File menu Clear Date Range", [&] { chooseByKeys(Qt::Key_F, Qt::Key_R); }, 4, "", "date-range", false},
    };
    QString typed;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const QString words = QStringLiteral(" then ") + QLatin1String(way.way);
        typeOnThePlanPage(words);
        typed += words;
        ASSERT_NE(storedGettingHelp(), typed);
        dialogs.shown.clear();
        if (*way.asks)
            dialogs.add(way.cancel);
        way.leave();
        EXPECT_EQ(window->MerPanel->currentIndex(), way.page);
        QString opened = Window_charts::existing() ? QStringLiteral("Window_charts") : QString();
        QStringList asked;
        for (const Dialogs::Shown& shown : dialogs.shown) {
            if (shown.kind.startsWith(QLatin1String("Window_")))
                opened = shown.kind;
            else
                asked << shown.kind;
        }
        EXPECT_EQ(opened, way.opens);
        if (*way.asks) {
            EXPECT_EQ(asked, QStringList{QLatin1String(way.asks)});
        }
        EXPECT_TRUE(dialogs.answers.isEmpty());
        EXPECT_EQ(storedGettingHelp(), typed);
        EXPECT_EQ(rowsOf(backup(), "SELECT count(*) FROM MerPlanData"), QStringList{"1"}); // copied first
        delete Window_charts::existing();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    EXPECT_TRUE(window->isVisible());

    // Coming back and leaving again with nothing typed writes nothing and makes no backup copy.
    QFile::remove(backup());
    clickToolbar(window->TlbAgent->itmPlan);
    clickToolbar(window->TlbAgent->itmIsolate);
    EXPECT_FALSE(QFileInfo::exists(backup()));
}

// A plan that cannot be stored when the user leaves its page is told as at any save; the page is
// left, the text stays in its area, and the next leaving stores it.
TEST_F(Window_mainPlanTest, APlanNotStoredOnLeavingItsPageIsToldAndKept)
{
    showWithADay();
    typeOnThePlanPage("Call Sam");
    clickToolbar(window->TlbAgent->itmRecord); // the plan's row exists from here on
    ASSERT_EQ(storedGettingHelp(), "Call Sam");
    exec({"CREATE TRIGGER no_update BEFORE UPDATE ON MerPlanData BEGIN SELECT RAISE(ABORT, 'read-only'); END"});
    dialogs.shown.clear();
    typeOnThePlanPage(", then Ann");
    clickToolbar(window->TlbAgent->itmIsolate);
    EXPECT_TRUE(messages().contains("Failed to save plan.")) << messages().join("\n").toStdString();
    EXPECT_EQ(window->MerPanel->currentIndex(), 3);
    EXPECT_EQ(storedGettingHelp(), "Call Sam");
    EXPECT_EQ(window->PlanPage().EditField7->toPlainText(), "Call Sam, then Ann");

    exec({"DROP TRIGGER no_update"});
    dialogs.shown.clear();
    clickToolbar(window->TlbAgent->itmPlan);
    EXPECT_EQ(window->PlanPage().EditField7->toPlainText(), "Call Sam, then Ann");
    clickToolbar(window->TlbAgent->itmRecord);
    EXPECT_EQ(storedGettingHelp(), "Call Sam, then Ann");
    EXPECT_EQ(messages(), QStringList());
}

const QStringList kThePlan{"Walk|Noise|Aches|Silence|Call Sam"};

// A plan that could not be read is never stored, by whichever way the page is left, whether the
// diary is back by then or not; and while it is away, leaving tells nothing of the plan: nothing
// of it was typed, since its areas take nothing.
TEST_F(Window_mainPlanTest, APlanThatCouldNotBeReadIsNeverStored)
{
    const struct
    {
        const char* way;
        std::function<void()> leave;
    } ways[] = {
        {"toolbar Record", [&] { clickToolbar(window->TlbAgent->itmRecord); }},
        {"Quit by its shortcut", [&] { QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier); }},
        {"the window's close", [&] { window->close(); }},
    };
    for (const auto& way : ways)
        for (const bool diaryBack : {true, false}) {
            SCOPED_TRACE(std::string(way.way) + (diaryBack ? ", the diary back" : ", the diary still away"));
            if (window) {
                ASSERT_TRUE(UnopenedDiary::Restore(dbFile())); // the diary as it was before the row
            }
            closeWindow();
            App::IsQuiting = false;
            startWithAPlan();
            showThePlanWhileTheDiaryIsAway();
            EXPECT_TRUE(window->PlanPage().EditField7->isReadOnly());
            QTest::mouseClick(window->PlanPage().EditField7->viewport(), Qt::LeftButton);
            QTest::keyClicks(window->PlanPage().EditField7, "Ann");
            if (diaryBack) {
                ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
            }
            dialogs.shown.clear();
            way.leave();
            EXPECT_EQ(toldOfThePlan(), QStringList());
            // Nor does a later close store it.
            if (!diaryBack) {
                ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
            }
            if (window->isVisible())
                window->close();
            EXPECT_FALSE(window->isVisible());
            EXPECT_EQ(storedPlan(), kThePlan);
        }
}

// Print and Export PDF on the Plan page give the plan only as it is stored: after a load that
// failed they read it again, and while it still cannot be read they stop after the load's box, with
// no printer dialog, file dialog or document; once the diary is back they give the stored plan.
TEST_F(Window_mainPlanTest, APlanThatCouldNotBeReadIsPrintedOrExportedOnlyOnceReadAgain)
{
    const auto command = [](const char* name) { MenuBar_main::instance()->item(QLatin1String(name))->trigger(); };
    const struct
    {
        const char* way;
        std::function<void()> act;
        bool pdf;
    } ways[] = {
        {"File > Export PDF", [&] { command("FileExport"); }, true},
        {"the toolbar's PDF", [&] { clickToolbar(window->TlbAgent->itmPDF); }, true},
        {"File > Print", [&] { command("FilePrint"); }, false},
        {"the toolbar's Print", [&] { clickToolbar(window->TlbAgent->itmPrint); }, false},
    };
    QStringList opened;
    const std::function<bool(const QUrl&)> openUrl = App::OpenUrl;
    const auto putBack = qScopeGuard([&] { App::OpenUrl = openUrl; });
    App::OpenUrl = [&opened](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    };
    int n = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        if (window) {
            ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
        }
        closeWindow();
        App::IsQuiting = false;
        startWithAPlan();
        showThePlanWhileTheDiaryIsAway();

        dialogs.shown.clear();
        way.act();
        EXPECT_EQ(UnopenedDiary::Told(dialogs.shown), QStringList{"Failed to load data for plan."});
        EXPECT_EQ(opened, QStringList{});

        ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
        const QString file = home() + QStringLiteral("/Plan%1.pdf").arg(++n);
        if (way.pdf) {
            dialogs.add(file);
        } else {
            dialogs.add(true); // page set-up
            dialogs.add(QVariantMap{{"file", file}, {"copies", 1}});
        }
        dialogs.shown.clear();
        way.act();
        EXPECT_EQ(UnopenedDiary::Told(dialogs.shown),
                  way.pdf ? QStringList{"[save-file]"} : (QStringList{"[page-setup]", "[print]"}));
        EXPECT_EQ(opened, way.pdf ? QStringList{file} : QStringList{});
        opened.clear();
        const QString text = PdfTools::text(file).simplified();
        for (const char* stored : {"Walk", "Noise", "Aches", "Silence", "Call Sam"})
            EXPECT_TRUE(text.contains(QLatin1String(stored))) << stored << ": " << text.toStdString();
        EXPECT_FALSE(window->PlanPage().EditField7->isReadOnly());
    }
}

// The plan that could not be read is read again each time its page is asked for; once read, it
// takes edits and stores them.
TEST_F(Window_mainPlanTest, APlanThatCouldNotBeReadIsReadAgainWhenItsPageIsNext)
{
    startWithAPlan();
    showThePlanWhileTheDiaryIsAway();
    EXPECT_EQ(window->PlanPage().EditField5->toPlainText(), "");
    dialogs.shown.clear();
    clickToolbar(window->TlbAgent->itmPlan); // still away: told again, still locked
    EXPECT_EQ(UnopenedDiary::Told(dialogs.shown), QStringList{"Failed to load data for plan."});
    EXPECT_TRUE(window->PlanPage().EditField7->isReadOnly());

    ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
    clickToolbar(window->TlbAgent->itmRecord);
    dialogs.shown.clear();
    typeOnThePlanPage(" or Ann");
    EXPECT_EQ(messages(), QStringList());
    EXPECT_FALSE(window->PlanPage().EditField7->isReadOnly());
    EXPECT_EQ(window->PlanPage().EditField5->toPlainText(), "Walk");
    EXPECT_EQ(window->PlanPage().EditField7->toPlainText(), "Call Sam or Ann");
    clickToolbar(window->TlbAgent->itmRecord);
    EXPECT_EQ(storedPlan(), QStringList{"Walk|Noise|Aches|Silence|Call Sam or Ann"});
}

} // namespace
