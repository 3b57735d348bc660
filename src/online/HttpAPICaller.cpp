#include "online/HttpAPICaller.h"

#include "platform/HttpLimits.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

int HttpAPICaller::TransferTimeoutMs = 30 * 1000;
int HttpAPICaller::LargeTransferTimeoutMs = 3 * 60 * 1000;
qint64 HttpAPICaller::MaxReplyBytes = qint64(128) * 1024 * 1024;
qint64 HttpAPICaller::MaxSmallReplyBytes = qint64(4) * 1024 * 1024;

qint64 HttpAPICaller::ReplyLimit(const QString& function)
{
    return function == QLatin1String("download_data") || function == QLatin1String("download_item")
               ? MaxReplyBytes
               : MaxSmallReplyBytes;
}

int HttpAPICaller::TimeLimit(const QString& function)
{
    return function == QLatin1String("download_data") || function == QLatin1String("download_item") ||
                   function == QLatin1String("upload_synch_data")
               ? LargeTransferTimeoutMs
               : TransferTimeoutMs;
}

QString HttpAPICaller::Decoded(const QByteArray& body)
{
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(body.left(200)));
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

HttpAPICaller::HttpAPICaller(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    m_manager->setProxy(QNetworkProxy::NoProxy);
    connect(m_manager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            [this](const QNetworkProxy&, QAuthenticator* authenticator) {
                // No credentials are kept for a proxy: the demand is reported and left unanswered,
                // so the post ends in an error.
                Q_EMIT ProxyAuthenticationRequired(authenticator->realm());
            });
}

HttpAPICaller::~HttpAPICaller()
{
    Abort();
}

void HttpAPICaller::SetProxy(const QString& address, int port)
{
    m_proxyAddress = address;
    m_proxyPort = port;
    if (address.isEmpty() || port < 1 || port > 65535)
        m_manager->setProxy(QNetworkProxy::NoProxy);
    else
        m_manager->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, address, quint16(port)));
}

void HttpAPICaller::SetSecure(bool secure)
{
    m_secure = secure;
    m_port = secure ? 443 : 80;
}

void HttpAPICaller::Post(const QUrl& address)
{
    Abort();
    if (!m_secure || address.scheme() != QLatin1String("https") || !address.isValid()) {
        QTimer::singleShot(0, this, [this] { Q_EMIT Error(NotSecureError); });
        return;
    }
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Every post on a connection of its own: none waits on one that the server may have closed.
    m_manager->clearConnectionCache();
    QNetworkReply* reply = HttpLimits::PostOnce(*m_manager, request, m_fields.FormBody());
    m_reply = reply;
    m_tooLarge = false;
    m_timedOut = false;
    HttpLimits::CapSize(reply, ReplyLimit(m_fields.Function()), [this, reply] {
        if (m_reply == reply)
            m_tooLarge = true;
    });
    HttpLimits::LimitTime(reply, TimeLimit(m_fields.Function()), HttpLimits::SlowestBytesPerSecond, [this, reply] {
        if (m_reply == reply)
            m_timedOut = true;
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        if (m_reply == reply)
            Q_EMIT ReceiveProgress(received, total);
    });
    connect(reply, &QNetworkReply::uploadProgress, this, [this, reply](qint64 sent, qint64 total) {
        if (m_reply == reply && total > 0)
            Q_EMIT SendProgress(sent, total);
    });
    // A reply stopped for its size reports finished from inside abort(), while its network thread
    // still reads: what it came to is taken up once control is back in the event loop.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        QMetaObject::invokeMethod(
            this, [this, guarded = QPointer<QNetworkReply>(reply)] { finished(guarded); }, Qt::QueuedConnection);
    });
}

void HttpAPICaller::Abort()
{
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpAPICaller::finished(QNetworkReply* reply)
{
    // A reply dropped by Abort meanwhile is on its way out already.
    if (!reply || m_reply != reply)
        return;
    m_reply.clear();
    if (m_tooLarge) {
        // Closed, read no further and let go before the caller may show a message.
        HttpLimits::Discard(reply, *m_manager);
        Q_EMIT Error(TooLargeError);
        return;
    }
    reply->deleteLater();
    if (m_timedOut) {
        Q_EMIT Error(QNetworkReply::TimeoutError);
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply cut off after its status is a failed transfer, not a page.
    if (!status.isValid() || (status.toInt() == 200 && reply->error() != QNetworkReply::NoError)) {
        Q_EMIT Error(HttpLimits::ErrorOf(reply));
        return;
    }
    QList<QPair<QByteArray, QByteArray>> headers;
    for (const auto& pair : reply->rawHeaderPairs())
        headers.append({pair.first, pair.second});
    const QString content = Decoded(HttpLimits::Taken(reply));
    Q_EMIT PageReceived(reply->url(), status.toInt(), headers, content);
}
