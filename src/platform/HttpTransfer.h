#pragma once

#include "platform/HttpLimits.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <memory>

// One HTTP request and its reply: the one way the program speaks to a server. It is carried by
// libcurl, driven by the event loop of the thread that makes the transfer (blocking callers wait
// in a local event loop, Run), and keeps to HttpLimits whatever the server sends: a header of at
// most HttpLimits::MaxHeaderBytes, the bounds of the request's call, and the speed rule.
//
// What every request keeps to: HTTPS with the peer's certificate and name checked against the
// system's trusted certificates and those this process added to Qt's default SSL configuration
// (plain HTTP only where the request allows it); HTTP/1.1; no redirect followed; a connection of
// its own, so that a form is posted once and a GET asked once (nothing is sent again on a
// connection that turns out to be dead); no proxy but the request's own, whatever the environment
// names (no proxy variable and no list of hosts that bypass it apply); no TLS secrets written
// anywhere.
//
// Signals are emitted on the transfer's thread from the event loop, never from inside libcurl, so
// a handler may do anything, abort or delete the transfer included (with deleteLater).
class HttpTransfer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QUrl url;
        bool post = false;
        QByteArray body;        // of a post
        QByteArray contentType; // of a post
        bool allowHttp = false; // plain http:// addresses too
        QString proxyHost;      // empty: no proxy
        int proxyPort = 0;
        // The call's body limit and times (the row of its call in HttpLimits' table).
        HttpLimits::Bounds limits;
        // The most of the body held unread: past it the server is made to wait until the reader
        // has taken what came (readAll). -1: all is taken in as it comes.
        qint64 readAhead = -1;
    };

    // How a transfer ended, and what came.
    struct Reply
    {
        int status = 0;    // the HTTP status; 0 when no whole header came
        int error = 0;     // a QNetworkReply::NetworkError number; 0 for none
        QString errorText; // why, in the user's words
        bool timedOut = false;
        bool tooLarge = false;       // more than maxBody was announced or arrived
        bool headerTooLarge = false; // the header passed HttpLimits::MaxHeaderBytes
        // The network layer could not be started (its library is missing): errorText says why.
        bool notStarted = false;
        // The connection to the server was made (through a proxy: its tunnel opened) and the
        // request began to go out: the server was reached, whatever came of it.
        bool reached = false;
        QByteArray contentType;      // the Content-Type header
        QByteArray body;             // what arrived, also of a reply cut short (at most maxBody)

        bool ok() const { return error == 0 && status == 200 && !timedOut; }
    };

    explicit HttpTransfer(Request request, QObject* parent = nullptr);
    ~HttpTransfer() override;

    // Sends the request; the outcome follows as signals, never from inside start().
    void start();
    // Ends the transfer at once and closes its connection; no signal follows.
    void abort();
    bool isFinished() const;
    QUrl url() const;

    // The final response's status and header lines, once its header is whole.
    int status() const;
    QList<QPair<QByteArray, QByteArray>> headers() const;
    QByteArray header(const QByteArray& name) const; // the last of that name, in any letter case
    qint64 contentLength() const;                    // the length announced; -1 when none

    // Takes what has arrived of the body and not been read yet.
    QByteArray readAll();
    qint64 bytesAvailable() const;
    qint64 bytesReceived() const; // of the body, all told

    // Once finished.
    int error() const;
    QString errorText() const;
    bool timedOut() const;
    bool tooLarge() const;
    bool headerTooLarge() const;
    bool notStarted() const;
    bool reached() const;
    // The outcome with what has arrived of the body (read now).
    Reply takeReply();

    // Runs `request` to its end on the calling thread, in a local event loop (user input held back
    // unless `yield`). It gives up at once when the calling thread is asked to stop or the run
    // ends with nobody there (UnattendedEnd): then the reply is cancelled.
    static Reply Run(const Request& request, bool yield);

    // Hands the memory of a large reply that was let go back to the system.
    static void GiveBackMemory();

Q_SIGNALS:
    void headerReceived();
    void readyRead();
    void downloadProgress(qint64 received, qint64 total);
    void uploadProgress(qint64 sent, qint64 total);
    // A proxy asked for a login (none is given): the realm it named.
    void proxyAuthenticationRequired(const QString& realm);
    void finished();

private:
    struct State;
    void emitPending();
    void checkTime();
    void resume();
    std::unique_ptr<State> d;
};
