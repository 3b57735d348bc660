#pragma once

class QPoint;
class QWidget;

// Where the program's own windows appear on the screen. Every placement keeps the window's
// frame top-left within the free area of its screen (without the panels and docks), so that its
// title bar and menus can always be reached: a window larger than the area, as at a large scale
// on a small screen, starts at the area's top-left and keeps its size unless it is fitted first.
namespace ScreenPlacement {

// Makes `window` no larger than the free area of its screen, its frame included: a window wider
// or taller than the area takes the area's width or height, and its minimum size is lowered to
// the area where the area is smaller, so that nothing at its far edges lies off the screen.
// Before the window is first shown its frame counts as the window manager drew the last one.
void fitToArea(QWidget* window);

// Moves `window` so that its frame's top-left is at `topLeft`, or as near to it as keeps the
// window within the free area of the screen it lies on.
void place(QWidget* window, const QPoint& topLeft);
// Moves `window` to the middle of the window that the user works in (Dialogs::windowToOpenOver),
// or, for the main window or when no window of the program is on screen, of the primary
// screen's free area; leaves it where it is when there is no screen.
void centre(QWidget* window);
// Moves `window` to the middle of `parent`'s window; centres it on the screen when there is
// no parent window or it is hidden.
void centreOver(QWidget* window, const QWidget* parent);

} // namespace ScreenPlacement
