#pragma once

#include "modules/ModRuntimeShared.h"
#include "platform/Date.h"

#include <QString>
#include <optional>

class ModOutput;

// The context of a macro run by the module report: the cells of the module's rows loaded so far,
// read and written by the field's macro reference (ReferID, letter case not counting). What a
// macro changes lives only in the module view's arrays for this report.
class ModRuntimeOutput : public ModRuntimeShared
{
    Q_OBJECT
public:
    ModRuntimeOutput(ModOutput* output, const std::optional<Date>& date);

    ModOutput* Mo = nullptr;
    std::optional<Date> DateShowed;

    // The cell as a macro sees it: a Text or List cell's text, "TRUE" or "FALSE" for a Check
    // Box, the stored date-time text of a Date/Time cell; empty for a Space field, a row not
    // loaded or no field of that reference.
    QString GetCell(int row, const QString& fieldRef) override;
    // Sets the printed cell from a macro's value, in the form of the field's type.
    void SetCell(int row, const QString& fieldRef, const QString& value) override;
    // The day a row comes from, as a short date, or "Not Available".
    QString GetStartDate(int row) override;
    int RowsUbound() override;
    // The page, shown nowhere.
    QString HttpGet(const QString& url, int timeout) override;
    QString _GetModuleTitle() override;
    QString _GetDateSec() override;

private:
    // The column of the first field with the reference, -1 for none.
    int GetYFromFieldID(const QString& fieldRef) const;
    bool hasCell(int row, int column) const;
};
