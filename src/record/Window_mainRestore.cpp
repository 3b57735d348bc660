// The main window's restore: the diary file exchanged with its backup (or with the database of
// a sync download), and everything the window shows read again from the new file.
#include "app/Window_main.h"

#include "controls/CoreDateTitleBack.h"
#include "database/DBShared.h"
#include "database/DiaryRestore.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerCoreDefine.h"
#include "database/MerDatabase.h"
#include "database/MerPlanData.h"
#include "database/MerSettings.h"
#include "database/PropertyIntrospection.h"
#include "database/SqlHelpers.h"
#include "modules/ModController.h"
#include "platform/BusyWork.h"
#include "platform/Dialogs.h"
#include "platform/SqlDatabase.h"
#include "record/NotesPlanBox.h"
#include "support/KestrinShared.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QStackedWidget>
#include <optional>

namespace {

// The wait cursor for as long as the object lives, whichever way the restore ends.
struct WaitCursor
{
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Whether another program still holds the diary once a read has waited for it as long as every
// read waits: so that the window's own reads after it need not wait for that program again.
bool diaryStillHeld(const QString& file)
{
    SqlDatabase probe(file);
    const bool free = probe.Connect() && probe.LockForReading();
    const bool held = !free && SqlDatabase::IsBusyCode(probe.ErrorCode());
    probe.Close();
    return held;
}

// While it lives, no statement of the diary's connection waits for another program's lock: each
// fails at once as one that waited in vain would.
class NoLockWaits
{
public:
    explicit NoLockWaits(SqlDatabase& database) : m_database(database), m_wait(database.busyTimeout())
    {
        m_database.setBusyTimeout(0);
    }
    ~NoLockWaits() { m_database.setBusyTimeout(m_wait); }
    NoLockWaits(const NoLockWaits&) = delete;
    NoLockWaits& operator=(const NoLockWaits&) = delete;

private:
    SqlDatabase& m_database;
    const int m_wait;
};

} // namespace

// What of the restored diary's settings, core titles and plan could not be read, in one box in
// plain words, as the first thing the reload tells; nothing when all were read. A plan page that
// is built reads the plan again at once, and tells it itself.
void Window_main::tellUnreadAfterRestore(const SqlHelpers::Failure& failure)
{
    const MerDatabase* database = GlobalFunctions::db.get();
    if (!database || SqlHelpers::ToldUnopened())
        return;
    QStringList what;
    if (database->Setting->NotRead)
        what << QStringLiteral("settings");
    if (database->CoreDefine->NotRead)
        what << QStringLiteral("titles");
    if (database->Plan->NotRead && !m_planBuilt)
        what << QStringLiteral("plan");
    if (what.isEmpty())
        return;
    const QString last = what.takeLast();
    const QString things = what.isEmpty() ? last : what.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    SqlHelpers::UnreadThing thing;
    thing.what = QStringLiteral("Your diary was restored, but its ") + things;
    thing.note = QStringLiteral("Merrowin reads them again before it stores or changes them, so those of the diary it "
                                "replaced are never stored in their place.");
    thing.withoutRemedy = true;
    thing.unknownTellsAgain = true; // a read refused for no known cause leaves the later reads to tell their own
    thing.parent = this;
    SqlHelpers::ShowUnreadThing(failure, QStringLiteral("Window_main.RestoreBackDBFile"), thing);
}

bool Window_main::BackFileExisted()
{
    const QFileInfo backup(GlobalFunctions::BackupFilePath());
    return QFileInfo(backup.absolutePath()).isDir() && backup.isFile();
}

bool Window_main::RestoreBackDBFile(const QString& file)
{
    DiaryRestore::Result result;
    SqlHelpers::Failure unread; // the first failed read of the new file's settings, titles or plan
    {
        const WaitCursor wait;
        BusyWork::run(
            QStringLiteral("Restoring your diary..."), [&] { result = DiaryRestore::Exchange(file); }, this);
    }
    switch (result.outcome) {
    case DiaryRestore::Outcome::Restored:
        break;
    case DiaryRestore::Outcome::NoSource:
        return false;
    case DiaryRestore::Outcome::NoSupportFolder:
        Dialogs::message(QStringLiteral("Internal error occurs: failed to access SupportFolder."));
        return false;
    case DiaryRestore::Outcome::Locked:
        Dialogs::message(QStringLiteral("The current database file is locked and couldn't be replaced by."));
        return false;
    case DiaryRestore::Outcome::Refused:
    case DiaryRestore::Outcome::Failed:
        Dialogs::message(result.message, result.explanation, this, Dialogs::Icon::Stop);
        return false;
    }

    {
        const WaitCursor wait;
        // One action: a diary that cannot be read is told once, by the first reader that finds so.
        const SqlHelpers::OneAction action;
        // The objects in memory describe the replaced file: read them again from the new one, so
        // that no later save writes them over it. What cannot be read leaves the page as it was,
        // and keeps the replaced diary's values, which nothing may store (NotRead): it is read
        // again before it is written or shown for a change.
        MerDatabase* database = GlobalFunctions::db.get();
        bool settingsRead = false;
        bool titlesRead = false;
        bool heldOut = false; // a read gave up waiting for another program's hold
        if (database) {
            // Read behind the busy window, so that the window keeps drawing while another program
            // holds the diary: into copies, since the objects change on the window's thread only.
            MerSettings settings;
            MerCoreDefine titles;
            MerPlanData plan;
            struct Read
            {
                Persistentable* object;
                QObject* copy;
                Persistentable* copyRow;
                bool read = false;
                SqlHelpers::Failure failure;
            } reads[] = {{database->Setting.get(), &settings, &settings, false, {}},
                         {database->CoreDefine.get(), &titles, &titles, false, {}},
                         {database->Plan.get(), &plan, &plan, false, {}}};
            for (Read& r : reads) {
                r.object->NotRead = true;
                KestrinShared::CloneObj(PropertyIntrospection::ObjectOf(r.object), r.copy);
            }
            BusyWork::run(
                QStringLiteral("Merrowin is reading your diary."),
                [&] {
                    for (Read& r : reads) {
                        r.read = database->ReadObject(r.copyRow, &r.failure);
                        heldOut = heldOut || (!r.read && SqlDatabase::IsBusyCode(r.failure.code));
                    }
                },
                this);
            for (Read& r : reads) {
                if (r.read)
                    database->TakeRead(r.object, *r.copy);
                else if (unread.message.isEmpty())
                    unread = r.failure;
            }
            settingsRead = !database->Setting->NotRead;
            titlesRead = !database->CoreDefine->NotRead;
        }
        tellUnreadAfterRestore(unread);
        // A diary that another program still held as the reads gave up is waited for once more
        // behind the busy window (after the box, which the user may read for a while); should that
        // program hold it still, the page's reads below fail at once, rather than each waiting for
        // it on the window's thread.
        std::optional<NoLockWaits> noWaits;
        if (heldOut) {
            bool stillHeld = false;
            BusyWork::run(
                QStringLiteral("Merrowin is reading your diary."),
                [&] { stillHeld = diaryStillHeld(database->DatabaseFile()); }, this);
            if (stillHeld)
                noWaits.emplace(*database);
        }
        if (settingsRead) {
            const MerSettings& settings = *database->Setting;
            const struct
            {
                QLabel* title;
                QString text;
                int bar;
            } groups[] = {{StayTitle, settings.StayTitle, 0},
                          {TiggersTitle, settings.TriggerTitle, 2},
                          {SymptomsTitle, settings.SymptomTitle, 1}};
            for (const auto& g : groups) {
                g.title->setText(g.text);
                GroupTitleBack[g.bar]->setCaption(g.text);
                GroupTitleBack[g.bar]->update();
            }
        }
        if (titlesRead)
            LoadCoreDataTitles();
        LoadAllRecordItems();
        switch (MerPanel->currentIndex()) {
        case 0:
        case 5:
            LoadDateForDay(d);
            break;
        case 1:
            RefreshAllRecordItems();
            if (ModCtrl)
                ModCtrl->Refresh();
            break;
        case 2: {
            RefreshAllRecordItems();
            const Date first = reportDateStart;
            const Date last = reportDateEnd;
            Report(first, last, true);
            break;
        }
        default:
            RefreshAllRecordItems();
            break;
        }
        for (NotesPlanBox* goals : GoalLists())
            goals->Load();
        PlanStrLoad();
        UpdateTemplateList();
        IsChange = false;
    }

    if (!result.replacedAt.isEmpty())
        Dialogs::message(QStringLiteral("Your diary was restored."),
                         QStringLiteral("The diary it replaced could not be kept beside the backup. It is here:\n") +
                             QDir::toNativeSeparators(result.replacedAt),
                         this, Dialogs::Icon::Caution);
    return true;
}
