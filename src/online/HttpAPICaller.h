#pragma once

#include "online/APIRequest.h"
#include "platform/HttpTransfer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

// The sync wizard's connection to the online service: posts one form at a time (HttpTransfer),
// over HTTPS with the certificate checked, and reports the outcome as events. It never sends a
// form over a plain connection: while the secure connection is off, or for an address that is
// not https, a post ends in Error without sending anything.
class HttpAPICaller : public QObject
{
    Q_OBJECT
public:
    // The number Error reports for a post that was not sent because it would not be secure.
    static constexpr int NotSecureError = 301; // QNetworkReply::ProtocolUnknownError
    // The numbers Error reports for a reply that passed its limit (ReplyLimit), and for one
    // whose header passed the header's (HttpLimits): no reply of the service.
    static constexpr int TooLargeError = -1;
    static constexpr int HeaderTooLargeError = -2;
    // The number Error reports for a post that was not sent because the network layer could not
    // be started (CurlLibrary::NotStartedText says why).
    static constexpr int NotStartedError = -3;

    explicit HttpAPICaller(QObject* parent = nullptr);
    ~HttpAPICaller() override;

    // The proxy of the next posts; an empty address means none.
    void SetProxy(const QString& address, int port);
    QString ProxyAddress() const { return m_proxyAddress; }
    int ProxyPort() const { return m_proxyPort; }

    // The secure connection: on, port and default port 443; off, 80.
    void SetSecure(bool secure);
    bool Secure() const { return m_secure; }
    int Port() const { return m_port; }
    int DefaultPort() const { return m_port; }

    void SetFormFields(const APIRequest& fields) { m_fields = fields; }
    // Posts the form fields to `address`; the outcome arrives as PageReceived or Error.
    void Post(const QUrl& address);
    // Drops the post in flight: none of its events follow.
    void Abort();
    bool Busy() const { return !m_transfer.isNull(); }

    // A reply body as text, in the encoding its XML declaration names (UTF-8 when none).
    static QString Decoded(const QByteArray& body);
    // The post of the form fields to `address`, with the bounds of their call; no proxy yet.
    static HttpTransfer::Request FormPost(const QUrl& address, const APIRequest& fields);

    // The row of HttpLimits' table that a post of `function` keeps to: the two large downloads
    // (of the days and of their items) and the upload of a table have no time of their own and
    // wait for a server that works on them; every other post is small, and has a time. A time
    // that is up ends with a time-out error (QNetworkReply::TimeoutError).
    static HttpLimits::Call CallOf(const QString& function);
    // The most the reply to a call of `function` may hold; reading stops as soon as it passes.
    static qint64 ReplyLimit(const QString& function);
    // What the log says of a reply to `function` that passed its limit, or its header's.
    static QString RefusedReplyText(const QString& function, bool header);

Q_SIGNALS:
    void PageReceived(const QUrl& address, int status, const QList<QPair<QByteArray, QByteArray>>& headers,
                      const QString& content);
    void Error(int code);
    void ReceiveProgress(qint64 received, qint64 total);
    void SendProgress(qint64 sent, qint64 total);
    void ProxyAuthenticationRequired(const QString& realm);

private:
    void finished();

    QPointer<HttpTransfer> m_transfer;
    APIRequest m_fields;
    QString m_proxyAddress;
    int m_proxyPort = 0;
    bool m_proxyUsed = false;
    bool m_secure = false;
    int m_port = 80;
};
