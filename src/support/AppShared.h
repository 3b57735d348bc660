#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>

#include "platform/Date.h"

class QAction;

// What the controls and the support functions know of the running program, kept below the
// application so that they need not reach up into it: the flags that the windows set, the main
// window, and the notices that controls raise where the main window acts. The application and
// its main window set the flags and connect to the notices.
namespace AppShared {

// True while a modal dialog or sheet raised over the main window is up.
extern bool ActiveChangeException;
// The window activated last among the windows that record themselves.
extern QPointer<QWidget> ActivedNoSheetWindow;
// True while the program is the active application.
extern bool IsActive;
// True while the main window is open.
extern bool MainWindowLoaded;
// True while the main window's close saves what is open: the run is ending (the Quit command, a
// signal, the session's end), and a notice then goes to the system log, where it keeps nobody
// waiting.
extern std::atomic<bool> EndingRun;

// The main window, from its construction on.
extern QPointer<QWidget> MainWindow;
// The object whose children are the main menu bar's items, each named after its item.
extern QPointer<QObject> MainMenuItems;
// The day the main window shows; unset while there is no main window.
extern std::function<Date()> ShownDay;

// The main menu bar's item of that name while the main window is open; nullptr otherwise.
QAction* MainMenuItem(const QString& name);

// The notices, raised synchronously on the event loop.
class Notices : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // The main window's sub-toolbar is to redraw its active or inactive look at once.
    void RedrawSubBar();
    // The sample days were removed from the diary: the main window reloads what it shows.
    void DemoDataRemoved();
};

Notices* notices();

} // namespace AppShared
