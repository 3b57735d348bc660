#pragma once

#include <QString>

#include "report/PlanDocument.h"
#include "report/ReportPrintDiary.h"

class ModController;
class PDFGraphics;
class PDFListener;
class QWidget;

// The paged diary report and the plan document written as PDF files, with the progress sheet on
// the window (when one is given) while they are drawn and written, and opened once written. A
// file that cannot be written is reported with the reason and leaves nothing behind.
namespace ReportPdfExport {

// Sets the document's information (`title`, the product's author, creator and producer texts),
// writes it with the listener and opens the written file; false when it could not be written.
bool WriteDocument(PDFGraphics& doc, const QString& title, const QString& file, PDFListener& listener);

// The save dialog of a PDF export, opened on the home folder with the suggested name: the path
// chosen, ".pdf" added to a name typed without it. Empty when the dialog is cancelled, or when
// the name with the added ".pdf" is an existing file (which the dialog has not asked about) and
// the user chooses not to replace it. Also empty, after a message saying which package to
// install, when the libraries that make PDF files cannot be loaded.
QString AskFile(QWidget* parent, const QString& suggestedName);

bool WriteReport(const ReportPrintDiary::Input& input, const QString& file, QWidget* window);
// The drawn report of the days with the controller's modules (ReportShared::DrawReport), drawn
// on a thread of its own behind the progress sheet while the windows go on painting, and written
// to the file page by page as it is drawn.
bool WriteDrawnReport(const QList<Date>& dates, ModController& ctrl, const QString& file, QWidget* window);
bool WritePlan(const PlanDocument::Content& content, const QString& file, QWidget* window, int& styleNu);

} // namespace ReportPdfExport
