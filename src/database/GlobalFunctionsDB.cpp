#include "database/GlobalFunctionsDB.h"

#include "database/DefaultItems.h"
#include "database/DiaryFile.h"
#include "database/MerDatabase.h"
#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"
#include "platform/BusyWork.h"
#include "platform/Dialogs.h"
#include "platform/FileWriting.h"
#include "platform/PrivateFiles.h"
#include "platform/SaveFile.h"
#include "platform/SqlDatabase.h"
#include "support/AppShared.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QTextStream>
#include <QThread>
#include <atomic>
#include <cerrno>

namespace GlobalFunctions {

std::unique_ptr<MerDatabase> db;
QString FPath;
QString UserDefinedFilePath;
QString DBBackFilePath;
std::shared_ptr<SqlDatabase> V2DB;
QString UnreachableDatabaseFolder;

namespace {

const QString kDBFileLocal = QStringLiteral("DBFileLocal");
const QString kBakFilePath = QStringLiteral("BakFilePath");

// The first line of a text file, without its line end; empty when it cannot be read.
QString firstLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&f);
    if (in.atEnd())
        return QString();
    return in.readLine();
}

// DatabaseFolder is called from the background thread too; its state changes under this lock.
QRecursiveMutex& folderMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString DatabaseFolder()
{
    // Once the diary is open, its folder is where the database object works, whatever becomes
    // of the chosen folder or "DBFileLocal" during the run.
    if (db && !db->DatabaseFile().isEmpty())
        return QFileInfo(db->DatabaseFile()).absolutePath();
    const QString support = SupportFolder();
    QMutexLocker lock(&folderMutex());
    const QString local = support + QLatin1Char('/') + kDBFileLocal;
    if (!QFileInfo::exists(local)) {
        FPath = support;
        return support;
    }
    if (UserDefinedFilePath.isEmpty()) {
        FPath = firstLine(local);
        UserDefinedFilePath = FPath;
    } else {
        FPath = UserDefinedFilePath;
    }
    if (FPath.isEmpty()) {
        // An empty "DBFileLocal" names no folder: the diary stays in the support folder.
        FPath = support;
        return support;
    }
    if (QDir::isRelativePath(FPath) || !isFolder(FPath)) {
        // The chosen folder cannot be reached (an unmounted disk, a removed folder), or it is no
        // full path and would name a folder that changes with the working folder. The choice is
        // kept so that the start-up can tell the user instead of silently opening another diary.
        UnreachableDatabaseFolder = QDir::cleanPath(FPath);
        FPath = support;
        return support;
    }
    UnreachableDatabaseFolder.clear();
    const QString folder = QDir::cleanPath(FPath);
    return folder;
}

QString DatabaseFilePath()
{
    if (db && !db->DatabaseFile().isEmpty())
        return db->DatabaseFile();
    return DatabaseFolder() + QStringLiteral("/Merrowin.rsd");
}

void ForgetUserDatabaseFolder()
{
    const QString support = SupportFolder();
    QMutexLocker lock(&folderMutex());
    QFile::remove(support + QLatin1Char('/') + kDBFileLocal);
    UserDefinedFilePath.clear();
    UnreachableDatabaseFolder.clear();
    FPath.clear();
}

QString GetBackPath()
{
    const QString support = SupportFolder();
    const QFileInfo file(support + QLatin1Char('/') + kBakFilePath);
    if (!file.exists() || file.size() == 0)
        return support;
    const QString line = firstLine(file.filePath());
    if (line.isEmpty())
        return support;
    return line;
}

QString DBBackFileName()
{
    // The localised text of the key "GlobalFunctions.DBBackFileName"; the program carries only its built-in value.
    return QStringLiteral("Merrowin.backup");
}

QString BackupFolder(const QString& path)
{
    return isFolder(path) ? path : SupportFolder();
}

QString BackupFilePath()
{
    return QDir(BackupFolder(DBBackFilePath)).filePath(DBBackFileName());
}

namespace {
std::atomic<qint64> backupCopies{0};
} // namespace

qint64 BackupCopiesMade()
{
    return backupCopies;
}

BackupOutcome MakeBackupCopy(const QString& path)
{
    BackupOutcome outcome;
    const QString folder = BackupFolder(path);
    if (!isFolder(folder)) {
        outcome.writeMayGoOn = true;
        outcome.reason = QStringLiteral("The backup folder does not exist: ") + folder;
        return outcome;
    }
    const QString source = DatabaseFilePath();
    if (!QFileInfo(source).isFile()) {
        // Nothing to back up yet; an older backup stays as it is.
        outcome.made = outcome.writeMayGoOn = true;
        return outcome;
    }

    // The diary's bytes are read under a reader's lock, so a connection writing meanwhile cannot
    // tear the copy. The copy is checked before it replaces the previous backup: a damaged diary
    // never takes the place of a sound backup.
    const QString target = QDir(folder).filePath(DBBackFileName());
    QString error;
    DiaryFile::CopyFailure failure;
    bool copied = false;
    bool waitForHold = false;
    {
        QMutexLocker lock(db ? &db->accessMutex() : nullptr);
        const QCoreApplication* app = QCoreApplication::instance();
        // On the window's thread the copy is made at once; only a diary that another program holds
        // makes it wait for that program, behind the busy window, the window drawing meanwhile.
        const bool windowsThread = app && QThread::currentThread() == app->thread();
        copied = DiaryFile::CopyChecked(source, target, &error, &failure, windowsThread ? 0 : -1);
        waitForHold = windowsThread && !copied && !failure.writing && SqlDatabase::IsBusyCode(failure.code);
    }
    // Not under the database object's lock, which the window's thread would keep while its event
    // loop goes on: the copy's own reader's lock keeps it one committed state of the diary.
    if (waitForHold)
        BusyWork::run(
            QStringLiteral("Merrowin is reading your diary."),
            [&] { copied = DiaryFile::CopyChecked(source, target, &error, &failure); }, QApplication::activeWindow());
    if (!copied) {
        outcome.writeMayGoOn = failure.writing;
        outcome.damaged = failure.damaged;
        outcome.readCode = failure.writing ? 0 : failure.code;
        if (failure.writing && (failure.code == ENOSPC || failure.code == EDQUOT))
            outcome.reason =
                QStringLiteral("There is not enough free space on the disk of the backup folder: ") + folder;
        else if (failure.writing)
            outcome.reason = QStringLiteral("The copy could not be written in the backup folder ") + folder +
                             QStringLiteral(": ") + error;
        else
            outcome.reason = error;
        return outcome;
    }
    // A write follows: once this turn of the event loop is done, the diary's new state is checked
    // while the user goes on, so that the backup before the next write need not wait for it.
    ++backupCopies;
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [source] { DiaryFile::CheckAhead(source); }, Qt::QueuedConnection);
    outcome.made = outcome.writeMayGoOn = true;
    return outcome;
}

namespace {

// What the user reads of the previous backup copy: named only when there is one.
QString previousCopy(const QString& path)
{
    const QString target = QDir(BackupFolder(path)).filePath(DBBackFileName());
    if (!QFileInfo(target).isFile())
        return QStringLiteral("There is no earlier backup copy of your diary.");
    return QStringLiteral("The previous backup copy was kept as it was: ") + target;
}

// Every failure goes to the system log, each reason once in a row.
void logNoBackup(const QString& reason)
{
    static QMutex mutex;
    static QString last;
    QMutexLocker lock(&mutex);
    if (reason == last)
        return;
    last = reason;
    KestrinAssert::OutputLog(false, QStringLiteral("GlobalFunctions.BackDBFileToDir"), QString(),
                             QStringLiteral("No backup copy was made: ") + reason, false);
}

} // namespace

std::atomic<bool> NoBackupTold{false};

bool BackDBFileToDir(const QString& path, const QString& notSaved)
{
    const BackupOutcome outcome = MakeBackupCopy(path);
    if (outcome.made)
        return true;
    logNoBackup(outcome.reason);
    if (!outcome.writeMayGoOn) {
        const QString copy = QStringLiteral("The backup copy of your diary could not be made.");
        const QString detail = outcome.reason + QStringLiteral("\n\n") + previousCopy(path);
        // The write does not go on over a damaged diary, or one held by another program: said as
        // every refused write is.
        if (outcome.damaged)
            SqlHelpers::ShowFailedWrite(SqlDatabase::CorruptErrorCode, copy, detail, notSaved);
        else if (SqlHelpers::KnownCause(outcome.readCode))
            SqlHelpers::ShowFailedWrite(outcome.readCode, copy, detail, notSaved);
        else
            Dialogs::message(copy, detail, nullptr, Dialogs::Icon::Stop);
        return false;
    }
    // The write goes on. A run that is ending (a quit, a signal, the session's end) has the
    // notice in the system log only; it is shown at a later write of a run that goes on.
    if (!AppShared::EndingRun && !NoBackupTold.exchange(true))
        Dialogs::message(QStringLiteral("No backup copy of your diary could be made."),
                         outcome.reason +
                             QStringLiteral("\n\nMerrowin goes on to save your change without a backup copy. ") +
                             previousCopy(path) +
                             QStringLiteral("\n\nMerrowin tries again before each change, without telling you "
                                            "again until its next start."),
                         nullptr, Dialogs::Icon::Caution);
    return true;
}

bool BackupBeforeWrite(const QString& notSaved)
{
    return BackDBFileToDir(DBBackFilePath, notSaved);
}

bool CopyFileSafely(const QString& source, const QString& target, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    SaveFile out(target, SaveFile::Access::Private);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    qint64 copied = 0;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            if (error)
                *error = in.errorString();
            out.cancelWriting();
            return false;
        }
        // On the file's descriptor, so that a full disk is told as such.
        if (!FileWriting::writeAll(out, chunk, error)) {
            out.cancelWriting();
            return false;
        }
        copied += chunk.size();
    }
    if (copied != in.size()) {
        if (error)
            *error = QStringLiteral("The copy is incomplete.");
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

bool CopyFileVerified(const QString& source, const QString& target, QString* error)
{
    if (!CopyFileSafely(source, target, error))
        return false;
    if (FilesEqual(source, target))
        return true;
    if (error)
        *error = QStringLiteral("The copy differs from the file.");
    return false;
}

bool FilesEqual(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    if (fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        const QByteArray ca = fa.read(1 << 20);
        if (ca.isEmpty())
            return false; // a read error before the end
        const QByteArray cb = fb.read(ca.size());
        if (ca != cb)
            return false;
    }
    return true;
}

bool SqlRecordSet(const QString& sql, std::unique_ptr<RecordSet>& rs, std::unique_ptr<SqlDatabase>& conn,
                  const QVariantList& values)
{
    if (sql.isEmpty())
        return false;
    const QString file = DatabaseFilePath();
    if (!QFileInfo(file).isFile())
        return false;
    auto connection = std::make_unique<SqlDatabase>(file);
    if (!connection->Connect())
        return false;
    auto result = connection->SQLSelect(sql, values);
    if (connection->Error() || !result) {
        connection->Close();
        return false;
    }
    rs = std::move(result);
    conn = std::move(connection);
    return true;
}

QStringList GetSqlToValues(const QString& sql, const QString& column, const QVariantList& values)
{
    QStringList list;
    std::unique_ptr<RecordSet> rs;
    std::unique_ptr<SqlDatabase> conn;
    if (!SqlRecordSet(sql, rs, conn, values) || !rs) {
        if (conn)
            conn->Close();
        return list;
    }
    // The rows are walked without a turn of the event loop, as every read of the diary is: what a
    // click would start meanwhile would use the diary in the middle of this read.
    while (!rs->IsEOF()) {
        list.append(rs->Field(column).StringValue());
        rs->MoveNext();
    }
    rs->Close();
    conn->Close();
    return list;
}

SqlHelpers::ReadAnswer<QString> SqlFirstItemvalueBeforeDBInit(const QString& sql, const QString& column, qint32 row,
                                                               const QVariantList& values)
{
    SqlDatabase conn(DatabaseFilePath());
    return SqlHelpers::FirstItemValue(conn, QStringLiteral("GlobalFunctions.SqlFirstItemvalueBeforeDBInit"), sql,
                                      values, column, row);
}

SqlHelpers::ReadAnswer<QString> SqlFirstItemvalueForUpgradeToV2(const QString& sql, const QString& column, qint32 row,
                                                                const QVariantList& values)
{
    using Answer = SqlHelpers::ReadAnswer<QString>;
    if (!V2DB)
        return Answer::Failed({SqlDatabase::MisuseErrorCode, QStringLiteral("The update's connection is not open.")});
    auto rs = V2DB->SQLSelect(sql, values);
    if (V2DB->Error() || !rs)
        return Answer::Failed({V2DB->ErrorCode(), V2DB->ErrorMessage()});
    const QString result = SqlHelpers::ValueAtRow(*rs, column, row);
    rs->Close();
    return Answer::Of(result);
}

namespace {

const QString kUpgradeV2Place = QStringLiteral("GlobalFunctions.UpdateDBToV2");

void reportUpgradeFailure(const QString& place, const QString& detail)
{
    Dialogs::message(QStringLiteral("Failed to update database file."),
                     detail + QStringLiteral(" (") + place + QStringLiteral(")"), nullptr, Dialogs::Icon::Stop);
}

// "%", "_" and the escape character itself are ordinary characters in a caption.
QString likeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// The ID of the group's first definition whose caption equals `caption` without regard to the
// case of ASCII letters; empty when there is none.
SqlHelpers::ReadAnswer<QString> lookUpDefinition(const QString& caption, int type)
{
    return SqlFirstItemvalueForUpgradeToV2(
        QStringLiteral("SELECT ID FROM RecordItemDefine WHERE Caption LIKE ? ESCAPE '\\' AND Type = ? ORDER BY ID"),
        QStringLiteral("ID"), -1, {likeLiteral(caption), type});
}

struct Group
{
    int type;
    QString word;
};

} // namespace

namespace {

// The statements of the upgrade and the demo removal, letter for letter.
// clang-format off
const char* const kCreateRecordItem = "Create Table RecordItem (NoteDate Varchar,ItemID Integer,ItemValue Integer,IsCheck Boolean)";
const char* const kCreateRecordItemDefine = "Create Table RecordItemDefine (Caption Varchar,ID Integer,CanBeShowed Boolean,CanBeMarked Boolean,Used Boolean,UIType Varchar,Type Integer,Number Integer)";
const char* const kSelectDayLists = "select DatMerrowin,TxtSymptoms,TxtStrategies,TxtTriggers,BlnTrig1,BlnTrig2,BlnSympt1,BlnSympt2,BlnStrat1,BlnStrat2 from MerDate ";
const char* const kNewDayColumns = "DatMerrowin Date,intFelt Integer,IntThingsWent Integer,IntSleepQuality Integer,IntSleepHours Double,IntExercise Integer,TxtTriggers Varchar,TxtSymptoms Varchar,TxtStraTegies Varchar,bLntrig1 Boolean,bLntrig2 Boolean,bLnSympt1 Boolean, bLnSympt2 Boolean,bLnstrat1 Boolean,bLnstrat2 Boolean,intmedications Integer,TxtNotes Varchar";
const char* const kSelectOldDays = "select  DatMerrowin,intFelt,IntThingsWent,IntSleepQuality,IntSleepHours,IntExercise,TxtSymptoms,TxtStrategies,TxtTriggers,BlnTrig1,BlnTrig2,BlnSympt1,BlnSympt2,BlnStrat1,BlnStrat2,intmedications,txtNotes  from MerDate ";
const char* const kDeleteDemoModValues = "DELETE FROM modrecordvalue WHERE mvalue_record_id IN (SELECT DISTINCT mvalue_record_id FROM modrecord,modrecordvalue WHERE mvalue_record_id=mrecord_id AND mrecord_date IN (SELECT DISTINCT DatMerrowin FROM Merdate WHERE demo = 0))";
const char* const kDeleteDemoModReferrers = "DELETE FROM modrecord WHERE mrecord_refer_id IN (SELECT DISTINCT mrecord_refer_id FROM modrecord WHERE mrecord_refer_id IN (SELECT DISTINCT mrecord_id FROM modrecord WHERE mrecord_date IN (SELECT DISTINCT DatMerrowin FROM Merdate WHERE demo = 0)))";
const char* const kDeleteDemoModRecords = "DELETE FROM modrecord WHERE mrecord_date IN (SELECT DISTINCT DatMerrowin FROM Merdate WHERE demo = 0)";
// clang-format on

bool upgradeToV2(const QString& file, const QString& copy);

} // namespace

bool UpdateDBToV2(const QString& diaryFile, const QString& originalCopy)
{
    const QString file = diaryFile.isEmpty() ? DatabaseFilePath() : diaryFile;
    if (!QFileInfo(file).isFile())
        return false;

    // The copy of the version-1 file is made and checked before anything changes; the old day
    // rows are read back from it. A copy kept from an earlier start is never overwritten: this
    // run then reads from a working copy of its own.
    QString copy = originalCopy;
    QString workingCopy;
    if (copy.isEmpty()) {
        copy = file + QStringLiteral(".v1x");
        QString error;
        if (QFileInfo::exists(copy)) {
            workingCopy =
                PrivateFiles::createTemporary(QFileInfo(file).absolutePath(), QFileInfo(copy).fileName(), &error);
            copy = workingCopy;
        }
        if (copy.isEmpty() || !DiaryFile::CopyExact(file, copy, &error)) {
            if (!workingCopy.isEmpty())
                QFile::remove(workingCopy);
            reportUpgradeFailure(kUpgradeV2Place, QStringLiteral("The copy of the database file could not be made: ") +
                                                      (error.isEmpty() ? copy : error));
            return false;
        }
    }
    const bool upgraded = upgradeToV2(file, copy);
    if (!workingCopy.isEmpty())
        QFile::remove(workingCopy);
    return upgraded;
}

namespace {

bool upgradeToV2(const QString& file, const QString& copy)
{
    auto main = std::make_shared<SqlDatabase>(file);
    if (!main->Connect()) {
        reportUpgradeFailure(kUpgradeV2Place, main->ErrorMessage());
        return false;
    }
    SqlDatabase old(copy);
    if (!old.Connect()) {
        reportUpgradeFailure(kUpgradeV2Place, old.ErrorMessage());
        main->Close();
        return false;
    }

    // Everything below runs in the one transaction of the main connection; any failure that
    // would lose data rolls it all back.
    auto fail = [&](const QString& detail) {
        main->Rollback();
        main->Close();
        old.Close();
        V2DB.reset();
        reportUpgradeFailure(kUpgradeV2Place, detail);
        return false;
    };

    main->SQLExecute(QStringLiteral("Drop Table RecordItem"));
    main->SQLExecute(QStringLiteral("Drop Table RecordItemDefine"));
    ProgressWheelRefreshWin();
    if (!main->SQLExecute(QString::fromLatin1(kCreateRecordItem)))
        return fail(main->ErrorMessage());
    if (!main->SQLExecute(QString::fromLatin1(kCreateRecordItemDefine)))
        return fail(main->ErrorMessage());

    qint32 nextId = 0;
    auto insertDefinition = [&](const QString& caption, const Group& group, bool shown) {
        ++nextId;
        return main->SQLExecute(QStringLiteral("INSERT INTO RecordItemDefine (Caption,ID,CanBeShowed,CanBeMarked,"
                                               "Used,UIType,Type,Number) VALUES (?,?,?,1,1,?,?,?)"),
                                {caption, nextId, shown ? 1 : 0, group.word, group.type, nextId});
    };
    const Group stay{0, QStringLiteral("Stay")};
    const Group trigger{1, QStringLiteral("Trigger")};
    const Group symptom{2, QStringLiteral("Symptom")};

    // The user's own items come first.
    auto pref =
        old.SQLSelect(QStringLiteral("select TxtTrig1,TxtTrig2,TxtSympt1,TxtSympt2,TxtStrat1,TxtStrat2 from MerPref "));
    // The user's own items that could not be read would be lost with the old tables.
    if (!pref || old.Error())
        return fail(old.ErrorMessage());
    if (!pref->IsEOF()) {
        const QList<QPair<QString, Group>> own = {
            {QStringLiteral("TxtStrat1"), stay},    {QStringLiteral("TxtStrat2"), stay},
            {QStringLiteral("TxtSympt1"), symptom}, {QStringLiteral("TxtSympt2"), symptom},
            {QStringLiteral("TxtTrig1"), trigger},  {QStringLiteral("TxtTrig2"), trigger}};
        for (const auto& [column, group] : own) {
            const QString caption = pref->Field(column).StringValue();
            if (caption.isEmpty())
                continue;
            if (!insertDefinition(caption, group, true))
                return fail(main->ErrorMessage());
        }
        pref->Close();
    }
    ProgressWheelRefreshWin();

    const QStringList stayDefaults = DefaultItems::StayCaptions();
    const QStringList symptomDefaults = DefaultItems::SymptomCaptions();
    const QStringList triggerDefaults = DefaultItems::TriggerCaptions();
    for (const QString& caption : stayDefaults)
        if (!insertDefinition(caption, stay, true))
            return fail(main->ErrorMessage());
    for (const QString& caption : symptomDefaults)
        if (!insertDefinition(caption, symptom, true))
            return fail(main->ErrorMessage());
    for (int i = 0; i < triggerDefaults.size(); ++i)
        if (!insertDefinition(triggerDefaults.at(i), trigger, i < DefaultItems::ShownTriggers))
            return fail(main->ErrorMessage());
    ProgressWheelRefreshWin();

    // Look-ups run on the main connection, so they see the definitions written above.
    V2DB = main;
    // The user's own items of the old preferences; one that could not be read stops the update.
    QString own[6];
    const char* const ownColumns[6] = {"TxtSympt1", "TxtSympt2", "TxtStrat1", "TxtStrat2", "TxtTrig1", "TxtTrig2"};
    for (int i = 0; i < 6; ++i) {
        const QString column = QLatin1String(ownColumns[i]);
        const SqlHelpers::ReadAnswer<QString> caption = SqlFirstItemvalueForUpgradeToV2(
            QStringLiteral("select ") + column + QStringLiteral(" from MerPref"), column, -1);
        if (caption.failed())
            return fail(caption.failure().message);
        own[i] = caption.value();
    }
    const QString& ownSympt1 = own[0];
    const QString& ownSympt2 = own[1];
    const QString& ownStrat1 = own[2];
    const QString& ownStrat2 = own[3];
    const QString& ownTrig1 = own[4];
    const QString& ownTrig2 = own[5];

    // A check that could not be read stops the update: whether the days table is there is not
    // known. A file without one has no day lists.
    const SqlHelpers::Exists hasDays = SqlHelpers::HasTable(*main, QStringLiteral("MerDate"));
    if (hasDays.failed())
        return fail(hasDays.failure().message);

    // The day's checked items become rows of RecordItem.
    std::unique_ptr<RecordSet> days;
    if (hasDays.value()) {
        days = main->SQLSelect(QString::fromLatin1(kSelectDayLists));
        if (!days || main->Error())
            return fail(main->ErrorMessage());
    }
    if (days) {
        while (!days->IsEOF()) {
            const SqlField dayField = days->Field(QStringLiteral("DatMerrowin"));
            const std::optional<Date> date = dayField.DateValue();
            const QString day = date ? SQLDateStr(*date) : dayField.StringValue();
            // The item of that caption as a row of the day; a caption without a definition adds
            // none. False, with `error`, when the look-up or the write failed.
            QString error;
            auto addItem = [&](const QString& caption, int type) {
                const SqlHelpers::ReadAnswer<QString> id = lookUpDefinition(caption, type);
                if (id.failed()) {
                    error = id.failure().message;
                    return false;
                }
                if (id.value().isEmpty())
                    return true;
                if (main->SQLExecute(
                        QStringLiteral("INSERT INTO RecordItem (NoteDate,ItemID,ItemValue,IsCheck) VALUES (?,?,0,1)"),
                        {day, id.value().toInt()}))
                    return true;
                error = main->ErrorMessage();
                return false;
            };
            const QList<QPair<QString, int>> lists = {{QStringLiteral("TxtSymptoms"), symptom.type},
                                                      {QStringLiteral("TxtStrategies"), stay.type},
                                                      {QStringLiteral("TxtTriggers"), trigger.type}};
            for (const auto& [column, type] : lists) {
                const QString text = days->Field(column).StringValue();
                if (text.isEmpty())
                    continue;
                const QStringList pieces = text.split(QLatin1Char(','));
                for (int i = 0; i + 1 < pieces.size(); ++i)
                    if (!addItem(pieces.at(i), type))
                        return fail(error);
            }
            const QList<std::tuple<QString, QString, int>> flags = {
                {QStringLiteral("BlnSympt1"), ownSympt1, symptom.type},
                {QStringLiteral("BlnSympt2"), ownSympt2, symptom.type},
                {QStringLiteral("BlnStrat1"), ownStrat1, stay.type},
                {QStringLiteral("BlnStrat2"), ownStrat2, stay.type},
                {QStringLiteral("BlnTrig1"), ownTrig1, trigger.type},
                {QStringLiteral("BlnTrig2"), ownTrig2, trigger.type}};
            for (const auto& [column, caption, type] : flags) {
                if (!days->Field(column).BooleanValue() || caption.isEmpty())
                    continue;
                if (!addItem(caption, type))
                    return fail(error);
            }
            days->MoveNext();
        }
        days->Close();
    }

    // The new days table, filled from the copy.
    if (hasDays.value() && !main->SQLExecute(QStringLiteral("Drop Table MerDate")))
        return fail(main->ErrorMessage());
    if (!main->SQLExecute(QStringLiteral("Create Table MerDate (") + QString::fromLatin1(kNewDayColumns) +
                          QStringLiteral(")")))
        return fail(main->ErrorMessage());
    // The days table has just been emptied: a copy that cannot be read back would commit the
    // diary without its days. A file that never had a days table gets an empty one.
    // A check of the copy that could not be read is no "no table": the upgrade stops.
    std::unique_ptr<RecordSet> oldDays;
    const SqlHelpers::Exists hadDays = SqlHelpers::HasTable(old, QStringLiteral("MerDate"));
    if (hadDays.failed())
        return fail(hadDays.failure().message);
    if (hadDays.value()) {
        oldDays = old.SQLSelect(QString::fromLatin1(kSelectOldDays));
        if (!oldDays)
            return fail(old.ErrorMessage());
    }
    if (oldDays) {
        auto text = [&](const char* column) -> QVariant {
            const SqlField f = oldDays->Field(QLatin1String(column));
            return f.IsNull() ? QVariant() : QVariant(f.StringValue());
        };
        auto whole = [&](const char* column) -> QVariant {
            const SqlField f = oldDays->Field(QLatin1String(column));
            return f.IsNull() ? QVariant() : QVariant(f.Int64Value());
        };
        while (!oldDays->IsEOF()) {
            const SqlField hours = oldDays->Field(QStringLiteral("IntSleepHours"));
            const QVariantList values = {text("DatMerrowin"),
                                         whole("intFelt"),
                                         whole("IntThingsWent"),
                                         whole("IntSleepQuality"),
                                         hours.IsNull() ? QVariant() : QVariant(hours.DoubleValue()),
                                         whole("IntExercise"),
                                         text("TxtTriggers"),
                                         text("TxtSymptoms"),
                                         text("TxtStrategies"),
                                         text("BlnTrig1"),
                                         text("BlnTrig2"),
                                         text("BlnSympt1"),
                                         text("BlnSympt2"),
                                         text("BlnStrat1"),
                                         text("BlnStrat2"),
                                         whole("intmedications"),
                                         text("txtNotes")};
            if (!main->SQLExecute(QStringLiteral("INSERT INTO MerDate (DatMerrowin,intFelt,IntThingsWent,"
                                                 "IntSleepQuality,IntSleepHours,IntExercise,TxtTriggers,"
                                                 "TxtSymptoms,TxtStraTegies,bLntrig1,bLntrig2,bLnSympt1,"
                                                 "bLnSympt2,bLnstrat1,bLnstrat2,intmedications,TxtNotes) "
                                                 "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                                  values)) {
                // The whole upgrade is undone and reported; the entry says which step failed.
                const QString error = main->ErrorMessage();
                KestrinAssert::OutputLog(false, kUpgradeV2Place, QStringLiteral("TempDB.InsertRecord(MerDate,dbr)"),
                                         QStringLiteral("Couldn't insert a record.") + error, false);
                return fail(error);
            }
            oldDays->MoveNext();
        }
        oldDays->Close();
    }
    ProgressWheelRefreshWin();
    old.Close();

    // The version record, in the same transaction: in the old key/value table where the file
    // still has it, and in the settings table where the settings have already moved there.
    const SqlHelpers::Exists keyed = SqlHelpers::HasTable(*main, QStringLiteral("MerSysSet"));
    if (keyed.failed())
        return fail(keyed.failure().message);
    if (keyed.value()) {
        // A version row that could not be read is not added a second time.
        const SqlHelpers::ReadAnswer<QString> current = SqlFirstItemvalueForUpgradeToV2(
            QStringLiteral("select propValue from MerSysSet where propName = 'DatabaseVersion'"),
            QStringLiteral("propValue"), -1);
        if (current.failed())
            return fail(current.failure().message);
        const QString statement =
            current.value().isEmpty()
                ? QStringLiteral("insert into MerSysSet (propName,propValue) values ('DatabaseVersion','2.0')")
                : QStringLiteral("Update  MerSysSet  set  propValue = '2.0' where propName = 'DatabaseVersion'");
        if (!main->SQLExecute(statement))
            return fail(main->ErrorMessage());
    }
    const SqlHelpers::Exists settings = SqlHelpers::HasTable(*main, QStringLiteral("MerSettings"));
    if (settings.failed())
        return fail(settings.failure().message);
    if (settings.value()) {
        if (!main->SQLExecute(QStringLiteral("UPDATE MerSettings SET DatabaseVersion = ? WHERE ID = 0"), {2.0}))
            return fail(main->ErrorMessage());
    }
    if (!main->Commit())
        return fail(main->ErrorMessage());
    main->Close();
    return true;
}

} // namespace

qint32 DeleteDemoData()
{
    const QString place = QStringLiteral("GlobalFunctions.DeleteDemoData");
    // A count that could not be read is no "none to remove".
    qint64 count = 0;
    {
        SqlDatabase conn(DatabaseFilePath());
        std::unique_ptr<RecordSet> rs;
        if (conn.Connect())
            rs = conn.SQLSelect(QStringLiteral("SELECT count(*)  AS A1 FROM Merdate WHERE demo=0"));
        if (!rs || rs->IsEOF() || conn.Error()) {
            const SqlHelpers::Failure failure{conn.ErrorCode() ? conn.ErrorCode() : SqlDatabase::MisuseErrorCode,
                                              conn.ErrorMessage()};
            rs.reset();
            conn.Close();
            SqlHelpers::ShowUnread(failure, place, QStringLiteral("The demo data was not removed"));
            return -1;
        }
        count = rs->IdxField(1).Int64Value();
        rs.reset();
        conn.Close();
    }
    if (count < 1)
        return 0;
    if (!BackupBeforeWrite())
        return 0;

    SqlDatabase conn(DatabaseFilePath());
    if (!SqlHelpers::ConnectOrShow(conn, SqlHelpers::At(place)))
        return 0;
    QStringList statements;
    if (TurnOnModule) {
        statements << QString::fromLatin1(kDeleteDemoModValues) << QString::fromLatin1(kDeleteDemoModReferrers)
                   << QString::fromLatin1(kDeleteDemoModRecords);
    }
    statements << QStringLiteral(
                      "Delete From RecordItem where NoteDate in (select DatMerrowin from Merdate where demo = 0)")
               << QStringLiteral("Delete From Merdate where Demo = 0");
    for (const QString& statement : statements) {
        if (!conn.SQLExecute(statement)) {
            SqlHelpers::ShowWriteError(SqlHelpers::RollBack(conn, true), SqlHelpers::At(place),
                                       QStringLiteral("The demo data was not removed"));
            return 0;
        }
    }
    if (!conn.Commit()) {
        SqlHelpers::ShowWriteError(SqlHelpers::RollBack(conn, true), SqlHelpers::At(place),
                                   QStringLiteral("The demo data was not removed"));
        return 0;
    }
    conn.Close();
    if (db)
        db->SaveTimeModification();
    return count;
}

} // namespace GlobalFunctions
