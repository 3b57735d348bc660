// Macros in the module report: RecordShow runs for each row as the report loads a day, through
// the report's context, and the report shows what they wrote.
#include "LogWatch.h"
#include "ModulesFixture.h"
#include "PdfTools.h"
#include "ScopedTimeZone.h"

#include "app/MenuBar_main.h"
#include "modules/ModOutput.h"
#include "platform/Clock.h"
#include "report/ReportShared.h"

namespace {

// The tests store a macro with `setMacro` and then load a day with `loaded`, which runs the macro
// row by row. The order matters: a report object that is already loaded does not show a macro
// stored later, so each change of the macro is followed by a new load.
class ModMacroReportTest : public ModulesTest
{
protected:
    // The whole module is loaded before the macro is replaced, because `Save` writes the module
    // back and its other properties should stay as they were.
    void setMacro(qint32 module, const QString& macro)
    {
        ModData m;
        m.ID = module;
        ASSERT_TRUE(m.Load(true).value());
        m.Macro.Value = macro;
        ASSERT_TRUE(m.Save());
    }
    // Makes a new report object for each call. The module must be loaded before `LoadValues`,
    // which needs its fields and its macro to build the day's rows.
    std::unique_ptr<ModOutput> loaded(qint32 module, const QString& day)
    {
        auto m = std::make_unique<ModOutput>();
        m->ID = module;
        EXPECT_TRUE(m->Load(true).value());
        m->LoadValues(date(day));
        return m;
    }
    // The tests address these cells by position: 0 Note, 1 Fixed, 2 Done, 3 At, 4 Gap, 5 Seen.
    // Fixed differs from Note in the last flag: a value written there by a macro is shown as it
    // is, without the unit.
    qint32 log()
    {
        return addModule("Log", {{"Note", ModField::Text, "kg", "1*", "0", false, false, "note"},
                                 {"Fixed", ModField::Text, "kg", "1*", "0", false, true, "fixed"},
                                 {"Done", ModField::CheckBox, "", "1*", "0", false, false, "done"},
                                 {"At", ModField::DateTime, "", "1*", "1", false, false, "at"},
                                 {"Gap", ModField::Space, "", "1*", "0", false, false, "gap"},
                                 {"Seen", ModField::Text, "", "1*", "0", false, false, "seen"}});
    }
};

// Each row's run sees the rows loaded so far, as the earlier runs left them.
TEST_F(ModMacroReportTest, RecordShowRunsForEachRowAsItIsLoaded)
{
    const qint32 id = log();
    // For the check box a stored "0" reads as TRUE, and "1" or a missing cell as FALSE.
    writeRows(id, "2024-02-01", {{"1", "", "0"}, {"2", "", "1"}, {"3"}, {"4"}});
    // The variable at the top is set anew for each row's run, so it shows the state at that
    // moment: the first run sees "0/0" although four rows follow. "SEEN" and "seen" name the same
    // cell, as Refer IDs ignore case.
    setMacro(id, "Dim seen As String = CurrentRow & \"/\" & RowsUbound\n"
                 "EventHandle RecordShow()\n"
                 "  If CurrentRow > 0 Then seen = seen & \" prev:\" & GetCell(CurrentRow - 1, \"SEEN\")\n"
                 "  SetCell(CurrentRow, \"seen\", seen & \" \" & GetCell(CurrentRow, \"done\"))\n"
                 "End EventHandle");
    auto m = loaded(id, "2024-02-01");
    ASSERT_EQ(m->Values.size(), 4);
    EXPECT_EQ(m->Values.at(0).at(5), "0/0 TRUE");
    // Row 1 puts together its own "1/1", the text the first run left in row 0, "0/0 TRUE", and its
    // own unticked box, FALSE.
    EXPECT_EQ(m->Values.at(1).at(5), "1/1 prev:0/0 TRUE FALSE");
    EXPECT_EQ(m->Values.at(2).at(5), "2/2 prev:1/1 prev:0/0 TRUE FALSE FALSE");
    EXPECT_EQ(m->Values.at(3).at(5).left(5), "3/3 p");
}

TEST_F(ModMacroReportTest, WhatAMacroWritesIsConvertedByTheFieldsType)
{
    const ScopedTimeZone zone("Etc/GMT-3");
    const qint32 id = log();
    writeRows(id, "2024-02-01", {{"5", "5", "1", "2024-02-01T08:00:00+03:00"}, {"6"}});
    // The first branch fills row 0 during its own run. The second runs for row 1 and changes row 0
    // afterwards, so the final cells of row 0 come from both runs.
    setMacro(id,
             "EventHandle RecordShow()\n"
             "If CurrentRow = 0 Then\n"
             "  SetCell(0, \"note\", \"12\")\n"
             "  SetCell(0, \"fixed\", \"12\")\n"
             "  SetCell(0, \"done\", \"true\")\n"
             "  SetCell(0, \"at\", \"2010-05-04T09:30:00+03:00\")\n"
             "  SetCell(0, \"gap\", \"space \" & GetCell(0, \"gap\") & \"!\")\n"
             "  SetCell(0, \"nowhere\", \"x\")\n"
             "  SetCell(0, \"seen\", GetCell(0, \"note\") & \"|\" & GetCell(0, \"at\") & \"|\" & GetCell(0, "
             "\"nowhere\") & \"|\" & "
             "GetStartDate(CurrentRow) & \"|\" & GetStartDate(5) & \"|\" & ModuleName & \"|\" & DateShowed.SQLDate)\n"
             "Else\n"
             "  SetCell(0, \"done\", \"yes\")\n"
             "  SetCell(0, \"at\", \"\")\n"
             "  SetCell(1, \"at\", \"not a date\")\n"
             "End If\n"
             "End EventHandle");
    auto m = loaded(id, "2024-02-01");
    ASSERT_EQ(m->Values.size(), 2);
    const QString day = date("2024-02-01").ShortDate();
    // Note gets its unit. Done ends as "No" because the second run wrote "yes", which is not taken
    // for true, and At is empty because that run cleared it. In the last cell the date reads as
    // stored, although the macro had just set another, and the unknown Refer ID gives the empty
    // part between the two bars.
    EXPECT_EQ(m->Values.at(0),
              QStringList({"12 kg", "12", "No", "", "space !",
                           "12 kg|2024-02-01T08:00:00+03:00||" + day + "|Not Available|Log|2024-02-01"}));
    // Text that is not a date leaves the cell empty.
    EXPECT_EQ(m->Values.at(1).at(3), "");
    // A macro changes what is shown, while the stored date is kept apart and stays as it was.
    EXPECT_EQ(m->OriginalDateValues.at(0).at(3), "2024-02-01T08:00:00+03:00");

    // Run by run: after the first row's run the date shows as set, before the second changes it.
    setMacro(id, "EventHandle RecordShow()\nSetCell(CurrentRow, \"at\", \"2010-05-04T09:30:00+03:00\")\n"
                 "SetCell(CurrentRow, \"done\", \"TRUE\")\nEnd EventHandle");
    auto again = loaded(id, "2024-02-01");
    EXPECT_EQ(again->Values.at(1).at(3), Date(2010, 5, 4).ShortDate());
    EXPECT_EQ(again->Values.at(1).at(2), "Yes");
}

// A macro that does not compile, or stops, leaves the report as the stored cells make it; nobody
// is told but the system log.
TEST_F(ModMacroReportTest, AFailingMacroLeavesTheReportWorking)
{
    LogWatch watch;
    const qint32 id = log();
    writeRows(id, "2024-02-01", {{"5"}});
    // The first macro breaks off in the middle of a call and does not compile. The second
    // compiles, writes a cell and then stops at an integer division by zero.
    for (const QString& macro :
         {QString("EventHandle RecordShow()\nSetCell(0, \"note\", \nEnd EventHandle"),
          QString(
              "EventHandle RecordShow()\nSetCell(0, \"note\", \"7\")\nDim x As Integer = 1 \\ 0\nEnd EventHandle")}) {
        setMacro(id, macro);
        auto m = loaded(id, "2024-02-01");
        ASSERT_EQ(m->Values.size(), 1);
        // Either text passes: "5 kg" is the stored cell, "7 kg" what the second macro wrote before
        // it stopped.
        EXPECT_TRUE(m->Values.at(0).at(0) == "5 kg" || m->Values.at(0).at(0) == "7 kg");
    }
    EXPECT_TRUE(dialogs.shown.isEmpty()) << told().toStdString();
    // One log line for each of the two macros.
    EXPECT_EQ(watch.containing("Macro RecordShow of module \"Log\"").size(), 2);
}

// The runs for the rows of one day's load share one budget: a handler that never ends holds the
// load up once, and the rows after it show their stored cells; the next day's load runs again.
TEST_F(ModMacroReportTest, TheRowsOfADaysLoadShareOneBudget)
{
    qint64 now = 0;
    // Time passes only by being read, so the budget runs out after a number of readings, without
    // real waiting and the same on each machine.
    Clock::setMonotonicSource([&] { return now += 50'000'000; }); // 50 ms each time it is read
    // The source refers to the local `now`, so it has to be removed before the test ends, also
    // when an assertion leaves early.
    const auto restore = qScopeGuard([] { Clock::setMonotonicSource(nullptr); });
    LogWatch watch;
    const qint32 id = log();
    writeRows(id, "2024-02-01", {{"1"}, {"2"}, {"3"}});
    writeRows(id, "2024-02-02", {{"4"}});
    // The cell is written before the endless loop, in which `i` stays 0. A "yes" therefore shows
    // that the row's run was started.
    setMacro(id, "EventHandle RecordShow()\n  SetCell(CurrentRow, \"seen\", \"yes\")\n  Dim i As Integer\n"
                 "  While i < 10\n  Wend\nEnd EventHandle");
    auto first = loaded(id, "2024-02-01");
    ASSERT_EQ(first->Values.size(), 3);
    EXPECT_EQ(first->Values.at(0).at(5), "yes");
    // The first row has used up the budget, so this row's macro does not get as far as its first
    // statement.
    EXPECT_EQ(first->Values.at(1).at(5), "");
    EXPECT_EQ(first->Values.at(2).at(0), "3 kg");
    EXPECT_EQ(first->Values.at(2).at(5), "");
    // One log line for the whole load, not one for each of the three rows.
    EXPECT_EQ(watch.containing("error 105").size(), 1);
    auto second = loaded(id, "2024-02-02");
    EXPECT_EQ(second->Values.at(0).at(5), "yes");
    EXPECT_EQ(watch.containing("error 105").size(), 2);
}

// The report page shows what RecordShow wrote: the HTML report and the PDF.
TEST_F(ModMacroReportTest, TheReportShowsWhatTheMacroWrote)
{
    const qint32 id = addModule("Weights", {{"Morning", ModField::Text, "kg", "1*", "0", false, false, "am"},
                                            {"Evening", ModField::Text, "kg", "1*", "0", false, false, "pm"},
                                            {"Total", ModField::Text, "kg", "1*", "0", false, true, "total"},
                                            {"Day", ModField::Text, "", "2*", "0", false, true, "day"}});
    // `Val` takes the number in front of the unit, so "70.5 kg" and "71 kg" add up to 141.5, and 1
    // and 2 give "3.0" by the format. The macro adds " kg" itself, as Total is a field that gets
    // no unit.
    setMacro(id, "EventHandle RecordShow()\n"
                 "  Dim sum As Double = Val(GetCell(CurrentRow, \"am\")) + Val(GetCell(CurrentRow, \"pm\"))\n"
                 "  SetCell(CurrentRow, \"total\", Format(sum, \"0.0\") & \" kg\")\n"
                 "  SetCell(CurrentRow, \"day\", DateShowed.LongDate)\n"
                 "End EventHandle");
    addDay("2026-01-02", 5, "A day");
    writeRows(id, "2026-01-02", {{"70.5", "71"}, {"1", "2"}});
    open();
    const QString html = ReportShared::GenerateReport(date("2026-01-02"), window->ModCtrl.get(), 0);
    EXPECT_TRUE(html.contains(">141.5 kg</td>")) << html.toStdString();
    EXPECT_TRUE(html.contains(">3.0 kg</td>"));
    EXPECT_TRUE(html.contains(date("2026-01-02").LongDate()));

    // The day has to be set before the menu is refreshed, since the test needs "ViewReport"
    // enabled for it.
    window->d = date("2026-01-02");
    MenuBar_main::instance()->enableMenuItems();
    QAction* view = MenuBar_main::instance()->item("ViewReport");
    ASSERT_TRUE(view && view->isEnabled());
    view->trigger();
    // Both answers are queued before the export is triggered and are used in this order; the
    // second is the path of the PDF read below.
    dialogs.add(true);
    dialogs.add(home() + "/Report.pdf");
    MenuBar_main::instance()->enableMenuItems();
    MenuBar_main::instance()->item("FileExport")->trigger();
    // Runs of white space and line breaks become single blanks, so a number and its unit are found
    // together even if the extracted text breaks between them.
    const QString text = PdfTools::text(home() + "/Report.pdf").simplified();
    for (const char* expected : {"Weights", "70.5 kg", "71 kg", "141.5 kg", "3.0 kg"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
}

} // namespace
