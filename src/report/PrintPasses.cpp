#include "report/PrintPasses.h"

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/PrinterSetup.h"
#include "platform/Printing.h"

#include <QPrinter>

namespace PrintPasses {

const QString PrintError = QStringLiteral("An error occured when printing.");

namespace {

// clang-format off
const QString kNotHigh = QStringLiteral("The page you set was not high enough (recommend landscape A4 or US Letter) or the margins were too large. Do you still want to print it using the current setting?");
// clang-format on

// A size question: Yes and No, No the default. True for Yes.
bool stillPrint(const QString& question)
{
    Dialogs::MessageBox box;
    box.title = QStringLiteral("Merrowin");
    box.message = question;
    box.icon = Dialogs::Icon::Question;
    box.actionCaption = QStringLiteral("No");
    box.alternateCaption = QStringLiteral("Yes");
    box.escapeButton = Dialogs::Button::Action;
    return Dialogs::showMessageBox(box) == Dialogs::Button::Alternate;
}

} // namespace

bool PageSetup(PrinterSetup& setup, QString& stored, std::optional<bool> landscape, double minWidth,
               const QString& widthQuestion)
{
    for (;;) {
        if (!stored.isEmpty())
            setup.setSetupString(stored);
        if (landscape)
            setup.setLandscape(*landscape);
        if (!setup.ShowPageSetupDialog(nullptr))
            return false;
        stored = setup.SetupString();
        bool no = false;
        if (!widthQuestion.isEmpty() && setup.AvailableWidth() < minWidth)
            no = !stillPrint(widthQuestion);
        if (setup.AvailableHeight() < 450 && !no)
            no = !stillPrint(kNotHigh);
        if (!no)
            return true;
    }
}

void Copies(PrinterSetup& setup, int copies, const std::function<bool(const std::shared_ptr<PrinterGraphics>&)>& draw)
{
    QPrinter& printer = setup.printer();
    // The copies are drawn here, so the printer must not repeat them.
    printer.setCopyCount(1);
    auto page = std::make_shared<PrinterGraphics>(printer);
    if (!page->begin())
        throw RuntimeException(PrintError);
    // A copy that could not be drawn has told why; the next copy is drawn all the same, on a page
    // of its own once a copy is on the sheet.
    bool drawn = false;
    for (int copy = 0; copy < copies; ++copy) {
        page->GiveUpAtTheEnd();
        if (drawn)
            page->NextPage();
        drawn = draw(page) || drawn;
    }
    page->EndJob();
}

} // namespace PrintPasses
