#pragma once

#include <QDateTime>
#include <QString>

// The support folder's "SyncBackup": one dated copy of the diary as it was before each completed
// download, named by the local date and time of the download ("2010-03-05 14-07-09"), kept for
// 90 days. The folder is the user's own (0700), its copies too (0600).
namespace SyncBackupFolder {

QString Path();
// The copy's name for a moment.
QString NameFor(const QDateTime& moment);
// Whether a copy named `name` is past its 90 days at `now`: more than 7,776,000 seconds after
// the local midnight that begins the day its name starts with. A name that starts with no day
// never is.
bool Expired(const QString& name, const QDateTime& now);

// Removes the expired copies (sub-folders and other names stay) and keeps a copy of `diary`
// under the name for `now`. Silent: nothing is reported; true when the copy was made.
bool Keep(const QString& diary, const QDateTime& now);

} // namespace SyncBackupFolder
