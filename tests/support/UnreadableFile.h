#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

// A file whose every read fails, for the superuser too (who reads a file of mode 000): `path`
// becomes a link to this process's own memory file, which opens as an ordinary file and whose
// read at its start (address 0, never mapped) fails with an I/O error. A writer that replaces
// the file whole replaces the link, so a test sees whether anything was written over it.
namespace UnreadableFile {

inline const QString kTarget = QStringLiteral("/proc/self/mem");

// True when `path` is such a file now, and a read of it does fail.
inline bool Make(const QString& path)
{
    QFile::remove(path);
    if (!QFile::link(kTarget, path))
        return false;
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    f.readAll();
    return f.error() != QFileDevice::NoError;
}

// True while `path` is still the link that Make left: nothing was written in its place.
inline bool Untouched(const QString& path)
{
    const QFileInfo info(path);
    return info.isSymLink() && info.symLinkTarget() == kTarget;
}

} // namespace UnreadableFile
