#include "charts/ChartsShared.h"

#include "platform/Dialogs.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace ChartsShared {

bool FirstTimeShowCharts = false;
int PopupChartsType = 2;

namespace {
// Copies the resources' chart files into the support folder; all of them, or only missing ones.
bool copyCharts(bool all)
{
    const QString source = KestrinShared::GetResourceFolder() + QStringLiteral("/Charts");
    const QString target = GlobalFunctions::SupportFolder() + QStringLiteral("/Charts");
    if (!QFileInfo(source).isDir())
        return false;
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext()) {
        const QString file = it.next();
        const QString out = target + QLatin1Char('/') + QDir(source).relativeFilePath(file);
        if (!all && QFileInfo::exists(out))
            continue;
        QDir().mkpath(QFileInfo(out).path());
        QFile::remove(out);
        ok = QFile::copy(file, out) && ok;
    }
    return ok;
}
} // namespace

void CheckAnyChart()
{
    if (!copyCharts(false))
        Dialogs::message(QStringLiteral("An unknown error occur when checking files."));
}

void UpdateAnyCharts()
{
    if (!copyCharts(true))
        Dialogs::message(QStringLiteral("An error occur when updating Merrowin charts."));
}

void ConfigureAnyChart()
{
    // The chart page is drawn by our own script renderer, which needs no trust file.
}

} // namespace ChartsShared
