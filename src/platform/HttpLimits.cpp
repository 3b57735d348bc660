#include "platform/HttpLimits.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <limits>
#include <malloc.h>
#include <memory>
#include <utility>

namespace HttpLimits {

namespace {

// A body that is read once: it cannot be rewound once its first byte has gone out, nor ever
// when it is the empty body of a request that must not be sent again.
class OnceBody : public QIODevice
{
public:
    OnceBody(const QByteArray& data, bool rewindable) : m_data(data), m_rewindable(rewindable)
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_data.size() - m_at + QIODevice::bytesAvailable(); }
    bool reset() override { return m_rewindable && m_at == 0; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_at >= m_data.size())
            return -1;
        const qint64 n = qMin(maxSize, qint64(m_data.size()) - m_at);
        memcpy(data, m_data.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    bool m_rewindable;
    qint64 m_at = 0;
};

// What a reply has brought so far: kept beside the reply, on the caller's thread, and gone with it.
class Intake : public QObject
{
public:
    explicit Intake(QNetworkReply* reply) : QObject(reply) { setObjectName(name()); }
    static QString name() { return QStringLiteral("HttpLimits.Intake"); }
    QByteArray body;
};

Intake* intakeOf(QNetworkReply* reply)
{
    return dynamic_cast<Intake*>(reply->findChild<QObject*>(Intake::name(), Qt::FindDirectChildrenOnly));
}

} // namespace

QNetworkReply* PostOnce(QNetworkAccessManager& manager, QNetworkRequest request, const QByteArray& body)
{
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    // Not buffered by the network layer: it reads the body from the device, once.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* device = new OnceBody(body, true);
    QNetworkReply* reply = manager.post(request, device);
    device->setParent(reply);
    return reply;
}

QNetworkReply* GetOnce(QNetworkAccessManager& manager, QNetworkRequest request)
{
    request.setHeader(QNetworkRequest::ContentLengthHeader, 0);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* device = new OnceBody(QByteArray(), false);
    QNetworkReply* reply = manager.sendCustomRequest(request, "GET", device);
    device->setParent(reply);
    return reply;
}

void CapSize(QNetworkReply* reply, qint64 maxBytes, const std::function<void()>& passed)
{
    // What the network thread reads lies in that thread's own heap, whose top not even a trim
    // hands back to the system. Each piece is taken in here as soon as it arrives, so that that
    // heap holds no more than what is on its way, and a large answer lies in one buffer of this
    // thread, which goes whole when the reply goes.
    auto* intake = new Intake(reply);
    const auto stopped = std::make_shared<bool>(false);
    const auto stop = [reply, stopped, passed] {
        if (*stopped)
            return;
        *stopped = true;
        if (passed)
            passed();
        reply->abort();
    };
    QObject::connect(reply, &QIODevice::readyRead, intake, [reply, intake, maxBytes, stop] {
        intake->body += reply->readAll();
        if (maxBytes >= 0 && intake->body.size() > maxBytes)
            stop();
    });
    if (maxBytes < 0)
        return;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, intake, [reply, maxBytes, stop] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            stop();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, intake, [maxBytes, stop](qint64 received, qint64) {
        if (received > maxBytes)
            stop();
    });
}

void LimitTime(QNetworkReply* reply, qint64 allowedMs, qint64 bytesPerSecond, const std::function<void()>& passed)
{
    struct Watch
    {
        QElapsedTimer since; // from the request
        qint64 sent = 0;
        qint64 received = 0;
        qint64 lastMovedMs = 0; // when a byte last went out or arrived, on `since`'s scale
        bool passed = false;
    };
    if (allowedMs <= 0)
        return;
    const auto watch = std::make_shared<Watch>();
    watch->since.start();
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::CoarseTimer);
    const QPointer<QNetworkReply> guarded(reply);
    // The time left: what the bytes moved so far have earned, and never more than `allowedMs`
    // after the last of them.
    const auto left = [watch, allowedMs, bytesPerSecond] {
        const qint64 moved = watch->sent + watch->received;
        const qint64 earned = bytesPerSecond > 0 ? moved * 1000 / bytesPerSecond : 0;
        const qint64 end = qMin(allowedMs + earned, watch->lastMovedMs + allowedMs);
        return end - watch->since.elapsed();
    };
    // The end only ever moves later: the timer, once there, looks again.
    const auto check = [watch, timer, guarded, left, passed] {
        if (watch->passed || !guarded || guarded->isFinished())
            return;
        const qint64 ms = left();
        if (ms > 0) {
            timer->start(int(qMin<qint64>(ms, std::numeric_limits<int>::max())));
            return;
        }
        watch->passed = true;
        if (passed)
            passed();
        if (guarded)
            guarded->abort();
    };
    QObject::connect(timer, &QTimer::timeout, reply, check);
    const auto moved = [watch](qint64* count, qint64 now) {
        if (now > *count) {
            *count = now;
            watch->lastMovedMs = watch->since.elapsed();
        }
    };
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer,
                     [watch, moved](qint64 sent, qint64) { moved(&watch->sent, sent); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer,
                     [watch, moved](qint64 received, qint64) { moved(&watch->received, received); });
    timer->start(int(qMin<qint64>(allowedMs, std::numeric_limits<int>::max())));
}

QByteArray Taken(QNetworkReply* reply)
{
    QByteArray body;
    if (Intake* intake = intakeOf(reply))
        body = std::exchange(intake->body, QByteArray());
    if (reply->isOpen())
        body += reply->readAll();
    return body;
}

void Discard(QNetworkReply* reply, QNetworkAccessManager& manager)
{
    if (reply) {
        reply->abort();
        reply->disconnect();
        delete reply;
    }
    manager.clearConnectionCache();
    // The reply's buffers were many blocks, freed into the heaps of two threads; without a trim
    // those pages stay with the process.
    malloc_trim(0);
}

int ErrorOf(const QNetworkReply* reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    return int(error == QNetworkReply::ContentReSendError ? QNetworkReply::RemoteHostClosedError : error);
}

QString TooLargeText(qint64 maxBytes)
{
    const QString size = maxBytes >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(maxBytes / (1024 * 1024))
                         : maxBytes >= 1024      ? QStringLiteral("%1 KB").arg(maxBytes / 1024)
                                                 : QStringLiteral("%1 bytes").arg(maxBytes);
    return QStringLiteral("The server sent more than %1, more than a genuine answer holds.").arg(size);
}

} // namespace HttpLimits
