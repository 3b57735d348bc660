/*
 * Keeps the lists that the record page and the customisation dialog share, and selects one group's
 * set by number. GroupOf hands out references, so ValueOf and RebuildIndex work on the shared
 * lists themselves. The indexes hold positions, so RebuildIndex has to follow any change to the
 * order or number of a group's values.
 */
#include "record/CoreDataShared.h"

#include "record/Window_custom.h"

namespace CoreDataShared {

QList<ItemDefinitionPtr> StayItems;
QList<ItemDefinitionPtr> TiggersItems;
QList<ItemDefinitionPtr> SymptomsItems;
QList<RecordDataItem> CurrentStay;
QList<RecordDataItem> CurrentTiggers;
QList<RecordDataItem> CurrentSymptoms;
QHash<qint32, qint32> DicStayIndex;
QHash<qint32, qint32> DicTiggersIndex;
QHash<qint32, qint32> DicSymptIndex;
qint32 CustomType = 0;
bool HasDataItemChanged = false;
qint32 MaxItemID = 0;

Group GroupOf(qint32 type)
{
    if (type == 0)
        return {StayItems, CurrentStay, DicStayIndex, QStringLiteral("Stay"), 0, 0};
    if (type == 2)
        return {SymptomsItems, CurrentSymptoms, DicSymptIndex, QStringLiteral("Symptom"), 2, 48};
    // Type is normalised here: GroupOf(7) gives Type 1 and Base 24.
    return {TiggersItems, CurrentTiggers, DicTiggersIndex, QStringLiteral("Trigger"), 1, 24};
}

RecordDataItem* ValueOf(qint32 type, qint32 id)
{
    Group group = GroupOf(type);
    const auto it = group.Index.constFind(id);
    // The range test covers an index that is older than its list. The pointer returned below leads
    // into the list and lasts only until the list is changed.
    if (it == group.Index.constEnd() || it.value() < 0 || it.value() >= group.Values.size())
        return nullptr;
    return &group.Values[it.value()];
}

void RebuildIndex(qint32 type)
{
    Group group = GroupOf(type);
    group.Index.clear();
    for (qint32 i = 0; i < group.Values.size(); ++i)
        group.Index.insert(group.Values.at(i).ID, i);
}

bool OpenCustomDialog(qint32 type)
{
    CustomType = type;
    Window_custom::ShowModal();
    const bool changed = HasDataItemChanged;
    // Reset so that the next dialog, if it stores nothing, is not reported as a change.
    HasDataItemChanged = false;
    return changed;
}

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
