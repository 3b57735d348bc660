#pragma once

#include "modules/ModRuntimeOutput.h"

#include <QString>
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
    // Runs the CellValueChange or the ButtonClick handler for the row, when the handler lists
    // the field's reference.
    void CellValueChange(qint32 row, const QString& fieldRef);
    void ButtonClick(qint32 row, const QString& fieldRef);

    QString Code() const { return m_code; }

private:
    QString m_code;
};
