#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

constexpr QFileDevice::Permissions kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kFolderMode = kFileMode | QFileDevice::ExeOwner;

// QFileInfo reports the owner's bits twice (as owner and as user); compare the owner's only.
QFileDevice::Permissions modeOf(const QString& path)
{
    return QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// The names below are checked by hand rather than by regular expressions: the start looks at every
// file of its folders, and compiling the expressions cost it about half a millisecond.
constexpr QStringView kJournal = u"-journal";

// A dot and six letters and digits at the end of `text`, which loses them; false otherwise.
bool takeRandomPart(QStringView& text)
{
    if (text.size() < 7 || text.at(text.size() - 7) != u'.')
        return false;
    for (const QChar c : text.last(6))
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    text.chop(7);
    return true;
}

} // namespace

bool makeFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const bool existed = QFileInfo(path).isDir();
    if (!existed && !QDir().mkpath(path))
        return false;
    if (!QFileInfo(path).isDir())
        return false;
    // A folder that was there loses what others may do in it but keeps what its owner allowed
    // themself: one the user made read-only stays so, and a write in it fails and is told.
    const QFileDevice::Permissions wanted = existed ? modeOf(path) & kFolderMode : kFolderMode;
    return modeOf(path) == wanted || QFile::setPermissions(path, wanted);
}

bool makeFile(const QString& path)
{
    return QFileInfo(path).isFile() && (modeOf(path) == kFileMode || QFile::setPermissions(path, kFileMode));
}

int openTemporary(const QString& folder, const QString& stem, int mode, QString* path, QString* error)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    int code = EEXIST;
    for (int attempt = 0; attempt < 100 && code == EEXIST; ++attempt) {
        QString name = stem + QLatin1Char('.');
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
        name += TemporaryMark();
        const QString candidate = QDir(folder).filePath(name);
        // O_EXCL: never over an existing name, and never through a link planted there.
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
        if (fd >= 0) {
            *path = candidate;
            return fd;
        }
        code = errno;
    }
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    errno = code;
    return -1;
}

QString TemporaryMark()
{
    return QStringLiteral(".merrowin-tmp");
}

bool isOwnTemporary(const QString& name)
{
    const QString mark = TemporaryMark();
    QStringView rest(name);
    if (rest.endsWith(kJournal))
        rest.chop(kJournal.size());
    if (!rest.endsWith(mark))
        return false;
    rest.chop(mark.size());
    return takeRandomPart(rest) && !rest.isEmpty() && !rest.contains(u'\n');
}

bool isTemporaryName(const QString& name, const QString& stem)
{
    if (name.size() <= stem.size() || !name.startsWith(stem))
        return false;
    QStringView rest = QStringView(name).sliced(stem.size());
    if (rest.endsWith(kJournal))
        rest.chop(kJournal.size());
    if (!takeRandomPart(rest))
        return false;
    return rest.isEmpty() || (takeRandomPart(rest) && rest.isEmpty());
}

QString createTemporary(const QString& folder, const QString& stem, QString* error)
{
    QString path;
    const int fd = openTemporary(folder, stem, 0600, &path, error);
    if (fd < 0)
        return QString();
    ::close(fd);
    if (!makeFile(path)) {
        if (error)
            *error = QStringLiteral("The file could not be made private: ") + path;
        QFile::remove(path);
        return QString();
    }
    return path;
}

int WriteError(const QString& folder)
{
    QString path;
    const int fd = openTemporary(folder, QStringLiteral("write-test"), 0600, &path);
    if (fd < 0)
        return errno;
    // A block's worth: on a full disk even one byte needs a block that is not there.
    const QByteArray bytes(4096, '\0');
    int code = 0;
    for (qsizetype done = 0; done < bytes.size() && code == 0;) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0)
            code = ENOSPC;
        else if (errno != EINTR)
            code = errno;
    }
    if (code == 0 && ::fsync(fd) != 0)
        code = errno;
    ::close(fd);
    QFile::remove(path);
    return code;
}

bool replace(const QString& from, const QString& to, QString* error)
{
    // rename() replaces the target in one step; QFile::rename would refuse an existing target.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    const int code = errno;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    errno = code;
    return false;
}

} // namespace PrivateFiles
