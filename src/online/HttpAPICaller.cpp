/*
 * Sends the form fields as one HTTP post and turns the way it ends into a single PageReceived or
 * Error. Post builds the request with FormPost, whose limits come from the function name through
 * CallOf, and keeps the running transfer in m_transfer. That pointer marks the post in flight:
 * Abort and finished both clear it before anything else, so a handler may start the next post at
 * once. SetProxy, SetSecure and SetFormFields must be called before the Post they are meant for.
 */
#include "online/HttpAPICaller.h"

#include "platform/HttpLimits.h"
#include "platform/HttpTransfer.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

HttpLimits::Call HttpAPICaller::CallOf(const QString& function)
{
    if (function == QLatin1String("download_data") || function == QLatin1String("download_item"))
        return HttpLimits::Call::ServiceDownload;
    if (function == QLatin1String("upload_synch_data"))
        return HttpLimits::Call::ServiceUpload;
    return HttpLimits::Call::ServicePost;
}

qint64 HttpAPICaller::ReplyLimit(const QString& function)
{
    return HttpLimits::For(CallOf(function)).maxBody;
}

QString HttpAPICaller::RefusedReplyText(const QString& function, bool header)
{
    return QStringLiteral("%1: the reply%2 passed %3 bytes and was not read.")
        .arg(function, header ? QStringLiteral("'s header") : QString())
        .arg(header ? HttpLimits::MaxHeaderBytes : ReplyLimit(function));
}

QString HttpAPICaller::Decoded(const QByteArray& body)
{
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    // Latin-1 maps each byte to one character, so the declaration can be searched before the
    // encoding is known; only the first 200 bytes are looked at.
    const QRegularExpressionMatch match = declaration.match(QString::fromLatin1(body.left(200)));
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        // An encoding name that Qt has no decoder for falls through to UTF-8.
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

HttpTransfer::Request HttpAPICaller::FormPost(const QUrl& address, const APIRequest& fields)
{
    HttpTransfer::Request request;
    request.url = address;
    request.post = true;
    request.body = fields.FormBody();
    request.contentType = QByteArrayLiteral("application/x-www-form-urlencoded");
    request.limits = HttpLimits::For(CallOf(fields.Function()));
    return request;
}

HttpAPICaller::HttpAPICaller(QObject* parent) : QObject(parent) {}

HttpAPICaller::~HttpAPICaller()
{
    Abort();
}

void HttpAPICaller::SetProxy(const QString& address, int port)
{
    // Address and port are kept as given, but the proxy is used only when both make sense: with
    // port 0 or 70000 the posts go out directly.
    const bool usable = !address.isEmpty() && port >= 1 && port <= 65535;
    m_proxyAddress = address;
    m_proxyPort = port;
    m_proxyUsed = usable;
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
        // Queued, so that Error arrives after Post has returned, as it does for a post that was
        // sent; `this` as context drops it if the caller is destroyed first.
        QTimer::singleShot(0, this, [this] { Q_EMIT Error(NotSecureError); });
        return;
    }
    HttpTransfer::Request request = FormPost(address, m_fields);
    if (m_proxyUsed) {
        request.proxyHost = m_proxyAddress;
        request.proxyPort = m_proxyPort;
    }
    auto* transfer = new HttpTransfer(request, this);
    m_transfer = transfer;
    connect(transfer, &HttpTransfer::downloadProgress, this,
            [this](qint64 received, qint64 total) { Q_EMIT ReceiveProgress(received, total); });
    connect(transfer, &HttpTransfer::uploadProgress, this, [this](qint64 sent, qint64 total) {
        if (total > 0)
            Q_EMIT SendProgress(sent, total);
    });
    // No credentials are kept for a proxy: the demand is reported and left unanswered, so the
    // post ends in an error.
    connect(transfer, &HttpTransfer::proxyAuthenticationRequired, this,
            [this](const QString& realm) { Q_EMIT ProxyAuthenticationRequired(realm); });
    connect(transfer, &HttpTransfer::finished, this, &HttpAPICaller::finished);
    transfer->start();
}

void HttpAPICaller::Abort()
{
    if (HttpTransfer* transfer = m_transfer.data()) {
        m_transfer.clear();
        // Disconnected before abort(), so that whatever the transfer emits while ending cannot
        // reach this object. deleteLater() keeps it valid when Abort is called from one of its own
        // signals.
        transfer->disconnect(this);
        transfer->abort();
        transfer->deleteLater();
    }
}

void HttpAPICaller::finished()
{
    HttpTransfer* transfer = m_transfer.data();
    if (!transfer)
        return;
    // The handlers may post again: this transfer is done with first.
    m_transfer.clear();
    transfer->disconnect(this);
    transfer->deleteLater();
    if (transfer->tooLarge() || transfer->headerTooLarge()) {
        // Let go before the caller may show a message.
        transfer->readAll();
        HttpTransfer::GiveBackMemory();
        Q_EMIT Error(transfer->headerTooLarge() ? HeaderTooLargeError : TooLargeError);
        return;
    }
    if (transfer->notStarted()) {
        Q_EMIT Error(NotStartedError);
        return;
    }
    // Tested ahead of the status, so a reply that ran out of time after its 200 arrived is
    // reported as a time-out.
    if (transfer->timedOut()) {
        Q_EMIT Error(QNetworkReply::TimeoutError);
        return;
    }
    // Status 0 means that no HTTP answer came; without an error number it is reported as
    // ProtocolFailure. Other statuses, such as 404 or 500, go to PageReceived even when the
    // transfer has an error set, so the receiver must check the status.
    const int status = transfer->status();
    // A reply cut off after its status is a failed transfer, not a page.
    if (status == 0 || (status == 200 && transfer->error() != 0)) {
        Q_EMIT Error(transfer->error() ? transfer->error() : int(QNetworkReply::ProtocolFailure));
        return;
    }
    const QString content = Decoded(transfer->readAll());
    Q_EMIT PageReceived(transfer->url(), status, transfer->headers(), content);
}
