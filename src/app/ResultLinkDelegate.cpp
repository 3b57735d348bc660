/*
 * Paints the usual cell, then a grey disc with a picture over it.
 */
#include "app/ResultLinkDelegate.h"

#include "app/Pictures.h"

#include <QPainter>

void ResultLinkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QPixmap icon = Pictures::get(QStringLiteral("GoToPanel"));
    // Centres by the picture's width, or the disc's 15 if there is none: a cell at x 0, 101 wide,
    // then gives 43.
    const int left = option.rect.x() + (option.rect.width() - (icon.isNull() ? 15 : icon.width())) / 2;
    const int top = option.rect.y() + 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0x8C, 0x8C, 0x8C));
    painter->drawEllipse(QRect(left, top, 15, 15));
    if (!icon.isNull())
        painter->drawPixmap(left, top, icon);
    painter->restore();
}
