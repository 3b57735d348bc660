#pragma once

#include <QEvent>
#include <QWidget>

// What every window other than the main window does when it becomes active or stops being
// active: keep App::ActivedNoSheetWindow up to date and have the main window's sub-toolbar
// redraw its active or inactive look.
namespace ActiveWindowTracking {

// Records `window` (for a sheet: the window it is attached to) as the active window.
void activated(QWidget* window);
// Clears the record when it still names `window`.
void deactivated(QWidget* window);
// Redraws the main window's sub-toolbar at once, when the main window is loaded.
void redrawSubBar();

// For a window's change event: runs `activate` when the event reports that `window` became the
// active window, `deactivate` when it stopped being it, and nothing for any other change.
template <typename Activate, typename Deactivate>
void follow(const QWidget* window, const QEvent* event, Activate activate, Deactivate deactivate)
{
    if (event->type() != QEvent::ActivationChange)
        return;
    if (window->isActiveWindow())
        activate();
    else
        deactivate();
}

} // namespace ActiveWindowTracking
