#include "app/App.h"
#include "app/Window_main.h"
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
    auto* window = new Window_main;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return app.exec();
}
