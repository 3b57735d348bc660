// Module macros in this process: the syntax check's compile of the prelude and a 200-line macro,
// a typical macro's RecordShow for the 100 rows of a module in the report, and hostile macros
// (each the time until its load ends and the memory the process took on meanwhile).
#include "FigureTools.h"
#include "Figures.h"

#include "platform/Dialogs.h"

#include "modules/ModMacro.h"
#include "modules/ModOutput.h"
#include "modules/ModRuntimeCheck.h"
#include "modules/ModRuntimeOutput.h"

#include <unistd.h>

namespace Figures {

namespace {

// A macro of 200 lines: helper functions, a Select Case, loops and the three handlers.
QString longMacro()
{
    // These 15 lines are the start of a count that must end at exactly 200. The handler's opening
    // makes 16, 26 rounds of four lines reach 120, and the next two lines make 122. Then 13 rounds
    // of five lines reach 187, two more make 189, ten messages fill up to 199, and the closing
    // line is the 200th.
    QStringList lines = {"' Weights and notes",  "Const Unit = \" kg\"", "Function Kilos(text As String) As Double",
                         "  Return Val(text)",   "End Function",         "Function Label(n As Double) As String",
                         "  Select Case n",      "  Case Is < 50",       "    Return \"light\"",
                         "  Case 50 To 90",      "    Return \"usual\"", "  Case Else",
                         "    Return \"heavy\"", "  End Select",         "End Function"};
    lines << "EventHandle RecordShow()";
    // The round's number goes into each variable name, v0 to v25, so no name is declared twice in
    // the handler. The size is tested before a round, not within it, so a round is always added
    // whole.
    for (int i = 0; lines.size() < 120; ++i)
        lines << QStringLiteral("  Dim v%1 As Double = Kilos(GetCell(CurrentRow, \"am\")) + %1").arg(i)
              << QStringLiteral("  If v%1 > 60 And Len(Label(v%1)) > 0 Then").arg(i)
              << QStringLiteral("    SetCell(CurrentRow, \"note\", Label(v%1) & Unit & \" \" & DateShowed.ShortDate)")
                     .arg(i)
              << QStringLiteral("  End If");
    lines << "End EventHandle"
          << "EventHandle CellValueChange(\"am, pm\")";
    for (int i = 0; lines.size() < 185; ++i)
        lines << QStringLiteral("  Dim t%1 As String = Trim(GetCell(CurrentRow, CurrentFieldID))").arg(i)
              << QStringLiteral("  For k%1 = 1 To Len(t%1)").arg(i)
              << QStringLiteral("    If Mid(t%1, k%1, 1) = \",\" Then t%1 = Left(t%1, k%1 - 1)").arg(i)
              << QStringLiteral("  Next") << QStringLiteral("  SetCell(CurrentRow, CurrentFieldID, t%1)").arg(i);
    lines << "End EventHandle"
          << "EventHandle ButtonClick(\"go\")";
    while (lines.size() < 199)
        lines << QStringLiteral("  ShowMessage(\"Row \" & CurrentRow & \": \" & GetCell(CurrentRow, \"note\"))");
    lines << "End EventHandle";
    return lines.join('\n');
}

// Reads the fields am, pm and done and writes total and note, so it depends on the field names
// that Macros gives its view. Since it never writes what it reads, repeated runs over the same
// view give the same result.
const QString kTypicalMacro =
    "EventHandle RecordShow()\n"
    "  Dim sum As Double = Val(GetCell(CurrentRow, \"am\")) + Val(GetCell(CurrentRow, \"pm\"))\n"
    "  SetCell(CurrentRow, \"total\", Format(sum, \"0.0\"))\n"
    "  If GetCell(CurrentRow, \"done\") = \"TRUE\" Then\n"
    "    SetCell(CurrentRow, \"note\", \"Checked on \" & DateShowed.ShortDate)\n"
    "  End If\n"
    "End EventHandle\n";

ModFieldOutput field(const QString& referID, qint32 type, const QString& unit = QString())
{
    ModFieldOutput f;
    f.ReferID = referID;
    f.Type = type;
    f.Unit = unit;
    return f;
}

// A macro that never ends by itself, or holds ever more, or asks the user again and again.
struct Hostile
{
    const char* key;
    const char* title;
    // Holds the statements without the handler's first and last line, which HostileMacros puts
    // around them. It is a QString, unlike the texts above, because some bodies are joined with
    // kBigText.
    QString handler; // the body of RecordShow
    int rows = 1;    // rows of the load, whose runs share one budget
};

// Eight characters doubled 17 times make 8 * 131072 = 1048576 characters, or 2 MB at two bytes
// each. This must stay above kHostile, whose initializers read it: objects in one source file are
// initialized from top to bottom.
const QString kBigText = "  Dim big As String = \"abcdefgh\"\n  For k = 1 To 17\n    big = big & big\n  Next\n"; // 1M

// The bodies are built so that nothing can be skipped or shared. InStr looks for a z in a text of
// a to h and so scans all 8388608 characters. Each Box gets its own number appended to the big
// text and keeps the previous one reachable through Other. Deep holds a text of its own in each of
// its 191 calls, n going from 190 down to 0, close to 400 MB if nothing stopped it.
const Hostile kHostile[] = {
    {"macro_hostile_doubling", "Hostile macro: text grown by 2 characters to 100 million",
     "  Dim s As String\n  While Len(s) < 100000000\n    s = s & \"ab\"\n  Wend\n"},
    {"macro_hostile_instr", "Hostile macro: InStr and UCase in a loop over 8 million characters",
     "  Dim s As String = \"abcdefgh\"\n  For k = 1 To 20\n    s = s & s\n  Next\n  Dim n As Integer\n"
     "  Dim t As String\n  While True\n    n = InStr(s, \"z\")\n    t = UCase(s)\n  Wend\n"},
    {"macro_hostile_loop_rows", "Hostile macro: a forgotten increment in each of 100 rows",
     "  Dim i As Integer\n  While i < 10\n  Wend\n", 100},
    {"macro_hostile_objects", "Hostile macro: objects each holding a 2 MB text",
     kBigText + "  Dim head As Box\n  For i = 1 To 100000\n    Dim b As New Box\n    b.T = big & i\n"
                "    b.Other = head\n    head = b\n  Next\n"},
    {"macro_hostile_frames", "Hostile macro: nested calls each holding a 2 MB text",
     kBigText + "  Dim n As Integer = Deep(big, 190)\n"},
    {"macro_hostile_messages", "Hostile macro: ShowMessage in a loop, stopped at its second box",
     "  For i = 1 To 1000000\n    ShowMessage(\"Message \" & i)\n  Next\n"},
};

// Put before each hostile handler, though only two use it: Box serves the objects macro and Deep
// the nested calls.
const QString kHostileHelpers = "Class Box\n  Dim T As String\n  Dim Other As Box\nEnd Class\n"
                                "Function Deep(t As String, n As Integer) As Integer\n"
                                "  Dim mine As String = t & n\n  If n = 0 Then Return 0\n"
                                "  Return Deep(t, n - 1) + 1\nEnd Function\n";

// The hostile macros, each run as a load of its rows in the report's module view: the time until
// the load ends, and how far the process's peak memory rose above what it held before.
QList<Figure> HostileMacros(const BenchContext& context)
{
    QList<Figure> figures;
    ModOutput view;
    view.Name = QStringLiteral("Hostile");
    view.Fields = {field("note", 0)};
    // One view serves all the macros, so it has as many rows as the largest load asks for, which
    // is 100.
    for (int r = 0; r < 100; ++r) {
        view.Values << QStringList{QString()};
        view.OriginalDateValues << QStringList(1);
        view.StartDates << Date(2024, 2, 1).ShortDate();
    }
    const Date day(2024, 2, 1, 10);
    Dialogs::Answerer answers;
    Dialogs::Answerer* previous = Dialogs::answerer();
    Dialogs::setAnswerer(&answers);
    // Puts the previous answerer back on each way out, including a thrown BenchFailure. It is
    // declared after answers and so runs before answers is destroyed, which leaves no pointer to a
    // dead object.
    const auto restore = qScopeGuard([&] { Dialogs::setAnswerer(previous); });
    for (const Hostile& h : kHostile) {
        Figure time{QString::fromLatin1(h.key), QString::fromLatin1(h.title), Unit::Seconds, {}, QString(), {},
                    Goal{std::nullopt, 1.5}};
        Figure memory{QString::fromLatin1(h.key) + QStringLiteral("_memory"),
                      QString::fromLatin1(h.title) + QStringLiteral(": peak memory added"),
                      Unit::Megabytes,
                      {},
                      QString(),
                      {},
                      Goal{std::nullopt, 100}};
        for (int i = 0; i < context.runs; ++i) {
            // Set anew for each run, so that one run's boxes do not use up the next one's answers.
            // The second entry is what stops the message loop at its second box.
            answers.answers = {QVariant::fromValue(Dialogs::Button::Action), QStringLiteral("Stop Macro")};
            answers.shown.clear();
            ModMacro m;
            m.Context = std::make_unique<ModRuntimeOutput>(&view, day);
            // Compiling happens before the memory reading and the clock, so both figures cover
            // just the run of the rows.
            m.Initialize(kHostileHelpers + "EventHandle RecordShow()\n" + h.handler + "End EventHandle\n");
            const qint64 before = FigureTools::residentKiB();
            const bool memoryRead = FigureTools::resetPeakMemory();
            time.value.add(FigureTools::secondsOf([&] {
                // One load object spans all the rows, which puts them under a single budget. Made
                // inside the loop instead, it would let the macro with 100 endless rows spend a
                // budget on each row.
                const ModMacro::OneLoad load(m);
                for (int r = 0; r < h.rows; ++r)
                    m.RecordShow(r);
            }));
            // The peak can come out below the earlier reading when the process has given memory
            // back in between; such a run counts as 0, not as a negative amount.
            if (memoryRead)
                memory.value.add(FigureTools::megabytes(std::max<qint64>(0, peakResidentKiB(getpid()) - before)));
            // A hostile macro has to be stopped with a runtime error. Any other ending, such as a
            // failed compile, would leave a short time that looks like a good result.
            if (m.LastOutcome().ending != Script::Ending::RuntimeFailed)
                throw BenchFailure(QStringLiteral("The hostile macro %1 did not end with an error: %2")
                                       .arg(QString::fromLatin1(h.key), m.LastOutcome().error.message));
            if (i == 0)
                time.notes << QStringLiteral("ended with: ") + m.LastOutcome().error.message +
                                  (answers.shown.isEmpty() ? QString()
                                                           : QStringLiteral(" (%1 boxes)").arg(answers.shown.size()));
        }
        figures << time;
        if (!memory.value.empty())
            figures << memory;
    }
    return figures;
}

} // namespace

// Times the syntax check and the typical macro, each proved correct once before its timed runs,
// then appends the hostile macros' figures.
QList<Figure> Macros(const BenchContext& context)
{
    const QString macro = longMacro();
    Figure compile{QStringLiteral("macro_compile"),
                   QStringLiteral("Syntax check of a 200-line macro behind the prelude"),
                   Unit::Seconds,
                   {},
                   QString(),
                   {},
                   Goal{std::nullopt, 0.005}};
    ModMacro checker;
    QString fault;
    // Compile errors arrive through this signal, so the handler must be connected before the first
    // Check. Of several errors, the last one is kept.
    QObject::connect(&checker, &Script::CompilerError, [&](int line, int number, const QString& message) {
        fault = QStringLiteral("line %1, error %2: %3").arg(line).arg(number).arg(message);
    });
    checker.Context = std::make_unique<ModRuntimeCheck>();
    // This untimed check warms up and shows that the macro compiles. A macro rejected at an early
    // line would otherwise be timed as a fast compile.
    checker.Check(macro);
    if (!fault.isEmpty())
        throw BenchFailure(QStringLiteral("The benchmark's macro did not compile: ") + fault);
    for (int i = 0; i < context.runs; ++i)
        compile.value.add(FigureTools::secondsOf([&] { checker.Check(macro); }));

    // The report's module view of a day with 100 rows.
    ModOutput view;
    view.Name = QStringLiteral("Weights");
    view.Fields = {field("am", 0, "kg"), field("pm", 0, "kg"), field("total", 0), field("done", 2), field("note", 0)};
    for (int r = 0; r < 100; ++r) {
        // The amounts carry their unit, so the macro's Val has to read the number in front of it.
        // The remainders by 7 and 5 vary the sums from row to row, and odd rows are the checked
        // ones.
        view.Values << QStringList{QString::number(60 + r % 7) + " kg", QString::number(61 + r % 5) + " kg", QString(),
                                   r % 2 ? "Yes" : "No", QString()};
        view.OriginalDateValues << QStringList(5);
        view.StartDates << Date(2024, 2, 1).ShortDate();
    }
    const Date day(2024, 2, 1, 10);
    // Makes a new macro object each time, so the figure includes compiling the macro as well as
    // its 100 rows, as one load of a report would need.
    const auto recordShow = [&] {
        ModMacro m;
        m.Context = std::make_unique<ModRuntimeOutput>(&view, day);
        m.Initialize(kTypicalMacro);
        for (int r = 0; r < 100; ++r)
            m.RecordShow(r);
    };
    Figure show{QStringLiteral("macro_recordshow"),
                QStringLiteral("RecordShow of a typical macro for 100 report rows"),
                Unit::Seconds,
                {},
                QString(),
                {},
                Goal{std::nullopt, 0.020}};
    recordShow();
    // Row 99 is traced by hand: 60 + 99 % 7 is 61 and 61 + 99 % 5 is 65, so the total must read
    // 126.0. The row is odd and holds Yes, so the note must be written too, which also shows that
    // a field of type 2 reads as TRUE to the macro.
    if (view.Values.at(99).at(2) != QLatin1String("126.0") || !view.Values.at(99).at(4).startsWith("Checked on"))
        throw BenchFailure(
            QStringLiteral("The benchmark's RecordShow macro wrote %1.").arg(view.Values.at(99).join('|')));
    for (int i = 0; i < context.runs; ++i)
        show.value.add(FigureTools::secondsOf(recordShow));
    return QList<Figure>{compile, show} + HostileMacros(context);
}

} // namespace Figures
