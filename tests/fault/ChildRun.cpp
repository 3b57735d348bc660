#include "ChildRun.h"

#include "platform/Dialogs.h"
#include "platform/ProgramLauncher.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QIODevice>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Distinct paths the log can name. Further changes are still counted, with kNoFile in place of a
// new path. Must stay below kNoFile, as indexes are unsigned short.
constexpr int kMaxLoggedFiles = 512;
// 262144 entries; later changes are counted and can still be killed at, but leave no entry.
constexpr int kMaxLoggedChanges = 1 << 18;
// Lies beyond any index into `files`, so the parent reads it as an empty path.
constexpr unsigned short kNoFile = 0xFFFF;

// What the child shares with the parent: it survives the child's kill.
struct Shared
{
    // Atomic, so that two threads of the work changing files at once get different numbers.
    std::atomic<int> changes;
    // The count starts at 1, so 0 never matches.
    int killAt;
    std::atomic<long long> largestFile;
    char folder[1024];
    char killedBefore[2048];
    // A path prefix; while it is empty no write is refused.
    char fullFiles[1024];
    long long fullFilesLimit;
    int serverThreads;
    // Lets the test process kill the work child, which is its grandchild, when a run takes too
    // long.
    pid_t workPid;
    // -1 until the work child has stored its result, which tells a real report from an early exit.
    int resultSize;
    char result[1 << 20];
    // The log of changes: each change's path and target as indexes into `files`.
    int fileCount;
    char files[kMaxLoggedFiles][1024];
    unsigned short changePath[kMaxLoggedChanges];
    unsigned short changeTo[kMaxLoggedChanges];
    const char* changeWhat[kMaxLoggedChanges]; // literals of this program: the same in every fork
};

// Mapped by the first Server and then used by all later ones; null before that.
Shared* shared = nullptr;
// Set in the child only, while its work runs.
std::atomic<bool> watching{false};

bool underFolder(const char* path)
{
    if (!path)
        return false;
    if (path[0] != '/')
        return true; // relative to the working folder: counted, to be safe
    // The character after the prefix must end a path component: with the folder "/a/b", "/a/b/x"
    // and "/a/b" match but "/a/bc" does not.
    const size_t n = std::strlen(shared->folder);
    return std::strncmp(path, shared->folder, n) == 0 && (path[n] == '/' || path[n] == '\0');
}

// The path of an open file, when it is a regular file; false otherwise.
bool fileOf(int fd, char* path, size_t size)
{
    // Pipes, sockets and terminals are turned away here, so output to them is never counted as a
    // file change.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t len = readlink(link, path, size - 1);
    if (len <= 0)
        return false;
    // readlink writes no terminator; the size - 1 above leaves room for this one.
    path[len] = '\0';
    return true;
}

void noteSize(long long end)
{
    // Raises the maximum without a lock. A failed exchange reloads `seen`, so the loop ends either
    // with `end` stored or with another thread's larger value in place.
    long long seen = shared->largestFile.load();
    while (end > seen && !shared->largestFile.compare_exchange_weak(seen, end)) {
    }
}

unsigned short fileIndex(const char* path)
{
    if (!path)
        return kNoFile;
    // Each path is stored once. A rename of a to b followed by a write to b gives files {a, b},
    // the entries 0 -> 1 and then 1 -> kNoFile.
    for (int i = 0; i < shared->fileCount; ++i)
        if (std::strcmp(shared->files[i], path) == 0)
            return (unsigned short)i;
    if (shared->fileCount >= kMaxLoggedFiles)
        return kNoFile;
    qstrncpy(shared->files[shared->fileCount], path, sizeof shared->files[0]);
    return (unsigned short)shared->fileCount++;
}

// One change of a file under the folder is about to happen.
void change(const char* what, const char* path, const char* other = nullptr)
{
    // The number of this change, counted from 1. With killAt 3, changes 1 and 2 have been passed
    // on and the third is logged but never made.
    const int n = ++shared->changes;
    if (n <= kMaxLoggedChanges) {
        shared->changePath[n - 1] = fileIndex(path);
        shared->changeTo[n - 1] = fileIndex(other);
        shared->changeWhat[n - 1] = what;
    }
    if (n != shared->killAt)
        return;
    // Written to the shared mapping before the signal, because SIGKILL leaves the process no
    // chance to report anything itself.
    std::snprintf(shared->killedBefore, sizeof shared->killedBefore, "%s %s%s%s (change %d)", what, path,
                  other ? " -> " : "", other ? other : "", n);
    ::kill(::getpid(), SIGKILL);
}

// A change of an open file that is about to happen; false when it is to fail as on a full disk
// (errno set), true when it may go ahead.
bool changeOfFd(const char* what, int fd, long long end = -1)
{
    // Relaxed order is enough: the shared settings that the code below reads were written before
    // this process was forked.
    if (!watching.load(std::memory_order_relaxed))
        return true;
    char path[1024];
    if (!fileOf(fd, path, sizeof path))
        return true;
    // Tested before the folder, so files outside it can be full too, and a refused write is not
    // counted as a change. With a limit of 8192, 4096 bytes at offset 4096 end at 8192 and pass;
    // the next 4096 would end at 12288 and fail.
    if (shared->fullFiles[0] != '\0' && end > shared->fullFilesLimit &&
        std::strncmp(path, shared->fullFiles, std::strlen(shared->fullFiles)) == 0) {
        errno = ENOSPC;
        return false;
    }
    if (!underFolder(path))
        return true;
    // Notes the size the change is meant to reach, even if the process is killed before it or the
    // library's call then fails.
    if (end >= 0)
        noteSize(end);
    change(what, path);
    return true;
}

void changeOfPath(const char* what, const char* path, const char* other = nullptr)
{
    // One end under the folder is enough, so a rename into it or out of it counts, and counts
    // once. A null `other` is simply not under the folder.
    if (watching.load(std::memory_order_relaxed) && (underFolder(path) || underFolder(other)))
        change(what, path, other);
}

// The mode an open passes on; an open that creates or empties a file is a change.
mode_t openMode(const char* path, int flags, va_list args)
{
    // O_TMPFILE contains the bits of O_DIRECTORY, so the whole mask is compared; a plain test for
    // a nonzero result would take opening a directory for a creation.
    const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    // Goes by the flags alone: O_CREAT on a file that already exists counts as well.
    if ((flags & O_TRUNC) != 0 || creates)
        changeOfPath("open", path);
    // Callers pass a mode only with the creating flags; reading an argument that was not passed
    // would be undefined.
    return creates ? va_arg(args, mode_t) : 0;
}

template <typename F> F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

long long currentOffset(int fd)
{
    static auto seek = real<off_t (*)(int, off_t, int)>("lseek");
    return seek(fd, 0, SEEK_CUR);
}

} // namespace

// The file functions of the C library, as this program sees them: every change is counted (and
// may be the last one) before the library's function does it.
extern "C" {

ssize_t write(int fd, const void* buf, size_t n)
{
    static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    // `watching` is tested here as well, to spare unwatched writes the extra lseek. 50 bytes at
    // position 100 give an end of 150.
    if (watching.load(std::memory_order_relaxed) && !changeOfFd("write", fd, currentOffset(fd) + (long long)n))
        return -1;
    return next(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset)
{
    static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    // The end comes from the given offset, as pwrite neither uses nor moves the file position.
    if (!changeOfFd("pwrite", fd, offset + (long long)n))
        return -1;
    return next(fd, buf, n, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t offset)
{
    static auto next = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    // Logged under the same name as pwrite, so a log reads alike whichever variant the caller was
    // built to use. The other 64-bit variants do the same.
    if (!changeOfFd("pwrite", fd, offset + (long long)n))
        return -1;
    return next(fd, buf, n, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int count)
{
    static auto next = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    if (watching.load(std::memory_order_relaxed)) {
        // The whole vector is one change: pieces of 10, 20 and 30 bytes at position 40 give a
        // single end of 100.
        long long total = 0;
        for (int i = 0; i < count; ++i)
            total += (long long)iov[i].iov_len;
        if (!changeOfFd("writev", fd, currentOffset(fd) + total))
            return -1;
    }
    return next(fd, iov, count);
}

int ftruncate(int fd, off_t length)
{
    static auto next = real<int (*)(int, off_t)>("ftruncate");
    // The new length is the end, so growing a file past the full-disk limit fails while cutting it
    // to a length within the limit passes.
    if (!changeOfFd("ftruncate", fd, length))
        return -1;
    return next(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    static auto next = real<int (*)(int, off64_t)>("ftruncate64");
    if (!changeOfFd("ftruncate", fd, length))
        return -1;
    return next(fd, length);
}

int fallocate(int fd, int mode, off_t offset, off_t length)
{
    static auto next = real<int (*)(int, int, off_t, off_t)>("fallocate");
    if (!changeOfFd("fallocate", fd, offset + length))
        return -1;
    return next(fd, mode, offset, length);
}

int fallocate64(int fd, int mode, off64_t offset, off64_t length)
{
    static auto next = real<int (*)(int, int, off64_t, off64_t)>("fallocate64");
    if (!changeOfFd("fallocate", fd, offset + length))
        return -1;
    return next(fd, mode, offset, length);
}

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t n, unsigned int flags)
{
    static auto next = real<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int)>("copy_file_range");
    // Only the destination changes. Without an offset of its own it is written at its current
    // position.
    if (!changeOfFd("copy_file_range", out, (outOffset ? *outOffset : currentOffset(out)) + (long long)n))
        return -1;
    return next(in, inOffset, out, outOffset, n, flags);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t n)
{
    static auto next = real<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
    // The destination is the first descriptor here, the reverse of copy_file_range.
    if (!changeOfFd("sendfile", out, currentOffset(out) + (long long)n))
        return -1;
    return next(out, in, offset, n);
}

ssize_t sendfile64(int out, int in, off64_t* offset, size_t n)
{
    static auto next = real<ssize_t (*)(int, int, off64_t*, size_t)>("sendfile64");
    if (!changeOfFd("sendfile", out, currentOffset(out) + (long long)n))
        return -1;
    return next(out, in, offset, n);
}

int rename(const char* from, const char* to) noexcept
{
    static auto next = real<int (*)(const char*, const char*)>("rename");
    // Cannot refuse the call: the full-disk fault acts on changes made through a descriptor, while
    // changes by path are only counted or killed at.
    changeOfPath("rename", from, to);
    return next(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept
{
    static auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
    // The directory descriptors are not looked at; a relative path counts as under the folder by
    // the rule in underFolder.
    changeOfPath("rename", from, to);
    return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept
{
    static auto next = real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    changeOfPath("rename", from, to);
    return next(fromDir, from, toDir, to, flags);
}

int unlink(const char* path) noexcept
{
    static auto next = real<int (*)(const char*)>("unlink");
    changeOfPath("unlink", path);
    return next(path);
}

int unlinkat(int dir, const char* path, int flags) noexcept
{
    static auto next = real<int (*)(int, const char*, int)>("unlinkat");
    changeOfPath("unlink", path);
    return next(dir, path, flags);
}

int remove(const char* path) noexcept
{
    static auto next = real<int (*)(const char*)>("remove");
    // Needs its own count, since the C library's remove does not come back through the unlink
    // above.
    changeOfPath("remove", path);
    return next(path);
}

int link(const char* from, const char* to) noexcept
{
    static auto next = real<int (*)(const char*, const char*)>("link");
    changeOfPath("link", from, to);
    return next(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept
{
    static auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    changeOfPath("link", from, to);
    return next(fromDir, from, toDir, to, flags);
}

int truncate(const char* path, off_t length) noexcept
{
    static auto next = real<int (*)(const char*, off_t)>("truncate");
    // Works by path, so the new length is neither noted as a size nor held against the full-disk
    // limit.
    changeOfPath("truncate", path);
    return next(path, length);
}

int open(const char* path, int flags, ...)
{
    static auto next = real<int (*)(const char*, int, ...)>("open");
    va_list args;
    va_start(args, flags);
    const mode_t mode = openMode(path, flags, args);
    va_end(args);
    // The mode is 0 when the caller gave none; the library ignores it without a creating flag.
    return next(path, flags, mode);
}

// Code built for large files calls the names ending in 64; without these variants its opens would
// go uncounted.
int open64(const char* path, int flags, ...)
{
    static auto next = real<int (*)(const char*, int, ...)>("open64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = openMode(path, flags, args);
    va_end(args);
    return next(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...)
{
    static auto next = real<int (*)(int, const char*, int, ...)>("openat");
    va_list args;
    va_start(args, flags);
    const mode_t mode = openMode(path, flags, args);
    va_end(args);
    return next(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...)
{
    static auto next = real<int (*)(int, const char*, int, ...)>("openat64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = openMode(path, flags, args);
    va_end(args);
    return next(dir, path, flags, mode);
}

} // extern "C"

namespace ChildRun {

Fault fullFiles(const QString& prefix, qint64 limit)
{
    Fault fault;
    // A fixed array rather than a QString, because a Fault is sent through the pipe as raw bytes.
    // The file-name encoding matches the bytes the file functions see.
    qstrncpy(fault.fullFiles, QFile::encodeName(prefix).constData(), sizeof fault.fullFiles);
    fault.fullFilesLimit = limit;
    return fault;
}

int threadCount()
{
    // Linux keeps one folder per thread there, so a process with a single thread gives 1.
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

namespace {

QStringList shownTexts()
{
    // Stays empty without an answerer. A message "A" with the explanation "B" becomes "A | B".
    QStringList texts;
    if (Dialogs::Answerer* answerer = Dialogs::answerer())
        for (const Dialogs::Shown& s : answerer->shown)
            if (!s.kind.endsWith(QLatin1String("-file")) && s.kind != QLatin1String("folder"))
                texts << (s.explanation.isEmpty() ? s.message : s.message + QStringLiteral(" | ") + s.explanation);
    return texts;
}

// A child ends when its parent does: a test ended by the test runner leaves no child behind.
void endWithParent(pid_t parent)
{
    // The signal is sent only for a parent that dies after this call. The comparison below catches
    // one that died before it, which is why the caller must take the parent's pid before forking.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(1);
}

// The child of one run: applies the fault, does the work watched, reports and ends.
[[noreturn]] void runWork(const std::function<bool()>& work, const Fault& fault)
{
    bool returned = false;
    try {
        if (fault.fileSizeLimit >= 0) {
            // Ignored, the signal no longer ends the process and the write past the limit returns
            // an error to the work instead.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(fault.fileSizeLimit), rlim_t(fault.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // What the set-up showed is no part of what the work shows.
        if (Dialogs::Answerer* answerer = Dialogs::answerer())
            answerer->shown.clear();
        // Raised just before the work and lowered right after it, so that neither the preparation
        // nor the report below is counted.
        watching = true;
        returned = work();
        watching = false;
    } catch (...) {
        // An exception is reported as a work that returned false; the child still exits with 0 and
        // the run counts as finished.
        watching = false;
        returned = false;
    }
    QByteArray bytes;
    {
        // Server::run reads these two values back in the same order.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << returned << shownTexts();
    }
    const int size = int(qMin<qsizetype>(bytes.size(), sizeof shared->result));
    std::memcpy(shared->result, bytes.constData(), size);
    // Set after the bytes are in place, as a size of 0 or more means that there is a result.
    shared->resultSize = size;
    // Nothing of the parent's may run here: no destructors, no exit handlers (they would
    // remove the test's folders).
    _exit(0);
}

bool readAll(int fd, void* data, size_t size)
{
    auto* p = static_cast<char*>(data);
    // A pipe may hand over fewer bytes than asked for. Its end and an error both give false, which
    // is how serve() learns that no more requests will come.
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, size_t size)
{
    static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    return next(fd, data, size) == ssize_t(size);
}

// The server child: set up once, then one forked child per run request, until the requests end.
[[noreturn]] void serve(int requests, int replies, const std::function<void()>& setUp,
                        const std::function<bool()>& work)
{
    // The reminder agent a start launches would live on past the run, in the folder the test
    // resets between runs; what the harness watches is the diary's files.
    ProgramLauncher::setStarter([](const QString&, const QStringList&) { return true; });
    try {
        setUp();
    } catch (...) {
        // Nothing has been sent yet, so the constructor finds the reply pipe ended and reports
        // that the set-up did not finish.
        _exit(3);
    }
    // The count doubles as the sign that the set-up is done; the constructor waits for it.
    shared->serverThreads = threadCount();
    if (!writeAll(replies, &shared->serverThreads, sizeof(int)))
        _exit(0);
    Fault fault;
    while (readAll(requests, &fault, sizeof fault)) {
        // Stays -1 when no child could be forked, and run() reads it so.
        int status = -1;
        // A fork copies the calling thread only, and a lock held by another thread would stay
        // locked in the child for good.
        if (shared->serverThreads == 1) {
            // Otherwise the child would inherit buffered text and might print it a second time.
            std::fflush(nullptr);
            const pid_t server = getpid();
            const pid_t pid = fork();
            if (pid == 0) {
                endWithParent(server);
                runWork(work, fault);
            }
            shared->workPid = pid;
            if (pid > 0)
                waitpid(pid, &status, 0);
        }
        // The raw wait status is passed on; run() takes it apart.
        if (!writeAll(replies, &status, sizeof status))
            break;
    }
    _exit(0);
}

} // namespace

Server::Server(const QString& folder, const std::function<void()>& setUp, const std::function<bool()>& work)
{
    // Shared and anonymous, so later forks see the same memory rather than a copy. It starts out
    // filled with zeros.
    if (!shared) {
        void* block = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) {
            m_failure = QStringLiteral("no shared memory");
            return;
        }
        shared = static_cast<Shared*>(block);
    }
    if (threadCount() != 1) {
        m_failure = QStringLiteral("the test process has %1 threads; a fork would copy only one").arg(threadCount());
        return;
    }
    // Made absolute and cleaned of ".." and doubled slashes, because underFolder compares plain
    // text with absolute paths.
    m_folder = QFile::encodeName(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    qstrncpy(shared->folder, m_folder.constData(), sizeof shared->folder);
    shared->serverThreads = 0;
    // `requests` leads from the test to the server and `replies` back; index 0 is the reading end,
    // 1 the writing end.
    int requests[2];
    int replies[2];
    if (pipe(requests) != 0 || pipe(replies) != 0) {
        m_failure = QStringLiteral("no pipe");
        return;
    }
    std::fflush(nullptr);
    const pid_t test = getpid();
    m_pid = fork();
    // The child closes the ends it does not use. If it kept the writing end of its own request
    // pipe, it would never see that pipe end.
    if (m_pid == 0) {
        endWithParent(test);
        ::close(requests[1]);
        ::close(replies[0]);
        serve(requests[0], replies[1], setUp, work);
    }
    ::close(requests[0]);
    ::close(replies[1]);
    m_requests = requests[1];
    m_replies = replies[0];
    // Ready once the set-up is done.
    int threads = 0;
    // poll also returns 1 when the server has died and the pipe is closed; readAll then fails, so
    // a dead server is noticed without waiting out the time limit.
    pollfd reply{m_replies, POLLIN, 0};
    if (m_pid < 0)
        m_failure = QStringLiteral("fork failed");
    else if (poll(&reply, 1, kTimeoutMs) != 1 || !readAll(m_replies, &threads, sizeof threads))
        m_failure = QStringLiteral("the set-up did not finish");
    else if (threads != 1)
        m_failure = QStringLiteral("the set-up left %1 threads; a fork would copy only one").arg(threads);
}

Server::~Server()
{
    if (m_requests >= 0)
        ::close(m_requests);
    if (m_replies >= 0)
        ::close(m_replies);
    // Ended rather than asked to end: a later child may hold a copy of the request pipe.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        // Collects the ended server so that no zombie stays behind. A work child still running
        // dies with it, by endWithParent.
        waitpid(m_pid, nullptr, 0);
    }
}

Outcome Server::run(const Fault& fault, int timeoutMs)
{
    Outcome outcome;
    outcome.failure = m_failure;
    // A failure of the server itself is final: each later run returns it at once. A crash of the
    // work is put in the outcome alone, so the next run can go ahead.
    if (!m_failure.isEmpty())
        return outcome;
    // The memory is shared by every server: each run counts under its own server's folder.
    qstrncpy(shared->folder, m_folder.constData(), sizeof shared->folder);
    // Reset before the request is written, since the work child may start counting as soon as the
    // server has read it.
    shared->changes = 0;
    shared->killAt = fault.killAt;
    shared->largestFile = 0;
    shared->killedBefore[0] = '\0';
    shared->resultSize = -1;
    // Cleared so that a time-out before the next fork does not kill by the pid of an earlier run.
    shared->workPid = 0;
    shared->fileCount = 0;
    std::memcpy(shared->fullFiles, fault.fullFiles, sizeof shared->fullFiles);
    shared->fullFiles[sizeof shared->fullFiles - 1] = '\0';
    shared->fullFilesLimit = fault.fullFilesLimit;

    int status = -1;
    QElapsedTimer clock;
    clock.start();
    pollfd reply{m_replies, POLLIN, 0};
    // The order matters: send, wait for at most the given time, then read, which could block
    // without the wait.
    if (!writeAll(m_requests, &fault, sizeof fault) || poll(&reply, 1, timeoutMs) != 1 ||
        !readAll(m_replies, &status, sizeof status)) {
        // The work child is killed as well as the server, which ends this Server for good; hence
        // m_failure is set too.
        if (shared->workPid > 0)
            ::kill(shared->workPid, SIGKILL);
        ::kill(m_pid, SIGKILL);
        m_failure = outcome.failure = QStringLiteral("the child did not end within %1 ms").arg(timeoutMs);
        return outcome;
    }
    if (status == -1) {
        m_failure = outcome.failure = QStringLiteral("the child could not be started");
    } else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        // The wait status cannot tell the planned kill from a SIGKILL sent by someone else;
        // `killedBefore` is filled for the planned one only.
        outcome.killed = true;
    } else if (WIFSIGNALED(status)) {
        outcome.failure = QStringLiteral("the child crashed with signal %1").arg(WTERMSIG(status));
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && shared->resultSize >= 0) {
        // Exit status 0 alone is not enough: work that ends the process itself leaves resultSize
        // at -1 and goes to the last branch.
        outcome.finished = true;
        // Reads the shared memory in place, without a copy, so it must be done before the next run
        // overwrites it.
        QDataStream in(QByteArray::fromRawData(shared->result, shared->resultSize));
        in >> outcome.returned >> outcome.dialogs;
    } else {
        outcome.failure = QStringLiteral("the child ended with status %1").arg(WEXITSTATUS(status));
    }
    if (qEnvironmentVariableIsSet("MERROWIN_FAULT_VERBOSE"))
        qInfo("child: %lld ms, %d changes, killAt %d", clock.elapsed(), int(shared->changes), fault.killAt);
    // Filled in for killed and crashed runs too, as the mapping outlives the child.
    outcome.changes = shared->changes;
    outcome.largestFile = shared->largestFile;
    outcome.killedBefore = QString::fromLocal8Bit(shared->killedBefore);
    QStringList files;
    for (int i = 0; i < shared->fileCount; ++i)
        files << QFile::decodeName(shared->files[i]);
    // kNoFile is 65535 and the list holds at most 512 paths, so a missing path comes out empty.
    auto file = [&files](unsigned short i) { return i < files.size() ? files.at(i) : QString(); };
    // 300000 changes give 262144 log entries, while `changes` keeps the full count.
    for (int i = 0; i < qMin(outcome.changes, kMaxLoggedChanges); ++i)
        outcome.log.append(
            {QLatin1String(shared->changeWhat[i]), file(shared->changePath[i]), file(shared->changeTo[i])});
    return outcome;
}

Outcome run(const QString& folder, const std::function<void()>& setUp, const std::function<bool()>& work,
            const Fault& fault, int timeoutMs)
{
    // Lives for this one run; its destructor ends the child once the outcome is made. `timeoutMs`
    // limits the work, while the set-up has kTimeoutMs of its own.
    Server server(folder, setUp, work);
    return server.run(fault, timeoutMs);
}

} // namespace ChildRun
