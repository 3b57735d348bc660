#pragma once

#include <QList>
#include <QWidget>

#include "isolate/QueryData.h"

// The isolate page's box of criterion rows.
class QueryBox : public QWidget
{
    Q_OBJECT
public:
    explicit QueryBox(QWidget* parent = nullptr) : QWidget(parent) {}

    // The complete criteria, each with the relation; empty when none is complete.
    QList<QueryData> GetQueryData(int relation) const;
    void SetByQueryData(const QList<QueryData>& items);
    void Reset();
    void RefreshScrollbar() {}
    void HideOutBoundItemsMac() {}

    QList<QueryData> items;

Q_SIGNALS:
    void ControlRefresh();
};
