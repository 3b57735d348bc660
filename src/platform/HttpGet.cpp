#include "platform/HttpGet.h"

#include "platform/HttpLimits.h"
#include "platform/UnattendedEnd.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

namespace HttpGet {

Reply Fetch(const QUrl& url, int timeoutMs, bool yield)
{
    Options options;
    options.timeoutMs = timeoutMs;
    options.yield = yield;
    return Fetch(url, options);
}

Reply Fetch(const QUrl& url, const Options& options)
{
    Reply out;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("https") && !(options.allowHttp && scheme == QLatin1String("http"))) {
        out.error = QNetworkReply::ProtocolUnknownError;
        out.errorText = options.allowHttp ? QStringLiteral("Only HTTP and HTTPS addresses are fetched.")
                                          : QStringLiteral("Only HTTPS addresses are fetched.");
        return out;
    }
    // As the run ends with nobody there, nothing is fetched: the end waits for no server.
    if (UnattendedEnd::active()) {
        out.error = QNetworkReply::OperationCanceledError;
        out.errorText = QStringLiteral("The request was cancelled.");
        return out;
    }
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QPointer<QNetworkReply> reply = HttpLimits::GetOnce(manager, request);

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        out.timedOut = true;
        loop.quit();
    });
    HttpLimits::CapSize(reply, options.maxBody, [&] { out.tooLarge = true; });
    if (options.timeoutMs > 0)
        timeout.start(options.timeoutMs);
    QTimer watch; // a thread asked to stop gives up the wait
    QObject::connect(&watch, &QTimer::timeout, &loop, [&loop] {
        if (QThread::currentThread()->isInterruptionRequested())
            loop.quit();
    });
    watch.start(100);
    if (!reply->isFinished() && UnattendedEnd::endsLoop(loop))
        loop.exec(options.yield ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);

    if (!reply)
        return out;
    out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!reply->isFinished()) {
        QObject::disconnect(reply, nullptr, &loop, nullptr);
        out.body = HttpLimits::Taken(reply);
        reply->abort();
        if (!out.timedOut) {
            out.error = QNetworkReply::OperationCanceledError;
            out.errorText = QStringLiteral("The request was cancelled.");
        }
        delete reply;
        return out;
    }
    out.error = HttpLimits::ErrorOf(reply);
    out.errorText = out.tooLarge ? HttpLimits::TooLargeText(options.maxBody)
                    : out.error == QNetworkReply::RemoteHostClosedError
                        ? QStringLiteral("The server closed the connection before its answer was complete.")
                    : out.error ? reply->errorString()
                                : QString();
    out.body = HttpLimits::Taken(reply);
    if (options.maxBody >= 0 && out.body.size() > options.maxBody)
        out.body.truncate(options.maxBody);
    delete reply;
    return out;
}

QString Text(const Reply& reply)
{
    static const QRegularExpression charsetWord(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9._:-]+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression xmlEncoding(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)"));
    QByteArray charset = charsetWord.match(QString::fromLatin1(reply.contentType)).captured(1).toLatin1();
    if (charset.isEmpty())
        charset = xmlEncoding.match(QString::fromLatin1(reply.body.left(200))).captured(1).toLatin1();
    if (!charset.isEmpty()) {
        QStringDecoder named(charset.constData());
        if (named.isValid())
            return named.decode(reply.body);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(reply.body);
    return utf8.hasError() ? QString::fromLatin1(reply.body) : text;
}

} // namespace HttpGet
