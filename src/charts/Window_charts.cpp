#include "charts/Window_charts.h"

#include "app/App.h"

QPointer<Window_charts> Window_charts::s_instance;

Window_charts::Window_charts(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Charts"));
    setAttribute(Qt::WA_DeleteOnClose);
    App::PopupChartsOpened = true;
}

Window_charts::~Window_charts()
{
    App::PopupChartsOpened = false;
    App::FrontWindow = 0;
}

Window_charts* Window_charts::instance()
{
    if (!s_instance)
        s_instance = new Window_charts;
    return s_instance;
}

Window_charts* Window_charts::existing()
{
    return s_instance.data();
}

void Window_charts::Reset(bool)
{
    show();
    raise();
}
