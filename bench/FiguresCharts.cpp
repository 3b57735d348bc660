// The charts window's All Data view on the measured diary: the rows of every recorded day read
// as the charts read them and the chart page files written; and the view chosen in the charts
// window until the charts are drawn, with the longest time the windows were frozen meanwhile.
// Both against the sqlite3 tool reading the same rows into a file.
#include "ChartsWindowDriver.h"
#include "FigureTools.h"
#include "Figures.h"
#include "SqliteTool.h"

#include "charts/ChartData.h"
#include "charts/ChartPageWriter.h"
#include "charts/ChartsShared.h"
#include "database/GlobalFunctionsDB.h"
#include "record/MerDate.h"
#include "support/GlobalFunctions.h"

#include <QDir>

#include <optional>

namespace Figures {

namespace {

// The sqlite3 tool reading the rows the overviews read, from `first` to `last`, in seconds.
class ChartRowsTool
{
public:
    ChartRowsTool(const BenchContext& context, const Date& first, const Date& last)
        : m_scratch(context.workspace.scratch())
    {
        const std::optional<QString> sql = SqliteTool::inlineValues(
            ChartData::ValuesQuery(), {GlobalFunctions::SQLDateStr(first), GlobalFunctions::SQLDateStr(last)});
        if (!sql)
            throw BenchFailure(QStringLiteral("The charts' query does not take a first and a last day."));
        m_sql = *sql + QStringLiteral(";\n");
    }
    double operator()() const
    {
        const ChildRun run = SqliteTool::run(GlobalFunctions::DatabaseFilePath(), m_sql, m_scratch,
                                             QDir(m_scratch).filePath(QStringLiteral("charts-sqlite3.txt")));
        if (!run.succeeded())
            throw BenchFailure(QStringLiteral("The sqlite3 tool failed: ") + run.describe(QStringLiteral("sqlite3")));
        return run.seconds;
    }

private:
    QString m_scratch;
    QString m_sql;
};

} // namespace

QList<Figure> AllDataWindow(const BenchContext& context)
{
    const auto [first, last] = FigureTools::recordedSpan();
    // The overview has a point for every calendar day of the range.
    const qint64 days = first.toQDate().daysTo(last.toQDate()) + 1;
    const ChartRowsTool tool(context, first, last);

    Figure shown{QStringLiteral("charts_all_data_window"),
                 QStringLiteral("All Data charts, click to drawn"),
                 Unit::Seconds,
                 {},
                 QStringLiteral("sqlite3 tool, the same rows"),
                 {},
                 Goal{std::nullopt, 1.0}};
    Figure freeze{QStringLiteral("charts_all_data_window_freeze"),
                  QStringLiteral("  longest freeze meanwhile"),
                  Unit::Seconds,
                  {},
                  QString(),
                  {},
                  Goal{std::nullopt, 0.1}};
    // A charts window of its own for every run, opened on its first view from the main window.
    auto allData = [&] {
        ChartsWindowDriver driver;
        driver.forgetDrawn();
        FigureTools::FreezeWatch watch;
        const double seconds = FigureTools::secondsOf([&] {
            driver.choose(QStringLiteral("All Data (Overview)"));
            driver.waitDrawn(days);
        });
        return std::make_pair(seconds, watch.longestGap());
    };
    allData();
    tool();
    for (int i = 0; i < context.runs; ++i) {
        shown.baseline.add(tool());
        const auto [seconds, gap] = allData();
        shown.value.add(seconds);
        freeze.value.add(gap);
    }
    return {shown, freeze};
}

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
    const ChartRowsTool tool(context, *first, *last);

    auto charts = [&] {
        qsizetype rows = 0;
        const double seconds = FigureTools::secondsOf([&] {
            const QList<ChartData> data = ChartsShared::GetValuesForCharts(*first, *last);
            rows = data.size();
            ChartPageWriter::OverviewFiles(data, *first, *last, ChartTitles::FromDatabase()).WriteTo(folder);
        });
        if (rows != count)
            throw BenchFailure(QStringLiteral("The charts read %1 of %2 days.").arg(rows).arg(count));
        return seconds;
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
