#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace PrivateFiles {

namespace {

constexpr QFileDevice::Permissions kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kFolderMode = kFileMode | QFileDevice::ExeOwner;

// QFileInfo reports the owner's bits twice (as owner and as user); compare the owner's only.
QFileDevice::Permissions modeOf(const QString& path)
{
    return QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

} // namespace

bool makeFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        return false;
    if (!QFileInfo(path).isDir())
        return false;
    return modeOf(path) == kFolderMode || QFile::setPermissions(path, kFolderMode);
}

bool makeFile(const QString& path)
{
    return QFileInfo(path).isFile() && (modeOf(path) == kFileMode || QFile::setPermissions(path, kFileMode));
}

QString createTemporary(const QString& folder, const QString& stem, QString* error)
{
    // QTemporaryFile creates its file 0600 and never over an existing one.
    QTemporaryFile file(QDir(folder).filePath(stem + QStringLiteral(".XXXXXX")));
    file.setAutoRemove(false);
    if (!file.open()) {
        if (error)
            *error = file.errorString();
        return QString();
    }
    const QString path = file.fileName();
    file.close();
    if (!makeFile(path)) {
        if (error)
            *error = QStringLiteral("The file could not be made private: ") + path;
        QFile::remove(path);
        return QString();
    }
    return path;
}

bool replace(const QString& from, const QString& to, QString* error)
{
    // rename() replaces the target in one step; QFile::rename would refuse an existing target.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace PrivateFiles
