#pragma once

#include <QString>

// Whether a disk is full, decided in one place: from the codes of the failure, never from its
// words (which differ by language, and by who tells them), and from the room left.
namespace DiskRoom {

// The bytes that an ordinary user may still write on the disk that holds `path` (a file or a
// folder; for one that is not there, its nearest folder that is); -1 when the system does not say.
qint64 freeBytes(const QString& path);

// Whether a write to the disk that holds `path` failed for want of room: the database's code says
// so (SQLITE_FULL), or the system's error does (ENOSPC, EDQUOT), or the disk has less than
// `needed` bytes left (a write cut short by a full disk may leave no error of its own). A code
// of 0 says nothing.
bool failedForRoom(const QString& path, int databaseCode, int systemError, qint64 needed = 1);

} // namespace DiskRoom
