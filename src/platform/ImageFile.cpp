/*
 * Decodes a picture file into an image, from which the pixmap is then converted.
 */
#include "platform/ImageFile.h"

#include <QFileInfo>
#include <QImageReader>

namespace ImageFile {

QPixmap read(const QString& path)
{
    return QPixmap::fromImage(readImage(path));
}

QImage readImage(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return {};
    // Lower-casing makes "Logo.PNG" ask for "png".
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace ImageFile
