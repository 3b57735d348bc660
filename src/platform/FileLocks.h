#pragma once

#include <QString>

namespace FileLocks {

// The program that holds an SQLite lock on the database file, as "name (process N)"; empty
// when no other process holds one or it cannot be told. Opening and closing the file drops any
// POSIX lock of this process on it, so call it only while this process has no connection to it.
QString sqliteLockHolder(const QString& file);

} // namespace FileLocks
