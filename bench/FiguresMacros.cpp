// Module macros in this process: the syntax check's compile of the prelude and a 200-line macro,
// and a typical macro's RecordShow for the 100 rows of a module in the report.
#include "FigureTools.h"
#include "Figures.h"

#include "modules/ModMacro.h"
#include "modules/ModOutput.h"
#include "modules/ModRuntimeCheck.h"
#include "modules/ModRuntimeOutput.h"

namespace Figures {

namespace {

// A macro of 200 lines: helper functions, a Select Case, loops and the three handlers.
QString longMacro()
{
    QStringList lines = {"' Weights and notes",  "Const Unit = \" kg\"", "Function Kilos(text As String) As Double",
                         "  Return Val(text)",   "End Function",         "Function Label(n As Double) As String",
                         "  Select Case n",      "  Case Is < 50",       "    Return \"light\"",
                         "  Case 50 To 90",      "    Return \"usual\"", "  Case Else",
                         "    Return \"heavy\"", "  End Select",         "End Function"};
    lines << "EventHandle RecordShow()";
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

} // namespace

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
    QObject::connect(&checker, &Script::CompilerError, [&](int line, int number, const QString& message) {
        fault = QStringLiteral("line %1, error %2: %3").arg(line).arg(number).arg(message);
    });
    checker.Context = std::make_unique<ModRuntimeCheck>();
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
        view.Values << QStringList{QString::number(60 + r % 7) + " kg", QString::number(61 + r % 5) + " kg", QString(),
                                   r % 2 ? "Yes" : "No", QString()};
        view.OriginalDateValues << QStringList(5);
        view.StartDates << Date(2024, 2, 1).ShortDate();
    }
    const Date day(2024, 2, 1, 10);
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
    if (view.Values.at(99).at(2) != QLatin1String("126.0") || !view.Values.at(99).at(4).startsWith("Checked on"))
        throw BenchFailure(
            QStringLiteral("The benchmark's RecordShow macro wrote %1.").arg(view.Values.at(99).join('|')));
    for (int i = 0; i < context.runs; ++i)
        show.value.add(FigureTools::secondsOf(recordShow));
    return {compile, show};
}

} // namespace Figures
