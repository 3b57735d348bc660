#pragma once

#include "platform/script/ScriptContext.h"
#include "platform/script/ScriptErrors.h"

#include <QObject>
#include <QString>
#include <memory>

// A script of the BASIC-like language: a source text and the context object it runs against,
// whose public operations are its global functions (ScriptContext). The language is described in
// the help's macro page.
//
// A run compiles the source as set and executes it from its first line; it returns when the
// script ends. A run has a budget of steps (statements, loop rounds, calls, and text work by its
// length), of time and of the memory its texts and objects hold, and a limit on nested calls and
// on the size of texts and the number of objects: a script that exceeds one ends as with a
// run-time error, so that no script can hang or crash the program. Runs share one budget while
// SharedBudget is set (the rows of one load); otherwise each run has a budget of its own. A script that is asked to run
// or compile while its own run waits (in a context operation that lets the event loop run) drops
// the request. A script object or context deleted during its run ends the run without anything
// of either being touched again.
class Script : public QObject
{
    Q_OBJECT
public:
    explicit Script(QObject* parent = nullptr);
    ~Script() override;

    enum class Ending { None, Done, CompileFailed, RuntimeFailed, Dropped, Abandoned };
    struct Outcome
    {
        Ending ending = Ending::None;
        Scripting::Error error; // for CompileFailed and RuntimeFailed
        qint64 peakMemory = 0;  // the most the run was seen to hold, in bytes
    };

    QString Source;
    std::unique_ptr<ScriptContext> Context;
    qint64 StepBudget = Scripting::DefaultStepBudget;
    qint64 TimeBudgetMs = Scripting::DefaultTimeBudgetMs;
    qint64 MemoryBudget = Scripting::DefaultMemoryBudget;
    // When set, runs count against it (and end at once once it is spent) instead of a budget of
    // their own made from the three above.
    std::shared_ptr<Scripting::Budget> SharedBudget;

    // Compiles the source and runs it; true when it ran to its end.
    virtual bool Run();
    // Compiles the source without running it; a fault raises CompilerError before this returns.
    virtual bool Compile();

    bool IsRunning() const { return m_running; }
    // How the last Run or Compile ended.
    const Outcome& LastOutcome() const { return m_last; }

    // The text as a string literal of the language, on one line: in double quotes, a double quote
    // doubled, and a line end joined in as Chr(13) or Chr(10).
    static QString Literal(const QString& text);

Q_SIGNALS:
    // The line counts from 0 in the source as set.
    void CompilerError(int line, int errorNumber, const QString& message);
    void RuntimeError(int line, int errorNumber, const QString& message);

protected:
    // False from the moment this object is destroyed: a subclass whose run may outlive it (a
    // context operation that waits in the event loop) keeps a copy and asks it after the run.
    std::shared_ptr<bool> AliveToken() const { return m_alive; }

private:
    std::shared_ptr<const Scripting::Program> compileSource(Outcome& outcome);
    void finish(const Outcome& outcome);

    std::shared_ptr<bool> m_alive;
    bool m_running = false;
    Outcome m_last;
};
