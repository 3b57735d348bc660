#include "app/ScreenPlacement.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

#include "platform/Dialogs.h"
#include "platform/WindowFit.h"

namespace ScreenPlacement {

namespace {

// The window with its frame as the window manager draws it, or will draw it before it is first
// shown.
QSize frameSize(const QWidget* window)
{
    return window->size().grownBy(WindowFit::frameMargins(window));
}

void placeOn(QWidget* window, const QPoint& topLeft, const QScreen* screen)
{
    if (!screen)
        return WindowFit::moveFrameTo(window, topLeft);
    const WindowFit::Placement at =
        WindowFit::place(WindowFit::usableArea(screen), WindowFit::frameMargins(window), window->size(), topLeft);
    WindowFit::moveFrameTo(window, at.frame.topLeft());
}

// The rectangle of a window with its frame.
QRect withFrame(const QWidget* window)
{
    return window->geometry().marginsAdded(WindowFit::frameMargins(window));
}

QPoint centredIn(const QRect& r, const QSize& size)
{
    return {r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2};
}

const QScreen* screenOf(const QWidget* window)
{
    const QScreen* screen = window->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

void fitToArea(QWidget* window)
{
    const QScreen* screen = screenOf(window);
    if (!screen)
        return;
    const QSize size =
        WindowFit::place(WindowFit::usableArea(screen), WindowFit::frameMargins(window), window->size(), {})
            .client.size();
    if (size == window->size())
        return;
    window->setMinimumSize(window->minimumSize().boundedTo(size));
    window->resize(size);
}

void place(QWidget* window, const QPoint& topLeft)
{
    const QScreen* screen = QGuiApplication::screenAt(QRect(topLeft, frameSize(window)).center());
    placeOn(window, topLeft, screen ? screen : screenOf(window));
}

void centre(QWidget* window)
{
    // A window that answers a command opens over the window the user works in; the main window,
    // which belongs over none, and a window shown while none is on screen, in the middle.
    if (!qobject_cast<QMainWindow*>(window))
        if (const QWidget* over = Dialogs::windowToOpenOver(window); over && over->isVisible())
            return placeOn(window, centredIn(withFrame(over), frameSize(window)), over->screen());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        placeOn(window, centredIn(WindowFit::usableArea(screen), frameSize(window)), screen);
}

void centreOver(QWidget* window, const QWidget* parent)
{
    if (!parent || !parent->isVisible())
        return centre(window);
    placeOn(window, centredIn(withFrame(parent), frameSize(window)), parent->screen());
}

} // namespace ScreenPlacement
