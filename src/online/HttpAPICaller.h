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
    // The number Error reports for a reply that passed its limit (ReplyLimit) or whose header
    // passed the header's (HttpLimits): no reply of the service.
    static constexpr int TooLargeError = -1;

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
    // The post of the form fields to `address`, with the reply limit of their call; no proxy and
    // no time of its own yet.
    static HttpTransfer::Request FormPost(const QUrl& address, const APIRequest& fields);

    // How long a small post may take when next to nothing moves: each 16 KB that goes out or
    // arrives gives it a second more, and no post may stand still for longer than this. The time
    // is up with a time-out error (QNetworkReply::TimeoutError). The large calls, the two large
    // downloads (of the days and of their items) and the upload of a table, have no time of their
    // own: they keep to the speed rule of every transfer (HttpLimits), which a line that moves at
    // all passes however long it takes, and end with the same error when less moves.
    static int TransferTimeoutMs;
    static bool IsLargeCall(const QString& function);
    // The most a reply may hold; reading stops as soon as a reply passes it. The download of the
    // days and that of their items are the large replies: about 0.7 KB of markup a day plus the
    // day's notes, so fifty years (18,263 days) with a page of notes every day (2,000 characters)
    // come to about 60 MB; the items of those days, twenty a day, to about 65 MB. Every other
    // reply of the service (the login, the plan, settings, goals, saved searches and item
    // definitions, the upload's answers, the calls outside the wizard) holds a few kilobytes.
    static qint64 MaxReplyBytes;
    static qint64 MaxSmallReplyBytes;
    // The limit of the reply to a call of `function`.
    static qint64 ReplyLimit(const QString& function);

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
