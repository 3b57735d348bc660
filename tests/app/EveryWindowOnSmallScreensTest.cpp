#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "OldDiaryFiles.h"
#include "ScreenRun.h"
#include "UpdateServerStandIn.h"
#include "WaitFor.h"
#include "app/MenuBar_main.h"
#include "app/ScreenPlacement.h"
#include "app/Window_PopHelp.h"
#include "app/Window_about.h"
#include "app/Window_splash.h"
#include "charts/ChartsShared.h"
#include "charts/Window_alert.h"
#include "charts/Window_charts.h"
#include "controls/OKCancelControl.h"
#include "controls/SubToolbar.h"
#include "controls/Window_DateRange.h"
#include "controls/Window_calendar.h"
#include "isolate/Window_template.h"
#include "modules/DateTimeInputDialog.h"
#include "modules/ModAdvancedDialog.h"
#include "modules/ModData.h"
#include "modules/ModField.h"
#include "modules/ModNameInputDialog.h"
#include "modules/ModReorderDialog.h"
#include "modules/ModSheetDialog.h"
#include "modules/Window_modules.h"
#include "online/Window_Ads.h"
#include "online/Window_proxy.h"
#include "online/Window_research.h"
#include "online/Window_sync.h"
#include "platform/Dialogs.h"
#include "platform/WindowFit.h"
#include "preferences/Window_download.h"
#include "preferences/Window_install.h"
#include "preferences/Window_preferences.h"
#include "preferences/Window_update.h"
#include "record/Window_core.h"
#include "record/Window_custom.h"
#include "report/Window_progress.h"
#include "security/Window_password.h"
#include "security/Window_setpass.h"
#include "support/GlobalFunctions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>

namespace {

struct Screen
{
    const char* name;
    QSize pixels;
    double scale;
    std::optional<QMargins> frame; // device pixels; none: the platform's (the offscreen one draws 2 each side)
};

void PrintTo(const Screen& s, std::ostream* os)
{
    *os << s.name;
}

QRect rectInWindow(const QWidget* w, const QWidget* window)
{
    return {w->mapTo(window, QPoint(0, 0)), w->size()};
}

bool isAControl(const QWidget* w)
{
    if (qobject_cast<const QScrollBar*>(w) && w->parentWidget() &&
        w->parentWidget()->objectName().startsWith(QLatin1String("qt_scrollarea_")))
        return false; // a scroll area's own bar
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           (w->focusPolicy() & Qt::TabFocus);
}

// A part of a control that the control itself stands for (a spin box's field, a combo box's list).
bool insideAControl(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QToolBar*>(p) || (qobject_cast<const QAbstractItemView*>(p) && isAControl(p)))
            return true;
    return false;
}

QString controlName(const QWidget* w)
{
    QString name = w->objectName();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        name += QLatin1String(" \"") + b->text() + QLatin1Char('"');
    return name + QLatin1String(" (") + QLatin1String(w->metaObject()->className()) + QLatin1Char(')');
}

// The part of `c` that its containers leave to be seen (at any size of the window), in the
// coordinates of `top`: empty for a control placed out of sight by design.
QRect shownPart(const QWidget* c, const QWidget* top)
{
    QRect r(c->mapTo(top, QPoint(0, 0)), c->size());
    for (const QWidget* p = c->parentWidget(); p && p != top; p = p->parentWidget())
        r &= QRect(p->mapTo(top, QPoint(0, 0)), p->size());
    return r & top->rect();
}

// Scrolls as little as brings all of `c` that can be seen into view (its top-left part when it
// is larger).
void scrollToWhole(QScrollArea* scroll, const QWidget* c)
{
    const QRect r = shownPart(c, scroll->widget());
    const auto bring = [](QScrollBar* bar, int from, int length, int view) {
        int value = bar->value();
        if (from + length > value + view)
            value = from + length - view;
        if (from < value)
            value = from;
        bar->setValue(value);
    };
    bring(scroll->horizontalScrollBar(), r.x(), r.width(), scroll->viewport()->width());
    bring(scroll->verticalScrollBar(), r.y(), r.height(), scroll->viewport()->height());
}

// The scroll area that holds the content of a window larger than its screen.
QScrollArea* fitScroll(QWidget* window)
{
    auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("FitScroll"), Qt::FindDirectChildrenOnly);
    if (!scroll)
        if (auto* main = qobject_cast<QMainWindow*>(window))
            scroll = qobject_cast<QScrollArea*>(main->centralWidget());
    return scroll && scroll->objectName() == QLatin1String("FitScroll") ? scroll : nullptr;
}

// The controls of `window` now shown that lie out of reach: out of the window, or out of the
// window's scrolled view after it was scrolled to them (by the keyboard's focus for those that
// take it, as the mouse scrolls for the others).
QStringList outOfReach(QWidget* window)
{
    QStringList lost;
    QScrollArea* scroll = fitScroll(window);
    for (QWidget* c : window->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(window) || c->window() != window || !isAControl(c) || insideAControl(c, window))
            continue;
        const bool scrolled = scroll && scroll->widget()->isAncestorOf(c);
        const QWidget* top = scrolled ? scroll->widget() : window;
        const QRect part = shownPart(c, top);
        if (part.isEmpty())
            continue; // out of sight at the window's design size too
        QRect view = window->rect();
        if (scrolled) {
            view = rectInWindow(scroll->viewport(), window);
            // The keyboard: the control that takes the focus comes into view (a text's caret).
            if ((c->focusPolicy() & Qt::TabFocus) && c->isEnabled() && window->isActiveWindow()) {
                scroll->horizontalScrollBar()->setValue(0);
                scroll->verticalScrollBar()->setValue(0);
                if (QWidget* before = QApplication::focusWidget(); before == c)
                    before->clearFocus();
                c->setFocus(Qt::TabFocusReason);
                if (!rectInWindow(c, window).intersects(view))
                    lost << controlName(c) + QLatin1String(" out of view when it has the focus");
            }
            // The mouse: the scroll bars bring the whole control into view.
            scrollToWhole(scroll, c);
        }
        const QRect at = part.translated(top->mapTo(window, QPoint(0, 0)));
        if (at.intersected(view).size() != at.size().boundedTo(view.size()))
            lost << QStringLiteral("%1 at %2,%3 %4x%5 out of %6,%7 %8x%9")
                        .arg(controlName(c))
                        .arg(at.x())
                        .arg(at.y())
                        .arg(at.width())
                        .arg(at.height())
                        .arg(view.x())
                        .arg(view.y())
                        .arg(view.width())
                        .arg(view.height());
    }
    // A toolbar's buttons that find no room are reached through its extension button.
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        if (!bar->isVisibleTo(window))
            continue;
        const auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        const bool moreShown = more && more->isVisibleTo(window) && window->rect().contains(rectInWindow(more, window));
        for (QAction* a : bar->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QWidget* button = bar->widgetForAction(a);
            const bool shown =
                button && button->isVisibleTo(window) && window->rect().contains(rectInWindow(button, window));
            if (!shown && !moreShown)
                lost << QStringLiteral("toolbar button \"%1\"").arg(a->text());
        }
    }
    return lost;
}

// Work the window system posted as a window came on screen is done: a window fitted again for the
// frame that the window manager drew once the window was up.
void settle()
{
    QCoreApplication::sendPostedEvents();
}

// The window's widgets in the order its focus chain held them as it was made, before anything
// moved them: the order Tab walks.
QList<QPointer<QWidget>> designOrder(QWidget* window)
{
    QList<QPointer<QWidget>> order{window};
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        order << w;
    return order;
}

QWidget* deepestProxy(QWidget* w)
{
    while (w && w->focusProxy())
        w = w->focusProxy();
    return w;
}

// Where Tab goes from `focused` along `order`, as Qt steps through a window's focus chain: to the
// next widget shown and enabled that takes the focus by Tab (itself or through its focus proxy,
// other than a compound widget's part), and there to its focus proxy. None when `focused` was not
// in the window as it was made.
QWidget* nextByDesign(const QList<QPointer<QWidget>>& order, QWidget* window, QWidget* focused)
{
    const qsizetype from = order.indexOf(focused);
    if (from < 0)
        return nullptr;
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget* test = order.at((from + i) % order.size());
        if (!test)
            continue;
        QWidget* proxy = test->focusProxy() ? deepestProxy(test) : nullptr;
        const QWidget* taker = proxy ? proxy : test;
        const bool takes = taker->isEnabled() && (taker->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        const bool part = proxy && proxy->isAncestorOf(test);
        if (takes && !part && test->isVisibleTo(window) && test->isEnabled() && focused != proxy)
            return proxy ? proxy : test;
    }
    return nullptr;
}

// A rectangle in logical pixels in the device pixels it covers at `scale`, as Qt maps a window's
// place and size (each rounded on its own).
QRect inDevicePixels(const QRect& r, double scale)
{
    return {qRound(r.x() * scale), qRound(r.y() * scale), qRound(r.width() * scale), qRound(r.height() * scale)};
}

// Where a window came on screen, in logical pixels: its frame, and what it is centred over, the
// frame of the window it belongs to: its parent's, or for a dialog of the dialog service that has
// none, the window that was active as it came; the free area for a window that belongs to none.
struct Place
{
    QString name;
    QRect frame;
    QRect over;
};

QString placeLine(const Place& p)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
        .arg(p.name)
        .arg(p.frame.x())
        .arg(p.frame.y())
        .arg(p.frame.width())
        .arg(p.frame.height())
        .arg(p.over.x())
        .arg(p.over.y())
        .arg(p.over.width())
        .arg(p.over.height());
}

Place placeOf(const QString& line)
{
    const QStringList f = line.split(QLatin1Char(' '));
    if (f.size() != 9)
        return {};
    return {f[0], QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()),
            QRect(f[5].toInt(), f[6].toInt(), f[7].toInt(), f[8].toInt())};
}

// A user before the program's real dialogs, with no answerer in between: each window that comes
// on screen over the main window is noted where it lies, as it comes and while it moves, and once
// its showing is over it is answered by its class's entry in `answers`, or closed.
class DialogWatch : public QObject
{
public:
    explicit DialogWatch(QWidget* main) : m_main(main), m_previous(Dialogs::answerer())
    {
        Dialogs::setAnswerer(nullptr);
        qApp->installEventFilter(this);
    }
    ~DialogWatch() override
    {
        qApp->removeEventFilter(this);
        Dialogs::setAnswerer(m_previous);
    }
    DialogWatch(const DialogWatch&) = delete;
    DialogWatch& operator=(const DialogWatch&) = delete;

    QMap<QString, std::function<void(QWidget*)>> answers;
    QList<Place> places;
    // The windows noted and not closed since.
    int open() const { return int(m_shown.size()); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // As it is shown, before it takes the activation.
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            auto* w = static_cast<QWidget*>(object);
            if (w->isWindow() && w != m_main) {
                QWidget* over = w->parentWidget() ? w->parentWidget()->window() : nullptr;
                if (!over) {
                    over = QApplication::activeWindow();
                    if (!over || over == w || !over->isVisible())
                        over = m_main;
                }
                m_over.insert(w, over);
            }
        }
        if (event->type() == QEvent::Expose && object->isWindowType()) {
            auto* handle = static_cast<QWindow*>(object);
            QWidget* w = handle->isExposed() && handle->handle() ? QWidget::find(handle->winId()) : nullptr;
            const Qt::WindowType type = w ? w->windowType() : Qt::Widget;
            // The busy window shows only when the work takes longer than its delay, as on a loaded
            // machine: it is no window of the command's own.
            if (w && w != m_main && w->isVisible() && !m_shown.contains(w) && !qobject_cast<QProgressDialog*>(w) &&
                (type == Qt::Dialog || type == Qt::Sheet || type == Qt::Window)) {
                m_shown.insert(w, int(places.size()));
                places << Place{QLatin1String(w->metaObject()->className()), {}, {}};
                note(w);
                const QString name = places.last().name;
                const auto answer = answers.value(name, [](QWidget* window) { window->close(); });
                QTimer::singleShot(0, w, [w, answer] { answer(w); });
            }
        }
        if (object->isWidgetType()) {
            auto* w = static_cast<QWidget*>(object);
            if (m_shown.contains(w)) {
                if (event->type() == QEvent::Hide)
                    m_shown.remove(w);
                else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && w->isVisible())
                    note(w);
            }
        }
        return QObject::eventFilter(object, event);
    }

private:
    void note(QWidget* w)
    {
        Place& p = places[m_shown.value(w)];
        p.frame = w->geometry().marginsAdded(WindowFit::frameMargins(w));
        const QWidget* over = m_over.value(w);
        p.over = over ? over->geometry().marginsAdded(WindowFit::frameMargins(over)) : w->screen()->availableGeometry();
    }

    QWidget* m_main;
    Dialogs::Answerer* m_previous;
    QHash<QWidget*, int> m_shown;
    QHash<QWidget*, QPointer<QWidget>> m_over;
};

// Clicks the middle of the part of that name that the sub-toolbar draws itself.
void pressPart(QWidget* bar, const QString& name)
{
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(bar);
    for (int i = 0; control && i < control->childCount(); ++i)
        if (QAccessibleInterface* part = control->child(i); part && part->text(QAccessible::Name) == name) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->mapFromGlobal(part->rect().center()));
            return;
        }
    ADD_FAILURE() << "no part " << name.toStdString();
}

void trigger(const char* menuItem)
{
    MenuBar_main::instance()->item(QLatin1String(menuItem))->trigger();
}

// Clicks the window's push button of that caption.
void click(QWidget* window, const QString& caption)
{
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == caption)
            return QTest::mouseClick(button, Qt::LeftButton);
    ADD_FAILURE() << "no button " << caption.toStdString();
}

// The file dialog's answer: the name typed, and Return.
std::function<void(QWidget*)> saveAs(const QString& path)
{
    return [path](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    };
}

struct Row
{
    const char* name;
    std::function<QWidget*(Window_main* main)> make;
    // A window that closes as it opens when there is no update to fetch or to install.
    bool closesWithNothingToDo = false;
};

} // namespace

class EveryWindowOnSmallScreens : public MainWindowFixture, public ::testing::WithParamInterface<Screen>
{
protected:
    void TearDown() override
    {
        WindowFit::assumeFrame(std::nullopt);
        MainWindowFixture::TearDown();
    }

    // The frame that the window manager draws (or the platform), in device pixels.
    static QMargins deviceFrame(const QWidget* window)
    {
        if (WindowFit::frameMargins(window).isNull())
            return {};
        return GetParam().frame.value_or(QMargins(2, 2, 2, 2));
    }

    // The window within the free area, its frame as the window manager draws it included, in the
    // screen's logical pixels and in its device pixels; every control shown within reach, the
    // scroll bars shown only where there is something to scroll, and Tab walking the controls in
    // the window's `order`.
    void check(const char* name, QWidget* window, const QList<QPointer<QWidget>>& order, const QString& page = {})
    {
        SCOPED_TRACE(std::string(name) + page.toStdString());
        settle();
        const QRect area = window->screen()->availableGeometry();
        const QRect frame = window->geometry().marginsAdded(WindowFit::frameMargins(window));
        EXPECT_TRUE(area.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " on " << area.width() << "x" << area.height();
        const QRect screen(QPoint(0, 0), GetParam().pixels);
        const QRect pixels = inDevicePixels(window->geometry(), GetParam().scale).marginsAdded(deviceFrame(window));
        EXPECT_TRUE(screen.contains(pixels)) << "frame " << pixels.x() << "," << pixels.y() << " " << pixels.width()
                                             << "x" << pixels.height() << " device pixels";
        if (QScrollArea* scroll = fitScroll(window))
            for (const QScrollBar* bar : {scroll->horizontalScrollBar(), scroll->verticalScrollBar()})
                if (bar->isVisible()) {
                    // A bar that scrolls a pixel shows nothing but a rounding.
                    EXPECT_GT(bar->maximum(), 1) << (bar->orientation() == Qt::Horizontal ? "horizontal" : "vertical");
                }
        const QStringList lost = outOfReach(window);
        EXPECT_TRUE(lost.isEmpty()) << lost.join(QLatin1String("\n")).toStdString();
        tabWalksInOrderWithTheFocusInView(window, order);
    }

    // Real Tab keys walk the window's controls in the order the window was made with, the content
    // that moved into a scroll area included, and each one that takes the focus is in view.
    static void tabWalksInOrderWithTheFocusInView(QWidget* window, const QList<QPointer<QWidget>>& order)
    {
        QScrollArea* scroll = fitScroll(window);
        if (!window->isActiveWindow())
            return;
        const QRect view = scroll ? rectInWindow(scroll->viewport(), window) : QRect();
        for (int i = 0; i < 60; ++i) {
            QWidget* before = QApplication::focusWidget();
            QWidget* next = before ? nextByDesign(order, window, before) : nullptr;
            QTest::keyClick(before ? before : window, Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (!now || now == before)
                break; // a text that takes the Tab itself
            if (next) {
                EXPECT_EQ(now, next) << "Tab from " << controlName(before).toStdString() << " went to "
                                     << controlName(now).toStdString() << ", not to "
                                     << controlName(next).toStdString();
            }
            if (scroll && scroll->widget()->isAncestorOf(now)) {
                EXPECT_TRUE(rectInWindow(now, window).intersects(view)) << controlName(now).toStdString();
            }
        }
    }
};

// Every window the program opens, on a small screen, a netbook's and a scaled one, with no frame
// and with a window manager's: each opens within the screen's free area, title bar included, and
// every control on it can be brought into view and reached.
TEST_P(EveryWindowOnSmallScreens, OpensWithinTheAreaWithEveryControlWithinReach)
{
    if (!ScreenRun::onOwnScreen())
        return ScreenRun::runOnScreen(home(), GetParam().pixels, GetParam().scale, !GetParam().frame);
    WindowFit::install();
    WindowFit::assumeFrame(GetParam().frame);

    Window_main* main = open();
    const QList<QPointer<QWidget>> mainOrder = designOrder(main);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    main->activateWindow();
    (void)QTest::qWaitForWindowActive(main);
    settle();
    std::cout << "window Window_main -> " << main->width() << "x" << main->height()
              << (fitScroll(main) ? " scrolls" : "") << std::endl;
    for (int page = 0; page < main->MerPanel->count(); ++page) {
        main->MerPanel->setCurrentIndex(page);
        check("Window_main", main, mainOrder, QStringLiteral(" page %1").arg(page));
    }
    main->MerPanel->setCurrentIndex(0);

    const Row rows[] = {
        {"Window_PopHelp",
         [](Window_main* m) {
             auto* help = new Window_PopHelp(m);
             ScreenPlacement::centreOver(help, m); // as the help command places it
             return help;
         }},
        {"Window_about", [](Window_main*) { return new Window_about; }},
        {"Window_splash", [](Window_main*) { return new Window_splash; }},
        {"Window_charts", [](Window_main* m) { return new Window_charts(m); }},
        {"Window_alert", [](Window_main* m) { return new Window_alert(m); }},
        {"Window_DateRange", [](Window_main* m) { return new Window_DateRange(m); }},
        {"Window_calendar", [](Window_main* m) { return new Window_calendar(m); }},
        {"Window_template", [](Window_main* m) { return new Window_template(m); }},
        {"Window_modules", [](Window_main* m) { return new Window_modules(m); }},
        {"ModSheetDialog", [](Window_main* m) { return new ModSheetDialog(m); }},
        {"DateTimeInputDialog", [](Window_main* m) { return new DateTimeInputDialog(m); }},
        {"ModNameInputDialog", [](Window_main* m) { return new ModNameInputDialog(m); }},
        {"ModReorderDialog", [](Window_main* m) { return new ModReorderDialog(m); }},
        {"Window_Ads", [](Window_main* m) { return new Window_Ads(m); }},
        {"Window_proxy", [](Window_main* m) { return new Window_proxy(m); }},
        {"Window_research", [](Window_main* m) { return new Window_research(m); }},
        {"Window_sync", [](Window_main* m) { return new Window_sync(m); }},
        {"Window_download", [](Window_main* m) { return new Window_download(m); }, true},
        {"Window_install", [](Window_main* m) { return new Window_install(m); }, true},
        {"Window_preferences", [](Window_main* m) { return new Window_preferences(m); }},
        {"Window_update", [](Window_main* m) { return new Window_update(m); }},
        {"Window_core", [](Window_main* m) { return new Window_core(m); }},
        {"Window_custom", [](Window_main* m) { return new Window_custom(m); }},
        {"Window_progress", [](Window_main*) { return static_cast<QWidget*>(Window_progress::Instance()); }},
        {"Window_password", [](Window_main* m) { return new Window_password(m); }},
        {"Window_setpass", [](Window_main* m) { return new Window_setpass(m); }},
    };
    for (const Row& row : rows) {
        QPointer<QWidget> window = row.make(main);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        const QSize design = window->size();
        const QList<QPointer<QWidget>> order = designOrder(window);
        window->show();
        if (row.closesWithNothingToDo)
            (void)QTest::qWaitFor([&] { return !window->isVisible() || window->windowHandle()->isExposed(); });
        if (row.closesWithNothingToDo && !window->isVisible()) {
            delete window.data();
            continue;
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window);
        settle();
        const bool scrolls = fitScroll(window) != nullptr;
        std::cout << "window " << row.name << " " << design.width() << "x" << design.height() << " -> "
                  << window->width() << "x" << window->height() << (scrolls ? " scrolls" : "") << std::endl;
        // A window that fits the area with its frame opens as it was designed.
        const QSize room = window->screen()->availableGeometry().size();
        if (room.expandedTo(design.grownBy(WindowFit::frameMargins(window))) == room) {
            EXPECT_EQ(window->size(), design) << row.name;
        }
        check(row.name, window, order);
        if (row.name == std::string("Window_modules")) {
            QPointer<QWidget> advanced = new ModAdvancedDialog(static_cast<Window_modules*>(window.data()));
            const QSize advancedDesign = advanced->size();
            const QList<QPointer<QWidget>> advancedOrder = designOrder(advanced);
            advanced->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(advanced));
            settle();
            std::cout << "window ModAdvancedDialog " << advancedDesign.width() << "x" << advancedDesign.height()
                      << " -> " << advanced->width() << "x" << advanced->height() << std::endl;
            check("ModAdvancedDialog", advanced, advancedOrder);
            delete advanced.data();
        }
        delete window.data();
    }
}

// Every dialog that a user opens over the main window, through the menu item or the button the
// user takes, shown for real: each opens where Qt or the program puts it, as without the fitting
// (a dialog centred over its window; a box or window that answers a command and has no parent,
// as the update's offer, over the window that gave the command), where it fits; one
// that does not fit lies within the free area. The same commands run first without the fitting,
// and each dialog comes where Qt put it then, beside its window, or as near as keeps it within
// the area; where the platform draws the frame that Qt counts with, a dialog Qt centres lies with
// its frame's centre over that of its window. The main window stands at the area's top-left,
// away from its centre.
TEST_P(EveryWindowOnSmallScreens, EveryDialogOpensOverItsWindow)
{
    if (!ScreenRun::onOwnScreen()) {
        const QString unfitted = home() + QStringLiteral("/unfitted.txt");
        const Screen& screen = GetParam();
        ScreenRun::runOnScreen(home(), screen.pixels, screen.scale, !screen.frame,
                               {QStringLiteral("MERROWIN_TEST_UNFITTED=") + unfitted});
        ScreenRun::runOnScreen(home(), screen.pixels, screen.scale, !screen.frame,
                               {QStringLiteral("MERROWIN_TEST_QT_PLACES=") + unfitted});
        return;
    }
    const QString unfittedFile = qEnvironmentVariable("MERROWIN_TEST_UNFITTED");
    if (unfittedFile.isEmpty())
        WindowFit::install();
    WindowFit::assumeFrame(GetParam().frame);

    // A diary with days to export and to chart, the charts' files in place, the modules on, and
    // an update for the Help menu's check to offer; no program to open a PDF.
    ASSERT_TRUE(OldDiaryFiles::run(
        GlobalFunctions::DatabaseFilePath(),
        {QStringLiteral("INSERT INTO Merdate (DatMerrowin, intFelt, IntThingsWent, IntSleepQuality, IntSleepHours, "
                        "IntExercise, intmedications, TxtNotes, Demo) VALUES ('%1', 5, 0, 0, NULL, -1, 3, 'A day', 0)")
             .arg(QDate::currentDate().addDays(-1).toString(Qt::ISODate))}));
    ASSERT_TRUE(ChartsShared::UpdateAnyCharts());
    GlobalFunctions::TurnOnModule = true;
    ModData module;
    module.Name = QStringLiteral("Weights");
    module.Order = ModData::GetNewOrder().value();
    ASSERT_TRUE(module.Save());
    ModField field;
    field.ModuleID = module.ID;
    field.Title = QStringLiteral("Morning");
    field.Type = ModField::Text;
    ASSERT_TRUE(field.Save());
    UpdateServerStandIn::TrustCertificate();
    UpdateServerStandIn server;
    ASSERT_TRUE(server.listen());
    server.publish(QStringLiteral("99.0.0"), "package", {QStringLiteral("A newer one.")});
    App::OpenUrl = [](const QUrl&) { return false; };

    Window_main* main = open();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    main->activateWindow();
    (void)QTest::qWaitForWindowActive(main);
    settle();
    // Away from where Qt centres a window, so that a dialog centred over the screen is not taken
    // for one centred over the main window.
    WindowFit::moveFrameTo(main, main->screen()->availableGeometry().topLeft());
    settle();

    DialogWatch watch(main);
    const auto leave = [](QWidget*) {};
    // Remove Data, and the calendar of its start.
    watch.answers[QStringLiteral("Window_DateRange")] = [](QWidget* w) {
        click(w, QStringLiteral("Calendar"));
        w->close();
    };
    trigger("FileClearaRangeofRecords");
    trigger("FilePassword");
    trigger("FileSyncOnline");
    trigger("FileOption");
    trigger("ViewCustom");
    trigger("ViewIsolate");
    pressPart(main->SubBar, QStringLiteral("Save..."));
    pressPart(main->SubBar, QStringLiteral("Search")); // with nothing to search for: a message box
    trigger("FileExportData");
    // Each PDF export asks for its file, shows its progress and tells that no program opens it.
    watch.answers[QStringLiteral("QFileDialog")] = saveAs(home() + QStringLiteral("/Plan.pdf"));
    watch.answers[QStringLiteral("Window_progress")] = leave;
    trigger("ViewPlan");
    trigger("FileExport");
    watch.answers[QStringLiteral("QFileDialog")] = saveAs(home() + QStringLiteral("/Report.pdf"));
    watch.answers[QStringLiteral("Window_DateRange")] = [](QWidget* w) { click(w, QStringLiteral("Export")); };
    // Until `count` windows have come and gone.
    const auto shownAndClosed = [&](qsizetype count) {
        return WaitFor::state([&] { return watch.places.size() >= count && watch.open() == 0; });
    };
    trigger("ViewReport");
    trigger("FileExport");
    ASSERT_TRUE(shownAndClosed(16));
    // The update check with no server to answer, then the update's offer, and the charts with
    // their alert.
    trigger("HelpCheckForUpdate");
    ASSERT_TRUE(shownAndClosed(17));
    // The start's own check reads the same address: it is over before the address is the
    // stand-in's, or (late on a busy machine) it finds the update as well and offers it a second time.
    ASSERT_TRUE(WaitFor::state([&] { return main->ThreadCheck->isFinished(); }));
    const QByteArray closedPort = qgetenv("MERROWIN_UPDATE_SERVER");
    qputenv("MERROWIN_UPDATE_SERVER", server.baseAddress().toUtf8());
    trigger("HelpCheckForUpdate");
    qputenv("MERROWIN_UPDATE_SERVER", closedPort);
    ASSERT_TRUE(shownAndClosed(18));
    watch.answers[QStringLiteral("Window_charts")] = leave;
    trigger("ViewCharts");
    ASSERT_TRUE(WaitFor::state([&] { return !watch.places.isEmpty() && watch.places.last().name == "Window_alert"; }));
    ASSERT_TRUE(WaitFor::state([&] { return !Window_alert::existing(); }));
    Window_charts::instance()->close();

    QStringList names;
    for (const Place& p : std::as_const(watch.places))
        names << p.name;
    EXPECT_EQ(names, QStringList({"Window_DateRange",   "Window_calendar", "Window_setpass",  "Window_sync",
                                  "Window_preferences", "Window_modules",  "Window_template", "QMessageBox",
                                  "QFileDialog",        "QFileDialog",     "Window_progress", "QMessageBox",
                                  "Window_DateRange",   "QFileDialog",     "Window_progress", "QMessageBox",
                                  "QMessageBox",        "Window_update",   "Window_charts",   "Window_alert"}));
    for (const Place& p : std::as_const(watch.places))
        std::cout << "place " << placeLine(p).toStdString() << std::endl;
    if (!unfittedFile.isEmpty()) {
        QFile f(unfittedFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const Place& p : std::as_const(watch.places))
            f.write(placeLine(p).toUtf8() + '\n');
        return;
    }

    QFile f(qEnvironmentVariable("MERROWIN_TEST_QT_PLACES"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<Place> unfitted;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        unfitted << placeOf(line);
    ASSERT_EQ(unfitted.size(), watch.places.size());
    const QRect area = main->screen()->availableGeometry();
    for (qsizetype i = 0; i < unfitted.size(); ++i) {
        const Place& p = watch.places.at(i);
        const Place& q = unfitted.at(i);
        SCOPED_TRACE((placeLine(p) + QStringLiteral(", without the fitting ") + placeLine(q)).toStdString());
        EXPECT_TRUE(area.contains(p.frame));
        if (q.frame.width() > area.width() || q.frame.height() > area.height())
            continue; // does not fit at its own size: the area is all it is kept within
        // The charts window places itself by the main window and its frame, and its alert comes
        // centred over it, then lower by the charts window's top: Qt centres it across.
        if (p.name == QLatin1String("Window_charts"))
            continue;
        if (p.name == QLatin1String("Window_alert")) {
            if (!GetParam().frame) {
                EXPECT_LE(std::abs(p.frame.center().x() - p.over.center().x()), 2);
            }
            continue;
        }
        // Put where Qt put it without the fitting, beside its window, where that lies within the
        // area (Qt keeps a dialog off the area's far edges by a frame it guesses, of up to 40
        // pixels, unless it knows it).
        QRect wanted(QPoint(), p.frame.size());
        wanted.moveCenter(p.over.center() + (q.frame.center() - q.over.center()));
        if (area.adjusted(0, 0, -40, -40).contains(q.frame) && area.contains(wanted)) {
            EXPECT_LE((p.frame.topLeft() - wanted.topLeft()).manhattanLength(), 2)
                << "expected at " << wanted.x() << "," << wanted.y();
        }
        // Centred over its window where Qt knows the frame, or as near as keeps it within the area.
        if (!GetParam().frame) {
            QRect centred(QPoint(), p.frame.size());
            centred.moveCenter(p.over.center());
            const QRect expected = WindowFit::place(area, {}, centred.size(), centred.topLeft()).frame;
            EXPECT_LE((p.frame.topLeft() - expected.topLeft()).manhattanLength(), 4)
                << "centred at " << expected.x() << "," << expected.y();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryWindowOnSmallScreens,
                         ::testing::Values(Screen{"800x600", {800, 600}, 1, std::nullopt},
                                           Screen{"800x600_framed", {800, 600}, 1, QMargins(1, 20, 1, 5)},
                                           Screen{"1024x600", {1024, 600}, 1, std::nullopt},
                                           Screen{"1024x600_framed", {1024, 600}, 1, QMargins(1, 20, 1, 5)},
                                           Screen{"1366x768_at_1_5", {1366, 768}, 1.5, std::nullopt},
                                           Screen{"1366x768_at_1_5_framed", {1366, 768}, 1.5, QMargins(1, 20, 1, 5)},
                                           Screen{"1280x1024", {1280, 1024}, 1, std::nullopt},
                                           Screen{"1280x1024_framed", {1280, 1024}, 1, QMargins(1, 20, 1, 5)},
                                           Screen{"1920x1080", {1920, 1080}, 1, std::nullopt}),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });
