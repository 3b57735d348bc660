/*
 * Answers HTTP GET requests on the loopback address, over TLS and, once listenPlain has run, over
 * plain TCP as well. Both listeners hand their sockets to serve, which gathers the request head,
 * looks its path up in the route table and passes the route to respond, where the flags choose
 * between a regular answer and a misbehaving one. Requested paths, open connections and bytes sent
 * are tallied along the way. The listener must be up before publish, since the update list carries
 * an address with the port in it.
 */
#include "UpdateServerStandIn.h"

#include "EndlessWrite.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// An unreadable file yields the same empty array as an empty one, so the certificate or key built
// from it is null.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

UpdateServerStandIn::UpdateServerStandIn(QObject* parent) : QObject(parent), m_server(new QSslServer(this))
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(readFile(certificateFile()), QSsl::Pem));
    config.setPrivateKey(QSslKey(readFile(keyFile()), QSsl::Rsa, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyNone); // the clients are not asked for certificates
    m_server->setSslConfiguration(config);
    connect(m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        // One signal may stand for several waiting connections, so the queue is drained until it
        // returns null.
        while (QTcpSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

// The plain listener is made on the first call and takes a free port; a later call while it
// listens just returns true.
bool UpdateServerStandIn::listenPlain()
{
    if (!m_plain) {
        m_plain = new QTcpServer(this);
        connect(m_plain, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_plain->nextPendingConnection())
                serve(socket);
        });
    }
    return m_plain->isListening() || m_plain->listen(QHostAddress::LocalHost);
}

QString UpdateServerStandIn::plainAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_plain ? m_plain->serverPort() : 0);
}

UpdateServerStandIn::~UpdateServerStandIn() = default;

bool UpdateServerStandIn::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 UpdateServerStandIn::port() const
{
    return m_server->serverPort();
}

QString UpdateServerStandIn::baseAddress() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(port());
}

// A second route for the same path replaces the first, so an answer can be changed between
// requests.
void UpdateServerStandIn::setRoute(const QString& path, const Route& route)
{
    m_routes.insert(path, route);
}

QString UpdateServerStandIn::packagePath(const QString& version)
{
    return QStringLiteral("/software/Merrowin_") + version + QStringLiteral(".tar.gz");
}

QByteArray UpdateServerStandIn::updateList(const QString& version, const QString& address, const QString& digest,
                                           const QStringList& description) const
{
    QByteArray list =
        "VERS " + version.toUtf8() + "\r\nADDR " + address.toUtf8() + "\r\nHASH " + digest.toUtf8() + "\r\n";
    for (const QString& line : description)
        list += "DESC " + line.toUtf8() + "\r\n";
    return list;
}

// The digest is taken over the very bytes the package route serves. Version 2.0 gives
// /software/Merrowin_2.0.tar.gz, and the list names that path after baseAddress, whose port is 0
// until listen has succeeded.
void UpdateServerStandIn::publish(const QString& version, const QByteArray& package, const QStringList& description)
{
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex());
    setRoute(packagePath(version), {200, package});
    setRoute(QStringLiteral("/software/update_mac.txt"),
             {200, updateList(version, baseAddress() + packagePath(version), digest, description)});
}

void UpdateServerStandIn::serve(QTcpSocket* socket)
{
    ++connections;
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::disconnected, this, [this] { --connections; });
    connect(socket, &QIODevice::bytesWritten, this, [this](qint64 n) { sent += n; });
    // Connecting the lambda copies it; the shared pointer lets that copy and the direct call below
    // add to one buffer.
    auto request = std::make_shared<QByteArray>();
    const auto answer = [this, socket, request] {
        *request += socket->readAll();
        // A head may arrive in several reads; nothing is answered until its closing blank line is
        // there.
        const qsizetype end = request->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> words = request->left(request->indexOf("\r\n")).split(' ');
        const QString path = words.size() >= 2 ? QString::fromUtf8(words.at(1)) : QString();
        requests << path;
        // A method other than GET gets the 404 even on a known path, and its path has been
        // recorded by then.
        const Route route =
            words.value(0) == "GET" && m_routes.contains(path) ? m_routes.value(path) : Route{404, "Not Found\n"};
        if (route.delayMs > 0) {
            // With the socket as context, the delayed answer is dropped if the socket is deleted
            // first.
            QTimer::singleShot(route.delayMs, socket, [this, socket, route] { respond(socket, route); });
            return;
        }
        respond(socket, route);
    };
    connect(socket, &QTcpSocket::readyRead, this, answer);
    // The request may have come with the end of the handshake, before this connection was made.
    if (socket->bytesAvailable() > 0)
        answer();
}

// The first matching flag wins, in the order silent, drop, header, endless, then the paced forms,
// then the half body.
void UpdateServerStandIn::respond(QTcpSocket* socket, const Route& route)
{
    // The connection stays open without a byte, so the client has to give up by itself.
    if (route.silent)
        return;
    if (route.drop) {
        socket->disconnectFromHost();
        return;
    }
    if (route.header != EndlessHeader::None) {
        writeEndlessHeader(this, socket, route.header);
        return;
    }
    if (route.endless) {
        // A negative announced size leaves the length out; otherwise the body runs on past the
        // size stated.
        const QByteArray length =
            route.announced >= 0 ? "Content-Length: " + QByteArray::number(route.announced) + "\r\n" : "";
        socket->write("HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reason(route.status) +
                      "\r\nContent-Type: " + route.contentType + "\r\n" + length + "Connection: close\r\n\r\n");
        if (route.trickle) {
            writeTrickle(this, socket, route.body.isEmpty() ? QByteArray("DESC and more\r\n") : route.body, true);
            return;
        }
        // The default line has 15 bytes, so 4370 copies make a chunk of 65550. An empty body needs
        // that default, or the loop would never end.
        QByteArray chunk;
        while (chunk.size() < 64 * 1024)
            chunk += route.body.isEmpty() ? QByteArray("DESC and more\r\n") : route.body;
        writeWithoutEnd(this, socket, chunk);
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reason(route.status) + "\r\n";
    head += "Content-Type: " + route.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    // Head and body in one write: one record for a small answer.
    if (route.trickle || route.pieceBytes > 0) {
        socket->write(head);
        if (route.trickle)
            writeTrickle(this, socket, route.body);
        else
            writePaced(this, socket, route.body, route.pieceBytes, route.pieceMs);
        return;
    }
    // The head still states the full size: of a 101-byte body, 50 bytes follow. cutShort then
    // closes the connection, while hold leaves it open and the client waiting.
    const bool half = route.cutShort || route.hold;
    socket->write(head + (half ? route.body.left(route.body.size() / 2) : route.body));
    socket->flush();
    if (!route.hold)
        socket->disconnectFromHost();
}

QString UpdateServerStandIn::certificateFile()
{
    return QStringLiteral(MERROWIN_TEST_FIXTURES "/update_server/cert.pem");
}

QString UpdateServerStandIn::keyFile()
{
    return QStringLiteral(MERROWIN_TEST_FIXTURES "/update_server/key.pem");
}

// This changes the default for the whole process, so it must run before a client takes its copy of
// the configuration. The existing authorities are kept, and a repeated call adds no duplicates.
void UpdateServerStandIn::TrustCertificate()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> test = QSslCertificate::fromPath(certificateFile());
    for (const QSslCertificate& c : test)
        if (!config.caCertificates().contains(c))
            config.addCaCertificate(c);
    QSslConfiguration::setDefaultConfiguration(config);
}
