#include "controls/ActiveWindowTracking.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "app/App.h"
#include "app/Window_main.h"
#include "controls/SubToolbar.h"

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
    Window_main* main = Window_main::instance();
    if (!isModalOverMain(widgetOf(focused), main))
        return;
    App::ActivedNoSheetWindow = main;
    redrawSubBar();
}

} // namespace

void activated(QWidget* window)
{
    App::ActivedNoSheetWindow = window;
    redrawSubBar();
}

void deactivated(QWidget* window)
{
    if (App::ActivedNoSheetWindow == window)
        App::ActivedNoSheetWindow = nullptr;
    redrawSubBar();
}

void redrawSubBar()
{
    if (!App::MainWindowLoaded)
        return;
    Window_main* main = Window_main::existing();
    if (main && main->SubBar)
        main->SubBar->repaint();
}

void install()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || app->findChild<QObject*>(QLatin1String(kTrackerName), Qt::FindDirectChildrenOnly))
        return;
    auto* tracker = new QObject(app);
    tracker->setObjectName(QLatin1String(kTrackerName));
    QObject::connect(app, &QGuiApplication::applicationStateChanged, tracker, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            App::Event_Activate();
        else if (App::IsActive)
            App::Event_Deactivate();
    });
    QObject::connect(app, &QGuiApplication::focusWindowChanged, tracker, &focusWindowChanged);
    if (app->applicationState() == Qt::ApplicationActive)
        App::Event_Activate();
}

} // namespace ActiveWindowTracking
