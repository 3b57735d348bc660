/*
 * Runs a program with its standard streams tied to files and reports its time, its ending and its
 * peak memory. The calling thread spawns the child, attaches to it with ptrace and loops in
 * waitTraced until the child is reaped, while a watchdog thread holds the time limit. The threads
 * share the flags done and killed, and the watchdog is joined before the result is filled in. It
 * relies on Linux's ptrace and /proc.
 */
#include "ChildProcess.h"

#include <QFile>
#include <QProcessEnvironment>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

// NULL-terminated arrays of C strings for exec, over strings kept alive by the holder.
class CStrings
{
public:
    explicit CStrings(const QStringList& list)
    {
        for (const QString& s : list)
            m_strings.push_back(s.toStdString());
        // Pointers are taken only once all strings are stored: a growing vector moves its strings,
        // and a short string keeps its characters inside itself.
        for (std::string& s : m_strings)
            m_pointers.push_back(s.data());
        m_pointers.push_back(nullptr);
    }
    char** data() { return m_pointers.data(); }

private:
    std::vector<std::string> m_strings;
    std::vector<char*> m_pointers;
};

QByteArray orDevNull(const QString& path)
{
    return path.isEmpty() ? QByteArrayLiteral("/dev/null") : path.toLocal8Bit();
}


// Waits for the traced child to end. At its exit stop, when its memory is still there, its
// peak is read; every other stop passes its signal on.
pid_t waitTraced(pid_t pid, int& status, qint64& peak)
{
    for (;;) {
        const pid_t reaped = wait4(pid, &status, __WALL, nullptr);
        if (reaped < 0 && errno == EINTR)
            continue;
        // Anything but a stop ends the loop: the child has ended, or the wait itself failed and
        // returned -1.
        if (reaped != pid || !WIFSTOPPED(status))
            return reaped;
        int signal = 0;
        // An exit stop carries the event number above SIGTRAP: status 0x6057f shifted by 8 gives
        // 0x605. A SIGTERM stop is 0x0f7f, with nothing above bit 16, so signal 15 is handed on.
        // Other event stops resume with signal 0.
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
            peak = peakResidentKiB(pid);
        else if (status >> 16 == 0)
            signal = WSTOPSIG(status);
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(intptr_t(signal)));
    }
}

} // namespace

qint64 peakResidentKiB(int pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmHWM:     1234 kB" loses its six-character label, is trimmed and split at
    // the space, giving 1234.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

QString ChildRun::describe(const QString& program) const
{
    if (!started)
        return program + QStringLiteral(" could not be started: ") + error;
    // Tested before the signal, because a child killed by the watchdog also has SIGKILL as its
    // signal.
    if (timedOut)
        return program + QStringLiteral(" did not finish in time and was killed");
    if (signal != 0)
        return program + QStringLiteral(" was ended by signal ") + QString::number(signal);
    return program + QStringLiteral(" exited with status ") + QString::number(exitCode);
}

ChildRun runChild(const ChildSpec& spec)
{
    ChildRun run;
    CStrings argv(QStringList{spec.program} + spec.arguments);
    CStrings envp(spec.environment);
    const QByteArray program = spec.program.toLocal8Bit();
    const QByteArray in = orDevNull(spec.stdinFile);
    const QByteArray out = orDevNull(spec.stdoutFile);
    const QByteArray err = orDevNull(spec.stderrFile);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Appends, so earlier error text in the same file is kept, while the output file above is
    // truncated.
    posix_spawn_file_actions_addopen(&actions, 2, err.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);

    using Clock = std::chrono::steady_clock;
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    const int spawned = posix_spawnp(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so it is that value, not errno, that is turned
    // into text.
    if (spawned != 0) {
        run.error = QString::fromLocal8Bit(strerror(spawned));
        return run;
    }
    run.started = true;
    // Traced only to stop it on its way out: the kernel's own peak count for a child (wait4's
    // ru_maxrss) also holds this process's memory, which the child shared until its exec.
    ptrace(PTRACE_SEIZE, pid, nullptr, reinterpret_cast<void*>(intptr_t(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL)));

    // A watchdog kills a child that hangs; the wait below then reaps it.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool killed = false;
    // The watchdog gets the extra thread because ptrace requests must come from the thread that
    // attached, which is the one running waitTraced.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, std::chrono::milliseconds(spec.timeoutMs), [&] { return done; })) {
            killed = true;
            kill(pid, SIGKILL);
        }
    });

    int status = 0;
    qint64 peak = 0;
    const pid_t reaped = waitTraced(pid, status, peak);
    const Clock::time_point end = Clock::now();
    {
        // Set under the mutex, so the change cannot slip between the watchdog's test of done and
        // its sleep and lose the wake-up.
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    watchdog.join();

    run.seconds = std::chrono::duration<double>(end - start).count();
    run.timedOut = killed;
    if (reaped == pid) {
        run.peakResidentKiB = peak;
        if (WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            run.signal = WTERMSIG(status);
    }
    return run;
}

QStringList environmentWith(const QStringList& entries)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : entries) {
        // Splits at the first equals sign only: "A=b=c" sets A to "b=c".
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    return env.toStringList();
}
