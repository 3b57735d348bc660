#include "platform/UnattendedEnd.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>

namespace UnattendedEnd {

namespace {
std::atomic<bool> g_active{false};
} // namespace

bool active()
{
    return g_active;
}

void begin()
{
    if (g_active.exchange(true))
        return;
    Q_EMIT notice()->began();
}

void reset()
{
    g_active = false;
}

bool endsLoop(QEventLoop& loop)
{
    // Connected before the flag is read: a beginning in between still reaches the loop.
    QObject::connect(notice(), &Notice::began, &loop, &QEventLoop::quit);
    return !active();
}

Notice* notice()
{
    static Notice* board = [] {
        auto* made = new Notice;
        if (QCoreApplication* app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return board;
}

} // namespace UnattendedEnd
