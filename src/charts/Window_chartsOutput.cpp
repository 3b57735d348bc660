// The charts window's output: the chart-file writers, and print, export, report and close.
#include "charts/Window_charts.h"

#include "app/Window_main.h"
#include "charts/ChartPageWriter.h"
#include "charts/ChartsShared.h"
#include "charts/ChartsWebView.h"
#include "charts/PrintPdfShared.h"
#include "controls/GlobalFunctionsCalendar.h"
#include "platform/BusyWork.h"
#include "platform/Dialogs.h"
#include "platform/PrinterSetup.h"
#include "platform/Printing.h"
#include "report/GraphicsWrapper.h"
#include "report/PrintPasses.h"
#include "report/ReportPdfExport.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRandomGenerator>
#include <QToolButton>

namespace {

const QString kPreparing = QStringLiteral("Merrowin is preparing the charts.");

// clang-format off
const QString kNotWideEnough = QStringLiteral("The page that you set was not wide enough (recommend landscape A4 or US Letter) or the margins were too large. Do you still want to print it using the current settings?");
// clang-format on

} // namespace

void Window_charts::LoadChartsWithItems()
{
    writeCharts(Writer::DayTable);
}

void Window_charts::LoadChartsOnly()
{
    // The busy cursor while the overview is built, whichever way the build ends.
    setCursor(Qt::WaitCursor);
    writeCharts(Writer::Overview);
    unsetCursor();
}

void Window_charts::LoadChartsFreeMode()
{
    writeCharts(Writer::FreeRange);
}

void Window_charts::writeCharts(Writer writer)
{
    ChartsShared::WaitForInstall();
    const QString folder = GlobalFunctions::SupportFolder() + QStringLiteral("/Charts");
    if (!QFileInfo(folder).isDir()) {
        Dialogs::message(QStringLiteral("Some supporting file lost, please reinstall."));
        return;
    }
    // The days are read, and the page files written, off the event loop: years of days take a
    // moment, and the window goes on drawing meanwhile. The overviews draw the core values alone.
    // A diary that cannot be read is told once, and is no range without data: the charts on show
    // stay, with their own view, range and texts.
    bool connected = true;
    const auto readRows = [&] {
        QList<ChartData> rows;
        const SqlHelpers::Reach reading{.connected = &connected};
        BusyWork::run(
            kPreparing,
            [&] {
                rows = writer == Writer::Overview ? ChartsShared::GetValuesForCharts(StartDate, EndDate, reading)
                                                  : ChartsShared::GetDataForCharts(StartDate, EndDate, reading);
            },
            this);
        return rows;
    };
    const auto unread = [&] {
        m_unread = true;
        putBackShown();
    };
    QList<ChartData> rows = readRows();
    if (!connected)
        return unread();
    if (rows.isEmpty()) {
        Dialogs::message(QStringLiteral("No data in the range you set can be found."));
        EndDate = Date();
        showEnd();
        BbtEnd->setText(EndDate.LongDate());
        if (!readRange([this] { InitStartDate(); }))
            return;
        rows = readRows();
        if (!connected)
            return unread();
        if (rows.isEmpty())
            return;
    }
    for (const QString& name : ChartPageFiles::Names()) {
        const QString file = folder + QLatin1Char('/') + name;
        if (QFileInfo(file).isFile())
            QFile::remove(file);
    }
    if (writer == Writer::FreeRange) {
        KestrinShared::ParseDateExt(rows.last().SQLData, EndDate, QStringLiteral("-"));
        showEnd();
    }

    const ChartTitles titles = ChartTitles::FromDatabase();
    BusyWork::run(
        kPreparing,
        [&] {
            ChartPageFiles files;
            switch (writer) {
            case Writer::DayTable:
                files = ChartPageWriter::DayTableFiles(rows, StartDate, EndDate, titles, *QRandomGenerator::global());
                break;
            case Writer::Overview:
                files = ChartPageWriter::OverviewFiles(rows, StartDate, EndDate, titles);
                break;
            case Writer::FreeRange:
                files = ChartPageWriter::FreeRangeFiles(rows, titles, *QRandomGenerator::global());
                break;
            }
            files.WriteTo(folder);
        },
        this);
    ChartsViewer->loadChartPage(folder + QStringLiteral("/popcharts.html"));
    if (writer == Writer::FreeRange)
        SttStatus->setText(QString::number(rows.size()) + QStringLiteral(" days (up to ") +
                           QString::number(MostDaysShowed) + QStringLiteral(" days can be shown)"));
    keepShown();
}

void Window_charts::BtnPrint_Action()
{
    // Everything the pages show is read before anything is asked or printed: a diary that could
    // not be read prints nothing.
    PrintPdfShared::ChartsContent content;
    if (!PrintPdfShared::ReadCharts(EndDate, StartDate, content, QStringLiteral("The charts were not printed"), this))
        return;
    Window_main* main = Window_main::existing();
    QString stored = main ? main->PageSetup : QString();
    PrinterSetup setup;
    const bool kept = PrintPasses::PageSetup(setup, stored, true, 700, kNotWideEnough);
    if (main && !stored.isEmpty())
        main->PageSetup = stored;
    if (!kept)
        return;
    const int copies = setup.ShowPrinterDialog(nullptr);
    if (copies <= 0)
        return;
    try {
        // Years of days take a while to draw: the pages are drawn off the event loop, behind the
        // busy window.
        BusyWork::run(
            kPreparing,
            [&] {
                PrintPasses::Copies(setup, copies, [&content](const std::shared_ptr<PrinterGraphics>& page) {
                    GraphicsWrapper surface;
                    surface.g = page;
                    return PrintPdfShared::PrintFlashCharts(surface, content);
                });
            },
            this);
    } catch (const std::exception&) {
        Dialogs::message(PrintPasses::PrintError);
    }
}

void Window_charts::BtnExport_Action()
{
    const QString file = ReportPdfExport::AskFile(this, QStringLiteral("MerrowinCharts.pdf"));
    if (file.isEmpty())
        return;
    setCursor(Qt::WaitCursor);
    PrintPdfShared::ExportFlashChartsWithProgress(this, EndDate, file, StartDate);
    unsetCursor();
}

void Window_charts::BtnReport_Action()
{
    Window_main* main = Window_main::existing();
    if (!main)
        return;
    main->show();
    main->raise();
    main->activateWindow();
    GlobalFunctions::CloseCalendarWindow();
    main->ShowReport(StartDate, EndDate);
}

void Window_charts::BtnClose_Action()
{
    close();
}
