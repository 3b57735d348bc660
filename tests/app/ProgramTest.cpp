// The built program as the user starts it: nothing in its environment prepares the web engine.
#include "MerTest.h"
#include "ProgramRun.h"
#include <QRegularExpression>

#include "app/App.h"
#include "platform/SysLog.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <optional>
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

// The web engine (and the Quick, Qml and Positioning libraries it pulls in) loads only when a web
// view is first made, libcurl (and the libraries that come with it alone) at the first transfer,
// and no image-format plug-in is loaded for the pictures of the start.
TEST_F(ProgramTest, StartsWithoutTheWebEngineTheNetworkLibraryOrAnImagePlugIn)
{
    ProgramRun program({}, home() + "/driver.log");
    program.setVariable("MERROWIN_QUIT_WHEN_SHOWN", "1");
    program.setVariable("LD_DEBUG", "files");
    program.setVariable("LD_DEBUG_OUTPUT", home() + "/loaded");
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.waitForEnd()) << program.report().toStdString();
    EXPECT_TRUE(program.endedNormally()) << program.report().toStdString();
    QStringList loaded; // the loader's lines of this program and of any it started
    for (const QFileInfo& file : QDir(home()).entryInfoList({"loaded.*"}, QDir::Files)) {
        QFile f(file.absoluteFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        loaded += QString::fromLocal8Bit(f.readAll()).split('\n').filter("file=");
    }
    ASSERT_FALSE(loaded.filter("libQt6Widgets.so").isEmpty()) << "the loader's log was not read";
    for (const char* library : {"libQt6WebEngine", "libQt6Quick", "libQt6Qml", "libQt6Positioning", "/imageformats/",
                                "libcurl.so", "libnghttp2.so", "libssh2.so", "librtmp.so", "libldap-", "liblber-",
                                "libsasl2.so", "libpsl.so", "libidn2.so", "libgnutls.so"})
        EXPECT_EQ(loaded.filter(library), QStringList()) << library;
}

// The launcher's lock and the diary's check are begun on threads of their own before the
// application object exists. After a kill the lock is stale and is read through Qt's file classes;
// with that work made to end before the application object is made, the program's own thread is
// still Qt's main thread: Qt does not complain, and application-wide event filters (on which Qt's
// drag and drop and tool tips rely) see the main window's events.
TEST_F(ProgramTest, TheStartsThreadsLeaveQtsMainThreadToTheProgram)
{
    {
        ProgramRun killed({"main", "stay"}, home() + "/killed.log");
        ASSERT_TRUE(killed.start());
        ASSERT_TRUE(killed.waitForStep("main")) << killed.report().toStdString();
        killed.sendSignal(SIGKILL);
        ASSERT_TRUE(killed.waitForEnd());
    }
    ASSERT_TRUE(QFileInfo::exists(supportPath() + "/MerrowinLauncher"));

    ProgramRun program({"main", "filtered:Show", "action:FileQuit"}, home() + "/driver.log");
    program.setVariable("MERROWIN_HOLD_AHEAD", "1");
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(program.waitForStep("filtered:Show")) << program.report().toStdString();
    ASSERT_TRUE(program.waitForEnd()) << program.report().toStdString();
    EXPECT_TRUE(program.endedNormally()) << program.report().toStdString();
    EXPECT_FALSE(program.report().contains("not created in the main() thread")) << program.report().toStdString();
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

// A window as the driver noted it: its frame, the frame of the window it belongs to and the free
// area of the screen, and how far its content scrolls (-1: it does not).
struct NotedWindow
{
    QRect frame;
    QRect over;
    QRect area;
    QPoint scroll;
};

std::optional<NotedWindow> noted(const QStringList& log, const QString& className)
{
    static const QRegularExpression line(QStringLiteral(
        "^window (\\S+) (-?\\d+),(-?\\d+) (\\d+)x(\\d+) client \\S+ \\S+ over (-?\\d+),(-?\\d+) (\\d+)x(\\d+) "
        "in (-?\\d+),(-?\\d+) (\\d+)x(\\d+) scroll (-?\\d+),(-?\\d+)"));
    std::optional<NotedWindow> found;
    for (const QString& entry : log) {
        const QRegularExpressionMatch m = line.match(entry);
        if (!m.hasMatch() || m.captured(1) != className)
            continue;
        const auto n = [&](int i) { return m.captured(i).toInt(); };
        found = NotedWindow{
            {n(2), n(3), n(4), n(5)}, {n(6), n(7), n(8), n(9)}, {n(10), n(11), n(12), n(13)}, {n(14), n(15)}};
    }
    return found;
}

// Started on a small screen (800 × 600), the program fits its own windows: the main window opens
// within the screen, frame included, and its content scrolls; Set Password, opened from the File
// menu, comes centred over it.
TEST_F(ProgramTest, ItsWindowsFitASmallScreenFromTheStart)
{
    const QJsonObject screen{{"name", "small"}, {"x", 0},           {"y", 0},  {"width", 800},
                             {"height", 600},   {"logicalDpi", 96}, {"dpr", 1}};
    QFile config(home() + "/screen.json");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}}).toJson());
    config.close();
    ProgramRun program({"main", "windows", "later:action:FilePassword", "window:Window_setpass", "windows", "escape",
                        "action:FileQuit"},
                       home() + "/driver.log");
    program.setVariable("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(program.waitForStep("action:FileQuit")) << program.report().toStdString();
    ASSERT_TRUE(program.waitForEnd()) << program.report().toStdString();

    const std::optional<NotedWindow> main = noted(program.driverLog(), "Window_main");
    ASSERT_TRUE(main) << program.report().toStdString();
    EXPECT_EQ(main->area, QRect(0, 0, 800, 600));
    EXPECT_TRUE(main->area.contains(main->frame)) << program.report().toStdString();
    EXPECT_GT(main->scroll.y(), 0) << program.report().toStdString();
    const std::optional<NotedWindow> password = noted(program.driverLog(), "Window_setpass");
    ASSERT_TRUE(password) << program.report().toStdString();
    EXPECT_EQ(password->over, main->frame);
    EXPECT_LE((password->frame.center() - main->frame.center()).manhattanLength(), 4) << program.report().toStdString();
}

} // namespace
