// The day switch on the Modules page, in this process: the program's main window on the
// measured diary with the generated modules, and the step to the next day as the sub-toolbar's
// arrow does it, with the program's own save and its backup copy: once without an edit, once
// after a cell typed into each grid (the grids' save of the edited day), and once without an edit
// with a RecordShow macro in every module, which runs for each row that the next day's grids
// show. Beside them, the same window's record page switches, and a tick in a check box that
// remembers its last value.
#include "DiaryGenerator.h"
#include "FigureTools.h"
#include "Figures.h"

#include "app/App.h"
#include "app/Window_main.h"
#include "controls/ClickableSlider.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/ReadAnswer.h"
#include "modules/ModController.h"
#include "modules/ModField.h"
#include "modules/ModGeneral.h"
#include "modules/ModShared.h"
#include "modules/ModulesListBox.h"
#include "support/GlobalFunctions.h"

#include <QApplication>
#include <QCheckBox>
#include <QStackedWidget>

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

// The shown modules; a list that could not be read ends the measure.
QList<qint32> daySwitchModules()
{
    const SqlHelpers::ReadAnswer<QList<qint32>> ids = ModGeneral::ListVisibleModIDs();
    if (ids.failed())
        throw BenchFailure(QStringLiteral("The modules could not be read."));
    return ids.value();
}

// Gives every shown module the macro text (written with the backup copy, before any clock runs).
void setMacros(const QString& code)
{
    for (const qint32 id : daySwitchModules())
        if (!DiaryGenerator::StoreModProperty(0, id, QStringLiteral("Macro"), code))
            throw BenchFailure(QStringLiteral("A module's macro could not be stored."));
}

// Makes the check box fields of the shown modules remember the value last given ("IsUseLast").
void rememberCheckBoxes()
{
    for (const qint32 id : daySwitchModules()) {
        ModShared::Connection conn{QString()};
        auto rs = conn->SQLSelect(QStringLiteral("SELECT mfield_id FROM modfield WHERE mfield_module_id = ? AND "
                                                 "mfield_type = ?"),
                                  {id, int(ModField::CheckBox)});
        QList<qint32> fields;
        for (; rs && !rs->IsEOF(); rs->MoveNext())
            fields << rs->IdxField(1).IntegerValue();
        for (const qint32 field : fields)
            if (!DiaryGenerator::StoreModProperty(1, field, QStringLiteral("IsUseLast"), QStringLiteral("0"), false))
                throw BenchFailure(QStringLiteral("A field's IsUseLast could not be stored."));
    }
}

// The main window, whose record page save can leave out the backup copy before it (the record
// page's own figure without the backup, the baseline of a Modules page switch that writes nothing).
class BenchWindow : public Window_main
{
public:
    bool recordWithoutBackup = false;

    bool Save(bool force) override
    {
        if (recordWithoutBackup)
            return !IsChange || SaveCoreDataAndNotes();
        return Window_main::Save(force);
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
        m_window = std::make_unique<BenchWindow>();
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->show();
        showStart();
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

    // Times the step to the next day on the Modules page until its grids are drawn; with `edit`,
    // after a cell typed into the first row of every grid. The backup copies it made go into
    // `copies`.
    double switchDay(bool edit, qint64& copies)
    {
        Window_main& w = *m_window;
        toModulesPage();
        const QString typed = QStringLiteral("typed at run %1").arg(++m_edits);
        if (edit)
            for (ModulesListBox* grid : w.ModLists)
                grid->ContentList->SetCell(0, 1, typed);
        const Date before = w.editDate;
        const qint64 copiesBefore = GlobalFunctions::BackupCopiesMade();
        const double seconds = FigureTools::secondsOf([&] {
            w.SubBar_FromGoNext();
            for (ModulesListBox* grid : w.ModLists)
                grid->repaint();
            QApplication::processEvents();
        });
        copies = GlobalFunctions::BackupCopiesMade() - copiesBefore;
        const auto savedCells = [&] {
            const SqlHelpers::ReadAnswer<QString> n = ModShared::db()->SqlFirstItemvalue(
                QStringLiteral("SELECT count(*) AS n FROM modrecordvalue WHERE mvalue_value = ?"), {typed},
                QStringLiteral("n"), 1);
            return n.ok() && n.value() == QString::number(DiaryGenerator::BenchModules);
        };
        if (GlobalFunctions::SQLDateStr(w.editDate) == GlobalFunctions::SQLDateStr(before) || (edit && !savedCells()))
            throw BenchFailure(QStringLiteral("The Modules page day switch did not save the typed cells."));
        return seconds;
    }

    // The same window's record page: the step to the next day after the mood slider moved, the
    // save with its backup copy or without.
    double recordSwitch(bool withBackup)
    {
        Window_main& w = *m_window;
        if (w.MerPanel->currentIndex() != 0) {
            w.SubBar_GoToCoreData();
            QApplication::processEvents();
        }
        if (GlobalFunctions::SQLDateStr(w.editDate) >= GlobalFunctions::SQLDateStr(m_last)) {
            showStart();
            QApplication::processEvents();
        }
        w.Slider_feel11->setValue(w.Slider_feel11->value() == 7 ? 6 : 7);
        const Date before = w.editDate;
        m_window->recordWithoutBackup = !withBackup;
        const double seconds = FigureTools::secondsOf([&] {
            w.SubBar_FromGoNext();
            QApplication::processEvents();
        });
        m_window->recordWithoutBackup = false;
        if (w.IsChange || GlobalFunctions::SQLDateStr(w.editDate) == GlobalFunctions::SQLDateStr(before))
            throw BenchFailure(QStringLiteral("The record page day switch did not save the day and show the next."));
        return seconds;
    }

    // Times a click on the first row's check box of the first grid that has one, whose field
    // remembers its value; it must make no backup copy.
    double tick()
    {
        toModulesPage();
        QCheckBox* box = nullptr;
        for (ModulesListBox* grid : m_window->ModLists) {
            box = grid->findChild<QCheckBox*>();
            if (box && box->isVisible())
                break;
        }
        if (!box)
            throw BenchFailure(QStringLiteral("The Modules page showed no check box."));
        const qint64 copiesBefore = GlobalFunctions::BackupCopiesMade();
        const double seconds = FigureTools::secondsOf([&] {
            box->click();
            QApplication::processEvents();
        });
        if (GlobalFunctions::BackupCopiesMade() != copiesBefore)
            throw BenchFailure(QStringLiteral("A tick in a remembered-value field copied the diary."));
        return seconds;
    }

private:
    // The first day on the record page; the Modules page is built for the shown day `d`.
    void showStart()
    {
        m_window->d = m_start;
        m_window->LoadDateForDay(m_start);
    }
    // The Modules page of a day that has the next day after it, with every grid showing rows.
    void toModulesPage()
    {
        Window_main& w = *m_window;
        if (w.MerPanel->currentIndex() != 1 ||
            GlobalFunctions::SQLDateStr(w.editDate) >= GlobalFunctions::SQLDateStr(m_last) || !allHaveRows()) {
            // Back to the first day through the record page, as a user would go: the Modules page
            // is then built anew for that day.
            if (w.MerPanel->currentIndex() == 1)
                w.SubBar_GoToCoreData();
            showStart();
            w.SubBar_GoToModules();
            QApplication::processEvents();
        }
        if (w.ModLists.size() != DiaryGenerator::BenchModules || !allHaveRows()) {
            QStringList shown;
            for (const ModulesListBox* grid : w.ModLists)
                shown << QString::number(grid->RowCount());
            throw BenchFailure(QStringLiteral("The Modules page did not show the generated modules' rows (%1: %2).")
                                   .arg(GlobalFunctions::SQLDateStr(w.editDate), shown.join(QStringLiteral(", "))));
        }
    }
    bool allHaveRows() const
    {
        for (const ModulesListBox* grid : m_window->ModLists)
            if (grid->RowCount() < 2)
                return false;
        return !m_window->ModLists.isEmpty();
    }

    std::unique_ptr<BenchWindow> m_window;
    Date m_start;
    Date m_last;
    bool m_switchWas = false;
    int m_edits = 0;
};

// Each switch measured made `expected` backup copies, or the measurement fails.
void checkCopies(qint64 copies, qint64 expected, const QString& what)
{
    if (copies != expected)
        throw BenchFailure(
            QStringLiteral("%1 made %2 backup copies instead of %3.").arg(what).arg(copies).arg(expected));
}

} // namespace

QList<Figure> ModulesDaySwitch(const BenchContext& context)
{
    const QString what = QStringLiteral("Modules page day switch, %1 modules of %2 rows")
                             .arg(DiaryGenerator::BenchModules)
                             .arg(DiaryGenerator::BenchModuleRows);
    Figure unedited{QStringLiteral("modules_day_switch"),
                    what + QStringLiteral(", no edit (no backup copy)"),
                    Unit::Seconds,
                    {},
                    QStringLiteral("record page day switch, an edit, without the backup copy"),
                    {},
                    Goal{1.5, std::nullopt}};
    Figure edited{QStringLiteral("modules_day_switch_edited"),
                  what + QStringLiteral(", a cell typed in each, with its one backup copy"),
                  Unit::Seconds,
                  {},
                  QStringLiteral("record page day switch, an edit, with its backup copy"),
                  {},
                  Goal{1.0, std::nullopt}};
    Figure macros{QStringLiteral("modules_day_switch_macros"),
                  what + QStringLiteral(", a RecordShow macro in each module, no edit"),
                  Unit::Seconds,
                  {},
                  QString(),
                  {},
                  Goal{std::nullopt, 0.070}}; // the switch's 50 ms and 20 ms for the 100 rows' macro runs
    Figure tick{QStringLiteral("modules_tick_remembered"),
                QStringLiteral("tick in a Modules page check box that remembers its last value"),
                Unit::Seconds,
                {},
                QString(),
                {},
                Goal{std::nullopt, 0.016}};
    rememberCheckBoxes();
    {
        ModulesDaySwitcher switcher;
        qint64 copies = 0;
        switcher.switchDay(false, copies);
        switcher.switchDay(true, copies);
        switcher.recordSwitch(false);
        switcher.recordSwitch(true);
        // Each kind in runs of its own, the record page's beside it in the same window.
        for (int i = 0; i < context.runs; ++i) {
            unedited.value.add(switcher.switchDay(false, copies));
            checkCopies(copies, 0, QStringLiteral("A Modules page day switch without an edit"));
        }
        for (int i = 0; i < context.runs; ++i)
            unedited.baseline.add(switcher.recordSwitch(false));
        for (int i = 0; i < context.runs; ++i) {
            edited.value.add(switcher.switchDay(true, copies));
            checkCopies(copies, 1, QStringLiteral("A Modules page day switch after an edit"));
        }
        for (int i = 0; i < context.runs; ++i)
            edited.baseline.add(switcher.recordSwitch(true));
        for (int i = 0; i < context.runs; ++i)
            tick.value.add(switcher.tick());
    }
    // A new window from the first day on, whose grids all run the macro.
    setMacros(kGridMacro);
    try {
        ModulesDaySwitcher switcher;
        qint64 copies = 0;
        switcher.switchDay(false, copies);
        for (int i = 0; i < context.runs; ++i) {
            macros.value.add(switcher.switchDay(false, copies));
            checkCopies(copies, 0, QStringLiteral("A Modules page day switch with macros and no edit"));
        }
    } catch (...) {
        setMacros(QString());
        throw;
    }
    setMacros(QString());
    return {unedited, edited, macros, tick};
}

} // namespace Figures
