/*
 * Compiles a script's source and executes it, turning what is thrown on the way into an Outcome
 * and at most one signal. Run and Compile both go through compileSource and end in finish, with
 * m_running set in between so that a nested request is refused.
 */
#include "platform/script/Script.h"

#include "platform/script/ScriptChecker.h"
#include "platform/script/ScriptParser.h"

using namespace Scripting;

Script::Script(QObject* parent) : QObject(parent), m_alive(std::make_shared<bool>(true)) {}

// A run still on the stack holds its own copy of the flag and reads false there once the members
// are gone.
Script::~Script()
{
    *m_alive = false;
}

std::shared_ptr<const Program> Script::compileSource(Outcome& outcome)
{
    try {
        const Syntax::Program syntax = Parser::Parse(Source);
        return Checker::Check(syntax, Context ? Context->metaObject() : nullptr);
    } catch (const CompileError& e) {
        outcome.ending = Ending::CompileFailed;
        outcome.error = e;
    } catch (const std::bad_alloc&) {
        outcome.ending = Ending::CompileFailed;
        outcome.error = CompileError(0, OutOfMemory);
    }
    return nullptr;
}

void Script::finish(const Outcome& outcome)
{
    // Cleared before the signal, so that a slot called directly can run or compile again and
    // already finds this outcome in LastOutcome.
    m_running = false;
    m_last = outcome;
    if (outcome.ending == Ending::CompileFailed)
        Q_EMIT CompilerError(outcome.error.line, outcome.error.number, outcome.error.message);
    else if (outcome.ending == Ending::RuntimeFailed)
        Q_EMIT RuntimeError(outcome.error.line, outcome.error.number, outcome.error.message);
}

bool Script::Run()
{
    if (m_running) {
        // Shows in LastOutcome only until the waiting run finishes and stores its own outcome.
        m_last = Outcome{Ending::Dropped, {}};
        return false;
    }
    m_running = true;
    const std::shared_ptr<bool> alive = m_alive;
    Outcome outcome;
    // The local pointer keeps the budget in being even if the script, or its SharedBudget, goes
    // during the run.
    const std::shared_ptr<Budget> budget =
        SharedBudget ? SharedBudget : std::make_shared<Budget>(StepBudget, TimeBudgetMs, MemoryBudget);
    const std::shared_ptr<const Program> program = budget->spent() ? nullptr : compileSource(outcome);
    // A compile error already found is kept, not replaced by the spent budget.
    if (budget->spent() && outcome.ending == Ending::None) {
        outcome.ending = Ending::RuntimeFailed;
        outcome.error = Scripting::RuntimeError(0, budget->spentNumber, budget->spentDetail);
    }
    if (program) {
        try {
            Scripting::Run run(*program, Context.get(), alive, *budget);
            const char base = 0;
            run.stackBase = &base;
            Frame frame;
            frame.slots.resize(size_t(program->mainFrameSize));
            run.frames.push_back(&frame);
            ExecBlock(program->main, run, frame);
            outcome.ending = Ending::Done;
        } catch (const Scripting::RuntimeError& e) {
            outcome.ending = Ending::RuntimeFailed;
            outcome.error = e;
        } catch (const RunAbandoned&) {
            outcome.ending = Ending::Abandoned;
        } catch (const std::bad_alloc&) {
            outcome.ending = Ending::RuntimeFailed;
            outcome.error = Scripting::RuntimeError(0, OutOfMemory);
        }
        outcome.peakMemory = budget->peakMemory;
    }
    // From here back to the start of execution only locals are used; finish would write to
    // members.
    if (!*alive) // this object went during the run
        return false;
    finish(outcome);
    return outcome.ending == Ending::Done;
}

bool Script::Compile()
{
    if (m_running) {
        m_last = Outcome{Ending::Dropped, {}};
        return false;
    }
    m_running = true;
    Outcome outcome;
    if (compileSource(outcome))
        outcome.ending = Ending::Done;
    finish(outcome);
    return outcome.ending == Ending::Done;
}

QString Script::Literal(const QString& text)
{
    // The text a"b, a line feed and c become "a""b" & Chr(10) & "c"; an empty text becomes "".
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            out += QStringLiteral("\"\"");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\" & Chr(13) & \"");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\" & Chr(10) & \"");
        else
            out += c;
    }
    return out + QLatin1Char('"');
}
