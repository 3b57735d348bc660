#include "record/RowListWidget.h"

#include "record/StripedRowDelegate.h"

#include <QDropEvent>
#include <QHeaderView>

RowListWidget::RowListWidget(const QStringList& headings, int rowHeight, QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(int(headings.size()));
    setHeaderLabels(headings);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setStretchLastSection(false);
    setItemDelegate(new StripedRowDelegate(rowHeight, this));
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, &RowListWidget::endEdit);
}

void RowListWidget::endEdit()
{
    const QPersistentModelIndex ended = m_edit;
    m_edit = QPersistentModelIndex();
    if (ended.isValid())
        Q_EMIT CellEditEnded(ended.row(), ended.column());
}

// An editor still open when the list goes reports nothing to an owner that is going too.
RowListWidget::~RowListWidget()
{
    itemDelegate()->disconnect(this);
    disconnect();
}

void RowListWidget::ShareWidth(int percent)
{
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    setColumnWidth(columnCount() - 1, (width() - 2 * frameWidth()) * percent / 100);
}

void RowListWidget::EditCell(int row, int column)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    const QModelIndex cell = indexFromItem(item, column);
    if (QWidget* open = m_edit.isValid() ? indexWidget(m_edit) : nullptr) {
        if (m_edit == cell)
            return;
        commitData(open);
        closeEditor(open, QAbstractItemDelegate::NoHint);
        endEdit();
    }
    m_edit = cell;
    scrollToItem(item); // a row added below the shown ones is edited where the user sees it
    editItem(item, column);
    if (!indexWidget(cell))
        m_edit = QPersistentModelIndex();
}

int RowListWidget::RowAt(const QPoint& point) const
{
    QTreeWidgetItem* item = itemAt(point);
    return item ? indexOfTopLevelItem(item) : -1;
}

int RowListWidget::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void RowListWidget::dropEvent(QDropEvent* event)
{
    QTreeWidget::dropEvent(event);
    Q_EMIT RowDropped();
}
