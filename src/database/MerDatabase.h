#pragma once

#include "database/DiaryFile.h"
#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"
#include "isolate/QueryData.h"
#include "isolate/TemplateRecord.h"
#include "platform/SqlDatabase.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class MerSettings;
class MerPlanData;
class MerCoreDefine;
class Persistentable;
class QObject;
class QXmlStreamWriter;

// The diary database "Merrowin.rsd" with the three objects every part of the program reads
// from it. Constructing it turns whatever file is (or is not) in the database folder into a
// version-3.0 diary: it writes a new file from the empty image, moves old key/value settings
// and plan texts into their objects, loads or creates the core titles and runs the upgrades.
//
// Construction first looks at the file (SQLite's quick check, the version, a lock held by
// another program, whether it can be written) and never writes to a file it cannot use. Any
// step that fails ends the construction: a failed read is never followed by writing defaults
// over what is stored. A file that needs an upgrade is copied first and put back byte for byte
// when the upgrade fails. The messages of a failed construction are not shown: Opened() and
// Problem() tell the caller, which tells the user once.
//
// The object is not held open: every operation connects, works and closes. Each operation
// holds accessMutex() for its whole length, so the background thread and the event loop never
// work on it at the same time; a caller that runs several operations as one unit holds it too.
class MerDatabase : public SqlDatabase
{
public:
    MerDatabase();
    // Opens (creating or upgrading where needed) the diary file `file` instead of the diary.
    explicit MerDatabase(const QString& file);
    ~MerDatabase() override;

    // Why the construction did not open the diary.
    struct OpenProblem
    {
        DiaryFile::Check file{DiaryFile::State::Sound, 0, {}}; // the file's state when that kept it closed
        QString step;            // the step that failed ("Failed to load options."), if one did
        QStringList details;     // the database's own messages of that step
        int code = 0;            // the database's code of the step's last failed operation, if any
        QString keptCopy;        // the file as it was, kept before an upgrade
        bool upgrading = false;  // the upgrade failed; the file was put back as it was, unless:
        bool notPutBack = false; // a step changed the file and it could not be put back from keptCopy
        bool noRoom = false;     // for lack of room on its disk
        // This start left the file as it found it, but an earlier start that kept keptCopy has
        // changed it since (an update given up part way): the file is not as it was.
        bool changedBefore = false;
    };
    // True when the construction opened the diary; otherwise nothing may use the object.
    bool Opened() const { return m_problem.file.sound() && m_problem.step.isEmpty(); }
    // Waits for SQLite's check of the whole file when the start-up began it ahead (see
    // DiaryFile::InspectAhead; the construction reads the file meanwhile and writes nothing
    // before the check has passed); Opened() afterwards, Problem() naming a file that failed it.
    bool FinishFileCheck();
    const OpenProblem& Problem() const { return m_problem; }
    // The problem in the user's words: the message and its explanation, naming the diary file,
    // the kept copy and the backup file `backupFile` (when it exists).
    QPair<QString, QString> ProblemText(const QString& backupFile) const;
    // Whether the diary could not be opened for a cause that may pass (another program holding it,
    // a read that the disk or the system refused, not a damaged file): the user may try again.
    bool ProblemMayPass() const;

    // Where the copy of a diary file of `version` (below 3.0) is kept before its upgrade: the
    // file's name + ".v1x" beside it for version 1, + ".v2x" in the support folder for 2.0; the
    // copies of a temporary file of the program's own are temporary files of the same stem.
    static QString KeptCopyPath(const QString& file, double version);

    std::unique_ptr<MerSettings> Setting;
    std::unique_ptr<MerPlanData> Plan;
    std::unique_ptr<MerCoreDefine> CoreDefine;

    // Runs one statement per line as one transaction; shows the failure and rolls back.
    bool ExecuteSql(const QString& sql);

    QString ExportSettingsAsXML();
    QString ExportTableAsXML(const QString& name, const QString& table);
    QString ExportTemplatesAsXML();

    QStringList GetAllTemplateNames();
    // A saved search template's Match (relation) and Initial Order (sort); both 0, and not
    // found, when no template has that name.
    struct TemplateInfo
    {
        qint32 relation = 0;
        qint32 sort = 0;
        bool found = false;
    };
    // The template's Match and Initial Order, or why they could not be read; shows nothing.
    SqlHelpers::ReadAnswer<TemplateInfo> GetTemplateInfo(const QString& name);
    // The template's criteria in their saved order (none for a name no template has), or why
    // they could not be read; shows nothing.
    SqlHelpers::ReadAnswer<QList<QueryData>> GetTemplateItems(const QString& name);

    // The sync working copy "tmpsync.db", in a folder of the user's own (mode 0700).
    QString GetSyncDBFile() const;
    bool MakeTempDBForSync();

    // Whether the diary holds no recorded day. A diary that cannot be opened counts as holding
    // days, without a word here: the reading of its days that follows tells why it cannot.
    bool HasNoData();
    bool InsertToStringField(const QString& table, const QString& column, const QString& value);
    bool UpdateStringField(const QString& table, const QString& column, const QString& condition,
                           const QVariantList& conditionValues, const QString& value);
    // Stamps the settings with the time of the change and saves them; settings that are NotRead
    // are read again first, and are not written while they cannot be.
    void SaveTimeModification();
    // The time of a change as the settings' LastModification holds it (seconds from 1904, UTC).
    static double TimeOfChangeNow();
    // Reads the object (Setting, CoreDefine or Plan) again from the diary, showing nothing; false,
    // with the database's error in `failure` when it gave one, when it could not be read. A diary
    // without the object's row gets the object's defaults, stored; false when they could not be.
    bool ReadObject(Persistentable* object, SqlHelpers::Failure* failure = nullptr);
    // Takes into `object` (Setting, CoreDefine or Plan) what `copy` holds: a copy of it read again
    // from the diary on another thread (ReadObject on the copy). On the event loop's thread, where
    // the objects change; what shows them is told as for a re-read.
    void TakeRead(Persistentable* object, const QObject& copy);
    // For every reader of an object (what shows it, what sends it, what decides by it): one
    // marked NotRead is read again first; when it still cannot be, `notDone` (such as
    // "Preferences could not be opened") is told in plain words and the result is false. The
    // three objects change on the event loop's thread only: from another thread the re-read is
    // handed to it and waited for, nothing is shown and the message is logged.
    bool EnsureRead(Persistentable* object, const QString& notDone);
    // For a reader of the settings on any thread: `read` runs under the lock on the event loop's
    // thread, with the settings of the diary then open, read again first where a restore could
    // not read them. False, and `read` not run, when there is no diary or its settings cannot be
    // read (`notDone` told once; from another thread it is logged), or when the calling thread
    // was asked to stop first.
    static bool ReadSettings(const QString& notDone, const std::function<void(const MerSettings&)>& read);
    // For what shows the settings' and the core titles' texts (the report, say): both are read
    // again first where NotRead; when either cannot be, `notDone` is told once and the result is
    // false, so that nothing of the replaced diary is shown as this one's.
    bool EnsureShownRead(const QString& notDone);
    // For every writer of a change to the settings: settings that are NotRead are read again
    // first, so that `change` goes over the stored ones; when they cannot be, `notDone` (such as
    // "Your proxy settings were not saved") is told in plain words and nothing is changed or
    // stored. `change` runs under the lock, on the event loop's thread (from another thread it is
    // handed there and waited for, nothing is shown and the messages are logged), and returns
    // false when there is nothing to store. False when the change was not stored.
    bool ChangeSettings(const QString& notDone, const std::function<bool(MerSettings&)>& change);
    // The same for the core titles or the plan (`object` one of the three objects).
    bool ChangeObject(Persistentable* object, const QString& notDone,
                      const std::function<bool(Persistentable&)>& change);
    // What shows the settings or the core titles is told, on the event loop's thread, when one
    // that was NotRead has been read again (the main window shows the titles anew); an empty
    // function ends it.
    static void SetOnReadAgain(std::function<void(const Persistentable*)> onReadAgain);
    // Told, on the thread that made the change, each time the program reads one of the three
    // objects again or changes it (for tests: that thread is the event loop's); an empty function
    // ends it.
    static void SetOnObjectChanged(std::function<void(const Persistentable*)> onChanged);
    // Saves the settings object through a connection of the calling thread's own on the same
    // file: the background thread's way to save, so that it never holds the object's lock while
    // a message of the save waits for the event loop.
    bool SaveSettingsOnOwnConnection();
    // The text of `column` in row `row` of a query (SqlHelpers::FirstItemValue), on this
    // connection or on one of its own; or why it could not be read (nothing shown).
    SqlHelpers::ReadAnswer<QString> SqlFirstItemvalue(const QString& sql, const QVariantList& values,
                                                      const QString& column, qint32 row);
    SqlHelpers::ReadAnswer<QString> SqlFirstItemvalueTempObj(const QString& sql, const QVariantList& values,
                                                             const QString& column, qint32 row);
    // Whether the query gives a row, or why the diary could not tell (a connection that failed
    // included, noted in `connected` when given). Nothing is shown: the caller tells the failure.
    SqlHelpers::Exists SqlIsExisted(const QString& sql, const QVariantList& values = {}, bool* connected = nullptr);

    // With the module switch on: gives a diary without the module tables the five tables and
    // their indexes, in one transaction after the backup copy (shown when it fails), and a diary
    // with them any index it lacks. True when the tables are there.
    bool EnsureModuleTables();

    // The program's major and minor version, "3.0".
    static QString VersionText();

protected:
    bool CreateDatabaseFile();
    void CreateEmptyDB();
    bool CreateModulesAndGoalsTables();
    // Every saved template (its criteria apart), or why they could not be read; nothing is shown.
    SqlHelpers::ReadAnswer<QList<TemplateRecord>> GetAllTemplates(bool closeAfter);
    void InsertItemDefineToDB();
    bool LoadOldPlan();
    bool LoadSettings();
    bool UpdateDBToV3(bool copyMade = false);
    bool WriteOutResourceFile(const QString& text, const QString& file);

private:
    void construct(const QString& file);
    bool open();
    bool openSteps(bool created);
    bool makeUpgradeCopy(double version);
    void putBack();
    void noteEarlierChange();
    bool failed(const QString& step, const QString& detail = QString());
    bool openObject(Persistentable* object, const QStringList& tables, const QString& saveFailed,
                    const QString& loadFailed, const QString& updateFailed);
    bool createGoalsAndModuleTablesOn(SqlDatabase& conn);
    // Puts the defaults of the object's class in the object (its identity kept) and stores them,
    // on the connection open now; false, the object still NotRead, when they could not be stored.
    bool storeDefaults(Persistentable* object);
    void runModuleBranch();
    void writeLeaf(QXmlStreamWriter& xml, const QString& key, const QString& text);
    void writeCriterion(QXmlStreamWriter& xml, const QList<QueryData>& items, int position, bool withLinks);

    bool m_sawVersionRow = false; // the last LoadSettings met a 'DatabaseVersion' row
    OpenProblem m_problem;
    QString m_workCopy;            // the copy an upgrade reads and the file is put back from
    bool m_workCopyIsKept = false; // the work copy is the kept copy (else removed at the end)
    bool m_keptBefore = false;     // the kept copy was there before this start
};
