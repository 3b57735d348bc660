#include "platform/ResourceFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ResourceFolder {

QString path()
{
    const QString env = qEnvironmentVariable("MERROWIN_RESOURCES");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    // Beside the program in the build tree; in an installed copy, in its share/merrowin folder.
    const QString beside = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/resources"));
    const QString installed =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/merrowin/resources"));
    return !QFileInfo(beside).isDir() && QFileInfo(installed).isDir() ? installed : beside;
}

} // namespace ResourceFolder
