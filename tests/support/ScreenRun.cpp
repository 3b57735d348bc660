/*
 * Starts the running test program once more, filtered to the current test, on an offscreen screen
 * described by a JSON file. The child's environment carries a marker that onOwnScreen reads, so
 * the same test body can tell which of the two programs it is in. A test must ask onOwnScreen
 * before it calls runOnScreen, or each child would start another.
 */
#include "ScreenRun.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace ScreenRun {

namespace {
const char* const kVariable = "MERROWIN_OWN_SCREEN";
}

bool onOwnScreen()
{
    return !qEnvironmentVariableIsEmpty(kVariable);
}

void runOnScreen(const QString& folder, const QSize& pixels, double scale, bool platformFrames,
                 const QStringList& variables)
{
    const QString config = folder + QStringLiteral("/screen.json");
    const QJsonObject screen{
        {"name", "own"},    {"x", 0},  {"y", 0}, {"width", pixels.width()}, {"height", pixels.height()},
        {"logicalDpi", 96}, {"dpr", 1}};
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}, {"windowFrameMargins", platformFrames}}).toJson());
    // Closed before the child starts, so that the whole description is on disk when its platform
    // reads it.
    f.close();

    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromLatin1(test->test_suite_name()) + QLatin1Char('.') + test->name();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    // Set last, so these win over the settings above. Only the first '=' divides: "A=b=c" sets A
    // to "b=c".
    for (const QString& variable : variables)
        env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
    ASSERT_TRUE(child.waitForFinished(240000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A filter that matches no test also exits with 0, so the exit code alone would not show that
    // the test ran.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace ScreenRun
