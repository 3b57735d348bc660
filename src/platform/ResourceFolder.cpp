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
    const QString programs = QCoreApplication::applicationDirPath();
    const QString beside = QDir::cleanPath(programs + QStringLiteral("/resources"));
    if (QFileInfo(beside).isDir())
        return beside;
    const QString installed = QDir::cleanPath(programs + QStringLiteral("/../share/merrowin/resources"));
    if (QFileInfo(installed).isDir())
        return installed;
    // Neither is there: the callers report the missing folder by this name.
    return beside;
}

} // namespace ResourceFolder
