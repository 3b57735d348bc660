/*
 * Steps from a widget to its window, then through a main window's central widget and any filled
 * scroll area there, to the content itself.
 */
#include "platform/WindowForm.h"

#include <QMainWindow>
#include <QScrollArea>

namespace WindowForm {

QWidget* of(const QWidget* widget)
{
    QWidget* window = widget->window();
    auto* main = qobject_cast<QMainWindow*>(window);
    if (!main || !main->centralWidget())
        return window;
    QWidget* central = main->centralWidget();
    if (auto* scroll = qobject_cast<QScrollArea*>(central); scroll && scroll->widget())
        return scroll->widget();
    return central;
}

} // namespace WindowForm
