/*
 * Turns the item reference of a criterion back into a readable caption, falling back to the stored
 * text whenever no item matches.
 */
#include "isolate/QueryData.h"

#include "record/CoreDataShared.h"

#include <cmath>

QueryData::QueryData()
{
    SubLastIdx = -1;
    SubNextIdx = -1;
}

QString QueryData::ConvertSubItemIDToText() const
{
    bool numeric = false;
    const double number = TargetSub.trimmed().toDouble(&numeric);
    if (!numeric)
        return TargetSub;
    const QList<ItemDefinitionPtr>* items = CoreDataShared::ItemsForTarget(Target);
    if (!items)
        return TargetSub;
    // A fraction is cut off, so "12.0" also finds item 12.
    const qint64 id = static_cast<qint64>(std::trunc(number));
    for (const ItemDefinitionPtr& item : *items) {
        if (item && item->ID == id)
            return item->Caption;
    }
    return TargetSub;
}
