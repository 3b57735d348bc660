#pragma once

#include "platform/script/Script.h"

#include <QStringList>
#include <functional>

// A context for scripts under test: Print collects what the script writes; Call runs what the test
// put there, standing in for an operation that waits in the event loop.
class ScriptTestContext : public ScriptContext
{
    Q_OBJECT
public:
    QStringList printed;
    std::shared_ptr<QStringList> log; // also kept here, when set: it outlives the context
    std::function<void()> onCall;
    int calls = 0;

    Q_INVOKABLE void Print(const QString& text)
    {
        printed << text;
        if (log)
            *log << text;
    }
    Q_INVOKABLE double Twice(double x) { return 2 * x; }
    Q_INVOKABLE int Sum(int a, int b) { return a + b; }
    Q_INVOKABLE int Sum(int a, int b, int c) { return a + b + c; }
    Q_INVOKABLE QString _Secret() { return QStringLiteral("hidden"); }
    Q_INVOKABLE QString Utf8(const QByteArray& bytes) { return QString::number(bytes.size()); }
    Q_INVOKABLE void Call()
    {
        ++calls;
        if (onCall)
            onCall();
    }
    // Not offered: a type the engine does not pass, and an operation that is not public.
    Q_INVOKABLE void Odd(const QStringList&) {}

protected:
    Q_INVOKABLE void Protected() {}
};

// Another context class, whose Sum multiplies.
class OtherTestContext : public ScriptContext
{
    Q_OBJECT
public:
    QStringList printed;
    Q_INVOKABLE int Sum(int a, int b) { return a * b; }
    Q_INVOKABLE void Print(const QString& text) { printed << text; }
};

// Runs a source against a fresh test context; what it printed joined by "|", or the error of its
// compile or run as "error <number> at <line>".
struct ScriptResult
{
    QString printed;
    Script::Ending ending = Script::Ending::None;
    int line = -1;
    int number = 0;
    QString message;
};
ScriptResult RunScript(const QString& source, qint64 budget = Scripting::DefaultStepBudget);
