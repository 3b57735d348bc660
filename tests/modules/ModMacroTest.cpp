// Module macros: the handler blocks of a macro text, the prelude and run constants put in front of
// every run, the syntax check's line mapping, and runs that fail, run away or are asked for again.
#include "FakeMacroGrid.h"
#include "LogWatch.h"
#include "MerTest.h"
#include "ScopedTimeZone.h"

#include "modules/ModRuntimeCheck.h"
#include "modules/ModRuntimeOutput.h"
#include "modules/ModShared.h"

#include <QSignalSpy>

namespace {

using namespace Scripting;

// A grid context of a class of its own: no macro has been checked against it before this test.
class FreshRuntime : public ModRuntime
{
    Q_OBJECT
public:
    using ModRuntime::ModRuntime;
};

// The lines of a source, each line end (CR, LF or both) ending one.
QStringList sourceLines(const QString& source)
{
    QString s = source;
    s.replace("\r\n", "\n").replace('\r', '\n');
    return s.split('\n');
}

// What a run's source holds after the prelude, the constants and the empty line after them: the
// public code, an empty line, the handler.
QString afterConstants(const QString& source)
{
    return sourceLines(source).mid(101).join('\n');
}

class ModMacroTest : public MerTest
{
protected:
    FakeMacroGrid grid;

    // Runs one event of the macro and tells what ran: the source after the constants, or "-" for
    // no run.
    QString ran(ModMacro* m, int kind, const QString& ref = QString(), int row = 0)
    {
        m->Source = "-";
        if (kind == 0)
            m->RecordShow(row);
        else if (kind == 1)
            m->CellValueChange(row, ref);
        else
            m->ButtonClick(row, ref);
        return m->Source == "-" ? "-" : afterConstants(m->Source);
    }
};

TEST_F(ModMacroTest, ThePreludeIs93LinesThatCompileAgainstEveryContext)
{
    const QString& prelude = ModMacro::Prelude();
    EXPECT_EQ(sourceLines(prelude).size(), 93);
    EXPECT_FALSE(prelude.contains('\n'));
    EXPECT_FALSE(prelude.endsWith('\r'));
    EXPECT_EQ(sourceLines(prelude).first(), "Class Date");
    EXPECT_EQ(sourceLines(prelude).last(), "End Class");
    for (int blank : {8, 15, 22, 29, 36, 43, 50, 60, 82})
        EXPECT_EQ(sourceLines(prelude).at(blank - 1), "") << blank;

    std::vector<std::unique_ptr<ScriptContext>> contexts;
    contexts.push_back(std::make_unique<ModRuntimeCheck>());
    contexts.push_back(std::make_unique<ModRuntime>(&grid));
    contexts.push_back(std::make_unique<ModRuntimeOutput>(nullptr, std::nullopt));
    for (auto& context : contexts) {
        ModMacro m;
        QSignalSpy errors(&m, &Script::CompilerError);
        m.Context = std::move(context);
        m.Check("Dim d As New Date\nd.Day = 3\nd.ISODateTime = \"x\"\nShowMessage(d.ShortDate & d.ISODateTime)");
        EXPECT_TRUE(errors.isEmpty()) << (errors.isEmpty() ? "" : errors.first().at(2).toString().toStdString());
    }
}

TEST_F(ModMacroTest, TheRunConstantsFollowThePreludeAsLines94To100)
{
    grid.caption = "Mood \"log\"\r\nsecond line";
    grid.rows = {{}, {}};
    ModMacro* m = grid.macro("EventHandle CellValueChange(\"Ref\"\"x\")\n"
                             "SetCell(CurrentRow, \"name\", ModuleName)\n"
                             "SetCell(CurrentRow, \"ref\", CurrentFieldID)\n"
                             "SetCell(CurrentRow, \"row\", CurrentRow)\n"
                             "SetCell(CurrentRow, \"day\", DateShowed.SQLDateTime)\n"
                             "End EventHandle");
    grid.asked.clear();
    m->CellValueChange(1, "Ref");
    EXPECT_EQ(grid.asked.mid(0, 2), QStringList({"Caption", "DateShowed"})) << "the name first, then the day";
    const QStringList lines = sourceLines(m->Source);
    EXPECT_EQ(lines.mid(0, 93), sourceLines(ModMacro::Prelude()));
    EXPECT_EQ(lines.at(93), "");
    EXPECT_EQ(lines.at(94), "Const CurrentRow=1");
    EXPECT_EQ(lines.at(95), "Const CurrentFieldID=\"Ref\"");
    EXPECT_EQ(lines.at(96), "Const ModuleName=\"Mood \"\"log\"\"\" & Chr(13) & \"\" & Chr(10) & \"second line\"");
    EXPECT_EQ(lines.at(97), "Dim DateShowed As Date");
    EXPECT_EQ(lines.at(98), "DateShowed=New Date");
    EXPECT_EQ(lines.at(99), "DateShowed.TotalSeconds=" + QString::number(qint64(grid.day.TotalSeconds())));
    EXPECT_EQ(lines.at(100), "");
    // The name reached the macro as it is; nothing of it ran as code.
    EXPECT_EQ(grid.rows.at(1).value("name"), grid.caption);
    EXPECT_EQ(grid.rows.at(1).value("ref"), "Ref");
    EXPECT_EQ(grid.rows.at(1).value("row"), "1");
    EXPECT_EQ(grid.rows.at(1).value("day"), "2024-02-01 10:00:00");

    // A negative row and a reference with quotes and a line end compile too.
    m->Initialize("EventHandle ButtonClick(\"a\")\nSetCell(0, \"got\", CurrentFieldID & CurrentRow)\nEnd EventHandle");
    grid.rows = {{}};
    m->CellValueChange(-3, "a");
    m->ButtonClick(-3, "a");
    EXPECT_EQ(grid.rows.at(0).value("got"), "a-3");
}

// How a macro text divides into handler blocks and public code, seen through what runs.
TEST_F(ModMacroTest, HandlerBlocksAndPublicCode)
{
    struct Case
    {
        const char* name;
        QString code;
        QString recordShow;  // what a RecordShow run holds after the constants, "-" for no run
        QString change;      // CellValueChange of field "a"
        QString changeOther; // CellValueChange of field "c"
        QString click;       // ButtonClick of field "a"
    };
    const QString handler = "ShowMessage(\"x\")";
    const QList<Case> cases = {
        {"LineFeeds", "EventHandle RecordShow()\nShowMessage(\"x\")\nEnd EventHandle", "\n" + handler + "\n", "-", "-",
         "-"},
        {"CarriageReturns", "EventHandle RecordShow()\rShowMessage(\"x\")\rEnd EventHandle", "\n" + handler + "\n", "-",
         "-", "-"},
        {"Both", "EventHandle RecordShow()\r\nShowMessage(\"x\")\r\nEnd EventHandle", "\n" + handler + "\n", "-", "-",
         "-"},
        {"AnyLetterCase", "eventhandle RECORDSHOW()\nShowMessage(\"x\")\nend eventhandle", "\n" + handler + "\n", "-",
         "-", "-"},
        {"BlankBeforeTheParenthesisOpensNothing", "EventHandle RecordShow ()\nShowMessage(\"x\")\nEnd EventHandle", "-",
         "-", "-", "-"},
        {"TwoReferencesTrimmed", "EventHandle CellValueChange(\" A , b \")\nShowMessage(\"x\")\nEnd EventHandle", "-",
         "\n" + handler + "\n", "-", "-"},
        {"NoQuotesNeverRuns", "EventHandle CellValueChange(a)\nShowMessage(\"x\")\nEnd EventHandle", "-", "-", "-",
         "-"},
        {"EmptyQuotesNeverRun", "EventHandle ButtonClick(\"\")\nShowMessage(\"x\")\nEnd EventHandle", "-", "-", "-",
         "-"},
        {"TwoButtonClickBlocksJoin",
         "EventHandle ButtonClick(\"c\")\nShowMessage(\"1\")\nEnd EventHandle\nEventHandle "
         "ButtonClick(\"a\")\nShowMessage(\"2\")\nEnd EventHandle",
         "-", "-", "-", "\nShowMessage(\"1\")\nShowMessage(\"2\")\n"},
        {"RecordShowIgnoresItsList", "EventHandle RecordShow(\"zz\")\nShowMessage(\"x\")\nEnd EventHandle",
         "\n" + handler + "\n", "-", "-", "-"},
        {"IndentsAndBlankLinesGo",
         "\n  Dim p As Integer  \n\nEventHandle RecordShow()\n\n    ShowMessage(\"x\")\n\n  End EventHandle\n",
         "Dim p As Integer\n\n" + handler + "\n", "-", "-", "-"},
        {"OnlyPublicCodeRunsNothing", "ShowMessage(\"x\")\nDim y As Integer", "-", "-", "-", "-"},
        {"PublicCodeRunsBeforeEveryHandler",
         "Dim p As Integer\nEventHandle RecordShow()\np = 1\nEnd EventHandle\nEventHandle CellValueChange(\"a\")\np = "
         "2\nEnd "
         "EventHandle\nEventHandle ButtonClick(\"a\")\np = 3\nEnd EventHandle",
         "Dim p As Integer\n\np = 1\n", "Dim p As Integer\n\np = 2\n", "-", "Dim p As Integer\n\np = 3\n"},
        {"AnUnclosedBlockTakesTheRest", "EventHandle RecordShow()\np = 1\nEventHandle Other()\np = 2",
         "\np = 1\np = 2\n", "-", "-", "-"},
        {"ABlockLineSwitchesTheOpenBlock",
         "EventHandle RecordShow()\np = 1\nEventHandle ButtonClick(\"a\")\np = 2\nEnd EventHandle\nEnd EventHandle\nq "
         "= 3",
         "q = 3\n\np = 1\n", "-", "-", "q = 3\n\np = 2\n"},
        {"AnUnknownBlockOutsideIsPublic",
         "EventHandle Other()\np = 1\nEnd EventHandle\nEventHandle RecordShow()\nq = 2\nEnd EventHandle",
         "p = 1\n\nq = 2\n", "-", "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.rows = {{}};
        ModMacro* m = grid.macro(c.code);
        dialogs.shown.clear();
        EXPECT_EQ(ran(m, 0), c.recordShow);
        EXPECT_EQ(ran(m, 1, "a"), c.change);
        EXPECT_EQ(ran(m, 1, "c"), c.changeOther);
        EXPECT_EQ(ran(m, 2, "a"), c.click);
        delete m;
    }
}

TEST_F(ModMacroTest, AMacroWithoutHandlersAsksTheContextNothing)
{
    ModMacro* m = grid.macro("ShowMessage(\"public\")\nDim x As Integer");
    grid.asked.clear();
    m->RecordShow(0);
    m->CellValueChange(0, "a");
    m->ButtonClick(0, "a");
    EXPECT_TRUE(grid.asked.isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    m->Initialize("");
    m->RecordShow(0);
    EXPECT_TRUE(grid.asked.isEmpty());
}

TEST_F(ModMacroTest, ASecondInitializeReplacesTheHandlers)
{
    grid.rows = {{}};
    ModMacro* m = grid.macro("EventHandle RecordShow()\nSetCell(0, \"a\", \"1\")\nEnd EventHandle\n"
                             "EventHandle ButtonClick(\"a\")\nSetCell(0, \"b\", \"2\")\nEnd EventHandle");
    m->Initialize("EventHandle ButtonClick(\"a\")\nSetCell(0, \"b\", \"3\")\nEnd EventHandle");
    m->RecordShow(0);
    m->ButtonClick(0, "a");
    EXPECT_EQ(grid.rows.at(0).value("a"), "");
    EXPECT_EQ(grid.rows.at(0).value("b"), "3");
}

// A run that does not compile, stops with an error or runs away ends without a word to the user;
// the system log has it, and the next event runs again.
TEST_F(ModMacroTest, AFailedRunEndsSilentlyAndIsLogged)
{
    LogWatch log;
    grid.rows = {{{"n", "0"}}};
    ModMacro* m = grid.macro("EventHandle RecordShow()\nSetCell(0, \"n\", Val(GetCell(0, \"n\")) + 1)\n"
                             "If CurrentRow = 1 Then SetCell(0, \"x\", 1 \\ 0)\nIf CurrentRow = 2 Then\n"
                             "While True\nWend\nEnd If\nEnd EventHandle\n"
                             "EventHandle ButtonClick(\"a\")\nSetCell(0, \"n\", Undeclared)\nEnd EventHandle");
    m->RecordShow(1);
    m->RecordShow(2);
    m->ButtonClick(0, "a");
    m->RecordShow(0);
    EXPECT_EQ(grid.rows.at(0).value("n"), "3");
    EXPECT_TRUE(dialogs.shown.isEmpty());
    const QStringList entries = log.containing("Macro ");
    ASSERT_EQ(entries.size(), 3) << entries.join('\n').toStdString();
    EXPECT_TRUE(entries.at(0).contains("RecordShow of module \"Log\"") && entries.at(0).contains("Division by zero"));
    EXPECT_TRUE(entries.at(1).contains("error 105"));
    EXPECT_TRUE(entries.at(2).contains("ButtonClick") && entries.at(2).contains("Undeclared"));
}

// A run asked for while the macro's own run waits (here: while the grid answers a call of the run)
// is dropped; so is one asked for from within a message box of the run.
TEST_F(ModMacroTest, ARunAskedForDuringARunIsDropped)
{
    LogWatch log;
    grid.rows = {{{"n", "0"}}};
    ModMacro* m = grid.macro("EventHandle CellValueChange(\"n\")\nSetCell(0, \"n\", Val(GetCell(0, \"n\")) + 1)\n"
                             "End EventHandle");
    int nested = 0;
    grid.onOperation = [&](const QString& what) {
        if (what.startsWith("SetCell") && nested++ == 0)
            m->CellValueChange(0, "n"); // as a grid may when a macro's change looks like a user's edit
    };
    m->CellValueChange(0, "n");
    EXPECT_EQ(grid.rows.at(0).value("n"), "1");
    EXPECT_EQ(log.containing("skipped").size(), 1);
    grid.onOperation = nullptr;
    m->CellValueChange(0, "n");
    EXPECT_EQ(grid.rows.at(0).value("n"), "2");
}

// The grid (and with it its macro and context) goes while a run waits: the run ends and touches
// neither.
TEST_F(ModMacroTest, AGridThatGoesDuringARunEndsIt)
{
    auto* owner = new FakeMacroGrid;
    owner->rows = {{}};
    ModMacro* m = owner->macro("EventHandle RecordShow()\nSetCell(0, \"a\", \"1\")\nSetCell(0, \"b\", \"2\")\n"
                               "End EventHandle");
    QStringList asked;
    owner->onOperation = [&](const QString& what) {
        asked << what;
        if (what.startsWith("SetCell"))
            delete owner;
    };
    m->RecordShow(0);
    EXPECT_EQ(asked.filter("SetCell").size(), 1);
}

// The syntax check: every block a Sub in its place, so that macro line k is line 101 + k.
TEST_F(ModMacroTest, TheCheckReportsErrorsOnTheMacrosOwnLines)
{
    struct Case
    {
        const char* name;
        QString code;
        int line; // -1: no error
        int number;
    };
    const QList<Case> cases = {
        {"FirstLine", "Dim x As", 101, SyntaxError},
        {"AfterBlankAndIndentedLines", "\n   \n  Dim a As Integer\n\n    ' note\nPrint(a)", 106, UndeclaredName},
        {"InsideABlock", "EventHandle RecordShow()\n  Dim a As Integer\n  a = \"x\"\nEnd EventHandle", 103,
         TypeMismatch},
        {"AnyBlockNameIsASub", "EventHandle Whatever(\"a, b\")\nShowMessage(\"x\")\nEnd EventHandle\nWhatever", -1, 0},
        {"LowerCaseBlockLines",
         "eventhandle RecordShow(\"a\")\nShowMessage(CStr(CurrentRow) & ModuleName)\nend eventhandle", -1, 0},
        {"ContextOperationsAndTheDateClass",
         "EventHandle ButtonClick(\"a\")\nDim d As Date = DateShowed\nd.Month = 3\nSetCell(CurrentRow, \"a\", "
         "d.ShortDate)\n"
         "ShowMessage(HttpGet(\"https://example.invalid/\" & EncodeURL(GetCell(0, \"a\")), 5))\n"
         "Dim n As Double = _DateSet(1, 2, 3, 4, 5, 6, 7, 8)\nEnd EventHandle",
         -1, 0},
        {"AnErrorInABlockThatOpensNothing", "EventHandle RecordShow ()\nnope\nEnd EventHandle", 102, UndeclaredName},
        {"AnUnclosedBlock", "EventHandle RecordShow()\nShowMessage(\"x\")", 101, BlockNotClosed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModMacro m;
        m.Context = std::make_unique<ModRuntimeCheck>();
        QSignalSpy errors(&m, &Script::CompilerError);
        m.Check(c.code);
        if (c.line < 0) {
            EXPECT_TRUE(errors.isEmpty()) << (errors.isEmpty() ? "" : errors.first().at(2).toString().toStdString());
            continue;
        }
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors.first().at(0).toInt(), c.line) << errors.first().at(2).toString().toStdString();
        EXPECT_EQ(errors.first().at(1).toInt(), c.number) << errors.first().at(2).toString().toStdString();
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ModMacroTest, TheCheckedSource)
{
    ModMacro m;
    m.Context = std::make_unique<ModRuntimeCheck>();
    m.Check("EventHandle RecordShow(\"a\")\r\n  x\rEnd EventHandle\nlast");
    const QString lf = m.Source;
    const QStringList lines = sourceLines(lf);
    EXPECT_EQ(lines.mid(94, 7),
              QStringList({"Const CurrentRow=0", "Const CurrentFieldID=\"\"", "Const ModuleName=\"\"",
                           "Dim DateShowed As Date", "DateShowed=New Date", "DateShowed.TotalSeconds=0", ""}));
    EXPECT_EQ(lines.mid(101), QStringList({"Sub RecordShow()", "x", "End Sub", "last", ""}));
    for (const char* ends : {"\n", "\r", "\r\n"}) {
        m.Check(QString("EventHandle RecordShow(\"a\")%1  x%1End EventHandle%1last").arg(ends));
        EXPECT_EQ(m.Source, lf);
    }
}

// The seven-number _DateSet is the check context's alone: a run on the grid does not find it.
TEST_F(ModMacroTest, TheSevenNumberDateSetIsOnlyTheChecks)
{
    LogWatch log;
    grid.rows = {{}};
    ModMacro* m =
        grid.macro("EventHandle RecordShow()\nDim n As Double = _DateSet(1, 2, 3, 4, 5, 6, 7, 8)\nEnd EventHandle");
    m->RecordShow(0);
    EXPECT_EQ(m->LastOutcome().error.number, WrongArgumentCount);
}

// The three kinds of macro a user writes first, on a grid: a total kept up to date, a button
// that tells the row's day, and a date cell written out on every row shown.
TEST_F(ModMacroTest, ATotalAMessageAndAFormattedDate)
{
    grid.rows = {{{"am", "70.5 kg"}, {"pm", "71 kg"}, {"when", "2010-05-04T09:30:00+02:00"}, {"drug", "Lithium"}}};
    ModMacro* m =
        grid.macro("EventHandle CellValueChange(\"am, pm\")\n"
                   "  Dim sum As Double = Val(GetCell(CurrentRow, \"am\")) + Val(GetCell(CurrentRow, \"pm\"))\n"
                   "  SetCell(CurrentRow, \"total\", Format(sum, \"0.0\"))\n"
                   "End EventHandle\n"
                   "EventHandle ButtonClick(\"ask\")\n"
                   "  ShowMessage(GetCell(CurrentRow, \"drug\") & \" on \" & GetStartDate(CurrentRow))\n"
                   "End EventHandle\n"
                   "EventHandle RecordShow()\n"
                   "  Dim d As New Date\n"
                   "  d.ISODateTime = GetCell(CurrentRow, \"when\")\n"
                   "  SetCell(CurrentRow, \"shown\", d.LongDate & \" at \" & d.ShortTime)\n"
                   "End EventHandle");
    m->CellValueChange(0, "PM");
    EXPECT_EQ(grid.rows.at(0).value("total"), "141.5");
    m->ButtonClick(0, "ask");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().message, "Lithium on " + grid.day.ShortDate());
    m->RecordShow(0);
    const Date when(2010, 5, 4, 9, 30);
    EXPECT_EQ(grid.rows.at(0).value("shown"), when.LongDate() + " at " + when.ShortTime());
}

// The prelude's Date class through the grid's context.
TEST_F(ModMacroTest, TheDateClassWorksThroughTheContext)
{
    grid.day = Date(2010, 5, 4, 9, 30);
    grid.rows = {{}};
    ModMacro* m = grid.macro("EventHandle RecordShow()\n"
                             "SetCell(0, \"day\", DateShowed.Day & \"/\" & DateShowed.Month & \"/\" & DateShowed.Year "
                             "& \" \" & DateShowed.DayOfWeek)\n"
                             "DateShowed.Month = 3\n"
                             "SetCell(0, \"march\", DateShowed.SQLDateTime & \" \" & DateShowed.ShortDate)\n"
                             "Dim keep As Double = DateShowed.TotalSeconds\n"
                             "DateShowed.ISODateTime = \"not a date\"\n"
                             "SetCell(0, \"kept\", DateShowed.TotalSeconds = keep)\n"
                             "DateShowed.ISODateTime = \"2011-01-02T03:04:05+05:30\"\n"
                             "SetCell(0, \"iso\", DateShowed.ISODateTime & \" \" & DateShowed.GMTOffset)\n"
                             "Dim now As New Date\n"
                             "SetCell(0, \"now\", now.TotalSeconds)\n"
                             "End EventHandle");
    const double before = Date().TotalSeconds();
    m->RecordShow(0);
    const double after = Date().TotalSeconds();
    const QHash<QString, QString>& row = grid.rows.at(0);
    EXPECT_EQ(row.value("day"), "4/5/2010 3");
    EXPECT_EQ(row.value("march"), "2010-03-04 09:30:00 " + Date(2010, 3, 4).ShortDate());
    EXPECT_EQ(row.value("kept"), "True");
    EXPECT_EQ(row.value("iso"), "2011-01-02T03:04:05+05:00 5");
    EXPECT_GE(row.value("now").toDouble(), before);
    EXPECT_LE(row.value("now").toDouble(), after);
}

// The date-time text a macro writes names the date's moment, in a zone of half hours too.
TEST_F(ModMacroTest, ADateTimeAMacroWritesNamesItsMoment)
{
    const ScopedTimeZone zone("Asia/Kolkata");
    grid.rows = {{}};
    ModMacro* m = grid.macro("EventHandle RecordShow()\n  Dim d As New Date\n"
                             "  SetCell(0, \"when\", d.ISODateTime)\nEnd EventHandle");
    m->RecordShow(0);
    const QString written = grid.rows.at(0).value("when");
    std::optional<Date> moment;
    ASSERT_TRUE(ModShared::ParseISODateTime(written, moment)) << written.toStdString();
    EXPECT_TRUE(written.endsWith("+05:00")) << written.toStdString();
    EXPECT_LT(qAbs(moment->toUtc().secsTo(QDateTime::currentDateTimeUtc())), 120) << written.toStdString();
}

// The prelude's Date keeps to the built-in functions and the context's date operations whatever
// functions the macro declares, in its first run as after other macros have compiled it.
TEST_F(ModMacroTest, ThePreludeBindsAlikeWhateverTheMacroDeclares)
{
    grid.rows = {{}};
    const QString shadowing =
        "Function NthField(a As String, b As String, n As Integer) As String\n  Return \"7\"\nEnd Function\n"
        "Function Val(t As String) As Double\n  Return 7\nEnd Function\n"
        "Function _DateSet(y As Integer, m As Integer, d As Integer, h As Integer, i As Integer, s As Integer, "
        "b As Double) As Double\n  Return 0\nEnd Function\n";
    const QString handler = "EventHandle RecordShow()\n  Dim d As New Date\n"
                            "  d.ISODateTime = \"2024-03-05T10:20:30+01:00\"\n  d.Day = 7\n"
                            "  SetCell(0, \"out\", d.SQLDate & \" \" & Val(\"2\"))\nEnd EventHandle\n";
    QStringList seen;
    for (const QString& code : {shadowing + handler, handler, shadowing + handler}) {
        ModMacro m;
        m.Context = std::make_unique<FreshRuntime>(&grid);
        m.Initialize(code);
        m.RecordShow(0);
        seen << grid.rows.at(0).value("out") + m.LastOutcome().error.message;
    }
    EXPECT_EQ(seen, QStringList({"2024-03-07 7", "2024-03-07 2", "2024-03-07 7"}));
}

} // namespace

#include "ModMacroTest.moc"
