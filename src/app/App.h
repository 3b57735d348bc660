#pragma once

#include <QApplication>
#include <QPointer>

// The application object of the diary program.
class App : public QApplication
{
    Q_OBJECT
public:
    App(int& argc, char** argv);

    // The running application object, or nullptr when the QApplication is not an App (tests).
    static App* instance();

    // True while the main window is open.
    static bool MainWindowLoaded;
    // True while a question is shown as a sheet on the loaded main window.
    static bool ActiveChangeException;
    // The window recorded as active that is not a sheet (a sheet records its parent).
    static QPointer<QWidget> ActivedNoSheetWindow;
};
