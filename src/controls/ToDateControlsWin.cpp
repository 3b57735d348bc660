/*
 * Passes true and the parent to FromDateControlsWin, adding no behaviour itself.
 */
#include "controls/ToDateControlsWin.h"

ToDateControlsWin::ToDateControlsWin(QWidget* parent) : FromDateControlsWin(true, parent) {}
