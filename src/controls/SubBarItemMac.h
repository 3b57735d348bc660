#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "controls/ItemSegment.h"

// One drawn item of the sub-toolbar: a button or segmented group, an icon, a drop-down or a label.
class SubBarItemMac
{
public:
    enum Kinds { KindButton = 0, KindIcon = 1, KindDropDown = 2, KindLabel = 3 };

    SubBarItemMac();

    bool Enabled = false; // not used by the bar: segments carry their own
    qint32 Height = 0;
    qint32 Kind = KindButton;
    qint32 Left = 0;
    qint32 ListIndex = 0; // drop-down: the chosen entry, -1 for none
    // Drop-down entries. Shared: the template drop-down uses the bar's very template list.
    std::shared_ptr<QStringList> ListItems;
    QString Name;
    QList<std::shared_ptr<ItemSegment>> SegmentView;
    qint32 Top = 0;
    bool Visible = false;
    qint32 Width = 0;
};
