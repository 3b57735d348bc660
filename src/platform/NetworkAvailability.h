#pragma once

#include <QUrl>

// Whether the computer is connected, as the system's network information tells.
namespace NetworkAvailability {

// True when `target` can be tried: always for a loopback address; otherwise unless the system's
// network information says the computer is disconnected (true when no backend of it loads).
// Any thread may ask; the backend is loaded once, on the event loop's thread.
bool IsConnected(const QUrl& target);

} // namespace NetworkAvailability
