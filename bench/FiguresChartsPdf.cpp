// The charts PDF of the diary's last year, with its progress sheet, against cp + sync of the
// file it wrote; and the charts PDF of the whole diary as the charts window's Export button
// writes it from the All Data view, with the peak memory and the longest freeze meanwhile.
#include "ChartsWindowDriver.h"
#include "FigureTools.h"

#include "app/App.h"
#include "charts/PrintPdfShared.h"
#include "charts/Window_charts.h"
#include "database/GlobalFunctionsDB.h"
#include "platform/Date.h"
#include "support/KestrinShared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>
#include <QUrl>

#include <unistd.h>

namespace Figures {

using namespace FigureTools;

// Measures in pairs: each timed export is followed by a copy and sync of the PDF it has just
// written, so both samples of a pair deal with the same bytes. One unrecorded pair comes first as
// a warm-up.
Figure ChartsPdf(const BenchContext& context)
{
    const QString file = QDir(context.workspace.scratch()).filePath(QStringLiteral("MerrowinCharts.pdf"));
    const QString plainCopy = QDir(context.workspace.scratch()).filePath(QStringLiteral("MerrowinCharts.plain-copy"));
    // The year up to the diary's last recorded day.
    const QStringList last = GlobalFunctions::GetSqlToValues(
        QStringLiteral("select max(DatMerrowin) as LastDay from Merdate"), QStringLiteral("LastDay"));
    Date end;
    // Both tests guard the year's end: the query may give no value at all, or a text that is not a
    // date with dashes. Without a valid end there is no range to export.
    if (last.isEmpty() || !KestrinShared::ParseDateExt(last.first(), end, QStringLiteral("-")))
        throw BenchFailure(QStringLiteral("The diary holds no recorded day for the charts PDF."));
    Date start = end;
    // Going back 364 days gives 365 days with both ends counted: an end of 2023-12-31 gives a
    // start of 2023-01-01. The day number passed in is below 1 here, so this relies on setDay
    // carrying into earlier months.
    start.setDay(start.Day() - 364);

    const auto previousOpen = App::OpenUrl;
    // The hook is global to the process. While it is replaced, a request to open the written PDF
    // reports success without starting a viewer, which would disturb the timings.
    App::OpenUrl = [](const QUrl&) { return true; };
    auto write = [&] {
        // The old file has to go first, or the check after the export would pass on the PDF of an
        // earlier run.
        QFile::remove(file);
        const double seconds =
            secondsOf([&] { PrintPdfShared::ExportFlashChartsWithProgress(nullptr, end, file, start); });
        if (!QFileInfo(file).isFile())
            throw BenchFailure(QStringLiteral("The charts PDF was not written."));
        return seconds;
    };
    auto copyAndSync = [&] { return copyThenSync(context, file, plainCopy); };

    write();
    copyAndSync();
    Figure figure{QStringLiteral("charts_pdf_year"),
                  QStringLiteral("a year's charts PDF"),
                  Unit::Seconds,
                  {},
                  QStringLiteral("cp + sync of the written PDF"),
                  {},
                  Goal{std::nullopt, 1.0}};
    // The export must come before the copy, because the baseline reads the file that the export
    // leaves behind.
    for (int i = 0; i < context.runs; ++i) {
        figure.value.add(write());
        figure.baseline.add(copyAndSync());
    }
    const int pages = pdfPages(context, file);
    // A page count of zero or less would spoil the division, so the note is then left out. A
    // median of 1.5 s over 30 pages reads as 50.00 ms a page.
    if (pages > 0)
        figure.notes << QStringLiteral("%1 pages, %2 ms a page")
                            .arg(pages)
                            .arg(QString::number(figure.value.median() * 1000 / pages, 'f', 2));
    QFile::remove(plainCopy);
    App::OpenUrl = previousOpen;
    return figure;
}

// Drives a real charts window through its Export button. One call of write feeds the freeze and
// memory samples itself and returns the seconds, which the caller records or, for the warm-up,
// drops.
QList<Figure> ChartsPdfAll(const BenchContext& context)
{
    const QString file = QDir(context.workspace.scratch()).filePath(QStringLiteral("MerrowinChartsAll.pdf"));
    const QString plainCopy =
        QDir(context.workspace.scratch()).filePath(QStringLiteral("MerrowinChartsAll.plain-copy"));
    const auto previousOpen = App::OpenUrl;
    App::OpenUrl = [](const QUrl&) { return true; };

    Figure time{QStringLiteral("charts_pdf_all"),
                QStringLiteral("the whole diary's charts PDF"),
                Unit::Seconds,
                {},
                QStringLiteral("cp + sync of the written PDF"),
                {},
                std::nullopt};
    Figure memory{QStringLiteral("peak_memory_charts_pdf_all"),
                  QStringLiteral("  peak memory meanwhile"),
                  Unit::Megabytes,
                  {},
                  QString(),
                  {},
                  Goal{std::nullopt, 300}};
    Figure freeze{QStringLiteral("charts_pdf_all_freeze"),
                  QStringLiteral("  longest freeze meanwhile"),
                  Unit::Seconds,
                  {},
                  QString(),
                  {},
                  Goal{std::nullopt, 0.1}};
    ChartsWindowDriver driver;
    driver.choose(QStringLiteral("All Data (Overview)"));
    driver.waitDrawn(-1);
    // Lives outside the lambda because the note at the end needs it; it then holds the reading
    // taken before the last run.
    qint64 before = 0;
    auto write = [&] {
        QFile::remove(file);
        // The answer for the file has to be in place before the click, since the export runs
        // inside click() and the code gets no turn to supply it meanwhile.
        FileAnswers answers;
        answers.add(file);
        before = residentKiB();
        // The peak is reset right before the export, so that drawing the window and earlier runs
        // do not count. If the reset fails, no memory sample is taken for that run.
        const bool memoryRead = resetPeakMemory();
        FreezeWatch watch;
        const double seconds = secondsOf([&] { driver.window().BtnExport->click(); });
        freeze.value.add(watch.longestGap());
        if (memoryRead)
            memory.value.add(megabytes(peakResidentKiB(getpid())));
        answers.check();
        if (!QFileInfo(file).isFile())
            throw BenchFailure(QStringLiteral("The charts PDF of the whole diary was not written."));
        return seconds;
    };

    write();
    // The warm-up has already added its freeze and memory to the samples, unlike its time, so both
    // are emptied here.
    freeze.value = Samples();
    memory.value = Samples();
    for (int i = 0; i < context.runs; ++i) {
        time.value.add(write());
        time.baseline.add(copyThenSync(context, file, plainCopy));
    }
    const int pages = pdfPages(context, file);
    if (pages > 0)
        time.notes << QStringLiteral("%1 pages, %2 ms a page")
                          .arg(pages)
                          .arg(QString::number(time.value.median() * 1000 / pages, 'f', 2));
    memory.notes << QStringLiteral("the benchmark held %1 before it")
                        .arg(QString::number(megabytes(before), 'f', 1) + QStringLiteral(" MB"));
    QFile::remove(plainCopy);
    App::OpenUrl = previousOpen;
    QList<Figure> figures{time, freeze};
    // Memory goes between time and freeze, so both indented titles stand under the export they
    // belong to. The figure is dropped when there is no sample or one is zero; the empty test
    // comes first to keep minimum() off an empty set.
    if (!memory.value.empty() && memory.value.minimum() > 0)
        figures.insert(1, memory);
    return figures;
}

} // namespace Figures
