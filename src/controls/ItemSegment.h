#pragma once

#include <QPixmap>
#include <QString>

// One part of a drawn sub-toolbar item: a caption or pictures on a face of its own.
class ItemSegment
{
public:
    ItemSegment();

    QString Caption;
    bool Enabled = true;
    QPixmap Icon;         // the ordinary picture (for an icon item, the icon)
    QPixmap InactiveIcon; // picture for the inactive look
    qint32 Left = 0;      // relative to the item's Left
    QString Name;         // tells the segments of a group apart
    QPixmap NoShadowInactIcon;
    bool Pressed = false; // from the press on the segment to the release
    QPixmap PressedIcon;
    bool Selected = false;
    qint32 Width = 0;
};
