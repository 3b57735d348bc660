// The module report: a module's printed cells of a day, its column widths, the macro's context,
// and the report page's HTML, PDF and printed pages with the modules of a diary.
#include "ModulesFixture.h"
#include "PdfTools.h"
#include "ReadFault.h"
#include "ScopedTimeZone.h"

#include "app/MenuBar_main.h"
#include "modules/ModOutput.h"
#include "modules/ModRuntimeOutput.h"
#include "report/ReportShared.h"

#include <QStackedWidget>
#include <QUrl>

namespace {

// Writes modules, fields, rows and properties into the diary database, reads them back through a
// module report view, and compares the cells, widths and report text that come out. The first
// fixture checks a single view: it is loaded once by module ID, then filled for a day with
// LoadValues, and a macro context can read and change the cells it holds. The second fixture
// checks the whole path, from stored rows to the HTML report and to the text of exported and
// printed PDF files. Those tests drive the real menu commands and queue the dialog answers
// beforehand, in the order the dialogs will ask.
class ModOutputTest : public ModulesTest
{
protected:
    // A loaded report view of the module.
    std::unique_ptr<ModOutput> output(qint32 id)
    {
        auto m = std::make_unique<ModOutput>();
        // The ID must be set before Load, which takes no module of its own as an argument.
        m->ID = id;
        // A load that reports false is recorded as a failure, but the view is still returned and
        // the test goes on with it.
        EXPECT_TRUE(m->Load(true).value());
        return m;
    }
};

// Each case is one row on a day of its own, so LoadValues for that day must give exactly that row,
// one printed text per field in field order.
TEST_F(ModOutputTest, CellsPrintByTheirFieldsType)
{
    // The zone is set before any Date is made, because the expected texts depend on local time.
    const ScopedTimeZone zone("Etc/GMT-3"); // three hours east of UTC, all year
    const qint32 id = addModule("Log", {{"Text", ModField::Text, "kg"},
                                        {"Fixed", ModField::List, "kg", "1*", "0", false, true},
                                        {"Checked", ModField::CheckBox},
                                        {"When", ModField::DateTime, "", "1*", "2"},
                                        {"Day", ModField::DateTime, "", "1*", "1"},
                                        {"Hour", ModField::DateTime, "", "1*", "0"},
                                        {"Gap", ModField::Space},
                                        {"Go", ModField::Text, "", "1*", "0", true}});
    const QList<qint32> f = fieldIds(id);
    struct Case
    {
        QStringList stored; // per field; "-" for no stored value
        QStringList printed;
    };
    // The moment stored as 23:30 on 4 March at +02:00 is 21:30 UTC, which is 00:30 on 5 March
    // three hours east. The printed day therefore differs from the day in the stored text.
    const Date late(2010, 3, 5, 0, 30);
    const Date early(2010, 3, 4, 10, 5);
    // A text field adds its unit unless the value already ends with a blank and the unit, in
    // either letter case: "12" and "12 KG" both print "12 kg", while "12kg" becomes "12kg kg". The
    // Fixed list field has a unit too but prints its value bare. A check box prints Yes for "0"
    // and No for other stored text, even an empty one, but nothing when no value is stored. A date
    // text that is cut short prints empty, and the Gap and Go columns stay empty whatever is
    // stored.
    const QList<Case> cases = {
        {{"12", "12", "0", "2010-03-04T23:30:00+02:00", "2010-03-04T10:05:00+03:00", "2010-03-04T10:05:00+03:00", "x",
          "y"},
         {"12 kg", "12", "Yes", late.ShortDate() + ' ' + late.ShortTime(), early.ShortDate(), early.ShortTime(), "",
          ""}},
        {{"12 kg", "kg", "1", "", "2010-03-04T10:05:0", "-", "-", "-"}, {"12 kg", "kg", "No", "", "", "", "", ""}},
        {{"12kg", "", "", "-", "-", "-", "-", "-"}, {"12kg kg", "", "No", "", "", "", "", ""}},
        {{"-", "-", "-", "-", "-", "-", "-", "-"}, {"", "", "", "", "", "", "", ""}},
        {{"12 KG", "", "anything", "-", "-", "-", "-", "-"}, {"12 kg", "", "No", "", "", "", "", ""}},
    };
    for (int n = 0; n < cases.size(); ++n) {
        const Case& c = cases.at(n);
        const QString day = QString("2010-04-%1").arg(n + 10);
        // Record numbers start at 100 and follow the case number, so the values inserted below can
        // name their record without a query.
        exec({QString("INSERT INTO modrecord VALUES (%1, '%2', %3, -1, 1, 0)").arg(100 + n).arg(day).arg(id)});
        for (int i = 0; i < f.size(); ++i)
            if (c.stored.at(i) != "-")
                exec({QString("INSERT INTO modrecordvalue (mvalue_record_id, mvalue_field_id, mvalue_value) VALUES "
                              "(%1, %2, '%3')")
                          .arg(100 + n)
                          .arg(f.at(i))
                          .arg(c.stored.at(i))});
        auto m = output(id);
        m->LoadValues(date(day));
        SCOPED_TRACE(day.toStdString());
        ASSERT_EQ(m->Values.size(), 1);
        EXPECT_EQ(m->Values.first(), c.printed);
        // Date/Time cells keep what is stored for the macros; no other cell does.
        for (int i = 0; i < f.size(); ++i)
            EXPECT_EQ(m->OriginalDateValues.first().at(i),
                      i >= 3 && i <= 5 && c.stored.at(i) != "-" ? c.stored.at(i) : QString())
                << i;
        // The row was recorded on the day asked for, so its start date is that day and not an
        // earlier one.
        EXPECT_EQ(m->StartDates, QStringList{date(day).ShortDate()});
    }
}

// Widths are shares of the total, with or without the star. For 2 and 1 the first column is 66.7,
// rounded to 67, and the last takes the remaining 33; three equal columns give 33, 33 and 34. A
// last column with nothing left still gets 1, so 50, 50 and 1 add up to 101. When all widths are
// zero the columns share equally, and an empty width before the last column stays 0.
TEST_F(ModOutputTest, ColumnWidthsBecomeWholePercentages)
{
    const QList<QPair<QStringList, QList<qint32>>> cases = {
        {{"1*", "1*", "1*"}, {33, 33, 34}},
        {{"2", "1"}, {67, 33}},
        {{"1", "1", "0"}, {50, 50, 1}},
        {{"120"}, {100}},
        {{"0", "0"}, {50, 50}},
        {{"", "3*", "1*"}, {0, 75, 25}},
    };
    for (int n = 0; n < cases.size(); ++n) {
        QList<FieldSpec> fields;
        for (const QString& width : cases.at(n).first)
            fields << FieldSpec{"F", ModField::Text, "", width};
        // Every case gets a module with its own title, and the widths are ready after Load,
        // without any day's values.
        auto m = output(addModule(QString("Widths %1").arg(n), fields));
        QList<qint32> widths;
        for (const ModFieldOutput& field : m->Fields)
            widths << field.Width;
        EXPECT_EQ(widths, cases.at(n).second) << cases.at(n).first.join(',').toStdString();
    }
}

// A day with rows of its own prints only those. A day without any shows the rows of the earlier
// day, if the module carries them over, and gives that earlier day as their start date.
TEST_F(ModOutputTest, ADayPrintsItsShownRowsOrTheCarriedOverOnes)
{
    const qint32 id = addModule("Pills", {{"Drug"}}, true);
    const QList<qint32> own = writeRows(id, "2024-02-01", {{"Aspirin"}, {"Zinc"}});
    // Record 50 is an ordinary row of 3 February. Records 51 and 52 carry another record's number
    // where 50 has -1: 51 names the Aspirin row, 52 a number that no row here has. Neither may
    // print, so only Iron is expected.
    exec({QString("INSERT INTO modrecord VALUES (50, '2024-02-03', %1, -1, 1, 0)").arg(id),
          QString("INSERT INTO modrecordvalue (mvalue_record_id, mvalue_field_id, mvalue_value) VALUES (50, %1, "
                  "'Iron')")
              .arg(fieldIds(id).first()),
          QString("INSERT INTO modrecord VALUES (51, '2024-02-03', %1, %2, 0, -1)").arg(id).arg(own.at(0)),
          QString("INSERT INTO modrecord VALUES (52, '2024-02-03', %1, 999, 1, 1)").arg(id)});
    auto m = output(id);
    EXPECT_TRUE(m->ShowLastRecords);
    m->LoadValues(date("2024-02-03"));
    EXPECT_EQ(m->Values, QList<QStringList>{{"Iron"}});
    EXPECT_EQ(m->StartDates.size(), 1);
    // 2 February has no records, so both rows of 1 February appear, each with 1 February as its
    // start date.
    m->LoadValues(date("2024-02-02"));
    EXPECT_EQ(m->Values, QList<QStringList>({{"Aspirin"}, {"Zinc"}}));
    EXPECT_EQ(m->StartDates, QStringList(2, date("2024-02-01").ShortDate()));

    // "ShowLastRecords" read as a number: empty counts as yes, "1" as no; the last of two rows counts.
    for (const auto& [stored, carried] : QList<QPair<QString, bool>>{{"''", true}, {"'1'", false}, {"NULL", true}}) {
        // The property is changed in the database, so a new view has to be loaded to see it; the
        // view above keeps what it read.
        exec({QString("UPDATE modprop SET mprop_value = %1 WHERE mprop_name = 'ShowLastRecords'").arg(stored)});
        auto again = output(id);
        again->LoadValues(date("2024-02-02"));
        EXPECT_EQ(again->Values.size(), carried ? 2 : 0) << stored.toStdString();
    }
    exec({QString("INSERT INTO modprop (mprop_type, mprop_belongsto, mprop_name, mprop_value) VALUES (0, %1, "
                  "'Macro', 'second')")
              .arg(id)});
    EXPECT_EQ(output(id)->Macro, "second");

    // A module without fields keeps what it had.
    auto bare = output(addModule("Bare", {}));
    bare->Values = {{"kept"}};
    bare->LoadValues(date("2024-02-01"));
    EXPECT_EQ(bare->Values, QList<QStringList>{{"kept"}});
}

// The context works on the view it is given, not on a copy: what SetCell writes is checked in the
// view's own Values.
TEST_F(ModOutputTest, TheMacroContextReadsAndWritesThePrintedCells)
{
    // The last text of each field is the reference by which the macro calls name the column.
    const qint32 id = addModule("Log", {{"Note", ModField::Text, "kg", "1*", "0", false, false, "note"},
                                        {"Done", ModField::CheckBox, "", "1*", "0", false, false, "done"},
                                        {"At", ModField::DateTime, "", "1*", "1", false, false, "at"},
                                        {"Gap", ModField::Space, "", "1*", "0", false, false, "gap"}});
    writeRows(id, "2024-02-01", {{"5", "0", "2024-02-01T08:00:00+00:00"}});
    auto m = output(id);
    m->LoadValues(date("2024-02-01"));
    ModRuntimeOutput context(m.get(), date("2024-02-01"));
    // A reference matches in any letter case. The macro sees a text cell as printed, unit
    // included, but a ticked box as "TRUE" instead of "Yes", and a date cell as the full stored
    // text although only its day is printed. A row or reference that does not exist gives an empty
    // text.
    EXPECT_EQ(context.GetCell(0, "NOTE"), "5 kg");
    EXPECT_EQ(context.GetCell(0, "done"), "TRUE");
    EXPECT_EQ(context.GetCell(0, "at"), "2024-02-01T08:00:00+00:00");
    EXPECT_EQ(context.GetCell(0, "gap"), "");
    EXPECT_EQ(context.GetCell(1, "note"), "");
    EXPECT_EQ(context.GetCell(0, "none"), "");
    // Written values are formatted like stored ones: "7" gains its unit, and "yes" prints No
    // because only "0" stands for a ticked box. Emptying the date cell clears the printed text but
    // leaves the stored date text as it was.
    context.SetCell(0, "note", "7");
    context.SetCell(0, "done", "yes");
    context.SetCell(0, "at", "");
    context.SetCell(0, "gap", QString("Grüße").toUtf8());
    EXPECT_EQ(m->Values.first(), QStringList({"7 kg", "No", "", "Grüße"}));
    EXPECT_EQ(m->OriginalDateValues.first().at(2), "2024-02-01T08:00:00+00:00");
    EXPECT_EQ(context.GetStartDate(0), date("2024-02-01").ShortDate());
    EXPECT_EQ(context.GetStartDate(3), "Not Available");
    // This is the highest row index, not the number of rows, so a single row gives 0.
    EXPECT_EQ(context.RowsUbound(), 0);
    EXPECT_EQ(context._GetModuleTitle(), "Log");
    EXPECT_EQ(ModRuntimeOutput(m.get(), std::nullopt)._GetDateSec(), "0");
}

// The report page with the modules of the diary: two modules, one carried over.
class ModuleReportPageTest : public ModulesTest
{
protected:
    // The titles and one note hold markup characters to show that they are escaped in HTML and
    // come out plain in a PDF. Pills carries its rows over from 1 January; Blood pressure does
    // not, and has rows on the 2nd and 3rd only.
    void SetUp() override
    {
        ModulesTest::SetUp();
        m_openUrl = App::OpenUrl;
        // The opener is shared by the whole program, so it is replaced to keep a finished report
        // from opening in a viewer, and TearDown puts the saved one back for later tests.
        App::OpenUrl = [](const QUrl&) { return true; };
        const qint32 pills = addModule("Pills & <doses>",
                                       {{"Drug", ModField::List},
                                        {"Dose", ModField::Text, "mg", "2*"},
                                        {"Taken", ModField::CheckBox},
                                        {"", ModField::Text, "", "1*", "0", true}},
                                       true);
        const qint32 pressure = addModule("Blood pressure", {{"Systolic", ModField::Text, "mmHg"}, {"Note"}});
        for (const char* day : {"2026-01-01", "2026-01-02", "2026-01-03"})
            addDay(day, 5, QStringLiteral("Notes of ") + day);
        writeRows(pills, "2026-01-01", {{"Lithium", "400", "0"}, {"Sertraline", "50 mg", "1"}});
        writeRows(pressure, "2026-01-02", {{"120", "after a walk"}});
        writeRows(pressure, "2026-01-03", {{"135", "<late> & tired"}});
    }
    void TearDown() override
    {
        App::OpenUrl = m_openUrl;
        ModulesTest::TearDown();
    }
    // Runs a menu command as a user would. The items are refreshed first, since a disabled one
    // fails the check. The assertion leaves only this helper, so the calling test goes on after a
    // failure.
    static void command(const char* name)
    {
        MenuBar_main::instance()->enableMenuItems();
        QAction* item = MenuBar_main::instance()->item(QLatin1String(name));
        ASSERT_TRUE(item && item->isEnabled()) << name;
        item->trigger();
    }
    // The report page, showing the last day.
    void openOnReport()
    {
        open();
        // The day is set before the command, so that the report page opens on it and the range
        // ends there.
        window->d = date("2026-01-03");
        command("ViewReport");
        ASSERT_EQ(window->MerPanel->currentIndex(), 2);
    }
    QString out(const QString& name) const { return home() + "/" + name; }

private:
    std::function<bool(const QUrl&)> m_openUrl;
};

TEST_F(ModuleReportPageTest, TheDaysModuleTablesInTheHtmlReport)
{
    open();
    // 2 January has both kinds of module: Pills with the rows carried over from the day before,
    // and Blood pressure with its own.
    const QString report = ReportShared::GenerateReport(date("2026-01-02"), window->ModCtrl.get(), 0);
    const QString start = "<tr>\n<td class=\"mid_data\">\n";
    const qsizetype from = report.indexOf(start);
    ASSERT_GE(from, 0);
    // The marker comment stands before and after each table, so the search for the closing tags
    // starts at the last one. The 12 is the length of those tags with their two line ends, which
    // keeps them in the section.
    const QString section =
        report.mid(from, report.indexOf("</td>\n</tr>\n", report.lastIndexOf("<!-- Table Loop -->")) + 12 - from);
    const QString table = "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"";
    // The widths 1, 2, 1 and 1 of Pills become 20, 40, 20 and 20 percent. The last heading has a
    // class of its own, the second row is shaded, and an empty title or cell is written as a hard
    // space.
    EXPECT_EQ(
        section,
        start + "<!-- Table Loop -->\n" + table +
            ">\n<tr>\n<td class=\"mid_table_title\">Pills &amp; &lt;doses&gt;</td>\n</tr>\n"
            "<tr>\n<td>" +
            table +
            " class=\"mid_table\">\n<tr>\n"
            "<td class=\"mid_table_ltitle grid_head_title\" width=\"20%\">Drug</td>\n"
            "<td class=\"mid_table_ltitle grid_head_title\" width=\"40%\">Dose</td>\n"
            "<td class=\"mid_table_ltitle grid_head_title\" width=\"20%\">Taken</td>\n"
            "<td class=\"mid_table_ltitle_end grid_head_title\" width=\"20%\">&nbsp;</td>\n</tr>\n"
            "<tr>\n<td class=\"grid_cell_text\">Lithium</td>\n<td class=\"grid_cell_text\">400 mg</td>\n"
            "<td class=\"grid_cell_text\">Yes</td>\n<td class=\"grid_cell_text\">&nbsp;</td>\n</tr>\n"
            "<tr>\n<td class=\"mid_table_color grid_cell_text\">Sertraline</td>\n"
            "<td class=\"mid_table_color grid_cell_text\">50 mg</td>\n"
            "<td class=\"mid_table_color grid_cell_text\">No</td>\n"
            "<td class=\"mid_table_color grid_cell_text\">&nbsp;</td>\n</tr>\n"
            "</table></td>\n</tr>\n</table>\n<!-- Table Loop -->\n"
            "<!-- Table Loop -->\n" +
            table +
            ">\n<tr>\n<td class=\"mid_table_title\">Blood pressure</td>\n</tr>\n"
            "<tr>\n<td>" +
            table +
            " class=\"mid_table\">\n<tr>\n"
            "<td class=\"mid_table_ltitle grid_head_title\" width=\"50%\">Systolic</td>\n"
            "<td class=\"mid_table_ltitle_end grid_head_title\" width=\"50%\">Note</td>\n</tr>\n"
            "<tr>\n<td class=\"grid_cell_text\">120 mmHg</td>\n<td class=\"grid_cell_text\">after a walk</td>\n</tr>\n"
            "</table></td>\n</tr>\n</table>\n<!-- Table Loop -->\n"
            "</td>\n</tr>\n");
}

TEST_F(ModuleReportPageTest, TheModuleTablesOfARangeInThePdfAndOnPaper)
{
    openOnReport();
    dialogs.add(true); // the range: the recorded days up to the shown one
    dialogs.add(out("Report.pdf"));
    command("FileExport");
    ASSERT_EQ(dialogs.shown.first().kind, "date-range");
    EXPECT_EQ(dialogs.shown.first().title, "Export PDF");
    EXPECT_EQ(PdfTools::info(out("Report.pdf")).value("Title"), "Merrowin Report");
    // Line breaks and runs of blanks are folded into single blanks, so a phrase is found even
    // where the page wraps it.
    const QString text = PdfTools::text(out("Report.pdf")).simplified();
    for (const char* expected : {"Pills & <doses>", "Lithium", "400 mg", "Sertraline", "50 mg", "Blood pressure",
                                 "120 mmHg", "after a walk", "135 mmHg", "<late> & tired"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    // The carried-over rows print on each day of the range: three times.
    EXPECT_EQ(text.count("Lithium"), 3);
    // This module does not carry over, so 1 January has no table for it and the title appears on
    // two days only.
    EXPECT_EQ(text.count("Blood pressure"), 2);

    dialogs.shown.clear();
    dialogs.add(true);                                                     // the range
    dialogs.add(true);                                                     // page set-up
    dialogs.add(QVariantMap{{"file", out("Printed.pdf")}, {"copies", 1}}); // the printer
    command("FilePrint");
    const QString printed = PdfTools::text(out("Printed.pdf")).simplified();
    EXPECT_EQ(printed.count("Lithium"), 3);
    EXPECT_TRUE(printed.contains("<late> & tired"));
}

// A module that could not be read makes no PDF without it: told once, and no file written or
// opened.
TEST_F(ModuleReportPageTest, AModuleThatCouldNotBeReadMakesNoPdf)
{
    openOnReport();
    dialogs.shown.clear();
    dialogs.add(true);
    dialogs.add(out("Report.pdf"));
    {
        // The fault covers the export alone; the page was opened before it. Asking whether it
        // happened shows that the export really met the failed read and did not miss it.
        const ReadFault fault("modfield", "mfield_title");
        command("FileExport");
        EXPECT_TRUE(fault.happened());
    }
    QStringList messages;
    // The range and file dialogs are recorded as well, so only message boxes are picked out.
    // Comparing the whole list also fails if the user is told twice.
    for (const Dialogs::Shown& box : std::as_const(dialogs.shown))
        if (box.kind == "message")
            messages << box.message;
    EXPECT_EQ(messages, QStringList{"The report was not exported."});
    EXPECT_FALSE(QFileInfo::exists(out("Report.pdf")));
}

// A print whose modules cannot all be read prints nothing: told once, and no job begun, so that
// the pages of the days read before never come out as a shorter report.
TEST_F(ModuleReportPageTest, AModuleThatCouldNotBeReadPrintsNothing)
{
    openOnReport();
    // With 0 the very first read fails; with 2 the fault comes later, when the modules of an
    // earlier day have already been read.
    for (const int skip : {0, 2}) {
        SCOPED_TRACE(skip == 0 ? "the first day's modules" : "a later day's modules");
        // A file left by the first pass would otherwise make the check at the end of the second
        // one fail.
        QFile::remove(out("Printed.pdf"));
        dialogs.shown.clear();
        dialogs.add(true);                                                     // the range
        dialogs.add(true);                                                     // page set-up
        dialogs.add(QVariantMap{{"file", out("Printed.pdf")}, {"copies", 2}}); // the printer
        {
            const ReadFault fault("modfield", "mfield_title", skip);
            command("FilePrint");
            EXPECT_TRUE(fault.happened());
        }
        QStringList messages;
        for (const Dialogs::Shown& box : std::as_const(dialogs.shown))
            if (box.kind == "message")
                messages << box.message;
        EXPECT_EQ(messages, QStringList{"The report was not printed."});
        EXPECT_FALSE(QFileInfo::exists(out("Printed.pdf")));
    }
}

} // namespace
