#include <QApplication>
#include <gtest/gtest.h>

#include "app/App.h"
#include "platform/Dialogs.h"

int main(int argc, char** argv)
{
    // Headless: windows are created on the offscreen platform. The web engine is prepared as
    // the program prepares it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // With a display at hand (a desktop, xvfb-run) the offscreen platform would open it for
    // OpenGL, and the GL driver's threads would start with the application: the tests and the
    // programs they start run alike with or without one. (The fork-based tests need a process
    // of one thread.)
    qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");
    App::PrepareWebEngine();
    // No test reaches the maker's update server: the start-up's update check (and the program run
    // by a test) asks a closed port of this machine instead, unless a test starts a stand-in.
    qputenv("MERROWIN_UPDATE_SERVER", "https://127.0.0.1:9");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Merrowin"));
    // No test may ever block on a real dialog: a default answerer is always installed.
    Dialogs::Answerer fallback;
    Dialogs::setAnswerer(&fallback);
    const int rc = RUN_ALL_TESTS();
    Dialogs::setAnswerer(nullptr);
    return rc;
}
