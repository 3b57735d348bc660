#include "database/DiaryRestore.h"

#include "database/DiaryFile.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"
#include "platform/DiskRoom.h"
#include "platform/PrivateFiles.h"
#include "platform/SaveFile.h"
#include "platform/SqlDatabase.h"
#include "support/GlobalFunctions.h"
#include "support/WorkingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace DiaryRestore {

namespace {

Result outcome(Outcome o, const QString& message = QString(), const QString& explanation = QString())
{
    return Result{o, message, explanation, QString()};
}

Result refused(const QString& why)
{
    return outcome(Outcome::Refused, QStringLiteral("The backup could not be restored."),
                   why + QStringLiteral("\n\nYour diary has not been changed."));
}

Result failed(const QString& why)
{
    return outcome(Outcome::Failed, QStringLiteral("The backup could not be restored."),
                   why + QStringLiteral("\n\nYour diary has not been changed."));
}

// Whether the disk of `folder` has less room than `needed` bytes.
bool tooLittleRoom(const QString& folder, qint64 needed)
{
    return DiskRoom::failedForRoom(folder, 0, 0, needed);
}

bool sameDisk(const QString& a, const QString& b)
{
    struct stat first = {};
    struct stat second = {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev;
}

// A restore that a full disk stopped, told as the other writes a full disk refuses are told: the
// disk named (the diary's, or the support folder's when that is another), what helps, and what
// failed on the way as the detail.
Result noRoom(const QString& folder, const QString& detail)
{
    const QString disk = sameDisk(folder, GlobalFunctions::DatabaseFolder())
                             ? QStringLiteral("the disk that holds your diary is full")
                             : QStringLiteral("the disk that holds Merrowin's support folder is full");
    return outcome(
        Outcome::Failed, QStringLiteral("The backup could not be restored because ") + disk + QLatin1Char('.'),
        QStringLiteral("Make room on that disk, then try again. Your diary has not been changed.\n\n") + detail);
}

// Copies an open file to `to` (private), and reads both back to compare them. The file stays
// open: closing it would give up this process's locks on it (POSIX locks end with any close).
bool copyOpenFile(QFile& from, const QString& to, QString* error, bool* full)
{
    SaveFile out(to, SaveFile::Access::Private);
    bool ok = from.seek(0) && out.open(QIODevice::WriteOnly);
    bool readFailed = !ok && from.error() != QFileDevice::NoError;
    while (ok && !from.atEnd()) {
        const QByteArray chunk = from.read(1 << 20);
        readFailed = chunk.isEmpty();
        ok = !readFailed && out.write(chunk) == chunk.size();
    }
    if (!ok || !out.commit()) {
        // A write cut short by a full disk may leave no error of its own: the room tells.
        const QString outError = out.error() != QFileDevice::NoError ? out.errorString() : QString();
        *full = !readFailed && tooLittleRoom(QFileInfo(to).absolutePath(), from.size());
        if (error) {
            if (*full)
                *error = outError.isEmpty() ? QString::fromLocal8Bit(std::strerror(ENOSPC)) : outError;
            else if (readFailed)
                *error = from.errorString();
            else
                *error = outError.isEmpty() ? QStringLiteral("The copy could not be written whole.") : outError;
        }
        return false;
    }
    QFile copy(to);
    ok = from.seek(0) && copy.open(QIODevice::ReadOnly) && copy.size() == from.size();
    while (ok && !from.atEnd())
        ok = from.read(1 << 20) == copy.read(1 << 20);
    if (!ok && error)
        *error = QStringLiteral("The copy differs from the file.");
    return ok;
}

// The upgrade copies that an upgrade of `file` leaves behind.
void removeUpgradeCopies(const QString& file)
{
    QFile::remove(MerDatabase::KeptCopyPath(file, 1.0));
    QFile::remove(MerDatabase::KeptCopyPath(file, 2.0));
}

// Whether the diary keeps its settings or its plan in the old tables of earlier versions, or
// lacks a table of the current form that a start creates; or why that could not be read.
SqlHelpers::Exists inOlderForm(const QString& file)
{
    SqlDatabase conn(file);
    if (!conn.Connect())
        return SqlHelpers::Exists::Failed({conn.ErrorCode(), conn.ErrorMessage()});
    const struct
    {
        const char* table;
        bool older; // what its presence says
    } marks[] = {{"MerSysSet", true},
                 {"MerPlan", true},
                 {"MerSettings", false},
                 {"MerPlanData", false},
                 {"MerCoreDefine", false}};
    for (const auto& mark : marks) {
        const SqlHelpers::Exists there = SqlHelpers::HasTable(conn, QLatin1String(mark.table));
        if (there.failed()) {
            conn.Close();
            return there;
        }
        if (there.value() == mark.older) {
            conn.Close();
            return SqlHelpers::Exists::Of(true);
        }
    }
    conn.Close();
    return SqlHelpers::Exists::Of(false);
}

// The new diary, checked and, when older, upgraded, in a private file in the diary's folder
// (so that it can take the diary's place in one step); empty with `result` set when it fails.
QString prepare(const QString& source, const DiaryFile::Check& check, const QString& folder, Result* result)
{
    QString error;
    DiaryFile::CopyFailure copyFailure;
    const QString work = PrivateFiles::createTemporary(folder, QStringLiteral("Merrowin.rsd.restoring"), &error);
    if (work.isEmpty() || !DiaryFile::CopyChecked(source, work, &error, &copyFailure)) {
        if (!work.isEmpty())
            QFile::remove(work);
        const QString detail = QStringLiteral("The backup could not be copied beside your diary: ") + error;
        *result = (work.isEmpty() ? DiskRoom::failedForRoom(folder, 0, errno)
                                  : copyFailure.writing && DiskRoom::failedForRoom(folder, 0, copyFailure.code))
                      ? noRoom(folder, detail)
                      : failed(QStringLiteral("The backup could not be copied: ") + error);
        return QString();
    }
    // The copy is opened as a start opens the diary, so that what is read from it next finds it
    // as a start would leave it: an older version upgraded, and an older form of this version
    // (the settings and the plan in their old tables) brought to the current one. A diary that
    // needs nothing is not written to.
    bool olderForm = check.version < 3.0;
    if (!olderForm) {
        // A copy whose form could not be read is not opened as if its form were known.
        const SqlHelpers::Exists older = inOlderForm(work);
        if (older.failed()) {
            QFile::remove(work);
            *result = failed(QStringLiteral("The backup's copy could not be read: ") + older.failure().message);
            return QString();
        }
        olderForm = older.value();
    }
    bool opened = false;
    MerDatabase::OpenProblem problem;
    {
        const MerDatabase upgraded(work);
        opened = upgraded.Opened();
        problem = upgraded.Problem();
    }
    removeUpgradeCopies(work);
    if (opened)
        return work;
    // The upgrade's own words speak of the file it works on, which is the backup's copy here.
    QString steps = (QStringList{problem.step} + problem.details).join(QLatin1Char('\n')).trimmed();
    steps.replace(QStringLiteral("The copy of the database file"), QStringLiteral("The update's copy of it"))
        .replace(QStringLiteral("The database file could not be put back from its copy"),
                 QStringLiteral("The backup's copy could not be put back as it was"))
        .replace(QStringLiteral("the database file"), QStringLiteral("the backup's copy"));
    // The update needs room for a copy of the file and for its changes beside it: a disk without
    // that room is the cause, not the backup's format.
    const qint64 needed = QFileInfo(work).size();
    QFile::remove(work);
    QString fullFolder;
    // A database that said its disk is full means the diary's, unless the support folder's (where
    // the update keeps its copy) is the one without room.
    const bool supportFull = tooLittleRoom(GlobalFunctions::SupportFolder(), needed);
    if (tooLittleRoom(folder, needed) || ((problem.noRoom || DiskRoom::failedForRoom(folder, problem.code, 0, needed)) && !supportFull))
        fullFolder = folder;
    else if (supportFull)
        fullFolder = GlobalFunctions::SupportFolder();
    if (!fullFolder.isEmpty()) {
        *result = noRoom(fullFolder, (olderForm ? QStringLiteral("The update of the backup's copy to this version "
                                                                 "stopped: ")
                                                : QStringLiteral("The backup's copy could not be opened: ")) +
                                         steps);
        return QString();
    }
    *result = refused((olderForm ? QStringLiteral("The backup is of an older format and could not be updated to "
                                                  "this version: ")
                                 : QStringLiteral("The backup could not be opened as a diary: ")) +
                      steps);
    return QString();
}

} // namespace

Result NoRoom(const QString& folder, const QString& detail)
{
    return noRoom(folder, detail);
}

namespace {

Result exchange(const QString& given, int lockWaitMs)
{
    const QString support = GlobalFunctions::SupportFolder();
    if (support.isEmpty() || !QFileInfo(support).isDir())
        return outcome(Outcome::NoSupportFolder);
    // Left by a restore that was interrupted.
    const QString temp = WorkingFiles::RestoreCopy();
    if (QFileInfo(temp).isFile())
        QFile::remove(temp);

    const QString source = given.isEmpty() ? GlobalFunctions::BackupFilePath() : given;
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return outcome(Outcome::NoSource);
    const QString target = GlobalFunctions::DatabaseFilePath();

    const DiaryFile::Check check = DiaryFile::Inspect(source, false);
    if (!check.sound())
        return refused(QStringLiteral("The file ") + QDir::toNativeSeparators(source) + QLatin1Char(' ') +
                       DiaryFile::Describe(check) +
                       (check.detail.isEmpty() || check.state == DiaryFile::State::Locked
                            ? QString()
                            : QStringLiteral(" (") + check.detail.section(QLatin1Char('\n'), 0, 0) + QLatin1Char(')')) +
                       QLatin1Char('.'));

    Result result;
    const QString work = prepare(source, check, QFileInfo(target).absolutePath(), &result);
    if (work.isEmpty())
        return result;

    // No other connection may hold the diary while it is set aside and replaced. A file SQLite
    // cannot open (a damaged one) has no holder to wait for.
    SqlDatabase holder(target);
    holder.setBusyTimeout(lockWaitMs);
    QFile current(target);
    const bool exists = current.exists();
    if (exists) {
        const bool locked = holder.Connect() && holder.LockExclusively();
        if (!locked && SqlDatabase::IsBusyCode(holder.ErrorCode())) {
            QFile::remove(work);
            return outcome(Outcome::Locked);
        }
        // A journal left beside a file that could not be locked belongs to that file; it must
        // not be played back into the new one.
        if (!locked)
            QFile::remove(target + QStringLiteral("-journal"));
    }
    QString error;
    bool full = false;
    if (exists && (!current.open(QIODevice::ReadOnly) || !copyOpenFile(current, temp, &error, &full))) {
        holder.Close();
        QFile::remove(work);
        QFile::remove(temp);
        const QString why = QStringLiteral("The copy of your current diary that a restore keeps while it runs could "
                                           "not be made in Merrowin's support folder: ") +
                            (error.isEmpty() ? current.errorString() : error);
        return full ? noRoom(support, why) : failed(why);
    }
    // The diary being replaced is kept beside the backup before its file changes, so that a
    // restore cut short after the exchange never leaves it only in the working file, which the
    // next restore removes.
    const QString keptAs =
        QDir(GlobalFunctions::BackupFolder(GlobalFunctions::DBBackFilePath)).filePath(ReplacedFileName());
    const bool keptBefore = exists && GlobalFunctions::CopyFileVerified(temp, keptAs, &error);
    // The set-aside copy is a working file, which every start removes: one that could not be
    // copied beside the backup is moved there, or else beside itself, under the kept copy's name
    // before the diary changes, so that the replaced diary is never only in the working file.
    QString copy = keptBefore ? keptAs : temp;
    if (exists && !keptBefore) {
        const QString beside = QDir(support).filePath(ReplacedFileName());
        QString why;
        if (PrivateFiles::replace(temp, keptAs, &why))
            copy = keptAs;
        else if (beside != keptAs && PrivateFiles::replace(temp, beside, &why))
            copy = beside;
        if (copy == temp) {
            current.close();
            holder.Close();
            QFile::remove(work);
            QFile::remove(temp);
            return failed(QStringLiteral("Your current diary could not be kept beside the backup while it is "
                                         "replaced: ") +
                          (error.isEmpty() ? why : error));
        }
    }
    const bool replaced = PrivateFiles::replace(work, target, &error);
    current.close();
    holder.Close();
    if (!replaced) {
        QFile::remove(work);
        QFile::remove(temp);
        return failed(QStringLiteral("The diary file could not be replaced: ") + error);
    }

    // The replaced diary: at the source's path, and beside the backup until the next restore.
    Result done = outcome(Outcome::Restored);
    if (!exists)
        return done;
    const bool atSource = GlobalFunctions::CopyFileVerified(copy, source, &error);
    QFile::remove(temp);
    if (!atSource || copy != keptAs)
        done.replacedAt = copy;
    return done;
}

} // namespace

QString TempFileName()
{
    return QStringLiteral("backTempFile");
}

QString ReplacedFileName()
{
    return QStringLiteral("Merrowin.before-restore");
}

Result Exchange(const QString& source, int lockWaitMs)
{
    if (GlobalFunctions::db) {
        QMutexLocker lock(&GlobalFunctions::db->accessMutex());
        GlobalFunctions::db->Close();
        return exchange(source, lockWaitMs);
    }
    return exchange(source, lockWaitMs);
}

} // namespace DiaryRestore
