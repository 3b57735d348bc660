#include "app/App.h"
#include "app/StartupWarmup.h"

#include <QTimer>

int main(int argc, char** argv)
{
    App::PrepareWebEngine();
    StartupWarmup::begin();
    // The check of the diary file runs while the application and its window are made.
    App::LockAhead();
    App app(argc, argv);
    // The start-up runs once the event loop runs; a second copy ends at once with status 0.
    QTimer::singleShot(0, &app, [] {
        if (!App::Event_Open())
            QCoreApplication::exit(0);
    });
    return app.exec();
}
