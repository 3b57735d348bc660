#include "online/Window_research.h"

#include "platform/Dialogs.h"

void Window_research::Show(const QString&)
{
    Dialogs::Shown record;
    record.kind = QStringLiteral("Window_research");
    record.title = QStringLiteral("Research");
    Dialogs::custom(record, [] { return QVariant(); });
}
