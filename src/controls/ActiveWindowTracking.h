#pragma once

#include <QEvent>
#include <QWidget>
#include <functional>

// What every window other than the main window does when it becomes active or stops being
// active: keep AppShared::ActivedNoSheetWindow up to date and have the main window's sub-toolbar
// redraw its active or inactive look.
namespace ActiveWindowTracking {

// Records `window` (for a sheet: the window it is attached to) as the active window.
void activated(QWidget* window);
// Clears the record when it still names `window`.
void deactivated(QWidget* window);
// Redraws the main window's sub-toolbar at once, when the main window is loaded (through the
// notice AppShared::Notices::RedrawSubBar).
void redrawSubBar();

// Follows the application as a whole, once per application object: its activation (runs
// `activate`; `deactivate` when it stops being active while AppShared::IsActive), and the modal
// dialogs and sheets raised over the main window, which record the main window as the active
// one while they are up.
void install(const std::function<void()>& activate, const std::function<void()>& deactivate);

// For a window's change event (or a control's event): runs `activate` when the event reports
// that `widget`'s window became the active window, `deactivate` when it stopped being it, and
// nothing for any other event. A window learns it from its ActivationChange; a control inside
// a window from the WindowActivate and WindowDeactivate that its window passes on.
template <typename Activate, typename Deactivate>
void follow(const QWidget* widget, const QEvent* event, Activate activate, Deactivate deactivate)
{
    if (widget->isWindow()) {
        if (event->type() != QEvent::ActivationChange)
            return;
        if (widget->isActiveWindow())
            activate();
        else
            deactivate();
        return;
    }
    if (event->type() == QEvent::WindowActivate)
        activate();
    else if (event->type() == QEvent::WindowDeactivate)
        deactivate();
}

} // namespace ActiveWindowTracking
