/*
 * Serves the linked-in image raw, or as text encoded from the raw form.
 */
#include "database/EmptyDBImage.h"

#include <cstddef>

extern const unsigned char kMerEmptyDBImage[];
extern const std::size_t kMerEmptyDBImageSize;

namespace EmptyDBImage {

QByteArray bytes()
{
    // Borrows the constant bytes without copying; changing the returned array detaches it first.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(kMerEmptyDBImage),
                                   static_cast<qsizetype>(kMerEmptyDBImageSize));
}

QString base64()
{
    return QString::fromLatin1(bytes().toBase64());
}

} // namespace EmptyDBImage
