// A year's paged diary report as a PDF file, with its progress sheet, against cp + sync of the
// file it wrote.
#include "Figures.h"
#include "FigureTools.h"

#include "ChildProcess.h"
#include "app/App.h"
#include "database/GlobalFunctionsDB.h"
#include "record/MerDate.h"
#include "report/ReportPdfExport.h"
#include "support/KestrinShared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <chrono>

namespace Figures {

using namespace FigureTools;

Figure ReportPdf(const BenchContext& context)
{
    const QString file = QDir(context.workspace.scratch()).filePath(QStringLiteral("MerrowinReport.pdf"));
    const QString plainCopy = QDir(context.workspace.scratch()).filePath(QStringLiteral("MerrowinReport.plain-copy"));
    const QStringList last = GlobalFunctions::GetSqlToValues(
        QStringLiteral("select max(DatMerrowin) as LastDay from Merdate"), QStringLiteral("LastDay"));
    Date end;
    // A diary without recorded days ends here, whether the query gives no row or a text that is no
    // date.
    if (last.isEmpty() || !KestrinShared::ParseDateExt(last.first(), end, QStringLiteral("-")))
        throw BenchFailure(QStringLiteral("The diary holds no recorded day for the report PDF."));
    Date start = end;
    // Both ends count, so 364 days back makes a range of 365. The day number falls far below 1 and
    // setDay has to carry it into earlier months: from 31 December 2023 it is 31 - 364 = -333,
    // which stands for 1 January 2023.
    start.setDay(start.Day() - 364);

    // The days as the report page holds them once it shows the year.
    ReportPrintDiary::Input input;
    // The list starts with an empty MerDate, so the recorded days begin at index 1.
    input.days.append(MerDate());
    for (const std::optional<Date>& day : MerDate::reDateArrForDateA(start, end)) {
        if (!day)
            continue;
        MerDate m;
        m.LoadDateForDay(day);
        input.days.append(m);
    }
    input.rangeStart = start;
    input.rangeEnd = end;
    input.titles = ReportPrintDiary::Titles::fromDiary();

    const auto previousOpen = App::OpenUrl;
    // During the runs App::OpenUrl only reports success, so nothing is opened through it beside
    // the clock.
    App::OpenUrl = [](const QUrl&) { return true; };
    const auto write = [&] {
        // The old file goes first, so that the check below can only be met by the PDF of this run.
        QFile::remove(file);
        bool written = false;
        const double seconds = secondsOf([&] { written = ReportPdfExport::WriteReport(input, file, nullptr); });
        if (!written || !QFileInfo(file).isFile())
            throw BenchFailure(QStringLiteral("The report PDF was not written."));
        return seconds;
    };

    // One untimed write and copy first; the copy needs the file that the write leaves.
    write();
    copyThenSync(context, file, plainCopy);
    Figure figure{QStringLiteral("report_pdf_year"),
                  QStringLiteral("a year's report PDF"),
                  Unit::Seconds,
                  {},
                  QStringLiteral("cp + sync of the written PDF"),
                  {},
                  Goal{std::nullopt, 1.0}};
    for (int i = 0; i < context.runs; ++i) {
        figure.value.add(write());
        figure.baseline.add(copyThenSync(context, file, plainCopy));
    }
    QFile::remove(plainCopy);
    App::OpenUrl = previousOpen;
    return figure;
}

} // namespace Figures
