#include "preferences/Window_preferences.h"

#include "platform/Dialogs.h"

Window_preferences::Window_preferences(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Preferences"));
}

void Window_preferences::ShowModalWithin(QWidget* parent)
{
    Dialogs::execWindow<Window_preferences>(QStringLiteral("Window_preferences"), QStringLiteral("Preferences"), parent);
}
