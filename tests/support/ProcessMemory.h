#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>

// This process's resident memory, and the most of it since the last ResetPeak (/proc/self).
namespace ProcessMemory {

inline qint64 statusBytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(field + ':'))
                return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

inline qint64 Resident()
{
    return statusBytes("VmRSS");
}

inline qint64 PeakResident()
{
    return statusBytes("VmHWM");
}

// Makes the peak the resident memory of now.
inline bool ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace ProcessMemory
