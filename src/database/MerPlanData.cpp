/*
 * Starts each plan at ID 0, replacing the no-row marker -1.
 */
#include "database/MerPlanData.h"

MerPlanData::MerPlanData(QObject* parent) : PersistenceShared(parent)
{
    ID = 0;
}
