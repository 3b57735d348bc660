#include "online/AdsShared.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"

#include <QMutexLocker>

namespace AdsShared {

int GetUnviewedAdsCount()
{
    // No research service is configured: the stored count stands. The start-up check asks from
    // its own thread, so the settings are read under the database's lock.
    if (!GlobalFunctions::db)
        return 0;
    QMutexLocker lock(&GlobalFunctions::db->accessMutex());
    return GlobalFunctions::db->Setting ? GlobalFunctions::db->Setting->AdsCount : 0;
}

QString GetViewersID()
{
    return {};
}

} // namespace AdsShared
