/*
 * Tints every odd row and gives all rows one fixed height, leaving text, check marks and selection
 * to the Qt base class.
 */
#include "record/StripedRowDelegate.h"

#include <QPainter>

#include "support/ThemeColors.h"

StripedRowDelegate::StripedRowDelegate(int rowHeight, QObject* parent)
    : QStyledItemDelegate(parent), m_rowHeight(rowHeight)
{
}

void StripedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The light stripe belongs to a light theme; a dark one stripes with its own colour.
    if (index.row() % 2 == 1)
        painter->fillRect(option.rect, ThemeColors::IsLight(option.palette)
                                           ? QColor(230, 240, 250)
                                           : option.palette.color(QPalette::AlternateBase));
    // Drawn after the stripe, which would otherwise be painted over the text.
    QStyledItemDelegate::paint(painter, option, index);
}

QSize StripedRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only the height is replaced; the width still comes from the base class.
    return {QStyledItemDelegate::sizeHint(option, index).width(), m_rowHeight};
}
