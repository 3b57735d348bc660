/*
 * Answers whether the computer is connected, from an override if one is set, otherwise from Qt's
 * network information backend. The backend's state is one atomic that goes from NotAsked, by way
 * of Asked when the load is queued, to Loaded or Missing. Short of a loaded backend reporting
 * Disconnected, the answer is connected.
 */
#include "platform/NetworkAvailability.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkInformation>
#include <QThread>

#include <atomic>

namespace NetworkAvailability {

namespace {

QMutex g_mutex;
std::function<bool()> g_override;

enum : int { NotAsked, Asked, Loaded, Missing };
std::atomic<int> g_backend{NotAsked};

void load()
{
    g_backend =
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability) ? Loaded : Missing;
}

// The backend belongs to the application's thread and is loaded there, once. Asked first from
// another thread, the load is handed to the event loop and this answer counts as connected.
bool backendLoaded()
{
    if (g_backend == NotAsked) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread()) {
            load();
        } else {
            int expected = NotAsked;
            // The exchange lets one thread alone queue the load; another that also saw NotAsked
            // finds Asked here and just answers.
            if (g_backend.compare_exchange_strong(expected, Asked))
                QMetaObject::invokeMethod(
                    app, [] { load(); }, Qt::QueuedConnection);
        }
    }
    return g_backend == Loaded;
}

} // namespace

bool IsOnline()
{
    {
        QMutexLocker lock(&g_mutex);
        // The override runs with the mutex held, so it must not call IsOnline() or setOverride()
        // itself.
        if (g_override)
            return g_override();
    }
    if (!backendLoaded())
        return true;
    const QNetworkInformation* info = QNetworkInformation::instance();
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

bool IsConnected(const QUrl& target)
{
    const QHostAddress host(target.host());
    if (host.isLoopback() || target.host() == QLatin1String("localhost"))
        return true;
    return IsOnline();
}

void setOverride(std::function<bool()> answer)
{
    QMutexLocker lock(&g_mutex);
    g_override = std::move(answer);
}

} // namespace NetworkAvailability
