/*
 * Runs one source to its end and copies output and outcome into a result that outlives the script.
 */
#include "ScriptTestContext.h"

ScriptResult RunScript(const QString& source, qint64 budget)
{
    Script script;
    auto context = std::make_unique<ScriptTestContext>();
    // Taken before the move empties context; printed is read through it while script still exists.
    ScriptTestContext* c = context.get();
    script.Context = std::move(context);
    script.Source = source;
    script.StepBudget = budget;
    script.Run();
    ScriptResult r;
    r.printed = c->printed.join(QLatin1Char('|'));
    r.ending = script.LastOutcome().ending;
    r.line = script.LastOutcome().error.line;
    r.number = script.LastOutcome().error.number;
    r.message = script.LastOutcome().error.message;
    return r;
}
