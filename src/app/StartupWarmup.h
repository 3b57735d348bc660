#pragma once

// What the first window needs of the system, made ready on threads of their own while the
// program starts, so that the window's first caption and first picture do not wait for it on
// the event loop's thread:
// - fontconfig's configuration and caches, then Qt's font database and the faces the window
//   draws in (about 10 ms);
// - the index of Qt's image-format plug-ins, which the first picture read looks up (about 2 ms).
namespace StartupWarmup {

// Before the application object exists: the fonts' thread starts with fontconfig.
void begin();
// Once the application object exists: the fonts' thread goes on with Qt's fonts, and the
// pictures' thread starts.
void applicationReady();
// Waits for the threads; before the application object goes, at the latest. A thread still
// waiting for the application is let go without touching Qt.
void finish();

} // namespace StartupWarmup
