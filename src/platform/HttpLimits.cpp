#include "platform/HttpLimits.h"

namespace HttpLimits {

std::atomic<int> SpeedWindowMs{60 * 1000};

namespace {

QString sizeText(qint64 bytes)
{
    return bytes >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(bytes / (1024 * 1024))
           : bytes >= 1024      ? QStringLiteral("%1 KB").arg(bytes / 1024)
                                : QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

QString TooLargeText(qint64 maxBytes)
{
    return QStringLiteral("The server sent more than %1, more than a genuine answer holds.").arg(sizeText(maxBytes));
}

QString HeaderTooLargeText()
{
    return QStringLiteral("The server's answer began with more than %1 of header lines, more than a genuine answer "
                          "holds.")
        .arg(sizeText(MaxHeaderBytes));
}

} // namespace HttpLimits
