#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>

// What every request of the program to a server keeps to (HttpTransfer carries them all): a
// reply's header, its body and the pace at which it comes are bounded by what arrives.
namespace HttpLimits {

// The most a reply's header lines may hold, those of every response to the request counted
// together (an interim 1xx one and a proxy's answer to the tunnel included). A genuine header
// is a few hundred bytes; an HTTP client of the ecosystem allows some tens of KB.
constexpr qint64 MaxHeaderBytes = 64 * 1024;

// The speed rule: a transfer that moves (sends and receives together) fewer than
// SlowestBytesPerWindow within any SpeedWindowMs is ended as timed out. A line that moves at
// least that much in every window is never cut, however long the transfer takes. The window is
// a minute (a test shortens it).
constexpr qint64 SlowestBytesPerWindow = 1024;
extern std::atomic<int> SpeedWindowMs;

// For a time limit that a transfer earns by moving: each this many bytes gives it a second more.
constexpr qint64 BytesPerEarnedSecond = 16 * 1024;

// Why an answer over the limit of `maxBytes` was refused, in the user's words.
QString TooLargeText(qint64 maxBytes);
// Why an answer whose header passed MaxHeaderBytes was refused.
QString HeaderTooLargeText();

} // namespace HttpLimits
