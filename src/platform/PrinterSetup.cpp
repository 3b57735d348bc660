/*
 * Wraps one high-resolution QPrinter and passes the setup text and both dialogs on to Printing, so
 * all changes land in that printer's page layout. Orientation and printable size are read back
 * from it on each call.
 */
#include "platform/PrinterSetup.h"

#include "platform/Printing.h"

#include <QPrinter>

#include <algorithm>

PrinterSetup::PrinterSetup() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

// Defined here because the header only declares QPrinter, and unique_ptr needs the full type to
// delete it.
PrinterSetup::~PrinterSetup() = default;

QString PrinterSetup::SetupString() const
{
    return Printing::PageSetupString(*m_printer);
}

bool PrinterSetup::setSetupString(const QString& text)
{
    return Printing::ApplyPageSetupString(*m_printer, text);
}

void PrinterSetup::setLandscape(bool landscape)
{
    m_printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool PrinterSetup::Landscape() const
{
    return m_printer->pageLayout().orientation() == QPageLayout::Landscape;
}

double PrinterSetup::AvailableWidth() const
{
    return m_printer->pageLayout().paintRect(QPageLayout::Point).width();
}

double PrinterSetup::AvailableHeight() const
{
    return m_printer->pageLayout().paintRect(QPageLayout::Point).height();
}

bool PrinterSetup::ShowPageSetupDialog(QWidget* parent)
{
    return Printing::ShowPageSetup(*m_printer, parent);
}

int PrinterSetup::ShowPrinterDialog(QWidget* parent)
{
    // At least 1 once confirmed, so 0 can only mean cancelled.
    return Printing::ShowPrintDialog(*m_printer, parent) ? std::max(1, m_printer->copyCount()) : 0;
}
