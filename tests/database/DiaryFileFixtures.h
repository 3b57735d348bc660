#pragma once

#include "platform/SqlDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

// Small builders and readers of diary files in the states that the file checks tell apart.
namespace DiaryFileFixtures {

inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The permission bits of a file or folder (0600, 0755, ...).
inline int modeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Breaks the header of the days table's first page, as a disk fault or an interrupted copy
// would: SQLite's quick check then reports the damage, while the file still opens.
inline bool damage(const QString& file)
{
    int page = 0;
    int pageSize = 0;
    {
        SqlDatabase conn(file);
        if (!conn.Connect())
            return false;
        auto root = conn.SQLSelect("SELECT rootpage FROM sqlite_master WHERE name = 'Merdate' COLLATE NOCASE");
        auto size = conn.SQLSelect("PRAGMA page_size");
        if (!root || root->IsEOF() || !size || size->IsEOF())
            return false;
        page = root->IdxField(1).IntegerValue();
        pageSize = size->IdxField(1).IntegerValue();
        conn.Close();
    }
    QFile f(file);
    if (page < 2 || !f.open(QIODevice::ReadWrite) || !f.seek(qint64(page - 1) * pageSize))
        return false;
    return f.write(QByteArray(16, '\xff')) == 16;
}

} // namespace DiaryFileFixtures
