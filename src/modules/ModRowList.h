#pragma once

#include "record/RowListWidget.h"

#include <functional>

// The lists of the module editor whose rows the user drags to a new place. A drop moves the
// selected row so that it ends at the position given to DragReorderRows (counted after the row
// left its old place), unless DragReorderRows answers true, which refuses the drop. RowDropped
// follows a move. The drop is the only step that changes the rows: the end of the drag never
// removes one, whatever the platform reports.
class ModRowList : public RowListWidget
{
    Q_OBJECT
public:
    using RowListWidget::RowListWidget;

    std::function<bool(int newPosition)> DragReorderRows;

    // Where the selected row would end if it were dropped at a point of the viewport: above the
    // row under the point when the point lies in that row's upper half, below it otherwise, and
    // last below the rows; -1 without a selected row.
    int DropPosition(const QPoint& point) const;
    // Moves the selected row as a drop at that point of the viewport does; true when it moved.
    bool DropSelectedAt(const QPoint& point);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPoint m_pressedAt; // in the viewport, where the picture of a dragged row is held
};
