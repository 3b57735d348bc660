/*
 * Builds a file's new content in a temporary file next to the target and renames it into place at
 * the end. open() creates that file, the inherited QFile writes fill it, and commit() flushes,
 * sets the permissions, syncs and renames. m_temp holds its path as long as discard() has to
 * remove it.
 */
#include "platform/SaveFile.h"

#include "platform/FileWriting.h"
#include "platform/PrivateFiles.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

SaveFile::SaveFile(const QString& target, Access access) : m_target(target), m_access(access) {}

SaveFile::~SaveFile()
{
    discard();
}

void SaveFile::discard()
{
    if (m_temp.isEmpty())
        return;
    close();
    QFile::remove(m_temp);
    m_temp.clear();
}

bool SaveFile::open(OpenMode mode)
{
    if (isOpen() || (mode & ~(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) ||
        !(mode & QIODevice::WriteOnly)) {
        setErrorString(QStringLiteral("A file written whole is opened once, for writing only."));
        return false;
    }
    const QFileInfo target(m_target);
    // isDir() follows links, so a link to a folder needs the second test to pass: the rename
    // replaces the link itself.
    if (m_target.isEmpty() || (target.isDir() && !target.isSymLink())) {
        setErrorString(QStringLiteral("The path names a folder."));
        return false;
    }
    m_cancelled = false;
    QString path;
    QString error;
    const int fd = PrivateFiles::openTemporary(target.absolutePath(), target.fileName(),
                                               m_access == Access::Private ? 0600 : 0666, &path, &error);
    if (fd < 0) {
        setErrorString(error);
        return false;
    }
    if (!QFile::open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        QFile::remove(path);
        return false;
    }
    m_temp = path;
    return true;
}

void SaveFile::cancelWriting()
{
    if (isOpen())
        m_cancelled = true;
}

bool SaveFile::commit()
{
    if (!isOpen())
        return false;
    const QString temp = m_temp;
    auto fail = [&](const QString& why) {
        // Read before discard(), because closing the file can clear the error string.
        const QString reason = why.isEmpty() ? errorString() : why;
        discard();
        setErrorString(reason);
        return false;
    };
    if (m_cancelled)
        return fail(QStringLiteral("The writing was cancelled."));
    if (!flush() || error() != QFileDevice::NoError)
        return fail(QString());

    // The new file's permissions: the program's own files are private; a file the user chose keeps
    // those of the regular file it replaces, or has what the umask gave it when it was made.
    mode_t mode = 0600;
    if (m_access == Access::User) {
        struct stat made = {};
        struct stat old = {};
        ::fstat(handle(), &made);
        mode = made.st_mode & 0777;
        // lstat() looks at a link itself, so a link at the target is no regular file and the new
        // file's own mode stands: 0666 under a umask of 022 gives 0644.
        if (::lstat(QFile::encodeName(m_target).constData(), &old) == 0 && S_ISREG(old.st_mode))
            mode = old.st_mode & 0777;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (::fchmod(handle(), mode) != 0 || ::fsync(handle()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    close();
    // From here discard() no longer removes the temporary file; a failed rename does so below.
    m_temp.clear();
    QString why;
    if (!PrivateFiles::replace(temp, m_target, &why)) {
        QFile::remove(temp);
        setErrorString(why);
        return false;
    }
    return true;
}

bool SaveFile::writeFile(const QString& target, const QByteArray& bytes, Access access, QString* error)
{
    SaveFile file(target, access);
    QString why;
    // Stops at the first step that fails; the destructor then removes the temporary file.
    const bool written = file.open(QIODevice::WriteOnly) && FileWriting::writeAll(file, bytes, &why) && file.commit();
    if (!written && error)
        *error = why.isEmpty() ? file.errorString() : why;
    return written;
}
