/*
 * Prints through QPrinter into PDF files and reads them back, so no real printer is needed.
 * PrinterGraphics draws on the printer, NextPage begins another page and EndJob closes the job,
 * which leaves no file if a page was refused on the way. The other tests carry a page layout
 * through a string and answer the page setup and print dialogs from the fixture's queue.
 */
#include <QDir>
#include <QFileInfo>
#include <QPrinter>

#include "MerTest.h"
#include "PdfTools.h"
#include "platform/Printing.h"
#include "platform/UnattendedEnd.h"

class PrintingTest : public MerTest
{
};

// The printer surface paints in points from the printable area's corner; a print to a PDF
// file through QPrinter reads back page by page.
TEST_F(PrintingTest, PrintsPagesInPoints)
{
    const QString file = QDir(home()).filePath("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36),
                                      QPageLayout::Point));
    {
        PrinterGraphics g(printer);
        // Letter is 612 by 792 points; 36 off each side leaves 540 by 720, whatever the printer's
        // resolution.
        EXPECT_EQ(g.Width(), 540);
        EXPECT_EQ(g.Height(), 720);
        g.TextFont = QStringLiteral("Arial");
        g.TextSize = 9;
        EXPECT_NEAR(g.StringWidth(QStringLiteral("Page 1")), 28.5, 0.5); // Liberation Sans, as Arial
        g.PenWidth = 0;
        g.DrawLine(0, 20, 540, 20);
        g.DrawString(QStringLiteral("First printed page"), 0, 40);
        g.NextPage();
        g.DrawString(QStringLiteral("Second printed page wraps at a narrow width"), 0, 40, 80);
        g.EndJob();
    }
    EXPECT_EQ(PdfTools::info(file).value("Pages"), "2");
    EXPECT_TRUE(PdfTools::text(file, 1).contains("First printed page"));
    const QString second = PdfTools::text(file, 2);
    EXPECT_TRUE(second.contains("Second")) << second.toStdString();
    // At 9 points these two words fit within the width of 80 and share a line, so they read back
    // together; the whole sentence would not.
    EXPECT_TRUE(second.contains("narrow width"));
}

TEST_F(PrintingTest, PageSetupStringKeepsTheLayout)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Four different margins, so that two sides swapped in the string would show.
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 20, 30, 40), QPageLayout::Point));
    const QString text = Printing::PageSetupString(printer);

    QPrinter other;
    other.setOutputFormat(QPrinter::PdfFormat);
    ASSERT_TRUE(Printing::ApplyPageSetupString(other, text));
    EXPECT_EQ(other.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(other.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(other.pageLayout().margins(QPageLayout::Point), QMarginsF(10, 20, 30, 40));

    EXPECT_FALSE(Printing::ApplyPageSetupString(other, QStringLiteral("garbage")));
    // A refused string leaves the printer as it was, with the layout applied above.
    EXPECT_EQ(other.pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(PrintingTest, DialogsGoThroughTheDialogService)
{
    QPrinter printer;
    // Answers are used in the order added: true for the page setup, false for the print dialog.
    dialogs.add(true);
    dialogs.add(false);
    EXPECT_TRUE(Printing::ShowPageSetup(printer, nullptr));
    EXPECT_FALSE(Printing::ShowPrintDialog(printer, nullptr));
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].kind, "page-setup");
    EXPECT_EQ(dialogs.shown[1].kind, "print");
}

// Asked to end with nobody there while a print is drawn (the signal's handler marks it): the next
// page is refused and the job cancelled: a print to a file leaves none.
TEST_F(PrintingTest, AtAnUnattendedEndThePrintIsGivenUpAndAPrintToAFileLeavesNone)
{
    const QString file = QDir(home()).filePath("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    {
        PrinterGraphics g(printer);
        g.DrawString(QStringLiteral("First printed page"), 0, 40);
        g.NextPage();
        g.DrawString(QStringLiteral("Second printed page"), 0, 40);
        UnattendedEnd::armLastResort();
        EXPECT_THROW(g.NextPage(), PrintGivenUp);
        // The refusal lasts as long as the mark is set, not just for one call.
        EXPECT_THROW(g.GiveUpAtTheEnd(), PrintGivenUp);
        UnattendedEnd::reset();
        // The mark is cleared by now, yet ending the job must not bring the cancelled print back.
        g.EndJob();
    }
    EXPECT_FALSE(QFileInfo::exists(file));
}
