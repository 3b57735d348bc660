// A module's rows of a day as the grid and the report read them: the three kinds of rows, the
// carry-over of the last day's rows, and the module base's other readings.
#include "ModulesFixture.h"
#include "ReadFault.h"

#include "modules/ModGeneral.h"
#include "modules/ModOutput.h"

#include <functional>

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
        EXPECT_EQ(described(ModController::LoadRecordsForSingleModule(&module, c.useLast, date(c.day)).value()),
                  c.records);
        EXPECT_EQ(shown(module.LoadDayRows(date(c.day), c.useLast, true).value()), c.shownRows);
        EXPECT_EQ(moduleTables(), before);
    }
    EXPECT_TRUE(ModController::LoadRecordsForSingleModule(nullptr, true, date("2024-05-01")).value().isEmpty());
    EXPECT_TRUE(ModController::LoadRecordsForSingleModule(&module, true, std::nullopt).value().isEmpty());

    // The records of a day carry the day at the current time of day; a text that is no day matches
    // nothing.
    const QList<ModRecord> records = module.LoadRecords("2024-05-01").value();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.first().AtModule, 1);
    EXPECT_EQ(records.first().Order, 0);
    EXPECT_EQ(records.first().AtDate->Hour(), Date().Hour());
    const SqlHelpers::ReadAnswer<QList<ModRecord>> none = module.LoadRecords("05/01/2024");
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().isEmpty());
}

TEST_F(DayRowsTest, LatestEarlierDayWithRows)
{
    exec(kRows);
    ModData module;
    module.ID = 1;
    const auto lastDay = [&module](const std::optional<Date>& day) {
        const SqlHelpers::ReadAnswer<QString> last = module.FindLastDayWithData(day);
        return last.ok() ? last.value() : QStringLiteral("<failed>");
    };
    EXPECT_EQ(lastDay(date("2024-05-01")), "");
    EXPECT_EQ(lastDay(date("2024-05-03")), "2024-05-01");
    EXPECT_EQ(lastDay(date("2024-05-05")), "2024-05-04"); // markers only
    EXPECT_EQ(lastDay(date("2024-06-01")), "2024-05-04"); // not module 2's 6th
    EXPECT_EQ(lastDay(std::nullopt), "");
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
    EXPECT_EQ(ModGeneral::ListVisibleModIDs().value(), QList<qint32>({3, 1, 5}));

    ModData module;
    module.ID = 5;
    EXPECT_EQ(module.GetAllFieldsID().value(), QList<qint32>({4, 6, 9}));
    module.ID = 2;
    EXPECT_TRUE(module.GetAllFieldsID().value().isEmpty());

    ModData byName;
    byName.Name = "Shown";
    ASSERT_TRUE(byName.Load(true).value()); // ID -1 loads by name
    EXPECT_EQ(byName.ID, 5);
    EXPECT_EQ(byName.Order, 4);
    byName.Name = "Hidden";
    ASSERT_TRUE(byName.Load(false).value()); // by name although ID is set
    EXPECT_EQ(byName.ID, 2);
    byName.Name = "hidden";
    EXPECT_FALSE(byName.Load(false).value()); // a name is matched exactly
    EXPECT_EQ(byName.ID, 2);
    EXPECT_EQ(byName.Name, "hidden");

    // A class without a handler of the load reads the row and cannot complete itself.
    struct Plain : ModGeneral
    {
    } plain;
    plain.ID = 1;
    EXPECT_TRUE(plain.Load(true).failed());
    EXPECT_EQ(plain.Name, "Null hide");
}

// A read that the diary refuses is never a day without rows, no module or an empty list: each
// reader answers with its failure, the reads of a carried-over day included, and writes nothing.
TEST_F(DayRowsTest, AReadThatIsRefusedAnswersWithItsFailure)
{
    exec(kRows);
    exec({"INSERT INTO modtable VALUES (1, 'One', 0)",
          "INSERT INTO modprop (mprop_type, mprop_belongsto, mprop_name, mprop_value) VALUES (0, 1, 'Hide', '1')"});
    ModData module;
    module.ID = 1;
    const Date empty = date("2024-05-02"); // no rows: the 1st's are carried over
    const struct
    {
        const char* read;
        const char* table;
        const char* column;
        int skip;
        std::function<bool()> failed;
    } reads[] = {
        {"the day's rows", "modrecord", "mrecord_date", 0,
         [&] { return module.LoadDayRows(empty, true, true).failed(); }},
        {"the day before with rows", "modrecord", "mrecord_date", 1,
         [&] { return module.LoadDayRows(empty, true, true).failed(); }},
        {"that day's rows", "modrecord", "mrecord_date", 2,
         [&] { return module.LoadDayRows(empty, true, false).failed(); }},
        {"that day's rows, given the day's", "modrecord", "mrecord_date", 1,
         [&] { return module.LoadDayRows(empty, {}, true, true).failed(); }},
        {"the records of the day before", "modrecord", "mrecord_date", 1,
         [&] { return ModController::LoadRecordsForSingleModule(&module, true, empty).failed(); }},
        {"the latest earlier day with rows", "modrecord", "mrecord_date", 0,
         [&] { return module.FindLastDayWithData(empty).failed(); }},
        {"the records of a day", "modrecord", "mrecord_date", 0,
         [&] { return module.LoadRecords("2024-05-01").failed(); }},
        {"several modules' rows", "modrecordvalue", "mvalue_value", 0,
         [&] {
             return ModGeneral::ReadDayRows({1, 2}, date("2024-05-01"), true).failed();
         }},
        {"the visible modules", "modprop", "mprop_value", 0, [] { return ModGeneral::ListVisibleModIDs().failed(); }},
        {"the module's row", "modtable", "module_name", 0, [&] { return module.Load(true).failed(); }},
        {"the module's properties", "modprop", "mprop_value", 0, [&] { return module.Load(true).failed(); }},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.read);
        const QString before = moduleTables();
        {
            const ReadFault fault(QLatin1String(r.table), QLatin1String(r.column), r.skip);
            EXPECT_TRUE(r.failed());
            EXPECT_TRUE(fault.happened());
        }
        EXPECT_EQ(moduleTables(), before);
        EXPECT_FALSE(r.failed()); // read again, it goes through
    }
}

} // namespace
