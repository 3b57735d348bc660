// The report page as the user sees it: the command that shows a range on the report page (the
// charts window's Report button) until the page is shown in its viewer, for the diary's last year
// and for the whole diary, with the longest time the window was frozen meanwhile; against the
// sqlite3 tool reading the same rows.
#include "FigureTools.h"
#include "Figures.h"

#include "app/App.h"
#include "app/Window_main.h"
#include "record/MerDate.h"
#include "report/ReportPanel.h"

#include <QApplication>
#include <QFileInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <chrono>
#include <memory>
#include <optional>

namespace Figures {

using namespace FigureTools;

namespace {

constexpr int kShowTimeoutMs = 300000;

struct ShownReport
{
    double firstScreen = 0; // until the page shows its first day
    double seconds = 0;
    double longestFreeze = 0;
    bool progressSeen = false;
    qint64 pageBytes = 0; // the size of the page the viewer shows
};

// The number of recorded days from `from` to `to`.
qsizetype recordedDayCount(const Date& from, const Date& to)
{
    qsizetype n = 0;
    for (const std::optional<Date>& day : MerDate::reDateArrForDateA(from, to))
        n += day.has_value();
    return n;
}

// A main window of its own for every run, so that each run starts a new viewer as the first
// report of a session does (the web engine itself has been started by the warm-up).
ShownReport showReport(const Date& from, const Date& to, qsizetype days)
{
    App::MainWindowLoaded = false;
    auto window = std::make_unique<Window_main>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    QApplication::processEvents();

    // Shown: the viewer holds the report, parsed and laid out, with a date row for every day.
    qint64 rows = -1;
    std::optional<double> firstScreen;
    const auto started = std::chrono::steady_clock::now();
    bool asking = false;
    auto shown = [&] {
        auto* view = engineOf(window->MerReportPanel->viewerIfCreated());
        if (!view || asking)
            return rows == days;
        asking = true;
        view->page()->runJavaScript(
            QStringLiteral("location.href.endsWith('/MerrowinReport.html') && document.readyState === 'complete' && "
                           "document.body && document.body.offsetHeight > 0 ? "
                           "document.querySelectorAll('span.STYLE11').length : -1"),
            [&](const QVariant& result) {
                rows = result.toLongLong();
                asking = false;
                if (rows > 0 && !firstScreen)
                    firstScreen = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            });
        return rows == days && window->MerReportPanel->IsComplete();
    };

    ShownReport r;
    FreezeWatch watch;
    r.seconds = secondsOf([&] {
        window->ShowReport(from, to);
        if (!waitFor(shown, kShowTimeoutMs))
            throw BenchFailure(QStringLiteral("The report page did not show the %1 days of the range (it showed %2).")
                                   .arg(days)
                                   .arg(rows));
    });
    r.firstScreen = firstScreen.value_or(r.seconds);
    r.longestFreeze = watch.longestGap();
    r.progressSeen = watch.progressSeen();
    if (auto* view = engineOf(window->MerReportPanel->viewerIfCreated()))
        r.pageBytes = QFileInfo(view->url().toLocalFile()).size();
    // The viewer's answers still on their way are not waited for: the window goes with its page.
    waitFor([&] { return !asking; }, kShowTimeoutMs);
    window->IsChange = false;
    window.reset();
    QApplication::processEvents();
    return r;
}

Figure freezeFigure(const QString& key, const QString& title)
{
    return Figure{key, title, Unit::Seconds, {}, QString(), {}, Goal{std::nullopt, 0.1}};
}

} // namespace

QList<Figure> ReportPage(const BenchContext& context)
{
    const auto [firstDay, lastDay] = recordedSpan();
    const Date yearStart = daysBefore(lastDay, 365, firstDay);
    const qsizetype yearDays = recordedDayCount(yearStart, lastDay);
    const qsizetype allDays = recordedDayCount(firstDay, lastDay);
    const QString baselineTitle = QStringLiteral("sqlite3 reading the same rows");

    Figure year{QStringLiteral("report_page_year"),
                QStringLiteral("a year's report page, shown"),
                Unit::Seconds,
                {},
                baselineTitle,
                {},
                Goal{std::nullopt, 0.5}};
    Figure all{QStringLiteral("report_page_all"),
               QStringLiteral("the whole diary's report page, shown"),
               Unit::Seconds,
               {},
               baselineTitle,
               {},
               Goal{std::nullopt, 5.0}};
    Figure yearFirst{QStringLiteral("report_page_year_first"), QStringLiteral("  its first screen"), Unit::Seconds,
                     {}, QString(), {}, Goal{std::nullopt, 0.3}};
    Figure allFirst{QStringLiteral("report_page_all_first"), QStringLiteral("  its first screen"), Unit::Seconds,
                    {}, QString(), {}, Goal{std::nullopt, 0.3}};
    Figure yearFreeze =
        freezeFigure(QStringLiteral("report_page_year_freeze"), QStringLiteral("  longest freeze meanwhile"));
    Figure allFreeze =
        freezeFigure(QStringLiteral("report_page_all_freeze"), QStringLiteral("  longest freeze meanwhile"));

    // The warm-up starts the web engine.
    showReport(yearStart, lastDay, yearDays);
    qint64 yearBytes = 0;
    for (int i = 0; i < context.runs; ++i) {
        year.baseline.add(sqliteReadsReportRows(context, yearStart, lastDay));
        const ShownReport r = showReport(yearStart, lastDay, yearDays);
        year.value.add(r.seconds);
        yearFirst.value.add(r.firstScreen);
        yearFreeze.value.add(r.longestFreeze);
        yearBytes = r.pageBytes;
    }
    qint64 allBytes = 0;
    int withProgress = 0;
    for (int i = 0; i < context.runs; ++i) {
        all.baseline.add(sqliteReadsReportRows(context, firstDay, lastDay));
        const ShownReport r = showReport(firstDay, lastDay, allDays);
        all.value.add(r.seconds);
        allFirst.value.add(r.firstScreen);
        allFreeze.value.add(r.longestFreeze);
        withProgress += r.progressSeen;
        allBytes = r.pageBytes;
    }
    // Where the time goes: the days are read and their markup made (the HTML report's figure);
    // the page shows its first days, then takes the rest part by part, laying out only the days
    // near the screen.
    const auto why = [](qint64 bytes) {
        return QStringLiteral("a page of %1 MB of markup, shown with its first days and then filled part by part")
            .arg(double(bytes) / kBytesPerMB, 0, 'f', 1);
    };
    year.notes << why(yearBytes);
    all.notes << why(allBytes);
    allFreeze.notes
        << QStringLiteral("a progress window was seen in %1 of %2 runs").arg(withProgress).arg(context.runs);
    return {year, yearFirst, yearFreeze, all, allFirst, allFreeze};
}

} // namespace Figures
