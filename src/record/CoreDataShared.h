#pragma once

#include "record/ItemDefinition.h"
#include "record/RecordDataItem.h"

#include <QHash>
#include <QList>
#include <QString>

// The items of the three groups as the record page knows them: their definitions in display
// order, the shown day's value of every item (one value per definition, at the same position)
// and for each group an index from item ID to that position. Groups: 0 stay-well strategies,
// 1 triggers, 2 symptoms.
namespace CoreDataShared {

extern QList<ItemDefinitionPtr> StayItems;
extern QList<ItemDefinitionPtr> TiggersItems;
extern QList<ItemDefinitionPtr> SymptomsItems;
extern QList<RecordDataItem> CurrentStay;
extern QList<RecordDataItem> CurrentTiggers;
extern QList<RecordDataItem> CurrentSymptoms;
extern QHash<qint32, qint32> DicStayIndex;
extern QHash<qint32, qint32> DicTiggersIndex;
extern QHash<qint32, qint32> DicSymptIndex;

// The group that the customisation dialog edits.
extern qint32 CustomType;
// Set by the customisation dialog when its confirmation stored the group.
extern bool HasDataItemChanged;
// The next item ID that the customisation dialog hands out.
extern qint32 MaxItemID;

// One group's lists, word and first item row of the record page.
struct Group
{
    QList<ItemDefinitionPtr>& Items;
    QList<RecordDataItem>& Values;
    QHash<qint32, qint32>& Index;
    QString UIType; // "Stay", "Trigger", "Symptom"
    qint32 Type;
    qint32 Base; // 0, 24 or 48
};

// Group 0 stay-well strategies, 2 symptoms, any other number triggers.
Group GroupOf(qint32 type);
// The shown day's value of an item of the group, found through the group's index; nullptr
// when the index does not hold the ID.
RecordDataItem* ValueOf(qint32 type, qint32 id);
// Rebuilds the group's index from the positions of its values.
void RebuildIndex(qint32 type);

// Shows the customisation dialog for the group; true when it stored the group.
bool OpenCustomDialog(qint32 type);

// The list of the group that an Isolate target names ("STAYWELL", "TRIGGER", "SYMPTOM",
// without regard to case), or nullptr for any other target.
const QList<ItemDefinitionPtr>* ItemsForTarget(const QString& target);

} // namespace CoreDataShared
