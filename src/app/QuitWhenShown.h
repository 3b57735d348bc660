#pragma once

class QWidget;

// For timing the start-up from outside: with MERROWIN_QUIT_WHEN_SHOWN=1 in the environment a
// program closes its main window as soon as that window has been exposed and painted once,
// which ends the run the way the user's closing it would. Such a start-up skips the splash
// window that now and then comes before the main window.
namespace QuitWhenShown {

// True when the environment asks for it.
bool requested();
// Closes `window`, which has just been shown, once it is on screen and painted; does nothing
// unless requested().
void arm(QWidget* window);

} // namespace QuitWhenShown
