// A window manager of the test's own, on an X server of its own, that frames a window in two
// steps and tells the program of a move between them, as a busy window manager may: the window
// already lies within its new frame, which is one pixel large until the second step sizes it.
// What the program reads of the window's frame then is not the frame that is drawn at the end.
#include "MerTest.h"
#include "ProgramRun.h"
#include "WaitFor.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// The frame the stand-in draws: a title bar above, a pixel on the other sides.
constexpr int kFrameSide = 1;
constexpr int kFrameTitle = 20;

// Xvfb on a display it chooses itself, with one screen and no window manager.
class BareXServer
{
public:
    ~BareXServer()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    // The display, or nullopt (the reason in `why`).
    std::optional<QString> start(QString* why)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty() || !m_logs.isValid()) {
            *why = QStringLiteral("Xvfb is not installed (scripts/install-deps installs it)");
            return std::nullopt;
        }
        m_server.setProgram(xvfb);
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("1280x1024x24")});
        m_server.setStandardErrorFile(m_logs.filePath(QStringLiteral("xvfb.log")));
        m_server.start();
        QByteArray number;
        if (!QTest::qWaitFor(
                [&] {
                    number += m_server.readAllStandardOutput();
                    return number.contains('\n') || m_server.state() == QProcess::NotRunning;
                },
                WaitFor::LimitMs) ||
            !number.contains('\n')) {
            *why = QStringLiteral("Xvfb did not start");
            return std::nullopt;
        }
        return QStringLiteral(":%1").arg(number.trimmed().toInt());
    }

private:
    QTemporaryDir m_logs;
    QProcess m_server;
};

// The window manager: every window is framed at once and told where it lies, but for the
// window named `held`, which is put into a frame of one pixel, told of a move to `movedTo`, and
// framed whole only on finish().
class TwoStepWindowManager
{
public:
    TwoStepWindowManager(const QString& display, QByteArray held, QPoint movedTo)
        : m_held(std::move(held)), m_movedTo(movedTo)
    {
        m_connection = xcb_connect(display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t* error = xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask));
        m_ready = !error;
        std::free(error);
        m_pump.setInterval(5);
        QObject::connect(&m_pump, &QTimer::timeout, &m_pump, [this] { pump(); });
        m_pump.start();
    }
    ~TwoStepWindowManager() { xcb_disconnect(m_connection); }
    TwoStepWindowManager(const TwoStepWindowManager&) = delete;
    TwoStepWindowManager& operator=(const TwoStepWindowManager&) = delete;

    bool ready() const { return m_ready; }
    // The held window has had its first step.
    bool holding() const { return m_heldWindow != 0 && !m_finished; }

    // The second step: the frame gets its size, the window its place in it, and both are shown.
    void finish()
    {
        const QRect client(m_movedTo, m_heldSize);
        place(m_heldFrame, m_heldWindow, client);
        m_frames.insert(m_heldWindow, m_heldFrame);
        m_finished = true;
    }

private:
    void pump()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & 0x7f) {
            case XCB_MAP_REQUEST:
                manage(reinterpret_cast<xcb_map_request_event_t*>(event)->window);
                break;
            case XCB_CONFIGURE_REQUEST:
                configure(*reinterpret_cast<xcb_configure_request_event_t*>(event));
                break;
            default:
                break;
            }
            std::free(event);
        }
        xcb_flush(m_connection);
    }

    QByteArray nameOf(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        QByteArray name;
        if (reply)
            name = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                              xcb_get_property_value_length(reply));
        std::free(reply);
        return name;
    }

    QRect geometryOf(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        QRect r;
        if (reply)
            r = QRect(reply->x, reply->y, reply->width, reply->height);
        std::free(reply);
        return r;
    }

    xcb_window_t makeFrame(const QRect& outer)
    {
        const xcb_window_t frame = xcb_generate_id(m_connection);
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, frame, m_root, qint16(outer.x()), qint16(outer.y()),
                          quint16(outer.width()), quint16(outer.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        return frame;
    }

    // Tells the window where it lies on the screen, as a window manager does after it moves a
    // framed window.
    void tell(xcb_window_t window, const QRect& client)
    {
        xcb_configure_notify_event_t notice;
        std::memset(&notice, 0, sizeof notice);
        notice.response_type = XCB_CONFIGURE_NOTIFY;
        notice.event = window;
        notice.window = window;
        notice.x = qint16(client.x());
        notice.y = qint16(client.y());
        notice.width = quint16(client.width());
        notice.height = quint16(client.height());
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&notice));
    }

    // The frame around `client` (screen coordinates), the window within it, both shown.
    void place(xcb_window_t frame, xcb_window_t window, const QRect& client)
    {
        const QRect outer = client.adjusted(-kFrameSide, -kFrameTitle, kFrameSide, kFrameSide);
        const quint32 frameValues[] = {quint32(outer.x()), quint32(outer.y()), quint32(outer.width()),
                                       quint32(outer.height())};
        xcb_configure_window(m_connection, frame,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             frameValues);
        const quint32 clientValues[] = {quint32(kFrameSide), quint32(kFrameTitle), quint32(client.width()),
                                        quint32(client.height())};
        xcb_configure_window(m_connection, window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             clientValues);
        xcb_map_window(m_connection, window);
        xcb_map_window(m_connection, frame);
        tell(window, client);
        xcb_flush(m_connection);
    }

    void manage(xcb_window_t window)
    {
        const QRect client = geometryOf(window);
        if (m_heldWindow == 0 && nameOf(window) == m_held) {
            // The first step: a frame of one pixel where the window was, the window within it.
            m_heldWindow = window;
            m_heldSize = client.size();
            m_heldFrame = makeFrame(QRect(client.topLeft(), QSize(1, 1)));
            xcb_reparent_window(m_connection, window, m_heldFrame, 0, 0);
            tell(window, QRect(m_movedTo, m_heldSize));
            xcb_flush(m_connection);
            return;
        }
        const xcb_window_t frame = makeFrame(QRect(client.topLeft(), QSize(1, 1)));
        xcb_reparent_window(m_connection, window, frame, 0, 0);
        m_frames.insert(window, frame);
        place(frame, window, client);
    }

    void configure(const xcb_configure_request_event_t& asked)
    {
        const auto framed = m_frames.constFind(asked.window);
        if (framed == m_frames.cend() && asked.window != m_heldWindow) {
            // Not framed yet: as asked.
            QList<quint32> values;
            const quint16 mask = asked.value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                                                     XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT);
            if (mask & XCB_CONFIG_WINDOW_X)
                values << quint32(asked.x);
            if (mask & XCB_CONFIG_WINDOW_Y)
                values << quint32(asked.y);
            if (mask & XCB_CONFIG_WINDOW_WIDTH)
                values << quint32(asked.width);
            if (mask & XCB_CONFIG_WINDOW_HEIGHT)
                values << quint32(asked.height);
            xcb_configure_window(m_connection, asked.window, mask, values.constData());
            return;
        }
        if (framed == m_frames.cend())
            return; // the held window stays as it is until finish()
        QRect client = geometryOf(framed.value()).adjusted(kFrameSide, kFrameTitle, -kFrameSide, -kFrameSide);
        if (asked.value_mask & XCB_CONFIG_WINDOW_X)
            client.moveLeft(asked.x);
        if (asked.value_mask & XCB_CONFIG_WINDOW_Y)
            client.moveTop(asked.y);
        if (asked.value_mask & XCB_CONFIG_WINDOW_WIDTH)
            client.setWidth(asked.width);
        if (asked.value_mask & XCB_CONFIG_WINDOW_HEIGHT)
            client.setHeight(asked.height);
        place(framed.value(), asked.window, client);
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    bool m_ready = false;
    QTimer m_pump;
    QByteArray m_held;
    QPoint m_movedTo;
    xcb_window_t m_heldWindow = 0;
    xcb_window_t m_heldFrame = 0;
    QSize m_heldSize;
    bool m_finished = false;
    QHash<xcb_window_t, xcb_window_t> m_frames; // window → its frame
};

// Each row has an X server of its own, with the two-step window manager that the row starts.
class FrameInTheMakingTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        QString why;
        display = server.start(&why);
        if (!display) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                FAIL() << why.toStdString();
            GTEST_SKIP() << why.toStdString();
        }
    }

    // Once the program has come to `step` while the window manager holds the window in its first
    // step, the second step frames it, and the program is told so (its step "exists:…/framed").
    void finishFrame(TwoStepWindowManager& wm, ProgramRun& program, const QString& step)
    {
        ASSERT_TRUE(program.waitForStep(step, WaitFor::LimitMs)) << program.report().toStdString();
        ASSERT_TRUE(wm.holding()) << program.report().toStdString();
        wm.finish();
        QFile signal(home() + QStringLiteral("/framed"));
        ASSERT_TRUE(signal.open(QIODevice::WriteOnly));
        signal.close();
    }

    BareXServer server;
    std::optional<QString> display;
};

// Set Password is told of a move while it lies within a frame that is not sized yet; once the
// frame is drawn whole, the dialog's frame is the one drawn, and stays so while a box opened
// from it is over it.
TEST_F(FrameInTheMakingTest, ADialogMovedWhileItsFrameIsMadeHasTheFrameDrawnOnceShown)
{
    const QPoint movedTo(200, 150);
    TwoStepWindowManager wm(*display, "Set Password", movedTo);
    ASSERT_TRUE(wm.ready());

    const QString at = QStringLiteral("at:Window_setpass:%1:%2").arg(movedTo.x()).arg(movedTo.y());
    const QStringList steps{"main",
                            "later:action:FilePassword",
                            at,
                            "exists:" + home() + "/framed",
                            "window:Window_setpass",
                            "framed:Window_setpass",
                            "windows",
                            "later:tap:OKButton",
                            "window:QMessageBox",
                            "windows",
                            "answered:Window_setpass",
                            "escape",
                            "action:FileQuit"};
    ProgramRun program(steps, home() + QStringLiteral("/driver.log"));
    program.setVariable(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setVariable(QStringLiteral("DISPLAY"), *display);
    ASSERT_TRUE(program.start());
    // The program has taken the move told in the first step; then the second.
    finishFrame(wm, program, at);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(program.waitForStep(QStringLiteral("window:Window_setpass"), WaitFor::LimitMs))
        << program.report().toStdString();
    // Framed by now: the frame the stand-in drew, told to the dialog when it came on screen.
    ASSERT_TRUE(program.waitForStep(QStringLiteral("framed:Window_setpass"), WaitFor::LimitMs))
        << program.report().toStdString();
    EXPECT_TRUE(program.waitForStep(QStringLiteral("action:FileQuit"), WaitFor::LimitMs))
        << program.report().toStdString();
    EXPECT_TRUE(program.waitForEnd(WaitFor::LimitMs) && program.endedNormally()) << program.report().toStdString();

    // The dialog's frame as the stand-in drew it, and the box centred over that frame.
    static const QRegularExpression line(
        QStringLiteral("^window (\\S+) (-?\\d+),(-?\\d+) (\\d+)x(\\d+) client (-?\\d+),(-?\\d+) (\\d+)x(\\d+) "
                       "over (-?\\d+),(-?\\d+) (\\d+)x(\\d+) "));
    QList<QRect> dialogFrames;
    QList<QRect> boxOver;
    for (const QString& entry : program.driverLog()) {
        const QRegularExpressionMatch m = line.match(entry);
        if (!m.hasMatch())
            continue;
        const auto rect = [&m](int first) {
            return QRect(m.captured(first).toInt(), m.captured(first + 1).toInt(), m.captured(first + 2).toInt(),
                         m.captured(first + 3).toInt());
        };
        if (m.captured(1) == QLatin1String("Window_setpass"))
            dialogFrames << rect(2);
        else if (m.captured(1) == QLatin1String("QMessageBox"))
            boxOver << rect(10);
    }
    ASSERT_EQ(dialogFrames.size(), 2) << program.report().toStdString();
    const QRect drawn = dialogFrames.first();
    EXPECT_EQ(drawn.topLeft(), movedTo - QPoint(kFrameSide, kFrameTitle)) << program.report().toStdString();
    EXPECT_EQ(dialogFrames.last(), drawn);
    ASSERT_EQ(boxOver.size(), 1) << program.report().toStdString();
    EXPECT_EQ(boxOver.first(), drawn) << program.report().toStdString();
}

// While Set Password lies within a frame that is not sized yet, a window that places itself by
// the frame it will have (About, centred over the main window) opens: the frame in the making is
// no frame to go by, and About comes centred over the main window all the same.
TEST_F(FrameInTheMakingTest, AWindowOpenedWhileAnotherIsBeingFramedComesWhereItBelongs)
{
    const QPoint movedTo(200, 150);
    TwoStepWindowManager wm(*display, "Set Password", movedTo);
    ASSERT_TRUE(wm.ready());

    const QString at = QStringLiteral("at:Window_setpass:%1:%2").arg(movedTo.x()).arg(movedTo.y());
    const QStringList steps{"main",
                            "later:action:FilePassword",
                            at,
                            "action:HelpAbout",
                            "window:Window_about",
                            "settled:Window_about",
                            "windows",
                            "exists:" + home() + "/framed",
                            "framed:Window_setpass",
                            "escape",
                            "action:FileQuit"};
    ProgramRun program(steps, home() + QStringLiteral("/driver.log"));
    program.setVariable(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setVariable(QStringLiteral("DISPLAY"), *display);
    ASSERT_TRUE(program.start());
    finishFrame(wm, program, QStringLiteral("windows"));
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(program.waitForStep(QStringLiteral("action:FileQuit"), WaitFor::LimitMs))
        << program.report().toStdString();
    EXPECT_TRUE(program.waitForEnd(WaitFor::LimitMs) && program.endedNormally()) << program.report().toStdString();

    static const QRegularExpression line(
        QStringLiteral("^window (\\S+) (-?\\d+),(-?\\d+) (\\d+)x(\\d+) client (-?\\d+),(-?\\d+) (\\d+)x(\\d+) "));
    std::optional<QRect> mainFrame;
    std::optional<QRect> about;
    for (const QString& entry : program.driverLog()) {
        const QRegularExpressionMatch m = line.match(entry);
        if (!m.hasMatch())
            continue;
        const auto rect = [&m](int first) {
            return QRect(m.captured(first).toInt(), m.captured(first + 1).toInt(), m.captured(first + 2).toInt(),
                         m.captured(first + 3).toInt());
        };
        if (m.captured(1) == QLatin1String("Window_main"))
            mainFrame = rect(2);
        else if (m.captured(1) == QLatin1String("Window_about"))
            about = rect(6);
    }
    ASSERT_TRUE(mainFrame && about) << program.report().toStdString();
    // Centred across, and down to the title bar's height.
    const QPoint off = about->center() - mainFrame->center();
    EXPECT_LE(std::abs(off.x()), 4) << program.report().toStdString();
    EXPECT_LE(std::abs(off.y()), kFrameTitle + 4) << program.report().toStdString();
}

} // namespace
