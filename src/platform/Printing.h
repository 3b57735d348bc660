#pragma once

#include <QString>

#include "platform/PainterGraphics.h"

class QPrinter;
class QWidget;

// The drawing context of a print job: a QPrinter painted in points (72 units an inch) from
// the top-left corner of the printable area, Width and Height that area's size in points,
// pen width 0 a hairline. Painting starts with the first drawing call and the job ends with
// EndJob or the object.
class PrinterGraphics : public PainterGraphics
{
public:
    explicit PrinterGraphics(QPrinter& printer);
    ~PrinterGraphics() override;

    // Finishes the job (sends it to the printer or writes the file).
    void EndJob();

private:
    QPrinter& m_printer;
};

namespace Printing {

// The printer's name and page layout as one line of text, and back. Applying a text that does
// not parse changes nothing and gives false.
QString PageSetupString(const QPrinter& printer);
bool ApplyPageSetupString(QPrinter& printer, const QString& text);

// The page set-up and printer dialogs, through the dialog service (kinds "page-setup" and
// "print"); true when the user confirmed. Under a test answerer the queued answer decides
// (true for a true or non-zero answer) and the printer is left as the test set it; a map
// answer confirms with the choices it holds: "file" prints to that PDF file, "copies" sets the
// number of copies.
bool ShowPageSetup(QPrinter& printer, QWidget* parent);
bool ShowPrintDialog(QPrinter& printer, QWidget* parent);

} // namespace Printing
