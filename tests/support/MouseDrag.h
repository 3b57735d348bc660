#pragma once

#include <QPoint>

class QAbstractItemView;

// Qt's own drag, worked with the mouse as the user works it: the view starts its QDrag from the
// mouse moves, the platform's drag loop delivers the drop, and whatever the view does when its
// drag ends happens as it does for the user. The offscreen platform ends every drag at once and
// drops nothing, so a test of a drag runs on the minimal platform, which has no screen either
// and whose drag is Qt's own loop fed by the mouse events.
namespace MouseDrag {

// True where a drag delivers its drop.
bool Delivers();

// Runs the current test once more in a child process of this test program on the minimal
// platform, and fails the current test when the child fails (its output in the message).
void RunCurrentTestWhereDelivered();

// Presses the left button at `from` in the view's viewport and moves until the view starts its
// drag; inside the drag's loop the pointer moves to `to` and the button is released there. True
// when the view started a drag and its loop took the release.
bool Drag(QAbstractItemView* view, const QPoint& from, const QPoint& to);

} // namespace MouseDrag
