#include "preferences/Window_install.h"

#include <QApplication>

Window_install::Window_install(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Install"));
    setAttribute(Qt::WA_DeleteOnClose);
}

void Window_install::CloseAll()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* install = qobject_cast<Window_install*>(w))
            install->close();
}
