// The start-up baseline: a Qt program that shows an empty main window and, with
// MERROWIN_QUIT_WHEN_SHOWN=1, quits as soon as that window is on screen, exactly as Merrowin
// does. It is linked against the same Qt libraries as Merrowin, so loading them costs it the same.
#include "app/QuitWhenShown.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Empty"));
    window.resize(950, 600);
    window.show();
    QuitWhenShown::arm(&window);
    return app.exec();
}
