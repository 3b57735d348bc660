/*
 * Serves a macro's reads and writes from the lists of a ModOutput, which it points to. A field
 * reference is first turned into a column, then hasCell checks row and column against the loaded
 * values, and the field's type decides how the text is converted. Reads that find no cell give
 * empty text, and such writes change nothing.
 */
#include "modules/ModRuntimeOutput.h"

#include "modules/ModOutput.h"

ModRuntimeOutput::ModRuntimeOutput(ModOutput* output, const std::optional<Date>& date) : Mo(output), DateShowed(date) {}

int ModRuntimeOutput::column(const QString& fieldRef) const
{
    for (int i = 0; Mo && i < Mo->Fields.size(); ++i)
        if (Mo->Fields.at(i).ReferID.compare(fieldRef, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The column must be tested first: column() answers -1 when Mo is null, and that keeps the later
// tests from reading through it.
bool ModRuntimeOutput::hasCell(qint32 row, int column) const
{
    return column >= 0 && row >= 0 && row < Mo->Values.size() && column < Mo->Values.at(row).size();
}

QString ModRuntimeOutput::GetCell(qint32 row, const QString& fieldRef) const
{
    const int c = column(fieldRef);
    if (!hasCell(row, c))
        return QString();
    switch (Mo->Fields.at(c).Type) {
    case 0:
    case 1:
        return Mo->Values.at(row).at(c);
    case 2:
        return Mo->Values.at(row).at(c) == QLatin1String("Yes") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case 3:
        return Mo->OriginalDateValues.value(row).value(c);
    default:
        return QString();
    }
}

void ModRuntimeOutput::SetCell(qint32 row, const QString& fieldRef, const QByteArray& value)
{
    const int c = column(fieldRef);
    if (!hasCell(row, c))
        return;
    const QString text = QString::fromUtf8(value);
    QString& cell = Mo->Values[row][c];
    switch (Mo->Fields.at(c).Type) {
    case 0:
    case 1:
        cell = Mo->AddUnitToCell(text, c);
        break;
    // Only the exact text "TRUE" gives "Yes"; "true" or empty text gives "No".
    case 2:
        cell = text == QLatin1String("TRUE") ? QStringLiteral("Yes") : QStringLiteral("No");
        break;
    case 3:
        cell = text.isEmpty() ? text : Mo->ParseForDateCell(text, c);
        break;
    default:
        cell = text;
    }
}

QString ModRuntimeOutput::GetStartDate(qint32 row) const
{
    const QString day = Mo && row >= 0 && row < Mo->StartDates.size() ? Mo->StartDates.at(row) : QString();
    return day.isEmpty() ? QStringLiteral("Not Available") : day;
}

// The last row's index, not the count: three loaded rows give 2, none gives -1.
qint32 ModRuntimeOutput::RowsUbound() const
{
    return Mo ? qint32(Mo->Values.size()) - 1 : -1;
}

QString ModRuntimeOutput::_GetModuleTitle() const
{
    return Mo ? Mo->Name : QString();
}

QString ModRuntimeOutput::_GetDateSec() const
{
    // The cast drops any fraction of a second, so the text is a whole number.
    return DateShowed ? QString::number(qint64(DateShowed->TotalSeconds())) : QStringLiteral("0");
}
