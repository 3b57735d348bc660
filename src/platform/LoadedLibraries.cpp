/*
 * Opens shared libraries in the order given, then looks functions up in them in that same order.
 * The first failure is kept as the error text, and a failed open makes every later lookup give
 * null.
 */
#include "platform/LoadedLibraries.h"

#include <dlfcn.h>

namespace LoadedLibraries {

Opened::Opened(const QList<Library>& libraries, const QHash<QString, QString>& testFiles)
{
    for (const Library& library : libraries)
        m_packages << library.package;
    for (const Library& library : libraries) {
        const QString file = testFiles.value(library.package, library.file);
        // RTLD_NOW resolves all symbols here, so an unresolved one fails the open instead of a
        // later call.
        void* handle = ::dlopen(file.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            m_error = QStringLiteral("The library %1 could not be loaded (%2). Install the package %3 (\"sudo apt "
                                     "install %3\") and try again.")
                          .arg(file, QString::fromLocal8Bit(::dlerror()), library.package);
            // Empty handles make find() return early, which keeps this error; libraries already
            // opened stay loaded.
            m_handles.clear();
            return;
        }
        // The libraries stay loaded for the rest of the run.
        m_handles << handle;
    }
}

void* Opened::find(const char* name)
{
    if (m_handles.isEmpty())
        return nullptr;
    for (void* handle : std::as_const(m_handles))
        if (void* found = ::dlsym(handle, name))
            return found;
    // Only the first missing name is reported, so later misses don't overwrite it.
    if (m_error.isEmpty())
        m_error = QStringLiteral("The function %1 is missing from its libraries. Install the %2 %3 again (\"sudo apt "
                                 "install --reinstall %4\") and try again.")
                      .arg(QLatin1String(name),
                           m_packages.size() == 1 ? QStringLiteral("package") : QStringLiteral("packages"),
                           m_packages.join(QStringLiteral(", ")), m_packages.join(QLatin1Char(' ')));
    return nullptr;
}

} // namespace LoadedLibraries
