/*
 * Keeps AppShared::ActivedNoSheetWindow pointing at the window that counts as active, and has the
 * sub-toolbar redrawn when that may have changed. Windows report through activated and
 * deactivated, while install hooks the application's own state and focus signals. When focus goes
 * to a modal window raised over the main window, the main window is recorded instead, so it keeps
 * its active look.
 */
#include "controls/ActiveWindowTracking.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "support/AppShared.h"

namespace ActiveWindowTracking {

namespace {

const char* const kTrackerName = "ActiveWindowTracking";

// The widget window that a focus window belongs to.
QWidget* widgetOf(QWindow* window)
{
    if (!window)
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}

// Whether `w` is a sheet or a modal dialog raised over the main window.
bool isModalOverMain(const QWidget* w, const QWidget* main)
{
    if (!w || !main || w == main || !w->isModal())
        return false;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p->window() == main)
            return true;
    return false;
}

void focusWindowChanged(QWindow* focused)
{
    QWidget* main = AppShared::MainWindow.data();
    if (!isModalOverMain(widgetOf(focused), main))
        return;
    AppShared::ActivedNoSheetWindow = main;
    redrawSubBar();
}

} // namespace

void activated(QWidget* window)
{
    AppShared::ActivedNoSheetWindow = window;
    redrawSubBar();
}

void deactivated(QWidget* window)
{
    // Another window may have been recorded before this one reports; its record must survive.
    if (AppShared::ActivedNoSheetWindow == window)
        AppShared::ActivedNoSheetWindow = nullptr;
    redrawSubBar();
}

void redrawSubBar()
{
    if (AppShared::MainWindowLoaded)
        Q_EMIT AppShared::notices()->RedrawSubBar();
}

void install(const std::function<void()>& activate, const std::function<void()>& deactivate)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // The named child object marks the application as already tracked, so a second call connects
    // nothing.
    if (!app || app->findChild<QObject*>(QLatin1String(kTrackerName), Qt::FindDirectChildrenOnly))
        return;
    auto* tracker = new QObject(app);
    tracker->setObjectName(QLatin1String(kTrackerName));
    QObject::connect(app, &QGuiApplication::applicationStateChanged, tracker,
                     [activate, deactivate](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             activate();
                         else if (AppShared::IsActive)
                             deactivate();
                     });
    QObject::connect(app, &QGuiApplication::focusWindowChanged, tracker, &focusWindowChanged);
    // The application may have become active before the signal was connected, and that change
    // would otherwise be missed.
    if (app->applicationState() == Qt::ApplicationActive)
        activate();
}

} // namespace ActiveWindowTracking
