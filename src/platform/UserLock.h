#pragma once

#include <QString>
#include <memory>

#include <QLockFile>

// The named locks that tell whether a program of the user runs: a lock file in a folder of the
// user's own (the support folder), never a lock shared by the whole system. A lock is given up
// only when its holder has ended; a file left by a process that is gone counts as free.
namespace UserLock {

// The lock `name` in `folder`, not yet taken.
std::unique_ptr<QLockFile> make(const QString& folder, const QString& name);

} // namespace UserLock
