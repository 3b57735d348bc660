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

// Sends `bytes` on the socket in pieces of `piece` bytes, one every `intervalMs`, from the first,
// until they are all sent (or, with `endless`, over and over until the peer hangs up).
inline void writePaced(QObject* context, QTcpSocket* socket, const QByteArray& bytes, int piece, int intervalMs,
                       bool endless = false)
{
    if (bytes.isEmpty() || piece < 1)
        return;
    auto* timer = new QTimer(socket);
    const auto at = std::make_shared<qsizetype>(0);
    const auto next = [socket, timer, bytes, piece, endless, at] {
        if (socket->state() != QAbstractSocket::ConnectedState || (*at >= bytes.size() && !endless)) {
            timer->stop();
            return;
        }
        QByteArray part;
        if (!endless) {
            part = bytes.mid(*at, piece);
            *at += part.size();
        }
        while (endless && part.size() < piece) {
            const qsizetype from = *at % bytes.size();
            const qsizetype n = qMin<qsizetype>(piece - part.size(), bytes.size() - from);
            part += bytes.mid(from, n);
            *at += n;
        }
        socket->write(part);
    };
    QObject::connect(timer, &QTimer::timeout, context, next);
    timer->start(intervalMs);
    next();
}

// Sends `bytes` on the socket one byte a second, from the first, until they are all sent (or,
// with `endless`, over and over until the peer hangs up): an answer that moves but never gets far.
inline void writeTrickle(QObject* context, QTcpSocket* socket, const QByteArray& bytes, bool endless = false)
{
    writePaced(context, socket, bytes, 1, 1000, endless);
}

// A header without end: after the status line, one header line that never ends, or short header
// lines one after another without end, as fast as the connection takes them.
enum class EndlessHeader { None, OneLine, ManyLines };
inline void writeEndlessHeader(QObject* context, QTcpSocket* socket, EndlessHeader kind)
{
    socket->write(kind == EndlessHeader::OneLine ? "HTTP/1.1 200 OK\r\nX-Endless: " : "HTTP/1.1 200 OK\r\n");
    QByteArray chunk;
    while (chunk.size() < 64 * 1024)
        chunk += kind == EndlessHeader::OneLine ? QByteArray(64, 'a') : QByteArray("X-Line: and more\r\n");
    writeWithoutEnd(context, socket, chunk);
}
