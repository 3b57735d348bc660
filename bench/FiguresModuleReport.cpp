// The drawn module report as a PDF file, as the report page's Export command writes it with the
// module switch on: the diary's last year and the whole diary, each with the longest time the
// window was frozen meanwhile, against cp + sync of the file it wrote. The modules are stand-ins
// with a few records a day.
#include "FigureTools.h"
#include "Figures.h"

#include "app/App.h"
#include "app/Window_main.h"
#include "modules/ModController.h"
#include "modules/ModOutput.h"
#include "record/MerDate.h"
#include "support/GlobalFunctions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace Figures {

using namespace FigureTools;

namespace {

// A module whose records of a day are made up from the day: `rows` records of one short and one
// longer text per field.
class StandInModule : public ModOutput
{
public:
    // Goes by the number of titles and reads a width for each, so widths must be at least as long
    // as titles.
    StandInModule(const QString& name, const QStringList& titles, const QList<qint32>& widths, int rows) : m_rows(rows)
    {
        Name = name;
        for (qsizetype i = 0; i < titles.size(); ++i) {
            ModFieldOutput field;
            field.Title = titles.at(i);
            field.Width = widths.at(i);
            Fields.append(field);
        }
    }
    // Stands in for a module of the diary: nothing to read.
    SqlHelpers::Exists Load(bool) override { return SqlHelpers::Exists::Of(true); }
    // Derives the texts from the day and the position alone, so each run draws the same report and
    // the runs can be compared. On 5 March the seed is 5 + 3 * 31 = 98: the first cell is short
    // and reads 2.0, and the next one, where 98 + 1 divides by 3, gets the long text.
    void LoadValues(const Date& day) override
    {
        // The same object may be asked for one day after another; without this, the records of
        // earlier days would pile up.
        Values.clear();
        const int seed = day.Day() + day.Month() * 31;
        for (int r = 0; r < m_rows; ++r) {
            QStringList row;
            for (qsizetype c = 0; c < Fields.size(); ++c)
                row << ((seed + r + c) % 3 == 0 ? QStringLiteral("A longer note of the record %1, which wraps in its "
                                                                 "cell when the column is narrow")
                                                      .arg(r + 1)
                                                : QStringLiteral("%1.%2").arg(seed % 24).arg(r * 15));
            Values.append(row);
        }
    }

private:
    int m_rows;
};

// Creates new modules on each call and is handed to the window's module controller as its source.
// The widths of each module add up to 100, and the two together give five records a day.
QList<std::shared_ptr<ModOutput>> standInModules()
{
    return {std::make_shared<StandInModule>(
                QStringLiteral("Medication"),
                QStringList{QStringLiteral("Time"), QStringLiteral("Dose"), QStringLiteral("Note")},
                QList<qint32>{20, 20, 60}, 2),
            std::make_shared<StandInModule>(QStringLiteral("Meals"),
                                            QStringList{QStringLiteral("Meal"), QStringLiteral("Time"),
                                                        QStringLiteral("What"), QStringLiteral("Feeling")},
                                            QList<qint32>{20, 15, 40, 25}, 3)};
}

// Entries without a date are skipped, so the result can be shorter than the list it is drawn from,
// or empty.
QList<Date> recordedDays(const Date& from, const Date& to)
{
    QList<Date> days;
    for (const std::optional<Date>& day : MerDate::reDateArrForDateA(from, to))
        if (day)
            days.append(*day);
    return days;
}

} // namespace

QList<Figure> ModuleReport(const BenchContext& context)
{
    const auto [firstDay, lastDay] = recordedSpan();
    const QString file = QDir(context.workspace.scratch()).filePath(QStringLiteral("MerrowinModuleReport.pdf"));
    const QString plainCopy = QDir(context.workspace.scratch()).filePath(QStringLiteral("MerrowinModuleReport.copy"));
    const QList<Date> year = recordedDays(daysBefore(lastDay, 365, firstDay), lastDay);
    const QList<Date> all = recordedDays(firstDay, lastDay);

    const auto previousOpen = App::OpenUrl;
    App::OpenUrl = [](const QUrl&) { return true; };
    // The module switch is global to the process, so its value is kept and restored after the last
    // export.
    const bool previousSwitch = GlobalFunctions::TurnOnModule;
    App::MainWindowLoaded = false;
    auto window = std::make_unique<Window_main>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    QApplication::processEvents();
    // The source belongs to this window's controller, so it can be set only once the window
    // exists, and it must be in place before the first export asks for modules.
    window->ModCtrl->ModuleSource = standInModules;
    GlobalFunctions::TurnOnModule = true;

    // The caller chooses where the freeze goes, which lets the warm-up hand in a set that is
    // thrown away while the timed runs add to the figure.
    auto write = [&](const QList<Date>& days, Samples& freeze) {
        QFile::remove(file);
        FileAnswers answers;
        answers.add(file);
        // Made right before the export and read right after it, so that removing the old file and
        // preparing the answer do not count as a freeze.
        FreezeWatch watch;
        const double seconds = secondsOf([&] { window->SetForPDF(days); });
        freeze.add(watch.longestGap());
        answers.check();
        if (!QFileInfo(file).isFile())
            throw BenchFailure(QStringLiteral("The module report PDF was not written."));
        return seconds;
    };

    QList<Figure> figures;
    const struct
    {
        const char* key;
        const char* title;
        // A reference, to spare a copy of the lists; year and all must therefore outlive the
        // ranges, which they do as locals of the same function.
        const QList<Date>& days;
    } ranges[] = {{"module_report_year", "a year's module report PDF", year},
                  {"module_report_all", "the whole diary's module report PDF", all}};
    for (const auto& range : ranges) {
        Figure time{QLatin1String(range.key),
                    QLatin1String(range.title),
                    Unit::Seconds,
                    {},
                    QStringLiteral("cp + sync of the written PDF"),
                    {},
                    std::nullopt};
        Figure freeze{QLatin1String(range.key) + QStringLiteral("_freeze"),
                      QStringLiteral("  longest freeze meanwhile"),
                      Unit::Seconds,
                      {},
                      QString(),
                      {},
                      Goal{std::nullopt, 0.1}};
        Samples warmUp;
        write(range.days, warmUp);
        for (int i = 0; i < context.runs; ++i) {
            // First the export, then the copy: the baseline reads the PDF this call has just
            // written, so its size matches the range being measured.
            time.value.add(write(range.days, freeze.value));
            time.baseline.add(copyThenSync(context, file, plainCopy));
        }
        figures << time << freeze;
    }

    GlobalFunctions::TurnOnModule = previousSwitch;
    // Clears the mark of an edited day before the window is destroyed, so that it does not go away
    // as one with unsaved changes.
    window->IsChange = false;
    window.reset();
    QApplication::processEvents();
    QFile::remove(plainCopy);
    App::OpenUrl = previousOpen;
    return figures;
}

} // namespace Figures
