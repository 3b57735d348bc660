#include "online/AdsShared.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"

namespace AdsShared {

int GetUnviewedAdsCount()
{
    // No research service is configured: the stored count stands.
    return GlobalFunctions::db && GlobalFunctions::db->Setting ? GlobalFunctions::db->Setting->AdsCount : 0;
}

QString GetViewersID()
{
    return {};
}

} // namespace AdsShared
