#pragma once

#include "modules/ModOutput.h"
#include "modules/ModRecord.h"

#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"
#include "platform/Date.h"

#include <QList>
#include <functional>
#include <memory>
#include <optional>

class ModGeneral;
class ModulesListBox;
class QScrollBar;
class SqlDatabase;
class Window_main;

// The main window's way to the module rows of days and to the module grids: it deletes, copies
// and saves a day's module rows, hands the modules' definitions and values of a day to the module
// report, and builds, stacks and scrolls one grid per visible module on the Modules page under
// one scroll bar. One per main window, made whether the module switch is on or off; while the
// switch is off IsHaveData answers false and nothing else is called.
//
// Every write makes the backup copy first (Delete relies on its callers for it) and runs as one
// transaction: a failure leaves the module rows as they were, is shown, and is answered false.
class ModController
{
public:
    // The window, its list of grids (the very list object, which the controller fills) and the
    // Modules page's scroll bar.
    ModController(Window_main* window, QList<ModulesListBox*>& lists, QScrollBar* scroll);
    ~ModController();
    ModController(const ModController&) = delete;
    ModController& operator=(const ModController&) = delete;

    // True until the grids are first built, and again after Unload.
    bool IsUnloaded = true;
    QScrollBar* Scroll = nullptr;
    Window_main* w = nullptr;
    // Where the modules of the report come from, in their order; unset, every visible module of
    // the diary (each loaded by OutPutDefinations).
    std::function<QList<std::shared_ptr<ModOutput>>()> ModuleSource;

    // The module's rows of the day; when it has none and `useLast` is set, those of the latest
    // earlier day with rows, own records offered as aliases of themselves, or why they could not
    // be read. Reads only.
    static SqlHelpers::ReadAnswer<QList<ModRecord>> LoadRecordsForSingleModule(ModGeneral* module, bool useLast,
                                                                               const std::optional<Date>& date);

    // Replaces the target day's module rows by a copy of the source day's own rows and aliases
    // (with their values) of the modules that are not carried over, after the backup copy.
    bool Clone(const Date& target, const Date& source);
    // Deletes the module rows of a day, or of every day of a range, with their values and every
    // alias and marker that refers to them. The callers make the backup copy first.
    bool Delete(const Date& day);
    bool Delete(const Date& first, const Date& last);
    // The statements of such a deletion for the days from `first` to `last`, on the connected
    // database inside the caller's transaction (the record page's deletion of the same days), which
    // the caller reports; false on a failed statement.
    static bool DeleteOn(SqlDatabase& db, const Date& first, const Date& last);
    // Whether the day has module rows of any kind, or a grid has unsaved changes; false while
    // the module switch is off. A check that could not be read is the answer's failure (nothing
    // shown): the day may hold rows.
    SqlHelpers::Exists IsHaveData(const Date& day) const;
    // Saves every grid with its changes, and gives the shown day its Merdate row when it has
    // module rows, in one transaction after the backup copy.
    bool SaveAllModules();
    // Ends the cell edit open in a grid, keeping what was typed, so that a save takes it.
    void FinishEdits();

    // One ModOutput per visible module whose definition loads (the controller's own list). A list
    // of modules, or a module, that could not be read leaves the list empty and OutPutRead false.
    const QList<std::shared_ptr<ModOutput>>& OutPutDefinations();
    // The same, loaded with the day's rows. Without a visible module the list is empty and nothing
    // is told. When the modules or the day's rows could not be read, the list is empty too and
    // OutPutRead false: the report could not be shown, which is told in plain words (once for a
    // whole report while a ReportRun lives), so that no report is made without them.
    const QList<std::shared_ptr<ModOutput>>& OutPutValues(const Date& day);
    // False when the last OutPutDefinations or OutPutValues could not read the modules.
    bool OutPutRead() const { return !OutPutFailed; }

    // One report, print or export, that reads the modules of many days: while it lives, the
    // controller tells only once that it has no module to show. A run opened inside another
    // belongs to it.
    class ReportRun
    {
    public:
        // `notDone` is what a failure tells was not done (such as "The report was not printed"),
        // "The report could not be shown" when empty or within a run that names its own.
        explicit ReportRun(ModController& controller, const QString& notDone = QString());
        ~ReportRun();
        ReportRun(const ReportRun&) = delete;
        ReportRun& operator=(const ReportRun&) = delete;

    private:
        ModController& c;
    };

    // The Modules page: builds one grid per visible module for the window's shown day, stacked
    // from the page's top (the placeholder when there is none); Unload removes them; Refresh
    // does both while loaded.
    void Load();
    void Unload();
    void Refresh();
    // The shown day changed: while the visible modules are those of the grids, each grid shows
    // the new day's rows in place; otherwise the grids are built anew.
    void ShowDay();
    // Redraws the buttons of the grids up to index `last` (-1: every grid, one per visible module).
    void RefreshButtons(qint32 last);
    // A grid took the focus: the others let it go.
    void FocusChanged(qint32 moduleID);
    // A grid changed height: the grids are stacked again, the scroll bar recomputed when asked.
    void HeightChanged(bool resetScroll);
    // A row was appended to a grid: the stack moves up so that it stays in view.
    void RowAppended(qint32 moduleID);
    // The scroll bar moved: grids scrolled past are hidden, the one at the top cut.
    void ScrollChange(bool repeated);
    // Saves an edited day and shows the module editor, which rebuilds the grids as it closes.
    void ShowModulesCustom();

    // The stack's full height in pixels; its scroll lines and those that do not fit on the page.
    qint32 GetReallyTotalHeight(qint32& totalLines, qint32& overflowLines) const;

private:
    void SetScrollbar();
    // The width of the grids: the page's, less the scroll bar's when the stack overflows.
    int gridWidth() const;
    // The scroll bar back at its top, without moving the grids.
    void scrollToTop();
    // The grids stacked from the page's top and shown, the scroll bar set to them, the first
    // grid focused.
    void stackGrids();
    // Gives the day with module rows its Merdate row (marked as the user's own when `saving`).
    static bool dayRowOn(SqlDatabase& db, const QString& day, bool saving);
    bool deleteDays(const QString& condition, const QVariantList& values);
    // The bottom of the window's form (as designed, also where it scrolls) in the page's
    // coordinates.
    qint32 windowBottom() const;
    qint32 panelHeight() const;

    bool IsLoading = false;
    QList<ModulesListBox*>& ModLists;
    bool NotScroll = false;
    QList<std::shared_ptr<ModOutput>> OutPutData;
    int ReportRuns = 0;
    bool NoModuleTold = false; // the report run has told that the modules could not be read
    QString ReportNotDone;     // what the report run tells was not done when they could not be
    bool OutPutFailed = false;
    SqlHelpers::Failure OutPutFailure;
    // Notes a failed read of the modules of the report: the list is no list then.
    void outPutFailed(const SqlHelpers::Failure& failure);
    // Tells in one box the grids of the page whose module or rows could not be read (they stay
    // locked), once for the user's action.
    void tellUnreadGrids();
};
