#pragma once

#include <QString>

// Research messages: the unread count and the anonymous viewer id.
namespace AdsShared {

// The number of unread research messages; the stored count when the service cannot be reached.
int GetUnviewedAdsCount();
// The anonymous viewer id, made on first use.
QString GetViewersID();

} // namespace AdsShared
