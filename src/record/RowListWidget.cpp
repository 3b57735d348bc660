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
}

// Every end of an edit comes here: Return, Escape, a click elsewhere, Tab, or the program.
void RowListWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The list's own move to another cell would open one the owner did not choose.
    const bool tab = hint == QAbstractItemDelegate::EditNextItem;
    const bool moving = tab || hint == QAbstractItemDelegate::EditPreviousItem;
    const bool ours = m_edit.isValid() && indexWidget(m_edit) == editor;
    QTreeWidget::closeEditor(editor, moving ? QAbstractItemDelegate::NoHint : hint);
    if (!ours)
        return;
    endEdit();
    if (tab)
        Q_EMIT EditorTab();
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
    if (m_edit.isValid() && m_edit == cell && indexWidget(m_edit))
        return;
    FinishEdit();
    m_edit = cell;
    scrollToItem(item); // a row added below the shown ones is edited where the user sees it
    editItem(item, column);
    if (!indexWidget(cell))
        m_edit = QPersistentModelIndex();
}

void RowListWidget::FinishEdit()
{
    QWidget* open = m_edit.isValid() ? indexWidget(m_edit) : nullptr;
    if (!open) {
        endEdit();
        return;
    }
    commitData(open);
    closeEditor(open, QAbstractItemDelegate::NoHint);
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
