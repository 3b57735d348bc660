// The built program as the user starts it: nothing in its environment prepares the web engine.
#include "MerTest.h"
#include "ProgramRun.h"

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

} // namespace
