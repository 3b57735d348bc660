/*
 * Starts the settings at ID 0, replacing the no-row marker -1.
 */
#include "database/MerSettings.h"

MerSettings::MerSettings(QObject* parent) : PersistenceShared(parent)
{
    ID = 0;
}
