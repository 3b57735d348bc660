#pragma once

#include <QList>
#include <QWidget>

#include "isolate/QueryData.h"

class QScrollBar;
class QTimer;
class QueryItem;

// The Isolate page's criteria box: a stack of criterion rows in groups of three (main row,
// "Day Before:" row, "Day After:" row), scrolled in whole rows by its own scroll bar. Rows
// are never destroyed while the box is in use: a removed group is flagged and hidden; only a
// template load rebuilds them. At most 11 groups are live at once.
class QueryBox : public QWidget
{
    Q_OBJECT
public:
    explicit QueryBox(QWidget* parent = nullptr);

    qint32 LastValue = 0;
    bool NotRunValueChanged = false;
    // Every row since the box was last rebuilt, in creation order; a group's three rows stand
    // together (main, day before, day after).
    QList<QueryItem*> QueryItems;

    QScrollBar* QueryScroll = nullptr;
    QTimer* TimerRefreshMac = nullptr;

    // Creates the first group and raises Open.
    void Event_Open();

    // Adds an empty, closed group under the group `groupID`; false (after the message) when
    // 11 groups are live already.
    bool AddQueryItem(qint32 groupID);
    void RemoveQueryItem(qint32 groupID);
    void ShowSubItems(qint32 groupID);
    void HideSubItems(qint32 groupID);
    // Back to one empty, closed group at the top.
    void Reset();

    // The criteria of the rows: main criteria first, in creation order, then the day-before
    // and day-after criteria linked from their main criteria; every Relation is `match`.
    QList<QueryData> GetQueryData(qint32 match) const;
    // Rebuilds the rows from a criteria list (ignored when empty). The loaded groups are
    // numbered afresh, the first 0; a list of more groups than the box holds loads what fits
    // and says so.
    void SetByQueryData(const QList<QueryData>& list);

    void RefreshScrollbar();
    void HideOutBoundItemsMac();

    void QueryScroll_ValueChanged();
    void TimerRefreshMac_Action();

Q_SIGNALS:
    void Open();
    void ControlRefresh();

protected:
    void AdjustItemsTopAdded(qint32 NewItemIdx);
    void AdjustItemsTopRemoved(qint32 removedTop, qint32 removedHeight, qint32 removedIndex);
    void InitQueryItem();
    void SetItemsBackColor();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // The height of the window that holds the box: hidden rows are parked below it.
    int H() const;
    // The width rows take: the box's, less the scroll bar while it is shown.
    int rowWidth() const;
    // A new row of the kind, embedded at left 0 and `top` with the rows' width.
    QueryItem* embedRow(qint32 kind, int top, int width);
    // The rows on screen (live, and main or opened), in order of their tops.
    QList<QueryItem*> shownRows() const;
    // Sets the "-" of every live row by the number of live groups.
    void enableRemoveButtons(QueryItem* row) const;
    void drawFrame(QWidget* on);

    int m_width = 0;
};
