#include "app/App.h"
#include "app/ShowMainWindow.h"
#include "platform/Dialogs.h"
#include "platform/ResourceFolder.h"

#include <QDir>

int main(int argc, char** argv)
{
    App app(argc, argv);
    if (!QDir(ResourceFolder::path()).exists()) {
        Dialogs::message(QStringLiteral("The resources folder of Merrowin is missing."), ResourceFolder::path(),
                         nullptr, Dialogs::Icon::Stop, QStringLiteral("Merrowin"));
    }
    if (!GlobalFunctions::ShowMainWindow())
        return 0;
    return app.exec();
}
