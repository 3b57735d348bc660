#include "controls/ActiveWindowTracking.h"

#include <QWidget>

#include "app/App.h"
#include "app/Window_main.h"

namespace ActiveWindowTracking {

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
    Window_main* main = Window_main::instance();
    if (!main)
        return;
    if (QWidget* bar = main->findChild<QWidget*>(QStringLiteral("SubBar")))
        bar->repaint();
}

} // namespace ActiveWindowTracking
