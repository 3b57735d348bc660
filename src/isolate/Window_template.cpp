#include "isolate/Window_template.h"

#include "platform/Dialogs.h"

Window_template::Window_template(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Template"));
}

void Window_template::ShowSheet(QWidget* parent)
{
    Dialogs::execWindow<Window_template>(QStringLiteral("Window_template"), QStringLiteral("Template"), parent);
}
