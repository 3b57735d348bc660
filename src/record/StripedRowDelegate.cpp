#include "record/StripedRowDelegate.h"

#include <QPainter>

StripedRowDelegate::StripedRowDelegate(int rowHeight, QObject* parent)
    : QStyledItemDelegate(parent), m_rowHeight(rowHeight)
{
}

void StripedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.row() % 2 == 1)
        painter->fillRect(option.rect, QColor(230, 240, 250));
    QStyledItemDelegate::paint(painter, option, index);
}

QSize StripedRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), m_rowHeight};
}
