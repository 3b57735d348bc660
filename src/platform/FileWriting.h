#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

// Writing a file's bytes so that a failure is told with the system's reason. QFileDevice takes a
// write that stops part-way (a full disk, a file size limit) as a short write without a reason,
// and a buffered one fails only when it is flushed, again without one ("Unknown error").
namespace FileWriting {

// Writes all the bytes to the open file, on its descriptor. False, with the system's reason in
// `error` (when given) and its number in errno, when any of them could not be written.
bool writeAll(QFileDevice& file, const QByteArray& bytes, QString* error = nullptr);
// Puts what was written to the open file on the disk (its data, and its size). False, with the
// system's reason (and errno), when the disk did not take it.
bool syncData(QFileDevice& file, QString* error = nullptr);

} // namespace FileWriting
