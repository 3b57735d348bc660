#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// A test that needs a user's small or scaled screen runs again in a test program of its own,
// whose offscreen screen has the given size in device pixels, seen at the given scale factor
// (QT_SCALE_FACTOR): the screen of a test program is made when the program starts.
namespace ScreenRun {

// True inside the program that runs on such a screen.
bool onOwnScreen();
// Runs the current test again there (its screen's description written into `folder`) and
// checks that it passed. The offscreen platform puts a frame of 2 pixels around each window,
// unless `platformFrames` is false (for a test that gives the frame of a window manager).
// `variables` ("NAME=value") are set for that run besides.
void runOnScreen(const QString& folder, const QSize& pixels, double scale = 1, bool platformFrames = true,
                 const QStringList& variables = {});

} // namespace ScreenRun
