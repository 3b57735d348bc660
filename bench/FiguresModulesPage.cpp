// The Modules page on the measured diary, in this process: the grids of the generated modules
// built for a day (their definitions and the day's rows read, the grids made and stacked), without
// drawing them, as the sub-toolbar's "Modules" segment or a change of day builds them.
#include "DiaryGenerator.h"
#include "FigureTools.h"
#include "Figures.h"

#include "app/App.h"
#include "app/Window_main.h"
#include "modules/ModController.h"
#include "modules/ModulesListBox.h"
#include "record/MerDate.h"
#include "support/GlobalFunctions.h"

#include <QApplication>
#include <QTableWidget>

#include <memory>

namespace Figures {

QList<Figure> ModulesPage(const BenchContext& context)
{
    std::optional<Date> first;
    std::optional<Date> last;
    qint32 count = 0;
    if (!MerDate::GetDataInfo(first, last, count) || !first || !last)
        throw BenchFailure(QStringLiteral("The Modules page figure needs a recorded day."));
    // A day in the middle of the diary.
    Date day = *first;
    day.setDay(day.Day() + count / 2);

    const bool switchWas = GlobalFunctions::TurnOnModule;
    GlobalFunctions::TurnOnModule = true;
    App::MainWindowLoaded = false;
    auto window = std::make_unique<Window_main>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    window->d = day;
    window->editDate = day;
    window->SubBar_GoToModules();
    QApplication::processEvents();
    ModController& controller = *window->ModCtrl;
    int rows = 0;
    for (const ModulesListBox* grid : window->ModLists)
        rows += grid->ContentList->rowCount() - 1;
    if (window->ModLists.size() != DiaryGenerator::BenchModules ||
        rows != DiaryGenerator::BenchModules * DiaryGenerator::BenchModuleRows)
        throw BenchFailure(
            QStringLiteral("The Modules page showed %1 grids with %2 rows.").arg(window->ModLists.size()).arg(rows));

    Figure figure{QStringLiteral("modules_page"),
                  QStringLiteral("Modules page of a day, %1 modules of %2 rows, not drawn")
                      .arg(DiaryGenerator::BenchModules)
                      .arg(DiaryGenerator::BenchModuleRows),
                  Unit::Seconds,
                  {},
                  QString(),
                  {},
                  Goal{std::nullopt, 0.030}};
    for (int i = 0; i < context.runs; ++i) {
        controller.Unload();
        QApplication::processEvents(); // the old grids go
        figure.value.add(FigureTools::secondsOf([&] { controller.Load(); }));
    }
    window->IsChange = false;
    window.reset();
    QApplication::processEvents();
    GlobalFunctions::TurnOnModule = switchWas;
    return {figure};
}

} // namespace Figures
