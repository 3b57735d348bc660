#include "platform/NetworkAvailability.h"

#include "platform/EventLoopCall.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkInformation>
#include <QThread>

namespace NetworkAvailability {

namespace {

QMutex g_mutex;
bool g_loaded = false;

void load()
{
    QMutexLocker lock(&g_mutex);
    if (!g_loaded)
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    g_loaded = true;
}

// The backend's object lives on the event loop's thread, so that it follows the network later.
bool loadOnEventLoop()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        load();
        return true;
    }
    return EventLoopCall::Run(app, load);
}

} // namespace

bool IsConnected(const QUrl& target)
{
    const QHostAddress host(target.host());
    if (host.isLoopback() || target.host() == QLatin1String("localhost"))
        return true;
    {
        QMutexLocker lock(&g_mutex);
        if (!g_loaded) {
            lock.unlock();
            if (!loadOnEventLoop())
                return true;
        }
    }
    const QNetworkInformation* info = QNetworkInformation::instance();
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

} // namespace NetworkAvailability
