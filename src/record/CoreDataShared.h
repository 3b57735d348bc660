#pragma once

#include "record/ItemDefinition.h"

#include <QList>
#include <QString>

// The day's item definitions held in memory, one list per group, in display order.
namespace CoreDataShared {

extern QList<ItemDefinitionPtr> StayItems;
extern QList<ItemDefinitionPtr> TiggersItems;
extern QList<ItemDefinitionPtr> SymptomsItems;

// The list of the group that an Isolate target names ("STAYWELL", "TRIGGER", "SYMPTOM",
// without regard to case), or nullptr for any other target.
const QList<ItemDefinitionPtr>* ItemsForTarget(const QString& target);

} // namespace CoreDataShared
