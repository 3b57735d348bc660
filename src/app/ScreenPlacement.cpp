#include "app/ScreenPlacement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ScreenPlacement {

namespace {

// The window with its frame; before it is first shown the frame is not known yet and the
// window's own size stands for it.
QSize frameSize(const QWidget* window)
{
    return window->frameGeometry().size();
}

void placeOn(QWidget* window, const QPoint& topLeft, const QScreen* screen)
{
    if (!screen) {
        window->move(topLeft);
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize size = frameSize(window);
    // The far edge first, so that a window larger than the area ends at its top-left.
    const int x = std::max(area.left(), std::min(topLeft.x(), area.left() + area.width() - size.width()));
    const int y = std::max(area.top(), std::min(topLeft.y(), area.top() + area.height() - size.height()));
    window->move(x, y);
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
    const QSize room = screen->availableGeometry().size() - (frameSize(window) - window->size());
    const QSize size = window->size().boundedTo(room);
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
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        placeOn(window, centredIn(screen->availableGeometry(), frameSize(window)), screen);
}

void centreOver(QWidget* window, const QWidget* parent)
{
    if (!parent || !parent->isVisible())
        return centre(window);
    placeOn(window, centredIn(parent->frameGeometry(), frameSize(window)), parent->screen());
}

} // namespace ScreenPlacement
