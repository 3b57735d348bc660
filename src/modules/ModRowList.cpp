#include "modules/ModRowList.h"

#include <QDropEvent>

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

// The move is made here, so that the view never removes the dragged row as it does after a move
// to elsewhere.
void ModRowList::dropEvent(QDropEvent* event)
{
    if (DropSelectedAt(event->position().toPoint())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}
