#pragma once

#include <QIcon>

#include <functional>

namespace DeferredIcon {

// An icon made by `make` the first time it is drawn or measured: an icon that may never be shown
// (the window's icon on a platform without a task bar) costs nothing at start.
QIcon make(std::function<QIcon()> make);

} // namespace DeferredIcon
