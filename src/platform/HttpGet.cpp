#include "platform/HttpGet.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace HttpGet {

Reply Fetch(const QUrl& url, int timeoutMs, bool yield)
{
    Reply out;
    if (url.scheme() != QLatin1String("https")) {
        out.error = QNetworkReply::ProtocolUnknownError;
        out.errorText = QStringLiteral("Only HTTPS addresses are fetched.");
        return out;
    }
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QPointer<QNetworkReply> reply = manager.get(request);

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        out.timedOut = true;
        loop.quit();
    });
    timeout.start(timeoutMs);
    QTimer watch; // a thread asked to stop gives up the wait
    QObject::connect(&watch, &QTimer::timeout, &loop, [&loop] {
        if (QThread::currentThread()->isInterruptionRequested())
            loop.quit();
    });
    watch.start(100);
    if (!reply->isFinished())
        loop.exec(yield ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);

    if (!reply)
        return out;
    if (!reply->isFinished()) {
        reply->abort();
        if (!out.timedOut) {
            out.error = QNetworkReply::OperationCanceledError;
            out.errorText = QStringLiteral("The request was cancelled.");
        }
        delete reply;
        return out;
    }
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.error = int(reply->error());
    out.errorText = out.error ? reply->errorString() : QString();
    out.body = reply->readAll();
    delete reply;
    return out;
}

} // namespace HttpGet
