#include "platform/ProgramLauncher.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace ProgramLauncher {

namespace {
QMutex g_mutex;
Starter g_starter;

// posix_spawn's attributes and file actions, let go however the start ends.
struct SpawnSetup
{
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    SpawnSetup()
    {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The child is started with posix_spawn, which does not copy this process's memory map as
// fork does: a copy costs milliseconds in a large process, and leaves every page written
// afterwards to fault once. It runs in a session of its own, as a detached process does, with
// every signal at its default and none blocked, its standard streams on the null device, in the
// home folder, and with no other file of this program's open: a socket of the web engine's that it
// held would keep the engine's helper processes waiting for it after this program has ended.
bool spawnDetached(const QString& path, const QStringList& arguments)
{
    std::vector<QByteArray> encoded;
    encoded.reserve(arguments.size() + 1);
    encoded.push_back(QFile::encodeName(path));
    for (const QString& argument : arguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& each : encoded)
        argv.push_back(each.data());
    argv.push_back(nullptr);
    const QByteArray home = QFile::encodeName(QDir::homePath());

    SpawnSetup setup;
    sigset_t defaults;
    sigfillset(&defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&setup.actions, home.constData());
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &setup.actions, &setup.attributes, argv.data(), environ) != 0)
        return false;
    // The child may outlive this program; while this program runs, a thread collects its exit
    // status, so that it leaves no zombie behind.
    try {
        std::thread([child] {
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child runs all the same, and is collected once this program ends.
    }
    return true;
}

} // namespace

bool open(const QString& program, const QStringList& arguments)
{
    {
        QMutexLocker lock(&g_mutex);
        if (g_starter)
            return g_starter(program, arguments);
    }
    const QString path = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    return !path.isEmpty() && spawnDetached(path, arguments);
}

void setStarter(Starter starter)
{
    QMutexLocker lock(&g_mutex);
    g_starter = std::move(starter);
}

} // namespace ProgramLauncher
