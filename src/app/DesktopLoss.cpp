#include "app/DesktopLoss.h"

#include "app/App.h"
#include "app/StartupWarmup.h"
#include "app/Window_main.h"
#include "platform/SysLog.h"
#include "platform/UnattendedEnd.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>
#include <utility>

namespace DesktopLoss {

namespace {

// libICE and libxcb are loaded with Qt's X11 platform plug-in, not linked by the program: their
// calls are looked up in what the process has loaded.
using IceIOErrorHandler = void (*)(void* connection);
using IceSetIOErrorHandlerCall = IceIOErrorHandler (*)(IceIOErrorHandler);
using XcbConnectionHasError = int (*)(xcb_connection_t*);

bool g_sessionLost = false;

// A call of a library the process has loaded already (a plug-in's library is loaded locally, out
// of the global scope); null when it is not loaded.
void* loadedCall(const char* library, const char* name)
{
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    void* call = dlsym(handle, name);
    dlclose(handle);
    return call;
}

void onSessionManagerLost(void*)
{
    // libICE calls this again for each later read of the dead connection.
    if (std::exchange(g_sessionLost, true))
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            SysLog::write(SysLog::LevelNotice,
                          QStringLiteral("*** Merrowin: the connection to the session manager was lost; the program "
                                         "ends as at the end of the session ***"));
            App::EndUnattended();
        },
        Qt::QueuedConnection);
}

xcb_connection_t* g_display = nullptr;
XcbConnectionHasError g_hasError = nullptr;
QtMessageHandler g_previous = nullptr;

std::atomic<bool> g_running{false};
std::atomic<bool> g_ending{false};
// The program's own process: a child made by fork() that calls exit() has nothing to store.
pid_t g_process = 0;

// The run ends where the program is: the main window closes as the unattended end closes it (no
// dialog is shown and no wait goes on: nobody is there to answer), and the process ends without
// running any exit handler. On the event loop's thread.
[[noreturn]] void endStoring(int status, const QString& why)
{
    SysLog::write(SysLog::LevelNotice, why);
    UnattendedEnd::begin();
    if (Window_main* main = Window_main::existing(); main && !App::IsQuiting)
        main->close();
    App::Event_Close();
    StartupWarmup::finish();
    App::RaiseServer.reset();
    App::MuAgent.reset();
    App::Mu.reset();
    std::fflush(nullptr);
    ::_exit(status);
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (g_previous)
        g_previous(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    // Qt's X11 platform warns as it finds the connection broken, then calls exit().
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || !g_display || QThread::currentThread() != app->thread() || g_ending || g_hasError(g_display) == 0)
        return;
    g_ending = true;
    endStoring(0, QStringLiteral("*** Merrowin: the connection to the display broke; the program ends, storing what "
                                 "it holds ***"));
}

} // namespace

void install()
{
    g_process = ::getpid();
    g_running = true;
    if (const auto setHandler =
            reinterpret_cast<IceSetIOErrorHandlerCall>(loadedCall("libICE.so.6", "IceSetIOErrorHandler")))
        setHandler(&onSessionManagerLost);
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    g_hasError = reinterpret_cast<XcbConnectionHasError>(loadedCall("libxcb.so.1", "xcb_connection_has_error"));
    if (!x11 || !x11->connection() || !g_hasError)
        return;
    g_display = x11->connection();
    g_previous = qInstallMessageHandler(&onMessage);
}

void exiting(int status)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || !g_running || ::getpid() != g_process)
        return;
    // A second exit() while the end runs (from what it calls) ends the process where it is.
    if (g_ending.exchange(true)) {
        std::fflush(nullptr);
        ::_exit(status);
    }
    const QString why = QStringLiteral("*** Merrowin: a library ended the program (exit status %1); the program "
                                       "ends, storing what it holds ***")
                            .arg(status);
    if (QThread::currentThread() == app->thread())
        endStoring(status, why);
    // On another thread: the event loop's thread stores and ends the run, with the last resort
    // armed in case it cannot; this thread waits for the end, as exit() never returns.
    UnattendedEnd::armLastResort();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [status, why] { endStoring(status, why); }, Qt::QueuedConnection);
    for (;;)
        ::pause();
}

void finished()
{
    g_running = false;
}

} // namespace DesktopLoss
