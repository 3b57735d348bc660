#pragma once

#include <QString>

#include "platform/Errors.h"
#include "platform/PainterGraphics.h"

class QPrinter;
class QWidget;

// A print given up as the program ends with nobody there: nothing of it is printed.
class PrintGivenUp : public RuntimeException
{
public:
    PrintGivenUp() : RuntimeException(QStringLiteral("The program is ending: the print was given up.")) {}
};

// The drawing context of a print job: a QPrinter painted in points (72 units an inch) from
// the top-left corner of the printable area, Width and Height that area's size in points,
// pen width 0 a hairline. Painting starts with the first drawing call and the job ends with
// EndJob or the object. Once the program is asked to end with nobody there, the next page is
// refused and the job cancelled (a print to a file leaves none).
class PrinterGraphics : public PainterGraphics
{
public:
    explicit PrinterGraphics(QPrinter& printer);
    ~PrinterGraphics() override;

    // Finishes the job (sends it to the printer or writes the file).
    void EndJob();
    // Once the program is asked to end with nobody there: cancels the job and throws PrintGivenUp.
    // Each new page asks it too.
    void GiveUpAtTheEnd();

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
