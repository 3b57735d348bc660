#pragma once

#include <QString>

// The software update check.
namespace UpdateShared {

extern bool CheckedOnStartup;
extern bool IsDownloadNew;
extern bool NotImdQuit;
extern QString LastVersion;
extern QString DownloadAddress;
extern QString NewVersionDesc;

// The automatic check at start-up, when due.
void AutoCheckUpdate();
// Reads the update list; false when it cannot be read.
bool GetNewVersionInfo(bool yield);
// True when LastVersion is newer than the running program.
bool IsNewBuild();
void SaveLastCheckedTime();
void UnmountDiskImage();

} // namespace UpdateShared
