#include <QApplication>
#include <gtest/gtest.h>

#include "platform/Dialogs.h"

int main(int argc, char** argv)
{
    // Headless: windows are created on the offscreen platform; web views need no sandbox (root).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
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
