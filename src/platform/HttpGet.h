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
    HttpLimits::Bounds limits; // of the call (HttpLimits' table)
    bool yield = false;        // let user input through while waiting
    bool allowHttp = false;    // plain http:// addresses too
};

// status, error (a QNetworkReply::NetworkError number), errorText, timedOut, tooLarge (more than
// the body's limit was announced or arrived), headerTooLarge, contentType and body (what arrived,
// also of a reply cut short, at most the limit).
using Reply = HttpTransfer::Reply;

Reply Fetch(const QUrl& url, const Options& options);

// The body as text: in the character set that the Content-Type header names, else that which the
// XML declaration names, else UTF-8 when the body is valid UTF-8, else ISO-8859-1.
QString Text(const Reply& reply);

} // namespace HttpGet
