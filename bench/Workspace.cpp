/*
 * Makes the benchmark's folders under the system's temporary folder and turns a home path into
 * environment entries. homeEnvironment returns them for a program to be started, while useHome
 * sets the same entries in this process, so it has to run before anything reads those variables.
 */
#include "Workspace.h"

#include <QDir>
#include <QFile>

Workspace::Workspace() : m_root(QDir::tempPath() + QStringLiteral("/merrowin-bench-XXXXXX"))
{
    if (!m_root.isValid())
        return;
    for (const QString& folder : {home(), emptyHome(), scratch()})
        QDir().mkpath(folder);
}

QStringList Workspace::homeEnvironment(const QString& home)
{
    const QString runtime = home + QStringLiteral("/.runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return {QStringLiteral("HOME=") + home,
            QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/.local/share"),
            QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/.config"),
            QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/.cache"),
            QStringLiteral("XDG_STATE_HOME=") + home + QStringLiteral("/.local/state"),
            QStringLiteral("XDG_RUNTIME_DIR=") + runtime};
}

void Workspace::useHome(const QString& home)
{
    for (const QString& entry : homeEnvironment(home)) {
        // Splits at the first "=" only, so a path holding one stays whole.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        qputenv(entry.left(eq).toLocal8Bit().constData(), entry.mid(eq + 1).toLocal8Bit());
    }
}
