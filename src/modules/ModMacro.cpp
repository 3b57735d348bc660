/*
 * Splits a module's macro text into public code and three handler bodies, and runs one handler at
 * a time in the script engine. Initialize does the splitting; RecordShow, CellValueChange and
 * ButtonClick pass a kind number (0, 1, 2) to LoadAndRunMethod, which decides whether to run and
 * then assembles Source. Context must be set and Initialize called first, or the request returns
 * without running. Check takes a separate path that keeps the macro's line count, so that a
 * compile fault can be traced to its line.
 */
#include "modules/ModMacro.h"

#include "modules/ModRuntimeInterface.h"
#include "platform/SysLog.h"

#include <algorithm>

namespace {

// What every text joined line by line here ends its lines with.
const QString kLineEnd = QStringLiteral("\n");

// A settable member of the Date class: the setter (its value in the given place of _DateSet's
// fields) and the getter (selector of _DateGetNumValue), three lines each.
QStringList settable(const char* name, int position, int selector)
{
    // Only the place at position carries the value, the other five hold -1: settable("Day", 2, 0)
    // yields _DateSet(-1, -1, TheValue, -1, -1, -1, TotalSeconds).
    QStringList fields(6, QStringLiteral("-1"));
    fields[position] = QStringLiteral("TheValue");
    const QString n = QString::fromLatin1(name);
    return {QStringLiteral("  Sub %1(Assigns TheValue As Integer)").arg(n),
            QStringLiteral("    TotalSeconds = _DateSet(%1, TotalSeconds)").arg(fields.join(QStringLiteral(", "))),
            QStringLiteral("  End Sub"),
            QStringLiteral("  Function %1() As Integer").arg(n),
            QStringLiteral("    Return _DateGetNumValue(TotalSeconds, %1)").arg(selector),
            QStringLiteral("  End Function")};
}

// A read-only member: a function of three lines.
QStringList readOnly(const char* name, const char* type, const char* reader, int selector)
{
    return {QStringLiteral("  Function %1() As %2").arg(QString::fromLatin1(name), QString::fromLatin1(type)),
            QStringLiteral("    Return %1(TotalSeconds, %2)").arg(QString::fromLatin1(reader)).arg(selector),
            QStringLiteral("  End Function")};
}

QString buildPrelude()
{
    QStringList lines = {
        QStringLiteral("Class Date"),
        QStringLiteral("  Dim TotalSeconds As Double"),
        QStringLiteral("  Dim GMTOffset As Double"),
        QStringLiteral("  Sub Constructor()"),
        QStringLiteral("    TotalSeconds = _DateGetNumValue(-1, 40)"),
        QStringLiteral("    GMTOffset = _DateGetNumValue(-1, 6)"),
        QStringLiteral("  End Sub"),
        QString(),
    };
    lines << settable("Day", 2, 0) << QString() << settable("Month", 1, 1) << QString() << settable("Year", 0, 2)
          << QString() << settable("Hour", 3, 3) << QString() << settable("Minute", 4, 4) << QString()
          << settable("Second", 5, 5) << QString();
    lines << readOnly("DayOfWeek", "Integer", "_DateGetNumValue", 10)
          << readOnly("DayOfYear", "Integer", "_DateGetNumValue", 11)
          << readOnly("WeekOfYear", "Integer", "_DateGetNumValue", 12) << QString();
    lines << readOnly("AbbreviatedDate", "String", "_DateGetStrValue", 20)
          << readOnly("LongDate", "String", "_DateGetStrValue", 21)
          << readOnly("LongTime", "String", "_DateGetStrValue", 22)
          << readOnly("ShortDate", "String", "_DateGetStrValue", 23)
          << readOnly("ShortTime", "String", "_DateGetStrValue", 24)
          << readOnly("SQLDate", "String", "_DateGetStrValue", 30)
          << readOnly("SQLDateTime", "String", "_DateGetStrValue", 31) << QString();
    lines << QStringLiteral("  Sub ISODateTime(Assigns TheValue As String)")
          << QStringLiteral("    Dim r As String = _DateSetISODate(TheValue)")
          << QStringLiteral("    If r <> \"\" Then")
          << QStringLiteral("      TotalSeconds = Val(NthField(r, \"|\", 1))")
          << QStringLiteral("      GMTOffset = Val(NthField(r, \"|\", 2))") << QStringLiteral("    End If")
          << QStringLiteral("  End Sub") << QStringLiteral("  Function ISODateTime() As String")
          << QStringLiteral("    Return _DateGetISODate(TotalSeconds, GMTOffset)") << QStringLiteral("  End Function")
          << QStringLiteral("End Class");
    // The line count matters: these 93 lines, a blank one, the six lines GetRuntimeCode adds and
    // another blank one make the 101 of MacroFirstLine. A line added or removed here must change
    // that constant too.
    return lines.join(QLatin1Char('\r'));
}

// The lines of a macro text, whatever its line ends.
QStringList macroLines(const QString& code)
{
    QString text = code;
    // CRLF goes first; otherwise each one would become two breaks, and the extra empty line would
    // shift the line numbers Check reports.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return text.split(QLatin1Char('\r'));
}

// Expects a trimmed line. The 12 characters include the space after the keyword, so the handler
// name starts at index 12, where Initialize and ParseCodeToCheck cut.
bool startsBlock(const QString& trimmed)
{
    return trimmed.left(12).compare(QLatin1String("EventHandle "), Qt::CaseInsensitive) == 0;
}

bool endsBlock(const QString& trimmed)
{
    return trimmed.compare(QLatin1String("End EventHandle"), Qt::CaseInsensitive) == 0;
}

QString handlerName(qint32 kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("RecordShow");
    case 1:
        return QStringLiteral("CellValueChange");
    default:
        return QStringLiteral("ButtonClick");
    }
}

} // namespace

ModMacro::ModMacro(QObject* parent) : Script(parent) {}

ModMacro::~ModMacro() = default;

// A nested OneLoad finds a budget in place and keeps it, so the outermost one sets the limits for
// the runs inside it.
ModMacro::OneLoad::OneLoad(ModMacro& macro) : m_macro(&macro), m_previous(macro.SharedBudget)
{
    if (!m_previous)
        macro.SharedBudget =
            std::make_shared<Scripting::Budget>(macro.StepBudget, macro.TimeBudgetMs, macro.MemoryBudget);
}

ModMacro::OneLoad::~OneLoad()
{
    // m_macro is null if the macro was destroyed first. The outermost object puts back null, which
    // ends the sharing; a nested one puts back the same budget.
    if (m_macro)
        m_macro->SharedBudget = m_previous;
}

const QString& ModMacro::Prelude()
{
    static const QString prelude = buildPrelude();
    return prelude;
}

void ModMacro::Initialize(const QString& code)
{
    // New objects, so that no handler body or field list of an earlier text survives, even when
    // the new text is empty.
    CodeButtonClick = std::make_unique<ModMacroMethod>();
    CodeCellValueChange = std::make_unique<ModMacroMethod>();
    CodeRecordShow = std::make_unique<ModMacroMethod>();
    PublicCode.clear();
    if (code.isEmpty())
        return;
    // Where body lines go: -1 is the public code, the other values are the handler kinds of
    // LoadAndRunMethod. It holds from line to line until a header or an end line changes it.
    int target = -1;
    QStringList fields;
    QString pending;
    for (const QString& raw : macroLines(code)) {
        QString line = raw.trimmed();
        if (startsBlock(line)) {
            const QString rest = line.mid(12);
            const qsizetype open = rest.indexOf(QLatin1Char('('));
            pending = open < 0 ? rest : rest.left(open);
            QString arguments;
            if (open >= 0) {
                // For CellValueChange("F1, F2") the arguments are everything after the
                // parenthesis, and the text between the quotes gives the fields F1 and F2. A
                // second opening parenthesis would end the arguments.
                const qsizetype second = rest.indexOf(QLatin1Char('('), open + 1);
                arguments = second < 0 ? rest.mid(open + 1) : rest.mid(open + 1, second - open - 1);
            }
            QString list;
            const qsizetype quote = arguments.indexOf(QLatin1Char('"'));
            if (quote >= 0) {
                const qsizetype closing = arguments.indexOf(QLatin1Char('"'), quote + 1);
                list = closing < 0 ? arguments.mid(quote + 1) : arguments.mid(quote + 1, closing - quote - 1);
            }
            fields.clear();
            if (!list.isEmpty())
                for (const QString& ref : list.split(QLatin1Char(',')))
                    fields << ref.trimmed();
            line.clear();
        } else if (endsBlock(line)) {
            line.clear();
            target = -1;
        }
        // A known name is resolved on the header line itself, then cleared so that the body lines
        // after it do not choose again.
        if (pending.compare(QLatin1String("ButtonClick"), Qt::CaseInsensitive) == 0) {
            target = 2;
            CodeButtonClick->FieldsEnabled = fields;
            pending.clear();
        } else if (pending.compare(QLatin1String("CellValueChange"), Qt::CaseInsensitive) == 0) {
            target = 1;
            CodeCellValueChange->FieldsEnabled = fields;
            pending.clear();
        } else if (pending.compare(QLatin1String("RecordShow"), Qt::CaseInsensitive) == 0) {
            target = 0;
            pending.clear();
        }
        // Blank lines, headers and end lines are dropped, so line numbers of a run's source do not
        // match the macro text.
        if (line.isEmpty())
            continue;
        switch (target) {
        case -1:
            PublicCode += line + kLineEnd;
            break;
        case 0:
            CodeRecordShow->Source += line + kLineEnd;
            break;
        case 1:
            CodeCellValueChange->Source += line + kLineEnd;
            break;
        default:
            CodeButtonClick->Source += line + kLineEnd;
            break;
        }
    }
}

void ModMacro::RecordShow(qint32 row)
{
    LoadAndRunMethod(0, row, QString());
}

void ModMacro::CellValueChange(qint32 row, const QString& fieldRef)
{
    LoadAndRunMethod(1, row, fieldRef);
}

void ModMacro::ButtonClick(qint32 row, const QString& fieldRef)
{
    LoadAndRunMethod(2, row, fieldRef);
}

QString ModMacro::GetRuntimeCode(qint32 row, const QString& fieldRef)
{
    // Without a context the title is empty and the seconds are 0, which lets Check compile a macro
    // before any context exists.
    auto* context = qobject_cast<ModRuntimeInterface*>(Context.get());
    const QString name = context ? context->_GetModuleTitle() : QString();
    m_moduleName = name;
    const QString seconds = context ? context->_GetDateSec() : QStringLiteral("0");
    // The name and the reference go in as string literals, whatever they hold.
    return Prelude() + kLineEnd + kLineEnd + QStringLiteral("Const CurrentRow=") + QString::number(row) + kLineEnd +
           QStringLiteral("Const CurrentFieldID=") + Literal(fieldRef) + kLineEnd +
           QStringLiteral("Const ModuleName=") + Literal(name) + kLineEnd + QStringLiteral("Dim DateShowed As Date") +
           kLineEnd + QStringLiteral("DateShowed=New Date") + kLineEnd + QStringLiteral("DateShowed.TotalSeconds=") +
           seconds + kLineEnd;
}

void ModMacro::LoadAndRunMethod(qint32 kind, qint32 row, const QString& fieldRef)
{
    const ModMacroMethod* method = kind == 0   ? CodeRecordShow.get()
                                   : kind == 1 ? CodeCellValueChange.get()
                                   : kind == 2 ? CodeButtonClick.get()
                                               : nullptr;
    if (!method || method->Source.isEmpty())
        return;
    // An empty field list matches no field, so a CellValueChange or ButtonClick block whose header
    // names none never runs.
    if (kind != 0 && !std::any_of(method->FieldsEnabled.cbegin(), method->FieldsEnabled.cend(),
                                  [&](const QString& ref) { return ref.compare(fieldRef, Qt::CaseInsensitive) == 0; }))
        return;
    if (!qobject_cast<ModRuntimeInterface*>(Context.get()))
        return;
    if (SharedBudget && SharedBudget->spent())
        return; // the load's budget is used up; the run that used it up was logged
    // Must come before Source is assigned: a handler waiting in a message box still belongs to the
    // run that Source was built for.
    if (IsRunning()) {
        SysLog::write(SysLog::LevelNotice,
                      QStringLiteral("*** Merrowin: Macro %1 for row %2 skipped: the macro is still running ***")
                          .arg(handlerName(kind))
                          .arg(row));
        return;
    }
    const QString handler = method->Source;
    Source = GetRuntimeCode(row, fieldRef) + kLineEnd + PublicCode + kLineEnd + handler;
    const QString module = m_moduleName;
    // Taken before Run, because this object can be deleted while a handler waits; the shared flag
    // outlives it, whereas a member could no longer be read.
    const std::shared_ptr<bool> alive = AliveToken();
    if (Run() || !*alive)
        return; // done, or this macro went during its run: nothing of it is touched
    // The logged line counts from the top of the assembled Source, not of the macro: with n public
    // lines kept, the handler's first line is n + 103, so 105 for two.
    const Outcome& outcome = LastOutcome();
    if (outcome.ending == Ending::CompileFailed || outcome.ending == Ending::RuntimeFailed)
        SysLog::write(SysLog::LevelNotice, QStringLiteral("*** Merrowin: Macro %1 of module %2 stopped at line %3: %4 "
                                                          "(error %5) ***")
                                               .arg(handlerName(kind), Literal(module))
                                               .arg(outcome.error.line)
                                               .arg(outcome.error.message)
                                               .arg(outcome.error.number));
}

QString ModMacro::ParseCodeToCheck(const QString& code)
{
    QString out;
    for (const QString& raw : macroLines(code)) {
        const QString line = raw.trimmed();
        if (startsBlock(line)) {
            const QString rest = line.mid(12);
            // EventHandle ButtonClick("F1") becomes Sub ButtonClick(). Without a parenthesis
            // indexOf gives -1, and left(-1) returns the whole rest as the name.
            out += QStringLiteral("Sub ") + rest.left(rest.indexOf(QLatin1Char('('))) + QStringLiteral("()");
        } else if (endsBlock(line)) {
            out += QStringLiteral("End Sub");
        } else {
            out += line;
        }
        // Each input line gives exactly one output line, blank ones included; the fault line
        // numbers depend on it.
        out += kLineEnd;
    }
    return out;
}

void ModMacro::Check(const QString& code)
{
    const QString converted = ParseCodeToCheck(code);
    Source = GetRuntimeCode(0, QString()) + kLineEnd + converted;
    Compile();
}
