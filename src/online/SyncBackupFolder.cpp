/*
 * Keeps dated copies of the diary and clears out the old ones. Keep prepares the folder, removes
 * what Expired picks out and then makes the new copy under the name from NameFor. Expired reads
 * the day back from the first ten characters of that name, so the two formats must change
 * together.
 */
#include "online/SyncBackupFolder.h"

#include "database/GlobalFunctionsDB.h"
#include "platform/PrivateFiles.h"
#include "support/GlobalFunctions.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SyncBackupFolder {

namespace {

constexpr qint64 kKeptSeconds = 7776000; // 90 days of 86,400 seconds

} // namespace

QString Path()
{
    return QDir(GlobalFunctions::SupportFolder()).filePath(QStringLiteral("SyncBackup"));
}

QString NameFor(const QDateTime& moment)
{
    // Colons are not allowed in Windows file names: "14:07:09" becomes "14-07-09".
    return moment.toLocalTime()
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .replace(QLatin1Char(':'), QLatin1Char('-'));
}

bool Expired(const QString& name, const QDateTime& now)
{
    const QDate day = QDate::fromString(name.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return false;
    // The time of day in the name does not count. Where the clocks do not change, a copy of
    // 2010-03-05 14-07-09 is kept up to 2010-06-03 00:00:00 and expired a second later.
    return QDateTime(day, QTime(0, 0)).secsTo(now) > kKeptSeconds;
}

bool Keep(const QString& diary, const QDateTime& now)
{
    const QString support = GlobalFunctions::SupportFolder();
    if (!QFileInfo(support).isDir())
        return false;
    const QString folder = Path();
    const QFileInfo existing(folder);
    // A plain file of this name would keep the folder from being made.
    if (existing.exists() && !existing.isDir())
        QFile::remove(folder);
    if (!PrivateFiles::makeFolder(folder))
        return false;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // The clearing comes before the copy, so it is done even when the diary turns out to be
    // missing.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        if (!it->isDir() && Expired(it->fileName(), now))
            QFile::remove(it->filePath());
    return QFileInfo(diary).isFile() && GlobalFunctions::CopyFileVerified(diary, QDir(folder).filePath(NameFor(now)));
}

} // namespace SyncBackupFolder
