#include "platform/HttpLimits.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <malloc.h>
#include <memory>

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
    const auto stopped = std::make_shared<bool>(false);
    const auto stop = [reply, stopped, passed] {
        if (*stopped)
            return;
        *stopped = true;
        if (passed)
            passed();
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, stop] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            stop();
    });
    // The progress is reported a few times a second at most; what waits unread is known at once.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [maxBytes, stop](qint64 received, qint64) {
        if (received > maxBytes)
            stop();
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, maxBytes, stop] {
        if (reply->bytesAvailable() > maxBytes)
            stop();
    });
}

void Discard(QNetworkReply* reply, QNetworkAccessManager& manager)
{
    if (reply) {
        reply->abort();
        reply->disconnect();
        delete reply;
    }
    manager.clearConnectionCache();
    // The reply's buffers were many small blocks, freed into the heaps of two threads; without a
    // trim those pages stay with the process.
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
