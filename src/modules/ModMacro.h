#pragma once

#include "modules/ModRuntimeOutput.h"

#include <QString>
#include <functional>
#include <memory>

// A module's macro as the module report runs it: the handlers of the macro text, run against
// the context for each row shown. The program has no script engine yet, so no handler runs:
// the report shows the stored cells.
class ModMacro
{
public:
    std::unique_ptr<ModRuntimeOutput> Context;

    // Takes the macro text (an empty text leaves no handlers).
    void Initialize(const QString& code);
    // Runs the RecordShow handler for the row, when the macro has one.
    void RecordShow(qint32 row);
    // Compiles the macro text without running it, each handler block a method behind the
    // prelude, and tells every compile error to CompilerError: its line in the checked source
    // (counted from 0), the error number and the engine's message. Without a script engine
    // nothing is compiled and no error is told.
    void Check(const QString& code);
    std::function<void(qint32 line, qint32 errorNumber, const QString& message)> CompilerError;

    QString Code() const { return m_code; }

private:
    QString m_code;
};
