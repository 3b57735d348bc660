#pragma once

#include <QList>
#include <QStringList>

class QWidget;

// The keyboard's walk through a window's controls: Tab (or Shift+Tab) pressed through the window
// system on the window that has the focus widget, as a user presses it, noting after each press
// which control took the focus.
namespace TabWalk {

struct Control
{
    const char* name;
    QWidget* widget;
};

// Gives `from` the focus, then presses the key `presses` times, each time waiting until the focus
// has left the widget that held it (a web viewer's page hands it on after its own turn). Returns
// the controls that held the focus in turn, each as the name of the first of `controls` that is or
// holds the focus widget, else as "<" + the focus widget's class + ">" ("<none>" without one).
QStringList walk(const QList<Control>& controls, QWidget* from, int presses, bool forward = true);

// The names of `controls` from the second on, then the first again: a walk that reaches every
// control once, in order, and comes round.
QStringList round(const QList<Control>& controls);

} // namespace TabWalk
