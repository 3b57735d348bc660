#include "platform/ImageFile.h"

#include <QFileInfo>
#include <QImageReader>

namespace ImageFile {

QPixmap read(const QString& path)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace ImageFile
