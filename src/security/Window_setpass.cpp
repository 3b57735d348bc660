#include "security/Window_setpass.h"

#include "platform/Dialogs.h"

Window_setpass::Window_setpass(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Set Password"));
}

void Window_setpass::ShowModalWithin(QWidget* parent)
{
    Dialogs::execWindow<Window_setpass>(QStringLiteral("Window_setpass"), QStringLiteral("Set Password"), parent);
}
