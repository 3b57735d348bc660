// The Modules page on the measured diary, in this process: the grids of the generated modules
// built for a day (their definitions and the day's rows read, the grids made and stacked), without
// drawing them, as the sub-toolbar's "Modules" segment or a change of day builds them; and a key
// typed in a long text cell of a grid.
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
#include <QKeyEvent>
#include <QLineEdit>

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
        rows += grid->ContentList->ListCount() - 1;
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
    // A key typed at the end of a long text cell, against one at the end of a short cell: the
    // key with its repaint.
    ModulesListBox* grid = window->ModLists.first();
    Figure typing{QStringLiteral("modules_long_cell_key"),
                  QStringLiteral("A key in an 8,000-character module cell, drawn"),
                  Unit::Seconds,
                  {},
                  QStringLiteral("a key in a 10-character cell"),
                  {},
                  Goal{std::nullopt, 0.016}};
    auto keySeconds = [&](int length) {
        constexpr int keys = 20;
        grid->ContentList->SetCell(0, 1, QString(length, QLatin1Char('w')));
        grid->EditTextCell(0, 1);
        auto* editor = qobject_cast<QLineEdit*>(grid->ContentList->ActiveEditor());
        if (!editor)
            throw BenchFailure(QStringLiteral("The Modules page opened no cell editor."));
        editor->end(false);
        QApplication::processEvents();
        const double seconds = FigureTools::secondsOf([&] {
            for (int k = 0; k < keys; ++k) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QApplication::sendEvent(editor, &press);
                QApplication::processEvents(); // the repaint
            }
        });
        grid->FinishEdit();
        return seconds / keys;
    };
    for (int i = 0; i < context.runs; ++i) {
        typing.value.add(keySeconds(8000));
        typing.baseline.add(keySeconds(10));
    }
    window->IsChange = false;
    window.reset();
    QApplication::processEvents();
    GlobalFunctions::TurnOnModule = switchWas;
    return {figure, typing};
}

} // namespace Figures
