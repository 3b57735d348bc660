#pragma once

#include <optional>

#include <QMargins>
#include <QRect>

class QScreen;
class QWidget;

// Keeps every window of the program within the free area of its screen (without the panels and
// docks), its frame and title bar included. A window that fits at its design size is left as it
// is; one larger than the area, as at a large scale on a small screen, opens within the area and
// its content scrolls, so that every control can still be reached by mouse and keyboard: the
// control that takes the keyboard focus is scrolled into view, in each direction in which it
// fits the view (a text field shows its caret).
namespace WindowFit {

// Where a window goes on an area: its frame and its own (client) rectangle, in the screen's
// logical pixels. `scrolls` is true when the window is smaller than its design size.
struct Placement
{
    QRect frame;
    QRect client;
    bool scrolls = false;
};

// The frame a window manager draws, in the screen's device pixels, seen in logical pixels at
// `scale`: every margin rounded up, so that no part of a frame is counted away.
QMargins logicalMargins(const QMargins& devicePixels, double scale);

// A window of `design` size with `frame` margins (logical pixels), wanted with its frame's
// top-left at `wantedFrameTopLeft`, placed on `area`: no larger than the area with its frame and
// as near to the wanted place as keeps its frame within the area (the far edges first, so that
// the top-left is kept when nothing else can be). A window cut in height grows by the width of
// `scrollBars` (the vertical bar's width, the horizontal bar's height) where the area has room,
// and one cut in width by its height, so that the bar takes nothing of the content.
Placement place(const QRect& area, const QMargins& frame, const QSize& design, const QPoint& wantedFrameTopLeft,
                const QSize& scrollBars = QSize(0, 0));

// The free area of `screen` (without the panels and docks) in logical pixels, so far as every
// window placed within it lies within the screen's device pixels: at a fractional scale its far
// edges give up what rounding could add.
QRect usableArea(const QScreen* screen);

// The frame margins of `window` in logical pixels, rounded up: its own once the window manager
// has drawn them, otherwise those of the last window that had a frame, otherwise none.
QMargins frameMargins(const QWidget* window);

// The frame that a window manager draws around every window from here on, in device pixels, in
// place of what the platform reports (the offscreen platform draws none): as under a window
// manager, a window's own frame is known once the window is on screen, and before that it counts
// as the last one drawn. nullopt gives the platform's back.
void assumeFrame(std::optional<QMargins> devicePixels);

// Moves `window` so that its frame's top-left is at `frameTopLeft`, whether or not the window
// manager has drawn its frame yet.
void moveFrameTo(QWidget* window, const QPoint& frameTopLeft);

// Brings the view of a window larger than its screen back to its form's top-left, as a page
// shown anew starts there; nothing for a window that fits.
void showTopLeft(QWidget* window);

// Watches every window of the application from here on: each one is fitted as it is shown, and
// again when the window manager's frame turns out larger than the one it was fitted for.
void install();

} // namespace WindowFit
