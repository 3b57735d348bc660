/*
 * Sends a text to syslog under the priority that a small table gives its level, after handing it
 * to the observer if one is set. One mutex guards the observer both while it is replaced and while
 * it is called.
 */
#include "platform/SysLog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <syslog.h>

namespace SysLog {

namespace {
QMutex g_mutex;
std::function<void(int, const QString&)> g_observer;
} // namespace

int priorityFor(int level)
{
    struct Entry
    {
        int level;
        int priority;
    };
    static const Entry table[] = {
        {LevelError, LOG_ERR},
        {LevelNotice, LOG_NOTICE},
        {LevelInfo, LOG_INFO},
    };
    for (const Entry& e : table)
        if (e.level == level)
            return e.priority;
    return LOG_INFO;
}

void write(int level, const QString& text)
{
    {
        QMutexLocker lock(&g_mutex);
        if (g_observer)
            g_observer(level, text);
    }
    static const QByteArray ident = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    // openlog keeps this pointer and makes no copy of the text, so ident is static and outlives
    // the call.
    openlog(ident.isEmpty() ? "Merrowin" : ident.constData(), LOG_PID, LOG_USER);
    const QByteArray bytes = text.toUtf8();
    syslog(priorityFor(level), "%s", bytes.constData());
}

void setObserver(std::function<void(int, const QString&)> observer)
{
    QMutexLocker lock(&g_mutex);
    g_observer = std::move(observer);
}

} // namespace SysLog
