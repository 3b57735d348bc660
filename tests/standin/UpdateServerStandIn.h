#pragma once

#include "EndlessWrite.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

class QSslServer;
class QTcpServer;
class QTcpSocket;

// A stand-in for the update server: HTTPS on 127.0.0.1 with the test certificate, answering GET
// requests from a table of paths. It speaks what the program expects of the update server (the
// update list at "/software/update_mac.txt" and the packages it names), written from that
// description and not from the program's code, so that the two can disagree.
class UpdateServerStandIn : public QObject
{
    Q_OBJECT
public:
    struct Route
    {
        int status = 200;
        QByteArray body;
        bool cutShort = false; // announce the whole length, send half of it and hang up
        bool hold = false;     // announce the whole length, send half of it and wait
        bool silent = false;   // answer nothing at all
        QByteArray contentType = "application/octet-stream";
        bool endless = false;                       // send the body over and over, until hung up
        qint64 announced = -1;                      // for endless: the length announced (-1: none)
        bool drop = false;                          // read the request and hang up without a word
        bool trickle = false;                       // send the body one byte a second (for endless, without end)
        EndlessHeader header = EndlessHeader::None; // instead of all else, a header without end
        int pieceBytes = 0;                         // send the body in pieces of this many bytes,
        int pieceMs = 0;                            // one every this many milliseconds
        int delayMs = 0;                            // answer only after this many milliseconds
    };

    explicit UpdateServerStandIn(QObject* parent = nullptr);
    ~UpdateServerStandIn() override;

    // Listens on 127.0.0.1 (`port` 0: any free port); false when it cannot.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // "https://127.0.0.1:<port>"
    QString baseAddress() const;
    // Serves the same routes over plain HTTP too, on a port of its own; false when it cannot.
    bool listenPlain();
    // "http://127.0.0.1:<port>"
    QString plainAddress() const;

    void setRoute(const QString& path, const Route& route);
    // Publishes a version: its package at "/software/Merrowin_<version>.tar.gz" and the update
    // list naming it (VERS, ADDR, HASH with the package's SHA-256, one DESC per line).
    void publish(const QString& version, const QByteArray& package, const QStringList& description);
    // The update list's text for a version as publish() writes it.
    QByteArray updateList(const QString& version, const QString& address, const QString& digest,
                          const QStringList& description) const;
    static QString packagePath(const QString& version);

    // The paths asked for, in order.
    QStringList requests;
    // The bytes written to the clients so far, and the connections still open.
    qint64 sent = 0;
    int connections = 0;

    // The test certificate and its key (tests/fixtures/update_server).
    static QString certificateFile();
    static QString keyFile();
    // Adds the test certificate to this process's trusted certificates (and only this process's).
    static void TrustCertificate();

private:
    void serve(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Route& route);

    QSslServer* m_server;
    QTcpServer* m_plain = nullptr;
    QHash<QString, Route> m_routes;
};
