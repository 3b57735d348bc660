#pragma once

// What the first window needs of the fonts, made ready on a thread of its own while the program
// starts, so that the window's first caption does not wait for it on the event loop's thread:
// fontconfig's configuration and caches, then Qt's font database and the faces the window draws
// in (about 10 ms). The index of Qt's image-format plug-ins, which the first picture read looks
// up, is filled by the read-ahead of the program's icon (DesktopIdentity): a second thread
// filling it too held the event loop's thread up for about 2 ms.
namespace StartupWarmup {

// Before the application object exists: the fonts' thread starts with fontconfig.
void begin();
// Once the application object exists: the fonts' thread goes on with Qt's fonts.
void applicationReady();
// Waits for the thread; before the application object goes, at the latest. A thread still
// waiting for the application is let go without touching Qt.
void finish();

} // namespace StartupWarmup
