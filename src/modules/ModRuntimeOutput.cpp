#include "modules/ModRuntimeOutput.h"

#include "modules/ModOutput.h"
#include "platform/script/ScriptValue.h"

ModRuntimeOutput::ModRuntimeOutput(ModOutput* output, const std::optional<Date>& date) : Mo(output), DateShowed(date) {}

int ModRuntimeOutput::GetYFromFieldID(const QString& fieldRef) const
{
    for (int i = 0; Mo && i < Mo->Fields.size(); ++i)
        if (Mo->Fields.at(i).ReferID.compare(fieldRef, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool ModRuntimeOutput::hasCell(int row, int column) const
{
    return column >= 0 && row >= 0 && row < Mo->Values.size() && column < Mo->Values.at(row).size();
}

QString ModRuntimeOutput::GetCell(int row, const QString& fieldRef)
{
    const int c = GetYFromFieldID(fieldRef);
    if (!hasCell(row, c))
        return QString();
    switch (Mo->Fields.at(c).Type) {
    case 0:
    case 1:
        return Mo->Values.at(row).at(c);
    case 2:
        return Mo->Values.at(row).at(c).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0
                   ? QStringLiteral("TRUE")
                   : QStringLiteral("FALSE");
    case 3:
        return Mo->OriginalDateValues.value(row).value(c);
    default:
        return QString();
    }
}

void ModRuntimeOutput::SetCell(int row, const QString& fieldRef, const QString& value)
{
    const int c = GetYFromFieldID(fieldRef);
    if (!hasCell(row, c))
        return;
    QString& cell = Mo->Values[row][c];
    switch (Mo->Fields.at(c).Type) {
    case 0:
    case 1:
        cell = Mo->AddUnitToCell(value, c);
        break;
    case 2:
        cell = value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Yes")
                                                                              : QStringLiteral("No");
        break;
    case 3:
        cell = value.isEmpty() ? value : Mo->ParseForDateCell(value, c);
        break;
    default:
        cell = value;
    }
}

QString ModRuntimeOutput::GetStartDate(int row)
{
    const QString day = Mo && row >= 0 && row < Mo->StartDates.size() ? Mo->StartDates.at(row) : QString();
    return day.isEmpty() ? QStringLiteral("Not Available") : day;
}

int ModRuntimeOutput::RowsUbound()
{
    return Mo ? int(Mo->Values.size()) - 1 : -1;
}

QString ModRuntimeOutput::HttpGet(const QString& url, int timeout)
{
    return _HttpGetData(url, timeout);
}

QString ModRuntimeOutput::_GetModuleTitle()
{
    return Mo ? Mo->Name : QString();
}

QString ModRuntimeOutput::_GetDateSec()
{
    return Mo && DateShowed ? Scripting::NumberText(DateShowed->TotalSeconds()) : QStringLiteral("0");
}
