// The controller's work on the module rows of days: deleting a day or a range, copying a day,
// telling whether a day has module data, handing the modules to the report; and every write
// failing in its middle leaving the tables as they were.
#include "ModulesFixture.h"
#include "ReadFault.h"
#include <gmock/gmock.h>

#include "database/MerSettings.h"
#include "modules/ModulesListBox.h"

#include <QScrollBar>

namespace {

class ModControllerTest : public ModulesTest
{
protected:
    void SetUp() override
    {
        ModulesTest::SetUp();
        controller = std::make_unique<ModController>(nullptr, lists, nullptr);
        dialogs.shown.clear(); // its complaint about the missing window
    }
    void TearDown() override
    {
        controller.reset();
        ModulesTest::TearDown();
    }

    // Module A (not carried over) with field 1, B (carried over) with field 2, C without a
    // ShowLastRecords row with field 3, and rows on several days (see the comments).
    void makeDays()
    {
        a = addModule("A", {{"a"}});
        b = addModule("B", {{"b"}}, true);
        c = addModule("C", {{"c"}});
        exec({"DELETE FROM modprop WHERE mprop_type = 0 AND mprop_belongsto = 3 AND mprop_name = 'ShowLastRecords'",
              // an own row of an earlier day
              "INSERT INTO modrecord VALUES (1, '2024-01-01', 1, -1, 1, 0)",
              "INSERT INTO modrecord VALUES (4, '2024-01-02', 1, -1, 1, 0)",
              // the source day: two own rows of A out of id order, an alias and a marker of A, B's and
              // C's own rows
              "INSERT INTO modrecord VALUES (5, '2024-01-05', 1, -1, 1, 0)",
              "INSERT INTO modrecord VALUES (3, '2024-01-05', 1, -1, 1, 1)",
              "INSERT INTO modrecord VALUES (6, '2024-01-05', 1, 1, 1, 2)",
              "INSERT INTO modrecord VALUES (7, '2024-01-05', 1, 4, 0, -1)",
              "INSERT INTO modrecord VALUES (8, '2024-01-05', 2, -1, 1, 0)",
              "INSERT INTO modrecord VALUES (9, '2024-01-05', 3, -1, 1, 0)",
              // the target day and a later day whose alias and marker point at its row
              "INSERT INTO modrecord VALUES (10, '2024-01-07', 1, -1, 1, 0)",
              "INSERT INTO modrecord VALUES (11, '2024-01-08', 1, 10, 1, 0)",
              "INSERT INTO modrecord VALUES (12, '2024-01-08', 1, 10, 0, -1)",
              "INSERT INTO modrecord VALUES (13, '2024-01-08', 1, -1, 1, 1)",
              "INSERT INTO modrecordvalue VALUES (1, 1, 1, 'early')",
              "INSERT INTO modrecordvalue VALUES (2, 5, 1, 'five')",
              "INSERT INTO modrecordvalue VALUES (3, 3, 1, 'three')",
              "INSERT INTO modrecordvalue VALUES (4, 8, 2, 'bee')",
              "INSERT INTO modrecordvalue VALUES (5, 9, 3, 'sea')",
              "INSERT INTO modrecordvalue VALUES (6, 10, 1, 'old')",
              "INSERT INTO modrecordvalue VALUES (7, 13, 1, 'later')"});
    }
    double stamp() { return value("SELECT LastModification FROM MerSettings").toDouble(); }
    QStringList scratchTables()
    {
        return rows("SELECT name FROM sqlite_master WHERE name IN ('tempmodrecord', 'tempmodrecordvalue')");
    }

    QList<ModulesListBox*> lists;
    std::unique_ptr<ModController> controller;
    qint32 a = 0, b = 0, c = 0;
};

TEST_F(ModControllerTest, DeletingADayTakesItsRowsTheirValuesAndWhatRefersToThem)
{
    makeDays();
    const QString earlier = records("2024-01-01").join(' ');
    ASSERT_TRUE(controller->Delete(date("2024-01-07")));
    EXPECT_TRUE(records("2024-01-07").isEmpty());
    EXPECT_TRUE(values(10).isEmpty());
    EXPECT_EQ(records("2024-01-08"), QStringList{"13|1|-1|1|1"}); // the alias and marker of row 10 went
    EXPECT_EQ(values(13), QStringList{"1=later"});

    // A day's aliases of earlier rows go with the day; those rows stay.
    ASSERT_TRUE(controller->Delete(date("2024-01-05")));
    EXPECT_TRUE(records("2024-01-05").isEmpty());
    EXPECT_EQ(records("2024-01-01").join(' '), earlier);
    EXPECT_EQ(values(1), QStringList{"1=early"});
    EXPECT_EQ(records("2024-01-02").size(), 1);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // A day without module rows: nothing runs, nothing is shown (not even over a broken table).
    failWritesTo("modrecord", "DELETE");
    EXPECT_TRUE(controller->Delete(date("2024-03-01")));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ModControllerTest, DeletingARangeTakesTheRowsOfBothEnds)
{
    makeDays();
    ASSERT_TRUE(controller->Delete(date("2024-01-02"), date("2024-01-07")));
    EXPECT_EQ(rows("SELECT DISTINCT mrecord_date FROM modrecord ORDER BY 1"),
              QStringList({"2024-01-01", "2024-01-08"}));
    EXPECT_EQ(records("2024-01-08"), QStringList{"13|1|-1|1|1"});
    EXPECT_EQ(rows("SELECT mvalue_record_id FROM modrecordvalue ORDER BY 1"), QStringList({"1", "13"}));
    // A first day after the last matches nothing.
    const QString before = moduleTables();
    ASSERT_TRUE(controller->Delete(date("2024-01-08"), date("2024-01-01")));
    EXPECT_EQ(moduleTables(), before);
}

TEST_F(ModControllerTest, CopyingADayReplacesTheTargetWithTheSourcesOwnRowsAndAliasesOfModulesNotCarriedOver)
{
    makeDays();
    const QString source = records("2024-01-05").join(' ');
    const double before = stamp();
    ASSERT_TRUE(controller->Clone(date("2024-01-07"), date("2024-01-05")));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << messages().join('\n').toStdString();
    // New ids from the largest one left (13) plus one, in the order of the source rows' ids (3, 5, 6):
    // A's own rows and its alias keep module, reference, kind and order; no marker, nothing of B or C.
    EXPECT_EQ(records("2024-01-07"), QStringList({"14|1|-1|1|1", "15|1|-1|1|0", "16|1|1|1|2"}));
    EXPECT_EQ(values(14), QStringList{"1=three"});
    EXPECT_EQ(values(15), QStringList{"1=five"});
    EXPECT_TRUE(values(16).isEmpty());
    EXPECT_EQ(rows("SELECT mvalue_id FROM modrecordvalue WHERE mvalue_record_id IN (14, 15) ORDER BY 1"),
              QStringList({"8", "9"}));
    EXPECT_EQ(records("2024-01-05").join(' '), source);
    EXPECT_EQ(records("2024-01-08"), QStringList{"13|1|-1|1|1"});
    EXPECT_TRUE(scratchTables().isEmpty());
    EXPECT_GT(stamp(), before);

    // Scratch tables left by an interrupted copy of an older version do not disturb the next.
    exec({"CREATE TABLE tempmodrecord (x integer)", "INSERT INTO tempmodrecord VALUES (1)"});
    ASSERT_TRUE(controller->Clone(date("2024-01-09"), date("2024-01-07")));
    EXPECT_EQ(records("2024-01-09").size(), 3);
    EXPECT_TRUE(scratchTables().isEmpty());

    // A source without rows to copy empties the target, silently and without a time stamp.
    const double stamped = stamp();
    ASSERT_TRUE(controller->Clone(date("2024-01-09"), date("2024-01-03")));
    EXPECT_TRUE(records("2024-01-09").isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(stamp(), stamped);
    EXPECT_TRUE(scratchTables().isEmpty());
}

// Every write of the controller is one transaction: a failure in its middle leaves the module
// tables as they were, no scratch table behind, tells the user and answers false.
TEST_F(ModControllerTest, AFailureInTheMiddleOfAWriteLeavesTheTablesAsTheyWere)
{
    struct Case
    {
        const char* name;
        const char* table;
        const char* when;
        std::function<bool(ModController&)> write;
        const char* told;
    };
    const QList<Case> cases = {
        {"delete a day: values", "modrecordvalue", "DELETE",
         [](ModController& m) { return m.Delete(date("2024-01-07")); }, "Failed to delete some values."},
        {"delete a day: referrers", "modrecord", "DELETE",
         [](ModController& m) { return m.Delete(date("2024-01-07")); }, "Failed to delete some aliases."},
        {"delete a range", "modrecord", "DELETE",
         [](ModController& m) { return m.Delete(date("2024-01-01"), date("2024-01-31")); },
         "Failed to delete some aliases."},
        {"copy a day: its rows", "modrecord", "INSERT",
         [](ModController& m) { return m.Clone(date("2024-01-07"), date("2024-01-05")); }, "(ModController.Clone)"},
        {"copy a day: its values", "modrecordvalue", "INSERT",
         [](ModController& m) { return m.Clone(date("2024-01-07"), date("2024-01-05")); }, "(ModController.Clone)"},
        {"copy a day: emptying the target", "modrecord", "DELETE",
         [](ModController& m) { return m.Clone(date("2024-01-07"), date("2024-01-05")); },
         "Failed to delete some aliases."},
        {"save a day's rows", "modrecordvalue", "INSERT",
         [](ModController&) {
             ModGridDay day;
             day.ModuleID = 1;
             day.Day = date("2024-01-05");
             day.NeedSave = true;
             day.Rows = {ModGridRow{5, -1, false, {{1, "five!"}}}, ModGridRow{-1, -1, false, {{1, "new"}}}};
             return ModDaySave::Write({&day});
         },
         "disk failure"},
    };
    makeDays();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failWritesTo(c.table, c.when);
        const QString before = moduleTables();
        dialogs.shown.clear();
        EXPECT_FALSE(c.write(*controller));
        EXPECT_EQ(moduleTables(), before);
        EXPECT_TRUE(scratchTables().isEmpty());
        EXPECT_THAT(told().toStdString(), ::testing::HasSubstr(c.told));
        allowWrites();
    }
}

TEST_F(ModControllerTest, ADayHasModuleDataWhenItHoldsAnyRowAndOnlyWhileTheSwitchIsOn)
{
    makeDays();
    exec({"INSERT INTO modrecord VALUES (40, '2024-02-01', 1, 4, 0, -1)"});
    for (const auto& [day, has] : QList<QPair<const char*, bool>>{
             {"2024-02-01", true}, {"2024-01-05", true}, {"2024-02-02", false}}) {
        const SqlHelpers::Exists rows = controller->IsHaveData(date(day));
        ASSERT_TRUE(rows.ok()) << day;
        EXPECT_EQ(rows.value(), has) << day;
    }
    {
        // A check that could not be read is never "no rows".
        const ReadFault fault("modrecord", "mrecord_date");
        EXPECT_TRUE(controller->IsHaveData(date("2024-01-05")).failed());
        EXPECT_TRUE(fault.happened());
    }
    GlobalFunctions::TurnOnModule = false;
    const SqlHelpers::Exists off = controller->IsHaveData(date("2024-01-05"));
    ASSERT_TRUE(off.ok());
    EXPECT_FALSE(off.value());
}

TEST_F(ModControllerTest, TheReportGetsEveryVisibleModuleThatLoads)
{
    const double before = stamp();
    // No visible module is nothing gone wrong: the report gets no module, and nothing is told.
    EXPECT_TRUE(controller->OutPutValues(date("2024-01-05")).isEmpty());
    EXPECT_TRUE(controller->OutPutValues(date("2024-01-06")).isEmpty());
    EXPECT_TRUE(controller->OutPutRead());
    EXPECT_EQ(messages(), QStringList());

    makeDays();
    exec({"UPDATE modprop SET mprop_value = '0' WHERE mprop_type = 0 AND mprop_belongsto = 3 AND mprop_name = "
          "'Hide'"});
    const QList<std::shared_ptr<ModOutput>>& modules = controller->OutPutDefinations();
    ASSERT_EQ(modules.size(), 2);
    EXPECT_EQ(modules.at(0)->Name, "A");
    EXPECT_EQ(modules.at(1)->Name, "B");
    EXPECT_EQ(&controller->OutPutValues(date("2024-01-05")), &modules);
    EXPECT_EQ(modules.at(0)->Values, QList<QStringList>({{"five"}, {"three"}, {"early"}}));
    EXPECT_EQ(modules.at(1)->Values, QList<QStringList>({{"bee"}}));
    // B's rows are carried over to a day without rows of its own.
    controller->OutPutValues(date("2024-01-06"));
    EXPECT_EQ(modules.at(1)->Values, QList<QStringList>({{"bee"}}));
    EXPECT_TRUE(modules.at(0)->Values.isEmpty());
    EXPECT_EQ(stamp(), before); // reading writes nothing
}

// A read of the report's modules that failed (the list of modules, a module's properties, a
// field, the day's rows) gives no module list at all, never one with fewer modules, fields or
// rows, and is told in plain words, once for a whole report.
TEST_F(ModControllerTest, AModuleReadThatFailedGivesNoModulesAndIsToldOnceForTheReport)
{
    makeDays();
    const struct
    {
        const char* read;
        const char* table;
        const char* column;
        int skip;
    } reads[] = {
        {"the list of modules", "modtable", "module_order", 0},  {"their Hide switches", "modprop", "mprop_value", 0},
        {"a field's properties", "modprop", "mprop_value", 1},   {"a field", "modfield", "mfield_title", 0},
        {"the day's rows", "modrecordvalue", "mvalue_value", 0},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.read);
        dialogs.shown.clear();
        {
            const ModController::ReportRun run(*controller);
            for (const char* day : {"2024-01-05", "2024-01-06"}) {
                const ReadFault fault(r.table, r.column, r.skip);
                controller->OutPutDefinations();
                EXPECT_TRUE(controller->OutPutValues(date(day)).isEmpty()) << day;
                EXPECT_TRUE(fault.happened()) << day;
            }
        }
        EXPECT_FALSE(controller->OutPutRead());
        ASSERT_EQ(messages(), QStringList{"The report could not be shown."});
        EXPECT_THAT(dialogs.last().explanation.toStdString(), testing::HasSubstr("is prohibited"));
        // Read again, the modules come whole.
        controller->OutPutDefinations();
        EXPECT_EQ(controller->OutPutValues(date("2024-01-05")).size(), 3);
        EXPECT_TRUE(controller->OutPutRead());
    }
}

} // namespace
