#include "record/CoreDataShared.h"

namespace CoreDataShared {

QList<ItemDefinitionPtr> StayItems;
QList<ItemDefinitionPtr> TiggersItems;
QList<ItemDefinitionPtr> SymptomsItems;

const QList<ItemDefinitionPtr>* ItemsForTarget(const QString& target)
{
    if (target.compare(QLatin1String("STAYWELL"), Qt::CaseInsensitive) == 0)
        return &StayItems;
    if (target.compare(QLatin1String("TRIGGER"), Qt::CaseInsensitive) == 0)
        return &TiggersItems;
    if (target.compare(QLatin1String("SYMPTOM"), Qt::CaseInsensitive) == 0)
        return &SymptomsItems;
    return nullptr;
}

} // namespace CoreDataShared
