// The charts window's All Data view on the measured diary: the rows of every recorded day read
// as the charts read them and the chart page files written, against the sqlite3 tool reading
// the same rows into a file.
#include "FigureTools.h"
#include "Figures.h"
#include "SqliteTool.h"

#include "charts/ChartData.h"
#include "charts/ChartPageWriter.h"
#include "charts/ChartsShared.h"
#include "database/GlobalFunctionsDB.h"
#include "support/GlobalFunctions.h"
#include "record/MerDate.h"

#include <QDir>

#include <optional>

namespace Figures {

QList<Figure> AllDataCharts(const BenchContext& context)
{
    std::optional<Date> first;
    std::optional<Date> last;
    qint32 count = 0;
    if (!MerDate::GetDataInfo(first, last, count) || !first || !last)
        throw BenchFailure(QStringLiteral("The charts need a diary with recorded days."));
    const QString scratch = context.workspace.scratch();
    const QString folder = QDir(scratch).filePath(QStringLiteral("Charts"));
    QDir().mkpath(folder);
    const QString toolOutput = QDir(scratch).filePath(QStringLiteral("charts-sqlite3.txt"));
    const std::optional<QString> sql = SqliteTool::inlineValues(
        ChartData::RangeQuery(), {GlobalFunctions::SQLDateStr(*first), GlobalFunctions::SQLDateStr(*last)});
    if (!sql)
        throw BenchFailure(QStringLiteral("The charts' query does not take a first and a last day."));

    auto charts = [&] {
        qsizetype rows = 0;
        const double seconds = FigureTools::secondsOf([&] {
            const QList<ChartData> data = ChartsShared::GetDataForCharts(*first, *last);
            rows = data.size();
            ChartPageWriter::OverviewFiles(data, *first, *last, ChartTitles::FromDatabase()).WriteTo(folder);
        });
        if (rows != count)
            throw BenchFailure(QStringLiteral("The charts read %1 of %2 days.").arg(rows).arg(count));
        return seconds;
    };
    auto tool = [&] {
        const ChildRun run = SqliteTool::run(GlobalFunctions::DatabaseFilePath(), *sql + QStringLiteral(";\n"),
                                             scratch, toolOutput);
        if (!run.succeeded())
            throw BenchFailure(QStringLiteral("The sqlite3 tool failed: ") + run.describe(QStringLiteral("sqlite3")));
        return run.seconds;
    };

    charts();
    tool();
    Figure figure{QStringLiteral("charts_all_data"),
                  QStringLiteral("charts, All Data files"),
                  Unit::Seconds,
                  {},
                  QStringLiteral("sqlite3 tool, the same rows"),
                  {},
                  std::nullopt};
    for (int i = 0; i < context.runs; ++i) {
        figure.baseline.add(tool());
        figure.value.add(charts());
    }
    return {figure};
}

} // namespace Figures
