#include "BoxReader.h"
#include "DiskReadErrorVfs.h"
#include "LockWaits.h"
#include "RecordFixture.h"
#include "UnopenedDiary.h"

#include "app/MenuBar_main.h"
#include "app/ToolbarDelegate.h"
#include "controls/GradientButton.h"
#include "controls/OKCancelControl.h"
#include "controls/Window_DateRange.h"
#include "app/Toolbar_main.h"
#include "controls/TextAreaUndoable.h"
#include "preferences/Window_preferences.h"
#include "record/NotesPlanBox.h"
#include "record/RowListWidget.h"

#include <QAbstractButton>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <functional>
#include <optional>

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
        bool staysOpen = false; // a close that the diary refuses: the box says why the window stays
    };

    // A fresh window in front on the record page, on a diary with a recorded day.
    void showWindow()
    {
        closeWindow();
        App::IsQuiting = false; // as at a start, after a row that closed the window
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
    // The notes page with a short term goal typed ("Walk daily") and nothing else changed.
    NotesPlanBox* withAGoalTyped()
    {
        showWindow();
        clickBar("RecordSwitchGroup", 1);
        NotesPlanBox* goals = window->NotesPage().ShortPlan;
        QTest::mouseClick(goals->TBAdd, Qt::LeftButton, {}, QPoint(10, 10));
        typeInCell(goals->GoalsList, "Walk daily");
        return goals;
    }
    // The notes page with a short term goal added and the day's notes typed, as the user leaves it.
    void withAGoalAndTheDayEdited()
    {
        showWindow();
        clickBar("RecordSwitchGroup", 1);
        QTest::mouseClick(window->NotesPage().ShortPlan->TBAdd, Qt::LeftButton);
        typeInCell(window->NotesPage().ShortPlan->GoalsList, "Walk daily");
        QTest::keyClicks(window->NotesPage().EdfNote, "A calm day");
        ASSERT_TRUE(window->IsChange);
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
                const bool onlyQuestions =
                    std::all_of(dialogs.shown.cbegin(), dialogs.shown.cend(),
                                [](const Dialogs::Shown& box) { return box.icon == Dialogs::Icon::Question; });
                if (diary == Diary::Unopened && !dialogs.shown.isEmpty()) {
                    // The box names the diary's failure and the place of the action; a question
                    // that is all the action shows says what it is about in words alone, and the
                    // failure goes to the system log.
                    const QString words = QStringLiteral("unable to open database file") +
                                          (*a.place ? SqlHelpers::At(QLatin1String(a.place)) : QString());
                    const auto names = [&](const Dialogs::Shown& box) {
                        return box.message.contains(words) || box.explanation.contains(words);
                    };
                    if (onlyQuestions) {
                        EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(words)) << words.toStdString();
                    } else {
                        EXPECT_TRUE(std::any_of(dialogs.shown.cbegin(), dialogs.shown.cend(), names))
                            << words.toStdString();
                    }
                }
                if (a.page >= 0 && window) {
                    EXPECT_EQ(window->MerPanel->currentIndex(), a.page);
                    expectToolbarAndMenuShow(a.page);
                }
                if (diary == Diary::Unopened && a.staysOpen) {
                    EXPECT_TRUE(window->isVisible());
                    ASSERT_FALSE(dialogs.shown.isEmpty());
                    EXPECT_TRUE(
                        dialogs.shown.first().explanation.contains("Merrowin stays open so that this day is not lost."))
                        << dialogs.shown.first().explanation.toStdString();
                }
            }
        }
        ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
    }
};

const QString kPlanNotSaved = QStringLiteral(
    "Your plan was not saved because your diary is no longer where Merrowin keeps it: it was moved or removed.");

const QString kGoalsQuestion = QStringLiteral("Your goals could not be saved. Do you want to quit anyway?");

const QString kGoalsAndDayNotSaved =
    QStringLiteral("Your short term goals and this day were not saved because your diary is no longer where Merrowin "
                   "keeps it: it was moved or removed.");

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
        {"View > Record from the plan page, nothing typed",
         [&] {
             showWindow();
             clickToolbar(window->TlbAgent->itmPlan);
         },
         [&] { menu("ViewRecord"); },
         {},
         {"This day could not be read because your diary is no longer where Merrowin keeps it: it was moved or "
          "removed."},
         "Window_main.LoadDateForDayV3",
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
         {"This day and your goals could not be read because your diary is no longer where Merrowin keeps it: it "
          "was moved or removed."},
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
         {kGoalsQuestion},
         "GoalsData.ReplaceAll"},
        // Both the goals and the day not saved: one box names both, and a close it refuses says so.
        {"a day back with a goal added and the day edited",
         [&] { withAGoalAndTheDayEdited(); },
         [&] { clickBar("FromItemsGroup", 0); },
         {},
         {kGoalsAndDayNotSaved},
         "Window_main.SaveCoreDataAndNotes",
         5},
        {"Ctrl+Q with a goal added and the day edited",
         [&] { withAGoalAndTheDayEdited(); },
         [&] { QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier); },
         {},
         {kGoalsAndDayNotSaved},
         "GoalsData.ReplaceAll",
         5,
         true},
        {"closing the window with a goal added and the day edited",
         [&] { withAGoalAndTheDayEdited(); },
         [&] { window->close(); },
         {},
         {kGoalsAndDayNotSaved},
         "Window_main.SaveCoreDataAndNotes",
         5,
         true},
    });
}

// Goals that a close cannot store, by whichever way the user closes: one question, and nothing
// before it, asks whether to quit without them. "Don't Quit" keeps the window with the goal typed,
// and a close once the diary is back stores it; "Quit" closes without it and tells nothing more.
TEST_F(Window_mainUnopenedDiaryTest, GoalsThatTheCloseCannotStoreAskWhetherToQuitWithoutThem)
{
    addDay(QDate::currentDate().addDays(-1).toString(Qt::ISODate));
    ASSERT_TRUE(UnopenedDiary::Keep(dbFile()));
    const struct
    {
        const char* way;
        std::function<void()> close;
    } ways[] = {
        {"Ctrl+Q", [&] { QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier); }},
        {"File > Quit", [&] { menu("FileQuit"); }},
        {"the window's close", [&] { window->close(); }},
    };
    for (const auto& way : ways)
        for (const char* answer : {"Don't Quit", "Quit"}) {
            SCOPED_TRACE(std::string(way.way) + ", " + answer);
            ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
            NotesPlanBox* goals = withAGoalTyped();
            ASSERT_FALSE(window->IsChange); // the goals alone were changed
            ASSERT_TRUE(UnopenedDiary::Spoil(dbFile()));

            dialogs.shown.clear();
            dialogs.add(QString::fromLatin1(answer));
            way.close();
            EXPECT_EQ(UnopenedDiary::Told(dialogs.shown), (QStringList{kGoalsQuestion}));
            EXPECT_TRUE(dialogs.answers.isEmpty());
            EXPECT_EQ(dialogs.last().explanation,
                      QStringLiteral("They could not be saved because your diary is no longer where Merrowin keeps "
                                     "it: it was moved or removed. Put it back at ") +
                          QDir::toNativeSeparators(dbFile()) +
                          QStringLiteral(", then try again.\n\nIf you quit now, the changes to your goals will be "
                                         "lost."));
            EXPECT_EQ(dialogs.last().buttons, (QStringList{"Quit", "Don't Quit"}));
            EXPECT_EQ(dialogs.last().defaultButton, "Don't Quit");
            EXPECT_EQ(dialogs.last().escapeButton, "Don't Quit");
            const bool kept = QLatin1String(answer) == QLatin1String("Don't Quit");
            EXPECT_EQ(window->isVisible(), kept);
            ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
            if (kept) {
                ASSERT_EQ(goals->GoalsList->topLevelItemCount(), 1);
                EXPECT_EQ(goals->GoalsList->topLevelItem(0)->text(0), "Walk daily");
                dialogs.shown.clear();
                way.close();
                EXPECT_FALSE(window->isVisible());
                EXPECT_EQ(UnopenedDiary::Told(dialogs.shown), QStringList{});
            }
            EXPECT_EQ(rows("SELECT goals_content FROM goals WHERE goals_type = 1"),
                      kept ? QStringList{"Walk daily"} : QStringList{});
        }
}

// At the close's question about goals it cannot store, a key press keeps them: Return and Escape
// both answer "Don't Quit" on the real box, and the window stays with the goal typed.
TEST_F(Window_mainUnopenedDiaryTest, ReturnOrEscapeAtTheCloseQuestionKeepsTheGoals)
{
    addDay(QDate::currentDate().addDays(-1).toString(Qt::ISODate));
    ASSERT_TRUE(UnopenedDiary::Keep(dbFile()));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Escape");
        ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
        NotesPlanBox* goals = withAGoalTyped();
        ASSERT_TRUE(UnopenedDiary::Spoil(dbFile()));

        Dialogs::setAnswerer(nullptr);
        const auto answerer = qScopeGuard([this] { Dialogs::setAnswerer(&dialogs); });
        {
            BoxReader reader(key);
            window->close();
            EXPECT_EQ(reader.answered, (QStringList{kGoalsQuestion}));
            EXPECT_EQ(reader.pressed, QStringList{"Don't Quit"});
            EXPECT_EQ(reader.blocked, QStringList{});
        }
        Dialogs::setAnswerer(&dialogs);
        EXPECT_TRUE(window->isVisible());
        ASSERT_EQ(goals->GoalsList->topLevelItemCount(), 1);
        EXPECT_EQ(goals->GoalsList->topLevelItem(0)->text(0), "Walk daily");
        EXPECT_TRUE(goals->IsChanged());
    }
    ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
}

// A plan that the close cannot store, alone or with goals, on a diary that cannot be opened, that
// another program holds or that refuses the write for a cause it does not name: the question is
// the one box, naming what would be lost and, when the cause is known (the diary moved away,
// another program's hold), why in plain words with what helps; what the saves would have told
// goes to the system log. "Don't Quit", Return and Escape on the real
// box keep the window with the plan typed, which a close once the diary is back stores; "Quit"
// closes without it.
TEST_F(Window_mainUnopenedDiaryTest, APlanThatTheCloseCannotStoreIsAskedAboutInTheQuestionAlone)
{
    addDay(QDate::currentDate().addDays(-1).toString(Qt::ISODate));
    ASSERT_TRUE(UnopenedDiary::Keep(dbFile()));
    const struct
    {
        const char* what;
        bool goalsToo;
        QString question;
        QString changes;
    } cases[] = {
        {"the plan", false, "Your plan could not be saved. Do you want to quit anyway?",
         "If you quit now, the changes to your plan will be lost."},
        {"the plan and the goals", true, "Your plan and your goals could not be saved. Do you want to quit anyway?",
         "If you quit now, the changes to your plan and your goals will be lost."},
    };
    std::optional<LockWaits> waits;
    std::optional<HeldDiary> other;
    // The plan typed and its save on leaving the page refused, so that it is still to be stored;
    // with the goals, a goal typed on the notes page then; the diary refused as the window closes.
    enum class Cause { Unopened, Held, Refused };
    const auto typed = [&](bool goalsToo, Cause cause) {
        ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
        onThePlanPage();
        ASSERT_TRUE(UnopenedDiary::Spoil(dbFile()));
        menu("ViewRecord");
        ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
        if (goalsToo) {
            clickBar("RecordSwitchGroup", 1);
            QTest::mouseClick(window->NotesPage().ShortPlan->TBAdd, Qt::LeftButton, {}, QPoint(10, 10));
            typeInCell(window->NotesPage().ShortPlan->GoalsList, "Walk daily");
        }
        ASSERT_FALSE(window->IsChange);
        if (cause == Cause::Held) {
            waits.emplace([] {});
            other.emplace(dbFile());
            ASSERT_TRUE(other->held());
        } else if (cause == Cause::Refused) {
            for (const char* table : {"MerPlanData", "goals"})
                for (const char* change : {"INSERT", "UPDATE", "DELETE"})
                    exec({QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, "
                                         "'refused'); END")
                              .arg(QLatin1String(table), QLatin1String(change))});
        } else {
            ASSERT_TRUE(UnopenedDiary::Spoil(dbFile()));
        }
        dialogs.shown.clear();
    };
    const auto giveBack = [&] {
        other.reset();
        waits.reset();
        ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
        for (const QString& trigger : rows("SELECT name FROM sqlite_master WHERE type = 'trigger'"))
            exec({"DROP TRIGGER " + trigger});
    };
    const auto plan = [this] { return rows("SELECT GettingHelp FROM MerPlanData"); };
    const struct
    {
        const char* way;
        std::function<void()> close;
    } ways[] = {
        {"Ctrl+Q", [&] { QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier); }},
        {"File > Quit", [&] { menu("FileQuit"); }},
        {"the window's close", [&] { window->close(); }},
    };
    for (const Cause cause : {Cause::Unopened, Cause::Held, Cause::Refused})
        for (const auto& r : cases) {
            const std::string named = cause == Cause::Held      ? "held, "
                                      : cause == Cause::Refused ? "refused, "
                                                                : "cannot be opened, ";
            for (const auto& way : ways)
                for (const char* answer : {"Don't Quit", "Quit"}) {
                    // Each way of closing for one cause; the window's close for the others.
                    if (cause != Cause::Unopened && &way != &ways[2])
                        continue;
                    SCOPED_TRACE(named + r.what + ", " + way.way + ", " + answer);
                    typed(r.goalsToo, cause);
                    dialogs.add(QString::fromLatin1(answer));
                    way.close();
                    EXPECT_EQ(UnopenedDiary::Told(dialogs.shown), QStringList{r.question});
                    EXPECT_TRUE(dialogs.answers.isEmpty());
                    // Why, in plain words, when the cause is known.
                    const QString why =
                        cause == Cause::Held
                            ? QStringLiteral(" could not be saved because another program is using your diary. Close "
                                             "that program, or wait until it has done, then try again.\n\n")
                        : cause == Cause::Unopened
                            ? QStringLiteral(" could not be saved because your diary is no longer where Merrowin "
                                             "keeps it: it was moved or removed. Put it back at ") +
                                  QDir::toNativeSeparators(dbFile()) + QStringLiteral(", then try again.\n\n")
                            : QString();
                    EXPECT_EQ(dialogs.last().explanation,
                              why.isEmpty()
                                  ? r.changes
                                  : (r.goalsToo ? QStringLiteral("They") : QStringLiteral("It")) + why + r.changes);
                    EXPECT_EQ(dialogs.last().defaultButton, "Don't Quit");
                    EXPECT_EQ(dialogs.last().escapeButton, "Don't Quit");
                    const bool kept = QLatin1String(answer) == QLatin1String("Don't Quit");
                    EXPECT_EQ(window->isVisible(), kept);
                    giveBack();
                    if (kept) {
                        EXPECT_EQ(window->PlanPage().EditField7->toPlainText(), "Call Sam");
                        dialogs.shown.clear();
                        way.close();
                        EXPECT_FALSE(window->isVisible());
                        EXPECT_EQ(UnopenedDiary::Told(dialogs.shown), QStringList{});
                    }
                    EXPECT_EQ(plan(), QStringList{kept ? "Call Sam" : ""});
                }
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
                SCOPED_TRACE(named + r.what + (key == Qt::Key_Return ? ", Return" : ", Escape"));
                typed(r.goalsToo, cause);
                Dialogs::setAnswerer(nullptr);
                const auto answerer = qScopeGuard([this] { Dialogs::setAnswerer(&dialogs); });
                {
                    BoxReader reader(key);
                    window->close();
                    EXPECT_EQ(reader.answered, QStringList{r.question});
                    EXPECT_EQ(reader.pressed, QStringList{"Don't Quit"});
                    EXPECT_EQ(reader.blocked, QStringList{});
                }
                Dialogs::setAnswerer(&dialogs);
                giveBack();
                EXPECT_TRUE(window->isVisible());
                EXPECT_EQ(window->PlanPage().EditField7->toPlainText(), "Call Sam");
            }
        }
}

// The Notes segment on a diary that another program holds: the day and the goals lists still to be
// read are read behind the busy window, never on the event loop's thread, and what could not be
// read is told in one box, in plain words; what could not be read takes no edit. A goals list that
// the diary refuses is told so too, in the same one box for both lists. Once the diary is free,
// the next showing reads them all.
TEST_F(Window_mainUnopenedDiaryTest, TheNotesPageTellsOnceWhatItCouldNotReadAndWaitsBehindTheBusyWindow)
{
    addDay(QDate::currentDate().toString(Qt::ISODate), 5, "kept note");
    exec({"INSERT INTO goals (goals_content, goals_status, goals_order, goals_type) VALUES ('Walk daily', "
          "'going', 0, 1), ('Sleep by ten', '', 0, 0)"});
    const QString held = QStringLiteral("Close that program, or wait until it has done, then try again.\n\n"
                                        "database is locked (Window_main.LoadDateForDayV3)");
    const struct
    {
        const char* name;
        std::function<void()> from;
        bool held;           // another program holds the diary, else its goals table is away
        QString message;     // the one box
        QString explanation; // and its detail
        bool goalsRead;      // the goals lists show their goals
    } rows[] = {
        {"the Notes page first shown", [&] { showWindow(); }, true,
         "This day and your goals could not be read because another program is using your diary.", held, false},
        {"the Notes page shown before",
         [&] {
             showWindow();
             clickBar("RecordSwitchGroup", 1);
             clickBar("RecordSwitchGroup", 0);
         },
         true, "This day could not be read because another program is using your diary.", held, true},
        {"the goals lists refused",
         [&] {
             showWindow();
             exec({"ALTER TABLE goals RENAME TO goals_away"});
         },
         false, "Your goals could not be read.",
         "Merrowin could not tell why. Try again; if it happens again, restart Merrowin.\n\n"
         "no such table: goals (GoalsData.LoadAll)",
         false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        r.from();
        std::optional<HeldDiary> other;
        if (r.held) {
            other.emplace(dbFile());
            ASSERT_TRUE(other->held());
        }
        {
            const LockWaits waits;
            dialogs.shown.clear();
            clickBar("RecordSwitchGroup", 1);
            EXPECT_EQ(waits.count() > 0, r.held);
            EXPECT_FALSE(waits.waitedOnTheEventLoop());
        }
        other.reset();
        ASSERT_EQ(dialogs.shown.size(), 1) << UnopenedDiary::Told(dialogs.shown).join(" / ").toStdString();
        EXPECT_EQ(dialogs.last().message, r.message);
        EXPECT_EQ(dialogs.last().explanation, r.explanation);
        EXPECT_EQ(window->MerPanel->currentIndex(), 5);
        expectToolbarAndMenuShow(5);
        EXPECT_EQ(window->DayLoadFailed, r.held);
        EXPECT_EQ(window->NotesPage().EdfNote->isReadOnly(), r.held);
        for (NotesPlanBox* goals : {window->NotesPage().ShortPlan, window->NotesPage().LongPlan}) {
            EXPECT_EQ(goals->GoalsList->topLevelItemCount(), r.goalsRead ? 1 : 0);
            EXPECT_EQ(goals->GoalsList->isEnabled(), r.goalsRead);
        }
        if (!r.held)
            exec({"ALTER TABLE goals_away RENAME TO goals"});

        // The diary free again: the next showing reads the day and the lists.
        clickBar("RecordSwitchGroup", 0);
        dialogs.shown.clear();
        clickBar("RecordSwitchGroup", 1);
        EXPECT_EQ(UnopenedDiary::Told(dialogs.shown), QStringList{});
        EXPECT_FALSE(window->DayLoadFailed);
        EXPECT_EQ(window->NotesPage().EdfNote->toPlainText(), "kept note");
        EXPECT_FALSE(window->NotesPage().EdfNote->isReadOnly());
        for (NotesPlanBox* goals : {window->NotesPage().ShortPlan, window->NotesPage().LongPlan}) {
            EXPECT_EQ(goals->GoalsList->topLevelItemCount(), 1);
            EXPECT_TRUE(goals->GoalsList->isEnabled());
        }
    }
}

// Goals lists that could not be read are read again when the Notes page shows again, once, behind
// the busy window: their showing does not read them a second time on the event loop's thread.
TEST_F(Window_mainUnopenedDiaryTest, GoalsListsShownAgainAreReadOnceBehindTheBusyWindow)
{
    exec({"INSERT INTO goals (goals_content, goals_status, goals_order, goals_type) VALUES ('Walk daily', "
          "'going', 0, 1), ('Sleep by ten', '', 0, 0)"});
    showWindow();
    HeldDiary other(dbFile());
    ASSERT_TRUE(other.held());
    {
        const LockWaits waits; // the waits for the diary held end at once
        clickBar("RecordSwitchGroup", 1);
        ASSERT_FALSE(window->NotesPage().ShortPlan->GoalsList->isEnabled());
        clickBar("RecordSwitchGroup", 0);
    }
    dialogs.shown.clear();
    {
        const LockWaits waits;
        clickBar("RecordSwitchGroup", 1);
        EXPECT_GT(waits.count(), 0);
        EXPECT_FALSE(waits.waitedOnTheEventLoop());
    }
    EXPECT_EQ(UnopenedDiary::Told(dialogs.shown).size(), 1)
        << UnopenedDiary::Told(dialogs.shown).join(" / ").toStdString();
    other.release();
    clickBar("RecordSwitchGroup", 0);
    clickBar("RecordSwitchGroup", 1);
    for (NotesPlanBox* goals : {window->NotesPage().ShortPlan, window->NotesPage().LongPlan}) {
        EXPECT_EQ(goals->GoalsList->topLevelItemCount(), 1);
        EXPECT_TRUE(goals->GoalsList->isEnabled());
    }
}

// A goals list that could not be read shows no goals and takes none: nothing of it is stored over
// the stored list, and the next showing of the page reads it again.
TEST_F(Window_mainUnopenedDiaryTest, AGoalsListThatCouldNotBeReadIsNeverStored)
{
    exec({"INSERT INTO goals (goals_content, goals_status, goals_order, goals_type) VALUES ('Walk daily', "
          "'going', 0, 1), ('Sleep by ten', '', 0, 0)"});
    ASSERT_TRUE(UnopenedDiary::Keep(dbFile()));
    const auto stored = [&] {
        return rows("SELECT goals_type, goals_content FROM goals ORDER BY goals_type, goals_order");
    };
    const auto addGoal = [&](NotesPlanBox* goals, const QString& text) {
        QTest::mouseClick(goals->TBAdd, Qt::LeftButton, {}, QPoint(10, 10));
        if (openEditor(goals->GoalsList))
            typeInCell(goals->GoalsList, text);
    };
    // The Notes page first shown while the diary is away, and the diary put back.
    const auto notesWhileTheDiaryIsAway = [&] {
        showWindow();
        ASSERT_TRUE(UnopenedDiary::Spoil(dbFile()));
        clickBar("RecordSwitchGroup", 1);
        ASSERT_EQ(window->MerPanel->currentIndex(), 5);
        ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
    };

    notesWhileTheDiaryIsAway();
    NotesPlanBox* shortTerm = window->NotesPage().ShortPlan;
    EXPECT_EQ(shortTerm->GoalsList->topLevelItemCount(), 0);
    EXPECT_FALSE(shortTerm->GoalsList->isEnabled());
    addGoal(shortTerm, "Read");
    window->close();
    EXPECT_EQ(stored(), (QStringList{"0|Sleep by ten", "1|Walk daily"}));

    notesWhileTheDiaryIsAway();
    clickBar("RecordSwitchGroup", 0);
    clickBar("RecordSwitchGroup", 1);
    shortTerm = window->NotesPage().ShortPlan;
    ASSERT_EQ(shortTerm->GoalsList->topLevelItemCount(), 1);
    EXPECT_EQ(shortTerm->GoalsList->topLevelItem(0)->text(0), "Walk daily");
    EXPECT_TRUE(shortTerm->GoalsList->isEnabled());
    addGoal(shortTerm, "Read");
    window->close();
    EXPECT_EQ(stored(), (QStringList{"0|Sleep by ten", "1|Walk daily", "1|Read"}));
}

// A diary moved away while the day is typed: the box that says the day was not saved names the
// place to put the diary back. Choosing the folder it went to in Preferences moves nothing and
// never offers to replace the diary found there; it repeats the advice. The advice followed, the
// next try saves the day.
TEST_F(Window_mainUnopenedDiaryTest, TheAdviceForAMovedDiaryWorksWhenFollowed)
{
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    const QString file = dbFile();
    const QString elsewhere = home() + "/Elsewhere";
    const QString moved = elsewhere + "/Merrowin.rsd";
    showWindow();
    clickBar("RecordSwitchGroup", 1);
    QTest::keyClicks(window->NotesPage().EdfNote, "Slept well");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::rename(file, moved));
    QFile movedFile(moved);
    ASSERT_TRUE(movedFile.open(QIODevice::ReadOnly));
    const QByteArray diaryBytes = movedFile.readAll();
    movedFile.close();

    dialogs.shown.clear();
    clickBar("FromItemsGroup", 0);
    ASSERT_EQ(UnopenedDiary::Told(dialogs.shown),
              QStringList{"This day was not saved because your diary is no longer where Merrowin keeps it: it was "
                          "moved or removed."});
    const QRegularExpressionMatch advice =
        QRegularExpression("^Put it back at (.+), then try again\\.").match(dialogs.last().explanation);
    ASSERT_TRUE(advice.hasMatch()) << dialogs.last().explanation.toStdString();
    const QString putBackAt = advice.captured(1);
    EXPECT_EQ(putBackAt, QDir::toNativeSeparators(file));

    // Preferences, the database path set to the folder the diary went to, then OK. The command
    // tries the day's save first, and tells it again.
    dialogs.shown.clear();
    dialogs.add(0);
    dialogs.add(QVariant::fromValue(Window_preferences::Driver([&](Window_preferences* w) {
        w->show();
        dialogs.add(elsewhere);
        QTest::mouseClick(w->BevelButton1, Qt::LeftButton);
        QTest::mouseClick(w->PbnOK, Qt::LeftButton);
    })));
    menu("FileOption");
    const QString lost =
        QStringLiteral(" because your diary is no longer where Merrowin keeps it: it was moved or removed.");
    ASSERT_EQ(UnopenedDiary::Told(dialogs.shown),
              QStringList({"This day was not saved" + lost, "[Window_preferences]", "[folder]",
                           "Failed to change database file path.",
                           "Your preferences for reports, charts and online sync were not saved" + lost}));
    EXPECT_EQ(dialogs.shown.at(3).explanation, "Your diary is no longer at " + putBackAt +
                                                   ", so there is nothing to move. Put it back there, then try again.");
    ASSERT_TRUE(movedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(movedFile.readAll(), diaryBytes);
    movedFile.close();
    EXPECT_EQ(dbFile(), file);
    EXPECT_FALSE(QFile::exists(supportPath() + "/DBFileLocal"));

    // The advice followed: the diary put back where the box said, and the day left again.
    ASSERT_TRUE(QFile::rename(moved, QDir::fromNativeSeparators(putBackAt)));
    dialogs.shown.clear();
    clickBar("FromItemsGroup", 0);
    EXPECT_EQ(UnopenedDiary::Told(dialogs.shown), QStringList{});
    EXPECT_FALSE(window->IsChange);
    EXPECT_EQ(value("SELECT TxtNotes FROM Merdate WHERE DatMerrowin = ?", {day}), "Slept well");
    EXPECT_EQ(window->editDate.SQLDate(), QDate::currentDate().addDays(-1).toString(Qt::ISODate));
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
         {"The modules could not be read because your diary is no longer where Merrowin keeps it: it was moved or "
          "removed."},
         "ModGeneral.ListVisibleModIDs",
         1},
        {"a day back on the Modules page",
         [&] {
             showWindow();
             clickBar("RecordSwitchGroup", 1);
         },
         [&] { clickBar("FromItemsGroup", 0); },
         {},
         {"The modules could not be read because your diary is no longer where Merrowin keeps it: it was moved or "
          "removed."},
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

// Commands and pages that find the diary held by another program say in plain words what was not
// done and why, whichever of their reads finds it: the database's words stay in the detail with
// the place of the read.
TEST_F(Window_mainUnopenedDiaryTest, AReadOfAHeldDiaryIsToldInPlainWords)
{
    addDay(QDate::currentDate().addDays(-1).toString(Qt::ISODate));
    std::optional<HeldDiary> other;
    const auto hold = [&] {
        other.emplace(dbFile());
        EXPECT_TRUE(other->held());
    };
    const QString csv = supportPath() + "/Merrowin.csv";
    const struct
    {
        const char* name;
        std::function<void()> act;
        const char* notDone; // the box's words before " because ..."
        const char* place;   // named in its detail
    } rows[] = {
        {"File > Export Core Data..., held from the start",
         [&] {
             hold();
             menu("FileExportData");
         },
         "Your diary was not exported", "Window_main.ExportDataToCSV"},
        {"File > Export Core Data..., held once the file is chosen",
         [&] {
             dialogs.add(QVariant::fromValue(Dialogs::Answerer::WhileOpen([&] {
                 hold();
                 return QVariant(csv);
             })));
             menu("FileExportData");
         },
         "Your diary was not exported", "Window_main.ExportDataToCSV"},
        {"File > Clear Date Range..., held as its window opens",
         [&] {
             hold();
             menu("FileClearaRangeofRecords");
         },
         "Your diary could not be read", "MerDatabase.SqlIsExisted"},
        {"File > Clear Date Range..., held once the removal is confirmed",
         [&] {
             dialogs.add(QVariant::fromValue(
                 Window_DateRange::Driver([](Window_DateRange* w) { w->OKCancelButtons->OKAction(); })));
             dialogs.add(QVariant::fromValue(Dialogs::Answerer::WhileOpen([&] {
                 hold();
                 return QVariant::fromValue(Dialogs::Button::Action);
             })));
             menu("FileClearaRangeofRecords");
         },
         "The data in the range you set was not deleted", "Window_main.RemoveData"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        showWindow();
        {
            const LockWaits waits;
            dialogs.shown.clear();
            r.act();
        }
        other.reset();
        // One box besides the command's own dialogs and question.
        QList<Dialogs::Shown> boxes;
        for (const Dialogs::Shown& b : std::as_const(dialogs.shown))
            if (b.kind == "message" && b.icon != Dialogs::Icon::Question)
                boxes.append(b);
        ASSERT_EQ(boxes.size(), 1) << UnopenedDiary::Told(dialogs.shown).join(" / ").toStdString();
        const Dialogs::Shown* box = &boxes.first();
        EXPECT_EQ(box->message, QString(r.notDone) + " because another program is using your diary.");
        EXPECT_FALSE(box->message.contains("database")) << box->message.toStdString();
        EXPECT_TRUE(box->explanation.contains(QString("database is locked (%1)").arg(r.place)))
            << box->explanation.toStdString();
        EXPECT_FALSE(QFileInfo::exists(csv));
        dialogs.answers.clear();
    }
    // Nothing was removed.
    EXPECT_EQ(value("SELECT Count(*) AS n FROM Merdate"), "1");
}

// A disk that gives a read error, for every reader and writer of the main window and whichever of
// their reads meets it (the connection's own check, or a statement of their own): the box tells in
// plain words what was not done and why, with what helps; the database's words are only the detail
// and no statement ever shows. A close whose day could not be saved says why the window stays.
TEST_F(Window_mainUnopenedDiaryTest, ADiskReadErrorIsToldInPlainWordsByEveryReaderAndWriter)
{
    addDay(QDate::currentDate().addDays(-1).toString(Qt::ISODate));
    ASSERT_TRUE(UnopenedDiary::Keep(dbFile()));
    const DiskReadErrorVfs vfs;
    const QString because = QStringLiteral(" because the disk that holds your diary gave a read error.");
    const QString helps = QStringLiteral("Make sure that the disk is connected and working, then try again.");
    const auto dayEdited = [&] {
        showWindow();
        clickBar("RecordSwitchGroup", 1);
        QTest::keyClicks(window->NotesPage().EdfNote, "A calm day");
        ASSERT_TRUE(window->IsChange);
    };
    const struct
    {
        const char* name;
        std::function<void()> from;
        std::function<void()> act;
        const char* failingRead; // the start of the one read that fails; "" for every read
        const char* notDone;
        bool staysOpen = false;
        int skip = 0; // reads of that start before the one that fails
    } cases[] = {
        {"a day back with the day edited", dayEdited, [&] { clickBar("FromItemsGroup", 0); }, "",
         "This day was not saved"},
        {"a day back with the day edited, the day's look-up failing", dayEdited,
         [&] { clickBar("FromItemsGroup", 0); }, "SELECT DatMerrowin FROM Merdate WHERE DatMerrowin", "This day was not saved"},
        {"closing the window with the day edited", dayEdited, [&] { window->close(); }, "", "This day was not saved",
         true},
        {"closing the window with the day edited, the day's look-up failing", dayEdited, [&] { window->close(); },
         "SELECT DatMerrowin FROM Merdate WHERE DatMerrowin", "This day was not saved", true},
        {"File > Export Core Data...", [&] { showWindow(); }, [&] { menu("FileExportData"); }, "",
         "Your diary was not exported"},
        {"File > Clear Date Range..., the count of the range's days failing", [&] { showWindow(); },
         [&] {
             dialogs.add(QVariant::fromValue(
                 Window_DateRange::Driver([](Window_DateRange* w) { w->OKCancelButtons->OKAction(); })));
             dialogs.add(QStringLiteral("Yes"));
             menu("FileClearaRangeofRecords");
             dialogs.shown.removeIf([](const Dialogs::Shown& b) { return b.kind != "message" || b.icon == Dialogs::Icon::Question; });
         },
         "SELECT count(*) AS dayNu", "The data in the range you set was not deleted"},
        // The delete's own connection, after the two of its backup copy.
        {"File > Clear, the delete's connection failing", [&] { showWindow(); }, [&] { menu("FileClear"); },
         "SELECT count(*) FROM sqlite_master", "This day was not deleted", false, 2},
        // A reading of an open diary that its connection could not make: read, not opened.
        {"the toolbar's Isolate", [&] { showWindow(); }, [&] { clickToolbar(window->TlbAgent->itmIsolate); }, "",
         "Your diary could not be read"},
        {"View > Record from the plan page", [&] {
             showWindow();
             clickToolbar(window->TlbAgent->itmPlan);
         },
         [&] { menu("ViewRecord"); }, "", "This day could not be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
        std::optional<DiskReadErrorVfs::Fault> fault;
        c.from();
        dialogs.shown.clear();
        if (*c.failingRead)
            fault.emplace(dbFile(), QString::fromLatin1(c.failingRead), c.skip);
        else
            fault.emplace(dbFile());
        c.act();
        const bool happened = fault->happened();
        fault.reset();
        EXPECT_TRUE(happened);
        ASSERT_EQ(dialogs.shown.size(), 1) << UnopenedDiary::Told(dialogs.shown).join(" / ").toStdString();
        const Dialogs::Shown& box = dialogs.shown.first();
        EXPECT_EQ(box.message, QString(c.notDone) + because);
        EXPECT_TRUE(box.explanation.startsWith(helps)) << box.explanation.toStdString();
        EXPECT_TRUE(box.explanation.contains("disk I/O error")) << box.explanation.toStdString();
        for (const char* statement : {"SELECT", "INSERT", "UPDATE", "FROM"})
            EXPECT_FALSE(box.message.contains(statement) || box.explanation.contains(statement))
                << box.explanation.toStdString();
        if (c.staysOpen) {
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(box.explanation.contains("Merrowin stays open so that this day is not lost."))
                << box.explanation.toStdString();
        }
        // Nothing of the day was stored.
        EXPECT_EQ(value("SELECT Count(*) AS n FROM Merdate"), "1");
    }
    closeWindow();
}

} // namespace
