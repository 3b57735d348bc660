#include "report/ReportPdfExport.h"

#include "app/App.h"
#include "platform/BusyWork.h"
#include "platform/Dialogs.h"
#include "platform/PDFDocumentWriter.h"
#include "platform/PDFGraphics.h"
#include "platform/PdfLibraries.h"
#include "report/PDFGraphicsWrapper.h"
#include "report/PDFListener.h"
#include "report/ProductTexts.h"
#include "report/ReportShared.h"
#include "report/Window_progress.h"
#include "support/MerFileType.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <atomic>

namespace ReportPdfExport {

namespace {

// The progress sheet of an export, on the window while a document is drawn and written.
class ExportProgress
{
public:
    explicit ExportProgress(QWidget* window)
    {
        m_sheet = Window_progress::Instance();
        m_sheet->SttStatus->setText(QStringLiteral("Gathering information..."));
        m_sheet->ProgBar->setValue(0);
        m_sheet->ShowWithin(window);
        listener.Prog = m_sheet->ProgBar;
        listener.SttStatus = m_sheet->SttStatus;
        m_clock.start();
    }
    ~ExportProgress()
    {
        if (m_sheet && m_sheet->isVisible())
            m_sheet->close();
    }
    // The drawing has come to `done` of `total`; the sheet is repainted now and then.
    void step(int done, int total)
    {
        if (!m_sheet || total <= 0 || m_clock.elapsed() < 50)
            return;
        m_clock.restart();
        show(done, total);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The bar at `done` of `total`, for a drawing that runs while the event loop goes on.
    void show(int done, int total)
    {
        if (m_sheet && total > 0)
            m_sheet->ProgBar->setValue(done * 100 / total);
    }

    PDFListener listener;

private:
    QPointer<Window_progress> m_sheet;
    QElapsedTimer m_clock;
};

// Writes the drawn document to the file with its information and opens it. A failure has been
// shown by the listener (with its reason); no part of the file is left.
void setInformation(PDFGraphics& doc, const QString& title)
{
    doc.Author = ProductTexts::CompanyLine();
    doc.Title = title;
    doc.CreatorApp = QStringLiteral("Merrowin Software");
    doc.ProducerApp = ProductTexts::ProducerText();
}

bool writeDocumentImpl(PDFGraphics& doc, const QString& title, const QString& file, PDFListener& listener)
{
    setInformation(doc, title);
    PDFDocumentWriter writer;
    writer.EmbedFonts = true;
    writer.SourceDocument = &doc;
    if (!writer.WriteToFile(file, &listener))
        return false;
    App::OpenPdf(file);
    return true;
}

// An export runs `work` (drawing, writing and opening the document); one given up as the program
// ends with nobody there has written, opened and told nothing.
bool unlessGivenUp(const std::function<bool()>& work)
{
    try {
        return work();
    } catch (const PDFDocumentGivenUp&) {
        return false;
    }
}

// A document of the page size (points) with margins of 25.
std::unique_ptr<PDFGraphics> newDocument(double width, double height)
{
    auto doc = std::make_unique<PDFGraphics>(width, height);
    doc->MarginBottom = 25;
    doc->MarginLeft = 25;
    doc->MarginRight = 25;
    doc->MarginTop = 25;
    return doc;
}

} // namespace

QString AskFile(QWidget* parent, const QString& suggestedName)
{
    // Nothing to choose a file for when no PDF can be made; the program goes on as it was.
    QString why;
    if (!PdfLibraries::available(&why)) {
        Dialogs::message(PdfLibraries::CannotMakePdf, why, parent, Dialogs::Icon::Stop);
        return QString();
    }
    const MerFileType& type = MerFileType::PDF();
    const QString chosen = Dialogs::getSaveFileName(
        parent, QStringLiteral("Export"), QDir(Dialogs::documentsFolder()).filePath(suggestedName), type.filter());
    if (chosen.isEmpty() || chosen.endsWith(type.Extension(), Qt::CaseInsensitive))
        return chosen;
    const QString file = chosen + type.Extension();
    const QFileInfo info(file);
    if (info.exists() && !Dialogs::question(QLatin1Char('"') + info.fileName() +
                                                QStringLiteral("\" already exists. Do you want to replace it?"),
                                            QStringLiteral("A file with the same name already exists in \"") +
                                                QDir::toNativeSeparators(info.absolutePath()) +
                                                QStringLiteral("\". Replacing it will overwrite its contents."),
                                            QStringLiteral("Export"), parent, QStringLiteral("Replace"),
                                            QStringLiteral("Don't Replace")))
        return QString();
    return file;
}

bool WriteDocument(PDFGraphics& doc, const QString& title, const QString& file, PDFListener& listener)
{
    return writeDocumentImpl(doc, title, file, listener);
}

bool WriteReport(const ReportPrintDiary::Input& input, const QString& file, QWidget* window)
{
    return unlessGivenUp([&] {
        auto doc = newDocument(612, 792);
        ExportProgress progress(window);
        ReportPrintDiary::Input in = input;
        in.progress = [&progress](int done, int total) { progress.step(done, total); };
        ReportPrintDiary::Draw(*doc, in, ReportPrintDiary::Target::Pdf());
        return WriteDocument(*doc, QStringLiteral("Merrowin Report"), file, progress.listener);
    });
}

bool WriteDrawnReport(const QList<Date>& dates, ModController& ctrl, const QString& file, QWidget* window)
{
    return unlessGivenUp([&] {
        PDFGraphicsWrapper wrapper;
        wrapper.Constructor();
        PDFGraphics& doc = *wrapper.g;
        setInformation(doc, QStringLiteral("Merrowin Report"));
        ExportProgress progress(window);
        std::atomic<int> done{0};
        const int total = int(dates.size());
        {
            PDFPageStream stream(doc, file);
            // The days are read, then drawn, on a thread of their own; the pages go to the file as
            // they are finished.
            bool drawn = false;
            BusyWork::runTicking(
                [&] {
                    ReportShared::ReportContent content;
                    if (ReportShared::ReadReport(dates, ctrl, content, QStringLiteral("The report was not exported")))
                        drawn = ReportShared::DrawReport(&wrapper, content, &ctrl, [&done](int d, int) { done = d; });
                },
                [&] { progress.show(done, total); }, 50);
            // Days or modules that could not be read (told) make no file: the stream leaves none.
            if (!drawn || !stream.Finish(&progress.listener))
                return false;
        }
        App::OpenPdf(file);
        return true;
    });
}

bool WritePlan(const PlanDocument::Content& content, const QString& file, QWidget* window, int& styleNu)
{
    return unlessGivenUp([&] {
        auto doc = newDocument(792, 612);
        ExportProgress progress(window);
        PlanDocument::Draw(*doc, content, PlanDocument::Target::Pdf(), Date(), styleNu);
        return WriteDocument(*doc, QStringLiteral("Merrowin Plan"), file, progress.listener);
    });
}

} // namespace ReportPdfExport
