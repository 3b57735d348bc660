// A test's hands inside the built program. Preloaded into Merrowin (LD_PRELOAD), it works the
// windows through their real event path, one step after the other, as MERROWIN_DRIVER_STEPS
// lists them (separated by ';'), and notes in the file MERROWIN_DRIVER_LOG each step it has
// finished ("done <step>") and what it saw on the way. Steps:
//   main                   wait for the main window (pressing OK on the notice window if it comes)
//   action:<name>          choose the main window's menu item of that name ("ViewReport")
//   type:<control>:<text>  click the main window's control of that name and type the text
//   click:<control>:<x>:<y>, dblclick:<control>:<x>:<y>
//                          click, or double-click, the first visible control of that name at the
//                          point (in its viewport for a scroll area)
//   cell:<control>:<row>:<column>
//                          double-click the middle of that cell of the first visible item view of
//                          that name
//   press:<control>:<part> click the middle of the part of that name that a control draws itself
//                          and shows to assistive technology (the sub-toolbar's segment "Notes")
//   web                    wait until every web view on screen has loaded its page; notes "web <address>"
//   minimize               minimize the main window
//   restored               wait until the main window is no longer minimized (brought forward)
//   filtered:<event>       the application-wide event filter that the driver installs as the
//                          application is made has seen the event of that type ("Show") reach
//                          the main window; fails once the window is shown if it has not
//   quit                   end the desktop session as a session manager does at a logout, with the
//                          main window open or not: its "save yourself" for a shutdown (the
//                          application's commitDataRequest, then its saveStateRequest), and once
//                          that is answered its "die", on which the platform sends the application
//                          its Quit event; each as the platform hands them on, from the activity
//                          of the session manager's socket, in whatever loop then runs
//   die                    the session manager's "die" alone, as its "Shutdown Immediately" sends it
//   shown:<caption>        wait until a shown window holds an enabled push button of that caption
//   window:<class>         wait until a window of that class is on screen (exposed)
//   past-notice:<class>    as window:<class>, pressing OK on the notice window whenever it is
//                          shown, as a user does (on a start that shows it, the notice comes
//                          first), once the driver's turn is over
//   windows                note every window on screen and where it lies, each in a line
//                          "window <class> <x>,<y> <width>x<height> client <x>,<y> <width>x<height>
//                          over <x>,<y> <width>x<height> in <x>,<y> <width>x<height> scroll
//                          <horizontal>,<vertical> "<title>"": its frame and the window within it,
//                          the frame of the window it belongs to (its own when it has none), the
//                          free area of its screen, and how far the scroll bars of the area that
//                          holds the content of a window larger than its screen go (-1: no bar
//                          shown); positions and sizes in the screen's device pixels
//   escape                 press Escape on the window that has the keyboard
//   tap:<control>          click the middle of the first shown, enabled control of that name, in
//                          the modal window in front, else in any shown window
//   visible:<control>      wait until a control of that name is shown
//   focus:<control>        wait until the control of that name has the keyboard's focus
//   framed:<class>         wait until a window of that class is on screen with the frame that the
//                          window manager draws around it
//   at:<class>:<x>:<y>     wait until a shown window of that class, on screen or not yet, lies at
//                          that place of the screen (logical pixels), as the window system last
//                          told the program
//   fixed:<class>          wait until a window of that class is on screen at a fixed size (its
//                          least and most size are its size): no move of its size under way
//   settled:<class>        wait until a window of that class is on screen where the X server has
//                          it, place and size, as the program knows it, on two turns in a row
//                          with no change between them: what the window manager told of the
//                          window has all reached the program (a place or a size told late, after
//                          a newer one the program asked, is read as it comes)
//   geometry:<control>     note where the first shown control of that name lies in its window:
//                          "control <name> <x>,<y> <width>x<height>"
//   drag-by:<control>:<dy> press the left button in the middle of the first shown control of that
//                          name, move the mouse down by that many pixels (up when negative) a few
//                          pixels at a time and release it there, each as the window system hands
//                          the mouse to the window
//   move:<x>:<y>           move the main window's frame to that place of its screen's free area
//                          ("right" and "bottom" put it against that edge), as the user drags it,
//                          and wait until the window manager has put it there
//   key:<key>              press that key ("Down", as QKeySequence names it) on the window that
//                          has the keyboard
//   save:<path>            choose that file in the file dialog on screen, as typed and confirmed
//   button:<caption>       click the first shown, enabled push button of that caption
//   answered:<class>       press Return on each message box in front, one a turn, until a window
//                          of that class is the modal window in front (no box over it)
//   drag:<control>:<row>   press the left button on that row of the first visible item view of
//                          that name and move it until the view starts its drag, through Qt's own
//                          drag (on a platform whose drag runs Qt's loop, such as "minimal"); the
//                          button stays held: the step ends when the drag does
//   dragging               wait until a drag is in progress
//   loop                   run an event loop of the driver's own, which nothing ends
//   looping                wait until that loop runs
//   block                  hold the program's event loop for ever, in no loop at all (noted as
//                          done as it begins)
//   exit                   end the process through exit() from the event loop, as a library's own
//                          handler of a lost connection does (noted as done as it begins)
//   exit:thread            the same from a thread of the driver's own, while the event loop runs on
//   exists:<path>          wait until a file or folder of that path exists (a test's sign that
//                          it has done its part outside the program)
//   later:<step>           run the step once the driver's turn is over, so that the steps after it
//                          go on while it waits (for a box it opened, a drag, a loop)
//   stay                   nothing more: the program runs on until the test ends it
// The program's own code is not linked in: the driver sees only what Qt shows of the windows.
// With MERROWIN_DRIVER_TRUST naming a certificate file (PEM), the program trusts that certificate
// besides the system's, as a test's own process trusts its stand-in server's. Every entry the
// program writes to the system log is noted as well ("syslog <text>", line ends as "\n"), and
// every message box shown ("box <text> | <explanation>").
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSocketNotifier>
#include <QSslConfiguration>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <syslog.h>
#include <thread>
#include <unistd.h>

namespace {

// An application-wide event filter, installed as the application is made: the types of the
// events it has seen reach the main window.
class MainWindowEvents : public QObject
{
public:
    using QObject::QObject;
    QSet<int> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched->inherits("Window_main"))
            seen.insert(event->type());
        // Every message box shown, however briefly.
        if (event->type() == QEvent::Show)
            if (const auto* box = qobject_cast<QMessageBox*>(watched)) {
                QFile f(qEnvironmentVariable("MERROWIN_DRIVER_LOG"));
                if (f.open(QIODevice::WriteOnly | QIODevice::Append))
                    f.write("box " + box->text().toUtf8().replace('\n', "\\n") + " | " +
                            box->informativeText().toUtf8().replace('\n', "\\n") + '\n');
            }
        return false;
    }
};

MainWindowEvents* g_filter = nullptr;

QWidget* shownWindow(const char* className)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(className))
            return w;
    return nullptr;
}

// The first shown, enabled push button of that caption in the modal window in front, else in any
// shown window.
QAbstractButton* shownButton(const QString& caption)
{
    QWidgetList windows = QApplication::topLevelWidgets();
    if (QWidget* modal = QApplication::activeModalWidget())
        windows.prepend(modal);
    for (QWidget* w : windows)
        if (w->isVisible())
            for (auto* b : w->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->isEnabled() && b->text() == caption)
                    return b;
    return nullptr;
}

// The window's frame, in device pixels as the screen shows it.
QRect devicePixels(const QRect& r, const QWidget* window)
{
    const qreal scale = window->devicePixelRatioF();
    return {qRound(r.x() * scale), qRound(r.y() * scale), qRound(r.width() * scale), qRound(r.height() * scale)};
}

QString placeText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// How far a scroll bar goes when it is shown; -1 when it is not.
int reach(const QScrollBar* bar)
{
    return bar->isVisible() ? bar->maximum() - bar->minimum() : -1;
}

QString windowText(const QWidget* w)
{
    const QWidget* over = w->parentWidget() ? w->parentWidget()->window() : w;
    const QRect area = w->screen() ? w->screen()->availableGeometry() : QRect();
    QString bars = QStringLiteral("-1,-1");
    for (const auto* scroll : w->findChildren<QScrollArea*>(QStringLiteral("FitScroll")))
        if (scroll->window() == w)
            bars = QStringLiteral("%1,%2")
                       .arg(reach(scroll->horizontalScrollBar()))
                       .arg(reach(scroll->verticalScrollBar()));
    return QStringLiteral("window %1 %2 client %3 over %4 in %5 scroll %6 \"%7\"")
        .arg(QLatin1String(w->metaObject()->className()), placeText(devicePixels(w->frameGeometry(), w)),
             placeText(devicePixels(w->geometry(), w)), placeText(devicePixels(over->frameGeometry(), over)),
             placeText(devicePixels(area, w)), bars, w->windowTitle());
}

// Where the X server has the window now, in device pixels: its place on the screen and its size;
// none off X11.
std::optional<QRect> serverPlace(const QWidget* w)
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !w->windowHandle())
        return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const auto id = xcb_window_t(w->winId());
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (!size)
        return std::nullopt;
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, size->root, 0, 0), nullptr);
    std::optional<QRect> found;
    if (at)
        found = QRect(at->dst_x, at->dst_y, size->width, size->height);
    std::free(at);
    std::free(size);
    return found;
}

// The first shown control of that name, in the modal window in front, else in any shown window.
QWidget* shownControl(const QString& name, bool enabledOnly)
{
    QWidgetList windows = QApplication::topLevelWidgets();
    if (QWidget* modal = QApplication::activeModalWidget())
        windows.prepend(modal);
    for (QWidget* w : windows)
        if (w->isVisible())
            for (auto* c : w->findChildren<QWidget*>(name))
                if (c->isVisible() && (!enabledOnly || c->isEnabled()))
                    return c;
    return nullptr;
}

bool onScreen(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed() && type != Qt::Popup &&
           type != Qt::ToolTip && type != Qt::Desktop;
}

QAction* menuItem(QMainWindow* window, const QString& name)
{
    for (QAction* top : window->menuBar()->actions())
        if (QMenu* menu = top->menu())
            for (QAction* item : menu->actions())
                if (item->objectName() == name)
                    return item;
    return nullptr;
}

class Driver : public QObject
{
public:
    Driver(const QStringList& steps, const QString& log)
        : QObject(QCoreApplication::instance()), m_steps(steps), m_log(log)
    {
        connect(&m_tick, &QTimer::timeout, this, [this] { turn(); });
        m_tick.start(20);
    }

private:
    void note(const QString& line)
    {
        QFile f(m_log);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(line.toUtf8() + '\n');
    }

    // One turn: the current step, done or not yet.
    void turn()
    {
        if (m_busy)
            return;
        if (m_steps.isEmpty()) {
            m_tick.stop();
            return;
        }
        m_busy = true;
        const QString step = m_steps.first();
        const bool done = run(step);
        m_busy = false;
        if (done) {
            note(QStringLiteral("done ") + step);
            m_steps.removeFirst();
        }
    }

    bool run(const QString& step)
    {
        const QString kind = step.section(QLatin1Char(':'), 0, 0);
        auto* main = qobject_cast<QMainWindow*>(shownWindow("Window_main"));
        if (kind == QLatin1String("main")) {
            if (QWidget* splash = shownWindow("Window_splash"))
                if (auto* ok = splash->findChild<QPushButton*>())
                    QTest::mouseClick(ok, Qt::LeftButton);
            return main != nullptr;
        }
        if (kind == QLatin1String("stay"))
            return false;
        if (kind == QLatin1String("later")) {
            const QString inner = step.section(QLatin1Char(':'), 1);
            QTimer::singleShot(0, this, [this, inner] {
                if (!run(inner))
                    note(QStringLiteral("failed later:") + inner + QStringLiteral(": it could not be done then"));
                else
                    note(QStringLiteral("ended ") + inner);
            });
            return true;
        }
        if (kind == QLatin1String("exists"))
            return QFileInfo::exists(step.section(QLatin1Char(':'), 1));
        if (kind == QLatin1String("shown"))
            return shownButton(step.section(QLatin1Char(':'), 1)) != nullptr;
        if (kind == QLatin1String("window") || kind == QLatin1String("past-notice")) {
            // Clicked once the driver's turn is over: the prompt that OK opens runs its own loop,
            // in which the steps go on.
            if (kind == QLatin1String("past-notice"))
                if (QWidget* splash = shownWindow("Window_splash"))
                    if (auto* ok = splash->findChild<QPushButton*>())
                        QTimer::singleShot(0, ok, [ok] {
                            if (ok->isVisible())
                                QTest::mouseClick(ok, Qt::LeftButton);
                        });
            const QByteArray name = step.section(QLatin1Char(':'), 1).toLatin1();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (onScreen(w) && w->inherits(name.constData()))
                    return true;
            return false;
        }
        if (kind == QLatin1String("windows")) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (onScreen(w))
                    note(windowText(w));
            return true;
        }
        if (kind == QLatin1String("save")) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* files = qobject_cast<QFileDialog*>(w); files && onScreen(files))
                    if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                        name->setText(step.section(QLatin1Char(':'), 1));
                        QTest::keyClick(name, Qt::Key_Return);
                        return true;
                    }
            return false;
        }
        if (kind == QLatin1String("escape")) {
            QWidget* active =
                QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
            if (active && active->windowHandle())
                QTest::keyClick(active->windowHandle(), Qt::Key_Escape);
            return active != nullptr;
        }
        if (kind == QLatin1String("tap")) {
            QWidget* control = shownControl(step.section(QLatin1Char(':'), 1), true);
            if (control)
                QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
            return control != nullptr;
        }
        if (kind == QLatin1String("visible"))
            return shownControl(step.section(QLatin1Char(':'), 1), false) != nullptr;
        if (kind == QLatin1String("focus")) {
            const QWidget* focus = QApplication::focusWidget();
            return focus && focus->objectName() == step.section(QLatin1Char(':'), 1);
        }
        if (kind == QLatin1String("geometry")) {
            QWidget* control = shownControl(step.section(QLatin1Char(':'), 1), false);
            if (!control)
                return false;
            note(QStringLiteral("control %1 %2")
                     .arg(control->objectName(),
                          placeText(QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size()))));
            return true;
        }
        if (kind == QLatin1String("drag-by")) {
            QWidget* control = shownControl(step.section(QLatin1Char(':'), 1, 1), true);
            QWindow* window = control ? control->window()->windowHandle() : nullptr;
            if (!window)
                return false;
            const int by = step.section(QLatin1Char(':'), 2, 2).toInt();
            const QPoint from = control->mapTo(control->window(), control->rect().center());
            QTest::mousePress(window, Qt::LeftButton, {}, from);
            const int steps = std::max(1, std::abs(by) / 5);
            for (int i = 1; i <= steps; ++i)
                QTest::mouseMove(window, from + QPoint(0, by * i / steps));
            QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(0, by));
            return true;
        }
        if (kind == QLatin1String("framed")) {
            const QByteArray name = step.section(QLatin1Char(':'), 1).toLatin1();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (onScreen(w) && w->inherits(name.constData()) && w->frameGeometry() != w->geometry() &&
                    w->frameGeometry().contains(w->geometry()))
                    return true;
            return false;
        }
        if (kind == QLatin1String("at")) {
            const QByteArray name = step.section(QLatin1Char(':'), 1, 1).toLatin1();
            const QPoint place(step.section(QLatin1Char(':'), 2, 2).toInt(),
                               step.section(QLatin1Char(':'), 3, 3).toInt());
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->inherits(name.constData()) && w->geometry().topLeft() == place)
                    return true;
            return false;
        }
        if (kind == QLatin1String("fixed")) {
            const QByteArray name = step.section(QLatin1Char(':'), 1).toLatin1();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (onScreen(w) && w->inherits(name.constData()) && w->minimumSize() == w->maximumSize() &&
                    w->size() == w->minimumSize())
                    return true;
            return false;
        }
        if (kind == QLatin1String("settled")) {
            const QByteArray name = step.section(QLatin1Char(':'), 1).toLatin1();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (onScreen(w) && w->inherits(name.constData())) {
                    const QRect known = devicePixels(w->geometry(), w);
                    const bool agreed = serverPlace(w) == known;
                    const bool again = agreed && m_settled == known;
                    m_settled = agreed ? std::optional<QRect>(known) : std::nullopt;
                    if (again)
                        m_settled.reset();
                    return again;
                }
            m_settled.reset();
            return false;
        }
        if (kind == QLatin1String("answered")) {
            QWidget* front = QApplication::activeModalWidget();
            if (front && front->inherits(step.section(QLatin1Char(':'), 1).toLatin1().constData()))
                return true;
            if (front && front->inherits("QMessageBox") && front->windowHandle())
                QTest::keyClick(front->windowHandle(), Qt::Key_Return);
            return false;
        }
        if (kind == QLatin1String("key")) {
            QWidget* active =
                QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
            const QKeySequence key = QKeySequence::fromString(step.section(QLatin1Char(':'), 1));
            if (!active || !active->windowHandle() || key.isEmpty())
                return false;
            QTest::keyClick(active->windowHandle(), key[0].key(), key[0].keyboardModifiers());
            return true;
        }
        if (kind == QLatin1String("button")) {
            QAbstractButton* button = shownButton(step.section(QLatin1Char(':'), 1));
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
            return button != nullptr;
        }
        if (kind == QLatin1String("loop")) {
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [this] { m_looping = true; });
            loop.exec();
            return true;
        }
        if (kind == QLatin1String("looping"))
            return m_looping;
        if (kind == QLatin1String("block")) {
            note(QStringLiteral("done ") + step);
            for (;;)
                ::pause();
        }
        if (kind == QLatin1String("exit")) {
            note(QStringLiteral("done ") + step);
            if (step.section(QLatin1Char(':'), 1) == QLatin1String("thread")) {
                std::thread([] { std::exit(0); }).detach();
                return true;
            }
            std::exit(0);
        }
        if (kind == QLatin1String("dragging"))
            return m_dragging;
        if (kind == QLatin1String("quit") || kind == QLatin1String("die")) {
            if (m_session.post(kind == QLatin1String("quit") ? SessionManager::SaveYourself : SessionManager::Die))
                return true;
            note(QStringLiteral("failed ") + step + QStringLiteral(": Qt's session calls were not found"));
            m_steps.clear();
            return false;
        }
        if (!main) {
            note(QStringLiteral("failed ") + step + QStringLiteral(": no main window"));
            m_steps.clear();
            return false;
        }
        if (kind == QLatin1String("move")) {
            // Once the window manager has framed the window: its frame goes to the place, asked
            // again on each turn until the window manager has put it there.
            if (main->frameGeometry() == main->geometry())
                return false;
            const QRect area = main->screen()->availableGeometry();
            const QSize outer = main->frameGeometry().size();
            const QString x = step.section(QLatin1Char(':'), 1, 1);
            const QString y = step.section(QLatin1Char(':'), 2, 2);
            const QPoint to(x == QLatin1String("right") ? area.right() + 1 - outer.width() : area.left() + x.toInt(),
                            y == QLatin1String("bottom") ? area.bottom() + 1 - outer.height() : area.top() + y.toInt());
            if (main->frameGeometry().topLeft() == to)
                return true;
            main->move(to); // a window's move() places its frame
            return false;
        }
        if (kind == QLatin1String("minimize")) {
            main->showMinimized();
            return true;
        }
        if (kind == QLatin1String("restored"))
            return !main->isMinimized();
        if (kind == QLatin1String("filtered")) {
            bool known = false;
            const int type = QMetaEnum::fromType<QEvent::Type>().keyToValue(
                step.section(QLatin1Char(':'), 1).toLatin1().constData(), &known);
            if (known && g_filter && g_filter->seen.contains(type))
                return true;
            note(QStringLiteral("failed ") + step + QStringLiteral(": the application's event filter has not seen it"));
            m_steps.clear();
            return false;
        }
        if (kind == QLatin1String("action")) {
            QAction* item = menuItem(main, step.section(QLatin1Char(':'), 1));
            if (!item) {
                note(QStringLiteral("failed ") + step + QStringLiteral(": no such menu item"));
                m_steps.clear();
                return false;
            }
            item->trigger();
            return true;
        }
        if (kind == QLatin1String("type")) {
            auto* control = main->findChild<QWidget*>(step.section(QLatin1Char(':'), 1, 1));
            if (!control) {
                note(QStringLiteral("failed ") + step + QStringLiteral(": no such control"));
                m_steps.clear();
                return false;
            }
            QWidget* target = control;
            if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
                target = area->viewport();
            QTest::mouseClick(target, Qt::LeftButton);
            QTest::keyClicks(control, step.section(QLatin1Char(':'), 2));
            return true;
        }
        if (kind == QLatin1String("press")) {
            const QString name = step.section(QLatin1Char(':'), 2);
            for (QWidget* w : main->findChildren<QWidget*>(step.section(QLatin1Char(':'), 1, 1))) {
                QAccessibleInterface* control = w->isVisible() ? QAccessible::queryAccessibleInterface(w) : nullptr;
                for (int i = 0; control && i < control->childCount(); ++i) {
                    QAccessibleInterface* part = control->child(i);
                    if (part && part->text(QAccessible::Name) == name && part->rect().isValid()) {
                        QTest::mouseClick(w, Qt::LeftButton, {}, w->mapFromGlobal(part->rect().center()));
                        return true;
                    }
                }
            }
            return false; // not shown yet
        }
        if (kind == QLatin1String("click") || kind == QLatin1String("dblclick")) {
            QWidget* target = nullptr;
            for (QWidget* w : main->findChildren<QWidget*>(step.section(QLatin1Char(':'), 1, 1)))
                if (!target && w->isVisible())
                    target = w;
            if (!target)
                return false; // not shown yet
            if (auto* area = qobject_cast<QAbstractScrollArea*>(target))
                target = area->viewport();
            const QPoint at(step.section(QLatin1Char(':'), 2, 2).toInt(), step.section(QLatin1Char(':'), 3, 3).toInt());
            QTest::mouseClick(target, Qt::LeftButton, {}, at);
            if (kind == QLatin1String("dblclick")) {
                // The second click as the window system delivers it: a double click, then the release.
                QMouseEvent twice(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(target, &twice);
                QTest::mouseRelease(target, Qt::LeftButton, {}, at);
            }
            return true;
        }
        if (kind == QLatin1String("cell")) {
            QAbstractItemView* view = nullptr;
            for (auto* v : main->findChildren<QAbstractItemView*>(step.section(QLatin1Char(':'), 1, 1)))
                if (!view && v->isVisible())
                    view = v;
            const int row = step.section(QLatin1Char(':'), 2, 2).toInt();
            const int column = step.section(QLatin1Char(':'), 3, 3).toInt();
            if (!view || !view->model() || row >= view->model()->rowCount() || column >= view->model()->columnCount())
                return false; // not shown yet
            const QPoint at = view->visualRect(view->model()->index(row, column)).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QMouseEvent twice(QEvent::MouseButtonDblClick, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &twice);
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
            return true;
        }
        if (kind == QLatin1String("drag"))
            return drag(main, step);
        if (kind == QLatin1String("web"))
            return webLoaded();
        note(QStringLiteral("failed ") + step + QStringLiteral(": unknown step"));
        m_steps.clear();
        return false;
    }

    // The press and the moves reach the view's window as the platform's do: the window hands them
    // to the widget under the pointer, and the drag's loop takes them from the window.
    bool drag(QMainWindow* main, const QString& step)
    {
        QAbstractItemView* view = nullptr;
        for (auto* v : main->findChildren<QAbstractItemView*>(step.section(QLatin1Char(':'), 1, 1)))
            if (!view && v->isVisible())
                view = v;
        const int row = step.section(QLatin1Char(':'), 2, 2).toInt();
        if (!view || !view->model() || row >= view->model()->rowCount())
            return false;
        QWidget* viewport = view->viewport();
        QWindow* window = viewport->window()->windowHandle();
        if (!window)
            return false;
        const QPoint from = view->visualRect(view->model()->index(row, 0)).center();
        // On a screen smaller than the window its content scrolls: the row is brought into view
        // first, as the user would.
        for (QWidget* p = view->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
                const QPoint at = viewport->mapTo(scroll->widget(), from);
                scroll->ensureVisible(at.x(), at.y());
            }
        const auto inWindow = [viewport](const QPoint& p) { return viewport->mapTo(viewport->window(), p); };
        // The drag's object exists from its start to its end.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [this, view] {
            if (view->findChild<QDrag*>())
                m_dragging = true;
        });
        watch.start(10);
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(from));
        QTest::mouseMove(window, inWindow(from + QPoint(0, 1)));
        QTest::mouseMove(window, inWindow(from + QPoint(0, QApplication::startDragDistance() + 2)));
        m_dragging = false;
        return true;
    }

    // Every web view on screen shows a page that has loaded and been laid out by its renderer.
    // The engine's classes are read through Qt's meta-objects: the driver links no web engine,
    // so the program loads the engine by itself, as it does for the user.
    bool webLoaded()
    {
        QList<QWidget*> views;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                for (QWidget* v : w->findChildren<QWidget*>())
                    if (v->inherits("QWebEngineView") && v->isVisible())
                        views << v;
        if (views.isEmpty())
            return false;
        for (QWidget* v : std::as_const(views)) {
            QObject* page = nullptr;
            for (QObject* child : v->children())
                if (child->inherits("QWebEnginePage"))
                    page = child;
            const QUrl url = v->property("url").toUrl();
            if (!page || url.isEmpty() || page->property("loading").toBool() ||
                page->property("contentsSize").toSizeF().isEmpty())
                return false;
        }
        for (QWidget* v : std::as_const(views))
            note(QStringLiteral("web ") + v->property("url").toUrl().toString());
        return true;
    }

    // What the platform's session management does with the session manager's messages: X11's
    // reads them as its socket becomes readable and handles each there at once, with the calls
    // of Qt's that it makes (found by name: the driver links no private part of Qt). A "save
    // yourself" for a shutdown asks the application for its data, then for its state; "die" is
    // the application's termination, delivered at once (its Quit event).
    class SessionManager
    {
    public:
        enum Message : char { SaveYourself = 's', Die = 'd' };
        SessionManager()
        {
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_ends) != 0)
                return;
            m_notifier = std::make_unique<QSocketNotifier>(m_ends[1], QSocketNotifier::Read);
            QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { receive(); });
        }
        ~SessionManager()
        {
            m_notifier.reset();
            for (const int end : m_ends)
                if (end >= 0)
                    ::close(end);
        }
        SessionManager(const SessionManager&) = delete;
        SessionManager& operator=(const SessionManager&) = delete;
        // False when the calls of the platform cannot be made here.
        bool post(Message message)
        {
            if (!m_commitData || !m_saveState || !m_terminate)
                return false;
            const char byte = message;
            return ::write(m_ends[0], &byte, 1) == 1;
        }

    private:
        // The application's private part, on which Qt's own session calls work.
        struct DataOf : QObject
        {
            static void* of(QObject* o) { return static_cast<DataOf*>(o)->d_ptr.data(); }
        };
        using ApplicationCall = void (*)(void*);
        using Termination = bool (*)();

        void receive()
        {
            char message = 0;
            if (::read(m_ends[1], &message, 1) != 1)
                return;
            if (message == SaveYourself) {
                void* application = DataOf::of(QCoreApplication::instance());
                m_commitData(application);
                m_saveState(application);
                // Done: the session manager sends its "die" once every client is.
                post(Die);
            } else if (message == Die) {
                m_terminate();
            }
        }

        int m_ends[2] = {-1, -1};
        std::unique_ptr<QSocketNotifier> m_notifier;
        const ApplicationCall m_commitData =
            reinterpret_cast<ApplicationCall>(dlsym(RTLD_DEFAULT, "_ZN22QGuiApplicationPrivate10commitDataEv"));
        const ApplicationCall m_saveState =
            reinterpret_cast<ApplicationCall>(dlsym(RTLD_DEFAULT, "_ZN22QGuiApplicationPrivate9saveStateEv"));
        const Termination m_terminate = reinterpret_cast<Termination>(dlsym(
            RTLD_DEFAULT, "_ZN22QWindowSystemInterface28handleApplicationTerminationINS_19SynchronousDeliveryEEEbv"));
    };

    QStringList m_steps;
    QString m_log;
    SessionManager m_session;
    QTimer m_tick;
    bool m_busy = false;
    bool m_looping = false;
    std::optional<QRect> m_settled; // where a window agreed with the X server on the last turn
    bool m_dragging = false;
};

// The program's entries in the system log, noted in the driver's file and passed on.
extern "C" void syslog(int priority, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char text[4096];
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    if (const char* log = std::getenv("MERROWIN_DRIVER_LOG")) {
        if (FILE* f = std::fopen(log, "a")) {
            std::fputs("syslog ", f);
            for (const char* c = text; *c; ++c)
                *c == '\n' ? std::fputs("\\n", f) : std::fputc(*c, f);
            std::fputc('\n', f);
            std::fclose(f);
        }
    }
    using Next = void (*)(int, const char*, va_list);
    static const auto next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, "vsyslog"));
    if (next)
        next(priority, format, args);
    va_end(args);
}

void startDriver()
{
    // Only the program itself is driven, not the web engine's helper processes it starts.
    qunsetenv("LD_PRELOAD");
    const QString trusted = qEnvironmentVariable("MERROWIN_DRIVER_TRUST");
    if (!trusted.isEmpty()) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificates(trusted);
        QSslConfiguration::setDefaultConfiguration(config);
    }
    const QStringList steps = qEnvironmentVariable("MERROWIN_DRIVER_STEPS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QString log = qEnvironmentVariable("MERROWIN_DRIVER_LOG");
    if (steps.isEmpty() || log.isEmpty())
        return;
    g_filter = new MainWindowEvents(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(g_filter);
    // Made once the event loop runs: the application object is still being constructed here.
    QTimer::singleShot(0, QCoreApplication::instance(), [steps, log] {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            new Driver(steps, log);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
