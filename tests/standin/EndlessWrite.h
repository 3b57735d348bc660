#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>

// Sends `chunk` on the socket over and over until the peer hangs up: an answer without end. Only
// as much goes ahead as the connection drains, so the stand-in itself stays small.
inline void writeWithoutEnd(QObject* context, QTcpSocket* socket, const QByteArray& chunk)
{
    const QPointer<QTcpSocket> guarded(socket);
    const auto more = [guarded, chunk] {
        const auto* ssl = qobject_cast<const QSslSocket*>(guarded.data());
        if (guarded && guarded->state() == QAbstractSocket::ConnectedState &&
            guarded->bytesToWrite() + (ssl ? ssl->encryptedBytesToWrite() : 0) < chunk.size())
            guarded->write(chunk);
    };
    QObject::connect(socket, &QIODevice::bytesWritten, context, more);
    if (auto* ssl = qobject_cast<QSslSocket*>(socket))
        QObject::connect(ssl, &QSslSocket::encryptedBytesWritten, context, more);
    more();
}
