#include "platform/FileWriting.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace FileWriting {

namespace {

bool fail(QString* error, int code)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

} // namespace

bool writeAll(QFileDevice& file, const QByteArray& bytes, QString* error)
{
    // Whatever the device still buffers goes first, so that the bytes land in order.
    if (!file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const int fd = file.handle();
    if (fd < 0)
        return fail(error, EBADF);
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(qMin<qint64>(left, qint64(1) << 30)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail(error, errno);
        }
        if (written == 0)
            return fail(error, ENOSPC);
        data += written;
        left -= written;
    }
    return true;
}

bool syncData(QFileDevice& file, QString* error)
{
    if (!file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const int fd = file.handle();
    if (fd < 0)
        return fail(error, EBADF);
    while (::fdatasync(fd) != 0) {
        if (errno != EINTR)
            return fail(error, errno);
    }
    return true;
}

} // namespace FileWriting
