#pragma once

#include "WaitFor.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <sys/types.h>

// Runs a piece of the program in a child process (a fork of the test process, as GoogleTest's
// death tests do) and breaks it on the way:
//  - kill -9 just before its N-th change of a file under a folder (a write, truncation, rename,
//    removal, link or a creating/truncating open, counted by the file functions of this
//    program, which stand in front of the C library's);
//  - a full disk: the child's file size limited with RLIMIT_FSIZE, SIGXFSZ ignored, so that
//    every write past the limit fails as on a full disk;
//  - a full disk under some files only (the backup's, say, on a disk of its own): a write to a
//    file whose path begins with a given text fails with ENOSPC once it would pass a size.
// The child gets the parent's state as it was at the fork: the test's HOME, its dialog answerer.
// It reports what the work returned, the dialogs that it showed and the file of each change.
namespace ChildRun {

// How long a child may take before it is taken for hung: no measure of speed, only an end for a
// child that will never finish. Children die with the test process.
constexpr int kTimeoutMs = WaitFor::LimitMs;

struct Fault
{
    int killAt = 0;            // kill -9 before this change (1 = the first); 0: never
    qint64 fileSizeLimit = -1; // the file size limit in bytes; -1: none
    // Writes to the files whose absolute path begins with this text fail past `fullFilesLimit`
    // bytes (empty: none). Set with fullFiles().
    char fullFiles[1024] = {};
    qint64 fullFilesLimit = -1;
};

// The fault of a full disk under the files whose path begins with `prefix`, `limit` bytes into them.
Fault fullFiles(const QString& prefix, qint64 limit);

// One change of a file: what it was ("write", "rename", "unlink", ...), the path changed (the
// source of a rename or link) and, for a rename or link, the path it went to.
struct Change
{
    QString what;
    QString path;
    QString to;
};

struct Outcome
{
    bool finished = false;  // the work ran to its end and the child exited
    bool killed = false;    // ended by SIGKILL
    bool returned = false;  // what the work returned (when finished)
    int changes = 0;        // the file changes counted under the folder
    qint64 largestFile = 0; // the largest size a changed file reached
    QString killedBefore;   // the change it was killed before ("rename /a -> /b")
    QString failure;        // how the child ended otherwise (a crash, a time-out)
    QStringList dialogs;    // the messages and questions shown (not the file dialogs), message and
                            // explanation joined by " | "
    QList<Change> log;      // the changes in order (the first ones, when there were very many)
};

// A child that has run `setUp` (unwatched) and then, for each run(), forks a child of its own
// that does `work` with its file changes under `folder` counted and the fault applied: the set-up
// is paid once for many runs. The files under `folder` may be reset between runs (the set-up
// holds none of them open). Ends when the object ends.
class Server
{
public:
    Server(const QString& folder, const std::function<void()>& setUp, const std::function<bool()>& work);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    Outcome run(const Fault& fault, int timeoutMs = kTimeoutMs);

private:
    pid_t m_pid = -1;
    QByteArray m_folder; // whose changes are counted
    int m_requests = -1;
    int m_replies = -1;
    QString m_failure;
};

// One run of a server of its own: forks; in the child runs `setUp` unwatched, then `work` with its file changes under
// `folder` counted and the fault applied. The child never returns into the test: it ends with _exit. Waits at most
// `timeoutMs` for it (then kills it and says so in `failure`).
Outcome run(const QString& folder, const std::function<void()>& setUp, const std::function<bool()>& work,
            const Fault& fault = {}, int timeoutMs = kTimeoutMs);

// The number of threads of this process: a fork copies only the calling one, so the parent
// must have no other.
int threadCount();

} // namespace ChildRun
