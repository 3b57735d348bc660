#include "modules/ModRowList.h"

#include <QDrag>
#include <QDropEvent>
#include <QMouseEvent>

int ModRowList::DropPosition(const QPoint& point) const
{
    const int source = SelectedRow();
    if (source < 0)
        return -1;
    int insertion = topLevelItemCount();
    if (QTreeWidgetItem* target = itemAt(point)) {
        const QRect rect = visualItemRect(target);
        insertion = indexOfTopLevelItem(target) + (point.y() < rect.center().y() ? 0 : 1);
    }
    return insertion > source ? insertion - 1 : insertion;
}

bool ModRowList::DropSelectedAt(const QPoint& point)
{
    const int source = SelectedRow();
    const int position = DropPosition(point);
    if (position < 0 || position == source || (DragReorderRows && DragReorderRows(position)))
        return false;
    QTreeWidgetItem* item = takeTopLevelItem(source);
    insertTopLevelItem(position, item);
    setCurrentItem(item);
    item->setSelected(true);
    Q_EMIT RowDropped();
    return true;
}

void ModRowList::mousePressEvent(QMouseEvent* event)
{
    m_pressedAt = event->position().toPoint();
    RowListWidget::mousePressEvent(event);
}

// The view's own drag removes the selected row after a move dropped on the view itself, unless
// its own drop made the move. Here the drop makes the move, so the drag only carries the row and
// leaves every row where the drop put it.
void ModRowList::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* item = topLevelItem(SelectedRow());
    if (!item || !(item->flags() & Qt::ItemIsDragEnabled))
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData({item}));
    const QRect rect = visualItemRect(item);
    drag->setPixmap(viewport()->grab(rect));
    drag->setHotSpot(m_pressedAt - rect.topLeft());
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void ModRowList::dropEvent(QDropEvent* event)
{
    if (event->source() == this && DropSelectedAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}
