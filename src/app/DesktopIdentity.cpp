#include "app/DesktopIdentity.h"

#include <QFileInfo>
#include <QGuiApplication>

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
        if (QFileInfo::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return icon;
}

void apply()
{
    QGuiApplication::setDesktopFileName(entryName());
    QGuiApplication::setWindowIcon(icon());
}

} // namespace DesktopIdentity
