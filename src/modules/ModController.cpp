/*
 * Runs the grids of the Modules page and the work on whole days of module rows: deleting, copying,
 * saving and reading them for the report. Load builds a grid per visible module; ShowDay gives
 * existing grids another day or falls back to Refresh, which is Unload and then Load. Deleting,
 * copying and saving each write in one transaction and tell a failure by their result. Scrolling
 * counts lines across the grids: GetReallyTotalHeight measures, SetScrollbar sets the range,
 * ScrollChange hides or scrolls grids and HeightChanged restacks them. IsLoading and NotScroll
 * quiet these handlers while the controller itself moves things.
 */
#include "modules/ModController.h"

#include "app/Window_main.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "modules/ModData.h"
#include "modules/ModDaySave.h"
#include "modules/ModGeneral.h"
#include "modules/ModProperty.h"
#include "modules/ModShared.h"
#include "modules/ModulesListBox.h"
#include "modules/NewModulesControl.h"
#include "modules/Window_modules.h"
#include "platform/Dialogs.h"
#include "platform/WindowForm.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"

#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <cmath>
#include <stdexcept>

namespace {

const QString kRunnerPlace = QStringLiteral("MerDatabase.ExecuteSql");
const QString kClonePlace = QStringLiteral("ModController.Clone");

// The scratch tables of a copy: the columns and types of modrecord and modrecordvalue.
const QString kCreateTempRecord = QStringLiteral(
    "CREATE TABLE tempmodrecord (mrecord_id integer PRIMARY KEY, mrecord_date varchar, mrecord_module_id integer, "
    "mrecord_refer_id integer, mrecord_removed integer, mrecord_order integer)");
// Clone fills both scratch tables with SELECT * and copies them back the same way, which matches
// columns by position. Their number and order must therefore stay those of modrecord and
// modrecordvalue.
const QString kCreateTempValue = QStringLiteral("CREATE TABLE tempmodrecordvalue (mvalue_id integer PRIMARY KEY, "
                                                "mvalue_record_id integer, mvalue_field_id integer, mvalue_value "
                                                "varchar)");

// A failed step of a write: the message that follows the database's report, and whether that
// report is the statement runner's ("An internal error occurred: ...") or the plain one.
struct FailedStep
{
    QString after;
    bool runnerReport = true;
};

// Speaks up just for a write that had its connection and was not committed. The steps set `step`
// as they go, so after a success it still holds the last one, which the check for `committed`
// ignores.
void showFailedStep(const ModShared::Outcome& outcome, const FailedStep& step, const QString& place)
{
    if (!outcome.connected || outcome.committed)
        return;
    if (step.runnerReport)
        ModShared::ShowFailure(outcome, kRunnerPlace);
    else
        SqlHelpers::ShowWriteError(outcome.failure, SqlHelpers::At(place));
    if (!step.after.isEmpty())
        Dialogs::message(step.after);
}

// The three deletions of days: the values of the days' rows, every row that refers to them,
// the rows themselves.
bool deleteRowsOn(SqlDatabase& db, const QString& condition, const QVariantList& values, FailedStep& failed)
{
    // The first two deletions find their rows through modrecord, so the rows themselves have to go
    // last. Each statement contains the condition once, which lets the same `values` be bound to
    // all three.
    const QString rows = QStringLiteral(" IN (SELECT mrecord_id FROM modrecord WHERE ") + condition + QLatin1Char(')');
    // Set before the statement runs, so that on a failure the caller's FailedStep names the step
    // that stopped.
    failed = {QStringLiteral("Failed to delete some values.")};
    if (!db.SQLExecute(QStringLiteral("DELETE FROM modrecordvalue WHERE mvalue_record_id") + rows, values))
        return false;
    failed = {QStringLiteral("Failed to delete some aliases.")};
    if (!db.SQLExecute(QStringLiteral("DELETE FROM modrecord WHERE mrecord_refer_id") + rows, values))
        return false;
    failed = {QStringLiteral("Failed to delete some records.")};
    return db.SQLExecute(QStringLiteral("DELETE FROM modrecord WHERE ") + condition, values);
}

// Renumbers the scratch rows from the first free ids up, in ascending order of their ids, and
// points the values at their rows' new ids; a value whose row is not among them is not copied.
bool renumberOn(SqlDatabase& db)
{
    // The first ids that nothing names: above the stored rows and above what stale rows refer to.
    const SqlHelpers::ReadAnswer<QString> firstRowText =
        ModShared::FirstValue(db,
                              QStringLiteral("SELECT max(IFNULL((SELECT MAX(mrecord_id) FROM modrecord), 0), "
                                             "IFNULL((SELECT MAX(mrecord_refer_id) FROM modrecord), 0), "
                                             "IFNULL((SELECT MAX(mvalue_record_id) FROM modrecordvalue), 0)) + 1"),
                              {});
    if (firstRowText.failed())
        return false;
    const SqlHelpers::ReadAnswer<QString> firstValueText = ModShared::FirstValue(
        db, QStringLiteral("SELECT IFNULL((SELECT MAX(mvalue_id) FROM modrecordvalue), 0) + 1"), {});
    if (firstValueText.failed())
        return false;
    const qint64 firstRow = firstRowText.value().toLongLong();
    const qint64 firstValue = firstValueText.value().toLongLong();
    // toLongLong gives 0 for text that is no number, so an unusable answer ends the copy here
    // instead of handing out ids from 0.
    if (firstRow < 1 || firstValue < 1)
        return false;
    QHash<qint64, qint64> newIDs;
    auto rows = db.SQLSelect(QStringLiteral("SELECT mrecord_id FROM tempmodrecord ORDER BY mrecord_id"));
    if (!rows)
        return false;
    for (; !rows->IsEOF(); rows->MoveNext()) {
        const qint64 id = rows->IdxField(1).Int64Value();
        // The size is taken before the insertion, so the first row gets firstRow itself. With 40
        // as the highest id in use, the copied rows 12 and 15 become 41 and 42. New ids lie above
        // the stored ones, so they cannot meet a scratch row that still waits for its number.
        newIDs.insert(id, firstRow + newIDs.size());
        if (!db.SQLExecute(QStringLiteral("UPDATE tempmodrecord SET mrecord_id = ? WHERE mrecord_id = ?"),
                           {newIDs.value(id), id}))
            return false;
    }
    auto values =
        db.SQLSelect(QStringLiteral("SELECT mvalue_id, mvalue_record_id FROM tempmodrecordvalue ORDER BY mvalue_id"));
    if (!values)
        return false;
    // Moves on only for a value that is kept, so the new value ids have no gaps where one was
    // deleted.
    qint64 next = firstValue;
    for (; !values->IsEOF(); values->MoveNext()) {
        const qint64 id = values->IdxField(1).Int64Value();
        const auto row = newIDs.constFind(values->IdxField(2).Int64Value());
        const bool kept =
            row == newIDs.constEnd()
                ? db.SQLExecute(QStringLiteral("DELETE FROM tempmodrecordvalue WHERE mvalue_id = ?"), {id})
                : db.SQLExecute(QStringLiteral("UPDATE tempmodrecordvalue SET mvalue_id = ?, mvalue_record_id = ? "
                                               "WHERE mvalue_id = ?"),
                                {next++, *row, id});
        if (!kept)
            return false;
    }
    return true;
}

} // namespace

ModController::ModController(Window_main* window, QList<ModulesListBox*>& lists, QScrollBar* scroll)
    : Scroll(scroll), w(window), ModLists(lists)
{
    // Until the first Load there is no page to renew, and ShowDay and Refresh return at once.
    IsUnloaded = true;
    KestrinAssert::Assert(w && Scroll, QStringLiteral("ModController.Constructor"), QString(),
                          QStringLiteral("Some properties are not set."), false);
    // The tables are prepared just when modules are turned on and there is a database to hold
    // them.
    if (GlobalFunctions::TurnOnModule && ModShared::db())
        ModShared::db()->EnsureModuleTables();
}

ModController::~ModController() = default;

// A missing module or date is answered with an empty list, not with a failure; a failed read
// passes its failure on. From each day row just its Record is taken.
SqlHelpers::ReadAnswer<QList<ModRecord>> ModController::LoadRecordsForSingleModule(ModGeneral* module, bool useLast,
                                                                                   const std::optional<Date>& date)
{
    QList<ModRecord> records;
    if (!module || !date)
        return SqlHelpers::ReadAnswer<QList<ModRecord>>::Of(records);
    const SqlHelpers::ReadAnswer<QList<ModDayRow>> rows = module->LoadDayRows(*date, useLast, false);
    if (rows.failed())
        return rows.as<QList<ModRecord>>();
    for (const ModDayRow& row : rows.value())
        records << row.Record;
    return SqlHelpers::ReadAnswer<QList<ModRecord>>::Of(std::move(records));
}

// ---- The module rows of days -----------------------------------------------------------------

bool ModController::deleteDays(const QString& condition, const QVariantList& values)
{
    FailedStep failed;
    const ModShared::Outcome outcome = ModShared::Transaction(
        kRunnerPlace, [&](SqlDatabase& db) { return deleteRowsOn(db, condition, values, failed); });
    // The lambda fills `failed` by reference, and it is shown after Transaction has returned, so
    // no message box stands open inside the transaction.
    showFailedStep(outcome, failed, kRunnerPlace);
    return outcome.committed;
}

bool ModController::Delete(const Date& day)
{
    return deleteDays(QStringLiteral("mrecord_date = ?"), {GlobalFunctions::SQLDateStr(day)});
}

// Both ends belong to the range; the same day given twice deletes that one day.
bool ModController::Delete(const Date& first, const Date& last)
{
    return deleteDays(QStringLiteral("mrecord_date >= ? AND mrecord_date <= ?"),
                      {GlobalFunctions::SQLDateStr(first), GlobalFunctions::SQLDateStr(last)});
}

// For a caller that already holds a transaction on `db`: it opens none of its own and shows no
// message. The failed step is dropped, so the caller learns of a failure from the result alone and
// has to roll back.
bool ModController::DeleteOn(SqlDatabase& db, const Date& first, const Date& last)
{
    FailedStep failed;
    return deleteRowsOn(db, QStringLiteral("mrecord_date >= ? AND mrecord_date <= ?"),
                        {GlobalFunctions::SQLDateStr(first), GlobalFunctions::SQLDateStr(last)}, failed);
}

// Replaces the module rows of the target day by copies of the source day's rows. The copies are
// collected and renumbered in scratch tables, since their ids are primary keys and would clash
// with the stored originals.
bool ModController::Clone(const Date& target, const Date& source)
{
    try {
        // Without the backup nothing is touched, not even the target day.
        if (!ModShared::BackupFirst())
            return false;
        const QString to = GlobalFunctions::SQLDateStr(target);
        const QString from = GlobalFunctions::SQLDateStr(source);
        FailedStep failed;
        bool copied = false;
        // The whole copy, scratch tables included, is one transaction: a failure leaves the target
        // day as it was and no scratch table behind.
        const ModShared::Outcome outcome = ModShared::Transaction(kClonePlace, [&](SqlDatabase& db) {
            if (!deleteRowsOn(db, QStringLiteral("mrecord_date = ?"), {to}, failed))
                return false;
            // An empty text and `false` choose the plain report with Clone's own place and no
            // second message.
            failed = {QString(), false};
            // A scratch table left in the database would make the CREATE statements fail.
            if (!db.SQLExecute(QStringLiteral("DROP TABLE IF EXISTS tempmodrecord")) ||
                !db.SQLExecute(QStringLiteral("DROP TABLE IF EXISTS tempmodrecordvalue")) ||
                !db.SQLExecute(kCreateTempRecord) || !db.SQLExecute(kCreateTempValue))
                return false;
            // Own rows and aliases (no markers) of the modules that are not carried over.
            failed = {QStringLiteral("Failed to copy data of modules from previous day (modrecord).")};
            // The subquery needs a ShowLastRecords row in modprop: a module without one is not
            // copied, while one whose value is NULL is. A NULL in mrecord_removed fails the
            // comparison with 0, so such a row stays behind too.
            if (!db.SQLExecute(
                    QStringLiteral("INSERT INTO tempmodrecord SELECT * FROM modrecord WHERE mrecord_date = ? "
                                   "AND mrecord_removed <> 0 AND mrecord_module_id IN (SELECT module_id FROM "
                                   "modtable, modprop WHERE mprop_type = ? AND mprop_belongsto = module_id "
                                   "AND mprop_name = ? AND (mprop_value <> ? OR mprop_value IS NULL))"),
                    {from, 0, QStringLiteral("ShowLastRecords"), QStringLiteral("0")}))
                return false;
            // A read of the copied rows that fails is told once, as the copy's failure.
            failed = {QString(), false};
            const SqlHelpers::Exists any =
                ModShared::Exists(db, QStringLiteral("SELECT mrecord_id FROM tempmodrecord"), {});
            if (any.failed())
                return false; // the copy is not committed without its rows
            // With nothing to copy the transaction still goes on to its commit, which leaves the
            // target day cleared and counts as success.
            copied = any.value();
            if (copied) {
                failed = {};
                // Changes the scratch rows while they are apart from modrecord, so the source day
                // keeps its own rows.
                if (!db.SQLExecute(QStringLiteral("UPDATE tempmodrecord SET mrecord_date = ?"), {to}))
                    return false;
                failed = {QStringLiteral("Failed to copy data of modules from previous day (modrecordvalue).")};
                // Has to come before renumberOn: the values are found by the old row ids, which
                // the scratch rows lose there.
                if (!db.SQLExecute(QStringLiteral("INSERT INTO tempmodrecordvalue SELECT * FROM modrecordvalue WHERE "
                                                  "mvalue_record_id IN (SELECT mrecord_id FROM tempmodrecord)")))
                    return false;
                failed = {QString(), false};
                // renumberOn changes mrecord_id and mvalue_record_id but not mrecord_refer_id, so
                // a copied alias goes on naming the same row as its original.
                if (!renumberOn(db) ||
                    !db.SQLExecute(QStringLiteral("INSERT INTO modrecord SELECT * FROM tempmodrecord")) ||
                    !db.SQLExecute(QStringLiteral("INSERT INTO modrecordvalue SELECT * FROM tempmodrecordvalue")))
                    return false;
            }
            failed = {};
            return db.SQLExecute(QStringLiteral("DROP TABLE tempmodrecord")) &&
                   db.SQLExecute(QStringLiteral("DROP TABLE tempmodrecordvalue"));
        });
        showFailedStep(outcome, failed, kClonePlace);
        // The time of the change moves just when rows were copied, and after the commit, so a copy
        // that was rolled back does not count as a change.
        if (outcome.committed && copied)
            ModShared::db()->SaveTimeModification();
        return outcome.committed;
    } catch (const std::exception& e) {
        Dialogs::message(QStringLiteral("Error occurred: ") + QString::fromUtf8(e.what()) +
                         SqlHelpers::At(kClonePlace));
        return false;
    }
}

// A grid with an unsaved change answers before the database is asked, so rows the user has just
// typed count as data. With modules turned off the answer is false, whatever is stored.
SqlHelpers::Exists ModController::IsHaveData(const Date& day) const
{
    if (!GlobalFunctions::TurnOnModule)
        return SqlHelpers::Exists::Of(false);
    for (ModulesListBox* grid : ModLists)
        if (grid->IsChanged())
            return SqlHelpers::Exists::Of(true);
    ModRecord probe;
    probe.AtDate = day;
    return probe.IsRecordsExistedForTheDay();
}

// Collects what the grids have pending, writes it with the day's row and the time of the change in
// one transaction, and then tells the grids. True also stands for having nothing to write; false
// means that nothing of this save was stored.
bool ModController::SaveAllModules()
{
    if (ModLists.isEmpty() || !w)
        return true;
    // The two lists run in parallel: changes.at(i) belongs to the grid changed.at(i). The calls to
    // Saved below rely on that.
    QList<ModGridDay> changes;
    QList<ModulesListBox*> changed;
    for (ModulesListBox* grid : ModLists) {
        if (std::optional<ModGridDay> day = grid->PendingChanges()) {
            changes << *day;
            changed << grid;
        }
    }
    const QString day = GlobalFunctions::SQLDateStr(w->d);
    const bool saving = !changes.isEmpty();
    // Without changes only remembered properties, or a day with module rows and no Merdate row,
    // have anything to write.
    // A check that could not be made leaves that row to the next save: nothing the user changed
    // waits on it.
    if (!saving && !ModPropertyStore::HasPending()) {
        ModShared::Connection conn(QStringLiteral("ModController.SaveAllModules"));
        if (!conn.ok())
            return false;
        const SqlHelpers::Exists rows = ModShared::Exists(
            *conn, QStringLiteral("SELECT mrecord_id FROM modrecord WHERE mrecord_date = ? LIMIT 1"), {day});
        // A day without module rows needs no row in Merdate, so there is nothing to write. A day
        // that has both ends at the next check in the same way.
        if (rows.failed() || !rows.value())
            return true;
        const SqlHelpers::Exists dayRow =
            ModShared::Exists(*conn, QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE DatMerrowin = ?"), {day});
        if (dayRow.failed() || dayRow.value())
            return true;
    }
    // These point into `changes`, which must not grow or be copied over from here until Saved has
    // been called, or the pointers would dangle.
    QList<ModGridDay*> days;
    for (ModGridDay& change : changes)
        days << &change;
    // The time of the change goes with the save, in its transaction (one durable commit).
    Date now;
    // Counted at offset 0 and cut to whole seconds. The one value goes to the database and, after
    // the commit, to the setting in memory, so the two agree.
    now.setGMTOffset(0);
    const double changedAt = std::floor(now.TotalSeconds());
    // Set inside the transaction, before it is known to commit; it is read after the check of
    // `written`, so a rolled back stamp has no effect.
    bool stamped = false;
    const bool written = ModDaySave::Write(days, [&](SqlDatabase& db) {
        // Comes first and also runs without changes: a day whose rows are stored but which has no
        // Merdate row gets one even when just properties are pending.
        if (!dayRowOn(db, day, saving))
            return false;
        if (!saving)
            return true;
        const SqlHelpers::Exists settings =
            ModShared::Exists(db, QStringLiteral("SELECT ID FROM MerSettings WHERE ID = 0"), {});
        if (settings.failed())
            return false; // the time of the change goes with the save, or neither is stored
        // Without a settings row `stamped` stays false, and SaveTimeModification takes over after
        // the commit.
        if (settings.value()) {
            if (!db.SQLExecute(QStringLiteral("UPDATE MerSettings SET LastModification = ? WHERE ID = 0"), {changedAt}))
                return false;
            stamped = true;
        }
        return true;
    });
    if (!written)
        return false;
    // The grids hear of the save after the commit. When the write fails, the return above leaves
    // them untold and their changes can be saved again.
    for (qsizetype i = 0; i < changed.size(); ++i)
        changed.at(i)->Saved(changes.at(i));
    if (stamped)
        ModShared::db()->Setting->LastModification = changedAt;
    else if (saving)
        ModShared::db()->SaveTimeModification();
    return true;
}

void ModController::FinishEdits()
{
    for (ModulesListBox* grid : ModLists)
        grid->FinishEdit();
}

// Runs inside the save's transaction, where false rolls everything back. A day without module rows
// needs nothing; a missing Merdate row is inserted; an existing one is marked with demo = 1 if the
// user saved changes, and is otherwise left as it is.
bool ModController::dayRowOn(SqlDatabase& db, const QString& day, bool saving)
{
    // A check that could not be made fails the save: it is no missing row.
    const SqlHelpers::Exists rows =
        ModShared::Exists(db, QStringLiteral("SELECT mrecord_id FROM modrecord WHERE mrecord_date = ? LIMIT 1"), {day});
    if (rows.failed())
        return false;
    if (!rows.value())
        return true;
    // The day with module rows has its row of the diary's days, counted as the user's own.
    const SqlHelpers::Exists dayRow =
        ModShared::Exists(db, QStringLiteral("SELECT DatMerrowin FROM Merdate WHERE DatMerrowin = ?"), {day});
    if (dayRow.failed())
        return false;
    if (!dayRow.value())
        return db.SQLExecute(QStringLiteral("INSERT INTO Merdate (DatMerrowin, intFelt, IntThingsWent, "
                                            "IntSleepQuality, IntExercise, intmedications, TxtNotes, demo) VALUES "
                                            "(?, 0, 0, 0, -1, 3, '', 1)"),
                             {day});
    // The test for NULL is needed because NULL <> 1 is not true in SQL and would pass over such
    // rows. A row that already has 1 is not written again.
    return !saving || db.SQLExecute(QStringLiteral("UPDATE Merdate SET demo = 1 WHERE DatMerrowin = ? AND "
                                                   "(demo IS NULL OR demo <> 1)"),
                                    {day});
}

// ---- The module report -------------------------------------------------------------------------

void ModController::outPutFailed(const SqlHelpers::Failure& failure)
{
    OutPutFailed = true;
    // Copied before the list is cleared: the failure may belong to a module that the list alone
    // keeps alive.
    OutPutFailure = failure;
    OutPutData.clear();
}

// Starts afresh on each call, dropping the earlier modules and the earlier failure. OutPutData is
// filled at the very end, so it holds the full set of modules or, after a failure, none.
const QList<std::shared_ptr<ModOutput>>& ModController::OutPutDefinations()
{
    OutPutData.clear();
    OutPutFailed = false;
    OutPutFailure = {};
    // One connection for all the reads; a diary that cannot be opened is told by the report, in
    // its words.
    SqlHelpers::Failure failure;
    ModShared::Connection conn(QStringLiteral("ModController.OutPutDefinations"), {.quiet = true, .failure = &failure});
    if (!conn.ok()) {
        outPutFailed(failure);
        return OutPutData;
    }
    QList<std::shared_ptr<ModOutput>> modules;
    // A ModuleSource, when set, takes the place of the visible modules of the database; the null
    // entries it may return are skipped below.
    if (ModuleSource) {
        modules = ModuleSource();
    } else {
        const SqlHelpers::ReadAnswer<QList<qint32>> ids = ModGeneral::ListVisibleModIDs();
        if (ids.failed()) {
            outPutFailed(ids.failure());
            return OutPutData;
        }
        for (const qint32 id : ids.value()) {
            auto module = std::make_shared<ModOutput>();
            module->ID = id;
            modules << module;
        }
    }
    QList<std::shared_ptr<ModOutput>> loaded;
    for (const std::shared_ptr<ModOutput>& module : modules) {
        if (!module)
            continue;
        // A module removed meanwhile is no module of the report; one that could not be read
        // leaves no report.
        const SqlHelpers::Exists found = module->Load(true);
        if (found.ok() && found.value()) {
            loaded.append(module);
            continue;
        }
        // Load can answer "not found" and still have set ReadFailed, so both are checked before
        // the module is taken for a removed one. The module's own failure goes first.
        if (found.failed() || module->ReadFailed) {
            outPutFailed(module->ReadFailed ? module->Failure : found.failure());
            return OutPutData;
        }
    }
    OutPutData = loaded;
    return OutPutData;
}

// Loads one day into the report's modules. The answer refers to the controller's own list, and the
// next call loads its day into the same modules, so a caller has to use the values before asking
// for another day.
const QList<std::shared_ptr<ModOutput>>& ModController::OutPutValues(const Date& day)
{
    // The function returns a reference, so the empty answer has to outlive the call.
    static const QList<std::shared_ptr<ModOutput>> none;
    try {
        SqlHelpers::Failure failure;
        {
            // The block ends the connection before a message below can wait for the user.
            ModShared::Connection conn(QStringLiteral("ModController.OutPutValues"),
                                       {.quiet = true, .failure = &failure});
            if (!conn.ok()) {
                outPutFailed(failure);
            } else {
                // The first day of a report reads the definitions and later days use them again.
                // After a failure they are not read anew here; that takes a call of
                // OutPutDefinations.
                if (OutPutData.isEmpty() && !OutPutFailed)
                    OutPutDefinations();
                for (const std::shared_ptr<ModOutput>& module : std::as_const(OutPutData)) {
                    if (OutPutFailed)
                        break;
                    module->LoadValues(day);
                    if (module->ReadFailed)
                        outPutFailed(module->Failure);
                }
            }
        }
        if (OutPutFailed) {
            // Outside a ReportRun each failed call is told. Inside one just the first is, so a
            // report over 30 days does not show 30 messages.
            if (ReportRuns == 0 || !NoModuleTold) {
                NoModuleTold = true;
                SqlHelpers::ShowUnread(OutPutFailure, QStringLiteral("ModController.OutPutValues"),
                                       ReportRuns > 0 && !ReportNotDone.isEmpty()
                                           ? ReportNotDone
                                           : QStringLiteral("The report could not be shown"));
            }
            return none;
        }
        return OutPutData;
    } catch (const std::exception& e) {
        Dialogs::message(QStringLiteral("ModController.OutPutValues: ") + QString::fromUtf8(e.what()));
        return none;
    }
}

ModController::ReportRun::ReportRun(ModController& controller, const QString& notDone) : c(controller)
{
    // Runs can nest: the outermost one resets the told mark and sets the text, and an inner one
    // just raises the count.
    if (c.ReportRuns++ == 0) {
        c.NoModuleTold = false;
        c.ReportNotDone = notDone;
    }
}

ModController::ReportRun::~ReportRun()
{
    --c.ReportRuns;
}

// ---- The grids of the Modules page -----------------------------------------------------------

qint32 ModController::panelHeight() const
{
    return w && w->MerPanel ? w->MerPanel->height() : 0;
}

qint32 ModController::windowBottom() const
{
    QWidget* page = w->MerPanel->widget(1);
    QWidget* form = WindowForm::of(w);
    // The form's bottom edge in the page's coordinates, so that it can be compared with a grid's
    // y. A page that begins 120 pixels down a form 700 high gives 580.
    return form->height() - page->mapTo(form, QPoint(0, 0)).y();
}

// Adds to ModLists without emptying it first, so the page has to be unloaded before; Refresh sees
// to that. The page counts as loaded even when the modules could not be read, so that a later
// ShowDay or Refresh tries again.
void ModController::Load()
{
    IsUnloaded = false;
    IsLoading = true;
    scrollToTop();

    // A list of modules that could not be read is no list without modules: the page offers no new
    // module then, shows no grid and says why.
    bool listed = false;
    SqlHelpers::Failure failure;
    QList<qint32> ids;
    {
        const QString place = QStringLiteral("ModGeneral.ListVisibleModIDs");
        // A quiet connection leaves its error in `failure`, and a failed list read puts its own
        // there, so one message below covers both.
        ModShared::Connection conn(place, {.quiet = true, .failure = &failure});
        if (conn.ok()) {
            const SqlHelpers::ReadAnswer<QList<qint32>> visible = ModGeneral::ListVisibleModIDs();
            listed = visible.ok();
            if (listed)
                ids = visible.value();
            else
                failure = visible.failure();
        }
    }
    if (!listed) {
        // ControlNoModule belongs to a list that was read and is empty. The grid list is empty
        // here, so stackGrids just puts the scroll bar away.
        w->ControlNoModule->hide();
        stackGrids();
        IsLoading = false;
        SqlHelpers::ShowUnread(failure, QStringLiteral("ModGeneral.ListVisibleModIDs"),
                               QStringLiteral("The modules could not be read"));
        return;
    }
    if (ids.isEmpty()) {
        w->ControlNoModule->show();
    } else {
        w->ControlNoModule->hide();
        QWidget* page = w->MerPanel->widget(1);
        // One connection for every grid's reading.
        ModShared::Connection conn{QString()};
        for (const qint32 id : ids) {
            auto* grid = new ModulesListBox(id, w->d, this, page);
            ModLists.append(grid);
            grid->Event_Open();
        }
    }
    stackGrids();
    IsLoading = false;
    // Comes after the grids' connection is closed and IsLoading is off again, as the message may
    // wait for the user.
    tellUnreadGrids();
}

// Gathers the failed grids into one message instead of one each: their names, their differing
// details and the common cause if they share one.
void ModController::tellUnreadGrids()
{
    QStringList names;
    QStringList details;
    std::optional<int> code;
    bool oneCause = true;
    for (const ModulesListBox* grid : std::as_const(ModLists)) {
        if (!grid->LoadFailed())
            continue;
        names << (grid->Caption().isEmpty() ? QString() : QLatin1Char('"') + grid->Caption() + QLatin1Char('"'));
        const SqlHelpers::Failure& failure = grid->ReadFailure();
        const QString detail = SqlHelpers::MessageAt(failure, QStringLiteral("ModulesListBox.InitLoadModuleFields"));
        if (!detail.isEmpty() && !details.contains(detail))
            details << detail;
        if (!code)
            code = failure.code;
        else if (SqlHelpers::CauseOf(failure.code).why != SqlHelpers::CauseOf(*code).why)
            oneCause = false;
    }
    if (names.isEmpty())
        return;
    // A grid whose module's row could not be read has no name to give.
    QString which;
    if (names.size() == 1) {
        which = names.first().isEmpty() ? QStringLiteral("A module") : QStringLiteral("The module ") + names.first();
    } else {
        for (QString& name : names)
            if (name.isEmpty())
                name = QStringLiteral("another module");
        // Three grids, the second without a caption, read: The modules "A", another module and
        // "B". With two the join has one name and adds no comma.
        const QString last = names.takeLast();
        which = QStringLiteral("The modules ") + names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    }
    SqlHelpers::ShowUnread(oneCause ? *code : 0, details.join(QLatin1Char('\n')),
                           which + QStringLiteral(" could not be read"));
}

void ModController::Unload()
{
    // Set before the check for grids, so a page without modules counts as unloaded too and stays
    // quiet until the next Load.
    IsUnloaded = true;
    if (ModLists.isEmpty())
        return;
    for (qsizetype i = ModLists.size() - 1; i >= 0; --i)
        ModLists.at(i)->hide();
    Scroll->hide();
    // Closed later: an unload can start from inside a grid's own event.
    for (qsizetype i = ModLists.size() - 1; i >= 0; --i) {
        ModulesListBox* grid = ModLists.at(i);
        grid->close();
        grid->deleteLater();
    }
    ModLists.clear();
}

void ModController::Refresh()
{
    if (IsUnloaded)
        return;
    // Unload sets IsUnloaded, so it has to be checked before; Load clears it again.
    Unload();
    Load();
}

// Moves the grids to the window's day in place if they still match the visible modules, and
// otherwise builds the page anew. The inner block closes the connection first, since Refresh opens
// its own and can show a message.
void ModController::ShowDay()
{
    if (IsUnloaded)
        return;
    bool same = false;
    {
        // One connection for the list of modules and every grid's reading; the zone's offsets
        // asked once for the grids' days.
        ModShared::Connection conn{QString()};
        const Date::ZoneMemo zone;
        // A diary that cannot be opened: the page is built anew, which tells why.
        QList<qint32> ids;
        if (conn.ok()) {
            const SqlHelpers::ReadAnswer<QList<qint32>> visible = ModGeneral::ListVisibleModIDs();
            same = visible.ok();
            if (same)
                ids = visible.value();
        }
        // The grids can stay when the modules are the same in number and order and each grid was
        // set up and read without failure. An empty list goes to Refresh, which shows the control
        // for no modules.
        same = same && !ids.isEmpty() && ids.size() == ModLists.size();
        for (qsizetype i = 0; same && i < ids.size(); ++i)
            same =
                ModLists.at(i)->ModuleID == ids.at(i) && ModLists.at(i)->HasBeenInit() && !ModLists.at(i)->LoadFailed();
        if (same) {
            IsLoading = true;
            scrollToTop();
            // The grids' rows of the day in one query; should it fail, each grid reads its own. The
            // day is the one the grids keep: a local date at the shown day's wall clock.
            Date day;
            day.setTotalSeconds(w->d.TotalSeconds());
            const SqlHelpers::ReadAnswer<QHash<qint32, QList<ModDayRow>>> rows =
                ModGeneral::ReadDayRows(ids, day, true);
            for (ModulesListBox* grid : std::as_const(ModLists)) {
                // A grid that cannot take the day in place: all are built anew.
                same = rows.ok() ? grid->ShowDay(w->d, rows.value().value(grid->ModuleID)) : grid->ShowDay(w->d);
                // Earlier grids may already show the new day. The Refresh that follows replaces
                // them all, so the page does not end up with two days mixed.
                if (!same)
                    break;
            }
            IsLoading = false;
        }
    }
    if (!same) {
        Refresh();
        return;
    }
    IsLoading = true;
    stackGrids();
    IsLoading = false;
    tellUnreadGrids();
}

void ModController::scrollToTop()
{
    // While NotScroll is set, ScrollChange returns at once, so going back to the top does not
    // rearrange grids that are about to be reloaded.
    NotScroll = true;
    Scroll->setValue(0);
    NotScroll = false;
}

// Puts the grids below each other, then sets the scroll bar and gives the first grid the focus.
// Its callers set IsLoading around it, so FocusChanged and HeightChanged do not answer the changes
// made here.
void ModController::stackGrids()
{
    // Each grid takes its final width at once: a grid resized twice lays its list out twice.
    const int width = gridWidth();
    qint32 offset = 0;
    for (ModulesListBox* grid : std::as_const(ModLists)) {
        grid->setGeometry(0, offset, width, grid->height());
        offset += grid->height();
        grid->show();
    }
    SetScrollbar();
    if (!ModLists.isEmpty()) {
        RefreshButtons(qint32(ModLists.size()) - 1);
        ModLists.first()->ContentList->setFocus();
    }
}

// Refreshes the grids from the first to `last`, that one included; -1 stands for the whole list. A
// number past the end is harmless, as the loop also stops at the list's size.
void ModController::RefreshButtons(qint32 last)
{
    if (last == -1)
        last = qint32(ModLists.size()) - 1;
    for (qint32 i = 0; i <= last && i < ModLists.size(); ++i)
        ModLists.at(i)->RefreshButtons();
}

void ModController::FocusChanged(qint32 moduleID)
{
    if (IsLoading)
        return;
    for (ModulesListBox* grid : ModLists)
        if (grid->ModuleID != moduleID)
            grid->HasFocus = false;
}

// Returns the height of all grids in pixels and counts in lines what there is and what does not
// fit. Without grids it leaves both counts untouched, so callers set them to 0 first.
qint32 ModController::GetReallyTotalHeight(qint32& totalLines, qint32& overflowLines) const
{
    if (ModLists.isEmpty())
        return 0;
    const qint32 room = panelHeight() + 2;
    qint32 height = 0;
    qint32 lines = 0;
    const ModulesListBox* overflowing = nullptr;
    qint32 heightThere = 0;
    qint32 linesThere = 0;
    for (const ModulesListBox* grid : ModLists) {
        height += grid->ScrollGetReallyHeight();
        lines += grid->ScrollGetVisRowCount();
        // Finds the first grid at which the running height passes the room and keeps the sums up
        // to and including it. Grids further down count as overflow in full.
        if (!overflowing && height > room) {
            overflowing = grid;
            heightThere = height;
            linesThere = lines;
        }
    }
    if (!overflowing) {
        overflowLines = 0;
    } else {
        // Lines come off the bottom of the overflowing grid until the rest fits: its rows, its
        // column header, its caption strip.
        bool fits = false;
        if (!overflowing->Collapsed()) {
            // In a room of 200, a single grid 250 high with 12 lines and rows of 20 shrinks to
            // 230, 210 and 190. It fits after three rows, so 9 lines remain and 3 overflow. A
            // second grid of 5 lines below would make that 17 - 9 = 8.
            for (qint32 r = 0; r < overflowing->RowCount() && !fits; ++r) {
                heightThere -= overflowing->RowHeight();
                --linesThere;
                fits = heightThere <= room;
            }
            if (!fits) {
                heightThere -= overflowing->HeaderHeight();
                --linesThere;
                fits = heightThere <= room;
            }
        }
        // What is left is the caption strip, the one line of a collapsed grid. Its height is not
        // subtracted, as nothing of this grid remains to be measured.
        if (!fits)
            --linesThere;
        overflowLines = lines - linesThere;
    }
    totalLines = lines;
    return height;
}

int ModController::gridWidth() const
{
    qint32 totalLines = 0;
    qint32 overflowLines = 0;
    GetReallyTotalHeight(totalLines, overflowLines);
    // The scroll bar's width comes off just when lines overflow, the same test by which
    // SetScrollbar shows the bar.
    return w->MerPanel->widget(1)->width() - (overflowLines > 0 ? Scroll->width() : 0);
}

void ModController::SetScrollbar()
{
    qint32 totalLines = 0;
    qint32 overflowLines = 0;
    GetReallyTotalHeight(totalLines, overflowLines);
    const bool scrolls = overflowLines > 0;
    // The grids fill their page, beside the scroll bar when it shows: the window may be wider.
    const int width = gridWidth();
    for (ModulesListBox* grid : ModLists)
        if (grid->width() != width)
            grid->resize(width, grid->height());
    if (scrolls) {
        Scroll->show();
        // The bar counts lines, not pixels: with 12 lines of which 3 overflow, a page is 9 lines
        // and the values run from 0 to 3.
        Scroll->setPageStep(totalLines - overflowLines);
        Scroll->setMaximum(overflowLines);
        Scroll->setSingleStep(1);
    } else {
        Scroll->hide();
        Scroll->setValue(0);
    }
}

// Moves the visible grids together. Hidden ones take no room, which is how the page scrolls:
// ScrollChange hides the grids above, and this pulls the rest up to the top.
void ModController::HeightChanged(bool resetScroll)
{
    if (IsLoading)
        return;
    qint32 position = 0;
    for (ModulesListBox* grid : ModLists) {
        if (grid->isHidden())
            continue;
        grid->move(grid->x(), position);
        position += grid->height();
    }
    if (resetScroll)
        SetScrollbar();
    // Also repaints when the grids end above the bottom of the panel, where a grid that shrank or
    // moved up has uncovered the page.
    if (resetScroll || panelHeight() - position > 0)
        w->MerPanel->widget(1)->update();
}

// Spends the bar's value on the grids from the top down. With grids of 5, 8 and 4 lines and a
// value of 7, the first is hidden and leaves 2, the second scrolls by 2 lines, and the third sees
// a value below 1 and is shown from its start.
void ModController::ScrollChange(bool repeated)
{
    if (NotScroll || ModLists.isEmpty())
        return;
    qint32 value = Scroll->value();
    const bool atTop = value == 0;
    for (qsizetype i = 0; i < ModLists.size(); ++i) {
        ModulesListBox* grid = ModLists.at(i);
        if (value < 1) {
            // Leaves alone a grid that is already shown in full, so it is not laid out again and
            // does not take the focus.
            if (grid->isHidden() || grid->PostionScrolled > 0) {
                grid->ScrollLines(0);
                grid->show();
                grid->ContentList->setFocus();
            }
            continue;
        }
        const qint32 lines = grid->ScrollGetVisRowCount();
        if (value < lines) {
            grid->ScrollLines(value);
            grid->show();
        } else {
            grid->hide();
            // A hidden grid cannot keep the focus, so the next one gets it; after the last there
            // is none to take it.
            if (i < ModLists.size() - 1)
                ModLists.at(i + 1)->ContentList->setFocus();
        }
        value -= lines;
    }
    // Back at the top the range is measured anew, which also takes back the extra lines added at
    // the end below.
    HeightChanged(atTop);
    // At the end of the range while the last grid still ends below the window: one line more.
    const ModulesListBox* last = ModLists.last();
    if (Scroll->value() == Scroll->maximum() && !repeated && !last->isHidden() &&
        last->y() + last->height() > windowBottom() - 2) {
        Scroll->setMaximum(Scroll->maximum() + 1);
        Scroll->setValue(Scroll->value() + 1);
        // Passing true keeps this direct call from adding a further line of its own.
        ScrollChange(true);
    }
}

// Follows a new row so that it stays in view. That concerns just the last grid, and just while the
// bar is shown, since rows added elsewhere do not move the end of the page.
void ModController::RowAppended(qint32 moduleID)
{
    if (ModLists.isEmpty() || ModLists.last()->ModuleID != moduleID || Scroll->isHidden())
        return;
    const ModulesListBox* last = ModLists.last();
    if (Scroll->value() == Scroll->maximum()) {
        // At the end of the range the bar has no value left to move to, so the range grows by one
        // line, but not while the last grid still ends inside the window.
        if (last->y() + last->height() > windowBottom() - 2) {
            Scroll->setMaximum(Scroll->maximum() + 1);
            Scroll->setValue(Scroll->value() + 1);
        }
    } else {
        Scroll->setValue(Scroll->value() + 1);
    }
}

void ModController::ShowModulesCustom()
{
    ModData::ModCustomID = -1;
    // Pending changes are saved before the module window opens. A failed save is logged and does
    // not keep the window from opening.
    if (w && w->IsChange && !w->Save(false))
        KestrinAssert::OutputLog(false, QStringLiteral("ModController.ShowModulesCustom"), QString(),
                                 QStringLiteral("Failed to save data."), false);
    Window_modules::ShowModal(w);
}
