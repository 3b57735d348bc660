#pragma once

class QWidget;

// Where the program's own windows first appear on the screen.
namespace ScreenPlacement {

// Moves `window` to the middle of the primary screen's free area (without the panels and
// docks); leaves it where it is when there is no screen.
void centre(QWidget* window);
// Moves `window` to the middle of `parent`'s window; centres it on the screen when there is
// no parent window or it is hidden.
void centreOver(QWidget* window, const QWidget* parent);

} // namespace ScreenPlacement
