#pragma once

// Online sync advice.
namespace SyncShared {

// The direction chosen at an advice question: 1 download, 2 upload, 0 none.
extern int AutoSelectMode;
// 1 when the online data are newer (atStart), 2 when the local data are newer (not atStart), else 0.
int UserDataCheck(bool atStart);

} // namespace SyncShared
