/*
 * Fills a table of Cairo, Pango and GLib function pointers from libraries opened at run time and
 * hands it out. available() and get() read the same cached result, so the error one reports is the
 * one the other throws.
 */
#include "platform/PdfLibraries.h"

#include "platform/Errors.h"
#include "platform/LoadedLibraries.h"

namespace PdfLibraries {

namespace {

void fill(Functions& functions, LoadedLibraries::Opened& opened)
{
// decltype only takes the type of &::name and never evaluates it, so no link-time reference
// arises.
#define MERROWIN_PDF_LIBRARY_FIND(name) functions.name = reinterpret_cast<decltype(&::name)>(opened.find(#name));
    MERROWIN_PDF_LIBRARY_FUNCTIONS(MERROWIN_PDF_LIBRARY_FIND)
#undef MERROWIN_PDF_LIBRARY_FIND
}

LoadedLibraries::Cache<Functions>& cache()
{
    // Each pair is a Debian package, named to the user, and the library file it brings.
    static LoadedLibraries::Cache<Functions> c(
        {{QStringLiteral("libcairo2"), QStringLiteral("libcairo.so.2")},
         {QStringLiteral("libpango-1.0-0"), QStringLiteral("libpango-1.0.so.0")},
         {QStringLiteral("libpangocairo-1.0-0"), QStringLiteral("libpangocairo-1.0.so.0")},
         {QStringLiteral("libglib2.0-0"), QStringLiteral("libgobject-2.0.so.0")}},
        fill);
    return c;
}

} // namespace

bool available(QString* why)
{
    const auto& l = cache().get();
    if (why)
        *why = l.error;
    return l.error.isEmpty();
}

const Functions& get()
{
    const auto& l = cache().get();
    if (!l.error.isEmpty())
        throw RuntimeException(CannotMakePdf + QLatin1Char(' ') + l.error);
    return l.functions;
}

void setLibraryFileForTest(const QString& package, const QString& file)
{
    cache().setLibraryFileForTest(package, file);
}

} // namespace PdfLibraries
