// Three grids stacked on the Modules page under one scroll bar: each scroll line cuts the grid at
// the top by its header strip, its heading or a row, and the check boxes and buttons over cells
// go with their rows.
#include "GridFixture.h"

#include <QScrollBar>
#include <QStackedWidget>

namespace {

class GridScrollTest : public GridTest
{
protected:
    QString today() const { return QDate::currentDate().toString(Qt::ISODate); }
    ModulesListBox* grid(int i) const { return window->ModLists.at(i); }
    // Each grid: its top, its height and the lines cut off.
    QString stack() const
    {
        QStringList out;
        for (ModulesListBox* g : window->ModLists)
            out << (g->isHidden() ? QStringLiteral("hidden")
                                  : QStringLiteral("%1+%2/%3").arg(g->y()).arg(g->height()).arg(g->PostionScrolled));
        return out.join(' ');
    }
};

TEST_F(GridScrollTest, ThreeGridsScrollLineByLine)
{
    // A: 2 rows and a check box field; B: 4 rows; C: 3 rows and a button field.
    const qint32 a = addModule("A", {{"a"}, {"Done", ModField::CheckBox}});
    const qint32 b = addModule("B", {{"b"}});
    QList<FieldSpec> cFields{{"c"}, {"Go", ModField::Text, "", "1*", "0", true}};
    cFields[1].defaultValue = "Go";
    const qint32 c = addModule("C", cFields);
    writeRows(a, today(), {{"a1", "0"}, {"a2", "1"}});
    writeRows(b, today(), QList<QStringList>(4, {"b"}));
    writeRows(c, today(), QList<QStringList>(3, {"c"}));
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    clickBar("RecordSwitchGroup", 1);
    ASSERT_EQ(window->ModLists.size(), 3);
    const int r = grid(0)->RowHeight();
    const int d = grid(0)->HeaderHeight();
    // Lines: A 3 + 2, B 5 + 2, C 4 + 2; heights 24 + heading + rows.
    EXPECT_EQ(grid(0)->ScrollGetVisRowCount(), 5);
    EXPECT_EQ(grid(1)->ScrollGetVisRowCount(), 7);
    EXPECT_EQ(grid(2)->ScrollGetVisRowCount(), 6);
    const int ha = 24 + d + 3 * r;
    const int hb = 24 + d + 5 * r;
    const int hc = 24 + d + 4 * r;
    // A page with room for A, B and C's strip, heading and first row.
    window->MerPanel->resize(window->MerPanel->width(), ha + hb + 24 + d + r - 2);
    window->ModCtrl->Refresh();
    QScrollBar* scroll = window->ModulesListScroll;
    ASSERT_FALSE(scroll->isHidden());
    EXPECT_EQ(scroll->maximum(), 3);
    EXPECT_EQ(stack(), QString("0+%1/0 %1+%2/0 %3+%4/0").arg(ha).arg(hb).arg(ha + hb).arg(hc));

    struct Case
    {
        int value;
        QString stack;
    } cases[] = {
        // A without its strip, then without its heading too, then without its first row.
        {1, QString("0+%1/1 %1+%2/0 %3+%4/0").arg(d + 3 * r).arg(hb).arg(d + 3 * r + hb).arg(hc)},
        {2, QString("0+%1/2 %1+%2/0 %3+%4/0").arg(3 * r).arg(hb).arg(3 * r + hb).arg(hc)},
        {3, QString("0+%1/3 %1+%2/0 %3+%4/0").arg(2 * r).arg(hb).arg(2 * r + hb).arg(hc)},
        // A gone; B cut by 2 lines; C right below.
        {7, QString("hidden 0+%1/2 %1+%2/0").arg(5 * r).arg(hc)},
        // B down to its entry row.
        {11, QString("hidden 0+%1/6 %1+%2/0").arg(r).arg(hc)},
        {12, QString("hidden hidden 0+%1/0").arg(hc)},
        {0, QString("0+%1/0 %1+%2/0 %3+%4/0").arg(ha).arg(hb).arg(ha + hb).arg(hc)},
    };
    for (const Case& k : cases) {
        scroll->setMaximum(qMax(scroll->maximum(), k.value));
        scroll->setValue(k.value);
        EXPECT_EQ(stack(), k.stack) << "value " << k.value;
    }

    // The controls over cells go with their rows: in A cut by 3 lines, row 0 is out of view.
    scroll->setMaximum(qMax(scroll->maximum(), 3));
    scroll->setValue(3);
    ModulesListBox* first = grid(0);
    EXPECT_EQ(first->GetRowTop(0), -100);
    EXPECT_EQ(first->GetRowTop(1), 0);
    EXPECT_FALSE(GridDriving::checkBox(first, 0, 2)->isVisible());
    QCheckBox* box = GridDriving::checkBox(first, 1, 2);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->mapTo(first, QPoint(0, 0)).y(), (r - box->height()) / 2 - 1);
    EXPECT_EQ(first->ContentList->y(), 0);
    EXPECT_FALSE(first->ContentList->HasHeading());
    EXPECT_LT(first->ProgWheel->y(), 0);
    // Whole again: row 0's box back over its cell, under the strip and the heading.
    scroll->setValue(0);
    box = GridDriving::checkBox(first, 0, 2);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(first->GetRowTop(0), 24 + d);
    EXPECT_EQ(box->mapTo(first, QPoint(0, 0)).y(), 24 + d + (r - box->height()) / 2 - 1);
    EXPECT_EQ(first->ProgWheel->y(), 4);
    // C's buttons lie within their cells, never over the heading.
    for (int row = 0; row < 3; ++row) {
        QPushButton* go = GridDriving::button(grid(2), row, 2);
        ASSERT_TRUE(go);
        const QRect onGrid(go->mapTo(grid(2), QPoint(0, 0)), go->size());
        EXPECT_GE(onGrid.top(), grid(2)->GetRowTop(row) - 2);
        EXPECT_GE(onGrid.top(), 24 + d - 2);
    }

    // A collapsed grid counts one line.
    QTest::mouseClick(grid(1), Qt::LeftButton, {}, QPoint(10, 12));
    EXPECT_EQ(grid(1)->ScrollGetVisRowCount(), 1);
    EXPECT_EQ(grid(1)->ScrollGetReallyHeight(), 24);
    EXPECT_EQ(grid(2)->y(), ha + 24);
    EXPECT_TRUE(scroll->isHidden());
    // Shown again whole by the scrolling, a collapsed grid is 23 pixels high.
    grid(1)->ScrollLines(-3);
    EXPECT_EQ(grid(1)->height(), 23);
    EXPECT_EQ(grid(1)->PostionScrolled, 0);
    Q_UNUSED(b);
    Q_UNUSED(c);
}

// "Custom..." saves the day, opens the editor, and the grids are built anew as it closes: the
// grid whose button was pressed is gone afterwards and nothing of it is used.
TEST_F(GridScrollTest, TheCustomButtonSavesTheDayAndTheGridsAreBuiltAnew)
{
    const qint32 log = addModule("Log", {{"Entry"}});
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    clickBar("RecordSwitchGroup", 1);
    ASSERT_EQ(window->ModLists.size(), 1);
    QPointer<ModulesListBox> pressed = window->ModLists.first();
    pressed->AddOrRemoveIconClick(0);
    pressed->MacroSetCellContent(0, QString(), QStringLiteral("kept"));
    QTest::mouseClick(pressed, Qt::LeftButton, {}, QPoint(pressed->width() - 60, 12));
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_EQ(dialogs.shown.last().kind, "Window_modules");
    EXPECT_EQ(ModData::ModCustomID, log);
    QTRY_VERIFY(pressed.isNull());
    ASSERT_EQ(window->ModLists.size(), 1);
    EXPECT_EQ(GridDriving::cells(window->ModLists.first()), QStringList{"kept"});
    EXPECT_FALSE(window->ModLists.first()->IsChanged());
}

} // namespace
