// The built program under a real X server with a window manager (Xvfb and openbox), where what a
// frame changes can be seen: the frame comes when the window manager draws it, the window manager
// places and moves the windows, and the program's windows must still be whole on the screen.
// One X server with one window manager per screen serves every test of this program.
#include "MerTest.h"
#include "ProgramRun.h"
#include "WaitFor.h"

#include "database/DBShared.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "security/PasswordShared.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The X server's screens: the large one and the small one of the users' screens.
const QSize kScreens[] = {{1920, 1080}, {1280, 1024}};

// Xvfb on a display it chooses itself, and openbox on each of its screens, until the test
// program ends.
class Desktop
{
public:
    // The shared desktop, started by the first test that asks; null when it cannot be had (the
    // reason in `why`).
    static Desktop* get(QString* why)
    {
        static QString failure;
        if (!s_tried) {
            s_tried = true;
            auto made = std::make_unique<Desktop>();
            if (made->start(&failure))
                s_desktop = std::move(made);
        }
        if (!s_desktop && why)
            *why = failure;
        return s_desktop.get();
    }
    // Ends the X server and the window managers (as the test program ends, while its
    // application still runs).
    static void end() { s_desktop.reset(); }

    ~Desktop()
    {
        for (auto& wm : m_managers)
            stop(wm.get());
        stop(&m_server);
    }

    // The DISPLAY of screen `n`.
    QString display(int n) const { return QStringLiteral(":%1.%2").arg(m_display).arg(n); }

private:
    static void stop(QProcess* p)
    {
        if (p->state() == QProcess::NotRunning)
            return;
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished(5000);
        }
    }

    bool start(QString* why)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        if (xvfb.isEmpty() || openbox.isEmpty() || xprop.isEmpty()) {
            *why = QStringLiteral("Xvfb, openbox or xprop is not installed (scripts/install-deps installs them)");
            return false;
        }
        if (!m_home.isValid()) {
            *why = QStringLiteral("no temporary folder for the window manager");
            return false;
        }
        QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")};
        for (int n = 0; n < int(std::size(kScreens)); ++n)
            arguments << QStringLiteral("-screen") << QString::number(n)
                      << QStringLiteral("%1x%2x24").arg(kScreens[n].width()).arg(kScreens[n].height());
        m_server.setProgram(xvfb);
        m_server.setArguments(arguments);
        m_server.setStandardErrorFile(m_home.filePath(QStringLiteral("xvfb.log")));
        m_server.start();
        // The server writes the number of the display it took once it takes connections.
        QByteArray number;
        if (!QTest::qWaitFor(
                [&] {
                    number += m_server.readAllStandardOutput();
                    return number.contains('\n') || m_server.state() == QProcess::NotRunning;
                },
                WaitFor::LimitMs) ||
            !number.contains('\n')) {
            *why = QStringLiteral("Xvfb did not start: ") + lastLines(m_home.filePath(QStringLiteral("xvfb.log")));
            return false;
        }
        m_display = number.trimmed().toInt();
        for (int n = 0; n < int(std::size(kScreens)); ++n)
            if (!manage(n, openbox, xprop, why))
                return false;
        return true;
    }

    // Starts openbox on screen `n` and waits until it has taken the screen, which it shows by naming
    // itself on the root window. One that ends before that is started again, a few times; `why`
    // then holds what it wrote.
    bool manage(int n, const QString& openbox, const QString& xprop, QString* why)
    {
        const QString log = m_home.filePath(QStringLiteral("openbox%1.log").arg(n));
        for (int attempt = 0; attempt < 3; ++attempt) {
            auto wm = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), display(n));
            env.insert(QStringLiteral("HOME"), m_home.path()); // its settings and logs stay there
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
            env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
            wm->setProcessEnvironment(env);
            wm->setProgram(openbox);
            wm->setArguments({QStringLiteral("--sm-disable")});
            wm->setProcessChannelMode(QProcess::MergedChannels);
            wm->setStandardOutputFile(log, QIODevice::Append);
            wm->start();
            QProcess* started = wm.get();
            m_managers.push_back(std::move(wm));
            bool took = false;
            const auto managed = [&] {
                QProcess check;
                check.start(xprop, {QStringLiteral("-display"), display(n), QStringLiteral("-root"),
                                    QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                took = check.waitForFinished(WaitFor::LimitMs) && check.readAllStandardOutput().contains("window id");
                return took || started->state() == QProcess::NotRunning || m_server.state() == QProcess::NotRunning;
            };
            static_cast<void>(QTest::qWaitFor(managed, WaitFor::LimitMs)); // `took` and the states say why it ended
            if (took)
                return true;
            if (m_server.state() == QProcess::NotRunning) {
                *why = QStringLiteral("Xvfb ended before openbox took screen %1: ").arg(n) +
                       lastLines(m_home.filePath(QStringLiteral("xvfb.log")));
                return false;
            }
            if (started->state() != QProcess::NotRunning) {
                *why = QStringLiteral("openbox did not take screen %1: ").arg(n) + lastLines(log);
                return false;
            }
        }
        *why = QStringLiteral("openbox ended three times before it took screen %1: ").arg(n) + lastLines(log);
        return false;
    }

    static QString lastLines(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("(no log)");
        const QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.mid(std::max(0, int(lines.size()) - 10)).join(QLatin1Char('\n'));
    }

    static inline std::unique_ptr<Desktop> s_desktop;
    static inline bool s_tried = false;
    QTemporaryDir m_home;
    QProcess m_server;
    std::vector<std::unique_ptr<QProcess>> m_managers;
    int m_display = -1;
};

class DesktopEnd : public ::testing::Environment
{
public:
    void TearDown() override { Desktop::end(); }
};
const auto* const g_desktopEnd = ::testing::AddGlobalTestEnvironment(new DesktopEnd);

// A window as the driver noted it, in device pixels: its frame, its own rectangle, the frame of
// the window it belongs to and the free area of its screen.
struct Noted
{
    QRect frame;
    QRect client;
    QRect over;
    QRect area;
};

QRect rectOf(const QRegularExpressionMatch& m, int first)
{
    const auto n = [&](int i) { return m.captured(first + i).toInt(); };
    return {n(0), n(1), n(2), n(3)};
}

// Every note of a window of that class, in order.
std::vector<Noted> notes(const QStringList& log, const QString& className)
{
    static const QRegularExpression line(
        QStringLiteral("^window (\\S+) (-?\\d+),(-?\\d+) (\\d+)x(\\d+) client (-?\\d+),(-?\\d+) (\\d+)x(\\d+) "
                       "over (-?\\d+),(-?\\d+) (\\d+)x(\\d+) in (-?\\d+),(-?\\d+) (\\d+)x(\\d+) "));
    std::vector<Noted> found;
    for (const QString& entry : log) {
        const QRegularExpressionMatch m = line.match(entry);
        if (m.hasMatch() && m.captured(1) == className)
            found.push_back({rectOf(m, 2), rectOf(m, 6), rectOf(m, 10), rectOf(m, 14)});
    }
    return found;
}

// Centred over the window that asked: across to a few pixels, and down to its title bar's height
// (Qt centres the window within the asking window's own area, beneath its title bar).
bool centredOver(const QRect& window, const Noted& asker)
{
    const QPoint off = window.center() - asker.frame.center();
    const int title = asker.client.top() - asker.frame.top();
    return std::abs(off.x()) <= 4 && std::abs(off.y()) <= title + 4;
}

class WindowManagerTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        QString why;
        m_desktop = Desktop::get(&why);
        if (!m_desktop) {
            // Where the suite must prove it, a missing window manager fails; elsewhere the rows
            // are skipped with the reason.
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                FAIL() << why.toStdString();
            GTEST_SKIP() << why.toStdString();
        }
    }

    // The program on screen `screen` of the desktop, driven by `steps`; true when it did every
    // step and ended by itself with status 0.
    bool run(const QStringList& steps, int screen = 0)
    {
        m_program = std::make_unique<ProgramRun>(steps, home() + QStringLiteral("/driver.log"));
        m_program->setVariable(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_program->setVariable(QStringLiteral("DISPLAY"), m_desktop->display(screen));
        if (!m_program->start())
            return false;
        const bool done = m_program->waitForStep(steps.last(), WaitFor::LimitMs);
        return m_program->waitForEnd(done ? WaitFor::LimitMs : 1) && done && m_program->endedNormally();
    }
    std::vector<Noted> noted(const QString& className) const { return notes(m_program->driverLog(), className); }
    std::string report() const { return m_program ? m_program->report().toStdString() : std::string(); }

    // A password, and a question for its recovery, in the diary the program opens.
    void protectDiary()
    {
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        MerSettings* settings = GlobalFunctions::db->Setting.get();
        ASSERT_TRUE(settings);
        settings->PwQuestion = QStringLiteral("First pet?");
        settings->PwAnswer = PasswordShared::HashAnswer(QStringLiteral("Rex"));
        ASSERT_TRUE(DBShared::SaveObject(GlobalFunctions::db.get(), settings, QString(), true, true));
        GlobalFunctions::db.reset();
        ASSERT_TRUE(PasswordShared::SavePassword(QStringLiteral("Open Sesame")));
    }

    Desktop* m_desktop = nullptr;
    std::unique_ptr<ProgramRun> m_program;
};

// The first prompt of a start, framed by the window manager only once it is on screen: the
// recovery opened by a click and by Tab and Space grows the prompt to its full height, with the
// answer field taking the keyboard, and closed it is back to its own height; each state keeps
// its size.
TEST_F(WindowManagerTest, ThePasswordPromptHasItsSizeInEachStateFromItsFirstOpening)
{
    ASSERT_NO_FATAL_FAILURE(protectDiary());
    const struct
    {
        const char* name;
        QStringList open;
        QStringList close;
    } ways[] = {
        {"a click", {"tap:DisclosureTriangle1"}, {"tap:DisclosureTriangle1"}},
        {"Tab and Space",
         {"key:Tab", "key:Tab", "key:Tab", "focus:DisclosureTriangle1", "key:Space"},
         {"key:Backtab", "focus:DisclosureTriangle1", "key:Space"}},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const QStringList steps =
            QStringList{"past-notice:Window_password", "fixed:Window_password", "settled:Window_password", "windows"} +
            way.open +
            QStringList{"visible:EdfAnswer", "focus:EdfAnswer", "fixed:Window_password", "settled:Window_password",
                        "windows"} +
            way.close + QStringList{"fixed:Window_password", "settled:Window_password", "windows", "escape"};
        // Cancel ends the program, as the prompt at the start does.
        EXPECT_TRUE(run(steps)) << report();
        const std::vector<Noted> prompt = noted("Window_password");
        ASSERT_EQ(prompt.size(), 3u) << report();
        EXPECT_EQ(prompt[0].client.size(), QSize(380, 152)) << report();
        EXPECT_EQ(prompt[1].client.size(), QSize(380, 337)) << report();
        EXPECT_EQ(prompt[2].client.size(), QSize(380, 152)) << report();
        for (const Noted& n : prompt)
            EXPECT_TRUE(n.area.contains(n.frame)) << report();
        // Framed by now (the first note may come before the window manager has drawn the frame).
        EXPECT_GT(prompt[2].frame.height(), prompt[2].client.height()) << "no frame: " << report();
    }
}

// Where the window manager has moved the main window, each corner of the screen in turn, a
// dialog (Set Password) comes centred over it and a box over the dialog that asked, each whole on
// the screen.
TEST_F(WindowManagerTest, ADialogAndABoxComeOverTheMovedWindowThatAsked)
{
    for (const char* corner : {"0:0", "right:bottom", "right:0", "0:bottom"}) {
        SCOPED_TRACE(corner);
        // OK on an empty Set Password asks for the password in a box.
        EXPECT_TRUE(run({"main", QStringLiteral("move:") + corner, "windows", "later:action:FilePassword",
                         "framed:Window_setpass", "settled:Window_setpass", "windows", "later:tap:OKButton",
                         "window:QMessageBox", "settled:QMessageBox", "windows", "answered:Window_setpass", "escape",
                         "action:FileQuit"}))
            << report();
        const std::vector<Noted> main = noted("Window_main");
        const std::vector<Noted> dialog = noted("Window_setpass");
        const std::vector<Noted> box = noted("QMessageBox");
        ASSERT_TRUE(!main.empty() && dialog.size() == 2 && box.size() == 1) << report();
        EXPECT_TRUE(main[0].area.contains(main[0].frame)) << report();
        EXPECT_TRUE(dialog[0].area.contains(dialog[0].frame)) << report();
        EXPECT_EQ(dialog[0].over, main[0].frame) << report();
        EXPECT_TRUE(centredOver(dialog[0].frame, main[0])) << report();
        // The box as it is on screen, whether or not Qt has been told of its frame yet.
        EXPECT_TRUE(box[0].area.contains(box[0].client)) << report();
        EXPECT_EQ(box[0].over, dialog[1].frame) << report();
        EXPECT_TRUE(centredOver(box[0].client, dialog[1])) << report();
    }
}

// The charts alert comes lower by as much as the charts window lies below the screen's top: with
// the main window at the bottom right of a large and of a small screen the charts window sits low,
// and the alert still comes whole on the screen, as near that place as the screen allows.
TEST_F(WindowManagerTest, TheChartsAlertStaysOnTheScreenWhenTheChartsWindowSitsLow)
{
    for (int screen = 0; screen < int(std::size(kScreens)); ++screen) {
        SCOPED_TRACE(screen);
        // A day to chart, then the charts from the moved main window.
        EXPECT_TRUE(run({"main", "type:EditField1:7", "move:right:bottom", "action:ViewCharts", "window:Window_alert",
                         "settled:Window_alert", "windows", "escape", "action:FileQuit"},
                        screen))
            << report();
        const std::vector<Noted> charts = noted("Window_charts");
        const std::vector<Noted> alert = noted("Window_alert");
        ASSERT_TRUE(charts.size() == 1 && alert.size() == 1) << report();
        EXPECT_EQ(alert[0].area.size(), kScreens[screen]);
        // As it is on screen, whether or not Qt has been told of its frame yet.
        EXPECT_TRUE(alert[0].area.contains(alert[0].client)) << report();
        // Lower than centred over the charts window, so far as the screen lets it: at its bottom
        // (placed before its own frame is drawn, by the charts window's, which is a few pixels
        // higher at the bottom, for the edge by which that window can be resized).
        EXPECT_GT(alert[0].client.center().y(), charts[0].frame.center().y()) << report();
        EXPECT_GE(alert[0].client.bottom(), alert[0].area.bottom() - 8) << report();
        EXPECT_LE(std::abs(alert[0].client.center().x() - charts[0].frame.center().x()), 4) << report();
    }
}

// The Isolate page's bar between the criteria and the results, dragged with the mouse in the
// framed window: up, the criteria give the results what they lose, and back down, both are as they
// were.
TEST_F(WindowManagerTest, TheIsolateSplitterResizesTheCriteriaAndTheResultsBothWays)
{
    for (int screen = 0; screen < int(std::size(kScreens)); ++screen) {
        SCOPED_TRACE(screen);
        const QStringList lists{"geometry:QueryList", "geometry:ResultList"};
        EXPECT_TRUE(run(QStringList{"main", "action:ViewIsolate", "visible:QuerySplitter"} + lists +
                            QStringList{"drag-by:QuerySplitter:-40"} + lists + QStringList{"drag-by:QuerySplitter:40"} +
                            lists + QStringList{"action:FileQuit"},
                        screen))
            << report();
        const auto places = [this](const QString& name) {
            static const QRegularExpression line(QStringLiteral("^control (\\S+) (-?\\d+),(-?\\d+) (\\d+)x(\\d+)$"));
            std::vector<QRect> found;
            for (const QString& entry : m_program->driverLog())
                if (const QRegularExpressionMatch m = line.match(entry); m.hasMatch() && m.captured(1) == name)
                    found.push_back(rectOf(m, 2));
            return found;
        };
        const std::vector<QRect> criteria = places("QueryList");
        const std::vector<QRect> results = places("ResultList");
        ASSERT_TRUE(criteria.size() == 3 && results.size() == 3) << report();
        EXPECT_EQ(criteria[1].height(), criteria[0].height() - 40) << report();
        EXPECT_EQ(results[1].top(), results[0].top() - 40) << report();
        EXPECT_EQ(results[1].bottom(), results[0].bottom()) << report();
        EXPECT_EQ(criteria[2], criteria[0]) << report();
        EXPECT_EQ(results[2], results[0]) << report();
    }
}

} // namespace
