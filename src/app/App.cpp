#include "app/App.h"

bool App::MainWindowLoaded = false;
bool App::ActiveChangeException = false;
QPointer<QWidget> App::ActivedNoSheetWindow;

App::App(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Merrowin"));
    setOrganizationName(QStringLiteral("Merrowin"));
    setApplicationVersion(QStringLiteral(MERROWIN_VERSION));
}

App* App::instance()
{
    return qobject_cast<App*>(QCoreApplication::instance());
}
