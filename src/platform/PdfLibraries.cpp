#include "platform/PdfLibraries.h"

#include <QtGlobal>

#include <dlfcn.h>
#include <iterator>

namespace PdfLibraries {

namespace {

// Each by the name its package installs; their own dependencies come with them.
constexpr const char* kLibraries[] = {"libcairo.so.2", "libpango-1.0.so.0", "libpangocairo-1.0.so.0",
                                      "libgobject-2.0.so.0"};

Functions load()
{
    void* handles[std::size(kLibraries)] = {};
    for (std::size_t i = 0; i < std::size(kLibraries); ++i) {
        handles[i] = ::dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i])
            qFatal("Merrowin cannot make PDF files: the library %s could not be loaded (%s). Reinstall Merrowin "
                   "and the packages it needs.",
                   kLibraries[i], ::dlerror());
    }
    const auto find = [&](const char* name) {
        for (void* handle : handles)
            if (void* found = ::dlsym(handle, name))
                return found;
        qFatal("Merrowin cannot make PDF files: the function %s is missing from its libraries. Reinstall Merrowin "
               "and the packages it needs.",
               name);
    };
    Functions functions;
#define MERROWIN_PDF_LIBRARY_FIND(name) functions.name = reinterpret_cast<decltype(&::name)>(find(#name));
    MERROWIN_PDF_LIBRARY_FUNCTIONS(MERROWIN_PDF_LIBRARY_FIND)
#undef MERROWIN_PDF_LIBRARY_FIND
    // The libraries stay loaded for the rest of the run.
    return functions;
}

} // namespace

const Functions& get()
{
    static const Functions functions = load();
    return functions;
}

} // namespace PdfLibraries
