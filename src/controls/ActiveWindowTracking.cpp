#include "controls/ActiveWindowTracking.h"

#include <QWidget>

#include "app/App.h"
#include "app/Window_main.h"
#include "controls/SubToolbar.h"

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
    Window_main* main = Window_main::existing();
    if (main && main->SubBar)
        main->SubBar->repaint();
}

} // namespace ActiveWindowTracking
