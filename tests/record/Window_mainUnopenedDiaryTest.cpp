#include "RecordFixture.h"
#include "UnopenedDiary.h"

#include "app/MenuBar_main.h"
#include "app/ToolbarDelegate.h"
#include "app/Toolbar_main.h"
#include "controls/TextAreaUndoable.h"
#include "record/NotesPlanBox.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <functional>

namespace {

// The main window's pages and commands on a diary that cannot be opened: each action of the user
// tells it once, by the Part's own message where there is one, and a save that cannot be made is
// told in plain words; an empty diary keeps the messages of its own.
class Window_mainUnopenedDiaryTest : public RecordTest
{
protected:
    enum class Diary { Empty, Unopened };

    // An action of the user, run from where it starts (set while the diary is whole, on a fresh
    // window) on a diary spoilt just before.
    struct Action
    {
        const char* name;
        std::function<void()> from;
        std::function<void()> act;
        QStringList empty;    // told on an empty diary
        QStringList unopened; // told on a diary that cannot be opened
        const char* place;    // the place named in that box or its detail, if any
        int page = -1;        // the page shown afterwards, when it matters
    };

    // A fresh window in front on the record page, on a diary with a recorded day.
    void showWindow()
    {
        closeWindow();
        open();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void menu(const char* item) { MenuBar_main::instance()->item(QLatin1String(item))->trigger(); }
    void clickToolbar(QAction* item)
    {
        auto* button = qobject_cast<QAbstractButton*>(window->TlbMain->widgetForAction(item));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The plan page shown with a text typed in an area, as the user leaves it.
    void onThePlanPage()
    {
        showWindow();
        clickToolbar(window->TlbAgent->itmPlan);
        ASSERT_EQ(window->MerPanel->currentIndex(), 4);
        QTest::keyClicks(window->PlanPage().EditField7, "Call Sam");
    }
    void spoil(Diary diary)
    {
        if (diary == Diary::Empty)
            exec({"DELETE FROM Merdate", "DELETE FROM RecordItem"});
        else
            ASSERT_TRUE(UnopenedDiary::Spoil(dbFile()));
    }

    void expectToldOnce(const QList<Action>& actions)
    {
        addDay(QDate::currentDate().addDays(-1).toString(Qt::ISODate));
        ASSERT_TRUE(UnopenedDiary::Keep(dbFile()));
        for (const Action& a : actions) {
            for (const Diary diary : {Diary::Empty, Diary::Unopened}) {
                SCOPED_TRACE(std::string(a.name) +
                             (diary == Diary::Empty ? ", an empty diary" : ", a diary that cannot be opened"));
                ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
                a.from();
                spoil(diary);
                dialogs.shown.clear();
                a.act();
                EXPECT_EQ(UnopenedDiary::Told(dialogs.shown), diary == Diary::Empty ? a.empty : a.unopened);
                if (diary == Diary::Unopened && !dialogs.shown.isEmpty()) {
                    // The box names the diary's failure and the place of the action.
                    const QString words = QStringLiteral("unable to open database file") +
                                          (*a.place ? SqlHelpers::At(QLatin1String(a.place)) : QString());
                    const auto names = [&](const Dialogs::Shown& box) {
                        return box.message.contains(words) || box.explanation.contains(words);
                    };
                    EXPECT_TRUE(std::any_of(dialogs.shown.cbegin(), dialogs.shown.cend(), names))
                        << words.toStdString();
                }
                if (a.page >= 0 && window) {
                    EXPECT_EQ(window->MerPanel->currentIndex(), a.page);
                }
            }
        }
        ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
    }
};

const QString kPlanNotSaved = QStringLiteral(
    "Your plan was not saved because your diary is no longer where Merrowin keeps it: it was moved or removed.");

TEST_F(Window_mainUnopenedDiaryTest, EachActionOnThePagesTellsADiaryThatCannotBeOpenedOnce)
{
    expectToldOnce({
        {"View > Plan",
         [&] { showWindow(); },
         [&] { menu("ViewPlan"); },
         {},
         {"Failed to load data for plan."},
         "Window_main.PlanStrLoad",
         4},
        {"View > Record from the plan page",
         [&] { onThePlanPage(); },
         [&] { menu("ViewRecord"); },
         {},
         {kPlanNotSaved},
         "Window_main.PlanStrSave",
         0},
        {"the toolbar's Report",
         [&] { showWindow(); },
         [&] { clickToolbar(window->TlbAgent->itmReport); },
         {"Please enter at least one record to view the report."},
         {"The report could not be shown because your diary is no longer where Merrowin keeps it: it was moved or "
          "removed."},
         "Window_main.VReport",
         0},
        {"the toolbar's Report from the plan page",
         [&] { onThePlanPage(); },
         [&] { clickToolbar(window->TlbAgent->itmReport); },
         {"Please enter at least one record to view the report."},
         {kPlanNotSaved},
         "Window_main.PlanStrSave",
         4},
        {"the toolbar's Isolate from the plan page",
         [&] { onThePlanPage(); },
         [&] { clickToolbar(window->TlbAgent->itmIsolate); },
         {},
         {kPlanNotSaved},
         "Window_main.PlanStrSave",
         3},
        {"File > Preferences from the plan page",
         [&] { onThePlanPage(); },
         [&] { menu("FileOption"); },
         {"[Window_preferences]"},
         {kPlanNotSaved, "[Window_preferences]"},
         "Window_main.PlanStrSave"},
        {"File > Export Core Data from the plan page",
         [&] { onThePlanPage(); },
         [&] { menu("FileExportData"); },
         {"There is no data to export. Please enter at least one record first."},
         {kPlanNotSaved},
         "Window_main.PlanStrSave"},
        {"the Notes segment",
         [&] { showWindow(); },
         [&] { clickBar("RecordSwitchGroup", 1); },
         {},
         {"unable to open database file (Window_main.LoadDateForDayV3)"},
         "Window_main.LoadDateForDayV3",
         5},
        {"closing the window with a goal added",
         [&] {
             showWindow();
             clickBar("RecordSwitchGroup", 1);
             QTest::mouseClick(window->NotesPage().ShortPlan->PbnAdd, Qt::LeftButton);
         },
         [&] { window->close(); },
         {},
         {"Your short term goals were not saved because your diary is no longer where Merrowin keeps it: it was "
          "moved or removed."},
         "GoalsData.ReplaceAll"},
    });
}

// With the module switch on: the Modules page and the record page's Clear Record.
TEST_F(Window_mainUnopenedDiaryTest, WithTheModulesOnEachActionTellsADiaryThatCannotBeOpenedOnce)
{
    const auto moduleSwitch = qScopeGuard([] { GlobalFunctions::TurnOnModule = false; });
    GlobalFunctions::TurnOnModule = true;
    expectToldOnce({
        {"the Modules segment",
         [&] { showWindow(); },
         [&] { clickBar("RecordSwitchGroup", 1); },
         {},
         {"unable to open database file (ModGeneral.ListVisibleModIDs)"},
         "ModGeneral.ListVisibleModIDs",
         1},
        {"a day back on the Modules page",
         [&] {
             showWindow();
             clickBar("RecordSwitchGroup", 1);
         },
         [&] { clickBar("FromItemsGroup", 0); },
         {},
         {"unable to open database file (ModGeneral.ListVisibleModIDs)"},
         "ModGeneral.ListVisibleModIDs",
         1},
        {"File > Clear Record",
         [&] { showWindow(); },
         [&] { menu("FileClear"); },
         {},
         {"You can't delete the record because the database isn't open. (unable to open database file)"},
         ""},
    });
}

} // namespace
