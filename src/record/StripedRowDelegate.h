#pragma once

#include <QStyledItemDelegate>

// The look of the program's own lists: rows of a fixed height, every second row (odd index)
// on light blue under its text; the selection is drawn over it as usual.
class StripedRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    StripedRowDelegate(int rowHeight, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_rowHeight;
};
