#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The benchmark's private folders, removed when it ends: a home folder holding the measured
// diary, a second home whose diary stays empty, and a scratch folder for logs and copies. The
// programs it starts see only these homes, so the user's own diary is never touched.
class Workspace
{
public:
    Workspace();

    bool isValid() const { return m_root.isValid(); }
    QString home() const { return m_root.filePath(QStringLiteral("home")); }
    QString emptyHome() const { return m_root.filePath(QStringLiteral("empty-home")); }
    QString scratch() const { return m_root.filePath(QStringLiteral("scratch")); }

    // HOME and the XDG_* folders for a program that is to live in `home` (the runtime folder
    // is created with the mode the XDG rules ask for).
    static QStringList homeEnvironment(const QString& home);
    // Points this process at `home` in the same way.
    static void useHome(const QString& home);

private:
    QTemporaryDir m_root;
};
