// The save of a grid's day: rows back to records, aliases and markers, and removed rows settled.
#include "ModulesFixture.h"

#include <QRegularExpression>

namespace {

class ModDaySaveTest : public ModulesTest
{
protected:
    // Module 1 (carried over, field 1): own rows 1 and 2 on the 1st, an alias of 1 and a marker
    // for 2 on the 5th, an alias of 2 on the 9th; module 2 (not carried over, field 2): own row 3
    // on the 5th, an alias of 3 on the 6th (as a copied day has it).
    void SetUp() override
    {
        ModulesTest::SetUp();
        addModule("Carried", {{"a"}}, true);
        addModule("Plain", {{"b"}});
        seed();
    }
    void seed()
    {
        exec({"DELETE FROM modrecord", "DELETE FROM modrecordvalue",
              "INSERT INTO modrecord VALUES (1, '2024-01-01', 1, -1, 1, 0)",
              "INSERT INTO modrecord VALUES (2, '2024-01-01', 1, -1, 1, 1)",
              "INSERT INTO modrecord VALUES (4, '2024-01-05', 1, 1, 1, 0)",
              "INSERT INTO modrecord VALUES (5, '2024-01-05', 1, 2, 0, -1)",
              "INSERT INTO modrecord VALUES (6, '2024-01-09', 1, 2, 1, 0)",
              "INSERT INTO modrecord VALUES (3, '2024-01-05', 2, -1, 1, 0)",
              "INSERT INTO modrecord VALUES (7, '2024-01-06', 2, 3, 1, 0)",
              "INSERT INTO modrecordvalue VALUES (1, 1, 1, 'one')",
              "INSERT INTO modrecordvalue VALUES (2, 2, 1, 'two')",
              "INSERT INTO modrecordvalue VALUES (3, 3, 2, 'three')"});
    }
    static ModGridDay day(qint32 module, const QString& text, bool needSave, const QList<ModGridRow>& rows,
                          const QList<qint32>& removedAliases = {}, const QList<qint32>& removedRecords = {})
    {
        ModGridDay d;
        d.ModuleID = module;
        d.Day = date(text);
        d.NeedSave = needSave;
        d.Rows = rows;
        d.RemovedAliasReferIDs = removedAliases;
        d.RemovedRecordIDs = removedRecords;
        return d;
    }
    static ModGridRow own(qint32 id, const QString& text, qint32 field = 1)
    {
        return ModGridRow{id, -1, false, {{field, text}}};
    }
    static ModGridRow alias(qint32 referID, bool changed = false, const QString& text = QString())
    {
        return ModGridRow{-1, referID, changed,
                          changed ? QList<QPair<qint32, QString>>{{1, text}} : QList<QPair<qint32, QString>>{}};
    }
    // Every record as "id|day|module|refer|removed|order", in id order.
    QStringList all()
    {
        return rows("SELECT mrecord_id, mrecord_date, mrecord_module_id, mrecord_refer_id, "
                    "mrecord_removed, mrecord_order FROM modrecord ORDER BY mrecord_id");
    }
};

TEST_F(ModDaySaveTest, RowsBecomeRecordsAliasesAndMarkersByTheGridsRules)
{
    struct Case
    {
        const char* name;
        ModGridDay day;
        QStringList changed; // records after the save that differ from before, "-id" for gone ones
        QList<qint32> ids;   // the rows' ids after the save
    };
    const QList<Case> cases = {
        {"rows written anew: own rows keep their ids, new ones come after them",
         day(1, "2024-01-01", true, {own(2, "two!"), own(-1, "new"), own(1, "one")}),
         {"1|2024-01-01|1|-1|1|2", "2|2024-01-01|1|-1|1|0", "8|2024-01-01|1|-1|1|1"},
         {2, 8, 1}},
        {"a carried row left as it was stays an alias; an edited one leaves a marker and is the day's own",
         day(1, "2024-01-05", true, {alias(1), alias(2, true, "two, edited")}),
         {"-4", "-5", "8|2024-01-05|1|1|1|0", "9|2024-01-05|1|2|0|-1", "10|2024-01-05|1|-1|1|1"},
         {-1, 10}},
        {"a removed alias leaves one marker on the day; its record's markers elsewhere go",
         day(1, "2024-01-09", true, {}, {2}),
         {"-5", "-6", "8|2024-01-09|1|2|0|-1"},
         {}},
        {"a removed own row goes with its values and everything that refers to it; nothing else is rewritten",
         day(1, "2024-01-01", false, {own(1, "one")}, {}, {2}),
         {"-2", "-5", "-6"},
         {1}},
        {"no rows left: the day's rows go, its markers stay", day(1, "2024-01-05", false, {}), {"-4"}, {}},
        {"aliases of a module that is not carried over are written back too",
         day(2, "2024-01-06", true, {alias(3), own(-1, "mine", 2)}),
         {"8|2024-01-06|2|-1|1|1"}, // the alias written again takes the id it had: the largest plus one
         {-1, 8}},
    };
    const QStringList before = all();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seed();
        ModGridDay written = c.day;
        ASSERT_TRUE(ModDaySave::Write({&written}));
        // What changed: the rows gone ("-id"), and the rows new or rewritten.
        const QStringList after = all();
        QStringList changed;
        for (const QString& row : before)
            if (after.filter(QRegularExpression("^" + row.section('|', 0, 0) + "\\|")).isEmpty())
                changed << "-" + row.section('|', 0, 0);
        for (const QString& row : after)
            if (!before.contains(row))
                changed << row;
        EXPECT_EQ(changed, c.changed);
        QList<qint32> ids;
        for (const ModGridRow& row : written.Rows)
            ids << row.ID;
        EXPECT_EQ(ids, c.ids);
        EXPECT_TRUE(written.RemovedAliasReferIDs.isEmpty() && written.RemovedRecordIDs.isEmpty());
        // Values stay with own records only.
        EXPECT_EQ(value("SELECT count(*) FROM modrecordvalue WHERE mvalue_record_id NOT IN (SELECT mrecord_id FROM "
                        "modrecord WHERE mrecord_refer_id = -1)"),
                  "0");
    }
    EXPECT_TRUE(dialogs.shown.isEmpty()) << told().toStdString();
}

TEST_F(ModDaySaveTest, AnIdThatNowBelongsToAnotherRowIsNeverTakenOver)
{
    // The grid still shows row 3 as its own on the 9th, but row 3 is module 2's row of the 5th.
    ModGridDay stale = day(1, "2024-01-09", true, {own(3, "not yours")});
    ASSERT_TRUE(ModDaySave::Write({&stale}));
    EXPECT_EQ(records("2024-01-05").contains("3|2|-1|1|0"), true);
    EXPECT_EQ(values(3), QStringList{"2=three"});
    EXPECT_EQ(stale.Rows.first().ID, 8);
    EXPECT_EQ(values(8), QStringList{"1=not yours"});
}

} // namespace
