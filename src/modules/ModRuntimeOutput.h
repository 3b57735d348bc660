#pragma once

#include "platform/Date.h"

#include <QString>
#include <optional>

class ModFieldOutput;
class ModOutput;

// The context of a macro run by the module report: the cells of the module's rows loaded so
// far, read and written by the field's macro reference (ReferID, letter case not counting).
class ModRuntimeOutput
{
public:
    ModRuntimeOutput(ModOutput* output, const std::optional<Date>& date);

    ModOutput* Mo = nullptr;
    std::optional<Date> DateShowed;

    // The cell as a macro sees it: a Text or List cell's text, "TRUE" or "FALSE" for a Check
    // Box, the stored date-time text of a Date/Time cell; empty for a Space field, a row not
    // loaded or no field of that reference.
    QString GetCell(qint32 row, const QString& fieldRef) const;
    // Sets the printed cell from a macro's (UTF-8) value, in the form of the field's type.
    void SetCell(qint32 row, const QString& fieldRef, const QByteArray& value);
    // The day a row comes from, as a short date, or "Not Available".
    QString GetStartDate(qint32 row) const;
    qint32 RowsUbound() const;
    QString _GetModuleTitle() const;
    QString _GetDateSec() const;

private:
    // The column of the first field with the reference, -1 for none.
    int column(const QString& fieldRef) const;
    bool hasCell(qint32 row, int column) const;
};
