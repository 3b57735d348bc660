#pragma once

#include "ModulesFixture.h"

#include "modules/ModProperty.h"
#include "modules/ModulesListBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>

// Reading and driving a module grid as a user sees it: the cell texts (a check box cell by the
// box laid over it), and clicks and typing at the cells.
namespace GridDriving {

// The check box laid over a cell, nullptr for none.
inline QCheckBox* checkBox(ModulesListBox* g, int row, int column)
{
    const ModListCellTagHelper* tag = g->ContentList->CellTag(row, column);
    return tag ? g->CheckBoxAt(tag->Index) : nullptr;
}

inline QPushButton* button(ModulesListBox* g, int row, int column)
{
    const ModListCellTagHelper* tag = g->ContentList->CellTag(row, column);
    return tag ? g->ButtonAt(tag->Index) : nullptr;
}

// The cell texts of a grid's record rows, a check box cell as "[x]" or "[ ]" ("" without a box).
inline QStringList cells(ModulesListBox* g)
{
    QStringList out;
    for (int r = 0; r < g->ContentList->ListCount() - 1; ++r) {
        QStringList row;
        for (int c = 1; c < g->ContentList->ColumnCount(); ++c) {
            if (g->Fields().at(c - 1).Type == ModField::CheckBox) {
                const QCheckBox* box = checkBox(g, r, c);
                row << (box ? (box->isChecked() ? QStringLiteral("[x]") : QStringLiteral("[ ]")) : QString());
            } else {
                row << g->ContentList->Cell(r, c);
            }
        }
        out << row.join('|');
    }
    return out;
}

// The middle of a cell in the list's viewport.
inline QPoint cellCentre(ModulesListBox* g, int row, int column)
{
    return g->ContentList->visualRect(g->ContentList->model()->index(row, column)).center();
}

inline void clickCell(ModulesListBox* g, int row, int column)
{
    QTest::mouseClick(g->ContentList->viewport(), Qt::LeftButton, {}, cellCentre(g, row, column));
}

inline void clickBox(ModulesListBox* g, int row, int column)
{
    QCheckBox* box = checkBox(g, row, column);
    ASSERT_TRUE(box && box->isVisible()) << row << "," << column;
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
}

// Drags the right border of a heading section by `by` pixels, as the mouse does.
inline void dragBorder(QHeaderView* heading, int section, int by)
{
    const QPoint from(heading->sectionViewportPosition(section) + heading->sectionSize(section) - 1,
                      heading->height() / 2);
    QTest::mousePress(heading->viewport(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + QPoint(by * step / 4, 0);
        QMouseEvent move(QEvent::MouseMove, at, heading->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(heading->viewport(), &move);
    }
    QTest::mouseRelease(heading->viewport(), Qt::LeftButton, {}, from + QPoint(by, 0));
}

} // namespace GridDriving

// A grid of one module standing alone in a window of its own (no controller), opened on a day.
class GridTest : public ModulesTest
{
public:
    void TearDown() override
    {
        host.reset();
        ModulesTest::TearDown();
    }
    ModulesListBox* openGrid(qint32 module, const QString& day, int width = 600)
    {
        host = std::make_unique<QWidget>();
        host->resize(width, 500);
        auto* grid = new ModulesListBox(module, date(day), nullptr, host.get());
        grid->resize(width, grid->height());
        grid->Event_Open();
        grid->show();
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        return grid;
    }
    // A field's stored property, read from the diary once the properties that wait for the day's
    // save (remembered values, widths) are written.
    QString property(qint32 field, const QString& name)
    {
        if (ModPropertyStore::HasPending()) {
            EXPECT_TRUE(ModDaySave::Write({}));
        }
        return value("SELECT mprop_value FROM modprop WHERE mprop_type = 1 AND mprop_belongsto = ? AND mprop_name = ?",
                     {field, name});
    }
    void setProperty(qint32 field, const QString& name, const QString& text)
    {
        exec({QStringLiteral("UPDATE modprop SET mprop_value = '%3' WHERE mprop_type = 1 AND mprop_belongsto = %1 AND "
                             "mprop_name = '%2'")
                  .arg(field)
                  .arg(name, text)});
    }

    std::unique_ptr<QWidget> host;
};
