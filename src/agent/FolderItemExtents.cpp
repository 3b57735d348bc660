/*
 * Reads a whole file as text; callers cannot tell an empty file from one that failed to open.
 */
#include "agent/FolderItemExtents.h"

#include <QFile>
#include <QFileInfo>

namespace FolderItemExtents {

QString ReadAllText(const QString& file)
{
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace FolderItemExtents
