// The day save of a grid over a diary: what counts as a change, own rows, new rows, carried-over
// rows and removals written back as records, aliases and markers, all or nothing.
#include "GridFixture.h"

namespace {

class GridSaveTest : public GridTest
{
protected:
    // "Pills", carried over: two own rows on the 1st.
    void SetUp() override
    {
        GridTest::SetUp();
        module = addModule("Pills",
                           {{"Drug", ModField::Text, "", "1*", "0", false, false, "drug"},
                            {"Dose", ModField::Text, "mg"},
                            {"Taken", ModField::CheckBox},
                            {"Fixed", ModField::Text, "", "1*", "0", false, true, "fixed"}},
                           true);
        first = writeRows(module, "2024-05-01", {{"Lithium", "400", "0"}, {"Zinc", "15", "1"}});
    }
    // The module's records of a day as "refer|removed|order:values", in order and id order.
    QStringList day(const QString& sqlDate)
    {
        return rows("SELECT mrecord_refer_id || '|' || mrecord_removed || '|' || mrecord_order || ':' || "
                    "IFNULL((SELECT group_concat(mvalue_value, ',') FROM modrecordvalue WHERE mvalue_record_id = "
                    "mrecord_id), '') FROM modrecord WHERE mrecord_date = ? AND mrecord_module_id = ? ORDER BY "
                    "mrecord_order, mrecord_id",
                    {sqlDate, module});
    }
    qint32 module = 0;
    QList<qint32> first;
};

TEST_F(GridSaveTest, WhatCountsAsAChange)
{
    ModulesListBox* grid = openGrid(module, "2024-05-02"); // two rows carried over
    EXPECT_FALSE(grid->IsNeedSave());
    // Letter case alone, and cells the user cannot edit, are no change.
    grid->MacroSetCellContent(0, "drug", "LITHIUM");
    grid->MacroSetCellContent(0, "fixed", "anything");
    EXPECT_FALSE(grid->IsChanged());
    // An edited carried-over row is marked, and stays marked when set back.
    grid->MacroSetCellContent(1, "drug", "Iron");
    EXPECT_TRUE(grid->IsNeedSave());
    EXPECT_TRUE(grid->ContentList->RowTag(1)->Changed);
    EXPECT_FALSE(grid->ContentList->RowTag(0)->Changed);
    grid->MacroSetCellContent(1, "drug", "Zinc");
    EXPECT_FALSE(grid->IsNeedSave());
    EXPECT_TRUE(grid->ContentList->RowTag(1)->Changed);
    // A check box against its reference: "0" is checked.
    GridDriving::clickBox(grid, 0, 3);
    EXPECT_TRUE(grid->IsNeedSave());
    GridDriving::clickBox(grid, 0, 3);
    EXPECT_FALSE(grid->IsNeedSave());
    // Nothing written while nothing changed.
    const QString before = moduleTables();
    EXPECT_FALSE(grid->SaveRecords());
    EXPECT_EQ(moduleTables(), before);
}

TEST_F(GridSaveTest, RowsAreWrittenBackAsRecordsAliasesAndMarkers)
{
    // The 2nd: the 1st's rows carried over; one edited, one row added.
    ModulesListBox* grid = openGrid(module, "2024-05-02");
    grid->MacroSetCellContent(1, "drug", "Iron");
    grid->AddOrRemoveIconClick(2);
    grid->MacroSetCellContent(2, "drug", "Omega");
    ASSERT_TRUE(grid->SaveRecords());
    EXPECT_EQ(day("2024-05-02"), QStringList({QString("%1|0|-1:").arg(first.at(1)), QString("%1|1|0:").arg(first.at(0)),
                                              "-1|1|1:Iron,15,1", "-1|1|2:Omega,,1"}));
    EXPECT_EQ(day("2024-05-01").size(), 2); // the source rows stay as they were
    // The edited row is the day's own now, and the change check starts afresh.
    EXPECT_EQ(grid->ContentList->RowTag(1)->ReferID, -1);
    EXPECT_NE(grid->ContentList->RowTag(1)->ID, -1);
    EXPECT_FALSE(grid->IsChanged());

    // A later day that carries the 2nd's rows over keeps pointing at the same rows when the 2nd
    // is saved again.
    const qint32 iron = grid->ContentList->RowTag(1)->ID;
    ModulesListBox* later = openGrid(module, "2024-05-03");
    ASSERT_EQ(later->ContentList->RowTag(1)->ReferID, iron);
    later->MacroSetCellContent(0, "drug", "Lithium"); // case only: no change
    later->AddOrRemoveIconClick(3);
    ASSERT_TRUE(later->SaveRecords());
    grid = openGrid(module, "2024-05-02");
    grid->MacroSetCellContent(2, "drug", "Omega-3");
    ASSERT_TRUE(grid->SaveRecords());
    EXPECT_EQ(grid->ContentList->RowTag(1)->ID, iron);
    later = openGrid(module, "2024-05-03");
    EXPECT_EQ(GridDriving::cells(later).value(1), "Iron|15 mg|[ ]|");
    EXPECT_EQ(GridDriving::cells(later).value(2), "Omega-3||[ ]|");
}

TEST_F(GridSaveTest, RemovedRowsLeaveAMarkerOrTakeWhatReferredToThem)
{
    // The 2nd keeps the 1st's rows; the 3rd has no rows of its own and shows them too.
    ModulesListBox* grid = openGrid(module, "2024-05-02");
    grid->AddOrRemoveIconClick(2);
    ASSERT_TRUE(grid->SaveRecords());
    const qint32 added = grid->ContentList->RowTag(2)->ID;
    // On the 4th, the carried-over Zinc removed: a marker stops it.
    grid = openGrid(module, "2024-05-04");
    ASSERT_EQ(grid->ContentList->ListCount(), 4);
    grid->AddOrRemoveIconClick(1);
    EXPECT_TRUE(grid->IsNeedSave());
    ASSERT_TRUE(grid->SaveRecords());
    EXPECT_TRUE(day("2024-05-04").contains(QString("%1|0|-1:").arg(first.at(1))));
    EXPECT_EQ(GridDriving::cells(openGrid(module, "2024-05-05")), QStringList({"Lithium|400 mg|[x]|", "||[ ]|"}));
    // On the 2nd, the row added there removed: the 4th's alias of it goes too.
    grid = openGrid(module, "2024-05-02");
    grid->AddOrRemoveIconClick(2);
    ASSERT_TRUE(grid->SaveRecords());
    EXPECT_EQ(value("SELECT count(*) FROM modrecord WHERE mrecord_id = ? OR mrecord_refer_id = ?", {added, added}),
              "0");
    EXPECT_EQ(value("SELECT count(*) FROM modrecordvalue WHERE mvalue_record_id = ?", {added}), "0");
}

TEST_F(GridSaveTest, AFailedSaveLeavesTheTablesAndKeepsTheGridsEdits)
{
    ModulesListBox* grid = openGrid(module, "2024-05-01");
    grid->MacroSetCellContent(0, "drug", "Lithium carbonate");
    grid->AddOrRemoveIconClick(2);
    grid->AddOrRemoveIconClick(1);
    const QString before = moduleTables();
    failWritesTo("modrecordvalue");
    EXPECT_FALSE(grid->SaveRecords());
    allowWrites();
    EXPECT_EQ(moduleTables(), before);
    EXPECT_FALSE(dialogs.shown.isEmpty());
    EXPECT_TRUE(told().contains("disk failure")) << told().toStdString();
    // Everything is still there to be saved.
    EXPECT_TRUE(grid->IsChanged());
    EXPECT_EQ(GridDriving::cells(grid).value(0), "Lithium carbonate|400 mg|[x]|");
    ASSERT_TRUE(grid->SaveRecords());
    EXPECT_EQ(day("2024-05-01"), QStringList({"-1|1|0:Lithium carbonate,400,0", "-1|1|1:,,1"}));
    EXPECT_EQ(value("SELECT count(*) FROM modrecordvalue WHERE mvalue_value = 'Zinc'"), "0");
}

TEST_F(GridSaveTest, RowsCarriedOverBeforeTheCarryOverWasSwitchedOffAreKeptWithTheirEdits)
{
    // The 6th holds aliases of both rows, saved while the module still carried rows over.
    exec({QStringLiteral("INSERT INTO modrecord VALUES (90, '2024-05-06', %1, %2, 1, 0)").arg(module).arg(first.at(0)),
          QStringLiteral("INSERT INTO modrecord VALUES (91, '2024-05-06', %1, %2, 1, 1)").arg(module).arg(first.at(1)),
          "UPDATE modprop SET mprop_value = '1' WHERE mprop_type = 0 AND mprop_name = 'ShowLastRecords'"});
    ModulesListBox* grid = openGrid(module, "2024-05-06");
    ASSERT_EQ(grid->ContentList->RowTag(1)->ReferID, first.at(1));
    GridDriving::clickBox(grid, 1, 3); // Zinc taken
    grid->AddOrRemoveIconClick(2);
    ASSERT_TRUE(grid->SaveRecords());
    // Lithium stays an alias; the edited Zinc stops its record here and is the day's own.
    EXPECT_EQ(day("2024-05-06"), QStringList({QString("%1|0|-1:").arg(first.at(1)), QString("%1|1|0:").arg(first.at(0)),
                                              "-1|1|1:Zinc,15,0", "-1|1|2:,,1"}));
    EXPECT_EQ(GridDriving::cells(openGrid(module, "2024-05-06")),
              QStringList({"Lithium|400 mg|[x]|", "Zinc|15 mg|[x]|", "||[ ]|"}));
}

TEST_F(GridSaveTest, AGridWhoseSetUpFailedNeverSaves)
{
    ModulesListBox* grid = openGrid(999, "2024-05-01");
    EXPECT_TRUE(grid->LoadFailed());
    EXPECT_EQ(grid->Caption(), "");
    EXPECT_EQ(grid->ContentList->ColumnCount(), 1);
    EXPECT_EQ(grid->ContentList->ListCount(), 1);
    EXPECT_FALSE(grid->ContentList->isEnabled());
    EXPECT_EQ(grid->height(), 108);
    EXPECT_FALSE(grid->PendingChanges());
    const QString before = moduleTables();
    EXPECT_FALSE(grid->SaveRecords());
    EXPECT_EQ(moduleTables(), before);
}

} // namespace
