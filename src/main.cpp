#include "app/App.h"
#include "app/DesktopLoss.h"
#include "app/StartupWarmup.h"

#include <QThread>
#include <QTimer>

#include <dlfcn.h>

// The program's own exit(), in place of the C library's for every library the process loads (the
// program exports it; the return from main() goes on through the C library's own). A library that
// ends the process at a lost connection would otherwise end it with the day unsaved, and its exit
// handlers would tear down the libraries' state under the threads still at work.
extern "C" [[noreturn]] void exit(int status)
{
    DesktopLoss::exiting(status);
    using Exit = void (*)(int);
    static const auto libraryExit = reinterpret_cast<Exit>(dlsym(RTLD_NEXT, "exit"));
    libraryExit(status);
    __builtin_unreachable();
}

int main(int argc, char** argv)
{
    // Qt takes the first thread that uses any of its objects (a QFile is one) for its main thread,
    // and only on that thread does the application object work in full: its event filters, on
    // which Qt's own drag and drop and tool tips rely, see nothing of another thread's windows.
    // Asking for the current thread makes this thread Qt's main thread before any other starts.
    QThread::currentThread();
    // libcurl would write the secrets of every connection to the file this names; it goes before
    // any thread starts, as a change of the environment must.
    qunsetenv("SSLKEYLOGFILE");
    // What runs before the application object is made, so that the making overlaps it:
    //  - the sandbox setting of the web engine (no thread);
    //  - the fonts' thread, which uses no Qt class until the application object exists;
    //  - the launcher's lock taken ahead, on a thread of its own that uses Qt's file classes: it
    //    begins the diary's check (a thread more) and removes earlier runs' leftovers.
    // Anything added here that starts a thread must come after the line above.
    App::PrepareWebEngine();
    StartupWarmup::begin();
    App::LockAhead();
    App app(argc, argv);
    // The start-up runs once the event loop runs; a second copy ends at once with status 0.
    QTimer::singleShot(0, &app, [] {
        if (!App::Event_Open())
            QCoreApplication::exit(0);
    });
    const int status = app.exec();
    DesktopLoss::finished();
    return status;
}
