#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>

// What every request of the program to a server keeps to (HttpTransfer carries them all): a
// reply's header, its body and the pace at which it comes are bounded by what arrives, and each
// call of the program names its own bounds in the table below.
namespace HttpLimits {

// The most a reply's header lines may hold, those of every response to the request counted
// together (an interim 1xx one and a proxy's answer to the tunnel included). A genuine header
// is a few hundred bytes; an HTTP client of the ecosystem allows some tens of KB.
constexpr qint64 MaxHeaderBytes = 64 * 1024;

// The speed rule: a transfer that moves (sends and receives together) fewer than
// SlowestBytesPerWindow within any SpeedWindowMs is ended as timed out. What is sent counts as
// it reaches the server, not as it is handed to the system's buffers. A line that moves at least
// that much in every window is never cut, however long the transfer takes. The rule holds while
// the request goes out and once the reply has begun; the wait in between, while the server
// works, is the call's own (Bounds::firstByteMs). The window is a minute (a test shortens it).
constexpr qint64 SlowestBytesPerWindow = 1024;
extern std::atomic<int> SpeedWindowMs;

// For a time limit that a transfer earns by moving: each this many bytes gives it a second more.
constexpr qint64 BytesPerEarnedSecond = 16 * 1024;

// A time without limit.
constexpr int NoLimit = -1;
// A time that the caller gives (Bounds For's `callersMs`).
constexpr int CallersTime = -2;

// What one call keeps to, besides the header's bound and the speed rule.
struct Bounds
{
    qint64 maxBody = -1; // the most of a body taken in; -1: no limit
    // The wait between the request's last byte reaching the server and the reply's first: more
    // than 0, this long; 0, the speed rule's window; NoLimit, as long as the server takes.
    int firstByteMs = 0;
    // The whole call's time: 0, none of its own; NoLimit none at all.
    int timeMs = 0;
    // Each BytesPerEarnedSecond moved gives `timeMs` a second more, and the transfer may never
    // stand still for longer than `timeMs`.
    bool earned = false;
    // Instead: `timeMs` from the connection's being made, or from the last of the body to arrive.
    bool sinceBody = false;
};

// The calls of the program, each with its row in the table.
enum class Call {
    ServicePost,     // the sync wizard's posts but the large ones: login, plan, settings, goals, ...
    ServiceDownload, // the wizard's download of the days and of their items
    ServiceUpload,   // the wizard's upload of a table
    ServiceBlocking, // the blocking calls of the service (data information, research)
    UpdateList,      // the update list
    Installer,       // the download of a new version's package
    MacroFetch,      // a macro's HttpGet
    Count
};

// The table (a test lowers its figures, and may go through every row).
extern Bounds Table[int(Call::Count)];

// The bounds of `call`, with the time the caller gives where its row says CallersTime: for a
// blocking call of the service its time-out, for a macro's fetch its own (from the connection
// and each piece of the body; 0 or less waits without limit).
Bounds For(Call call, int callersMs = 0);

// Why an answer over the limit of `maxBytes` was refused, in the user's words.
QString TooLargeText(qint64 maxBytes);
// Why an answer whose header passed MaxHeaderBytes was refused.
QString HeaderTooLargeText();

} // namespace HttpLimits
