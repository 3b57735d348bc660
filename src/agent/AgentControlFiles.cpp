/*
 * Builds and parses the text of the control files without touching the files, which is left to the
 * callers. LastLaunchText and ReadLastLaunch are a pair and must agree on line order and
 * separator.
 */
#include "agent/AgentControlFiles.h"

#include "platform/Clock.h"

#include <QStandardPaths>
#include <QStringList>
#include <limits>

namespace AgentControlFiles {

namespace {
const QString kEol = QStringLiteral("\n");
} // namespace

QString SupportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Merrowin");
}

QString SettingsText(bool launch, const QString& hour, const QString& minute)
{
    return QStringLiteral("launch=") + (launch ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(";hour=") + hour + QStringLiteral(";minute=") + minute;
}

QString LastLaunchText(const Date& started, const QString& program)
{
    const qint64 seconds = Clock::MomentSeconds(started);
    // A moment before 1904 is written as 0, because the reader's unsigned parse refuses a minus
    // sign.
    return QString::number(quint64(qMax<qint64>(seconds, 0))) + kEol + program;
}

LastLaunch ReadLastLaunch(const QString& text)
{
    LastLaunch out;
    const QStringList lines = text.split(kEol);
    bool ok = false;
    const quint64 seconds = lines.value(0).toULongLong(&ok);
    // A number beyond the signed range leaves seconds at 0; the cast would make it negative.
    if (ok && seconds <= quint64(std::numeric_limits<qint64>::max()))
        out.seconds = qint64(seconds);
    out.program = lines.value(1);
    return out;
}

} // namespace AgentControlFiles
