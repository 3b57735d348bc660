#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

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

// Sends `bytes` on the socket one byte a second, from the first, until they are all sent (or,
// with `endless`, over and over until the peer hangs up): an answer that moves but never gets far.
inline void writeTrickle(QObject* context, QTcpSocket* socket, const QByteArray& bytes, bool endless = false)
{
    if (bytes.isEmpty())
        return;
    auto* timer = new QTimer(socket);
    const auto at = std::make_shared<qsizetype>(0);
    const auto next = [socket, timer, bytes, endless, at] {
        if (socket->state() != QAbstractSocket::ConnectedState || (*at >= bytes.size() && !endless)) {
            timer->stop();
            return;
        }
        socket->write(bytes.mid(*at % bytes.size(), 1));
        ++*at;
    };
    QObject::connect(timer, &QTimer::timeout, context, next);
    timer->start(1000);
    next();
}
