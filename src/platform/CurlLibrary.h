#pragma once

#include <QString>

// libcurl, loaded at the first transfer rather than with the program: with the libraries it
// brings (HTTP/2, SSH, LDAP, Kerberos, IDN, Brotli…) it cost every start some 10 ms of loading
// and relocating, and most runs make no transfer. The curl_* functions the program calls are
// defined in CurlLibrary.cpp, each passing its call on to the library loaded at the first call;
// nothing links libcurl. Without the library, every call fails as libcurl's own do: no handle,
// CURLE_FAILED_INIT.
namespace CurlLibrary {

// Loads the library at the first call (on any thread) and tells whether every function was
// found; when not, `why` says which library (or function) is missing and which package brings it.
bool available(QString* why = nullptr);

// What a transfer says that could not be started: with the reason when libcurl is missing.
QString NotStartedText();

// For tests: from the next use on, libcurl is loaded from `file` instead (an empty `file`
// restores it).
void setLibraryFileForTest(const QString& file);

} // namespace CurlLibrary
