#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <list>

// Libraries opened when they are first needed rather than with the program, so that a start
// neither loads nor relocates them. What was loaded stays for the rest of the run.
namespace LoadedLibraries {

// A library by the file name its Debian package installs; its own dependencies come with it.
struct Library
{
    QString package;
    QString file;
};

// The libraries opened (a test's file in place of a package's own: package → file), and the
// functions found in them.
class Opened
{
public:
    Opened(const QList<Library>& libraries, const QHash<QString, QString>& testFiles);
    // The function of that name in the first library that has it; nullptr when none has it or a
    // library could not be opened.
    void* find(const char* name);
    // Why a library or a function was missing, in the user's words (which package to install);
    // empty while everything was found.
    const QString& error() const { return m_error; }

private:
    QList<void*> m_handles;
    QStringList m_packages;
    QString m_error;
};

// What loading gave: made at the first use on any thread and then read without a lock. A failure
// is remembered for the run: the user installs the package and starts again. `Functions` is a
// table of pointers that `fill` sets from what was opened.
template <class Functions> class Cache
{
public:
    struct Loaded
    {
        Functions functions;
        QString error; // empty when every function was found
    };

    Cache(QList<Library> libraries, void (*fill)(Functions&, Opened&)) : m_libraries(std::move(libraries)), m_fill(fill)
    {
    }

    const Loaded& get()
    {
        if (const Loaded* done = m_current.load(std::memory_order_acquire))
            return *done;
        QMutexLocker hold(&m_mutex);
        if (!m_current.load(std::memory_order_relaxed)) {
            Opened opened(m_libraries, m_testFiles);
            Loaded out;
            m_fill(out.functions, opened);
            out.error = opened.error();
            m_earlier.push_back(std::move(out));
            m_current.store(&m_earlier.back(), std::memory_order_release);
        }
        return *m_current.load(std::memory_order_relaxed);
    }

    // For tests: from the next use on, the library of the Debian package `package` is loaded from
    // `file` instead (an empty `file` restores it), and the libraries are loaded again.
    void setLibraryFileForTest(const QString& package, const QString& file)
    {
        QMutexLocker hold(&m_mutex);
        if (file.isEmpty())
            m_testFiles.remove(package);
        else
            m_testFiles.insert(package, file);
        m_current.store(nullptr, std::memory_order_release);
    }

private:
    const QList<Library> m_libraries;
    void (*const m_fill)(Functions&, Opened&);
    QMutex m_mutex;
    std::atomic<const Loaded*> m_current{nullptr};
    // What a test replaced stays, as a caller may still hold it.
    std::list<Loaded> m_earlier;
    QHash<QString, QString> m_testFiles;
};

} // namespace LoadedLibraries
