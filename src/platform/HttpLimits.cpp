#include "platform/HttpLimits.h"

#include "platform/script/ScriptValue.h"

namespace HttpLimits {

std::atomic<int> SpeedWindowMs{60 * 1000};

namespace {

constexpr qint64 KB = 1024;
constexpr qint64 MB = 1024 * KB;
// How long a server may work on a large call before it answers (a download of fifty years, an
// upload of the days): longer than the speed rule's window.
constexpr int kThinkingMs = 3 * 60 * 1000;

} // namespace

// The body's limits: the service's small replies hold a few kilobytes; the download of the days
// and that of their items are the large ones: about 0.7 KB of markup a day plus the day's notes,
// so fifty years (18,263 days) with a page of notes every day (2,000 characters) come to about
// 60 MB, the items of those days, twenty a day, to about 65 MB. A package is far more than any
// real one and little enough for any disk; a macro's fetch is the longest text a macro holds.
Bounds Table[int(Call::Count)] = {
    //                   body         first byte   time         earned sinceBody
    /* ServicePost     */ {4 * MB, 0, 30 * 1000, true, false},
    /* ServiceDownload */ {128 * MB, kThinkingMs, 0, false, false},
    /* ServiceUpload   */ {4 * MB, kThinkingMs, 0, false, false},
    /* ServiceBlocking */ {4 * MB, 0, CallersTime, false, false},
    /* UpdateList      */ {64 * KB, 0, 20 * 1000, false, false},
    /* Installer       */ {512 * MB, kThinkingMs, 0, false, false},
    /* MacroFetch      */ {Scripting::MaxTextLength, CallersTime, CallersTime, false, true},
};

Bounds For(Call call, int callersMs)
{
    Bounds bounds = Table[int(call)];
    const int callers = callersMs > 0 ? callersMs : NoLimit;
    if (bounds.firstByteMs == CallersTime)
        bounds.firstByteMs = callers;
    if (bounds.timeMs == CallersTime)
        bounds.timeMs = callers;
    return bounds;
}

namespace {

QString sizeText(qint64 bytes)
{
    return bytes >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(bytes / (1024 * 1024))
           : bytes >= 1024      ? QStringLiteral("%1 KB").arg(bytes / 1024)
                                : QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

QString TooLargeText(qint64 maxBytes)
{
    return QStringLiteral("The server sent more than %1, more than a genuine answer holds.").arg(sizeText(maxBytes));
}

QString HeaderTooLargeText()
{
    return QStringLiteral("The server's answer began with more than %1 of header lines, more than a genuine answer "
                          "holds.")
        .arg(sizeText(MaxHeaderBytes));
}

} // namespace HttpLimits
