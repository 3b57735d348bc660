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

// The move is made here, whoever started the drag, so that the view never removes the dragged
// row as it would after a move to elsewhere.
void ModRowList::dropEvent(QDropEvent* event)
{
    const int source = SelectedRow();
    const int position = DropPosition(event->position().toPoint());
    const bool moves = position >= 0 && position != source && !(DragReorderRows && DragReorderRows(position));
    if (moves) {
        QTreeWidgetItem* item = takeTopLevelItem(source);
        insertTopLevelItem(position, item);
        setCurrentItem(item);
        item->setSelected(true);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (moves)
        Q_EMIT RowDropped();
}
