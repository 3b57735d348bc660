#include "preferences/UpdateShared.h"

#include "app/App.h"
#include "platform/Date.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QFileInfo>
#include <QStringList>

namespace UpdateShared {

bool CheckedOnStartup = false;
bool IsDownloadNew = false;
bool NotImdQuit = false;
QString LastVersion;
QString DownloadAddress;
QString NewVersionDesc;

void AutoCheckUpdate()
{
    // The update server is not configured yet: there is nothing to check.
}

bool GetNewVersionInfo(bool)
{
    LastVersion.clear();
    DownloadAddress.clear();
    NewVersionDesc.clear();
    return false;
}

bool IsNewBuild()
{
    const QStringList listed = LastVersion.split(QLatin1Char('.'));
    const QStringList own = App::ShortVersion().split(QLatin1Char('.'));
    if (listed.size() < 3 || own.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (listed[i].toInt() != own[i].toInt())
            return listed[i].toInt() > own[i].toInt();
    }
    return false;
}

void SaveLastCheckedTime()
{
    const QString folder = GlobalFunctions::SupportFolder();
    if (QFileInfo(folder).isDir())
        KestrinShared::WriteAllText(folder + QStringLiteral("/LastCheckTime"), Date().SQLDate());
}

void UnmountDiskImage()
{
    // No installer disk image is ever left attached on this system.
}

} // namespace UpdateShared
