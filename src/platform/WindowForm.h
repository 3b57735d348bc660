#pragma once

class QWidget;

// The form of a window: the widget in whose coordinates the window's controls are placed, at the
// size the window was designed for. A main window's form is its central widget; where the window
// is larger than its screen and its content scrolls, the central widget is the scroll area and
// the form is the widget that it scrolls. Any other window is its own form.
namespace WindowForm {

// The form of the window that holds `widget`.
QWidget* of(const QWidget* widget);

} // namespace WindowForm
