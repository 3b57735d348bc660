#include "app/QuitWhenShown.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace QuitWhenShown {

namespace {

// The widget paints while its window's expose event is handled, so a close queued from the
// event's filter comes after the first paint.
void closeSoon(const QPointer<QWidget>& window)
{
    QTimer::singleShot(0, window, [window] {
        if (window)
            window->close();
    });
}

class ExposeWatcher : public QObject
{
public:
    ExposeWatcher(QWidget* window, QWindow* handle) : QObject(handle), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            closeSoon(m_window);
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

bool requested()
{
    return qEnvironmentVariableIntValue("MERROWIN_QUIT_WHEN_SHOWN") == 1;
}

void arm(QWidget* window)
{
    if (!window || !requested())
        return;
    QWindow* handle = window->windowHandle();
    if (!handle)
        return; // not shown yet
    if (handle->isExposed())
        closeSoon(window);
    else
        handle->installEventFilter(new ExposeWatcher(window, handle));
}

} // namespace QuitWhenShown
