#include "platform/ResourceFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace ResourceFolder {

QString path()
{
    const QString env = qEnvironmentVariable("MERROWIN_RESOURCES");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/resources"));
}

}  // namespace ResourceFolder
