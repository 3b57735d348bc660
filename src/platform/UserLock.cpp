#include "platform/UserLock.h"

#include <QLockFile>

namespace UserLock {

std::unique_ptr<QLockFile> make(const QString& folder, const QString& name)
{
    auto lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + name);
    lock->setStaleLockTime(0); // never taken from a holder that still runs, however long
    return lock;
}

} // namespace UserLock
