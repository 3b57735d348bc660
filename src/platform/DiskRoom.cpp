/*
 * Measures the room left on a disk and judges, from error codes first and that room second,
 * whether a write failed because the disk was full.
 */
#include "platform/DiskRoom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sqlite3.h>
#include <sys/statvfs.h>

namespace DiskRoom {

qint64 freeBytes(const QString& path)
{
    QFileInfo at(path);
    // The nearest folder that is there.
    QString folder = at.isDir() ? at.absoluteFilePath() : at.absolutePath();
    // With only /a there, /a/b/c.txt climbs from /a/b to /a. The root is its own parent, which
    // ends the climb.
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            break;
        folder = up;
    }
    struct statvfs disk = {};
    if (folder.isEmpty() || ::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return -1;
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}

bool failedForRoom(const QString& path, int databaseCode, int systemError, qint64 needed)
{
    // The low byte is SQLite's primary code, so extended codes match too.
    if ((databaseCode & 0xff) == SQLITE_FULL || systemError == ENOSPC || systemError == EDQUOT)
        return true;
    const qint64 room = freeBytes(path);
    // An unknown room (-1) does not count as full.
    return room >= 0 && room < qMax<qint64>(needed, 1);
}

} // namespace DiskRoom
