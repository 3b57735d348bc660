#include "platform/CurlLibrary.h"

#include "platform/LoadedLibraries.h"

#include <cstdarg>
#include <curl/curl.h>

// The functions are defined under libcurl's own names, which its header makes macros that check
// the arguments' types; a name in parentheses is not expanded.

namespace {

// Every function of libcurl that the program calls; one that is not here does not link.
// clang-format off
#define MERROWIN_CURL_FUNCTIONS(X) \
    X(curl_easy_cleanup) \
    X(curl_easy_getinfo) \
    X(curl_easy_init) \
    X(curl_easy_pause) \
    X(curl_easy_setopt) \
    X(curl_easy_strerror) \
    X(curl_global_init) \
    X(curl_multi_add_handle) \
    X(curl_multi_cleanup) \
    X(curl_multi_info_read) \
    X(curl_multi_init) \
    X(curl_multi_remove_handle) \
    X(curl_multi_setopt) \
    X(curl_multi_socket_action) \
    X(curl_slist_append) \
    X(curl_slist_free_all)
// clang-format on

struct Functions
{
#define MERROWIN_CURL_POINTER(name) decltype(&::name) name = nullptr;
    MERROWIN_CURL_FUNCTIONS(MERROWIN_CURL_POINTER)
#undef MERROWIN_CURL_POINTER
};

void fill(Functions& functions, LoadedLibraries::Opened& opened)
{
#define MERROWIN_CURL_FIND(name) functions.name = reinterpret_cast<decltype(&::name)>(opened.find(#name));
    MERROWIN_CURL_FUNCTIONS(MERROWIN_CURL_FIND)
#undef MERROWIN_CURL_FIND
}

constexpr char kPackage[] = "libcurl4";

LoadedLibraries::Cache<Functions>& cache()
{
    static LoadedLibraries::Cache<Functions> c({{QLatin1String(kPackage), QStringLiteral("libcurl.so.4")}}, fill);
    return c;
}

// The library's functions, loaded now if they were not; nullptr when it could not be loaded.
const Functions* lib()
{
    const auto& l = cache().get();
    return l.error.isEmpty() ? &l.functions : nullptr;
}

// Passes a call that sets an option on to `real`, with the one argument after the option read as
// the type libcurl reads for it: the option's number tells it (CURLOPTTYPE_*, for the easy and
// the multi options alike).
template <class Result, class Handle, class Option>
Result passOption(Result (*real)(Handle, Option, ...), Handle handle, Option option, va_list& args)
{
    using AnyFunction = void (*)();
    if (option < CURLOPTTYPE_OBJECTPOINT)
        return real(handle, option, va_arg(args, long));
    if (option < CURLOPTTYPE_FUNCTIONPOINT)
        return real(handle, option, va_arg(args, void*));
    if (option < CURLOPTTYPE_OFF_T)
        return real(handle, option, va_arg(args, AnyFunction));
    if (option < CURLOPTTYPE_BLOB)
        return real(handle, option, va_arg(args, curl_off_t));
    return real(handle, option, va_arg(args, void*)); // a struct curl_blob
}

} // namespace

// Without the library each call fails as libcurl's own fail. Without it nothing was made that
// could be freed, so a clean-up of nothing loads nothing.

CURLcode(curl_global_init)(long flags)
{
    const Functions* f = lib();
    return f ? (f->curl_global_init)(flags) : CURLE_FAILED_INIT;
}

CURL*(curl_easy_init)()
{
    const Functions* f = lib();
    return f ? (f->curl_easy_init)() : nullptr;
}

CURLcode(curl_easy_setopt)(CURL* handle, CURLoption option, ...)
{
    const Functions* f = lib();
    if (!f)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    const CURLcode result = passOption(f->curl_easy_setopt, handle, option, args);
    va_end(args);
    return result;
}

CURLcode(curl_easy_getinfo)(CURL* handle, CURLINFO info, ...)
{
    const Functions* f = lib();
    if (!f)
        return CURLE_FAILED_INIT;
    // Whatever the kind of information, the argument is where to put it.
    va_list args;
    va_start(args, info);
    void* into = va_arg(args, void*);
    va_end(args);
    return (f->curl_easy_getinfo)(handle, info, into);
}

CURLcode(curl_easy_pause)(CURL* handle, int bitmask)
{
    const Functions* f = lib();
    return f ? (f->curl_easy_pause)(handle, bitmask) : CURLE_FAILED_INIT;
}

void(curl_easy_cleanup)(CURL* handle)
{
    if (const Functions* f = handle ? lib() : nullptr)
        (f->curl_easy_cleanup)(handle);
}

const char*(curl_easy_strerror)(CURLcode code)
{
    const Functions* f = lib();
    return f ? (f->curl_easy_strerror)(code) : "The network library could not be loaded.";
}

CURLM*(curl_multi_init)()
{
    const Functions* f = lib();
    return f ? (f->curl_multi_init)() : nullptr;
}

CURLMcode(curl_multi_setopt)(CURLM* handle, CURLMoption option, ...)
{
    const Functions* f = lib();
    if (!f)
        return CURLM_BAD_HANDLE;
    va_list args;
    va_start(args, option);
    const CURLMcode result = passOption(f->curl_multi_setopt, handle, option, args);
    va_end(args);
    return result;
}

CURLMcode(curl_multi_add_handle)(CURLM* multi, CURL* easy)
{
    const Functions* f = lib();
    return f ? (f->curl_multi_add_handle)(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode(curl_multi_remove_handle)(CURLM* multi, CURL* easy)
{
    const Functions* f = lib();
    return f ? (f->curl_multi_remove_handle)(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode(curl_multi_socket_action)(CURLM* multi, curl_socket_t socket, int eventsBitmask, int* runningHandles)
{
    const Functions* f = lib();
    return f ? (f->curl_multi_socket_action)(multi, socket, eventsBitmask, runningHandles) : CURLM_BAD_HANDLE;
}

CURLMsg*(curl_multi_info_read)(CURLM* multi, int* messagesInQueue)
{
    const Functions* f = lib();
    if (f)
        return (f->curl_multi_info_read)(multi, messagesInQueue);
    *messagesInQueue = 0;
    return nullptr;
}

CURLMcode(curl_multi_cleanup)(CURLM* multi)
{
    const Functions* f = multi ? lib() : nullptr;
    return f ? (f->curl_multi_cleanup)(multi) : CURLM_OK;
}

curl_slist*(curl_slist_append)(curl_slist* list, const char* text)
{
    const Functions* f = lib();
    return f ? (f->curl_slist_append)(list, text) : nullptr;
}

void(curl_slist_free_all)(curl_slist* list)
{
    if (const Functions* f = list ? lib() : nullptr)
        (f->curl_slist_free_all)(list);
}

namespace CurlLibrary {

bool available(QString* why)
{
    const auto& l = cache().get();
    if (why)
        *why = l.error;
    return l.error.isEmpty();
}

QString NotStartedText()
{
    const QString text = QStringLiteral("The network layer could not be started.");
    QString why;
    return available(&why) ? text : text + QLatin1Char(' ') + why;
}

void setLibraryFileForTest(const QString& file)
{
    cache().setLibraryFileForTest(QLatin1String(kPackage), file);
}

} // namespace CurlLibrary
