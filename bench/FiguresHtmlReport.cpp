// The report page's HTML report of the measured diary's last year.
#include "FigureTools.h"
#include "Figures.h"

#include "app/Window_main.h"
#include "database/GlobalFunctionsDB.h"
#include "record/MerDate.h"
#include "report/DiaryReportHtml.h"

namespace Figures {

using namespace FigureTools;

QList<Figure> HtmlReport(const BenchContext& context)
{
    const auto [firstDay, lastDay] = recordedSpan();
    const Date from = daysBefore(lastDay, 365, firstDay);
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
    auto baseline = [&] { return sqliteReadsReportRows(context, from, lastDay); };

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
    return {figure};
}

} // namespace Figures
