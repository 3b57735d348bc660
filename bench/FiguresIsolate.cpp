// The Isolate search on the measured diary, in this process: the program's search for the
// generator's criteria filling the result list of the main window's Isolate page, against the
// sqlite3 tool running the same statement on the same file.
#include "DiaryGenerator.h"
#include "FigureTools.h"
#include "Figures.h"
#include "SqliteTool.h"

#include "app/App.h"
#include "app/Window_main.h"
#include "database/GlobalFunctionsDB.h"
#include "isolate/IsolateShared.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include <memory>
#include <optional>

namespace Figures {

// Runs one search two ways, through the program's result list and through the sqlite3 tool, and
// compares their row counts before timing anything. A difference ends the benchmark, since the two
// times would then not measure the same work.
QList<Figure> Isolate(const BenchContext& context)
{
    const QList<QueryData> criteria = DiaryGenerator::IsolateCriteria();
    const QString file = GlobalFunctions::DatabaseFilePath();
    const QString scratch = context.workspace.scratch();
    const QString toolOutput = QDir(scratch).filePath(QStringLiteral("isolate-sqlite3.txt"));
    // Built from the same criteria and the same flag as the Query call below; change one and the
    // other must follow, or the two sides search for different things.
    const IsolateShared::SqlStatement statement = IsolateShared::SearchSql(criteria, false);
    // The tool is handed plain SQL text, so the bound values are written into the statement. No
    // result means that values and parameters do not pair up.
    const std::optional<QString> inlined = SqliteTool::inlineValues(statement.sql, statement.values);
    if (!inlined)
        throw BenchFailure(QStringLiteral("The search statement's values do not match its parameters."));
    const QString sql = *inlined + QStringLiteral(";\n");

    App::MainWindowLoaded = false;
    auto window = std::make_unique<Window_main>();
    // The unique_ptr owns the window. If closing also deleted it, the close() at the end would be
    // followed by a second delete.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    window->VIsolate();
    QApplication::processEvents();

    auto search = [&] {
        const double seconds = FigureTools::secondsOf([&] {
            IsolateShared::Query(criteria, false);
            // Handling the pending events inside the timed part counts the list's repaint as well
            // as the search.
            QApplication::processEvents();
        });
        return std::pair{seconds, window->ResultList()->topLevelItemCount()};
    };
    auto tool = [&] {
        const ChildRun run = SqliteTool::run(file, sql, scratch, toolOutput);
        if (!run.succeeded())
            throw BenchFailure(QStringLiteral("The sqlite3 tool failed: ") + run.describe(QStringLiteral("sqlite3")));
        return run.seconds;
    };

    // The warm-up also checks that both found the same days.
    const int rows = search().second;
    tool();
    QFile output(toolOutput);
    // Each found day is taken as one line of output, so the line breaks are counted. An unreadable
    // file gives -1, which no row count can equal, so it fails the comparison below.
    const int toolRows = output.open(QIODevice::ReadOnly) ? int(output.readAll().count('\n')) : -1;
    if (rows != toolRows)
        throw BenchFailure(QStringLiteral("The search found %1 days, the sqlite3 tool %2.").arg(rows).arg(toolRows));

    Figure figure{QStringLiteral("isolate_search"),
                  QStringLiteral("Isolate search, %1 criteria").arg(criteria.size()),
                  Unit::Seconds,
                  {},
                  QStringLiteral("sqlite3 tool, the same SQL"),
                  {},
                  Goal{2, std::nullopt}};
    for (int i = 0; i < context.runs; ++i) {
        figure.baseline.add(tool());
        figure.value.add(search().first);
    }
    window->close();
    window.reset();
    QApplication::processEvents();
    return {figure};
}

} // namespace Figures
