#include "PdfTools.h"
#include "ReadFault.h"
#include "record/RecordFixture.h"

#include "app/MenuBar_main.h"
#include "app/ToolbarDelegate.h"
#include "controls/OKCancelControl.h"
#include "controls/TextAreaUndoable.h"
#include "controls/Window_DateRange.h"
#include "modules/ModController.h"
#include "modules/ModOutput.h"
#include "platform/PDFDocumentWriter.h"
#include "platform/PDFGraphics.h"
#include "platform/PdfLibraries.h"
#include "platform/Printing.h"
#include "record/MerDate.h"
#include "report/PDFGraphicsWrapper.h"
#include "report/PDFListener.h"
#include "report/ReportShared.h"
#include "report/Window_progress.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QToolBar>
#include <QUrl>
#include <atomic>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// The main window on a diary of a few days, with its File menu's export and print commands.
class ReportOutputTest : public RecordTest
{
protected:
    void SetUp() override
    {
        RecordTest::SetUp();
        m_openUrl = App::OpenUrl;
        App::OpenUrl = [this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        };
    }
    void TearDown() override
    {
        App::OpenUrl = m_openUrl;
        RecordTest::TearDown();
    }
    // The report page showing the recorded days of January 2026.
    void openOnReport(int days)
    {
        for (int i = 1; i <= days; ++i)
            addDay(QString("2026-01-%1").arg(i, 2, 10, QLatin1Char('0')), i % 10 + 1,
                   QString("Notes of day %1 & <more>, \"quoted\" and Ünïcode.").arg(i));
        open();
        command("ViewReport");
        ASSERT_EQ(window->MerPanel->currentIndex(), 2);
        // The days the report page holds.
        window->merD = {MerDate()};
        for (int i = 1; i <= days; ++i) {
            MerDate m;
            m.LoadDateForDay(day(QString("2026-01-%1").arg(i, 2, 10, QLatin1Char('0'))));
            window->merD.append(m);
        }
        window->reportDateStart = day("2026-01-01");
        window->reportDateEnd = day(QString("2026-01-%1").arg(days, 2, 10, QLatin1Char('0')));
    }
    static Date day(const QString& text)
    {
        Date d;
        d.setSQLDate(text);
        return d;
    }
    static void command(const char* name)
    {
        MenuBar_main::instance()->enableMenuItems();
        QAction* item = MenuBar_main::instance()->item(QLatin1String(name));
        ASSERT_TRUE(item && item->isEnabled()) << name;
        item->trigger();
    }
    QStringList shownMessages() const
    {
        QStringList out;
        for (const Dialogs::Shown& s : dialogs.shown)
            if (s.kind == "message")
                out << s.message;
        return out;
    }
    QString out(const QString& name) const { return home() + "/" + name; }

    QStringList opened;

private:
    std::function<bool(const QUrl&)> m_openUrl;
};

} // namespace

TEST_F(ReportOutputTest, ExportPdfWritesTheReportPageAndOpensIt)
{
    openOnReport(20);
    dialogs.add(out("Report.pdf"));
    command("FileExport");
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_EQ(dialogs.shown.first().kind, "save-file");
    EXPECT_EQ(dialogs.shown.first().title, "Export");
    EXPECT_EQ(opened, QStringList{out("Report.pdf")});
    const auto info = PdfTools::info(out("Report.pdf"));
    EXPECT_EQ(info.value("Title"), "Merrowin Report");
    EXPECT_EQ(info.value("Creator"), "Merrowin Software");
    EXPECT_TRUE(info.value("Page size").startsWith("612 x 792")) << info.value("Page size").toStdString();
    const int pages = info.value("Pages").toInt();
    EXPECT_GE(pages, 2);
    const QString text = PdfTools::text(out("Report.pdf"));
    EXPECT_TRUE(text.contains("Diary Records from 2026-01-01 to 2026-01-20"));
    EXPECT_TRUE(text.contains("Generated: " + Date().SQLDate()));
    EXPECT_TRUE(text.contains("Notes of day 20 & <more>, \"quoted\" and Ünïcode."));
    EXPECT_TRUE(text.contains(QString("Page %1").arg(pages)));
    EXPECT_TRUE(shownMessages().isEmpty()) << shownMessages().join('|').toStdString();
}

TEST_F(ReportOutputTest, PlanExportNamesThePlanAndFlowsLongColumns)
{
    open();
    command("ViewPlan");
    ASSERT_EQ(window->MerPanel->currentIndex(), 4);
    QStringList words;
    for (int i = 0; i < 900; ++i)
        words << QString("step%1").arg(i);
    window->PlanPage().EditField6->setPlainText(words.join(' ')); // typed, not saved
    window->PlanPage().EditField5->setPlainText("Walk every morning");
    dialogs.add(out("Plan.pdf"));
    command("FileExport");
    EXPECT_EQ(dialogs.shown.first().kind, "save-file");
    const auto info = PdfTools::info(out("Plan.pdf"));
    EXPECT_EQ(info.value("Title"), "Merrowin Plan");
    EXPECT_TRUE(info.value("Page size").startsWith("792 x 612")) << info.value("Page size").toStdString();
    EXPECT_GE(info.value("Pages").toInt(), 2);
    const QString text = PdfTools::text(out("Plan.pdf")).simplified();
    EXPECT_TRUE(text.contains("Walk every morning"));
    // Every word of the long column is there, once, in order.
    int at = 0;
    for (const QString& w : words) {
        const int found = int(text.indexOf(QRegularExpression("\\b" + w + "\\b"), at));
        ASSERT_GE(found, 0) << w.toStdString();
        at = found + int(w.size());
    }
    EXPECT_EQ(opened.size(), 1);
}

// Without a library that PDF files are made with, the export says which package to install and
// asks for no file; the typed plan is kept and saved as before, and a later export that finds
// the library again works.
TEST_F(ReportOutputTest, WithoutAPdfLibraryTheExportSaysWhatToInstallAndNothingIsLost)
{
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    command("ViewPlan");
    ASSERT_TRUE(window->PlanPage().EditField5->isVisible());
    window->PlanPage().EditField5->setFocus();
    QTest::keyClicks(window->PlanPage().EditField5, "Walk every morning"); // typed, not saved
    struct Restore
    {
        ~Restore() { PdfLibraries::setLibraryFileForTest("libpango-1.0-0", QString()); }
    } restore;
    PdfLibraries::setLibraryFileForTest("libpango-1.0-0", "libpango-missing.so.0");
    for (const char* page : {"ViewPlan", "ViewReport", "ViewPlan"}) {
        SCOPED_TRACE(page);
        command(page);
        dialogs.shown.clear();
        command("FileExport");
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0].kind, "message");
        EXPECT_EQ(dialogs.shown[0].message, "Merrowin cannot make PDF files.");
        EXPECT_TRUE(dialogs.shown[0].explanation.contains("libpango-missing.so.0"))
            << dialogs.shown[0].explanation.toStdString();
        EXPECT_TRUE(dialogs.shown[0].explanation.contains("sudo apt install libpango-1.0-0"));
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(window->PlanPage().EditField5->toPlainText(), "Walk every morning");
    restart();
    EXPECT_EQ(value("SELECT StayWell FROM MerPlanData"), "Walk every morning");

    PdfLibraries::setLibraryFileForTest("libpango-1.0-0", QString());
    command("ViewPlan");
    dialogs.shown.clear();
    dialogs.add(out("Plan.pdf"));
    command("FileExport");
    EXPECT_TRUE(shownMessages().isEmpty()) << shownMessages().join('|').toStdString();
    EXPECT_TRUE(PdfTools::text(out("Plan.pdf")).contains("Walk every morning"));
}

// A name typed without ".pdf" gets it; a file of that fuller name, about which the save dialog
// asked nothing, is replaced only when the user says so.
TEST_F(ReportOutputTest, AnExportNamedWithoutPdfGetsItAndAsksBeforeReplacing)
{
    openOnReport(3);
    const QString kept = "not a PDF yet";
    const struct
    {
        const char* page;
        const char* title; // the document's title
    } pages[] = {{"ViewReport", "Merrowin Report"}, {"ViewPlan", "Merrowin Plan"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        command(p.page);
        const QString typed = out(QString(p.page) + " export");
        const QString file = typed + ".pdf";
        const struct
        {
            const char* name;
            bool exists;
            QVariant answer; // to the question; none when none is asked
            bool written;
        } cases[] = {
            {"a new name", false, {}, true},
            {"an existing file kept", true, QStringLiteral("Don't Replace"), false},
            {"an existing file replaced", true, QStringLiteral("Replace"), true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            QFile::remove(file);
            if (c.exists) {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(kept.toUtf8());
            }
            opened.clear();
            dialogs.shown.clear();
            dialogs.add(typed);
            if (c.answer.isValid())
                dialogs.add(c.answer);
            command("FileExport");
            ASSERT_GE(dialogs.shown.size(), 1);
            EXPECT_EQ(dialogs.shown.first().kind, "save-file");
            if (c.exists) {
                ASSERT_EQ(dialogs.shown.size(), 2);
                const Dialogs::Shown& asked = dialogs.shown.at(1);
                EXPECT_EQ(asked.message,
                          "\"" + QFileInfo(file).fileName() + "\" already exists. Do you want to replace it?");
                EXPECT_EQ(asked.buttons, (QStringList{"Replace", "Don't Replace"}));
                EXPECT_EQ(asked.title, "Export");
            } else {
                EXPECT_EQ(dialogs.shown.size(), 1);
            }
            EXPECT_FALSE(QFileInfo::exists(typed));
            EXPECT_EQ(opened, c.written ? QStringList{file} : QStringList());
            if (c.written) {
                EXPECT_EQ(PdfTools::info(file).value("Title"), p.title);
            } else {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(QString::fromUtf8(f.readAll()), kept);
            }
        }
    }
    // A name chosen with the ending, in any letter case, was the save dialog's to ask about.
    {
        QFile f(out("Report.PDF"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kept.toUtf8());
    }
    command("ViewReport");
    opened.clear();
    dialogs.shown.clear();
    dialogs.add(out("Report.PDF"));
    command("FileExport");
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(opened, QStringList{out("Report.PDF")});
    EXPECT_EQ(PdfTools::info(out("Report.PDF")).value("Title"), "Merrowin Report");
}

// Every export offers its file in the user's Documents folder, or in the home folder when there is
// none: never in a folder that is not there, where the dialog would open wherever the program
// was started.
TEST_F(ReportOutputTest, EveryExportOffersTheDocumentsFolderOrElseTheHome)
{
    openOnReport(3);
    const struct
    {
        const char* page;
        const char* command;
        const char* name;
    } exports[] = {{"ViewReport", "FileExport", "MerrowinReport.pdf"},
                   {"ViewPlan", "FileExport", "MerrowinPlan.pdf"},
                   {"ViewReport", "FileExportData", "Merrowin.csv"}};
    for (const bool documents : {false, true}) {
        if (documents) {
            ASSERT_TRUE(QDir(home()).mkdir("Documents"));
        }
        for (const auto& e : exports) {
            SCOPED_TRACE(std::string(e.command) + " on " + e.page + (documents ? ", with" : ", without") +
                         " ~/Documents");
            command(e.page);
            dialogs.shown.clear();
            dialogs.add(QString()); // cancelled
            command(e.command);
            ASSERT_EQ(dialogs.shown.size(), 1);
            EXPECT_EQ(dialogs.shown.first().kind, "save-file");
            EXPECT_EQ(dialogs.shown.first().path,
                      QDir(home()).filePath(documents ? QString("Documents/") + e.name : QString(e.name)));
        }
    }
}

TEST_F(ReportOutputTest, AFailedWriteSaysWhyAndLeavesNoFile)
{
    openOnReport(3);
    QFile blocker(out("notafolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QStringList before = QDir(home()).entryList(QDir::Files | QDir::Hidden);
    dialogs.add(out("notafolder/Report.pdf"));
    command("FileExport");
    const QStringList messages = shownMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("Report.pdf")) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains("could not be written")) << messages.first().toStdString();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(QDir(home()).entryList(QDir::Files | QDir::Hidden), before);
}

// Two copies are two whole documents, the second from a sheet of its own.
TEST_F(ReportOutputTest, PrintedCopiesEachStartOnANewSheet)
{
    openOnReport(12);
    dialogs.add(true); // page set-up
    dialogs.add(QVariantMap{{"file", out("Printed.pdf")}, {"copies", 2}});
    command("FilePrint");
    EXPECT_TRUE(shownMessages().isEmpty()) << shownMessages().join('|').toStdString();
    const int pages = PdfTools::info(out("Printed.pdf")).value("Pages").toInt();
    ASSERT_GE(pages, 2);
    EXPECT_EQ(pages % 2, 0);
    const int half = pages / 2;
    for (int copy = 0; copy < 2; ++copy) {
        const QString first = PdfTools::text(out("Printed.pdf"), copy * half + 1);
        EXPECT_TRUE(first.contains("Printed: " + Date().SQLDate())) << copy;
        EXPECT_TRUE(first.contains("Page 1")) << copy;
        EXPECT_TRUE(PdfTools::text(out("Printed.pdf"), (copy + 1) * half).contains(QString("Page %1").arg(half)));
    }
    EXPECT_FALSE(window->PageSetup.isEmpty());
}

TEST_F(ReportOutputTest, PageSizeQuestionsFollowTheShownPage)
{
    // A custom page of 400 x 400 points without margins: too narrow and too low for both.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(400, 400), QPageSize::Point), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    const QString small = Printing::PageSetupString(printer);
    const QString reportWidth = "The page that you set was not wide enough (recommend A4 or US Letter) or the margins "
                                "were too large. Do you still want to print it using the current settings?";
    const QString planWidth = "The page that you set was not wide enough (recommend landscape A4 or US Letter) or the "
                              "margins were too large. Do you still want to print it using the current settings?";
    const QString height = "The page you set was not high enough (recommend landscape A4 or US Letter) or the margins "
                           "were too large. Do you still want to print it using the current setting?";
    openOnReport(2);
    for (const char* page : {"ViewReport", "ViewPlan"}) {
        command(page);
        const QString width = QString(page) == "ViewPlan" ? planWidth : reportWidth;
        window->PageSetup = small;
        dialogs.shown.clear();
        // No to the width question: the set-up again; then Yes, No to the height: again; then
        // Yes to both, and the print dialog cancelled.
        for (const QVariant& a : QVariantList{true, "No", true, "Yes", "No", true, "Yes", "Yes", false})
            dialogs.add(a);
        command("FilePrint");
        QStringList seen;
        for (const Dialogs::Shown& s : dialogs.shown)
            seen << (s.kind == "message" ? s.message : s.kind);
        EXPECT_EQ(seen,
                  (QStringList{"page-setup", width, "page-setup", width, height, "page-setup", width, height, "print"}))
            << page;
        EXPECT_TRUE(dialogs.answers.isEmpty());
        // The confirmed set-up is kept for the next print, though nothing was printed.
        EXPECT_NE(window->PageSetup, QString());
    }
}

namespace {

// A module with two records a day, which notes the threads it was read on.
class ThreadNotingModule : public ModOutput
{
public:
    ThreadNotingModule()
    {
        Name = QStringLiteral("Meals");
        for (const char* title : {"What", "When"}) {
            ModFieldOutput field;
            field.Title = QLatin1String(title);
            field.Width = 50;
            Fields << field;
        }
    }
    SqlHelpers::Exists Load(bool) override { return SqlHelpers::Exists::Of(true); }
    void LoadValues(const Date& day) override
    {
        if (QThread::currentThread() == qApp->thread())
            ++onWindowsThread;
        Values = {{QStringLiteral("Soup of ") + day.SQLDate(), QStringLiteral("12:30")},
                  {QStringLiteral("Tea"), QStringLiteral("16:00")}};
    }
    static inline std::atomic<int> onWindowsThread{0};
};

} // namespace

TEST_F(ReportOutputTest, TheModuleReportIsDrawnOffTheWindowsThreadAndComesOutWhole)
{
    openOnReport(25);
    QList<Date> dates;
    for (int i = 1; i <= 25; ++i)
        dates << day(QString("2026-01-%1").arg(i, 2, 10, QLatin1Char('0')));
    window->ModCtrl->ModuleSource = [] {
        return QList<std::shared_ptr<ModOutput>>{std::make_shared<ThreadNotingModule>()};
    };
    ThreadNotingModule::onWindowsThread = 0;
    dialogs.add(out("Modules.pdf"));
    window->SetForPDF(dates);
    EXPECT_EQ(ThreadNotingModule::onWindowsThread, 0);
    EXPECT_TRUE(shownMessages().isEmpty()) << shownMessages().join('|').toStdString();
    EXPECT_EQ(opened, QStringList{out("Modules.pdf")});
    EXPECT_FALSE(Window_progress::IsShowing());

    // The pages written as they were drawn are those of the whole document written at the end.
    PDFGraphicsWrapper whole;
    whole.Constructor();
    ReportShared::DrawReport(&whole, dates, window->ModCtrl.get(), 0);
    PDFDocumentWriter writer;
    writer.SourceDocument = whole.g.get();
    PDFListener listener;
    ASSERT_TRUE(writer.WriteToFile(out("Whole.pdf"), &listener));
    const auto info = PdfTools::info(out("Modules.pdf"));
    EXPECT_EQ(info.value("Title"), "Merrowin Report");
    EXPECT_EQ(info.value("Pages").toInt(), whole.g->PageCount());
    EXPECT_GE(whole.g->PageCount(), 3);
    const QString text = PdfTools::text(out("Modules.pdf"));
    EXPECT_EQ(text, PdfTools::text(out("Whole.pdf")));
    EXPECT_TRUE(text.contains("Soup of 2026-01-25"));

    // A file that cannot be written: the reason, nothing opened.
    opened.clear();
    QFile blocker(out("notafolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dialogs.add(out("notafolder/Modules.pdf"));
    window->SetForPDF(dates);
    ASSERT_EQ(shownMessages().size(), 1);
    EXPECT_TRUE(shownMessages().first().contains("Modules.pdf")) << shownMessages().first().toStdString();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(Window_progress::IsShowing());
}

// With the module switch on and no module shown, nothing has gone wrong: the report page, its
// day changes, the PDF and the print tell nothing, and their days come out whole without module
// tables.
TEST_F(ReportOutputTest, WithoutAVisibleModuleTheReportTellsNothingAndComesOutWhole)
{
    const QString told = "An internal error occurred, failed to get the definations.";
    GlobalFunctions::TurnOnModule = true;
    for (int i = 1; i <= 7; ++i)
        addDay(QString("2026-01-%1").arg(i, 2, 10, QLatin1Char('0')), i + 1, QString("Notes of day %1").arg(i));
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    command("ViewReport");
    ASSERT_EQ(window->MerPanel->currentIndex(), 2);
    EXPECT_EQ(shownMessages(), QStringList());
    // The page drawn again for the day before and the last day (which may say where the range
    // ends, and nothing else).
    for (int arrow : {0, 2}) {
        clickBar("ToItemsGroup", arrow);
        EXPECT_EQ(shownMessages().count(told), 0) << arrow;
    }
    ASSERT_EQ(window->d.SQLDate(), "2026-01-07");

    // A week as PDF, the proposed range confirmed.
    dialogs.shown.clear();
    dialogs.add(true);
    dialogs.add(out("Week.pdf"));
    command("FileExport");
    EXPECT_EQ(shownMessages(), QStringList());
    EXPECT_EQ(opened, QStringList{out("Week.pdf")});
    const auto info = PdfTools::info(out("Week.pdf"));
    EXPECT_EQ(info.value("Title"), "Merrowin Report");
    EXPECT_GE(info.value("Pages").toInt(), 2);
    const QString text = PdfTools::text(out("Week.pdf"));
    EXPECT_TRUE(text.contains("Diary Records from 2026-01-01 to 2026-01-07"));
    for (int i = 1; i <= 7; ++i) {
        EXPECT_TRUE(text.contains(QString("2026-01-%1").arg(i, 2, 10, QLatin1Char('0')))) << i;
        EXPECT_TRUE(text.contains(QString("Notes of day %1").arg(i))) << i;
    }

    // Printed in two copies: still told once.
    dialogs.shown.clear();
    dialogs.add(true);
    dialogs.add(true); // page set-up
    dialogs.add(QVariantMap{{"file", out("Printed.pdf")}, {"copies", 2}});
    command("FilePrint");
    EXPECT_EQ(shownMessages(), QStringList());
    const QString printed = PdfTools::text(out("Printed.pdf"));
    EXPECT_EQ(printed.count("Notes of day 7"), 2);
    EXPECT_EQ(printed.count("Notes of day 1"), 2);
}

namespace {

// A module whose definition cannot be read: the drawing of any day fails.
class BrokenModule : public ThreadNotingModule
{
public:
    SqlHelpers::Exists Load(bool) override { throw std::runtime_error("unreadable module"); }
};

} // namespace

// The report page's export and print with the module switch on: the range proposed from the
// setting's number of recorded days up to the shown day, the range dialog's texts, and what
// comes of the answer.
TEST_F(ReportOutputTest, TheDrawnReportStartsFromTheProposedRange)
{
    const QStringList week{"2025-03-03", "2025-03-05", "2025-03-08"};
    const QString noData = "There is no data stored in the date range that you set.";
    const QString failed = "An error occured when printing.";
    const QStringList picked{"date-range", "calendar", "calendar"};
    enum Output { Pdf, Print };
    enum How { Menu, Toolbar };
    enum Answer { Confirm, Cancel };
    const struct
    {
        const char* name;
        bool modules;
        int setting;   // reportdefaultday
        bool recorded; // the week's three days are still there when the report starts, or none is
        Output output;
        How how;
        QString proposed;  // empty when no range dialog is shown
        QList<QDate> pick; // the range chosen in the calendars, when one is
        Answer answer;
        bool broken;       // the module cannot be read, so the drawing fails
        bool gone;         // the diary's file is taken away while the range dialog is open
        QStringList shown; // the dialogs shown: their kinds, messages by their text
        QStringList drawn; // the days of the report written
    } rows[] = {
        // clang-format off
        {"three days of a week", true, 7, true, Pdf, Menu, "2025-03-03 to 2025-03-08", {}, Confirm, false, false,
         {"date-range", "save-file"}, week},
        {"the last two", true, 2, true, Pdf, Toolbar, "2025-03-05 to 2025-03-08", {}, Confirm, false, false,
         {"date-range", "save-file"}, {"2025-03-05", "2025-03-08"}},
        {"the last one, printed", true, 1, true, Print, Menu, "2025-03-08 to 2025-03-08", {}, Confirm, false, false,
         {"date-range", "page-setup", "print"}, {"2025-03-08"}},
        {"none counts as one, cancelled", true, 0, true, Print, Toolbar, "2025-03-08 to 2025-03-08", {}, Cancel, false, false,
         {"date-range"}, {}},
        {"a range picked within", true, 7, true, Pdf, Toolbar, "2025-03-03 to 2025-03-08",
         {QDate(2025, 3, 4), QDate(2025, 3, 7)}, Confirm, false, false, picked + QStringList{"save-file"}, {"2025-03-05"}},
        {"a range without a recorded day", true, 7, true, Pdf, Menu, "2025-03-03 to 2025-03-08",
         {QDate(2025, 3, 9), QDate(2025, 3, 20)}, Confirm, false, false, picked + QStringList{noData}, {}},
        {"a range ending before it starts", true, 7, true, Print, Menu, "2025-03-03 to 2025-03-08",
         {QDate(2025, 3, 8), QDate(2025, 3, 3)}, Confirm, false, false, picked + QStringList{noData}, {}},
        {"nothing recorded any more", true, 7, false, Pdf, Menu, "", {}, Confirm, false, false,
         {"Please fill some data first."}, {}},
        {"the diary gone", true, 7, true, Pdf, Menu, "2025-03-03 to 2025-03-08", {}, Confirm, false, true,
         {"date-range", "unable to open database file (Window_main.BeginDrawReport)"}, {}},
        {"a failed drawing, as PDF", true, 7, true, Pdf, Menu, "2025-03-03 to 2025-03-08", {}, Confirm, true, false,
         {"date-range", "save-file", failed}, {}},
        {"a failed drawing, printed", true, 7, true, Print, Toolbar, "2025-03-03 to 2025-03-08", {}, Confirm, true, false,
         {"date-range", "page-setup", "print", failed}, {}},
        {"the switch off: the page's own export", false, 7, true, Pdf, Toolbar, "", {}, Cancel, false, false,
         {"save-file"}, {}},
        {"the switch off: the page's own print", false, 7, true, Print, Menu, "", {}, Cancel, false, false,
         {"page-setup"}, {}},
        // clang-format on
    };
    int n = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        closeWindow();
        GlobalFunctions::TurnOnModule = r.modules;
        exec({"DELETE FROM Merdate"});
        for (const QString& d : week)
            addDay(d, 5, "Notes of " + d);
        open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        GlobalFunctions::db->Setting->reportdefaultday = r.setting;
        window->ModCtrl->ModuleSource = [] {
            return QList<std::shared_ptr<ModOutput>>{std::make_shared<ThreadNotingModule>()};
        };
        command("ViewReport");
        ASSERT_EQ(window->MerPanel->currentIndex(), 2);
        if (!r.recorded)
            exec({"DELETE FROM Merdate"});
        if (r.broken)
            window->ModCtrl->ModuleSource = [] {
                return QList<std::shared_ptr<ModOutput>>{std::make_shared<BrokenModule>()};
            };

        const QString file = out(QString("Drawn%1.pdf").arg(++n));
        QString proposed;
        if (!r.proposed.isEmpty()) {
            dialogs.add(QVariant::fromValue(Window_DateRange::Driver([&](Window_DateRange* w) {
                proposed = w->startDate().SQLDate() + " to " + w->endDate().SQLDate();
                if (!r.pick.isEmpty()) {
                    QTest::mouseClick(w->PbnCalFrom, Qt::LeftButton);
                    QTest::mouseClick(w->PbnCalTo, Qt::LeftButton);
                }
                if (r.gone)
                    QFile::rename(dbFile(), dbFile() + ".away");
                OKCancelControl* buttons = w->OKCancelButtons;
                QTest::mouseClick(r.answer == Confirm ? buttons->rightButton() : buttons->leftButton(), Qt::LeftButton);
            })));
            for (const QDate& day : r.pick)
                dialogs.add(day);
        }
        const bool answered = r.modules && r.answer == Confirm;
        if (r.output == Pdf) {
            dialogs.add(answered ? file : QString());
        } else {
            dialogs.add(answered); // page set-up
            dialogs.add(QVariantMap{{"file", file}, {"copies", 1}});
        }
        dialogs.shown.clear();
        opened.clear();
        if (r.how == Menu) {
            command(r.output == Pdf ? "FileExport" : "FilePrint");
        } else {
            QWidget* button = window->TlbAgent->Bar->widgetForAction(r.output == Pdf ? window->TlbAgent->itmPDF
                                                                                     : window->TlbAgent->itmPrint);
            ASSERT_TRUE(button);
            ASSERT_TRUE(QTest::qWaitFor([button] { return button->isVisible(); })); // the bar laid out anew
            QTest::mouseClick(button, Qt::LeftButton);
        }
        dialogs.answers.clear(); // those of dialogs not shown
        if (r.gone) {
            ASSERT_TRUE(QFile::rename(dbFile() + ".away", dbFile()));
        }

        QStringList shown;
        for (const Dialogs::Shown& s : dialogs.shown)
            shown << (s.kind == "message" ? s.message : s.kind);
        EXPECT_EQ(shown, r.shown);
        EXPECT_EQ(proposed, r.proposed);
        for (const Dialogs::Shown& s : dialogs.shown) {
            if (s.kind == "date-range") {
                EXPECT_EQ(s.title, r.output == Pdf ? "Export PDF" : "Print Report");
                EXPECT_EQ(s.message, r.output == Pdf ? "Click Export to generate a PDF for the following date range:"
                                                     : "Click Print to print data for the following date range:");
                EXPECT_EQ(s.buttons, (QStringList{"Cancel", r.output == Pdf ? "Export" : "Print"}));
            }
            if (s.kind == "save-file") {
                EXPECT_EQ(s.title, "Export");
            }
        }
        EXPECT_EQ(opened, r.output == Pdf && !r.drawn.isEmpty() ? QStringList{file} : QStringList());
        if (r.drawn.isEmpty()) {
            EXPECT_FALSE(r.output == Pdf && QFileInfo::exists(file));
            continue;
        }
        const QString text = PdfTools::text(file);
        EXPECT_TRUE(text.contains("Diary Records from " + r.drawn.first() + " to " + r.drawn.last()))
            << text.toStdString();
        qsizetype at = -1;
        for (const QString& d : week) {
            const qsizetype found = text.indexOf("Notes of " + d);
            EXPECT_EQ(found >= 0, r.drawn.contains(d)) << d.toStdString();
            if (found < 0)
                continue;
            EXPECT_GT(found, at) << d.toStdString(); // oldest first
            at = found;
            EXPECT_TRUE(text.contains("Soup of " + d)) << d.toStdString();
        }
    }
}

namespace {

// A module whose rows cannot be read: the diary refuses them, as it does a read not allowed.
class UnreadModule : public ThreadNotingModule
{
public:
    void LoadValues(const Date&) override
    {
        Values.clear();
        ReadFailed = true;
        Failure = {SQLITE_AUTH, QStringLiteral("not authorized")};
    }
};

} // namespace

// The module report's PDF and print are made only from days and modules that were all read: one
// that could not be read is told once, and no file is written, no job is begun.
TEST_F(ReportOutputTest, AModuleReportWhoseDayOrModuleCannotBeReadMakesNothing)
{
    GlobalFunctions::TurnOnModule = true;
    for (const char* d : {"2025-03-03", "2025-03-05"})
        addDay(QLatin1String(d), 5, QStringLiteral("Notes of ") + QLatin1String(d));
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->ModCtrl->ModuleSource = [] {
        return QList<std::shared_ptr<ModOutput>>{std::make_shared<ThreadNotingModule>()};
    };
    command("ViewReport");
    ASSERT_EQ(window->MerPanel->currentIndex(), 2);
    enum Output { Pdf, Print };
    const struct
    {
        const char* name;
        Output output;
        const char* table; // the day's read refused here, or else the module's rows
        const char* column;
        int skip; // the reads of the column before (the check whether the diary holds the user's days)
        QStringList shown;
    } rows[] = {
        {"a day's values, as PDF",
         Pdf,
         "Merdate",
         "intFelt",
         1,
         {"date-range", "save-file", "The report was not exported."}},
        {"a day's items, as PDF",
         Pdf,
         "RecordItem",
         "ItemValue",
         0,
         {"date-range", "save-file", "The report was not exported."}},
        {"a module's rows, as PDF",
         Pdf,
         nullptr,
         nullptr,
         0,
         {"date-range", "save-file", "The report was not exported."}},
        {"a day's values, printed",
         Print,
         "Merdate",
         "intFelt",
         1,
         {"date-range", "page-setup", "print", "The report was not printed."}},
        {"a module's rows, printed",
         Print,
         nullptr,
         nullptr,
         0,
         {"date-range", "page-setup", "print", "The report was not printed."}},
    };
    int n = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QString file = out(QString("Unread%1.pdf").arg(++n));
        window->ModCtrl->ModuleSource = [unread = !r.table] {
            return QList<std::shared_ptr<ModOutput>>{unread ? std::make_shared<UnreadModule>()
                                                            : std::make_shared<ThreadNotingModule>()};
        };
        dialogs.add(true); // the range as proposed
        if (r.output == Pdf) {
            dialogs.add(file);
        } else {
            dialogs.add(true); // page set-up
            dialogs.add(QVariantMap{{"file", file}, {"copies", 1}});
        }
        dialogs.shown.clear();
        opened.clear();
        {
            std::optional<ReadFault> refused;
            if (r.table)
                refused.emplace(QLatin1String(r.table), QLatin1String(r.column), r.skip);
            command(r.output == Pdf ? "FileExport" : "FilePrint");
            if (refused)
                EXPECT_TRUE(refused->happened());
        }
        dialogs.answers.clear();
        QStringList shown;
        for (const Dialogs::Shown& s : dialogs.shown)
            shown << (s.kind == "message" ? s.message : s.kind);
        EXPECT_EQ(shown, r.shown);
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_FALSE(Window_progress::IsShowing());
    }
}
