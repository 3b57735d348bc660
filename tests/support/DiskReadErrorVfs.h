#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Reads of a diary file that fail as a disk that gives a read error fails them: SQLite's reads and
// locks of the file answer SQLITE_IOERR ("disk I/O error").
//
// While a DiskReadErrorVfs lives, it is SQLite's default file system layer: the connections opened
// in this process meanwhile go through it (a connection keeps the layer it was opened with, so make
// it before the program opens the diary). It wraps the layer that was the default as it was made
// and, until a Fault is armed, only passes every call on. Only one lives at a time.
//
// A Fault names the file (the diary itself; its journal is left alone) and, while it lives, makes
// the file's reads (xRead, and the memory-mapped fetch falls back to it), its locks (xLock) and the
// check for another's lock (xCheckReservedLock) return SQLITE_IOERR:
//   - from now on, on every thread, until the Fault ends;
//   - or only for the read numbered `nthRead` (from 1, from the Fault's making, counted as
//     ReadFault counts by count: a statement whose first step reads, on a connection opened while
//     the Fault lives), on the thread that prepares it, from its preparing until the next
//     statement begins to be prepared, or until the connection whose read failed closes (one whose
//     opening failed: the open reads the file's header). The check ahead of the next backup is not
//     counted and never fails. A ReadFault cannot live beside this form;
//   - or only for the first statement whose text begins with `statementStart` after `skip` such
//     statements, on its connection, from its start until the next statement starts on that
//     connection (a connection opened while the Fault lives, not by the check that runs ahead of
//     the next backup; a ReadFault cannot live beside this form either).
// A statement that finds every page it needs in its connection's cache and already holds the lock
// (inside an open transaction) reads nothing from the disk and does not fail.
class DiskReadErrorVfs
{
public:
    DiskReadErrorVfs();
    ~DiskReadErrorVfs();
    DiskReadErrorVfs(const DiskReadErrorVfs&) = delete;
    DiskReadErrorVfs& operator=(const DiskReadErrorVfs&) = delete;

    class Fault
    {
    public:
        explicit Fault(const QString& file);
        Fault(const QString& file, int nthRead);
        Fault(const QString& file, const QString& statementStart, int skip = 0);
        ~Fault();
        Fault(const Fault&) = delete;
        Fault& operator=(const Fault&) = delete;

        // How many reads and locks of the file have failed so far.
        int failures() const;
        // By read: whether the read numbered `nthRead` came, how many reads came so far, and the
        // text of each that ran (as ReadFault::statements()).
        bool happened() const;
        int reads() const;
        QStringList statements() const;

    private:
        struct Counting;
        std::unique_ptr<Counting> m_counting;
    };
};
