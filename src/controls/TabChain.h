#pragma once

#include <QList>

class QWidget;

// Tab and Shift+Tab in a window whose controls hold widgets of their own that take the focus in
// their place (a web viewer draws its page in a child that the engine makes, and remakes, when it
// likes): Qt's focus chain follows the widgets as they were made, so the window walks its list of
// controls itself.
namespace TabChain {

// Moves the focus of `window` from the control of `order` that is or holds the focus widget to the
// next (or, with `next` false, the previous) control that Tab can reach: shown, enabled and taking
// the focus by Tab, itself or through its focus proxy; from the last it goes round to the first.
// With the focus in none of them, Tab goes to the first and Shift+Tab to the last. False when the
// focus is in another window, or no control can take it.
bool step(QWidget* window, const QList<QWidget*>& order, bool next);

} // namespace TabChain
