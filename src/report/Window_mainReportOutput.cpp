// The export and print commands of the report and plan pages: the paged diary report and the
// plan document as PDF files and on paper, and the drawn module report.
#include "app/Window_main.h"

#include "app/App.h"
#include "controls/SubToolbar.h"
#include "controls/TextAreaUndoable.h"
#include "controls/Window_DateRange.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "modules/ModController.h"
#include "platform/BusyWork.h"
#include "platform/Dialogs.h"
#include "platform/PDFDocumentWriter.h"
#include "platform/PDFGraphics.h"
#include "platform/PrinterSetup.h"
#include "platform/Printing.h"
#include "record/MerDate.h"
#include "report/GraphicsWrapper.h"
#include "report/PDFGraphicsWrapper.h"
#include "report/PDFListener.h"
#include "report/PlanDocument.h"
#include "report/PrintPasses.h"
#include "report/ProductTexts.h"
#include "report/ReportPdfExport.h"
#include "report/ReportPrintDiary.h"
#include "report/ReportShared.h"
#include "report/Window_progress.h"
#include "support/GlobalFunctions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QUrl>
#include <algorithm>

namespace {

// clang-format off
const QString kPlanNotWide = QStringLiteral("The page that you set was not wide enough (recommend landscape A4 or US Letter) or the margins were too large. Do you still want to print it using the current settings?");
const QString kReportNotWide = QStringLiteral("The page that you set was not wide enough (recommend A4 or US Letter) or the margins were too large. Do you still want to print it using the current settings?");
// clang-format on
const QString& kPrintError = PrintPasses::PrintError;
const QString kNoDataInRange = QStringLiteral("There is no data stored in the date range that you set.");

constexpr int kReportPage = 2;
constexpr int kPlanPage = 4;

// The save dialog of a PDF export within the main window; the chosen path or empty text.
QString askPdfFile(QWidget* window, const QString& suggested)
{
    App::ActiveChangeException = true;
    const QString file = ReportPdfExport::AskFile(window, suggested);
    App::ActiveChangeException = false;
    return file;
}

QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

bool Window_main::PlanReadForOutput()
{
    // A plan that could not be read is read again; while it cannot be, its empty areas are no plan
    // to print or export (the load has told why).
    if (PlanLoadFailed)
        PlanStrLoad();
    return !PlanLoadFailed;
}

void Window_main::MerExport()
{
    if (SubBar && SubBar->Mode() == kReportPage && GlobalFunctions::TurnOnModule) {
        BeginDrawReport(true);
        return;
    }
    const int page = MerPanel ? MerPanel->currentIndex() : -1;
    if (page != kReportPage && page != kPlanPage)
        return;
    if (page == kPlanPage && !PlanReadForOutput())
        return;
    // The report's titles are the settings' and the core titles: never a replaced diary's.
    if (page == kReportPage && ((GlobalFunctions::db && !GlobalFunctions::db->EnsureShownRead(
                                                            QStringLiteral("The report was not exported"))) ||
                                !ReportReadForOutput(QStringLiteral("The report was not exported"))))
        return;
    const QString file = askPdfFile(this, page == kReportPage ? QStringLiteral("MerrowinReport.pdf")
                                                              : QStringLiteral("MerrowinPlan.pdf"));
    if (file.isEmpty())
        return;
    try {
        if (page == kReportPage)
            ReportExport(file);
        else
            ReportExportPlan(file);
    } catch (const std::exception& e) {
        Dialogs::message(errorText(e));
    }
}

void Window_main::MerPrint()
{
    if (SubBar && SubBar->Mode() == kReportPage && GlobalFunctions::TurnOnModule) {
        BeginDrawReport(false);
        return;
    }
    try {
        const int page = MerPanel ? MerPanel->currentIndex() : -1;
        if (page == kPlanPage && !PlanReadForOutput())
            return;
        if (page == kReportPage && ((GlobalFunctions::db && !GlobalFunctions::db->EnsureShownRead(
                                                                QStringLiteral("The report was not printed"))) ||
                                    !ReportReadForOutput(QStringLiteral("The report was not printed"))))
            return;
        PrinterSetup setup;
        std::optional<bool> landscape;
        double minWidth = 0;
        QString widthQuestion;
        if (page == kPlanPage) {
            landscape = true;
            minWidth = 700;
            widthQuestion = kPlanNotWide;
        } else if (page == kReportPage) {
            landscape = false;
            minWidth = 450;
            widthQuestion = kReportNotWide;
        }
        if (!PrintPasses::PageSetup(setup, PageSetup, landscape, minWidth, widthQuestion))
            return;
        const int copies = setup.ShowPrinterDialog(nullptr);
        if (copies <= 0)
            return;
        PrintPasses::Copies(setup, copies, [this, page](const std::shared_ptr<PrinterGraphics>& g) {
            if (page == kReportPage)
                ReportPrint(*g);
            else if (page == kPlanPage)
                ReportPrintPlan(*g);
            return true;
        });
    } catch (const std::exception&) {
        Dialogs::message(kPrintError);
    }
}

namespace {

// The days of the report page with its range, dated now; its days are all read
// (ReportReadForOutput).
ReportPrintDiary::Input reportInput(const Window_main& w)
{
    ReportPrintDiary::Input input;
    Q_ASSERT(w.ReportRead && w.merDRead >= w.merD.size());
    input.days = w.merD;
    input.rangeStart = w.reportDateStart;
    input.rangeEnd = w.reportDateEnd;
    input.stamp = Date();
    input.titles = ReportPrintDiary::Titles::fromDiary();
    return input;
}

} // namespace

void Window_main::ReportExport(const QString& file)
{
    ReportPdfExport::WriteReport(reportInput(*this), file, this);
}

void Window_main::ReportPrint(Graphics& g)
{
    ReportPrintDiary::Draw(g, reportInput(*this), ReportPrintDiary::Target::Paper());
}

namespace {

// The plan page as it stands, unsaved edits included.
PlanDocument::Content planContent(const Window_main& w)
{
    const auto text = [](const QLabel* label) { return label ? label->text() : QString(); };
    const auto area = [](const TextAreaUndoable* edit) { return edit ? edit->toPlainText() : QString(); };
    PlanDocument::Content c;
    c.description = text(w.PlanPage().SttDescPlan);
    c.titles[0] = text(w.PlanPage().SttStayWellPlan);
    c.titles[1] = text(w.PlanPage().SttTiggersPlan);
    c.titles[2] = text(w.PlanPage().StSymPlan);
    c.titles[3] = QStringLiteral("Signs That I Need Help");
    c.titles[4] = QStringLiteral("Getting Help");
    c.guidance[0] = text(w.PlanPage().StaticText26);
    c.guidance[1] = text(w.PlanPage().StaticText24);
    c.guidance[2] = text(w.PlanPage().StaticText25);
    c.guidance[3] = text(w.PlanPage().StaticText36);
    c.guidance[4] = text(w.PlanPage().StaticText37);
    c.texts[0] = area(w.PlanPage().EditField5);
    c.texts[1] = area(w.PlanPage().EditField3);
    c.texts[2] = area(w.PlanPage().EditField4);
    c.texts[3] = area(w.PlanPage().EditField6);
    c.texts[4] = area(w.PlanPage().EditField7);
    return c;
}

} // namespace

void Window_main::ReportExportPlan(const QString& file)
{
    ReportPdfExport::WritePlan(planContent(*this), file, this, styleNu);
}

void Window_main::ReportPrintPlan(Graphics& g)
{
    PlanDocument::Draw(g, planContent(*this), PlanDocument::Target::Paper(), Date(), styleNu);
}

void Window_main::BeginDrawReport(bool asPDF)
{
    if (!GlobalFunctions::TurnOnModule)
        return;
    try {
        // The report's titles and days are the settings': never a replaced diary's.
        if (GlobalFunctions::db &&
            !GlobalFunctions::db->EnsureShownRead(asPDF ? QStringLiteral("The report was not exported")
                                                        : QStringLiteral("The report was not printed")))
            return;
        // The setting's number of recorded days up to the shown day, or as many as there are. A
        // diary that cannot be opened says why, and is not taken for a diary without data.
        const QString place = QStringLiteral("Window_main.BeginDrawReport");
        bool connected = false;
        const int n =
            GlobalFunctions::db && GlobalFunctions::db->Setting ? GlobalFunctions::db->Setting->reportdefaultday : 7;
        const QList<Date> recorded =
            MerDate::RecordedDays(QStringLiteral("DatMerrowin <= ?"), {GlobalFunctions::SQLDateStr(d)},
                                  MerDate::Order::Descending, std::max(n, 1), {.connected = &connected}, place);
        if (!connected)
            return;
        if (recorded.isEmpty()) {
            Dialogs::message(QStringLiteral("Please fill some data first."));
            return;
        }
        std::optional<Date> start = recorded.last();
        std::optional<Date> end = d;
        const bool confirmed = asPDF
                                   ? Window_DateRange::ShowDialog(
                                         start, end, false, QStringLiteral("Export"), QStringLiteral("Export PDF"),
                                         QStringLiteral("Click Export to generate a PDF for the following date range:"))
                                   : Window_DateRange::ShowDialog(
                                         start, end, false, QStringLiteral("Print"), QStringLiteral("Print Report"),
                                         QStringLiteral("Click Print to print data for the following date range:"));
        if (!confirmed || !start || !end)
            return;
        // The recorded days of the chosen range, oldest first.
        const QList<Date> dates =
            MerDate::RecordedDays(QStringLiteral("DatMerrowin >= ? AND DatMerrowin <= ?"),
                                  {GlobalFunctions::SQLDateStr(*start), GlobalFunctions::SQLDateStr(*end)},
                                  MerDate::Order::Ascending, -1, {.connected = &connected}, place);
        if (!connected)
            return;
        if (dates.isEmpty()) {
            Dialogs::message(kNoDataInRange);
            return;
        }
        if (asPDF)
            SetForPDF(dates);
        else
            SetForPrinting(dates);
    } catch (const std::exception&) {
        Dialogs::message(kPrintError);
    }
}

void Window_main::SetForPDF(const QList<Date>& dates)
{
    const QString file = askPdfFile(this, QStringLiteral("MerrowinReport.pdf"));
    if (file.isEmpty())
        return;
    ReportPdfExport::WriteDrawnReport(dates, *ModCtrl, file, this);
}

void Window_main::SetForPrinting(const QList<Date>& dates)
{
    PrinterSetup setup;
    const bool reportShown = MerPanel && MerPanel->currentIndex() == kReportPage;
    if (!PrintPasses::PageSetup(setup, PageSetup, false, 450, reportShown ? kReportNotWide : QString()))
        return;
    const int copies = setup.ShowPrinterDialog(nullptr);
    if (copies <= 0 || dates.isEmpty())
        return;
    // The days and their modules are all read before the job begins, behind the busy window: a
    // day or a module that could not be read (told once) starts no job, which would print the
    // pages drawn before it.
    ReportShared::ReportContent content;
    bool read = false;
    BusyWork::run(
        QStringLiteral("Merrowin is preparing the report."),
        [&] {
            read = ReportShared::ReadReport(dates, *ModCtrl, content, QStringLiteral("The report was not printed"));
        },
        this);
    if (!read)
        return;
    PrintPasses::Copies(setup, copies, [this, &content](const std::shared_ptr<PrinterGraphics>& page) {
        GraphicsWrapper wrapper;
        wrapper.g = page;
        return ReportShared::DrawReport(&wrapper, content, ModCtrl.get());
    });
}
