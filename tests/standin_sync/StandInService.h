#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>

class QSslServer;
class QSslSocket;
class QTcpSocket;

// A stand-in of the online service on 127.0.0.1 over HTTPS, for the tests and for trying the
// sync wizard by hand. It speaks what the service's documentation lays down: form posts to
// "/api.php" naming the operation in "function", and XML replies of "function", "type" ("S" for
// success), "data" (items of "key" and "value"), "error_code" and "error_msg". It keeps accounts
// and their uploaded documents in memory (and in a file when given one), turns them into the
// download replies, and refuses, delays, cuts off or garbles any call on request.
//
// Research messages are kept for every viewer (the anonymous "user" of those calls): each message
// is unread for a viewer until shown to it, and deleted for that viewer alone. The research
// profile of an account is the JSON text of its last "save_research_desktop".
//
// "/register.php" makes an account (a form in a browser, or a post of user, email and password).
class StandInService : public QObject
{
    Q_OBJECT
public:
    enum class Fault {
        Refuse,        // type "E" with an error code and message (the fault's body, when given)
        Status,        // an HTTP status other than 200 (the fault's status, 500 unless given)
        Drop,          // the connection closed without a reply
        CutOff,        // the reply's head and half its body, then the connection closed
        Garble,        // a reply of status 200 that is no XML document
        WrongFunction, // a reply that names another operation
        NoType,        // a reply without "type"
        Delay,         // the right reply, after the fault's delay
        Hold,          // the reply waits until Release()
        Mute,          // the call is taken and never answered: nothing is done, the connection stays
        Raw,           // the fault's body as the reply, status 200
        Endless,       // a reply of status 200 without a length whose data never ends
        Padded,        // the right reply, grown by an element of the fault's size that no reader reads
        Trickle,       // the right reply's head, then its body one byte a second
        Paced,         // the right reply (grown as Padded by the fault's size), its body in pieces
                       // of the fault's piece, one every delay
        HeaderLine,    // a reply whose header holds one line without end
        HeaderLines,   // a reply whose header holds short lines without end
    };
    struct FaultSpec
    {
        Fault fault = Fault::Refuse;
        int times = 1;        // how many calls it hits; -1: every call
        int status = 500;     // for Status
        int delayMs = 0;      // for Delay
        QByteArray body = {}; // for Raw; for Refuse, the service's message
        qint64 size = 0;      // for Padded and Paced
        int piece = 0;        // for Paced
    };
    // One call as it arrived: its form fields.
    struct Call
    {
        QString function;
        QMap<QString, QString> fields;
    };

    explicit StandInService(QObject* parent = nullptr);
    ~StandInService() override;

    // Listens on 127.0.0.1 (port 0: any free port) with the certificate and its key (PEM files).
    bool Listen(const QString& certificateFile, const QString& keyFile, quint16 port = 0, QString* error = nullptr);
    quint16 Port() const;
    // "https://127.0.0.1:<port>"
    QUrl BaseAddress() const;

    // Keeps the accounts in this file (read now, written after every change).
    bool UseStore(const QString& file, QString* error = nullptr);

    void AddAccount(const QString& name, const QString& password, const QString& email = QString());
    bool HasAccount(const QString& name) const;
    // The digest the service expects as "pwd" for a password.
    static QString Digest(const QString& password);
    // A change made elsewhere (the web application): the account's time of last change.
    void SetModificationTime(const QString& name, qint64 secondsSince1970);
    qint64 ModificationTime(const QString& name) const;
    // The committed document of an upload type (0 to 6) as it arrived; empty when none.
    QByteArray Document(const QString& name, int type) const;

    // A research message; `read` makes it read for every viewer from the start.
    void AddResearchMessage(const QString& id, const QString& header, const QString& body, const QString& footer,
                            bool read = false);
    // The research profile of an account as it was saved (a JSON object text); empty when none.
    QString ResearchProfile(const QString& name) const;
    void SetResearchProfile(const QString& name, const QString& json);

    // Faults by operation ("*": every operation).
    void SetFault(const QString& function, const FaultSpec& spec);
    void ClearFaults();
    // Sends the replies that Hold keeps back.
    void Release();
    int HeldCount() const { return int(m_held.size()); }

    // What the replies without end (Fault::Endless) have handed to their connections so far, and
    // how many of those connections the client has not closed yet.
    qint64 StreamedBytes() const { return m_streamed; }
    int OpenStreams() const { return int(m_streams.size()); }

    QList<Call> Calls() const { return m_calls; }
    QStringList CallFunctions() const;
    void ClearCalls() { m_calls.clear(); }

Q_SIGNALS:
    void CallReceived(const QString& function);

private:
    struct ResearchMessage
    {
        QString id;
        QString header;
        QString body;
        QString footer;
        bool readByAll = false;
        QSet<QString> readBy;    // viewers
        QSet<QString> deletedBy; // viewers
    };
    struct Account
    {
        QString name;
        QString researchProfile;
        QString email;
        QString digest;
        qint64 modificationTime = -1;
        QMap<int, QByteArray> documents; // committed, by upload type
        QMap<int, QByteArray> staged;    // uploaded, waiting for start_updating
        // The replies made of the committed documents, until they change.
        mutable QMap<QString, QByteArray> replies;
    };
    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/xml; charset=utf-8";
    };
    struct Connection
    {
        QByteArray buffer;
        qsizetype headEnd = -1; // where the head of the request being read ends, once known
        qsizetype length = 0;   // its body's length
    };

    void accepted();
    void readFrom(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const QByteArray& method, const QByteArray& path, const QByteArray& body);
    void send(QTcpSocket* socket, const Response& response);
    // Sends items for ever, as fast as the connection takes them, until the client hangs up.
    void stream(QTcpSocket* socket, const QString& function);
    Response api(const QMap<QString, QString>& fields);
    // The reply grown by an element of `size` bytes that no reader reads.
    static Response padded(Response response, qint64 size);
    Response research(const QString& function, const QMap<QString, QString>& fields);
    Response registerPage(const QByteArray& method, const QMap<QString, QString>& fields);
    Account* authorised(const QMap<QString, QString>& fields);
    Account* account(const QString& nameOrEmail);
    const Account* account(const QString& nameOrEmail) const;
    void save() const;

    static QMap<QString, QString> decodeForm(const QByteArray& body);
    static QByteArray success(const QString& function, const std::function<void(class QXmlStreamWriter&)>& data);
    static QByteArray failure(const QString& function, int code, const QString& message);
    static QByteArray downloadReply(const QString& function, const Account& account);
    static QByteArray dataInfo(const Account& account);

    QSslServer* m_server = nullptr;
    QHash<QTcpSocket*, Connection> m_connections;
    QList<Account> m_accounts;
    QList<ResearchMessage> m_messages;
    QMap<QString, QList<FaultSpec>> m_faults;
    QList<std::function<void()>> m_held;
    QList<Call> m_calls;
    QString m_store;
    qint64 m_streamed = 0;
    QSet<QTcpSocket*> m_streams;
};
