#pragma once

#include <QString>
#include <memory>

class QPrinter;
class QWidget;

// A printer with its setup kept in the text form of Printing::PageSetupString, and the page
// setup and printer dialogs of Printing (through the dialog service, so a test answers them).
class PrinterSetup
{
public:
    PrinterSetup();
    ~PrinterSetup();
    PrinterSetup(const PrinterSetup&) = delete;
    PrinterSetup& operator=(const PrinterSetup&) = delete;

    // The text form; loading a text that is not one keeps the setup as it was and gives false.
    QString SetupString() const;
    bool setSetupString(const QString& text);

    void setLandscape(bool landscape);
    bool Landscape() const;

    // The printable area inside the margins, in points.
    double AvailableWidth() const;
    double AvailableHeight() const;

    // The page setup dialog; false when cancelled.
    bool ShowPageSetupDialog(QWidget* parent);
    // The printer dialog; the number of copies chosen, 0 when cancelled.
    int ShowPrinterDialog(QWidget* parent);

    QPrinter& printer() { return *m_printer; }

private:
    std::unique_ptr<QPrinter> m_printer;
};
