#include "platform/WindowFit.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMoveEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace WindowFit {

namespace {

std::optional<QMargins> g_assumed; // device pixels
QMargins g_lastSeen;               // device pixels, of the last window drawn with a frame

const char* const kDesign = "merrowinFitDesign";
const char* const kLeast = "merrowinFitLeast";
const char* const kFixed = "merrowinFitFixed";
const char* const kFitted = "merrowinFitMargins";
const char* const kScroll = "merrowinFitScroll";
const char* const kLimits = "merrowinFitLimits"; // the size limits the last fit left

int roundUp(int devicePixels, double scale)
{
    return int(std::ceil(devicePixels / scale - 1e-9));
}

// Qt gives a frame in logical pixels rounded to the nearest: the largest frame in device pixels
// that it can stand for.
int deviceBound(int logical, double scale)
{
    if (scale == std::floor(scale))
        return int(logical * scale);
    return std::max(0, int(std::ceil((logical + 0.5) * scale)) - 1);
}

double scaleOf(const QWidget* window)
{
    const QScreen* screen = window->screen();
    return screen ? screen->devicePixelRatio() : window->devicePixelRatioF();
}

bool framed(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return !(window->windowFlags() & Qt::FramelessWindowHint) && type != Qt::SplashScreen && type != Qt::Popup &&
           type != Qt::ToolTip;
}

// The frame the platform reports for a window on the screen, in device pixels; none before the
// window manager has drawn it. A frame still being made (the window already within a frame that
// is not sized yet) reads with sides below zero, or with the whole frame's width and height on its
// right and bottom (the window still at the frame's corner, where no title bar leaves it): it is
// no frame yet either.
QMargins platformFrame(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    if (!handle || !window->isVisible())
        return {};
    if (g_assumed)
        return handle->isExposed() ? *g_assumed : QMargins();
    const QMargins m = handle->frameMargins();
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return {};
    if (m.left() == 0 && m.top() == 0 && (m.right() > 0 || m.bottom() > 0))
        return {};
    const double scale = scaleOf(window);
    return {deviceBound(m.left(), scale), deviceBound(m.top(), scale), deviceBound(m.right(), scale),
            deviceBound(m.bottom(), scale)};
}

bool managed(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool ||
           type == Qt::SplashScreen;
}

bool fixedSize(const QWidget* window)
{
    return window->minimumSize() == window->maximumSize();
}

// The smallest size at which the window's controls keep their places.
QSize smallest(const QWidget* window)
{
    if (fixedSize(window))
        return window->size();
    QSize least = window->minimumSize();
    if (const QLayout* layout = window->layout())
        least = least.expandedTo(layout->minimumSize());
    return least.boundedTo(window->size());
}

// The scroll area of a window larger than its screen. The control that takes the focus is
// scrolled into view by the watcher below, by Tab as by any other way, so the area adds no
// scrolling of its own to Tab.
class FitScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

// Moves the window's content into a scroll area that fills the window; the Tab order is kept.
QScrollArea* makeScrollable(QWidget* window, const QSize& least)
{
    if (auto* scroll = window->property(kScroll).value<QScrollArea*>())
        return scroll;
    // Made in the window first: a control moved within one window keeps its place in the
    // window's focus chain, as it would not through a widget of its own.
    QScrollArea* scroll = new FitScrollArea(qobject_cast<QMainWindow*>(window) ? nullptr : window);
    scroll->setObjectName(QStringLiteral("FitScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // no stop of its own in the Tab order
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const bool fixed = fixedSize(window);

    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        if (main->layout())
            main->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        QWidget* central = main->takeCentralWidget();
        scroll->setWidget(central);
        scroll->setWidgetResizable(!fixed && central->maximumSize() != central->minimumSize());
        main->setCentralWidget(scroll);
    } else {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("FitContent"));
        if (fixed) {
            content->setFixedSize(window->size());
        } else {
            content->setMinimumSize(least);
            content->resize(window->size());
            scroll->setWidgetResizable(true);
        }
        scroll->setWidget(content);
        if (QLayout* layout = window->layout())
            content->setLayout(layout); // takes the layout and the controls it holds
        for (QObject* child : window->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w || w == scroll || w->isWindow() || w->parentWidget() != window)
                continue;
            const QRect where = w->geometry();
            const bool hidden = w->isHidden();
            w->setParent(content);
            w->setGeometry(where);
            w->setVisible(!hidden);
        }
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
    }
    window->setProperty(kScroll, QVariant::fromValue(scroll));
    return scroll;
}

void fit(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The design is taken again whenever the window's own code has set its size limits since the
    // last fit (a window made fixed at another size, or free to change its size), so that a fit
    // for a frame that comes late never puts back a size the window has left.
    const QRect limits(QPoint(window->minimumWidth(), window->minimumHeight()),
                       QPoint(window->maximumWidth(), window->maximumHeight()));
    if (!window->property(kDesign).isValid() || window->property(kLimits).toRect() != limits) {
        window->setProperty(kDesign, window->size());
        window->setProperty(kLeast, smallest(window));
        window->setProperty(kFixed, fixedSize(window));
    }
    const QSize design = window->property(kDesign).toSize();
    const QSize least = window->property(kLeast).toSize();
    const bool fixed = window->property(kFixed).toBool();
    const QMargins m = frameMargins(window);
    window->setProperty(kFitted, QVariant::fromValue(m));
    const auto keepLimits = [window] {
        window->setProperty(kLimits, QRect(QPoint(window->minimumWidth(), window->minimumHeight()),
                                           QPoint(window->maximumWidth(), window->maximumHeight())));
    };
    keepLimits();

    const QPoint wanted = window->geometry().topLeft() - QPoint(m.left(), m.top());
    // At a fractional scale Qt gives the window manager a size increment of more than one device
    // pixel, to which it may round the window down: a logical pixel less than asked. The room
    // made for a scroll bar has that pixel more, so that the other bar never shows for it.
    const double scale = screen->devicePixelRatio();
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window) +
                    (scale == std::floor(scale) ? 0 : 1);
    const Placement at = place(usableArea(screen), m, fixed ? design : window->size(), wanted, {bar, bar});
    if (at.client == window->geometry())
        return;
    const QSize size = at.client.size();
    // A window that nothing has placed is left where the window manager puts it, if it fits. A
    // dialog has been placed over its parent by now, by its own show event.
    if (!window->testAttribute(Qt::WA_Moved) && !qobject_cast<QDialog*>(window) && size == window->size())
        return;
    if (size.width() < least.width() || size.height() < least.height())
        makeScrollable(window, least);
    if (fixed)
        window->setFixedSize(size);
    else
        window->setMinimumSize(window->minimumSize().boundedTo(size));
    keepLimits();
    window->setGeometry(at.client);
}

class Watcher : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // The control that takes the keyboard focus is scrolled into view, however it takes it
        // (a window that comes forward, or gets its focus back from a menu, keeps its view).
        if (type == QEvent::FocusIn && object->isWidgetType()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                showFocus(static_cast<QWidget*>(object));
        }
        // The window of a widget comes on screen: the widget has had its own show event, in
        // which its code, or Qt for a dialog, has given it its size and place; it is fitted
        // before the window system shows it anywhere.
        if (type == QEvent::Show && object->isWindowType())
            if (QWidget* w = widgetOf(static_cast<QWindow*>(object)); w && managed(w) && w->isVisible())
                fit(w);
        // Shown and drawn: by now the window manager has put its frame around the window, and
        // leaves the window itself where it was.
        if (type == QEvent::Expose && object->isWindowType() && static_cast<QWindow*>(object)->isExposed())
            if (QWidget* w = widgetOf(static_cast<QWindow*>(object)); w && managed(w) && w->isVisible()) {
                takeDrawnFrame(w);
                frameKnown(w);
            }
        if ((type == QEvent::Move || type == QEvent::Resize) && object->isWidgetType()) {
            auto* w = static_cast<QWidget*>(object);
            if (managed(w) && w->isVisible()) {
                takeDrawnFrame(w);
                frameKnown(w);
            }
        }
        return QObject::eventFilter(object, event);
    }

private:
    // The widget a window of the platform stands for; none for a window of its own (one that
    // has no platform window yet is not asked for one).
    static QWidget* widgetOf(QWindow* handle) { return handle->handle() ? QWidget::find(handle->winId()) : nullptr; }

    static void showFocus(QWidget* now)
    {
        for (QWidget* p = now->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(p);
                scroll && scroll->objectName() == QLatin1String("FitScroll")) {
                const int across = scroll->horizontalScrollBar()->value();
                const int down = scroll->verticalScrollBar()->value();
                scroll->ensureWidgetVisible(now);
                // A control longer than the view in one direction (a bar across the window) cannot
                // be shown whole that way: the view is not moved for it there. A text field shows
                // its caret, wherever it is.
                if (now->testAttribute(Qt::WA_InputMethodEnabled))
                    continue;
                const QSize view = scroll->viewport()->size();
                if (now->width() > view.width())
                    scroll->horizontalScrollBar()->setValue(across);
                if (now->height() > view.height())
                    scroll->verticalScrollBar()->setValue(down);
            }
    }

    // A widget keeps the frame that its window had when the window system last told of a move.
    // A move told while the window manager was still putting its frame around the window (the
    // window already within a frame of one pixel that is sized only afterwards) leaves the widget
    // a frame that is not the one drawn, and nothing corrects it until the window moves again:
    // meanwhile its frame and its place read wrong, and a move of it goes by that wrong frame.
    // Once the window is on screen the widget takes the frame that is drawn.
    static void takeDrawnFrame(QWidget* w)
    {
        QWindow* handle = w->windowHandle();
        if (!handle || !handle->isExposed() || g_assumed)
            return;
        const QMargins drawn = handle->frameMargins();
        const QRect inner = w->geometry();
        const QRect outer = w->frameGeometry();
        const QMargins held(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                            outer.bottom() - inner.bottom());
        if (held == drawn)
            return;
        // The window's own move, where it is: the widget reads its frame again and stays.
        QMoveEvent again(handle->position(), handle->position());
        QCoreApplication::sendEvent(handle, &again);
    }

    // The window manager has drawn the window's frame: a window fitted for a smaller one is
    // fitted again (once its events have been handled).
    static void frameKnown(QWidget* w)
    {
        if (!w->property(kFitted).isValid())
            return;
        const QMargins own = platformFrame(w);
        if (own.isNull())
            return;
        g_lastSeen = own;
        const QMargins used = w->property(kFitted).value<QMargins>();
        const QMargins now = frameMargins(w);
        if (now.left() <= used.left() && now.top() <= used.top() && now.right() <= used.right() &&
            now.bottom() <= used.bottom())
            return;
        QMetaObject::invokeMethod(
            w,
            [window = QPointer<QWidget>(w)] {
                if (window && window->isVisible())
                    fit(window);
            },
            Qt::QueuedConnection);
    }
};

} // namespace

QMargins logicalMargins(const QMargins& devicePixels, double scale)
{
    if (scale <= 0)
        scale = 1;
    return {roundUp(devicePixels.left(), scale), roundUp(devicePixels.top(), scale),
            roundUp(devicePixels.right(), scale), roundUp(devicePixels.bottom(), scale)};
}

Placement place(const QRect& area, const QMargins& frame, const QSize& design, const QPoint& wantedFrameTopLeft,
                const QSize& scrollBars)
{
    const QSize room(std::max(1, area.width() - frame.left() - frame.right()),
                     std::max(1, area.height() - frame.top() - frame.bottom()));
    QSize size = design.boundedTo(room);
    if (size != design) {
        // Cut in one direction, the window makes room for the scroll bar of that direction.
        QSize grown = design;
        if (design.height() > room.height())
            grown.rwidth() += scrollBars.width();
        if (grown.width() > room.width()) {
            grown.rheight() += scrollBars.height();
            if (design.height() <= room.height() && grown.height() > room.height())
                grown.rwidth() += scrollBars.width();
        }
        size = grown.boundedTo(room);
    }
    const QSize outer = size.grownBy(frame);
    // The far edge first, so that a window larger than the area keeps its frame's top-left in it.
    const int x = std::max(area.left(), std::min(wantedFrameTopLeft.x(), area.left() + area.width() - outer.width()));
    const int y = std::max(area.top(), std::min(wantedFrameTopLeft.y(), area.top() + area.height() - outer.height()));
    Placement p;
    p.frame = QRect(QPoint(x, y), outer);
    p.client = QRect(QPoint(x + frame.left(), y + frame.top()), size);
    p.scrolls = size.width() < design.width() || size.height() < design.height();
    return p;
}

QRect usableArea(const QScreen* screen)
{
    const QRect area = screen->availableGeometry();
    const double scale = screen->devicePixelRatio();
    if (scale == std::floor(scale))
        return area;
    // Qt gives the area's place and size each rounded to the nearest logical pixel: the device
    // pixels that it surely covers begin no later than `first` and end no sooner than `end`.
    const auto device = [scale](double logical) { return int(std::ceil(logical * scale - 1e-9)); };
    const QPoint first(device(area.x() + 0.5) - 1, device(area.y() + 0.5) - 1);
    const QPoint end(device(area.x() - 0.5) + device(area.width() - 0.5),
                     device(area.y() - 0.5) + device(area.height() - 0.5));
    // A window's place and size round each on their own too, which can add a device pixel at
    // its far edges: the area ends a device pixel sooner.
    const auto from = [scale](int pixel) { return int(std::ceil(pixel / scale - 1e-9)); };
    const auto to = [scale](int pixel) { return int(std::floor((pixel - 1) / scale + 1e-9)); };
    return {QPoint(from(first.x()), from(first.y())), QPoint(to(end.x()) - 1, to(end.y()) - 1)};
}

QMargins frameMargins(const QWidget* window)
{
    if (!framed(window))
        return {};
    const QMargins own = platformFrame(window);
    return logicalMargins(own.isNull() ? g_lastSeen : own, scaleOf(window));
}

void assumeFrame(std::optional<QMargins> devicePixels)
{
    g_assumed = devicePixels;
    g_lastSeen = {};
}

void moveFrameTo(QWidget* window, const QPoint& frameTopLeft)
{
    const QMargins m = frameMargins(window);
    // No frame drawn yet to go by: the window system puts the frame of a window not yet made at
    // the point it is moved to.
    if (m.isNull() && framed(window) && !window->testAttribute(Qt::WA_WState_Created))
        return window->move(frameTopLeft);
    window->setGeometry(QRect(frameTopLeft + QPoint(m.left(), m.top()), window->size()));
}

void showTopLeft(QWidget* window)
{
    if (auto* scroll = window->window()->property(kScroll).value<QScrollArea*>()) {
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->minimum());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->minimum());
    }
}

void install()
{
    static QPointer<Watcher> watcher;
    if (watcher || !qApp)
        return;
    watcher = new Watcher(qApp);
    qApp->installEventFilter(watcher);
}

} // namespace WindowFit
