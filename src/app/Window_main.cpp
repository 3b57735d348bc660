#include "app/Window_main.h"

#include "app/App.h"

QPointer<Window_main> Window_main::s_instance;

Window_main::Window_main(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Merrowin"));
    resize(900, 640);
    s_instance = this;
    App::MainWindowLoaded = true;
}

Window_main::~Window_main()
{
    if (s_instance == this)
        App::MainWindowLoaded = false;
}

Window_main* Window_main::instance()
{
    return s_instance.data();
}
