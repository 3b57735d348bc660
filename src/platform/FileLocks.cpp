#include "platform/FileLocks.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace FileLocks {

QString sqliteLockHolder(const QString& file)
{
    // SQLite's locks on Unix are POSIX locks on the bytes from its "pending byte" (1 GiB) on:
    // the pending and reserved bytes and 510 shared bytes.
    constexpr off_t kPendingByte = 0x40000000;
    constexpr off_t kLockBytes = 512;
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QString();
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kPendingByte;
    lock.l_len = kLockBytes;
    const bool asked = ::fcntl(fd, F_GETLK, &lock) == 0;
    ::close(fd);
    if (!asked || lock.l_type == F_UNLCK || lock.l_pid <= 0)
        return QString();
    QFile comm(QStringLiteral("/proc/%1/comm").arg(lock.l_pid));
    QString name;
    if (comm.open(QIODevice::ReadOnly))
        name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("A program");
    return name + QStringLiteral(" (process %1)").arg(lock.l_pid);
}

} // namespace FileLocks
