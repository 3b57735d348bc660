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
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        const int row = m_editRow;
        const int column = m_editColumn;
        m_editRow = m_editColumn = -1;
        if (row >= 0)
            Q_EMIT CellEditEnded(row, column);
    });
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
    m_editRow = row;
    m_editColumn = column;
    scrollToItem(item); // a row added below the shown ones is edited where the user sees it
    editItem(item, column);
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
