#pragma once

#include <QStyledItemDelegate>

// Draws the isolate result list's link cells: a grey disc with the "go to" picture.
class ResultLinkDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
