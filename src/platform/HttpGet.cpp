/*
 * Turns caller options into a single blocking transfer, and separately decodes a finished reply by
 * trying declared character sets before judging the bytes themselves.
 */
#include "platform/HttpGet.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace HttpGet {

Reply Fetch(const QUrl& url, const Options& options)
{
    HttpTransfer::Request request;
    request.url = url;
    request.allowHttp = options.allowHttp;
    request.limits = options.limits;
    return HttpTransfer::Run(request, options.yield);
}

QString Text(const Reply& reply)
{
    static const QRegularExpression charsetWord(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9._:-]+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression xmlEncoding(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)"));
    QByteArray charset = charsetWord.match(QString::fromLatin1(reply.contentType)).captured(1).toLatin1();
    // A failed match captures an empty string, so a Content-Type without a charset leads here.
    if (charset.isEmpty())
        charset = xmlEncoding.match(QString::fromLatin1(reply.body.left(200))).captured(1).toLatin1();
    if (!charset.isEmpty()) {
        QStringDecoder named(charset.constData());
        // A name Qt cannot decode falls through to the UTF-8 attempt.
        if (named.isValid())
            return named.decode(reply.body);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // decode() converts lazily; storing a QString runs it, so hasError() below sees the result.
    const QString text = utf8.decode(reply.body);
    return utf8.hasError() ? QString::fromLatin1(reply.body) : text;
}

} // namespace HttpGet
