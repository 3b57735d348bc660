// The day switch on the Modules page, in this process: the program's main window on the
// measured diary with the generated modules, a cell typed into in each grid, then the step to
// the next day as the sub-toolbar's arrow does it: the grids' save of the edited day and the
// grids of the next day built and drawn; then the same with a RecordShow macro in every module,
// which runs for each row that the next day's grids show.
#include "DiaryGenerator.h"
#include "FigureTools.h"
#include "Figures.h"

#include "app/App.h"
#include "app/Window_main.h"
#include "database/MerDatabase.h"
#include "modules/ModController.h"
#include "modules/ModGeneral.h"
#include "modules/ModProperty.h"
#include "modules/ModShared.h"
#include "modules/ModulesListBox.h"
#include "support/GlobalFunctions.h"

#include <QApplication>

#include <memory>

namespace Figures {

namespace {

// A macro such as a module's writer might give it: it reads the row's first field (the generated
// fields have no Refer ID) and its start date, and writes a summary to a field the module does
// not have, so that the rows stay as stored.
const QString kGridMacro = QStringLiteral("EventHandle RecordShow()\n"
                                          "  Dim text As String = GetCell(CurrentRow, \"\")\n"
                                          "  Dim n As Integer = Len(Trim(text))\n"
                                          "  If n > 0 And GetStartDate(CurrentRow) <> \"Not Available\" Then\n"
                                          "    SetCell(CurrentRow, \"summary\", UCase(Left(text, 1)) & \" \" & "
                                          "Format(n, \"0\") & \" on \" & DateShowed.ShortDate)\n"
                                          "  End If\n"
                                          "End EventHandle\n");

// Gives every shown module the macro text (written with the backup copy, before any clock runs).
void setMacros(const QString& code)
{
    for (const qint32 id : ModGeneral::ListVisibleModIDs()) {
        ModProperty macro;
        macro.Type = 0;
        macro.BelongsTo = id;
        macro.Name = QStringLiteral("Macro");
        macro.Value = code;
        if (!macro.Update(true))
            throw BenchFailure(QStringLiteral("A module's macro could not be stored."));
    }
}

// The main window, whose save of the Modules page can leave out the backup copy before it.
class ModulesWindow : public Window_main
{
public:
    bool withBackup = true;

    bool Save(bool force) override
    {
        if (withBackup)
            return Window_main::Save(force);
        return !ModCtrl || ModCtrl->SaveAllModules();
    }
};

class ModulesDaySwitcher
{
public:
    ModulesDaySwitcher()
    {
        const FigureTools::SwitchDays days = FigureTools::switchDays(QStringLiteral("The Modules page day switch"));
        m_start = days.start;
        m_last = days.last;
        m_switchWas = GlobalFunctions::TurnOnModule;
        GlobalFunctions::TurnOnModule = true;
        App::MainWindowLoaded = false;
        m_window = std::make_unique<ModulesWindow>();
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->show();
        m_window->LoadDateForDay(m_start);
        m_window->SubBar_GoToModules();
        QApplication::processEvents();
    }
    ~ModulesDaySwitcher()
    {
        m_window->IsChange = false;
        m_window.reset();
        QApplication::processEvents();
        GlobalFunctions::TurnOnModule = m_switchWas;
    }

    // Types into the first row of every grid, then times the step to the next day until its
    // grids are drawn.
    double switchDay(bool withBackup)
    {
        Window_main& w = *m_window;
        if (GlobalFunctions::SQLDateStr(w.editDate) >= GlobalFunctions::SQLDateStr(m_last) || !allHaveRows()) {
            // Back to the first day through the record page, as a user would go: the Modules page
            // is then built anew for that day.
            w.SubBar_GoToCoreData();
            w.LoadDateForDay(m_start);
            w.SubBar_GoToModules();
            QApplication::processEvents();
        }
        if (w.ModLists.size() != DiaryGenerator::BenchModules || !allHaveRows())
            throw BenchFailure(QStringLiteral("The Modules page did not show the generated modules' rows."));
        const QString typed = QStringLiteral("typed at run %1").arg(++m_edits);
        for (ModulesListBox* grid : w.ModLists)
            grid->ContentList->SetCell(0, 1, typed);
        const Date before = w.editDate;
        m_window->withBackup = withBackup;
        // Without the backup, the copy that the save would make is made before the clock starts.
        std::optional<ModShared::WriteScope> scope;
        if (!withBackup) {
            scope.emplace();
            ModShared::BackupFirst();
        }
        const double seconds = FigureTools::secondsOf([&] {
            w.SubBar_FromGoNext();
            for (ModulesListBox* grid : w.ModLists)
                grid->repaint();
            QApplication::processEvents();
        });
        scope.reset();
        if (GlobalFunctions::SQLDateStr(w.editDate) == GlobalFunctions::SQLDateStr(before) ||
            ModShared::db()->SqlFirstItemvalue(QStringLiteral("SELECT count(*) AS n FROM modrecordvalue WHERE "
                                                              "mvalue_value = ?"),
                                               {typed}, QStringLiteral("n"),
                                               1) != QString::number(DiaryGenerator::BenchModules))
            throw BenchFailure(QStringLiteral("The Modules page day switch did not save the typed cells."));
        return seconds;
    }

private:
    bool allHaveRows() const
    {
        for (const ModulesListBox* grid : m_window->ModLists)
            if (grid->RowCount() < 2)
                return false;
        return !m_window->ModLists.isEmpty();
    }

    std::unique_ptr<ModulesWindow> m_window;
    Date m_start;
    Date m_last;
    bool m_switchWas = false;
    int m_edits = 0;
};

} // namespace

QList<Figure> ModulesDaySwitch(const BenchContext& context)
{
    const QString what = QStringLiteral("Modules page day switch, %1 modules of %2 rows, a cell typed in each")
                             .arg(DiaryGenerator::BenchModules)
                             .arg(DiaryGenerator::BenchModuleRows);
    Figure plain{QStringLiteral("modules_day_switch"),
                 what + QStringLiteral(", without the backup"),
                 Unit::Seconds,
                 {},
                 QString(),
                 {},
                 Goal{std::nullopt, 0.050}};
    Figure backedUp{QStringLiteral("modules_day_switch_with_backup"),
                    what + QStringLiteral(", with the backup copy"),
                    Unit::Seconds,
                    {},
                    QString(),
                    {},
                    std::nullopt};
    Figure macros{QStringLiteral("modules_day_switch_macros"),
                  what + QStringLiteral(", a RecordShow macro in each module, without the backup"),
                  Unit::Seconds,
                  {},
                  QString(),
                  {},
                  Goal{std::nullopt, 0.070}}; // the switch's 50 ms and 20 ms for the 100 rows' macro runs
    {
        ModulesDaySwitcher switcher;
        switcher.switchDay(false);
        switcher.switchDay(true);
        for (int i = 0; i < context.runs; ++i) {
            plain.value.add(switcher.switchDay(false));
            backedUp.value.add(switcher.switchDay(true));
        }
    }
    // A new window from the first day on, whose grids all run the macro.
    setMacros(kGridMacro);
    try {
        ModulesDaySwitcher switcher;
        switcher.switchDay(false);
        for (int i = 0; i < context.runs; ++i)
            macros.value.add(switcher.switchDay(false));
    } catch (...) {
        setMacros(QString());
        throw;
    }
    setMacros(QString());
    return {plain, backedUp, macros};
}

} // namespace Figures
