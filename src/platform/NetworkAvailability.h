#pragma once

#include <QUrl>

#include <functional>

// Whether the computer has a network connection, as the system's network information tells.
// Where no backend of it loads, the computer counts as connected.
namespace NetworkAvailability {

// False only when the system reports no connection at all. Callable from any thread.
bool IsOnline();

// True when `target` can be tried: always for a loopback address, else as IsOnline().
bool IsConnected(const QUrl& target);

// Makes IsOnline() answer `answer` (nullptr: the system's answer again); for tests.
void setOverride(std::function<bool()> answer);

} // namespace NetworkAvailability
