/*
 * Holds the shared flags and window pointers with their starting values, and finds main menu items
 * by name.
 */
#include "support/AppShared.h"

#include <QAction>

namespace AppShared {

bool ActiveChangeException = false;
QPointer<QWidget> ActivedNoSheetWindow;
bool IsActive = false;
bool MainWindowLoaded = false;
std::atomic<bool> EndingRun{false};
QPointer<QWidget> MainWindow;
QPointer<QObject> MainMenuItems;
std::function<Date()> ShownDay;

QAction* MainMenuItem(const QString& name)
{
    if (!MainWindowLoaded || !MainMenuItems)
        return nullptr;
    return MainMenuItems->findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

Notices* notices()
{
    // Created on first use and never deleted here, so the pointer stays valid.
    static Notices* board = new Notices;
    return board;
}

} // namespace AppShared
