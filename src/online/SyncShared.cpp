#include "online/SyncShared.h"

namespace SyncShared {

int AutoSelectMode = 0;

int UserDataCheck(bool)
{
    // No online account can be signed in yet: nothing to advise.
    return 0;
}

} // namespace SyncShared
