#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class PrinterGraphics;
class PrinterSetup;

// The steps every printed document of the program takes: the page set-up with its size
// questions, then the copies drawn one after the other on one job.
namespace PrintPasses {

// The page set-up passes of a print: from the stored set-up, in the orientation given (none:
// as it is), until the user keeps a page that passes the size checks or answers Yes to them.
// A page narrower than `minWidth` asks `widthQuestion` (no question when it is empty); a page
// lower than 450 points asks the height question. Every confirmed set-up is stored back.
// False when the user cancelled.
bool PageSetup(PrinterSetup& setup, QString& stored, std::optional<bool> landscape, double minWidth,
               const QString& widthQuestion);

// Prints `copies` whole copies of what `draw` draws, each from a sheet of its own; `draw`
// returns false for a copy it could not draw (and has told why), and the next copy is drawn
// all the same. A printer that cannot start throws the print error text.
void Copies(PrinterSetup& setup, int copies, const std::function<bool(const std::shared_ptr<PrinterGraphics>&)>& draw);

// "An error occured when printing."
extern const QString PrintError;

} // namespace PrintPasses
