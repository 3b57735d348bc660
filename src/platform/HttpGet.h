#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// One blocking GET over HTTPS: no proxy, no redirect followed, Qt's certificate checks. It waits in
// a local event loop on the calling thread (user input held back unless `yield`), at most
// `timeoutMs`, and ends early when the calling thread is asked to stop.
namespace HttpGet {

struct Reply
{
    int status = 0;    // the HTTP status; 0 when no answer came
    int error = 0;     // QNetworkReply::NetworkError; 0 for none
    QString errorText; // the network layer's words for the error
    bool timedOut = false;
    QByteArray body;

    bool ok() const { return error == 0 && status == 200 && !timedOut; }
};

Reply Fetch(const QUrl& url, int timeoutMs, bool yield);

} // namespace HttpGet
