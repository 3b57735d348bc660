#include "platform/PdfLibraries.h"

#include "platform/Errors.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <dlfcn.h>
#include <list>

namespace PdfLibraries {

namespace {

// Each by the name its package installs; their own dependencies come with them.
struct Library
{
    QString package;
    QString file;
};

QList<Library> libraries()
{
    return {{QStringLiteral("libcairo2"), QStringLiteral("libcairo.so.2")},
            {QStringLiteral("libpango-1.0-0"), QStringLiteral("libpango-1.0.so.0")},
            {QStringLiteral("libpangocairo-1.0-0"), QStringLiteral("libpangocairo-1.0.so.0")},
            {QStringLiteral("libglib2.0-0"), QStringLiteral("libgobject-2.0.so.0")}};
}

struct Loaded
{
    Functions functions;
    QString error; // empty when every function was found
};

struct State
{
    QMutex mutex;
    // Read without the lock by every drawing call once set; what a test replaces stays in
    // `earlier`, as a caller may still hold it.
    std::atomic<const Loaded*> current{nullptr};
    std::list<Loaded> earlier;
    QHash<QString, QString> testFiles; // package → file
};

State& state()
{
    static State s;
    return s;
}

Loaded load(const QHash<QString, QString>& testFiles)
{
    Loaded out;
    const QList<Library> wanted = libraries();
    QList<void*> handles;
    QStringList packages;
    for (const Library& library : wanted) {
        const QString file = testFiles.value(library.package, library.file);
        packages << library.package;
        void* handle = ::dlopen(file.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            out.error = QStringLiteral("The library %1 could not be loaded (%2). Install the package %3 (\"sudo apt "
                                       "install %3\") and try again.")
                            .arg(file, QString::fromLocal8Bit(::dlerror()), library.package);
            return out;
        }
        // The libraries stay loaded for the rest of the run.
        handles << handle;
    }
    const auto find = [&](const char* name) -> void* {
        for (void* handle : handles)
            if (void* found = ::dlsym(handle, name))
                return found;
        if (out.error.isEmpty())
            out.error =
                QStringLiteral("The function %1 is missing from its libraries. Install the packages %2 again "
                               "(\"sudo apt install --reinstall %3\") and try again.")
                    .arg(QLatin1String(name), packages.join(QStringLiteral(", ")), packages.join(QLatin1Char(' ')));
        return nullptr;
    };
#define MERROWIN_PDF_LIBRARY_FIND(name) out.functions.name = reinterpret_cast<decltype(&::name)>(find(#name));
    MERROWIN_PDF_LIBRARY_FUNCTIONS(MERROWIN_PDF_LIBRARY_FIND)
#undef MERROWIN_PDF_LIBRARY_FIND
    return out;
}

const Loaded& loaded()
{
    State& s = state();
    if (const Loaded* done = s.current.load(std::memory_order_acquire))
        return *done;
    QMutexLocker hold(&s.mutex);
    if (!s.current.load(std::memory_order_relaxed)) {
        s.earlier.push_back(load(s.testFiles));
        s.current.store(&s.earlier.back(), std::memory_order_release);
    }
    return *s.current.load(std::memory_order_relaxed);
}

} // namespace

bool available(QString* why)
{
    const Loaded& l = loaded();
    if (why)
        *why = l.error;
    return l.error.isEmpty();
}

const Functions& get()
{
    const Loaded& l = loaded();
    if (!l.error.isEmpty())
        throw RuntimeException(CannotMakePdf + QLatin1Char(' ') + l.error);
    return l.functions;
}

void setLibraryFileForTest(const QString& package, const QString& file)
{
    State& s = state();
    QMutexLocker hold(&s.mutex);
    if (file.isEmpty())
        s.testFiles.remove(package);
    else
        s.testFiles.insert(package, file);
    s.current.store(nullptr, std::memory_order_release);
}

} // namespace PdfLibraries
