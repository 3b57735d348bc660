#pragma once

#include "platform/HttpTransfer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// One blocking GET (HttpTransfer::Run): asked once, no proxy, no redirect followed, the
// certificate checked. It waits in a local event loop on the calling thread (user input held back
// unless `yield`) and ends early when the calling thread is asked to stop or the run ends with
// nobody there (UnattendedEnd), when nothing more is fetched. HTTPS only unless plain HTTP is
// allowed; no other scheme.
namespace HttpGet {

struct Options
{
    int timeoutMs = 0;      // from the request on, however the answer comes; 0 or less: no time limit
    bool sinceBody = false; // the time-out counts from the connection's being made and from each
                            // piece of the body instead
    bool yield = false;     // let user input through while waiting
    bool allowHttp = false; // plain http:// addresses too
    qint64 maxBody = -1;    // stop reading as soon as more than this arrives; -1 for no limit
};

// status, error (a QNetworkReply::NetworkError number), errorText, timedOut, tooLarge (more than
// maxBody was announced or arrived), headerTooLarge, contentType and body (what arrived, also of
// a reply cut short, at most maxBody).
using Reply = HttpTransfer::Reply;

Reply Fetch(const QUrl& url, const Options& options);
// HTTPS only, within `timeoutMs` from the start.
Reply Fetch(const QUrl& url, int timeoutMs, bool yield);

// The body as text: in the character set that the Content-Type header names, else that which the
// XML declaration names, else UTF-8 when the body is valid UTF-8, else ISO-8859-1.
QString Text(const Reply& reply);

} // namespace HttpGet
