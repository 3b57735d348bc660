#pragma once

#include "Figure.h"
#include "Workspace.h"

#include <QList>
#include <QString>
#include <stdexcept>

// What every figure needs: the folders, the programs, how often to measure.
struct BenchContext
{
    const Workspace& workspace;
    QString programFolder; // holds Merrowin and EmptyQtProgram
    int runs = 1;
    QString diaryTitle; // the measured diary in a figure's title, such as "7,300-day diary"
};

// A measurement that could not be taken; the benchmark stops with its message.
class BenchFailure : public std::runtime_error
{
public:
    explicit BenchFailure(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Every figure is measured `runs` times after one untimed warm-up, and its baseline in the
// same rounds, one after the other, so that the machine's load weighs on both alike.
namespace Figures {

// Start-up of Merrowin to its main window shown, on the empty diary and on the measured one,
// against an empty Qt program linked against the same Qt libraries; and the program's peak
// resident memory in that start-up, against the empty program's.
QList<Figure> Startup(const BenchContext& context);

// The same start-ups on a virtual X server of the benchmark's own (Xvfb), where the windows are
// really painted, against the empty Qt program on that server; nothing when Xvfb is missing.
QList<Figure> StartupOnX11(const BenchContext& context);

// The program's backup copy of the diary, against cp followed by sync of the same file.
QList<Figure> Backup(const BenchContext& context);

// Switching days on the record page: the save of an edited day plus the load of the next,
// without and with the backup copy, and the peak resident memory after a switch.
QList<Figure> DaySwitch(const BenchContext& context);

// The Isolate search for DiaryGenerator::IsolateCriteria() through the program's search,
// against the sqlite3 tool running the same SQL on the same file (SqliteTool::run).
QList<Figure> Isolate(const BenchContext& context);

// The charts window's All Data view: its chart files written for every recorded day.
QList<Figure> AllDataCharts(const BenchContext& context);
// The charts window's All Data view chosen until its charts are drawn, with the longest freeze.
QList<Figure> AllDataWindow(const BenchContext& context);
// A year's HTML report of the report page (FiguresHtmlReport.cpp).
QList<Figure> HtmlReport(const BenchContext& context);
// A year and the whole diary on the report page, from the command until the page is shown, with
// the longest freeze (FiguresReportPage.cpp).
QList<Figure> ReportPage(const BenchContext& context);
// A year's report PDF (FiguresReportPdf.cpp).
Figure ReportPdf(const BenchContext& context);
// The charts PDF of the diary's last year, progress shown (FiguresChartsPdf.cpp).
Figure ChartsPdf(const BenchContext& context);
// The charts PDF of the whole diary from the charts window, with its peak memory and longest
// freeze (FiguresChartsPdf.cpp).
QList<Figure> ChartsPdfAll(const BenchContext& context);
// The drawn module report PDF of a year and of the whole diary, with the longest freeze
// (FiguresModuleReport.cpp).
QList<Figure> ModuleReport(const BenchContext& context);
// The sync wizard's upload and download of the whole diary against the stand-in online service
// and the longest pause of the window meanwhile (FiguresSync.cpp).
QList<Figure> Sync(const BenchContext& context);

// The Modules page of a day with the generated modules, built without drawing, and a key in an
// 8,000-character cell of a grid (FiguresModulesPage.cpp).
QList<Figure> ModulesPage(const BenchContext& context);
// The step to the next day on the Modules page with a cell typed into each grid: the save and
// the next day's grids, without and with the backup copy, and with a RecordShow macro in each
// module (FiguresModulesDaySwitch.cpp).
QList<Figure> ModulesDaySwitch(const BenchContext& context);

// Module macros: the syntax check of the prelude and a 200-line macro, and a typical macro's
// RecordShow for 100 report rows (FiguresMacros.cpp).
QList<Figure> Macros(const BenchContext& context);

} // namespace Figures
