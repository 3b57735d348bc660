#pragma once

// What the program does when it loses the desktop under it, as a crash of the X server or of the
// session manager takes it away.
//  - The session manager's connection (ICE): its loss ends the run as SIGTERM does (the unattended
//    end). libICE's own handler for it would call exit() at once, with nothing stored.
//  - The display's connection (X11): Qt's X11 platform ends the process with exit() as soon as it
//    finds the connection broken. Just before, while its warning is written, the main window is
//    closed as the unattended end closes it (what it stores needs no display), and the run ends
//    there with status 0, without running any exit handler of a program whose windows are gone.
namespace DesktopLoss {

// Once the application object exists. Does nothing on a platform that has neither connection.
void install();

// A library ends the process with exit() (its own handler of a lost connection): while the
// program runs, what it holds is stored as at a lost display, and the process ends with `status`
// without running the exit handlers, whose destruction of the libraries' state would race the
// threads still at work (a check for updates in the middle of its TLS set-up). Returns, doing
// nothing, before install() and after finished(), where exit() ends the process as usual.
void exiting(int status);

// The event loop has ended: the program's own end goes on from here.
void finished();

} // namespace DesktopLoss
