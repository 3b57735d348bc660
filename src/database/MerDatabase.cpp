/*
 * Opens the diary's SQLite file, makes or upgrades it where needed, and then serves reads, writes
 * and XML exports of it. Construction runs open, which inspects the file, copies one older than
 * version 3.0 and lets openSteps load the settings and titles and run the upgrades; a step that
 * fails is noted in m_problem, from which ProblemText makes what the user is told. After that,
 * methods on the object's own connection take its recursive lock, connect, work, commit or roll
 * back, and close. Changes to the settings and titles are handed to the event loop's thread, and
 * an object marked NotRead is read before it is changed.
 */
#include "database/MerDatabase.h"

#include "database/DBShared.h"
#include "database/DefaultItems.h"
#include "database/EmptyDBImage.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerCoreDefine.h"
#include "database/MerPlanData.h"
#include "database/MerSettings.h"
#include "database/PropertyIntrospection.h"
#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"
#include "platform/BusyWork.h"
#include "platform/Dialogs.h"
#include "platform/DiskRoom.h"
#include "platform/EventLoopCall.h"
#include "platform/PrivateFiles.h"
#include "platform/SaveFile.h"
#include "record/CoreDataShared.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"
#include "support/KestrinShared.h"
#include "support/StoredDay.h"
#include "support/WorkingFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThread>
#include <QVersionNumber>
#include <QXmlStreamWriter>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace {

// Why a reading of the diary failed for a cause that may pass (another program holding the diary,
// a read the disk or the system refused), in plain words, with what helps; both empty for any
// other cause, such as a damaged file.
SqlHelpers::WriteCause passingCause(int code)
{
    // Asked with the whole code and before the switch, so a busy diary is told as such whatever
    // its low byte is.
    if (SqlDatabase::IsBusyCode(code))
        return {QStringLiteral("another program is using your diary"),
                QStringLiteral("Close that program, or wait until it has done, then choose Try Again.")};
    // The low byte of an extended SQLite code is its primary code, so each variant of a read error
    // lands in one case: SQLITE_IOERR_READ is 266, and 266 & 0xff is 10, which is SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_IOERR:
        return {QStringLiteral("the disk that holds your diary gave a read error"),
                QStringLiteral("Make sure that the disk is connected and working, then choose Try Again.")};
    case SQLITE_AUTH:
        return {QStringLiteral("the read was refused"),
                QStringLiteral("Choose Try Again. If it is refused again, quit Merrowin and open it later.")};
    // The empty answer is a signal as well: ProblemMayPass tests `why` for emptiness to decide
    // whether trying again is worth offering.
    default:
        return {};
    }
}

// What a step of the opening reads or writes ("Failed to load titles."), for the user.
QString subjectOfStep(const QString& step)
{
    // The first match wins, and the words looked for are those of the step texts in openSteps, odd
    // spelling included. A step text that is reworded there without a change here falls through to
    // the plain "Your diary".
    if (step.contains(QLatin1String("options")) || step.contains(QLatin1String("setting")))
        return QStringLiteral("Your diary's settings");
    if (step.contains(QLatin1String("titles")) || step.contains(QLatin1String("core defination")))
        return QStringLiteral("Your diary's titles");
    // The steps write this word both ways, "Failed to load plan." and "Failed to update Plan
    // table.", hence the comparison without regard to case.
    if (step.contains(QLatin1String("plan"), Qt::CaseInsensitive))
        return QStringLiteral("Your diary's plan");
    return QStringLiteral("Your diary");
}

using Locker = QMutexLocker<QRecursiveMutex>;

using SqlHelpers::ConnectOrShow;
using SqlHelpers::HasTable;

// A step of making or upgrading the diary that failed. Given the database's failure, a cause that
// the user can act on is told in plain words, with `text` and the database's words (`detail`) as
// the detail; else `text`, with the database's words as its explanation.
void show(const QString& text, const SqlHelpers::Failure& failure = {}, const QString& detail = QString())
{
    // A detail given by the caller wins over the database's own message; with neither, the text
    // stands alone, and no empty line is added to it below.
    const QString words = detail.isEmpty() && !failure.message.isEmpty() ? failure.message : detail;
    if (SqlHelpers::TellKnownCause(failure.code, words.isEmpty() ? text : text + QLatin1Char('\n') + words,
                                   QStringLiteral("Your diary was not changed")))
        return;
    Dialogs::message(text, words);
}

// Neither this statement nor the table statements after it say IF NOT EXISTS, so running one on a
// diary that has the table is an error. EnsureModuleTables therefore looks first, and UpdateDBToV3
// judges its result by which tables are there at the end.
const char* const kCreateTemplate =
    "CREATE TABLE template (template_name varchar PRIMARY KEY, template_date datetime, template_relation integer, "
    "template_sort integer, template_order integer);";
const char* const kCreateTemplateItem =
    "CREATE TABLE templateitem (item_id integer PRIMARY KEY, item_template_name varchar, item_query_index "
    "integer, item_query_criteria integer, item_query_id integer, item_query_issub boolean, item_query_relation "
    "integer, item_query_sublastidx integer, item_query_subnextidx integer, item_query_target varchar, "
    "item_query_targetsub varchar, item_value_integer integer, item_value_real real, item_value_string varchar);";
// This text and the module tables' statements contain line ends. They are run whole through
// SQLExecute; ExecuteSql would cut them into pieces, because it treats each line as a statement of
// its own.
const char* const kCreateGoals = "CREATE TABLE goals (\n"
                                 "goals_content varchar,\n"
                                 "goals_status varchar,\n"
                                 "goals_order integer,\n"
                                 "goals_type integer)";
const char* const kCreateModTable = "CREATE TABLE modtable (\n"
                                    "module_id integer PRIMARY KEY,\n"
                                    "module_name varchar,\n"
                                    "module_order integer)";
const char* const kCreateModProp = "CREATE TABLE modprop (\n"
                                   "mprop_id integer PRIMARY KEY,\n"
                                   "mprop_type integer,\n"
                                   "mprop_belongsto integer,\n"
                                   "mprop_name varchar,\n"
                                   "mprop_value varchar,\n"
                                   "mprop_notes varchar)";
const char* const kCreateModField = "CREATE TABLE modfield (\n"
                                    "mfield_id integer PRIMARY KEY,\n"
                                    "mfield_module_id integer,\n"
                                    "mfield_title varchar,\n"
                                    "mfield_type integer,\n"
                                    "mfield_order integer)";
const char* const kCreateModRecord = "CREATE TABLE modrecord (\n"
                                     "mrecord_id integer PRIMARY KEY,\n"
                                     "mrecord_date varchar,\n"
                                     "mrecord_module_id integer,\n"
                                     "mrecord_refer_id integer,\n"
                                     "mrecord_removed integer,\n"
                                     "mrecord_order integer)";
const char* const kCreateModRecordValue = "CREATE TABLE modrecordvalue (\n"
                                          "mvalue_id integer PRIMARY KEY,\n"
                                          "mvalue_record_id integer,\n"
                                          "mvalue_field_id integer,\n"
                                          "mvalue_value varchar)";

// The look-ups of the module rows of a day, of a module's days and of what refers to a row.
const char* const kModuleIndexes[] = {
    "CREATE INDEX IF NOT EXISTS ModRecordModuleDay ON modrecord (mrecord_module_id, mrecord_date)",
    "CREATE INDEX IF NOT EXISTS ModRecordDay ON modrecord (mrecord_date)",
    "CREATE INDEX IF NOT EXISTS ModRecordRefer ON modrecord (mrecord_refer_id)",
    "CREATE INDEX IF NOT EXISTS ModValueRecord ON modrecordvalue (mvalue_record_id, mvalue_field_id)",
    "CREATE INDEX IF NOT EXISTS ModValueField ON modrecordvalue (mvalue_field_id)"};

// Stops at the first index that fails and leaves the commit or the rollback to the caller, so the
// indexes can join a transaction that also makes the tables. IF NOT EXISTS in each statement makes
// a second run harmless.
bool createModuleIndexes(SqlDatabase& conn)
{
    for (const char* statement : kModuleIndexes)
        if (!conn.SQLExecute(QString::fromLatin1(statement)))
            return false;
    return true;
}

// Whether the table has the column, or why its columns could not be read.
SqlHelpers::Exists hasColumn(SqlDatabase& conn, const QString& table, const QString& column)
{
    // A failed look-up is kept apart from "no such column", so a caller can tell an unreadable
    // diary from an old one. Names are compared without regard to case because SQLite treats
    // column names so: "Demo" and "demo" are one column.
    auto rs = conn.FieldSchema(table);
    if (!rs || conn.Error())
        return SqlHelpers::Exists::Failed({conn.ErrorCode(), conn.ErrorMessage()});
    for (; !rs->IsEOF(); rs->MoveNext())
        if (rs->Field(QStringLiteral("ColumnName")).StringValue().compare(column, Qt::CaseInsensitive) == 0)
            return SqlHelpers::Exists::Of(true);
    return SqlHelpers::Exists::Of(false);
}

// Text that XML 1.0 cannot hold (control characters other than tab and line ends, lone
// surrogates, U+FFFE and U+FFFF) is dropped so that every document parses.
QString xmlSafe(const QString& text)
{
    // Works on UTF-16 units, so a character beyond U+FFFF is two steps of the text. The result is
    // at most as long as the input, which the reserve relies on to avoid growing the string.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A proper pair is copied whole and `++i` steps over its second half. U+1F600, stored as
        // D83D DE00, is kept in this way; the bound on i + 1 keeps a high half at the very end
        // from reading past the text.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        // What is still a surrogate here has no partner: a high half not followed by a low one, or
        // a low half that comes first. XML has no way to write it.
        if (c.isSurrogate())
            continue;
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D)
            continue;
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        out += c;
    }
    return out;
}

// Opens <item><key>key</key><value>; closeItem ends the value and the item.
void openItem(QXmlStreamWriter& xml, const QString& key)
{
    xml.writeStartElement(QStringLiteral("item"));
    xml.writeTextElement(QStringLiteral("key"), xmlSafe(key));
    xml.writeStartElement(QStringLiteral("value"));
}

// Ends the two innermost open elements, whatever they are. Items that are nested in a value
// therefore have to be closed from the inside out, one closeItem for each openItem, or the
// document's elements end in the wrong places.
void closeItem(QXmlStreamWriter& xml)
{
    xml.writeEndElement(); // value
    xml.writeEndElement(); // item
}

// Columns that hold secrets never leave the program in an export.
bool isSecretColumn(const QString& column)
{
    // Consulted by serviceKey for tables that have no list of keys of their own. For the tables
    // with a list, a column that is not in the list is left out anyway.
    static const QStringList secrets = {QStringLiteral("PwAnswer"), QStringLiteral("PwQuestion"),
                                        QStringLiteral("WebPassword")};
    return secrets.contains(column, Qt::CaseInsensitive);
}

// A null list means that the target takes no items, while an empty list still counts as an item
// target. writeCriterion relies on this to know whether a stored 0 has to be rewritten.
bool isItemTarget(const QString& target)
{
    return CoreDataShared::ItemsForTarget(target) != nullptr;
}

// Tells an item's ID from its caption in writeCriterion: "12" and " 12 " read as numbers, "Walk"
// and the empty text do not. A caption made of digits alone counts as a number too, and so is
// passed on unchanged.
bool readsAsNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

// The diary in its usual place; the other constructor takes any file, such as one that is being
// restored.
MerDatabase::MerDatabase() : MerDatabase(GlobalFunctions::DatabaseFilePath()) {}

MerDatabase::MerDatabase(const QString& file)
{
    construct(file);
}

MerDatabase::~MerDatabase() = default;

// Major and minor number alone, so a program version of 4.2.1 is written as "4.2" into the
// envelope of each export.
QString MerDatabase::VersionText()
{
    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(MERROWIN_VERSION));
    return QString::number(v.majorVersion()) + QLatin1Char('.') + QString::number(v.minorVersion());
}

// The name has to come out the same on each start, because makeUpgradeCopy takes an existing file
// of this name as a copy that an earlier start left. For a file diary.rsd, version 1.0 gives
// diary.rsd.v1x in the diary's own folder, and version 2.0 gives diary.rsd.v2x in the support
// folder.
QString MerDatabase::KeptCopyPath(const QString& file, double version)
{
    const QFileInfo info(file);
    const QString tag = version < 2.0 ? QStringLiteral(".v1x") : QStringLiteral(".v2x");
    QString name = info.fileName();
    // The copies of a working file of the program's own (a restore's) are working files too:
    // named as its temporary files are named ("stem.v1x.XXXXXX.merrowin-tmp"), so that the start
    // after a run that was killed on the way removes them with it.
    if (PrivateFiles::isOwnTemporary(name) && name.endsWith(PrivateFiles::TemporaryMark()))
        name.insert(name.size() - PrivateFiles::TemporaryMark().size() - 7, tag);
    else
        name += tag;
    // The 7 in the insertion above covers the dot and the six random characters before the mark.
    // In "a.AbC123.merrowin-tmp", 21 characters with a mark of 13, the tag goes in at 21 - 13 - 7
    // = 1, which gives "a.v1x.AbC123.merrowin-tmp".
    return (version < 2.0 ? info.absolutePath() : GlobalFunctions::SupportFolder()) + QLatin1Char('/') + name;
}

void MerDatabase::construct(const QString& file)
{
    // Nothing else can reach the object before its construction has returned, so the steps take
    // no lock of their own here; the upgrades run on a thread of their own and take it there.
    setDatabaseFile(file);
    // The three objects start with their classes' defaults. They have to exist before open runs,
    // because its steps load into them, and a new or empty diary gets these very defaults written
    // to it.
    Setting = std::make_unique<MerSettings>();
    Plan = std::make_unique<MerPlanData>();
    CoreDefine = std::make_unique<MerCoreDefine>();

    // Holds back the boxes that the steps would show. Their texts become part of the problem's
    // details below, so a failed start can be told in one message and not in several.
    Dialogs::Collector collected;
    bool opened = false;
    {
        // The steps each connect and close; they share one connection, closed at the end.
        KeepOpen oneConnection(*this);
        // The scope around this call matters: the object that keeps the connection open is gone
        // before the working copy is removed and the last Close runs.
        opened = open();
    }
    // A copy made just for this start goes once it is of no more use. It stays when it carries the
    // lasting name, or when the start failed and m_problem.keptCopy points the user to it; putBack
    // sets both when the diary could not be restored.
    if (!m_workCopy.isEmpty() && !m_workCopyIsKept && (opened || m_problem.keptCopy != m_workCopy))
        QFile::remove(m_workCopy);
    Close();
    if (!opened) {
        // Added after what the steps noted themselves, so the specific details come first and the
        // collected box texts follow.
        m_problem.details += collected.texts();
        // A step that failed on a damaged file is told as the damage.
        FinishFileCheck();
    }
}

// Waits for the full inspection of the file, of which open used the first result. Damage found
// here replaces a step's failure, and the step is cleared, so that ProblemText speaks of the file.
// A file problem that was already noted is left as it is.
bool MerDatabase::FinishFileCheck()
{
    const DiaryFile::Check whole = DiaryFile::FinishInspection(DatabaseFile());
    if (!whole.sound() && m_problem.file.sound()) {
        m_problem.file = whole;
        m_problem.step.clear();
    }
    return Opened();
}

// Returns false in each case so that a step can note its failure and leave in one line, as in
// `return failed(...)`. The code taken is the first failure's; the steps call ForgetFailure when
// they begin so that an earlier step's code is not taken for theirs.
bool MerDatabase::failed(const QString& step, const QString& detail)
{
    m_problem.step = step;
    m_problem.code = FirstFailureCode();
    if (!detail.isEmpty())
        m_problem.details.append(detail);
    return false;
}

bool MerDatabase::open()
{
    // Decides from the inspection whether the file is made, opened or left alone. The copy for an
    // upgrade is made before openSteps, since openSteps writes from its first statement on.
    const QString file = DatabaseFile();
    const DiaryFile::Check check = DiaryFile::TakeInspection(file, true);
    bool created = false;
    switch (check.state) {
    case DiaryFile::State::Missing:
        if (!CreateDatabaseFile()) {
            // Read before anything else is called, since any later library call may change errno,
            // and the check for a full disk depends on it.
            const int error = errno;
            // The box that CreateEmptyDB would have shown says the same as the step noted next;
            // dropping its text keeps it from appearing twice in the details.
            if (auto* collector = Dialogs::Collector::current())
                collector->takeTexts();
            failed(QStringLiteral("Failed to create database file. (MerDatabase.CreateEmptyDB)"));
            // The program's empty diary needs room for its image.
            m_problem.noRoom =
                DiskRoom::failedForRoom(QFileInfo(file).absolutePath(), 0, error,
                                        QByteArray::fromBase64(EmptyDBImage::base64().toLatin1()).size());
            return false;
        }
        // A file just made needs no upgrade copy and has no old definitions to clear away;
        // openSteps gets the flag for the second reason.
        created = true;
        break;
    // A diary of a newer version is opened in the same way as a sound one of this version.
    case DiaryFile::State::Sound:
    case DiaryFile::State::TooNew:
        break;
    // Locked, read-only, unreadable and other bad states end here, before the file's permissions,
    // its copy or its contents are touched. ProblemText can therefore say that the file was not
    // changed.
    default:
        m_problem.file = check; // never written to
        return false;
    }
    PrivateFiles::makeFile(file);

    // A file that needs an upgrade is copied, and the copy checked, before anything changes; a
    // step that fails puts the copy back, so the file stays byte for byte as it was.
    if (!created && check.version < 3.0 && !makeUpgradeCopy(check.version))
        return false;
    // From here on a failure has to be undone. The order below is the upgrade mark, then the
    // restored file, then the check for changes by an earlier start, which compares the file as it
    // is after the restoring.
    if (openSteps(created))
        return true;
    // A file that needs an upgrade is being upgraded from its first step on: a failure of the
    // settings' or the plan's move out of the old tables (a full disk, say) is the upgrade's.
    if (!created && check.version < 3.0)
        m_problem.upgrading = true;
    // There is a working copy just where an upgrade was due. A diary already at version 3.0 has
    // none, so a step that fails on it leaves the file as the step left it.
    if (!m_workCopy.isEmpty())
        putBack();
    // When the file could not be put back, that is the stronger message, and m_problem.keptCopy
    // already names the copy it refers to.
    if (m_keptBefore && !m_problem.notPutBack)
        noteEarlierChange();
    return false;
}

// Makes the file that putBack restores from. On a first try it is the lasting copy itself; when an
// earlier start left one, that copy is the older and better witness, so this start writes to a
// temporary name beside it.
bool MerDatabase::makeUpgradeCopy(double version)
{
    const QString file = DatabaseFile();
    const QString kept = KeptCopyPath(file, version);
    QString error;
    m_keptBefore = QFileInfo::exists(kept);
    if (m_keptBefore) {
        // A copy kept by an earlier start that was interrupted holds the file from before any
        // upgrade began: it stays as it is, and this start works from a copy of its own.
        m_workCopy = PrivateFiles::createTemporary(QFileInfo(kept).absolutePath(), QFileInfo(kept).fileName(), &error);
    } else {
        // Set before the copying has succeeded; the failure branch below takes both values back.
        m_workCopy = kept;
        m_workCopyIsKept = true;
    }
    m_problem.keptCopy = kept;
    // An empty name means that no temporary file could be made, and then no copying is tried.
    // `error` was filled by whichever of the two calls failed.
    if (m_workCopy.isEmpty() || !DiaryFile::CopyExact(file, m_workCopy, &error)) {
        // Saved ahead of the removal, which can change errno.
        const int copyError = errno;
        // A half-written copy must not stay under the lasting name, for the next start would find
        // it, take it for the diary from before the upgrade and refuse to replace it. With an
        // earlier copy present this removes just the temporary one.
        if (!m_workCopy.isEmpty())
            QFile::remove(m_workCopy);
        m_problem.noRoom =
            DiskRoom::failedForRoom(QFileInfo(kept).absolutePath(), 0, copyError, QFileInfo(file).size());
        // With no name left, the clean-up in construct has nothing to remove, and nothing later
        // can mistake the failed copy for one to restore from.
        m_workCopy.clear();
        m_workCopyIsKept = false;
        // The earlier start's copy is still there to go back to; a copy of this start's is not.
        if (m_keptBefore)
            noteEarlierChange();
        else
            m_problem.keptCopy.clear();
        // Marks the failure as the upgrade's, so the user is told that the diary could not be
        // updated and that it was left as it was.
        m_problem.upgrading = true;
        return failed(QStringLiteral("Failed to update database file."),
                      QStringLiteral("The copy of the database file could not be made, so the file was not changed: ") +
                          (error.isEmpty() ? kept : error));
    }
    return true;
}

void MerDatabase::putBack()
{
    Close();
    // A file that the failed steps left unchanged needs no copy, for which there may be no room.
    if (GlobalFunctions::FilesEqual(m_workCopy, DatabaseFile()))
        return;
    // Reached when the file differs from the copy. If the copying back succeeds, the method ends
    // without touching m_problem, and the message keeps saying that the diary was left as it was.
    QString error;
    if (GlobalFunctions::CopyFileSafely(m_workCopy, DatabaseFile(), &error))
        return;
    // The copy is then the only whole file as it was: it stays, under a name that no start takes
    // for a leftover, and the user is told where it is.
    if (!m_workCopyIsKept && m_workCopy.endsWith(PrivateFiles::TemporaryMark())) {
        // Takes the mark off the end: "diary.rsd.v1x.AbC123.merrowin-tmp" becomes
        // "diary.rsd.v1x.AbC123". If the renaming fails, the old name stays in m_workCopy, so the
        // user is still told a path that exists.
        const QString lasting = m_workCopy.chopped(PrivateFiles::TemporaryMark().size());
        if (QFile::rename(m_workCopy, lasting))
            m_workCopy = lasting;
    }
    // Keeps construct from deleting the one whole copy; the two lines after it make ProblemText
    // name the copy and explain how to go on from it.
    m_workCopyIsKept = true;
    m_problem.keptCopy = m_workCopy;
    m_problem.notPutBack = true;
    // A guess at the cause from sizes: less room on the diary's disk than the copy needs means
    // that the disk is told as too full, with the advice to make room first.
    m_problem.noRoom =
        QStorageInfo(QFileInfo(DatabaseFile()).absolutePath()).bytesAvailable() < QFileInfo(m_workCopy).size();
    m_problem.details.append(QStringLiteral("The database file could not be put back from its copy: ") + error);
}

// Compares the diary with the copy from before any upgrade. Equal files mean that the earlier
// start changed nothing, so no warning is needed; a difference means that it got part of the way.
// The room is looked at just in the second case, where the user will need it to put the copy back.
void MerDatabase::noteEarlierChange()
{
    const QFileInfo kept(m_problem.keptCopy);
    m_problem.changedBefore = kept.isFile() && !GlobalFunctions::FilesEqual(kept.absoluteFilePath(), DatabaseFile());
    if (m_problem.changedBefore)
        m_problem.noRoom = QStorageInfo(QFileInfo(DatabaseFile()).absolutePath()).bytesAvailable() < kept.size();
}

bool MerDatabase::openObject(Persistentable* object, const QStringList& tables, const QString& saveFailed,
                             const QString& loadFailed, const QString& updateFailed)
{
    // Takes one object through the same path at each start: no table, no row, one row or too many.
    // The three texts name the step for the user and are also what subjectOfStep searches, so they
    // need its key words.
    ForgetFailure();
    const QString table = DBShared::GetTableNameFromObj(object);
    if (!tables.contains(table, Qt::CaseInsensitive))
        return DBShared::SaveObject(this, object, QString(), true, true) || failed(saveFailed);
    // A table without the object's row holds nothing to lose: the defaults are written. A row
    // that cannot be read ends the construction, so its defaults never replace it.
    QString idName;
    // The objects live in the row with ID 0, the same row that UpdateDBToV3 updates; the name of
    // the ID column comes from the object itself.
    qint64 marker = 0;
    object->GetIDPropName(idName, marker);
    bool counted = false;
    qint64 rows = 0;
    if (Connect()) {
        auto rs = SQLSelect(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE ") + idName +
                            QStringLiteral(" = 0"));
        // A count gives one row even for an empty table, so no row at all here is a failed read
        // and not a count of zero.
        counted = rs && !rs->IsEOF();
        // Fields by index start at 1 in this class, so this is the count itself.
        if (counted)
            rows = rs->IdxField(1).Int64Value();
        if (!counted)
            m_problem.details.append(ErrorMessage());
        Close();
    }
    // With 0 rows nothing is loaded and the object's defaults go on to the saving at the end. With
    // 1 row it must load. With 2 there is no telling which is right, so the start fails and
    // neither is overwritten.
    if (!counted || rows > 1 || (rows == 1 && !DBShared::LoadObject(this, object, QString(), true)))
        return failed(loadFailed);
    // The columns are brought up to date before the row is compared or written, since either needs
    // a column for each property of the object.
    if (!DBShared::CheckUpdateSchema(this, object, QString(), true))
        return failed(updateFailed);
    // A row that already holds the object is not written again: a start writes nothing to a diary
    // that needs nothing. Where that could not be read, the object just read is written: its row
    // gets the values it holds.
    if (rows == 1) {
        // The answer counts when the comparison worked and was true. A failed comparison falls
        // through to the save below.
        const SqlHelpers::Exists holds = DBShared::RowHoldsObject(this, object, QString(), true);
        if (holds.ok() && holds.value())
            return true;
    }
    return DBShared::SaveObject(this, object, QString(), true, true) || failed(saveFailed);
}

bool MerDatabase::openSteps(bool created)
{
    // Only a diary that holds such definitions is written to (where that cannot be told, the
    // delete runs and its failure is logged).
    const QString unused = QStringLiteral("RecordItemDefine WHERE Used = 0 OR Used = 'True' OR Used = 'TRUE'");
    // Starts true for a diary that was there before; for a new one both the look-up and the delete
    // are skipped.
    bool unusedFound = !created;
    if (unusedFound && Connect()) {
        auto rs = SQLSelect(QStringLiteral("SELECT 1 FROM ") + unused + QStringLiteral(" LIMIT 1"));
        // A query that failed counts as found, so a version-1 file without this table goes on to
        // the delete, whose failure is logged and does not stop the start.
        unusedFound = !rs || !rs->IsEOF();
        Close();
    }
    if (unusedFound && !ExecuteSql(QStringLiteral("DELETE FROM ") + unused)) {
        // Expected of a version-1 file, which has no definitions yet; the entry is enough.
        KestrinAssert::OutputLog(false, QStringLiteral("MerDatabase.Constructor"), QString(),
                                 QStringLiteral("Failed to remove no use fields."), false);
    }
    // What the clean-up showed is expected of old files, so it is thrown away here and does not
    // turn up in the details of a later, real problem.
    if (auto* collector = Dialogs::Collector::current())
        collector->takeTexts();

    // The names of the tables are read once and decide below, for settings, plan and titles,
    // between moving an old table and opening a new one. The list is not refreshed after the old
    // tables are dropped.
    QStringList tables;
    ForgetFailure();
    if (!Connect())
        return failed(QStringLiteral("Failed to load options."), ErrorMessage());
    {
        auto rs = TableSchema();
        // Without the list it is unknown whether the diary is old or new, and guessing could write
        // defaults over existing settings, so the start ends here.
        if (!rs) {
            const QString error = ErrorMessage();
            Close();
            return failed(QStringLiteral("Failed to load options."), error);
        }
        for (; !rs->IsEOF(); rs->MoveNext())
            tables.append(rs->Field(QStringLiteral("TableName")).StringValue());
    }
    Close();

    // Settings.
    bool version1 = false;
    if (tables.contains(QStringLiteral("MerSysSet"), Qt::CaseInsensitive)) {
        // Fills Setting from the key/value rows and sets m_sawVersionRow, which the next test
        // needs.
        if (!LoadSettings())
            return failed(QStringLiteral("Failed to load options."));
        if (!m_sawVersionRow) {
            // An old key/value table without a version row: a version-1 file. The version is
            // stored as such until the upgrades have been committed.
            version1 = true;
            Setting->DatabaseVersion = 1.0f;
        }
        // Saved to the new table before the old one is dropped. Were the order turned round, a
        // failed save would leave the settings in neither table.
        if (!DBShared::SaveObject(this, Setting.get(), QString(), true, true))
            return failed(QStringLiteral("Failed to save options."));
        // The result is not looked at: a table that stays does no harm, because the next start
        // reads it and moves it again.
        ExecuteSql(QStringLiteral("DROP TABLE MerSysSet")); // kept, the next start moves it again
    } else if (!openObject(Setting.get(), tables, QStringLiteral("Failed to save options."),
                           QStringLiteral("Failed to load options."),
                           QStringLiteral("Failed to update setting table."))) {
        return false;
    }

    // Plan.
    ForgetFailure();
    if (tables.contains(QStringLiteral("MerPlan"), Qt::CaseInsensitive)) {
        // The same move as for the settings: read the old table, store the object in its new one,
        // and drop the old table last.
        if (!LoadOldPlan())
            return failed(QStringLiteral("Failed to load plan."));
        if (!DBShared::SaveObject(this, Plan.get(), QString(), true, true))
            return failed(QStringLiteral("Failed to save plan."));
        ExecuteSql(QStringLiteral("DROP TABLE MerPlan"));
    } else if (!DBShared::CheckUpdateSchema(this, Plan.get(), QString(), true)) {
        return failed(QStringLiteral("Failed to update Plan table."));
    }

    // Core titles.
    if (!openObject(CoreDefine.get(), tables, QStringLiteral("Failed to save titles."),
                    QStringLiteral("Failed to load titles."),
                    QStringLiteral("Failed to update core defination table.")))
        return false;
    // Texts shown by steps that came through in the end are dropped, so the details speak of the
    // upgrade alone if that is what fails.
    if (auto* collector = Dialogs::Collector::current())
        collector->takeTexts();

    // Upgrades, off the event loop's thread: a large version-1 diary takes seconds, and the
    // program shows that it is working meanwhile.
    const bool needV2 = Setting->DatabaseVersion < 2.0f || version1;
    // A version-1 file needs both upgrades, in this order: 1.0 is below 2.0 and below 3.0. A
    // version-2 file, at 2.0, needs the second alone, and at 3.0 the method is done.
    const bool needV3 = Setting->DatabaseVersion < 3.0f || version1;
    if (!needV2 && !needV3)
        return true;
    bool upgraded = true;
    BusyWork::run(QStringLiteral("Merrowin is updating your diary to this version. This may take a moment."), [&] {
        if (needV2) {
            upgraded = GlobalFunctions::UpdateDBToV2(DatabaseFile(), m_workCopy);
            // Raised in memory as soon as the first upgrade is through, so the object agrees with
            // the file while the second one runs.
            if (upgraded)
                Setting->DatabaseVersion = 2.0f;
        }
        // The argument says whether the working copy already serves as the version-2 copy. After
        // the first upgrade it does not, since that copy holds the version-1 file; UpdateDBToV3
        // then makes one of the file as it is now.
        if (upgraded && needV3)
            upgraded = UpdateDBToV3(!needV2 && !m_workCopy.isEmpty());
    });
    // openSteps does not undo anything itself: it reports, and open puts the working copy back.
    if (!upgraded) {
        m_problem.upgrading = true;
        return failed(QStringLiteral("Failed to update database file."));
    }
    return true;
}

// Gives a heading and a body for the problem in m_problem. The cases are tested in a fixed order
// and the first that fits is told, from the state of the file, through causes that may pass, to
// what became of the copy and last to the step alone. Moving a case changes what users see when
// two apply.
QPair<QString, QString> MerDatabase::ProblemText(const QString& backupFile) const
{
    const QString file = QDir::toNativeSeparators(DatabaseFile());
    QString backup;
    const QFileInfo backupInfo(backupFile);
    // A path that is empty or names no file leads to the sentence that no backup was found, so a
    // caller can hand over whatever path it expects.
    if (backupInfo.isFile())
        backup = QStringLiteral("\n\nYour last backup copy of the diary, made ") +
                 Date::fromQDateTime(backupInfo.lastModified()).AbbreviatedDate() + QStringLiteral(" at ") +
                 Date::fromQDateTime(backupInfo.lastModified()).ShortTime() + QStringLiteral(", is:\n") +
                 QDir::toNativeSeparators(backupFile) +
                 QStringLiteral("\nTo go on from it, quit Merrowin, keep the diary file somewhere else, and put a "
                                "copy of the backup in its place under the name \"Merrowin.rsd\".");
    else
        backup = QStringLiteral("\n\nNo backup copy of the diary was found.");
    // Stays empty, without the "Details:" lead, when there is nothing to tell, so the messages
    // below can add it in any case.
    QString details = m_problem.details.join(QLatin1Char('\n')).trimmed();
    if (!details.isEmpty())
        details = QStringLiteral("\n\nDetails: ") + details;

    using DiaryFile::State;
    const State state = m_problem.file.state;
    if (state == State::Locked)
        return {QStringLiteral("Your diary is in use by another program."),
                QStringLiteral("The diary file ") + DiaryFile::Describe(m_problem.file) + QStringLiteral(":\n") + file +
                    QStringLiteral("\n\nClose that program and choose Try Again, or choose Quit.")};
    if (state == State::ReadOnly)
        return {QStringLiteral("Merrowin cannot write to your diary."),
                QStringLiteral("The diary file cannot be changed: the file or its folder is read-only.\n") + file +
                    QStringLiteral("\n\nMerrowin has not changed the file. Make it writable and open Merrowin "
                                   "again.")};
    if (ProblemMayPass()) {
        // A reading that failed for a cause that may pass: the file is not said to be at fault.
        const bool unreadable = state == State::Unreadable;
        const SqlHelpers::WriteCause cause = passingCause(unreadable ? m_problem.file.code : m_problem.code);
        const QString subject = unreadable ? QStringLiteral("Your diary") : subjectOfStep(m_problem.step);
        // For the step "Failed to save options." and a busy diary the heading becomes "Your
        // diary's settings could not be stored because another program is using your diary."
        const bool storing = !unreadable && m_problem.step.startsWith(QLatin1String("Failed to save"));
        const QStringList said =
            unreadable ? QStringList{m_problem.file.detail} : QStringList{m_problem.step} + m_problem.details;
        return {subject + (storing ? QStringLiteral(" could not be stored") : QStringLiteral(" could not be read")) +
                    QStringLiteral(" because ") + cause.why + QLatin1Char('.'),
                cause.remedy + QStringLiteral("\n\nThe diary file:\n") + file + QStringLiteral("\n\nDetails: ") +
                    said.join(QLatin1Char('\n')).trimmed()};
    }
    if (state != State::Sound) {
        // Just the first line of the inspection's detail is added, since it stands in brackets in
        // the middle of a sentence.
        QString what = DiaryFile::Describe(m_problem.file);
        if (!m_problem.file.detail.isEmpty())
            what += QStringLiteral(" (") + m_problem.file.detail.section(QLatin1Char('\n'), 0, 0) + QLatin1Char(')');
        return {QStringLiteral("Merrowin cannot open your diary."),
                QStringLiteral("The diary file ") + what + QStringLiteral(":\n") + file +
                    QStringLiteral("\n\nMerrowin has not changed the file.") + backup};
    }
    if (m_problem.notPutBack) {
        // Comes before the other upgrade cases because here the diary may be changed and the copy
        // is what the user has to go on from.
        const QString why = m_problem.noRoom
                                ? QStringLiteral("The disk that holds your diary is too full for Merrowin to put your "
                                                 "diary file back as it was")
                                : QStringLiteral("Merrowin could not put your diary file back as it was");
        return {m_problem.upgrading ? QStringLiteral("Merrowin could not update your diary to this version.")
                                    : QStringLiteral("Merrowin cannot open your diary."),
                why + QStringLiteral(", so it may have been changed part way:\n") + file +
                    QStringLiteral("\n\nYour diary as it was is kept as:\n") +
                    QDir::toNativeSeparators(m_problem.keptCopy) + QStringLiteral("\n\nTo go on from it, ") +
                    (m_problem.noRoom ? QStringLiteral("make room on that disk, ") : QString()) +
                    QStringLiteral("quit Merrowin, keep the diary file somewhere else, and put a copy of the kept file "
                                   "in its place under the name \"Merrowin.rsd\".") +
                    details};
    }
    // The copy is looked for again at the time of telling, since it may have been moved or deleted
    // since the start; without it this advice could not be followed and a later case applies.
    if (m_problem.changedBefore && QFileInfo(m_problem.keptCopy).isFile()) {
        // The heading for this case does not name the step, so the step goes in front of the
        // details. For an upgrade the heading already says what failed.
        if (!m_problem.upgrading && !m_problem.step.isEmpty())
            details = QStringLiteral("\n\nDetails: ") +
                      (QStringList{m_problem.step} + m_problem.details).join(QLatin1Char('\n')).trimmed();
        return {m_problem.upgrading ? QStringLiteral("Merrowin could not update your diary to this version.")
                                    : QStringLiteral("Merrowin cannot open your diary."),
                QStringLiteral("This start changed nothing more in your diary file, but an earlier start that tried "
                               "to update it may have changed it part way:\n") +
                    file + QStringLiteral("\n\nYour diary as it was before its update was first tried is kept as:\n") +
                    QDir::toNativeSeparators(m_problem.keptCopy) + QStringLiteral("\n\nTo go on from it, ") +
                    (m_problem.noRoom ? QStringLiteral("make room on that disk, ") : QString()) +
                    QStringLiteral("quit Merrowin, keep the diary file somewhere else, and put a copy of the kept file "
                                   "in its place under the name \"Merrowin.rsd\".") +
                    details};
    }
    if (m_problem.upgrading) {
        // The step that failed before the update proper ("Failed to save options.") is part of
        // the detail.
        if (!m_problem.step.isEmpty() && m_problem.step != QLatin1String("Failed to update database file."))
            details = QStringLiteral("\n\nDetails: ") +
                      (QStringList{m_problem.step} + m_problem.details).join(QLatin1Char('\n')).trimmed();
        // The mention of a copy is left out when there is none, as after a copy that could not be
        // made.
        QString kept;
        if (QFileInfo(m_problem.keptCopy).isFile())
            kept = QStringLiteral("\nA copy of it from before its update was first tried is kept as:\n") +
                   QDir::toNativeSeparators(m_problem.keptCopy);
        // A full disk, as the database's code or the room left tells it (the update needs room for
        // a copy of the file), in plain words.
        const bool full = m_problem.noRoom ||
                          DiskRoom::failedForRoom(DatabaseFile(), m_problem.code, 0, QFileInfo(DatabaseFile()).size());
        return {QStringLiteral("Merrowin could not update your diary to this version."),
                QStringLiteral("Your diary file was left as it was:\n") + file + kept +
                    (full ? QStringLiteral("\n\nThe disk that holds your diary is full. To go on, make room on that "
                                           "disk, then open Merrowin again.")
                          : QString()) +
                    details};
    }
    // A step that a full disk stopped (the first start's settings, say): the disk in plain words, with
    // what helps; the database's words stay in the detail, and the file is no fault to mend from a
    // backup.
    if (m_problem.noRoom || DiskRoom::failedForRoom(DatabaseFile(), m_problem.code, 0))
        return {QStringLiteral("Merrowin cannot open your diary."),
                QStringLiteral("The disk that holds your diary is full, so Merrowin could not make your diary ready "
                               "for use:\n") +
                    file + QStringLiteral("\n\nMake room on that disk, then open Merrowin again.") + details};
    // What is left is a step that failed on a sound file for no known cause. The step itself is
    // named and the last backup is offered.
    return {QStringLiteral("Merrowin cannot open your diary."),
            m_problem.step + QStringLiteral("\nThe diary file:\n") + file + details + backup};
}

// Decides whether the same file may open without being mended. A locked file counts in each case,
// an unreadable one by its code.
bool MerDatabase::ProblemMayPass() const
{
    using DiaryFile::State;
    const OpenProblem& p = m_problem;
    if (p.file.state == State::Locked)
        return true;
    if (p.file.state == State::Unreadable)
        return !passingCause(p.file.code).why.isEmpty();
    // A step's failure counts when the file is sound and the upgrade played no part. With an
    // upgrade that failed, a file not put back or one changed before, the user has to hear about
    // the copy, which the message for passing causes does not mention.
    return p.file.sound() && !p.step.isEmpty() && !p.upgrading && !p.notPutBack && !p.changedBefore &&
           !passingCause(p.code).why.isEmpty();
}

// CreateEmptyDB returns nothing, so success is read from the result: a missing file has size 0 in
// Qt, as an empty one does, and either counts as failure.
bool MerDatabase::CreateDatabaseFile()
{
    CreateEmptyDB();
    return QFileInfo(DatabaseFile()).size() > 0;
}

// Shows its own message on failure. During construction the collector catches that message, and
// open drops it in favour of its own.
void MerDatabase::CreateEmptyDB()
{
    if (!WriteOutResourceFile(EmptyDBImage::base64(), DatabaseFile()))
        show(QStringLiteral("Failed to create database file. (MerDatabase.CreateEmptyDB)"));
}

bool MerDatabase::WriteOutResourceFile(const QString& text, const QString& file)
{
    // The program's own file: private, and in its place whole or not at all (a zero-byte file
    // there is replaced).
    return SaveFile::writeFile(file, QByteArray::fromBase64(text.toLatin1()), SaveFile::Access::Private);
}

bool MerDatabase::createGoalsAndModuleTablesOn(SqlDatabase& conn)
{
    // Neither starts nor ends a transaction, so UpdateDBToV3 can commit these tables together with
    // its other changes. The first statement that fails ends the work and the caller has to roll
    // back or close without committing. The goals table is made even where modules are turned off.
    if (!conn.SQLExecute(QString::fromLatin1(kCreateGoals)))
        return false;
    if (GlobalFunctions::TurnOnModule) {
        for (const char* statement :
             {kCreateModTable, kCreateModProp, kCreateModField, kCreateModRecord, kCreateModRecordValue})
            if (!conn.SQLExecute(QString::fromLatin1(statement)))
                return false;
        return createModuleIndexes(conn);
    }
    return true;
}

// Works in two rounds, a look under the lock and then the making of what is missing. The lock is
// given up in between, so that the backup is not taken while this method holds the connection. A
// diary that has its tables ends in the first round.
bool MerDatabase::EnsureModuleTables()
{
    const QString place = QStringLiteral("MerDatabase.EnsureModuleTables");
    // Pairs each table with the statement that makes it, so that just the missing ones are
    // collected.
    const struct
    {
        const char* table;
        const char* create;
    } tables[] = {{"modtable", kCreateModTable},
                  {"modprop", kCreateModProp},
                  {"modfield", kCreateModField},
                  {"modrecord", kCreateModRecord},
                  {"modrecordvalue", kCreateModRecordValue}};
    QStringList missing;
    {
        Locker lock(&accessMutex());
        if (!ConnectOrShow(*this, SqlHelpers::At(place)))
            return false;
        for (const auto& t : tables) {
            const SqlHelpers::Exists there = HasTable(*this, QString::fromLatin1(t.table));
            // A table that could not be checked must not be taken as missing: its CREATE could
            // fail on a table full of data, after a needless backup.
            if (there.failed()) {
                // Which tables are there is not known: nothing is made.
                Close();
                SqlHelpers::ShowUnread(there.failure(), place,
                                       QStringLiteral("Your modules' tables could not be checked"));
                return false;
            }
            if (!there.value())
                missing << QString::fromLatin1(t.create);
        }
        if (missing.isEmpty()) {
            // Indexes hold no data: a diary that lacks them gets them without a backup copy.
            const bool indexed = createModuleIndexes(*this) && Commit();
            // The failure is logged and not shown, since the indexes make look-ups faster and hold
            // nothing the user could lose. The method still returns false.
            if (!indexed)
                KestrinAssert::OutputLog(false, place, QString(), SqlHelpers::RollBack(*this, false).message, false);
            Close();
            return indexed;
        }
        Close();
    }
    // The diary is changed: after the backup copy, all tables and their indexes or none.
    if (!GlobalFunctions::BackupBeforeWrite())
        return false;
    // The connection is taken anew, and the list of missing tables is the one from before the
    // backup. If another program made one of them meanwhile, its CREATE fails here and everything
    // is rolled back.
    Locker lock(&accessMutex());
    if (!ConnectOrShow(*this, SqlHelpers::At(place)))
        return false;
    bool created = true;
    // The `&&` keeps later statements from running once one has failed, so the error reported is
    // that of the first failure.
    for (const QString& statement : missing)
        created = created && SQLExecute(statement);
    created = created && createModuleIndexes(*this) && Commit();
    if (!created) {
        // RollBack is given true on paths with no Close of their own and false where a Close
        // follows, as in the index case above.
        const SqlHelpers::Failure failure = SqlHelpers::RollBack(*this, true);
        SqlHelpers::ShowFailedWrite(failure.code, QStringLiteral("Failed to create tables for modules."),
                                    failure.message + SqlHelpers::At(place),
                                    QStringLiteral("The tables for modules were not made"));
        return false;
    }
    Close();
    return true;
}

bool MerDatabase::CreateModulesAndGoalsTables()
{
    Locker lock(&accessMutex());
    if (!Connect())
        return false;
    // Here a goals table that exists already makes the whole call fail, and nothing is committed.
    if (!createGoalsAndModuleTablesOn(*this)) {
        Close();
        return false;
    }
    const bool committed = Commit();
    Close();
    return committed;
}

// Runs on the working thread behind the busy window. It makes sure of a version-2 copy, changes
// the tables and the recorded version in one transaction, and after the commit copies the module
// definitions over. The result speaks of the transaction: trouble with the module definitions does
// not make the update a failure.
bool MerDatabase::UpdateDBToV3(bool copyMade)
{
    Locker lock(&accessMutex());
    const QString place = QStringLiteral("MerDatabase.UpdateDBToV3");
    // ConnectOrShow is not used, so that the message names the update as what failed.
    if (!Connect()) {
        show(QStringLiteral("Failed to update database file."), {ErrorCode(), ErrorMessage()},
             SqlHelpers::MessageAt({ErrorCode(), ErrorMessage()}, place));
        return false;
    }
    // Asked with 2.0 whatever the diary's first version was, because by now the file is a
    // version-2 file. It is the same path that makeUpgradeCopy uses for a version-2 diary.
    const QString copy = KeptCopyPath(DatabaseFile(), 2.0);
    if (!copyMade && !QFileInfo::exists(copy)) {
        // An existing copy holds the file from before an earlier, interrupted upgrade: it stays.
        QString error;
        // Without a copy there would be no way back, so nothing has been written up to this point
        // and the update stops.
        if (!DiaryFile::CopyExact(DatabaseFile(), copy, &error)) {
            Close();
            Dialogs::message(QStringLiteral("Failed to update database file."),
                             QStringLiteral("The copy of the database file could not be made, so the file was not "
                                            "changed: ") +
                                 (error.isEmpty() ? copy : error) + QStringLiteral(" (") + place + QLatin1Char(')'),
                             nullptr, Dialogs::Icon::Stop);
            return false;
        }
    }

    // One transaction: the tables, the demo column, the goals table and the version record are
    // committed together or not at all.
    const QStringList statements = {QString::fromLatin1(kCreateTemplate), QString::fromLatin1(kCreateTemplateItem),
                                    QStringLiteral("ALTER TABLE  Merdate ADD COLUMN demo integer"),
                                    QStringLiteral("UPDATE Merdate SET demo = 1")};
    // Holds the result of the last statement alone, the UPDATE that fills the demo column. An
    // earlier statement may fail on a part that exists already; that is shown, and the checks for
    // the tables and the column further down decide whether the diary is complete.
    bool lastOk = false;
    for (const QString& statement : statements) {
        lastOk = SQLExecute(statement);
        if (!lastOk)
            SqlHelpers::ShowWriteError({ErrorCode(), ErrorMessage()}, SqlHelpers::At(place));
    }
    if (!createGoalsAndModuleTablesOn(*this)) {
        // Another program's hold, a full disk, a read-only or damaged file stop the update, which
        // is then told as the update that failed; any other cause is a fault of the program.
        const SqlHelpers::Failure failure{ErrorCode(), ErrorMessage()};
        // A cause outside the diary, such as a full disk, turns the update into a failure. For
        // other causes the goals table is still looked for below, so a missing one fails the
        // update all the same.
        if (SqlHelpers::KnownCause(failure.code))
            lastOk = false;
        SqlHelpers::ShowFailedAssert(failure, place, QString(), QStringLiteral("The tables for modules were not made"),
                                     QStringLiteral("Failed to create tables for modules."));
    }

    // A table whose check could not be read counts as missing, so the update is undone; and the
    // version is recorded only where the settings table is known to be.
    auto there = [this](const QString& table) {
        const SqlHelpers::Exists answer = HasTable(*this, table);
        return answer.ok() && answer.value();
    };
    auto hasDemoColumn = [this] {
        const SqlHelpers::Exists answer = hasColumn(*this, QStringLiteral("Merdate"), QStringLiteral("demo"));
        return answer.ok() && answer.value();
    };
    // The whole test runs inside the open transaction, so it sees the new tables before they are
    // committed, and a false result can still undo them.
    const bool complete = lastOk && there(QStringLiteral("template")) && there(QStringLiteral("templateitem")) &&
                          there(QStringLiteral("goals")) && hasDemoColumn();
    const QString settingsTable = DBShared::GetTableNameFromObj(Setting.get());
    bool recorded = complete;
    if (complete) {
        const SqlHelpers::Exists settings = HasTable(*this, settingsTable);
        // Three outcomes: a failed check gives false and undoes the update; a known absence leaves
        // it true with nothing to write, as the save at the end stores the version; a present
        // table must take the new number.
        recorded = settings.ok();
        if (recorded && settings.value())
            recorded = SQLExecute(QStringLiteral("UPDATE ") + settingsTable +
                                      QStringLiteral(" SET DatabaseVersion = ? WHERE ID = 0"),
                                  {3.0});
    }
    if (!recorded || !Commit()) {
        // Kept before the rollback, since the next calls on the connection can replace the
        // message.
        const QString error = ErrorMessage();
        Rollback();
        Close();
        Dialogs::message(QStringLiteral("Failed to update database file."),
                         error + QStringLiteral(" (") + place + QLatin1Char(')'), nullptr, Dialogs::Icon::Stop);
        return false;
    }
    Close();

    // Begins after the commit, so a failure in it leaves the updated diary as it is.
    if (GlobalFunctions::TurnOnModule)
        runModuleBranch();

    // The object still holds the old number. It is raised and stored again so that a later save of
    // the settings does not write the old version back.
    Setting->DatabaseVersion = 3.0f;
    DBShared::SaveObject(this, Setting.get(), QString(), true, true);
    return true;
}

// Copies the module definitions out of the program's empty diary. That image is written to a
// scratch file and attached to the diary's connection, so that plain INSERT ... SELECT statements
// can move the rows.
void MerDatabase::runModuleBranch()
{
    const QString temp = WorkingFiles::UpgradeScratch();
    // The home folder is the user's: the next start removes the file only when a run ended while
    // it was noted, never for a note of the home folder that another writer made.
    const WorkingFiles::FileNote note(temp);
    // A scratch file left by a run that ended early is removed first, so that what gets attached
    // is the image written now.
    if (QFileInfo(temp).isFile())
        QFile::remove(temp);
    if (!WriteOutResourceFile(EmptyDBImage::base64(), temp)) {
        // clang-format off
        show(QStringLiteral("Failed to write out the database containing modules defination. (MerDatabase.UpdateDBToV3)"));
        // clang-format on
        return;
    }
    if (!Connect()) {
        show(QStringLiteral("Failed to connect to database to insert modules defination. (MerDatabase.UpdateDBToV3)"),
             {ErrorCode(), ErrorMessage()});
    } else {
        if (!AttachDatabase(temp, QStringLiteral("emptydb"))) {
            show(QStringLiteral("Failed to attach the database containing modules defination."),
                 {ErrorCode(), ErrorMessage()},
                 ErrorMessage() + QStringLiteral(" (MerDatabase.UpdateDBToV3, file: ") + temp + QStringLiteral(")"));
        } else {
            QString errors;
            int failed = 0;
            int code = 0;
            // SELECT * fills the columns by position, so the tables in the image need the same
            // columns in the same order as those made by kCreateModTable, kCreateModField and
            // kCreateModProp. A row whose ID the diary has already makes its statement fail.
            for (const char* statement : {"INSERT INTO modtable SELECT * FROM emptydb.modtable",
                                          "INSERT INTO modfield SELECT * FROM emptydb.modfield",
                                          "INSERT INTO modprop SELECT * FROM emptydb.modprop"}) {
                if (!SQLExecute(QString::fromLatin1(statement))) {
                    // The other statements still run, so the message lists the errors of each one
                    // that failed; `code` ends up as that of the last.
                    ++failed;
                    code = ErrorCode();
                    errors += ErrorMessage() + QLatin1Char('\n');
                }
            }
            // All three tables are filled or none: modules without their fields would be of no
            // use.
            if (failed == 0) {
                Commit();
            } else {
                Rollback();
                show(QStringLiteral("Failed to insert modules defination to some tables. (MerDatabase.UpdateDBToV3)"),
                     {code, errors.trimmed()});
            }
            // Has to come after the commit or the rollback, because SQLite does not detach a
            // database while a transaction is open.
            DetachDatabase(QStringLiteral("emptydb"));
        }
        Close();
    }
    // Removed after the connection to it is closed; some systems refuse to delete a file that is
    // still open.
    if (QFileInfo(temp).isFile())
        QFile::remove(temp);
}

// Reads the old settings table, which holds one row for each property with its name and value, and
// writes each value to the property of that name. Properties without a row keep their defaults,
// and rows that match no property are passed over.
bool MerDatabase::LoadSettings()
{
    Locker lock(&accessMutex());
    // Reset on each call, since openSteps takes a missing version row as the sign of a version-1
    // file.
    m_sawVersionRow = false;
    if (!ConnectOrShow(*this, QStringLiteral(" (MerDatabase.LoadSettings)")))
        return false;
    auto rs = SQLSelect(QStringLiteral("SELECT * From MerSysSet"));
    if (!rs) {
        Close();
        return false;
    }
    const QMetaObject* meta = Setting->metaObject();
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const SqlField name = rs->Field(QStringLiteral("PropName"));
        const SqlField value = rs->Field(QStringLiteral("PropValue"));
        // A row that lacks either column cannot be placed and is skipped, so one odd row does not
        // cost the other settings.
        if (!name || !value)
            continue;
        const QString propName = name.StringValue();
        if (propName.compare(QLatin1String("DatabaseVersion"), Qt::CaseInsensitive) == 0)
            m_sawVersionRow = true;
        // Begins after the properties that QObject itself declares, so an old row named objectName
        // cannot reach the object's own name.
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            const QString propertyName = QString::fromLatin1(property.name());
            // Names match without regard to case, with one exception: older rows spell one title
            // "TiggerTitle", which goes to TriggerTitle when spelled exactly so. If two rows name
            // the same property, the later one wins.
            const bool matches =
                propName.compare(propertyName, Qt::CaseInsensitive) == 0 ||
                (propName == QLatin1String("TiggerTitle") && propertyName == QLatin1String("TriggerTitle"));
            if (!matches)
                continue;
            QVariant converted;
            // The old table gives each value in one column, so the property's type decides how it
            // is read. Types not listed are handed over as text.
            switch (property.metaType().id()) {
            case QMetaType::Bool:
                converted = value.BooleanValue();
                break;
            case QMetaType::Int:
                converted = value.IntegerValue();
                break;
            case QMetaType::LongLong:
                converted = value.Int64Value();
                break;
            case QMetaType::Float:
                converted = float(value.DoubleValue());
                break;
            case QMetaType::Double:
                converted = value.DoubleValue();
                break;
            default:
                converted = value.StringValue();
                break;
            }
            property.write(Setting.get(), converted);
        }
    }
    rs->Close();
    Close();
    return true;
}

// Takes the old plan from the first row of its table. An empty table is a success that leaves the
// plan at its defaults; a failed read is shown and returns false, so openSteps does not drop the
// table.
bool MerDatabase::LoadOldPlan()
{
    Locker lock(&accessMutex());
    if (!ConnectOrShow(*this, QStringLiteral(" (MerDatabase.LoadOldPlan)")))
        return false;
    auto rs = SQLSelect(QStringLiteral("Select * from MerPlan"));
    if (!rs) {
        const SqlHelpers::Failure failure{ErrorCode(), ErrorMessage()};
        Close();
        SqlHelpers::ShowReadError(failure, QStringLiteral("MerDatabase.LoadOldPlan"));
        return false;
    }
    if (!rs->IsEOF()) {
        // A column that the old table lacks leaves its part of the plan as it was.
        auto take = [&](const char* column, QString& target) {
            const SqlField f = rs->Field(QLatin1String(column));
            if (f)
                target = f.StringValue();
        };
        take("Triggers", Plan->Triggers);
        take("Symptoms", Plan->Symptoms);
        take("StayWell", Plan->StayWell);
        take("Signs", Plan->Signs);
        take("GettingHelp", Plan->GettingHelp);
    }
    rs->Close();
    Close();
    return true;
}

// Runs one statement or several, one to a line, in a single transaction: they are all committed or
// all rolled back. Errors are shown here, so callers need the result just to decide how to go on.
bool MerDatabase::ExecuteSql(const QString& sql)
{
    const QString text = sql.trimmed();
    // Text of blanks alone is refused with false, without connecting or showing anything.
    if (text.isEmpty())
        return false;
    Locker lock(&accessMutex());
    const QString codeLead = QStringLiteral(" (in MerDatabase.ExecuteSql, error code ");
    if (!ConnectOrShow(*this, QStringLiteral(" (MerDatabase.ExecuteSql)")))
        return false;
    // Splits at line ends and not at semicolons, with "\r\n" listed first so that it counts as
    // one. "DELETE FROM a\r\nDELETE FROM b" gives two statements, while a single statement written
    // over two lines would be torn apart.
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\n|\r"));
    const QStringList statements = text.split(lineEnds);
    // No turn of the event loop between the statements: a click handled there would read or write
    // the diary in the middle of this write. Long work runs behind the busy window instead.
    for (const QString& statement : statements) {
        if (statement.trimmed().isEmpty())
            continue;
        if (!SQLExecute(statement)) {
            SqlHelpers::ShowInternalError(SqlHelpers::RollBack(*this, true), codeLead);
            return false;
        }
    }
    if (!Commit()) {
        SqlHelpers::ShowInternalError(SqlHelpers::RollBack(*this, true), codeLead);
        return false;
    }
    Close();
    return true;
}

SqlHelpers::ReadAnswer<QString> MerDatabase::SqlFirstItemvalue(const QString& sql, const QVariantList& values,
                                                               const QString& column, qint32 row)
{
    // The lock is held for the whole look-up, since the connection is shared and the answer is
    // read from it row by row.
    Locker lock(&accessMutex());
    return SqlHelpers::FirstItemValue(*this, QStringLiteral("MerDatabase.SqlFirstItemvalue"), sql, values, column, row);
}

SqlHelpers::ReadAnswer<QString> MerDatabase::SqlFirstItemvalueTempObj(const QString& sql, const QVariantList& values,
                                                                      const QString& column, qint32 row)
{
    // Opens a second connection to the same file and takes no lock, so the read neither waits for
    // nor disturbs work on the shared connection. Changes made there show up here once they are
    // committed.
    SqlDatabase conn(DatabaseFile());
    return SqlHelpers::FirstItemValue(conn, QStringLiteral("MerDatabase.SqlFirstItemvalueTempObj"), sql, values, column,
                                      row);
}

// Wraps the given query in EXISTS, so the database can stop at the first row. The answer has three
// outcomes, yes, no and failed; `connected`, when given, tells a failure to open from a failed
// query.
SqlHelpers::Exists MerDatabase::SqlIsExisted(const QString& sql, const QVariantList& values, bool* connected)
{
    Locker lock(&accessMutex());
    const bool opened = Connect();
    if (connected)
        *connected = opened;
    if (!opened)
        return SqlHelpers::Exists::Failed({ErrorCode(), ErrorMessage()});
    auto rs =
        SQLSelect(QStringLiteral("SELECT CASE WHEN EXISTS (") + sql + QStringLiteral(") THEN 1 ELSE 0 END"), values);
    // The CASE gives exactly one row, 1 or 0, so an empty result is a failure even if the database
    // reports no error. The misuse code then stands in, so that the failure does not carry a code
    // that means success.
    const SqlHelpers::Exists answer =
        rs && !rs->IsEOF() && !Error()
            ? SqlHelpers::Exists::Of(rs->IdxField(1).BooleanValue())
            : SqlHelpers::Exists::Failed({Error() ? ErrorCode() : SqlDatabase::MisuseErrorCode, ErrorMessage()});
    // The result set is let go before Close, because it belongs to the connection; the answer has
    // been taken out of it by then.
    rs.reset();
    Close();
    return answer;
}

// False has two meanings here, that there is data or that it could not be found out. A diary that
// cannot be read is thus not taken for an empty one.
bool MerDatabase::HasNoData()
{
    Locker lock(&accessMutex());
    if (!Connect())
        return false;
    // Rows whose stored day is no day are no data: nothing reads them.
    auto rs = SQLSelect(QStringLiteral("select  Count(*) as A1 from Merdate WHERE ") +
                        StoredDay::SqlCondition(QStringLiteral("DatMerrowin")));
    const bool none = rs && !rs->IsEOF() && rs->Field(QStringLiteral("A1")).StringValue() == QLatin1String("0");
    Close();
    return none;
}

// Changes one row even if more meet the condition: the first one found, which is then addressed by
// its rowid. Returns false without a message when no row matches. Table, column and condition
// become part of the statement's text, while the values are bound to it.
bool MerDatabase::UpdateStringField(const QString& table, const QString& column, const QString& condition,
                                    const QVariantList& conditionValues, const QString& value)
{
    Locker lock(&accessMutex());
    const QString place = QStringLiteral("MerDatabase.UpdateStringField");
    if (!ConnectOrShow(*this, SqlHelpers::At(place)))
        return false;
    auto rs = SQLSelect(QStringLiteral("select rowid AS merrowid, ") + column + QStringLiteral(" from ") + table +
                            QStringLiteral(" where ") + condition,
                        conditionValues);
    if (!rs || rs->IsEOF()) {
        Close();
        return false;
    }
    // Taken out before the result is closed. The alias gives the column a fixed name, since a
    // table with an integer primary key may report its rowid under that key's name.
    const qint64 rowid = rs->Field(QStringLiteral("merrowid")).Int64Value();
    rs->Close();
    if (!SQLExecute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column +
                        QStringLiteral(" = ? WHERE rowid = ?"),
                    {value, rowid}) ||
        !Commit()) {
        SqlHelpers::ShowWriteError(SqlHelpers::RollBack(*this, true), SqlHelpers::At(place));
        return false;
    }
    Close();
    return true;
}

// Adds a row with this one column set; the others get what the table gives by default. Unlike
// UpdateStringField it does not look whether the value is there already, so calling it twice makes
// two rows, or an error where the column must be unique.
bool MerDatabase::InsertToStringField(const QString& table, const QString& column, const QString& value)
{
    Locker lock(&accessMutex());
    const QString place = QStringLiteral("MerDatabase.InsertToStringField");
    if (!ConnectOrShow(*this, SqlHelpers::At(place)))
        return false;
    DatabaseRecord record;
    record.Column(column, value);
    if (!InsertRecord(table, record) || !Commit()) {
        SqlHelpers::ShowWriteError(SqlHelpers::RollBack(*this, true), SqlHelpers::At(place));
        return false;
    }
    Close();
    return true;
}

namespace {

// Kept inside a function so that it exists from its first use on, whatever the order in which
// static objects are made. It belongs to the program and not to one diary, so it stays set when
// another diary is opened.
std::function<void(const Persistentable*)>& onReadAgainHook()
{
    static std::function<void(const Persistentable*)> hook;
    return hook;
}

// Without an application object there is no event loop to hand work to, so the calling thread
// counts as the right one.
bool onEventLoopThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Tells what shows the object that it holds the stored row now, on the event loop's thread.
void tellReadAgain(const Persistentable* object)
{
    if (!onReadAgainHook())
        return;
    if (onEventLoopThread()) {
        // A copy is called, so that the function stays whole even if it replaces the hook while it
        // runs.
        const auto hook = onReadAgainHook();
        hook(object);
        return;
    }
    // Queued and not waited for, as the caller needs no answer. The hook is looked up again when
    // the call runs, so one that was set or cleared meanwhile is respected.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [object] {
            if (const auto hook = onReadAgainHook())
                hook(object);
        },
        Qt::QueuedConnection);
}

std::function<void(const Persistentable*)>& onChangedHook()
{
    static std::function<void(const Persistentable*)> hook;
    return hook;
}

// Calls the hook at once on the calling thread, so it belongs on the event loop's thread;
// SaveTimeModification, EnsureRead and ChangeObject see to that before they call it.
void tellChanged(const Persistentable* object)
{
    if (const auto& hook = onChangedHook())
        hook(object);
}

// Runs `work` on the event loop's thread and waits until it has run (at once on that thread). The
// three objects are only ever changed there, so that what shows them never sees half a change.
// False when the calling thread was asked to stop before the work began: it then never runs.
bool runOnEventLoop(const std::function<void()>& work)
{
    return EventLoopCall::RunHere(work);
}

// Keeps what is shown meanwhile on the calling thread (the event loop's, for work handed to it
// from another thread) and logs it on the way out.
class LoggedQuietly
{
public:
    // Lives for one piece of work: boxes shown while it exists are collected by m_quiet, and the
    // destructor writes them to the log under m_place. Nobody is then asked to answer a box for
    // work that came from another thread.
    explicit LoggedQuietly(QString place) : m_place(std::move(place)) {}
    ~LoggedQuietly()
    {
        for (const QString& text : m_quiet.takeTexts())
            KestrinAssert::OutputLog(false, m_place, QString(), text, false);
    }
    LoggedQuietly(const LoggedQuietly&) = delete;
    LoggedQuietly& operator=(const LoggedQuietly&) = delete;

private:
    QString m_place;
    Dialogs::Collector m_quiet;
};

} // namespace

namespace {

// A new object of the class of `object` (the settings, the plan or the core titles), holding the
// class's defaults; nullptr for another class.
std::unique_ptr<QObject> defaultsOf(Persistentable* object)
{
    // The class is found at run time, because callers hold the object as a Persistentable. A new
    // object is made each time, so nobody can change the defaults by way of it.
    if (dynamic_cast<MerSettings*>(object))
        return std::make_unique<MerSettings>();
    if (dynamic_cast<MerPlanData*>(object))
        return std::make_unique<MerPlanData>();
    if (dynamic_cast<MerCoreDefine*>(object))
        return std::make_unique<MerCoreDefine>();
    return nullptr;
}

} // namespace

bool MerDatabase::storeDefaults(Persistentable* object)
{
    // Puts the class's defaults into an existing object and stores them, for a diary that has no
    // row of it. The properties are changed in place, since others hold pointers to this object.
    QObject* target = PropertyIntrospection::ObjectOf(object);
    const std::unique_ptr<QObject> defaults = defaultsOf(object);
    if (!target || !defaults)
        return false;
    // The object keeps its identity: the row is stored where it was looked for.
    QString idName;
    qint64 marker = 0;
    object->GetIDPropName(idName, marker);
    // Properties that cannot be written are skipped, and so is the one that names the row.
    for (const QMetaProperty& property : PropertyIntrospection::Properties(target))
        if (property.isWritable() && QLatin1String(property.name()) != idName)
            property.write(target, property.read(defaults.get()));
    // Cleared for the save and set again if that fails, so the next use of the object tries the
    // reading once more and does not take the defaults for stored values.
    object->NotRead = false;
    if (DBShared::SaveObject(this, object, QString(), true, false))
        return true;
    object->NotRead = true;
    return false;
}

double MerDatabase::TimeOfChangeNow()
{
    Date now;
    now.setGMTOffset(0);
    return std::floor(now.TotalSeconds());
}

void MerDatabase::SaveTimeModification()
{
    // The settings change on the event loop's thread only.
    if (!onEventLoopThread()) {
        // Noted before the hand-over: if this is the program's open diary now but no longer when
        // the work runs, its objects are gone and must not be touched. A database object that was
        // not the global one is not tested.
        const bool global = GlobalFunctions::db.get() == this;
        runOnEventLoop([this, global] {
            if (global && GlobalFunctions::db.get() != this)
                return; // a diary opened since: this one's objects are no more
            const LoggedQuietly quiet(QStringLiteral("MerDatabase.SaveTimeModification"));
            // Calls itself again, now on the event loop's thread, where the branch above is passed
            // over.
            SaveTimeModification();
        });
        return;
    }
    // Taken before the lock, so a wait for other database work does not make the change look later
    // than it was.
    const double now = TimeOfChangeNow();
    Locker lock(&accessMutex());
    // Settings that could not be read from a restored diary are read before they are written,
    // and stay as stored while they cannot be: the write they need waits for the next change.
    if (Setting->NotRead && !ReadObject(Setting.get())) {
        KestrinAssert::OutputLog(false, QStringLiteral("MerDatabase.SaveTimeModification"), QString(),
                                 QStringLiteral("The settings could not be read, so the time of the change was not "
                                                "stored."),
                                 false);
        return;
    }
    // Told before it is stored, so what shows the settings follows the object even if the save
    // fails.
    Setting->LastModification = now;
    tellChanged(Setting.get());
    DBShared::SaveObject(this, Setting.get(), QString(), true, true);
}

// Replaces the hook that was set before; an empty function turns the telling off.
void MerDatabase::SetOnObjectChanged(std::function<void(const Persistentable*)> onChanged)
{
    onChangedHook() = std::move(onChanged);
}

// Called when an object that was marked NotRead has been read after all, whereas the other hook
// speaks of changed values.
void MerDatabase::SetOnReadAgain(std::function<void(const Persistentable*)> onReadAgain)
{
    onReadAgainHook() = std::move(onReadAgain);
}

// Loads the object's row once more. The cases differ by the count of rows: one is loaded, none
// gets the stored defaults, and several are reported as a damaged diary. The cause goes to
// `failure` when the caller gives one, and nothing is shown.
bool MerDatabase::ReadObject(Persistentable* object, SqlHelpers::Failure* failure)
{
    const bool wasNotRead = object->NotRead;
    bool read = false;
    {
        Locker lock(&accessMutex());
        // The database's own words go to the caller, which tells them as the detail.
        const Dialogs::Collector quiet;
        bool connected = true;
        SqlHelpers::Failure unopened;
        // -1 stands for "not counted", so a load that failed before it got that far is not
        // confused with a diary that has 0 rows, where defaults may be stored.
        qint64 rows = -1;
        read = DBShared::LoadObject(this, object, QString(), false,
                                    {.connected = &connected, .quiet = true, .failure = &unopened}, &rows);
        // If the connection itself could not be made, its failure was caught separately in
        // `unopened`; otherwise the connection's last error is the cause.
        SqlHelpers::Failure why = connected ? SqlHelpers::Failure{ErrorCode(), ErrorMessage()} : unopened;
        if (!read && rows == 0) {
            // A diary without the object's row (a restored one, say) holds nothing of it to lose:
            // it gets the defaults, as a start gives them, stored once.
            ForgetFailure();
            read = storeDefaults(object);
            // The store's own box is kept quiet: its cause goes to the caller, its words as the detail.
            why = {FirstFailureCode(),
                   ErrorMessage().isEmpty() ? quiet.texts().join(QLatin1Char('\n')).trimmed() : ErrorMessage()};
        } else if (!read && rows > 1) {
            why = {SqlDatabase::CorruptErrorCode, QStringLiteral("The diary holds %1 rows of %2 where it holds one")
                                                      .arg(rows)
                                                      .arg(DBShared::GetTableNameFromObj(object))};
        }
        if (!read && failure)
            *failure = why;
        Close();
    }
    // Comes after the lock taken here is released, so what listens does not run inside it on this
    // method's account. It is told just when NotRead was set at the beginning.
    if (read && wasNotRead)
        tellReadAgain(object);
    return read;
}

// Takes over values that were read elsewhere into `copy`. The object itself stays and gets the
// copy's values, so pointers to it remain good.
void MerDatabase::TakeRead(Persistentable* object, const QObject& copy)
{
    const bool wasNotRead = object->NotRead;
    {
        Locker lock(&accessMutex());
        KestrinShared::CloneObj(&copy, PropertyIntrospection::ObjectOf(object));
        object->NotRead = false;
    }
    // Both hooks can run here, for the values have changed and, if the object was marked NotRead,
    // it also counts as read from now on.
    tellChanged(object);
    if (wasNotRead)
        tellReadAgain(object);
}

bool MerDatabase::EnsureRead(Persistentable* object, const QString& notDone)
{
    // The usual case costs no lock and no read.
    if (!object->NotRead)
        return true;
    if (!onEventLoopThread()) {
        // Read again on the event loop's thread, which alone changes the object; nothing off it
        // waits for a box: the message goes to the log.
        bool read = false;
        SqlHelpers::Failure failure;
        const bool global = GlobalFunctions::db.get() == this;
        {
            // Database work under way on the event loop is waited for first.
            Locker wait(&accessMutex());
        }
        if (!runOnEventLoop([&] {
                if (global && GlobalFunctions::db.get() != this)
                    return; // a diary opened since: this one's objects are no more
                // Another caller may have had the object read between the test at the top and this
                // moment; that is a success with nothing more to tell.
                if (!object->NotRead) {
                    read = true;
                } else if (ReadObject(object, &failure)) {
                    read = true;
                    tellChanged(object);
                }
            }))
            return false;
        // Also reached when the diary was replaced meanwhile, with an empty failure. If the thread
        // was asked to stop, the method has left before this and nothing is logged.
        if (!read)
            KestrinAssert::OutputLog(false, QStringLiteral("MerDatabase.EnsureRead"), QString(),
                                     notDone + QStringLiteral(": ") +
                                         SqlHelpers::MessageAt(failure, QStringLiteral("MerDatabase.EnsureRead")),
                                     false);
        return read;
    }
    SqlHelpers::Failure failure;
    // On the event loop's thread the user can be told directly, so a failure is shown in a box
    // with `notDone` as what did not happen.
    if (ReadObject(object, &failure)) {
        tellChanged(object);
        return true;
    }
    SqlHelpers::ShowUnread(failure, QStringLiteral("MerDatabase.EnsureRead"), notDone);
    return false;
}

bool MerDatabase::ReadSettings(const QString& notDone, const std::function<void(const MerSettings&)>& read)
{
    // Lets any thread look at the settings of the open diary without seeing half a change: `read`
    // runs on the event loop's thread and under the lock. It must take what it needs from the
    // reference, for the object can go when another diary is opened.
    const bool offLoop = !onEventLoopThread();
    bool done = false;
    // Database work under way on the event loop is waited for, as a reader on this thread would.
    if (offLoop)
        if (MerDatabase* db = GlobalFunctions::db.get())
            Locker wait(&db->accessMutex());
    runOnEventLoop([&] {
        // Looked up again here and not carried over from above, because another diary may have
        // been opened while this waited.
        MerDatabase* db = GlobalFunctions::db.get();
        if (!db || !db->Setting)
            return;
        // Boxes are held back just when the caller is off the event loop; otherwise the user sees
        // them as usual.
        std::optional<LoggedQuietly> quiet;
        if (offLoop)
            quiet.emplace(QStringLiteral("MerDatabase.ReadSettings"));
        if (!db->EnsureRead(db->Setting.get(), notDone))
            return;
        Locker lock(&db->accessMutex());
        read(*db->Setting);
        done = true;
    });
    // False covers no open diary, settings that could not be read and a thread that was asked to
    // stop; in each of these `read` has not run.
    return done;
}

bool MerDatabase::EnsureShownRead(const QString& notDone)
{
    // Stops at the first object that cannot be read, so the user gets one message and not two
    // about the same trouble.
    return EnsureRead(Setting.get(), notDone) && EnsureRead(CoreDefine.get(), notDone);
}

bool MerDatabase::ChangeSettings(const QString& notDone, const std::function<bool(MerSettings&)>& change)
{
    if (!Setting)
        return false;
    // The cast holds because the object passed on is Setting itself.
    return ChangeObject(Setting.get(), notDone,
                        [&change](Persistentable& object) { return change(static_cast<MerSettings&>(object)); });
}

// The one path for changing a stored object: read it if it was not read, let `change` work on it,
// tell the listeners and save. `change` answers whether it altered anything.
bool MerDatabase::ChangeObject(Persistentable* object, const QString& notDone,
                               const std::function<bool(Persistentable&)>& change)
{
    if (!onEventLoopThread()) {
        // Changed on the event loop's thread, which alone changes the object. Nothing there
        // waits for a box of this: the messages go to the log.
        bool saved = false;
        const bool global = GlobalFunctions::db.get() == this;
        {
            // Database work under way on the event loop is waited for first.
            Locker wait(&accessMutex());
        }
        // If the work was not begun, false is returned and the object is as it was. `saved` also
        // stays false when the diary was replaced meanwhile.
        if (!runOnEventLoop([&] {
                if (global && GlobalFunctions::db.get() != this)
                    return; // a diary opened since: this one's objects are no more
                const LoggedQuietly quiet(QStringLiteral("MerDatabase.ChangeSettings"));
                saved = ChangeObject(object, notDone, change);
            }))
            return false;
        return saved;
    }
    // Saving writes the whole object, so changing one that was not read would put its defaults
    // over everything stored.
    if (!EnsureRead(object, notDone))
        return false;
    Locker lock(&accessMutex());
    // Nothing was altered, so nothing is written, and that counts as success.
    if (!change(*object))
        return true;
    tellChanged(object);
    // If the save fails, the object keeps the change in memory while the row has the old values;
    // the result is the caller's sign of it.
    return DBShared::SaveObject(this, object, QString(), true, true);
}

bool MerDatabase::SaveSettingsOnOwnConnection()
{
    // A connection of its own, so the settings can be stored without the shared connection and
    // without waiting for its lock.
    SqlDatabase conn(DatabaseFile());
    return DBShared::SaveObject(&conn, Setting.get(), QString(), true, true);
}

// An empty list can mean no templates or a failed read; the user is told of a failure, but the
// caller cannot tell the two apart. GetAllTemplates gives an answer that can.
QStringList MerDatabase::GetAllTemplateNames()
{
    Locker lock(&accessMutex());
    QStringList names;
    if (!ConnectOrShow(*this, QStringLiteral(" (MerDatabase.GetAllTemplateNames)")))
        return names;
    auto rs = SQLSelect(QStringLiteral("SELECT template_name FROM template"));
    if (rs) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const SqlField f = rs->Field(QStringLiteral("template_name"));
            if (f)
                names.append(f.StringValue());
        }
        rs->Close();
    } else {
        // No list is no "no templates".
        SqlHelpers::ShowUnread({ErrorCode(), ErrorMessage()}, QStringLiteral("MerDatabase.GetAllTemplateNames"),
                               QStringLiteral("Your templates could not be read"));
    }
    Close();
    return names;
}

// Shows nothing and hands a failure to the caller, so that an export can stop instead of going out
// empty. `closeAfter` lets a caller keep the connection for what comes next; when connecting
// itself fails there is nothing to close.
SqlHelpers::ReadAnswer<QList<TemplateRecord>> MerDatabase::GetAllTemplates(bool closeAfter)
{
    using Answer = SqlHelpers::ReadAnswer<QList<TemplateRecord>>;
    Locker lock(&accessMutex());
    SqlHelpers::Failure failure;
    if (!ConnectOrShow(*this, QString(), {nullptr, true, &failure}))
        return Answer::Failed(failure);
    auto rs = SQLSelect(QStringLiteral("SELECT * FROM template"));
    if (Error() || !rs) {
        const Answer failed = Answer::Failed({ErrorCode(), ErrorMessage()});
        if (rs)
            rs->Close();
        if (closeAfter)
            Close();
        return failed;
    }
    QList<TemplateRecord> list;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        // A column that the table lacks leaves the record's own default, so an older table can
        // still be read.
        TemplateRecord t;
        if (const SqlField f = rs->Field(QStringLiteral("template_name")))
            t.Name = f.StringValue();
        if (const SqlField f = rs->Field(QStringLiteral("template_date")))
            t.DateTime = f.DateValue();
        if (const SqlField f = rs->Field(QStringLiteral("template_relation")))
            t.Relation = f.IntegerValue();
        if (const SqlField f = rs->Field(QStringLiteral("template_sort")))
            t.Sort = f.IntegerValue();
        if (const SqlField f = rs->Field(QStringLiteral("template_order")))
            t.Order = f.IntegerValue();
        list.append(t);
    }
    rs->Close();
    if (closeAfter)
        Close();
    return Answer::Of(list);
}

SqlHelpers::ReadAnswer<MerDatabase::TemplateInfo> MerDatabase::GetTemplateInfo(const QString& name)
{
    using Answer = SqlHelpers::ReadAnswer<TemplateInfo>;
    Locker lock(&accessMutex());
    SqlHelpers::Failure failure;
    if (!ConnectOrShow(*this, QString(), {nullptr, true, &failure}))
        return Answer::Failed(failure);
    auto rs = SQLSelect(QStringLiteral("SELECT template_relation, template_sort FROM template WHERE template_name = ?"),
                        {name});
    if (!rs) {
        const Answer failed = Answer::Failed({ErrorCode(), ErrorMessage()});
        Close();
        return failed;
    }
    // An unknown name is a good answer with `found` left unset, and not a failure.
    TemplateInfo info;
    if (!rs->IsEOF()) {
        info.found = true;
        if (const SqlField f = rs->Field(QStringLiteral("template_relation")))
            info.relation = f.IntegerValue();
        if (const SqlField f = rs->Field(QStringLiteral("template_sort")))
            info.sort = f.IntegerValue();
    }
    rs->Close();
    Close();
    return Answer::Of(info);
}

SqlHelpers::ReadAnswer<QList<QueryData>> MerDatabase::GetTemplateItems(const QString& name)
{
    using Answer = SqlHelpers::ReadAnswer<QList<QueryData>>;
    Locker lock(&accessMutex());
    SqlHelpers::Failure failure;
    if (!ConnectOrShow(*this, QString(), {nullptr, true, &failure}))
        return Answer::Failed(failure);
    // The order matters beyond the look of the list: SubLastIdx and SubNextIdx are used in
    // writeCriterion as positions in it.
    auto rs = SQLSelect(
        QStringLiteral("SELECT * FROM templateitem WHERE item_template_name = ? ORDER BY item_query_index"), {name});
    if (!rs) {
        const Answer failed = Answer::Failed({ErrorCode(), ErrorMessage()});
        Close();
        return failed;
    }
    QList<QueryData> list;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        QueryData q;
        if (const SqlField f = rs->Field(QStringLiteral("item_query_criteria")))
            q.Criteria = f.IntegerValue();
        if (const SqlField f = rs->Field(QStringLiteral("item_query_id")))
            q.ID = f.IntegerValue();
        if (const SqlField f = rs->Field(QStringLiteral("item_query_issub")))
            q.IsSub = f.BooleanValue();
        if (const SqlField f = rs->Field(QStringLiteral("item_query_relation")))
            q.Relation = f.IntegerValue();
        if (const SqlField f = rs->Field(QStringLiteral("item_query_sublastidx")))
            q.SubLastIdx = f.IntegerValue();
        if (const SqlField f = rs->Field(QStringLiteral("item_query_subnextidx")))
            q.SubNextIdx = f.IntegerValue();
        if (const SqlField f = rs->Field(QStringLiteral("item_query_target")))
            q.Target = f.StringValue();
        if (const SqlField f = rs->Field(QStringLiteral("item_query_targetsub")))
            q.TargetSub = f.StringValue();
        // The value sits in one of three columns, and the target says which: text for NOTES, a
        // real number for SLEEP_HOURS and an integer for the rest. Reading sleep hours of 7.5 from
        // the integer column would lose the half.
        if (q.Target == QLatin1String("NOTES")) {
            if (const SqlField f = rs->Field(QStringLiteral("item_value_string")))
                q.Value = f.StringValue();
        } else if (q.Target == QLatin1String("SLEEP_HOURS")) {
            if (const SqlField f = rs->Field(QStringLiteral("item_value_real")))
                q.Value = f.DoubleValue();
        } else if (const SqlField f = rs->Field(QStringLiteral("item_value_integer"))) {
            q.Value = f.IntegerValue();
        }
        list.append(q);
    }
    rs->Close();
    Close();
    return Answer::Of(std::move(list));
}

QString MerDatabase::GetSyncDBFile() const
{
    return WorkingFiles::SyncCopy();
}

// Makes a copy of the diary that keeps its tables but not the rows of the plan, days, items, goals
// and templates. The diary itself is just read; the deletes run on a second connection that is
// opened on the copy.
bool MerDatabase::MakeTempDBForSync()
{
    Locker lock(&accessMutex());
    const QString file = GetSyncDBFile();
    PrivateFiles::makeFolder(QFileInfo(file).absolutePath());
    // The copy is taken through SQLite's backup and checked: a copy that failed is an error and
    // leaves no working copy behind, never the stale one of an earlier download.
    if (QFileInfo(file).isFile())
        QFile::remove(file);
    // The file is looked for once more because the removal may have failed, and copying onto a
    // stale file could pass for a fresh copy.
    if (QFileInfo::exists(file) || !DiaryFile::CopyChecked(DatabaseFile(), file)) {
        show(QStringLiteral("Failed to create new database. (MerDatabase.MakeTempDBForSync)"));
        return false;
    }
    SqlDatabase conn(file);
    if (!conn.Connect()) {
        QFile::remove(file);
        show(QStringLiteral("Failed to connect database. (MerDatabase.MakeTempDBForSync)"));
        return false;
    }
    // A table that the diary lacks makes its statement fail; the others still run.
    const QStringList statements = {QStringLiteral("DELETE FROM ") + DBShared::GetTableNameFromObj(Plan.get()),
                                    QStringLiteral("DELETE FROM Merdate"),
                                    QStringLiteral("DELETE FROM RecordItem"),
                                    QStringLiteral("DELETE FROM RecordItemDefine"),
                                    QStringLiteral("DELETE FROM goals"),
                                    QStringLiteral("DELETE FROM templateitem"),
                                    QStringLiteral("DELETE FROM template")};
    // The results are passed over on purpose; the commit is what decides.
    for (const QString& statement : statements)
        conn.SQLExecute(statement);
    const bool emptied = conn.Commit();
    conn.Close();
    // A copy that was not emptied still holds the user's entries, so it must not stay where the
    // sync looks for its file.
    if (!emptied) {
        QFile::remove(file);
        show(QStringLiteral("Failed to create new database. (MerDatabase.MakeTempDBForSync)"));
        return false;
    }
    return true;
}

// Fills the table of item definitions from the default captions: stay-well items, symptoms,
// triggers to show and then the rest of the triggers, hidden. It expects a table without these
// IDs.
void MerDatabase::InsertItemDefineToDB()
{
    Locker lock(&accessMutex());
    if (!Connect())
        return;
    if (Error())
        SqlHelpers::ShowWriteError({ErrorCode(), ErrorMessage()}, QString());
    // Runs on through all the groups, so each ID is used once, and the number equals the ID. With
    // 3 stay-well captions the first symptom gets 4.
    qint32 counter = 0;
    auto insert = [&](const QString& caption, const char* word, int type, bool shown) {
        ++counter;
        SQLExecute(QStringLiteral("INSERT INTO RecordItemDefine (Caption, ID, CanBeShowed, CanBeMarked, Used, UIType, "
                                  "Type, Number) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {caption, counter, shown ? 1 : 0, 1, 1, QString::fromLatin1(word), type, counter});
    };
    for (const QString& caption : DefaultItems::StayCaptions())
        insert(caption, "Stay", 0, true);
    for (const QString& caption : DefaultItems::SymptomCaptions())
        insert(caption, "Symptom", 2, true);
    const QStringList triggers = DefaultItems::TriggerCaptions();
    // Bounded by the size as well, for a list shorter than ShownTriggers; the second loop then has
    // nothing to do.
    for (int i = 0; i < triggers.size() && i < DefaultItems::ShownTriggers; ++i)
        insert(triggers.at(i), "Trigger", 1, true);
    Commit();
    // The same triggers list goes on from where the first loop stopped, now with CanBeShowed at 0,
    // and in a transaction of its own.
    for (int i = DefaultItems::ShownTriggers; i < triggers.size(); ++i)
        insert(triggers.at(i), "Trigger", 1, false);
    Commit();
    Close();
}

// ---- XML exports ----

void MerDatabase::writeLeaf(QXmlStreamWriter& xml, const QString& key, const QString& text)
{
    // Writes one key with its text. The text goes into a CDATA section, so characters such as <
    // and & need no escaping, but those that XML cannot hold at all still have to be dropped.
    openItem(xml, key);
    xml.writeCDATA(xmlSafe(text));
    closeItem(xml);
}

namespace {

// Leaves the data element open for the items; endEnvelope closes it. A method that gives up in
// between returns an empty string and not the text begun here.
void startEnvelope(QXmlStreamWriter& xml, const QString& name)
{
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("merrowin"));
    xml.writeTextElement(QStringLiteral("tablename"), xmlSafe(name));
    xml.writeTextElement(QStringLiteral("version"), MerDatabase::VersionText());
    xml.writeStartElement(QStringLiteral("data"));
}

void endEnvelope(QXmlStreamWriter& xml)
{
    xml.writeEndElement(); // data
    xml.writeEndElement(); // merrowin
    xml.writeEndDocument();
}

// The online service's key of a column of an exported table; empty when the column is left out.
QString serviceKey(const QString& table, const QString& planTable, const QString& column)
{
    struct Key
    {
        const char* column;
        const char* key;
    };
    // A column that is not listed gives the empty key and is left out of the export. The item
    // definitions' Used and UIType are dropped in this way.
    auto lookUp = [&](std::initializer_list<Key> keys) {
        for (const Key& k : keys)
            if (column.compare(QLatin1String(k.column), Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(k.key);
        return QString();
    };
    // Names are compared without regard to case, since the column names come as the diary's tables
    // spell them: the demo column that the upgrade adds in small letters matches "Demo".
    if (table.compare(QLatin1String("Merdate"), Qt::CaseInsensitive) == 0)
        return lookUp({{"DatMerrowin", "data_date"},
                       {"intFelt", "data_mood"},
                       {"IntThingsWent", "data_coped"},
                       {"IntSleepQuality", "data_sleep_quality"},
                       {"IntSleepHours", "data_sleep_hours"},
                       {"IntExercise", "data_exercise"},
                       {"intmedications", "data_medication"},
                       {"TxtNotes", "data_notes"},
                       {"Demo", "data_demo"}});
    if (table.compare(QLatin1String("RecordItemDefine"), Qt::CaseInsensitive) == 0)
        return lookUp({{"Caption", "define_caption"},
                       {"ID", "define_id"},
                       {"CanBeShowed", "define_displayable"},
                       {"CanBeMarked", "define_rateable"},
                       {"Type", "define_type"},
                       {"Number", "define_number"}});
    if (table.compare(QLatin1String("RecordItem"), Qt::CaseInsensitive) == 0)
        return lookUp({{"NoteDate", "item_date"},
                       {"ItemID", "item_id"},
                       {"ItemValue", "item_value"},
                       {"IsCheck", "item_checked"}});
    if (table.compare(QLatin1String("goals"), Qt::CaseInsensitive) == 0)
        return lookUp({{"goals_content", "goals_content"},
                       {"goals_status", "goals_status"},
                       {"goals_order", "goals_order"},
                       {"goals_type", "goals_type"}});
    if (table.compare(planTable, Qt::CaseInsensitive) == 0)
        return lookUp({{"Triggers", "plan_triggers"},
                       {"Symptoms", "plan_symptoms"},
                       {"StayWell", "plan_stay_well"},
                       {"Signs", "plan_signs"},
                       {"GettingHelp", "plan_getting_help"}});
    // Any other table goes out under its own column names, apart from the secret ones.
    return isSecretColumn(column) ? QString() : column;
}

// Turns stored values into the service's, chosen by the service's key and not by the column's
// name. Keys without a rule here pass their text through.
QString convertedText(const QString& key, const SqlField& field)
{
    // The column counts the other way round: 0 is sent as "true", and the 1 that UpdateDBToV3
    // gives to existing days is sent as "false".
    if (key == QLatin1String("data_demo"))
        return field.IntegerValue() == 0 ? QStringLiteral("true") : QStringLiteral("false");
    if (key == QLatin1String("data_medication")) {
        // One lower than stored, and anything other than 1 or 2 becomes -1: 1 gives 0, 2 gives 1,
        // and 0 gives -1.
        switch (field.IntegerValue()) {
        case 1:
            return QStringLiteral("0");
        case 2:
            return QStringLiteral("1");
        default:
            return QStringLiteral("-1");
        }
    }
    if (key == QLatin1String("item_value") && field.IntegerValue() == 0)
        return QStringLiteral("-1");
    return field.StringValue();
}

// Two control characters go, and the mark that ends a CDATA section is broken up with blanks, so
// "a]]>b" is written as "a] ] >b" and the section does not end early.
QString cleanedForTable(QString text)
{
    text.remove(QChar(8));
    text.remove(QChar(16));
    text.replace(QStringLiteral("]]>"), QStringLiteral("] ] >"));
    return text;
}

} // namespace

// Writes a whole table, one item for each row with its number from 0 as the key and the columns as
// leaves inside. The empty string means failure, as even an empty table gives an envelope.
QString MerDatabase::ExportTableAsXML(const QString& name, const QString& table)
{
    Locker lock(&accessMutex());
    QString out;
    QXmlStreamWriter xml(&out);
    startEnvelope(xml, name);
    if (!ConnectOrShow(*this, QStringLiteral(" (MerDatabase.ExportTableAsXML: DB Not Connect)")))
        return QString();
    QString quoted = table;
    // Doubling a quote is how SQL writes one inside a quoted name: a table called a"b is asked for
    // as "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    auto rs = SQLSelect(QStringLiteral("SELECT * FROM \"") + quoted + QLatin1Char('"'));
    if (Error() || !rs) {
        const SqlHelpers::Failure failure{ErrorCode(), ErrorMessage()};
        if (rs)
            rs->Close();
        Close();
        // A diary that refused the read, or that another program holds, is told in plain words; a
        // fault of the statement as the program's own.
        if (SqlHelpers::KnownCause(failure.code) || SqlHelpers::Refused(failure.code))
            SqlHelpers::ShowUnread(failure, QStringLiteral("MerDatabase.ExportTableAsXML"),
                                   QStringLiteral("Your diary could not be read"));
        else
            Dialogs::message(QStringLiteral("Internal error occurred: ") + failure.message +
                             QStringLiteral(" (MerDatabase.ExportTableAsXML)"));
        return QString();
    }
    const QString planTable = DBShared::GetTableNameFromObj(Plan.get());
    // The keys are worked out once for the table and not for each row. Columns count from 1 and
    // the list from 0, hence the c - 1 below.
    QStringList keys;
    for (int c = 1; c <= rs->FieldCount(); ++c)
        keys.append(serviceKey(table, planTable, rs->ColumnName(c)));
    for (int r = 0; !rs->IsEOF(); ++r, rs->MoveNext()) {
        openItem(xml, QString::number(r));
        for (int c = 1; c <= rs->FieldCount(); ++c) {
            const QString& key = keys.at(c - 1);
            if (key.isEmpty())
                continue;
            // The order counts: the value is turned into the service's form first, then cleaned,
            // and writeLeaf drops what XML cannot hold.
            writeLeaf(xml, key, cleanedForTable(convertedText(key, rs->IdxField(c))));
        }
        closeItem(xml);
    }
    rs->Close();
    Close();
    endEnvelope(xml);
    return out;
}

// Works from the objects in memory and reads nothing from the diary, so it needs neither
// connection nor lock.
QString MerDatabase::ExportSettingsAsXML()
{
    QString out;
    QXmlStreamWriter xml(&out);
    startEnvelope(xml, QStringLiteral("setting"));
    const MerSettings& s = *Setting;
    const MerCoreDefine& c = *CoreDefine;
    // Moves the stored seconds to the start that the service counts from: 2082844860 becomes 60,
    // and a value below 2082844800 comes out negative.
    const qint64 unixTime = static_cast<qint64>(s.LastModification) - 2082844800LL;
    // A list and not a map, so that the entries are written in this order.
    const QList<QPair<const char*, QString>> entries = {{"StayTitle", s.StayTitle},
                                                        {"TriggerTitle", s.TriggerTitle},
                                                        {"SymptomTitle", s.SymptomTitle},
                                                        {"DefaultChartsView", QString::number(s.DefaultChartsView)},
                                                        {"ReportDays", QString::number(s.reportdefaultday)},
                                                        {"ModificationTime", QString::number(unixTime)},
                                                        {"slider1_long_title", c.Long1},
                                                        {"slider1_short_title", c.Short1},
                                                        {"slider1_abbr", c.AbbrMood},
                                                        {"slider1_label1", c.LabelDepress},
                                                        {"slider1_label2", c.LabelElevate},
                                                        {"slider2_long_title", c.Long2},
                                                        {"slider2_short_title", c.Short2},
                                                        {"slider2_abbr", c.AbbrCoped},
                                                        {"slider2_label1", c.LabelNotWell},
                                                        {"slider2_label2", c.LabelVeryWell},
                                                        {"slider3_long_title", c.Long3},
                                                        {"slider3_short_title", c.Short3},
                                                        {"slider3_label1", c.LabelPoor},
                                                        {"slider3_label2", c.LabelGreat},
                                                        {"slider4_long_title", c.Long4},
                                                        {"slider4_short_title", c.Short4},
                                                        {"slider4_label1", c.LabelMinutes},
                                                        {"slider4_label2", c.LabelText},
                                                        {"textfield_long_title", c.Long5},
                                                        {"textfield_short_title", c.Short5},
                                                        {"radio_long_title", c.Long6},
                                                        {"radio_short_title", c.Short6},
                                                        {"radio_label1", c.LabelYes},
                                                        {"radio_label2", c.LabelNo},
                                                        {"radio_label3", c.LabelNA}};
    for (const auto& [key, text] : entries)
        writeLeaf(xml, QString::fromLatin1(key), text);
    endEnvelope(xml);
    return out;
}

// Writes the leaves of one criterion into the item that the caller has opened. `position` must be
// a valid place in the list, since it is used without a test; the links to neighbours are tested.
void MerDatabase::writeCriterion(QXmlStreamWriter& xml, const QList<QueryData>& items, int position, bool withLinks)
{
    const QueryData& q = items.at(position);
    auto link = [&](const char* key, qint32 index) {
        openItem(xml, QString::fromLatin1(key));
        // The linked criterion is written without links of its own. Two criteria that point at
        // each other would otherwise call each other without end. An index outside the list, -1
        // for example, leaves the item empty but still present.
        if (index >= 0 && index < items.size())
            writeCriterion(xml, items, index, false);
        closeItem(xml);
    };

    writeLeaf(xml, QStringLiteral("criteria"), QString::number(q.Criteria));
    if (withLinks) {
        link("dayBefore", q.SubLastIdx);
        link("dayAfter", q.SubNextIdx);
    }
    writeLeaf(xml, QStringLiteral("target"), q.Target);

    QString sub = q.TargetSub;
    // The service wants an item's ID where a template may hold its caption. The caption is looked
    // up among the target's items; a number is taken as an ID already, and a caption that is not
    // found goes out as it is.
    if (!sub.isEmpty() && !readsAsNumber(sub)) {
        if (const QList<ItemDefinitionPtr>* defs = CoreDataShared::ItemsForTarget(q.Target)) {
            for (const ItemDefinitionPtr& d : *defs) {
                if (d && d->Caption.compare(sub, Qt::CaseInsensitive) == 0) {
                    sub = QString::number(d->ID);
                    break;
                }
            }
        }
    }
    writeLeaf(xml, QStringLiteral("subTarget"), sub);

    QString value;
    if (q.Target == QLatin1String("SLEEP_HOURS")) {
        // One decimal in each case, so 8 hours are written as "8.0" and 7.5 as "7.5".
        value = QString::number(q.Value.toDouble(), 'f', 1);
    } else {
        // As in convertedText, -1 is the service's own mark here: a MED_TAKEN of 2 and a 0 for an
        // item target are both sent as -1.
        value = q.Value.toString();
        if (q.Target == QLatin1String("MED_TAKEN") && value == QLatin1String("2"))
            value = QStringLiteral("-1");
        else if (isItemTarget(q.Target) && value == QLatin1String("0"))
            value = QStringLiteral("-1");
    }
    writeLeaf(xml, QStringLiteral("value"), value);
}

QString MerDatabase::ExportTemplatesAsXML()
{
    // Held from the list of templates to the last criterion, so no other thread can change a
    // template in between. The lock is recursive, which lets the two methods called below take it
    // again.
    Locker lock(&accessMutex());
    QString out;
    QXmlStreamWriter xml(&out);
    startEnvelope(xml, QStringLiteral("template"));
    // Templates that could not be read are never sent as none: no document, and the user is told.
    const QString place = QStringLiteral("MerDatabase.ExportTemplatesAsXML");
    const QString notDone = QStringLiteral("Your templates could not be read");
    const auto all = GetAllTemplates(true);
    if (all.failed()) {
        SqlHelpers::ShowUnread(all.failure(), place, notDone);
        return QString();
    }
    const QList<TemplateRecord>& templates = all.value();
    for (int t = 0; t < templates.size(); ++t) {
        const TemplateRecord& record = templates.at(t);
        openItem(xml, QString::number(t));

        // A template without a date gets a default Date, the same that TimeOfChangeNow takes for
        // the current time.
        const Date when = record.DateTime ? *record.DateTime : Date();
        const qint64 seconds = when.toUtc().toSecsSinceEpoch();
        // Times before 1970 are written as 0; without the lower bound, -5 would turn into a huge
        // number in the unsigned type.
        writeLeaf(xml, QStringLiteral("template_date"), QString::number(quint64(qMax<qint64>(0, seconds))));
        writeLeaf(xml, QStringLiteral("template_name"), record.Name);
        writeLeaf(xml, QStringLiteral("template_order"), QString::number(record.Order));
        writeLeaf(xml, QStringLiteral("template_relation"),
                  record.Relation == 0 ? QStringLiteral("AND") : QStringLiteral("OR"));
        writeLeaf(xml, QStringLiteral("template_sort"),
                  record.Sort == 0 ? QStringLiteral("ASC") : QStringLiteral("DESC"));

        openItem(xml, QStringLiteral("template_query"));
        // A template whose criteria could not be read is never sent without them: no document.
        const auto read = GetTemplateItems(record.Name);
        if (read.failed()) {
            SqlHelpers::ShowUnread(read.failure(), place, notDone);
            return QString();
        }
        const QList<QueryData>& items = read.value();
        for (int c = 0; c < items.size(); ++c) {
            // The list is written up to the first criterion marked as a sub-criterion. The ones
            // from there on appear inside the criteria that link to them, so writing them here as
            // well would repeat them.
            if (items.at(c).IsSub)
                break;
            openItem(xml, QString::number(c));
            writeCriterion(xml, items, c, true);
            closeItem(xml);
        }
        // Two closings follow: this one ends the list of criteria, the next the template itself.
        closeItem(xml);

        closeItem(xml);
    }
    endEnvelope(xml);
    return out;
}
