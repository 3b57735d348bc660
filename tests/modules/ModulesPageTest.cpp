// The Modules page of the main window as a user meets it: the grids of the visible modules
// stacked under one scroll bar, their rows of the shown day with the carried-over ones, edits
// saved with the day, and the day commands (clear, remove a range, fill) taking the module rows
// with them.
#include "GridFixture.h"
#include "ReadFault.h"
#include "ScreenRun.h"
#include <QLabel>

#include "app/App.h"
#include "app/MenuBar_main.h"
#include "controls/OKCancelControl.h"
#include "controls/Window_DateRange.h"
#include "database/GlobalFunctionsDB.h"
#include "modules/ModulesListBox.h"
#include "modules/NewModulesControl.h"
#include "platform/WindowFit.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

class ModulesPageTest : public ModulesTest
{
protected:
    // Pills (carried over) with rows two days ago, Pressure with rows yesterday and today, and a
    // hidden module.
    void makeModules()
    {
        pills = addModule("Pills", {{"Drug"}, {"Dose", ModField::Text, "mg"}, {"Taken", ModField::CheckBox}}, true);
        pressure = addModule("Pressure", {{"Systolic"}, {"Note", ModField::Text, "", "3*"}});
        addModule("Hidden", {{"Secret"}}, false, "0");
        for (int ago : {2, 1, 0})
            addDay(daysAgo(ago));
        carried = writeRows(pills, daysAgo(2), {{"Lithium", "400", "0"}, {"Zinc", "15", "1"}});
        writeRows(pressure, daysAgo(1), {{"118", "calm"}});
        today = writeRows(pressure, daysAgo(0), {{"120", "morning"}, {"135", "evening"}});
    }
    void openOnModules()
    {
        open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        clickBar("RecordSwitchGroup", 1);
        ASSERT_EQ(window->MerPanel->currentIndex(), 1);
    }
    ModulesListBox* grid(int i) const { return window->ModLists.at(i); }
    static QStringList cells(ModulesListBox* g) { return GridDriving::cells(g); }
    static void clickCell(ModulesListBox* g, int row, int column) { GridDriving::clickCell(g, row, column); }
    static void typeInto(ModulesListBox* g, int row, int column, const QString& text)
    {
        doubleClick(g->ContentList->viewport(), GridDriving::cellCentre(g, row, column));
        typeInCell(g->ContentList, text);
    }
    // The answers of Clear Date Range: the range from five days ago to today, picked in the
    // range window's calendars, and Yes.
    void answerRangeOfTheLastFiveDays()
    {
        dialogs.add(QVariant::fromValue(Window_DateRange::Driver([](Window_DateRange* w) {
            QTest::mouseClick(w->PbnCalFrom, Qt::LeftButton);
            QTest::mouseClick(w->PbnCalTo, Qt::LeftButton);
            w->OKCancelButtons->OKAction();
        })));
        dialogs.add(QDate::currentDate().addDays(-5));
        dialogs.add(QDate::currentDate());
        dialogs.add(QStringLiteral("Yes"));
    }
    static void command(const char* name)
    {
        MenuBar_main::instance()->enableMenuItems();
        QAction* item = MenuBar_main::instance()->item(QLatin1String(name));
        ASSERT_TRUE(item && item->isEnabled()) << name;
        item->trigger();
    }

    qint32 pills = 0, pressure = 0;
    QList<qint32> carried, today;
};

TEST_F(ModulesPageTest, GridsOfTheVisibleModulesStackWithTheShownDaysRows)
{
    makeModules();
    const QString before = moduleTables();
    openOnModules();
    ASSERT_EQ(window->ModLists.size(), 2);
    EXPECT_FALSE(window->ControlNoModule->isVisible());
    EXPECT_EQ(grid(0)->Caption(), "Pills");
    EXPECT_EQ(grid(1)->Caption(), "Pressure");
    // Pills has no row today: the rows of its last day with rows, as they are.
    EXPECT_EQ(cells(grid(0)), QStringList({"Lithium|400 mg|[x]", "Zinc|15 mg|[ ]"}));
    EXPECT_EQ(cells(grid(1)), QStringList({"120|morning", "135|evening"}));
    // Stacked from the page's top, each as high as its caption strip, header and rows (the entry
    // row included), as wide as the window while everything fits.
    EXPECT_EQ(grid(0)->geometry(), QRect(0, 0, window->width(), 24 + 20 + 24 * 3));
    EXPECT_EQ(grid(1)->geometry(), QRect(0, grid(0)->height(), window->width(), 24 + 20 + 24 * 3));
    EXPECT_TRUE(grid(0)->isVisible() && grid(1)->isVisible());
    EXPECT_FALSE(window->ModulesListScroll->isVisible());
    EXPECT_EQ(window->focusWidget(), grid(0)->ContentList);

    // The day before shows its own rows; nothing was written by looking.
    clickBar("FromItemsGroup", 0);
    ASSERT_EQ(window->ModLists.size(), 2);
    EXPECT_EQ(cells(grid(0)), QStringList({"Lithium|400 mg|[x]", "Zinc|15 mg|[ ]"}));
    EXPECT_EQ(cells(grid(1)), QStringList{"118|calm"});
    EXPECT_EQ(moduleTables(), before);

    // Leaving the page removes the grids.
    clickBar("RecordSwitchGroup", 0);
    EXPECT_TRUE(window->ModLists.isEmpty());
    EXPECT_TRUE(window->ModCtrl->IsUnloaded);
}

// A day switch shows the other day in the same grids: the check boxes of the rows are used
// again, each with its own day's state, and those no row holds are hidden.
TEST_F(ModulesPageTest, AnotherDayIsShownInTheSameGrids)
{
    makeModules();
    writeRows(pills, daysAgo(1), {{"Iron", "5", "1"}});
    openOnModules();
    const QList<ModulesListBox*> grids = window->ModLists;
    const auto visibleBoxes = [this] {
        int n = 0;
        for (const QCheckBox* box : grid(0)->findChildren<QCheckBox*>())
            n += box->isVisible();
        return n;
    };
    const struct
    {
        int arrow; // 0 back, 2 on
        QStringList pills;
    } steps[] = {
        {0, {"Iron|5 mg|[ ]"}},
        {0, {"Lithium|400 mg|[x]", "Zinc|15 mg|[ ]"}},
        {2, {"Iron|5 mg|[ ]"}},
        {2, {"Iron|5 mg|[ ]"}},
    };
    for (const auto& step : steps) {
        clickBar("FromItemsGroup", step.arrow);
        ASSERT_EQ(window->ModLists, grids);
        EXPECT_EQ(cells(grid(0)), step.pills) << window->d.SQLDate().toStdString();
        EXPECT_EQ(visibleBoxes(), step.pills.size()) << window->d.SQLDate().toStdString();
    }
    EXPECT_EQ(cells(grid(1)), QStringList({"120|morning", "135|evening"}));
    // The most boxes a day needed, besides the one never shown.
    EXPECT_EQ(grid(0)->findChildren<QCheckBox*>().size(), 3);
    // A box used again answers for its new row.
    GridDriving::clickBox(grid(0), 0, 3);
    EXPECT_EQ(cells(grid(0)), QStringList{"Iron|5 mg|[x]"});
}

// Each grid of a day switch shows its own module's rows of the day, whichever other modules have
// rows that day or none, there and back: a module with rows on some days only, one whose last
// rows are carried over, and a hidden one with rows every day. The grids are stacked at their
// heights, beside the scroll bar only on the day that does not fit, and every check box lies
// over its own cell.
TEST_F(ModulesPageTest, EachGridOfADaySwitchShowsItsOwnModulesRowsOfThatDay)
{
    const qint32 mood = addModule("Mood", {{"Feeling"}, {"Done", ModField::CheckBox}});
    const qint32 pills = addModule("Pills", {{"Drug"}, {"Taken", ModField::CheckBox}}, true);
    const qint32 walk = addModule("Walk", {{"Where"}});
    const qint32 secret = addModule("Secret", {{"Hidden"}, {"Ticked", ModField::CheckBox}}, false, "0");
    for (int ago : {2, 1, 0}) {
        addDay(daysAgo(ago));
        writeRows(secret, daysAgo(ago), {{"secret", "0"}});
    }
    writeRows(mood, daysAgo(2), QList<QStringList>(8, {"low", "0"}));
    writeRows(pills, daysAgo(2), {{"Zinc", "0"}});
    writeRows(walk, daysAgo(1), {{"Park"}});
    writeRows(mood, daysAgo(0), {{"calm", "1"}, {"glad", "0"}});
    openOnModules();
    // Room for the stack of 276 or 252 pixels, not for that of 420.
    window->MerPanel->resize(window->MerPanel->width(), 300);
    window->ModCtrl->Refresh();
    const QList<ModulesListBox*> grids = window->ModLists;
    ASSERT_EQ(grids.size(), 3);
    QWidget* page = window->MerPanel->widget(1);

    const struct
    {
        int arrow;                // 0 back, 2 on
        QList<QStringList> cells; // Mood, Pills, Walk
    } steps[] = {
        {0, {{}, {"Zinc|[x]"}, {"Park"}}},
        {0, {QStringList(8, "low|[x]"), {"Zinc|[x]"}, {}}},
        {2, {{}, {"Zinc|[x]"}, {"Park"}}},
        {2, {{"calm|[ ]", "glad|[x]"}, {"Zinc|[x]"}, {}}},
    };
    for (const auto& step : steps) {
        clickBar("FromItemsGroup", step.arrow);
        SCOPED_TRACE(window->d.SQLDate().toStdString());
        ASSERT_EQ(window->ModLists, grids);
        const bool scrolls = !window->ModulesListScroll->isHidden();
        EXPECT_EQ(scrolls, step.cells.at(0).size() == 8);
        int top = 0;
        for (int i = 0; i < 3; ++i) {
            ModulesListBox* g = grid(i);
            EXPECT_EQ(cells(g), step.cells.at(i)) << i;
            const int height = 24 + 20 + 24 * int(step.cells.at(i).size() + 1);
            EXPECT_EQ(g->geometry(),
                      QRect(0, top, page->width() - (scrolls ? window->ModulesListScroll->width() : 0), height))
                << i;
            top += height;
            int shown = 0;
            for (const QCheckBox* box : g->findChildren<QCheckBox*>())
                shown += box->isVisible();
            int boxCells = 0;
            for (int r = 0; r < g->ContentList->ListCount() - 1; ++r) {
                for (int c = 1; c < g->ContentList->ColumnCount(); ++c) {
                    if (g->Fields().at(c - 1).Type != ModField::CheckBox)
                        continue;
                    ++boxCells;
                    const QCheckBox* box = GridDriving::checkBox(g, r, c);
                    ASSERT_TRUE(box && box->isVisible()) << i << ": " << r;
                    const QRect cell = g->ContentList->visualRect(g->ContentList->model()->index(r, c));
                    EXPECT_TRUE(cell.contains(box->geometry().center())) << i << ": " << r;
                }
            }
            EXPECT_EQ(shown, boxCells) << i;
        }
    }
}

TEST_F(ModulesPageTest, EditsAreSavedWithTheDayAndCarriedRowsBecomeTheDaysOwn)
{
    makeModules();
    openOnModules();
    typeInto(grid(1), 0, 2, "after coffee");
    clickCell(grid(1), 2, 0); // the entry row's "+"
    ASSERT_EQ(grid(1)->ContentList->ListCount(), 4);
    EXPECT_EQ(grid(1)->y(), grid(0)->height());
    typeInto(grid(1), 2, 1, "128");
    // A carried-over row removed, the other's check box changed.
    clickCell(grid(0), 1, 0);
    EXPECT_EQ(cells(grid(0)), QStringList{"Lithium|400 mg|[x]"});
    GridDriving::clickBox(grid(0), 0, 3);
    EXPECT_TRUE(window->ModCtrl->IsHaveData(Date()).value());

    clickBar("FromItemsGroup", 0); // the day is saved before the day before is shown
    EXPECT_TRUE(dialogs.shown.isEmpty()) << told().toStdString();
    const QString day = daysAgo(0);
    // Pressure: its two rows under their ids, the new one after them.
    EXPECT_EQ(rows("SELECT mrecord_id, mrecord_refer_id, mrecord_removed, mrecord_order FROM modrecord WHERE "
                   "mrecord_date = ? AND mrecord_module_id = ? ORDER BY mrecord_order",
                   {day, pressure})
                  .mid(0, 2),
              QStringList({QString("%1|-1|1|0").arg(today.at(0)), QString("%1|-1|1|1").arg(today.at(1))}));
    const QStringList pressureValues = rows(
        "SELECT group_concat(mvalue_value, ',') FROM modrecord, modrecordvalue WHERE mvalue_record_id = mrecord_id AND "
        "mrecord_date = ? AND mrecord_module_id = ? GROUP BY mrecord_id ORDER BY mrecord_order",
        {day, pressure});
    EXPECT_EQ(pressureValues, QStringList({"120,after coffee", "135,evening", "128,"}));
    // Pills: a marker for each carried row that stopped here (the removed one, and the edited one
    // that became the day's own row with its values), and that own row.
    EXPECT_EQ(rows("SELECT mrecord_refer_id, mrecord_removed, mrecord_order FROM modrecord WHERE mrecord_date = ? AND "
                   "mrecord_module_id = ? ORDER BY mrecord_order, mrecord_refer_id",
                   {day, pills}),
              QStringList({QString("%1|0|-1").arg(carried.at(0)), QString("%1|0|-1").arg(carried.at(1)), "-1|1|0"}));
    EXPECT_EQ(rows("SELECT group_concat(mvalue_value, ',') FROM modrecord, modrecordvalue WHERE mvalue_record_id = "
                   "mrecord_id AND mrecord_date = ? AND mrecord_module_id = ?",
                   {day, pills}),
              QStringList{"Lithium,400,1"});
    EXPECT_EQ(values(carried.at(0)).size(), 3); // the earlier day keeps its row as it was
    EXPECT_EQ(value("SELECT demo FROM Merdate WHERE DatMerrowin = ?", {day}), "1");

    // Back on the day: what was saved shows again.
    clickBar("FromItemsGroup", 2);
    EXPECT_EQ(cells(grid(0)), QStringList{"Lithium|400 mg|[ ]"});
    EXPECT_EQ(cells(grid(1)), QStringList({"120|after coffee", "135|evening", "128|"}));
}

// Leaving the Modules page by the record switch when the module rows cannot be stored: the user
// is told, the page and its edits stay, and the next switch stores them.
TEST_F(ModulesPageTest, ARecordSwitchThatCannotStoreTheGridsKeepsThePageAndItsEdits)
{
    makeModules();
    openOnModules();
    typeInto(grid(1), 0, 2, "after coffee");
    const QString before = moduleTables();
    failWritesTo("modrecordvalue");
    for (const int segment : {0, 2}) { // "Main Entries", "Notes"
        dialogs.shown.clear();
        clickBar("RecordSwitchGroup", segment);
        EXPECT_EQ(window->MerPanel->currentIndex(), 1) << segment;
        EXPECT_EQ(dialogs.shown.size(), 1) << told().toStdString();
        EXPECT_TRUE(told().contains("disk failure")) << told().toStdString();
        EXPECT_EQ(cells(grid(1)).value(0), "120|after coffee");
        EXPECT_EQ(moduleTables(), before);
    }
    allowWrites();
    dialogs.shown.clear();
    clickBar("RecordSwitchGroup", 0);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << told().toStdString();
    EXPECT_EQ(window->MerPanel->currentIndex(), 0);
    EXPECT_TRUE(rows("SELECT mvalue_value FROM modrecordvalue").contains("after coffee"));
}

// Leaving a day whose module rows changed when a check of the day inside the save (whether it has
// module rows, whether it has its own row) cannot be made: the check is no "none", so the save
// stops as a whole (no second row of the day, no module row written), the user is told of the
// check that failed, once, and the grid keeps its edit for the next save.
TEST_F(ModulesPageTest, ADayRowCheckThatFailsInsideTheSaveStopsTheSave)
{
    makeModules();
    openOnModules();
    const QString modulesCheck = "SELECT mrecord_id FROM modrecord WHERE mrecord_date = ? LIMIT 1";
    const QString dayCheck = "SELECT DatMerrowin FROM Merdate WHERE DatMerrowin = ?";
    // The save's two checks, one after the other, among the reads of leaving the day: counted once,
    // on an edit saved and come back to.
    int first = 0;
    {
        typeInto(grid(1), 0, 2, "counted");
        const ReadFault counted(ReadFault::Count{});
        clickBar("FromItemsGroup", 0);
        const QStringList read = counted.statements();
        for (int i = 0; first == 0 && i + 1 < read.size(); ++i)
            if (read.at(i) == modulesCheck && read.at(i + 1) == dayCheck)
                first = i + 1;
        ASSERT_TRUE(dialogs.shown.isEmpty()) << told().toStdString();
        clickBar("FromItemsGroup", 2);
        ASSERT_EQ(window->d.SQLDate(), daysAgo(0));
    }
    ASSERT_GT(first, 0);
    const struct
    {
        const char* name;
        int read;
    } checks[] = {{"module rows", first}, {"the day's row", first + 1}};
    int typed = 0;
    for (const auto& check : checks) {
        SCOPED_TRACE(check.name);
        const QString edit = QStringLiteral("edit %1").arg(++typed);
        typeInto(grid(1), 0, 2, edit);
        const QString before = moduleTables();
        const QString days = rows("SELECT DatMerrowin, demo FROM Merdate ORDER BY DatMerrowin").join(',');
        dialogs.shown.clear();
        {
            const ReadFault fault(ReadFault::Count{check.read});
            clickBar("FromItemsGroup", 0);
            ASSERT_TRUE(fault.happened());
        }
        ASSERT_EQ(dialogs.shown.size(), 1) << told().toStdString();
        // What was not saved in plain words; the database's words only in the detail.
        EXPECT_EQ(dialogs.shown.at(0).message, "The module records of this day were not saved.");
        EXPECT_TRUE(dialogs.shown.at(0).explanation.startsWith(SqlHelpers::NoKnownCause() + "\n\n"))
            << told().toStdString();
        EXPECT_TRUE(told().contains("not authorized")) << told().toStdString();
        EXPECT_FALSE(told().contains("constraint")) << told().toStdString();
        EXPECT_EQ(moduleTables(), before);
        EXPECT_EQ(rows("SELECT DatMerrowin, demo FROM Merdate ORDER BY DatMerrowin").join(','), days);
        EXPECT_EQ(window->d.SQLDate(), daysAgo(0));
        EXPECT_EQ(cells(grid(1)).value(0), "120|" + edit);
    }
    dialogs.shown.clear();
    clickBar("FromItemsGroup", 0);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << told().toStdString();
    EXPECT_TRUE(rows("SELECT mvalue_value FROM modrecordvalue").contains("edit 2"));
    EXPECT_EQ(value("SELECT count(*) FROM Merdate WHERE DatMerrowin = ?", {daysAgo(0)}), "1");
}

TEST_F(ModulesPageTest, ADayWithModuleRowsGetsItsDayRowWhenSaved)
{
    const qint32 log = addModule("Log", {{"Entry"}});
    openOnModules();
    ASSERT_EQ(window->ModLists.size(), 1);
    clickCell(grid(0), 0, 0);
    typeInto(grid(0), 0, 1, "first");
    EXPECT_EQ(value("SELECT count(*) FROM Merdate"), "0");
    ASSERT_TRUE(window->Save(false));
    EXPECT_EQ(rows("SELECT intFelt, IntThingsWent, IntSleepQuality, IntSleepHours, IntExercise, intmedications, "
                   "TxtNotes, demo FROM Merdate WHERE DatMerrowin = ?",
                   {daysAgo(0)}),
              QStringList{"0|0|0||-1|3||1"});
    EXPECT_EQ(rows("SELECT mrecord_module_id FROM modrecord"), QStringList{QString::number(log)});
}

TEST_F(ModulesPageTest, AGridWhoseRowsCouldNotBeReadNeverSaves)
{
    makeModules();
    exec({"ALTER TABLE modrecordvalue RENAME COLUMN mvalue_value TO away"});
    openOnModules();
    ASSERT_EQ(window->ModLists.size(), 2);
    EXPECT_FALSE(grid(1)->ContentList->isEnabled());
    EXPECT_TRUE(grid(1)->LoadFailed());
    EXPECT_TRUE(cells(grid(1)).isEmpty());
    EXPECT_EQ(grid(1)->Caption(), "Pressure");
    EXPECT_EQ(messages(), QStringList{"The modules \"Pills\" and \"Pressure\" could not be read."});
    exec({"ALTER TABLE modrecordvalue RENAME COLUMN away TO mvalue_value"});
    const QString before = moduleTables();
    clickCell(grid(1), 0, 0); // a failed grid takes no edits
    EXPECT_FALSE(window->ModCtrl->SaveAllModules() && moduleTables() != before);
    clickBar("FromItemsGroup", 0);
    EXPECT_EQ(moduleTables(), before);
    EXPECT_EQ(rows("SELECT mrecord_id FROM modrecord WHERE mrecord_date = ? AND mrecord_module_id = ?",
                   {daysAgo(0), pressure})
                  .size(),
              2);
}

// A grid whose module or rows could not be read keeps its module's name and stays locked, and the
// page tells it once, for the page's opening as for a day switch.
TEST_F(ModulesPageTest, AGridThatCouldNotBeReadKeepsItsNameStaysLockedAndIsToldOnce)
{
    makeModules();
    const struct
    {
        const char* read;
        const char* table;
        const char* column;
        int skip;
        bool daySwitch;
        int grid; // the grid that could not be read
    } reads[] = {
        {"Pressure's first field", "modfield", "mfield_title", 3, false, 1},
        {"Pills' properties", "modprop", "mprop_notes", 0, false, 0},
        // The grids' rows are read together first; that read failing, each grid reads its own.
        {"Pills' rows, at a day switch", "modrecordvalue", "mvalue_value", 1, true, 0},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.read);
        closeWindow();
        open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        if (r.daySwitch)
            clickBar("RecordSwitchGroup", 1);
        dialogs.shown.clear();
        const QString before = moduleTables();
        {
            const ReadFault fault(r.table, r.column, r.skip);
            clickBar(r.daySwitch ? "FromItemsGroup" : "RecordSwitchGroup", r.daySwitch ? 0 : 1);
            EXPECT_TRUE(fault.happened());
        }
        ASSERT_EQ(window->MerPanel->currentIndex(), 1);
        ASSERT_EQ(window->ModLists.size(), 2);
        ModulesListBox* failed = grid(r.grid);
        const QString name = r.grid == 0 ? "Pills" : "Pressure";
        EXPECT_TRUE(failed->LoadFailed());
        EXPECT_FALSE(failed->ContentList->isEnabled());
        EXPECT_EQ(failed->Caption(), name);
        EXPECT_EQ(messages(), QStringList{"The module \"" + name + "\" could not be read."});
        EXPECT_TRUE(dialogs.last().explanation.contains("is prohibited")) << dialogs.last().explanation.toStdString();
        EXPECT_FALSE(grid(1 - r.grid)->LoadFailed());
        EXPECT_EQ(moduleTables(), before);
    }

    // The list of the modules itself: no grid, and no offer to create a first module.
    closeWindow();
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    dialogs.shown.clear();
    {
        const ReadFault fault("modtable", "module_order");
        clickBar("RecordSwitchGroup", 1);
        EXPECT_TRUE(fault.happened());
    }
    ASSERT_EQ(window->MerPanel->currentIndex(), 1);
    EXPECT_TRUE(window->ModLists.isEmpty());
    EXPECT_FALSE(window->ControlNoModule->isVisible());
    EXPECT_EQ(messages(), QStringList{"The modules could not be read."});
}

// The module report of a day whose modules could not be read is told once, in plain words, and
// the report page, its day and its caption stay as they were: never a module without its fields
// or rows.
TEST_F(ModulesPageTest, AModuleReportThatCouldNotBeReadIsToldAndLeavesThePageAsItWas)
{
    makeModules();
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    command("ViewReport");
    ASSERT_EQ(window->MerPanel->currentIndex(), 2);
    clickBar("FromItemsGroup", 0); // a range of two days, so that the day before can be shown
    const auto pageText = [] {
        QFile f(QDir(App::PrivateTempFolder()).filePath("MerrowinReport.html"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<unread>");
    };
    const QString page = pageText();
    ASSERT_TRUE(page.contains("Systolic") && page.contains("evening")) << page.toStdString();
    const QString day = window->d.SQLDate();
    const QString caption = window->SubBar->FromDateText();
    const QString toCaption = window->SubBar->ToDateText();
    EXPECT_TRUE(messages().isEmpty()) << told().toStdString();
    const struct
    {
        const char* read;
        const char* table;
        const char* column;
    } reads[] = {
        {"a field", "modfield", "mfield_title"},
        {"the day's rows", "modrecordvalue", "mvalue_value"},
        {"the list of modules", "modtable", "module_order"},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.read);
        dialogs.shown.clear();
        {
            const ReadFault fault(r.table, r.column);
            clickBar("ToItemsGroup", 0); // the day before
            EXPECT_TRUE(fault.happened()) << window->d.SQLDate().toStdString() << " " << told().toStdString();
        }
        EXPECT_EQ(messages(), QStringList{"The report could not be shown."});
        EXPECT_EQ(pageText(), page);
        EXPECT_EQ(window->d.SQLDate(), day);
        EXPECT_EQ(window->SubBar->FromDateText(), caption);
        EXPECT_EQ(window->SubBar->ToDateText(), toCaption);
    }
}

TEST_F(ModulesPageTest, TheStackScrollsLineByLineUnderOneScrollBar)
{
    // X: 3 rows (140 pixels, 6 scroll lines), Y: 10 rows (308 pixels, 13 lines).
    const qint32 x = addModule("X", {{"a"}});
    const qint32 y = addModule("Y", {{"b"}});
    writeRows(x, daysAgo(0), QList<QStringList>(3, {"x"}));
    writeRows(y, daysAgo(0), QList<QStringList>(10, {"y"}));
    openOnModules();
    QScrollBar* scroll = window->ModulesListScroll;
    ModController& ctrl = *window->ModCtrl;

    // Room for all: no scroll bar, full width.
    window->MerPanel->resize(window->MerPanel->width(), 140 + 308 - 2);
    ctrl.Refresh();
    EXPECT_TRUE(scroll->isHidden());
    EXPECT_EQ(scroll->value(), 0);
    EXPECT_EQ(grid(0)->width(), window->width());

    // One pixel more than the room: one line does not fit.
    window->MerPanel->resize(window->MerPanel->width(), 140 + 308 - 3);
    ctrl.Refresh();
    EXPECT_FALSE(scroll->isHidden());
    EXPECT_EQ(scroll->singleStep(), 1);
    EXPECT_EQ(scroll->maximum(), 1);
    EXPECT_EQ(scroll->pageStep() + scroll->maximum(), 6 + 13);
    EXPECT_EQ(grid(0)->width(), window->width() - scroll->width());
    EXPECT_EQ(grid(1)->width(), window->width() - scroll->width());

    // A smaller page: ten lines of Y do not fit.
    window->MerPanel->resize(window->MerPanel->width(), 210);
    ctrl.Refresh();
    ASSERT_EQ(scroll->maximum(), 10);
    EXPECT_EQ(scroll->pageStep(), 9);
    // A value inside X: X cut by two lines (its strip and header), Y right below it.
    scroll->setValue(2);
    EXPECT_EQ(grid(0)->PostionScrolled, 2);
    EXPECT_EQ(grid(0)->geometry().top(), 0);
    EXPECT_EQ(grid(0)->height(), 24 * 4);
    EXPECT_EQ(grid(1)->y(), 24 * 4);
    // X's lines all scrolled away: X hidden, Y whole at the top with the focus.
    scroll->setValue(6);
    EXPECT_TRUE(grid(0)->isHidden());
    EXPECT_EQ(grid(1)->y(), 0);
    EXPECT_EQ(grid(1)->PostionScrolled, 0);
    EXPECT_EQ(window->focusWidget(), grid(1)->ContentList);
    // Into Y: its first rows cut.
    scroll->setValue(9);
    EXPECT_EQ(grid(1)->PostionScrolled, 3);
    EXPECT_EQ(grid(1)->height(), 24 * (11 - 1));
    EXPECT_EQ(grid(1)->ContentList->ScrollPosition(), 1);
    // Back to the top: every grid whole again; a wheel step upwards at 0 does the same.
    scroll->setValue(0);
    EXPECT_FALSE(grid(0)->isHidden());
    EXPECT_EQ(grid(0)->PostionScrolled, 0);
    EXPECT_EQ(grid(1)->PostionScrolled, 0);
    EXPECT_EQ(grid(1)->y(), 140);
    grid(0)->ScrollModuleList(-1);
    EXPECT_EQ(scroll->value(), 0);
    // The mouse wheel over a grid moves the bar.
    QWheelEvent down(QPointF(10, 10), grid(1)->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid(1)->ContentList->viewport(), &down);
    EXPECT_EQ(scroll->value(), 1);

    // A row appended to the last grid keeps it in view; to another grid changes nothing.
    scroll->setValue(3);
    clickCell(grid(1), grid(1)->ContentList->ListCount() - 1, 0);
    EXPECT_EQ(scroll->value(), 4);
    scroll->setValue(0);
    clickCell(grid(0), grid(0)->ContentList->ListCount() - 1, 0);
    EXPECT_EQ(scroll->value(), 0);
    EXPECT_EQ(grid(1)->y(), 140 + 24);
}

// On a screen smaller than the window, whose content then scrolls in the window, the stack's end
// comes into view as in the window as designed: at the end of the range the last row is whole.
TEST_F(ModulesPageTest, TheLastRowOfTheStackComesIntoViewOnASmallScreen)
{
    if (!ScreenRun::onOwnScreen())
        return ScreenRun::runOnScreen(home(), QSize(800, 600));
    WindowFit::install();
    const qint32 x = addModule("X", {{"a"}});
    const qint32 y = addModule("Y", {{"b"}});
    writeRows(x, daysAgo(0), QList<QStringList>(3, {"x"}));
    writeRows(y, daysAgo(0), QList<QStringList>(30, {"y"}));
    openOnModules();
    const auto* view = qobject_cast<QScrollArea*>(window->centralWidget());
    ASSERT_TRUE(view && view->objectName() == QLatin1String("FitScroll"));
    QScrollBar* scroll = window->ModulesListScroll;
    ASSERT_FALSE(scroll->isHidden());
    scroll->setValue(scroll->maximum());
    EXPECT_EQ(scroll->value(), scroll->maximum());
    EXPECT_FALSE(grid(1)->isHidden());
    EXPECT_LT(grid(1)->geometry().bottom(), window->MerPanel->widget(1)->height());
}

TEST_F(ModulesPageTest, WithoutVisibleModulesThePageOffersToCreateOne)
{
    addModule("Hidden", {{"a"}}, false, "0");
    openOnModules();
    EXPECT_TRUE(window->ModLists.isEmpty());
    EXPECT_TRUE(window->ControlNoModule->isVisible());
    EXPECT_TRUE(window->ModulesListScroll->isHidden());
    EXPECT_EQ(window->ControlNoModule->StaticText1->text(), "There is no module available.");
    QTest::mouseClick(window->ControlNoModule->PushButton1, Qt::LeftButton);
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_EQ(dialogs.shown.last().kind, "Window_modules");
    EXPECT_EQ(dialogs.shown.last().title, "Modules Setting");
    EXPECT_EQ(ModData::ModCustomID, -1);
    EXPECT_FALSE(window->ModCtrl->IsUnloaded); // rebuilt as the editor closed

    // The unloaded controller does nothing on a refresh.
    clickBar("RecordSwitchGroup", 0);
    window->ModCtrl->Refresh();
    EXPECT_TRUE(window->ModCtrl->IsUnloaded);
    EXPECT_FALSE(window->ControlNoModule->isVisible());
}

TEST_F(ModulesPageTest, ClearingRemovingAndFillingDaysTakeTheModuleRowsWithThem)
{
    makeModules();
    // Fill: the day before yesterday's rows of Pressure (not carried over) come to yesterday.
    writeRows(pressure, daysAgo(2), {{"110", "copied"}});
    openOnModules();
    clickBar("FromItemsGroup", 0); // yesterday
    dialogs.add(QStringLiteral("Fill"));
    command("FileFillDatawithPreviousRecord");
    const QString yesterday = daysAgo(1);
    EXPECT_EQ(rows("SELECT group_concat(mvalue_value, ',') FROM modrecord, modrecordvalue WHERE mvalue_record_id = "
                   "mrecord_id AND mrecord_date = ? GROUP BY mrecord_id",
                   {yesterday}),
              QStringList{"110,copied"});
    EXPECT_EQ(cells(grid(1)), QStringList{"110|copied"});
    EXPECT_TRUE(QFile::exists(supportPath() + "/Merrowin.backup"));

    // Clear: the shown day goes with its module rows.
    dialogs.add(QStringLiteral("Delete"));
    command("FileClear");
    EXPECT_TRUE(records(yesterday).isEmpty());
    EXPECT_TRUE(cells(grid(1)).isEmpty());

    // Remove a range: every module row of it.
    answerRangeOfTheLastFiveDays();
    command("FileClearaRangeofRecords");
    EXPECT_EQ(value("SELECT count(*) FROM modrecord"), "0") << told().toStdString();
    EXPECT_EQ(value("SELECT count(*) FROM modrecordvalue"), "0");
}

TEST_F(ModulesPageTest, AFailedModuleDeleteKeepsTheWholeDayOrRangeAndIsNeverASuccess)
{
    makeModules();
    openOnModules();
    const QString days = rows("SELECT DatMerrowin FROM Merdate ORDER BY 1").join(' ');
    const QString modules = moduleTables();
    failWritesTo("modrecord", "DELETE");
    const struct
    {
        const char* command;
        std::function<void()> answers;
    } cases[] = {
        {"FileClear", [this] { dialogs.add(QStringLiteral("Delete")); }},
        {"FileClearaRangeofRecords", [this] { answerRangeOfTheLastFiveDays(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        dialogs.shown.clear();
        c.answers();
        command(c.command);
        // Nothing of the days went, the failure was told, and no success followed it.
        EXPECT_EQ(rows("SELECT DatMerrowin FROM Merdate ORDER BY 1").join(' '), days);
        EXPECT_EQ(moduleTables(), modules);
        EXPECT_TRUE(told().contains("disk failure")) << told().toStdString();
        EXPECT_FALSE(told().contains("has been removed")) << told().toStdString();
        EXPECT_EQ(cells(grid(1)), QStringList({"120|morning", "135|evening"}));
    }
    // Once the diary takes the write, the day goes whole.
    allowWrites();
    dialogs.add(QStringLiteral("Delete"));
    command("FileClear");
    EXPECT_EQ(value("SELECT count(*) FROM Merdate WHERE DatMerrowin = ?", {daysAgo(0)}), "0");
    EXPECT_TRUE(records(daysAgo(0)).isEmpty());
}

// A read that the diary refuses on the way of a day command (the copy of the module rows of the
// day filled from, the delete's own connection after its backup copy): the box says in plain words
// what was not done; the database's words are only its detail, and no day lost its rows.
TEST_F(ModulesPageTest, ADayCommandWhoseReadIsRefusedSaysInPlainWordsWhatWasNotDone)
{
    makeModules();
    writeRows(pressure, daysAgo(2), {{"110", "copied"}});
    const struct
    {
        const char* command;
        const char* answer;
        std::function<std::unique_ptr<ReadFault>()> fault;
        const char* notDone;
        const char* detail; // the database's words
    } cases[] = {
        {"FileFillDatawithPreviousRecord", "Fill",
         [] { return std::make_unique<ReadFault>(QStringLiteral("tempmodrecord"), QStringLiteral("mrecord_id")); },
         "Your change was not saved.", "access to tempmodrecord.mrecord_id is prohibited"},
        // The two reads of the backup copy, then the delete's connection.
        {"FileClear", "Delete", [] { return std::make_unique<ReadFault>(ReadFault::Count{3}); },
         "This day was not deleted.", "not authorized (Window_main.DeleteCoreDateAndNotes)"},
    };
    openOnModules();
    clickBar("FromItemsGroup", 0); // yesterday
    const QString yesterday = records(daysAgo(1)).join(' ');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        dialogs.shown.clear();
        dialogs.add(QString::fromLatin1(c.answer));
        {
            const std::unique_ptr<ReadFault> fault = c.fault();
            command(c.command);
            EXPECT_TRUE(fault->happened());
        }
        for (const Dialogs::Shown& box : std::as_const(dialogs.shown))
            for (const char* words : {"authorized", "prohibited", "internal error", "isn't open"})
                EXPECT_FALSE(box.message.contains(QLatin1String(words))) << box.message.toStdString();
        const auto refused = std::find_if(dialogs.shown.cbegin(), dialogs.shown.cend(), [&](const Dialogs::Shown& b) {
            return b.explanation.contains(QLatin1String(c.detail));
        });
        ASSERT_NE(refused, dialogs.shown.cend()) << told().toStdString();
        EXPECT_EQ(refused->message, c.notDone);
        EXPECT_TRUE(refused->explanation.startsWith("Merrowin could not tell why. Try again; if it happens again, "
                                                    "restart Merrowin.\n\n"))
            << refused->explanation.toStdString();
        EXPECT_EQ(records(daysAgo(1)).join(' '), yesterday);
    }
}

// A day whose module rows could not be checked may hold them: Clear and Fill ask first, and the
// answer that keeps the day keeps its rows.
TEST_F(ModulesPageTest, ADayWhoseModuleRowsCouldNotBeCheckedIsNeverClearedOrFilledUnasked)
{
    makeModules();
    addDay(daysAgo(4)); // the day a fill copies from, without module rows
    writeRows(pressure, daysAgo(3), {{"99", "alone"}}); // module rows only
    openOnModules();
    clickBar("RecordSwitchGroup", 0); // the record page shows the day's empty record
    dialogs.add(QDate::currentDate().addDays(-3));
    clickBar("FromToday", 0);
    ASSERT_FALSE(window->IsHaveData());
    const QStringList kept = records(daysAgo(3));
    const struct
    {
        const char* command;
        const char* answer;
        QString question;
    } cases[] = {
        {"FileClear", "Don't Delete", "Do you want to delete the data of " + Date(date(daysAgo(3))).LongDate() + "?"},
        {"FileFillDatawithPreviousRecord", "Don't Fill",
         "Do you want to fill this record with data from the previous day?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        dialogs.shown.clear();
        dialogs.add(QString::fromLatin1(c.answer));
        {
            const ReadFault fault("modrecord", "mrecord_date");
            command(c.command);
            EXPECT_TRUE(fault.happened());
        }
        ASSERT_FALSE(dialogs.shown.isEmpty());
        EXPECT_EQ(dialogs.shown.last().message, c.question) << told().toStdString();
        EXPECT_EQ(records(daysAgo(3)), kept);
    }
    clickBar("RecordSwitchGroup", 1);
    EXPECT_EQ(cells(grid(1)), QStringList{"99|alone"});
}

TEST_F(ModulesPageTest, OnlyASaveThatWritesCopiesTheDiaryAndRememberedPropertiesWaitForIt)
{
    makeModules();
    // Pills' check box remembers what the user last gave it.
    exec({QStringLiteral("UPDATE modprop SET mprop_value = '0' WHERE mprop_type = 1 AND mprop_name = 'IsUseLast' AND "
                         "mprop_belongsto = (SELECT mfield_id FROM modfield WHERE mfield_module_id = %1 AND "
                         "mfield_title = 'Taken')")
              .arg(pills)});
    const QString taken = QStringLiteral("SELECT mprop_value FROM modprop, modfield WHERE mprop_type = 1 AND "
                                         "mprop_belongsto = mfield_id AND mfield_title = 'Taken' AND mprop_name = ?");
    const QString systolicWidth = QStringLiteral(
        "SELECT mprop_value FROM modprop, modfield WHERE mprop_type = 1 AND mprop_belongsto = mfield_id AND "
        "mfield_title = 'Systolic' AND mprop_name = 'Width'");
    openOnModules();
    const qint64 before = GlobalFunctions::BackupCopiesMade();
    // Days shown and left without an edit: no copy.
    clickBar("FromItemsGroup", 0);
    clickBar("FromItemsGroup", 2);
    EXPECT_EQ(GlobalFunctions::BackupCopiesMade(), before);

    // A tick in a field that remembers its value, and a column border dragged: no copy, no write.
    GridDriving::clickBox(grid(0), 0, 3); // Lithium no longer taken
    GridDriving::dragBorder(grid(1)->ContentList->horizontalHeader(), 1, 40);
    QTest::mouseMove(grid(1)->ContentList->viewport(), QPoint(300, 10));
    const QString dragged = grid(1)->ContentList->ColumnWidths();
    ASSERT_NE(dragged, "24,1*,3*");
    EXPECT_EQ(GlobalFunctions::BackupCopiesMade(), before);
    EXPECT_EQ(value(taken, {"LastValue"}), "");
    EXPECT_EQ(value(systolicWidth), "1*");

    // The day switch saves it all behind one copy.
    clickBar("FromItemsGroup", 0);
    EXPECT_EQ(GlobalFunctions::BackupCopiesMade(), before + 1);
    EXPECT_EQ(value(taken, {"LastValue"}), "1");
    EXPECT_NE(value(systolicWidth), "1*");
    EXPECT_EQ(
        rows("SELECT mrecord_refer_id FROM modrecord WHERE mrecord_date = ? AND mrecord_removed = 0", {daysAgo(0)}),
        QStringList{QString::number(carried.at(0))});

    // A remembered value given just before quitting survives the restart, and so does the width.
    GridDriving::clickBox(grid(0), 1, 3); // Zinc taken yesterday
    restart();
    EXPECT_EQ(GlobalFunctions::BackupCopiesMade(), before + 2);
    EXPECT_EQ(value(taken, {"LastValue"}), "0");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    clickBar("RecordSwitchGroup", 1);
    EXPECT_EQ(grid(1)->ContentList->ColumnWidths(), dragged);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << told().toStdString();
}

} // namespace
