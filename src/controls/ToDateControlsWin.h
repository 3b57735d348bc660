#pragma once

#include "controls/FromDateControlsWin.h"

// Control-based to-date navigation: the from-date panel's buttons in mirrored order
// (Today, Calendar, back, date caption, next), anchored to the right edge.
class ToDateControlsWin : public FromDateControlsWin
{
    Q_OBJECT
public:
    explicit ToDateControlsWin(QWidget* parent = nullptr);
};
