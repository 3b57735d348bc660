#pragma once

#include <QStringList>

#include "platform/SysLog.h"

// Collects the system-log entries written while it lives.
class LogWatch
{
public:
    LogWatch()
    {
        SysLog::setObserver([this](int, const QString& text) { entries << text; });
    }
    ~LogWatch() { SysLog::setObserver(nullptr); }
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    // The entries that hold the text.
    QStringList containing(const QString& text) const { return entries.filter(text); }

    QStringList entries;
};
