#include "app/DesktopIdentity.h"

#include <QGuiApplication>

#include "app/DeferredIcon.h"
#include "platform/ImageFile.h"
#include "platform/ResourceFolder.h"

namespace DesktopIdentity {

QString entryName()
{
    return QStringLiteral("merrowin");
}

QIcon icon()
{
    // Read when the platform first asks for it (X11 does so as the first window is made).
    return DeferredIcon::make([] {
        QIcon icon;
        for (int size : {16, 32, 48, 64, 128, 256}) {
            const QString file = ResourceFolder::path() + QStringLiteral("/appicon/merrowin-%1.png").arg(size);
            // Read in the format named: QIcon::addFile would offer the files to every image plugin.
            if (const QPixmap pixmap = ImageFile::read(file); !pixmap.isNull())
                icon.addPixmap(pixmap);
        }
        return icon;
    });
}

void apply()
{
    QGuiApplication::setDesktopFileName(entryName());
    QGuiApplication::setWindowIcon(icon());
}

} // namespace DesktopIdentity
