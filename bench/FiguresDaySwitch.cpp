// The day switch on the record page, in this process: the program's main window on the
// measured diary, an edit of the shown day and a moment over it, then the step to the next day
// (the save of the edited day and the load of the next), as the sub-toolbar's arrow does it.
#include "FigureTools.h"
#include "Figures.h"

#include "app/App.h"
#include "app/Window_main.h"
#include "controls/ClickableSlider.h"
#include "database/GlobalFunctionsDB.h"
#include "platform/Date.h"
#include "record/MerDate.h"
#include "support/GlobalFunctions.h"

#include <QApplication>

#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace Figures {

namespace {

// How long the edit of a day takes before the user goes to the next, at the least.
constexpr int kEditMs = 200;

// The main window, whose save of a day can leave out the backup copy that comes before it.
class BenchWindow : public Window_main
{
public:
    bool withBackup = true;

    bool Save(bool force) override
    {
        if (withBackup)
            return Window_main::Save(force);
        return !IsChange || SaveCoreDataAndNotes();
    }
};

class DaySwitcher
{
public:
    DaySwitcher()
    {
        // A month before the last day, where there are recorded days on both sides.
        const FigureTools::SwitchDays days = FigureTools::switchDays(QStringLiteral("The day switch"));
        m_start = days.start;
        m_last = days.last;
        App::MainWindowLoaded = false;
        m_window = std::make_unique<BenchWindow>();
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->show();
        m_window->LoadDateForDay(m_start);
        QApplication::processEvents();
    }
    ~DaySwitcher()
    {
        m_window->IsChange = false;
        m_window.reset();
        QApplication::processEvents();
    }

    // Edits the shown day, then times the step to the next one until it is shown painted.
    double switchDay(bool withBackup)
    {
        Window_main& w = *m_window;
        if (GlobalFunctions::SQLDateStr(w.editDate) >= GlobalFunctions::SQLDateStr(m_last)) {
            w.LoadDateForDay(m_start);
            QApplication::processEvents();
        }
        const Date before = w.editDate;
        w.Slider_feel11->setValue(w.Slider_feel11->value() == 7 ? 6 : 7);
        if (!w.IsChange)
            throw BenchFailure(QStringLiteral("Moving the mood slider did not mark the day as changed."));
        m_window->withBackup = withBackup;
        // The user takes a moment over an edit; the program goes on meanwhile (its event loop runs).
        FigureTools::waitFor([] { return false; }, kEditMs);
        const double seconds = FigureTools::secondsOf([&] {
            w.SubBar_FromGoNext();
            QApplication::processEvents();
        });
        if (w.IsChange || GlobalFunctions::SQLDateStr(w.editDate) == GlobalFunctions::SQLDateStr(before))
            throw BenchFailure(QStringLiteral("The day switch did not save the edited day and show the next."));
        return seconds;
    }

private:
    std::unique_ptr<BenchWindow> m_window;
    Date m_start;
    Date m_last;
};

} // namespace

QList<Figure> DaySwitch(const BenchContext& context)
{
    Figure plain{QStringLiteral("day_switch"),
                 QStringLiteral("day switch, without the backup"),
                 Unit::Seconds,
                 {},
                 QString(),
                 {},
                 Goal{std::nullopt, 0.015}};
    Figure backedUp{QStringLiteral("day_switch_with_backup"),
                    QStringLiteral("day switch, with the backup copy"),
                    Unit::Seconds,
                    {},
                    QString(),
                    {},
                    Goal{std::nullopt, 0.040}};
    Figure memory{QStringLiteral("peak_memory_day_switch"),
                  QStringLiteral("peak memory after a day switch"),
                  Unit::Megabytes,
                  {},
                  QStringLiteral("empty Qt program"),
                  {},
                  Goal{std::nullopt, 150}};

    const bool memoryReadable = FigureTools::resetPeakMemory();
    {
        DaySwitcher switcher;
        switcher.switchDay(false);
        switcher.switchDay(true);
        memory.value.add(FigureTools::megabytes(peakResidentKiB(getpid())));
        // Each kind in runs of its own: a switch with the backup follows a switch with the backup,
        // as every switch of the program does.
        for (int i = 0; i < context.runs; ++i)
            plain.value.add(switcher.switchDay(false));
        switcher.switchDay(true);
        for (int i = 0; i < context.runs; ++i)
            backedUp.value.add(switcher.switchDay(true));
    }
    const ChildRun empty = FigureTools::runChecked(FigureTools::startupSpec(
        context, QStringLiteral("EmptyQtProgram"), context.workspace.emptyHome(), QStringLiteral("empty-qt")));
    memory.baseline.add(FigureTools::megabytes(empty.peakResidentKiB));
    if (!memoryReadable || memory.value.minimum() <= 0 || memory.baseline.minimum() <= 0)
        return {plain, backedUp};
    return {plain, backedUp, memory};
}

} // namespace Figures
