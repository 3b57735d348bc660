#pragma once

#include "database/ReadAnswer.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <memory>

class MerDatabase;
class RecordSet;
class SqlDatabase;

// The database functions and state of the program-wide GlobalFunctions module: where the diary
// file and its backup live, the backup copy, the short-lived connections beside the database
// object, the version-2 upgrade and the removal of demo data.
namespace GlobalFunctions {

// The program's one database object, stored once its construction has finished.
extern std::unique_ptr<MerDatabase> db;
// The database folder as last worked out.
extern QString FPath;
// The path read from the support folder's "DBFileLocal" (read at most once per run).
extern QString UserDefinedFilePath;
// The backup folder in use; writers pass it to BackDBFileToDir.
extern QString DBBackFilePath;
// The lookup connection of the version-2 upgrade.
extern std::shared_ptr<SqlDatabase> V2DB;
// The folder named in "DBFileLocal" when it could not be reached at the last DatabaseFolder
// call; empty when it was found (or none is named).
extern QString UnreachableDatabaseFolder;

// The folder that holds "Merrowin.rsd". Once the database object exists, the folder of the file it
// opened; before, the folder named in the support folder's "DBFileLocal", or the support folder.
// A named folder that cannot be reached, or a path that is not a full one, gives the support folder
// and is noted in UnreachableDatabaseFolder; the choice itself is kept.
QString DatabaseFolder();
// The diary file: the database object's file once it exists, else DatabaseFolder() +
// "/Merrowin.rsd". Every short-lived connection and the backup copy use it.
QString DatabaseFilePath();
// Forgets the user's database folder: removes "DBFileLocal".
void ForgetUserDatabaseFolder();

// The backup folder's path: the first line of the support folder's "BakFilePath", or the
// support folder.
QString GetBackPath();
// The backup file's name, "Merrowin.backup".
QString DBBackFileName();
// The backup folder for a backup folder path: the path when it names a folder, else the support
// folder.
QString BackupFolder(const QString& path);
// The backup file in use: "Merrowin.backup" in BackupFolder(DBBackFilePath).
QString BackupFilePath();

// True once the user has been told in this run that no backup copy could be made: that is said
// once a run (every failure still goes to the system log).
extern std::atomic<bool> NoBackupTold;

// What became of the backup copy before a write.
struct BackupOutcome
{
    // A fresh copy is in place, or there is no diary file yet to copy.
    bool made = false;
    // The write may go on: the copy was made, or only writing it failed (a full disk, a backup
    // folder that cannot be written to), which leaves the diary's own safety to SQLite's journal.
    // False when the diary itself could not be read whole and sound.
    bool writeMayGoOn = false;
    // Why no copy was made, in the user's words.
    QString reason;
    // The diary read whole is damaged.
    bool damaged = false;
    // The database's code for a diary that could not be read, if it gave one.
    int readCode = 0;
};

// Copies the diary file to the backup file in the folder `path` (the support folder when that
// folder does not exist). The copy is written beside the backup, checked, and replaces it only
// when sound; a failure leaves the previous copy as it was. Shows nothing.
BackupOutcome MakeBackupCopy(const QString& path);
// MakeBackupCopy, with the user told of a failure: a copy that could not be written once in the
// run, as a caution (while the run ends, in the system log only: nothing may wait for the user
// then); a diary that could not be copied, every time (a damaged one as a refused write: what was
// not saved, `notSaved`, and why). True when the write may go on.
bool BackDBFileToDir(const QString& path, const QString& notSaved = QStringLiteral("Your change was not saved"));
// How many backup copies BackDBFileToDir has made since the program started (the benchmark
// reports it beside the time of a save).
qint64 BackupCopiesMade();
// BackDBFileToDir(DBBackFilePath): what every writer of diary data calls first; false means
// the write must not go ahead.
bool BackupBeforeWrite(const QString& notSaved = QStringLiteral("Your change was not saved"));
// Copies a file byte for byte through a temporary file that replaces the target only when the
// copy is whole. The copy is private (0600).
bool CopyFileSafely(const QString& source, const QString& target, QString* error = nullptr);
// CopyFileSafely, then the copy's bytes compared with the source's; false (and `error`) unless
// both are equal.
bool CopyFileVerified(const QString& source, const QString& target, QString* error = nullptr);
// True when both files exist and hold the same bytes.
bool FilesEqual(const QString& a, const QString& b);

// Runs a query on a new connection of its own to the diary file. True when it ran; `rs` and
// `conn` are set only then, and the caller closes both. Shows nothing.
bool SqlRecordSet(const QString& sql, std::unique_ptr<RecordSet>& rs, std::unique_ptr<SqlDatabase>& conn,
                  const QVariantList& values = {});
// One column of every row of a query, as text; empty when anything fails.
QStringList GetSqlToValues(const QString& sql, const QString& column, const QVariantList& values = {});
// The text of `column` in row `row` (from 1; 1 or less the first, beyond the end the last) of
// a query run on a connection of its own; or why it could not be read (nothing shown).
SqlHelpers::ReadAnswer<QString> SqlFirstItemvalueBeforeDBInit(const QString& sql, const QString& column, qint32 row,
                                      const QVariantList& values = {});
// The same value, on the upgrade's lookup connection V2DB; or why it could not be read (no
// V2DB, or a query the diary refused), which the upgrade never takes for an empty value.
SqlHelpers::ReadAnswer<QString> SqlFirstItemvalueForUpgradeToV2(const QString& sql, const QString& column, qint32 row,
                                                                const QVariantList& values = {});

// Converts a version-1 diary file (the diary file when empty) to schema 2.0 in one transaction.
// `originalCopy` names a checked copy of the file made before anything changed; when empty the
// upgrade makes it itself, as the file's name + ".v1x" unless such a copy is already kept (which
// is never overwritten). A file without a days table gets an empty one. True when the upgrade
// was committed; false leaves the file unchanged.
bool UpdateDBToV2(const QString& file = QString(), const QString& originalCopy = QString());

// Removes the sample days (demo = 0) with their items (and module records when the module
// switch is on) in one transaction, after the backup copy. Returns how many days were removed;
// -1 when the sample days could not be counted (told in plain words, nothing removed).
qint32 DeleteDemoData();

} // namespace GlobalFunctions
