// The built program as the user starts it: nothing in its environment prepares the web engine.
#include <QRegularExpression>
#include "MerTest.h"
#include "ProgramRun.h"

#include "app/App.h"
#include "platform/SysLog.h"

#include <unistd.h>

namespace {

using ProgramTest = MerTest;

TEST_F(ProgramTest, ReportAndChartsShowTheirPagesAndTheProgramRunsOn)
{
    ProgramRun program(
        {"main", "type:EditField1:7", "action:ViewReport", "web", "action:ViewCharts", "web", "action:FileQuit"},
        home() + "/driver.log");
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(program.waitForStep("action:FileQuit")) << program.report().toStdString();
    ASSERT_TRUE(program.waitForEnd()) << program.report().toStdString();
    EXPECT_TRUE(program.endedNormally()) << program.report().toStdString();
    const QStringList pages = program.driverLog().filter(QRegularExpression("^web "));
    EXPECT_FALSE(pages.filter("/MerrowinReport.html").isEmpty()) << program.report().toStdString();
    EXPECT_FALSE(pages.filter("/Charts/popcharts.html").isEmpty()) << program.report().toStdString();
}

TEST_F(ProgramTest, TheSandboxIsTurnedOffOnlyForRootAndTheLogSaysSo)
{
    const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    QStringList log;
    SysLog::setObserver([&log](int, const QString& text) { log << text; });
    App::PrepareWebEngine();
    SysLog::setObserver(nullptr);
    const bool root = ::geteuid() == 0;
    EXPECT_EQ(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), root);
    EXPECT_EQ(log,
              root ? QStringList{"Merrowin runs as root: the sandbox of its web views is turned off."} : QStringList());
    if (saved.isEmpty())
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    else
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
}

} // namespace
