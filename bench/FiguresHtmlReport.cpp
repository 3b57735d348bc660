// The report page's HTML report of the measured diary's last year.
#include "Figures.h"
#include "FigureTools.h"

#include "SqliteTool.h"

#include "app/Window_main.h"
#include "database/GlobalFunctionsDB.h"
#include "record/MerDate.h"
#include "report/DiaryReportHtml.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <optional>

namespace Figures {

using namespace FigureTools;

namespace {

// The first and the last recorded day of the diary.
std::pair<Date, Date> recordedSpan()
{
    std::optional<Date> first;
    std::optional<Date> last;
    qint32 count = 0;
    if (!MerDate::GetDataInfo(first, last, count) || !first || !last)
        throw BenchFailure(QStringLiteral("The measured diary has no recorded day."));
    return {*first, *last};
}

} // namespace

QList<Figure> HtmlReport(const BenchContext& context)
{
    const auto [firstDay, lastDay] = recordedSpan();
    Date from = lastDay;
    from.setDay(from.Day() - 364);
    if (from < firstDay)
        from = firstDay;
    const DiaryReportTexts::Titles titles = DiaryReportTexts::Titles::fromDiary();

    // What the report page does before its viewer loads the page: list and read the days, write
    // the page and put it in its file.
    auto report = [&] {
        return secondsOf([&] {
            const DiaryReportHtml::Report r = DiaryReportHtml::Make(from, lastDay, false, 0, Date(), titles);
            QString error;
            if (r.oldest < 0 || Window_main::WriteReportFile(r.html, &error).isEmpty())
                throw BenchFailure(QStringLiteral("The HTML report could not be made: ") + error);
        });
    };
    // The same rows read by the sqlite3 tool into a file.
    const QString sql =
        QStringLiteral("SELECT * FROM Merdate WHERE DatMerrowin >= '%1' AND DatMerrowin <= '%2' ORDER BY DatMerrowin;\n"
                       "SELECT RecordItem.NoteDate, RecordItemDefine.Caption, RecordItem.ItemValue, "
                       "RecordItemDefine.Type FROM RecordItem LEFT JOIN RecordItemDefine ON RecordItem.ItemID = "
                       "RecordItemDefine.ID WHERE RecordItem.NoteDate >= '%1' AND RecordItem.NoteDate <= '%2' ORDER "
                       "BY RecordItem.NoteDate, RecordItem.rowid;\n")
            .arg(from.SQLDate(), lastDay.SQLDate());
    const QString output = QDir(context.workspace.scratch()).filePath(QStringLiteral("html-report-rows.txt"));
    auto baseline = [&] {
        const ChildRun run =
            SqliteTool::run(GlobalFunctions::DatabaseFilePath(), sql, context.workspace.scratch(), output);
        if (!run.succeeded())
            throw BenchFailure(run.describe(QStringLiteral("sqlite3")));
        return run.seconds;
    };

    report();
    baseline();
    Figure figure{QStringLiteral("html_report_year"),
                  QStringLiteral("a year's HTML report"),
                  Unit::Seconds,
                  {},
                  QStringLiteral("sqlite3 reading the same rows"),
                  {},
                  Goal{std::nullopt, 0.15}};
    for (int i = 0; i < context.runs; ++i) {
        figure.baseline.add(baseline());
        figure.value.add(report());
    }
    QFile::remove(output);
    return {figure};
}

} // namespace Figures
