// A module's rows of a day as the grid and the report read them: the three kinds of rows, the
// carry-over of the last day's rows, and the module base's other readings.
#include "ModulesFixture.h"

#include "modules/ModGeneral.h"
#include "modules/ModOutput.h"

namespace {

using DayRowsTest = ModulesTest;

QStringList described(const QList<ModRecord>& records)
{
    QStringList out;
    for (const ModRecord& r : records)
        out << QStringLiteral("%1|%2|%3|%4").arg(r.ID).arg(r.ReferID).arg(r.RemovedAlias).arg(r.AtDate->SQLDate());
    return out;
}

QStringList shown(const QList<ModDayRow>& rows)
{
    QStringList out;
    for (const ModDayRow& r : rows) {
        if (!r.Shown)
            continue;
        QStringList cells;
        for (auto it = r.Values.cbegin(); it != r.Values.cend(); ++it)
            cells << QString::number(it.key()) + '=' + it.value();
        cells.sort();
        out << QString::number(r.Record.ReferID == -1 ? r.Record.ID : r.Record.ReferID) + ':' + cells.join(',');
    }
    return out;
}

// Module 1's rows on three days: own rows 7 and 8 on the 1st (8 with a second value of one
// cell), an alias of 7, a marker for 8 and an alias of a vanished row on the 3rd, only a marker on
// the 4th; module 2 has a row on the 6th. Values: field 1 of rows 7 and 8.
const QStringList kRows = {
    "INSERT INTO modrecord VALUES (8, '2024-05-01', 1, -1, 1, 1)",
    "INSERT INTO modrecord VALUES (7, '2024-05-01', 1, -1, 1, 0)",
    "INSERT INTO modrecord VALUES (20, '2024-05-03', 1, 7, 1, 0)",
    "INSERT INTO modrecord VALUES (21, '2024-05-03', 1, 8, 0, -1)",
    "INSERT INTO modrecord VALUES (22, '2024-05-03', 1, 99, 1, 1)",
    "INSERT INTO modrecord VALUES (23, '2024-05-04', 1, 7, 0, -1)",
    "INSERT INTO modrecord VALUES (30, '2024-05-06', 2, -1, 1, 0)",
    "INSERT INTO modrecordvalue VALUES (1, 7, 1, 'seven')",
    "INSERT INTO modrecordvalue VALUES (2, 8, 1, 'eight')",
    "INSERT INTO modrecordvalue VALUES (3, 8, 1, 'later copy')",
};

TEST_F(DayRowsTest, RowsOfADayWithTheCarryOverOfTheLastDaysRows)
{
    exec(kRows);
    ModOutput module;
    module.ID = 1;
    struct Case
    {
        const char* day;
        bool useLast;
        QStringList records;   // id|refer|removed|day
        QStringList shownRows; // the row whose values show: its cells
    };
    const QList<Case> cases = {
        // A day with rows: as stored, in their order, whether carried over or not.
        {"2024-05-01", false, {"7|-1|1|2024-05-01", "8|-1|1|2024-05-01"}, {"7:1=seven", "8:1=eight"}},
        {"2024-05-03", true, {"21|8|0|2024-05-03", "20|7|1|2024-05-03", "22|99|1|2024-05-03"}, {"7:1=seven"}},
        // A day of markers only has rows: nothing is carried into it.
        {"2024-05-04", true, {"23|7|0|2024-05-04"}, {}},
        // A day without rows: nothing, or the latest earlier day's rows with own rows as aliases of
        // themselves (rows of other modules do not count).
        {"2024-05-02", false, {}, {}},
        {"2024-05-02", true, {"7|7|1|2024-05-01", "8|8|1|2024-05-01"}, {"7:1=seven", "8:1=eight"}},
        {"2024-05-09", true, {"23|7|0|2024-05-04"}, {}},
        {"2024-04-30", true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.day).arg(c.useLast).toStdString());
        const QString before = moduleTables();
        EXPECT_EQ(described(ModController::LoadRecordsForSingleModule(&module, c.useLast, date(c.day))), c.records);
        EXPECT_EQ(shown(module.LoadDayRows(date(c.day), c.useLast, true)), c.shownRows);
        EXPECT_EQ(moduleTables(), before);
    }
    EXPECT_TRUE(ModController::LoadRecordsForSingleModule(nullptr, true, date("2024-05-01")).isEmpty());
    EXPECT_TRUE(ModController::LoadRecordsForSingleModule(&module, true, std::nullopt).isEmpty());

    // The records of a day carry the day at the current time of day; a text that is no day matches
    // nothing.
    const QList<ModRecord> records = module.LoadRecords("2024-05-01");
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.first().AtModule, 1);
    EXPECT_EQ(records.first().Order, 0);
    EXPECT_EQ(records.first().AtDate->Hour(), Date().Hour());
    bool ok = false;
    EXPECT_TRUE(module.LoadRecords("05/01/2024", &ok).isEmpty());
    EXPECT_TRUE(ok);
}

TEST_F(DayRowsTest, LatestEarlierDayWithRows)
{
    exec(kRows);
    ModData module;
    module.ID = 1;
    EXPECT_EQ(module.FindLastDayWithData(date("2024-05-01")), "");
    EXPECT_EQ(module.FindLastDayWithData(date("2024-05-03")), "2024-05-01");
    EXPECT_EQ(module.FindLastDayWithData(date("2024-05-05")), "2024-05-04"); // markers only
    EXPECT_EQ(module.FindLastDayWithData(date("2024-06-01")), "2024-05-04"); // not module 2's 6th
    EXPECT_EQ(module.FindLastDayWithData(std::nullopt), "");
}

TEST_F(DayRowsTest, VisibleModulesFieldsAndLoadingByIdOrName)
{
    exec({"INSERT INTO modtable VALUES (1, 'Null hide', 3)", "INSERT INTO modtable VALUES (2, 'Hidden', 1)",
          "INSERT INTO modtable VALUES (3, 'Empty hide', 0)", "INSERT INTO modtable VALUES (4, 'No hide row', 2)",
          "INSERT INTO modtable VALUES (5, 'Shown', 4)",
          "INSERT INTO modprop (mprop_type, mprop_belongsto, mprop_name, mprop_value) VALUES (0, 1, 'Hide', NULL), "
          "(0, 2, 'Hide', '0'), (0, 3, 'Hide', ''), (0, 4, 'Collapsed', '1'), (0, 5, 'Hide', '1'), (1, 4, 'Hide', "
          "'1')",
          "INSERT INTO modfield VALUES (9, 5, 'Last', 0, 2)", "INSERT INTO modfield VALUES (4, 5, 'First', 0, 0)",
          "INSERT INTO modfield VALUES (6, 5, 'Middle', 4, 1)", "INSERT INTO modfield VALUES (7, 1, 'Other', 0, 0)"});
    EXPECT_EQ(ModGeneral::ListVisibleModIDs(), QList<qint32>({3, 1, 5}));

    ModData module;
    module.ID = 5;
    EXPECT_EQ(module.GetAllFieldsID().value(), QList<qint32>({4, 6, 9}));
    module.ID = 2;
    EXPECT_TRUE(module.GetAllFieldsID().value().isEmpty());

    ModData byName;
    byName.Name = "Shown";
    ASSERT_TRUE(byName.Load(true)); // ID -1 loads by name
    EXPECT_EQ(byName.ID, 5);
    EXPECT_EQ(byName.Order, 4);
    byName.Name = "Hidden";
    ASSERT_TRUE(byName.Load(false)); // by name although ID is set
    EXPECT_EQ(byName.ID, 2);
    byName.Name = "hidden";
    EXPECT_FALSE(byName.Load(false)); // a name is matched exactly
    EXPECT_EQ(byName.ID, 2);
    EXPECT_EQ(byName.Name, "hidden");

    // A class without a handler of the load reads the row and answers false.
    struct Plain : ModGeneral
    {
    } plain;
    plain.ID = 1;
    EXPECT_FALSE(plain.Load(true));
    EXPECT_EQ(plain.Name, "Null hide");
}

} // namespace
