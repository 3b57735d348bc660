/*
 * Writes and syncs on the file's descriptor instead of through Qt, so that the system's own error
 * number is at hand. Both public functions first empty Qt's buffer through flushedHandle, and both
 * report failures as a text and in errno.
 */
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
    // Set last, since building the text may change errno.
    errno = code;
    return false;
}

// The file's descriptor once whatever the device still buffers has gone out (so that later
// bytes land in order); -1 with `error` set when that failed.
int flushedHandle(QFileDevice& file, QString* error)
{
    if (!file.flush()) {
        // Kept before errorString(), which could overwrite it.
        const int code = errno;
        if (error)
            *error = file.errorString();
        errno = code;
        return -1;
    }
    const int fd = file.handle();
    if (fd < 0)
        fail(error, EBADF);
    return fd;
}

} // namespace

bool writeAll(QFileDevice& file, const QByteArray& bytes, QString* error)
{
    const int fd = flushedHandle(file, error);
    if (fd < 0)
        return false;
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        // At most 1 GiB a call; after a short write the loop goes on from the first byte not yet
        // taken.
        const ssize_t written = ::write(fd, data, size_t(qMin<qint64>(left, qint64(1) << 30)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail(error, errno);
        }
        // No progress and no error would loop forever, so it is told as a full disk.
        if (written == 0)
            return fail(error, ENOSPC);
        data += written;
        left -= written;
    }
    return true;
}

bool syncData(QFileDevice& file, QString* error)
{
    const int fd = flushedHandle(file, error);
    if (fd < 0)
        return false;
    while (::fdatasync(fd) != 0) {
        if (errno != EINTR)
            return fail(error, errno);
    }
    return true;
}

} // namespace FileWriting
