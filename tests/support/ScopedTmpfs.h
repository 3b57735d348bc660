#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <sys/mount.h>
#include <unistd.h>

// A small disk of its own for the life of the object: a tmpfs of `bytes` mounted on `folder`
// (made when missing), taken away again when the object ends, also when an assertion leaves the
// test early. Only the superuser may mount one: mounted() is false otherwise, or when the
// system refused.
class ScopedTmpfs
{
public:
    ScopedTmpfs(const QString& folder, qint64 bytes) : m_folder(QFile::encodeName(folder))
    {
        if (::geteuid() != 0 || !QDir().mkpath(folder))
            return;
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~ScopedTmpfs()
    {
        // Detached: a file the program still holds open never keeps the disk mounted.
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

    bool mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};
