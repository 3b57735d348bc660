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
    App::PrepareWebEngine();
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
