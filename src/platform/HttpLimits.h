#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// What every request of the program to a server keeps to: a form is posted once, and no more of
// an answer is taken than the caller allows.
namespace HttpLimits {

// Posts `body` once. The network layer sends a request again by itself when the connection
// closes before the answer has begun; a form that the server may already have acted on must not
// arrive twice, so the body goes out as a device that cannot be read a second time and such a
// post ends in an error instead (ErrorOf reports it as the closed connection it is).
QNetworkReply* PostOnce(QNetworkAccessManager& manager, QNetworkRequest request, const QByteArray& body);

// Asks for `request` once, in the same way: a GET whose empty body cannot be sent a second
// time. The network layer would otherwise send a GET again, up to three times, whenever the
// server hangs up before it has answered.
QNetworkReply* GetOnce(QNetworkAccessManager& manager, QNetworkRequest request);

// Takes the answer in as it arrives (Taken gives it) and watches its size: as soon as it
// announces more than `maxBytes` or more than that has arrived, `passed` runs (once) and the reply
// is aborted. A negative `maxBytes` sets no limit. What has been taken in is the reply's own and
// goes when the reply goes.
void CapSize(QNetworkReply* reply, qint64 maxBytes, const std::function<void()>& passed);

// The slowest a connection may move data and still count as working: a reply lengthened by
// LimitTime at this rate finishes over any usable line, while a trickle of bytes gains nothing.
constexpr qint64 SlowestBytesPerSecond = 16 * 1024;

// Gives the reply `allowedMs` from now, and a second more for every `bytesPerSecond` that goes out
// or arrives (0: no more), so that a large transfer over a slow line may take its time while bytes
// that come one by one cannot keep it waiting; nor may it stand still for longer than
// `allowedMs`. When the time is up, `passed` runs (once) and the reply is aborted. An `allowedMs` of
// 0 or less sets no limit.
void LimitTime(QNetworkReply* reply, qint64 allowedMs, qint64 bytesPerSecond, const std::function<void()>& passed);

// What has arrived of an answer watched by CapSize, with anything still unread; the reply keeps
// none of it.
QByteArray Taken(QNetworkReply* reply);

// Ends a reply that was stopped for its size, once control is back in the event loop (Qt reports
// an aborted reply finished from inside abort(), before its network thread is told to stop): the
// reply goes with all it holds, the manager's connections are closed and its network thread ends,
// so that nothing more is read, and the memory the reply took is handed back to the system.
void Discard(QNetworkReply* reply, QNetworkAccessManager& manager);

// The reply's error as QNetworkReply::NetworkError: a post that the network layer could not send
// again counts as the closed connection that made it want to.
int ErrorOf(const QNetworkReply* reply);

// Why an answer over the limit of `maxBytes` was refused, in the user's words.
QString TooLargeText(qint64 maxBytes);

} // namespace HttpLimits
