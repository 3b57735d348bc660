#include "app/DesktopIdentity.h"

#include <QGuiApplication>

#include "platform/ImageFile.h"
#include "platform/ResourceFolder.h"

namespace DesktopIdentity {

QString entryName()
{
    return QStringLiteral("merrowin");
}

QIcon icon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString file = ResourceFolder::path() + QStringLiteral("/appicon/merrowin-%1.png").arg(size);
        // Read in the format named: QIcon::addFile would offer the files to every image plugin.
        if (const QPixmap pixmap = ImageFile::read(file); !pixmap.isNull())
            icon.addPixmap(pixmap);
    }
    return icon;
}

void apply()
{
    QGuiApplication::setDesktopFileName(entryName());
    QGuiApplication::setWindowIcon(icon());
}

} // namespace DesktopIdentity
