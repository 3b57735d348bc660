/*
 * Installs, starts and stops a separate agent program kept in its own folder under the support
 * folder. LaunchAgent leads: it installs the agent when it is absent or its recorded version
 * differs, then uses a lock to see whether one is running, and opens it if not. When the old
 * program cannot be removed, TryInstallAgent asks it to quit and leaves the installation for
 * later. Requests and versions pass through small files in the agent's folder.
 */
#include "preferences/AgentModule.h"

#include "agent/AgentControlFiles.h"
#include "app/App.h"
#include "platform/Clock.h"
#include "platform/ProgramLauncher.h"
#include "platform/UserLock.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"
#include "support/KestrinShared.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace AgentModule {

// Set when the old program could not be removed, so the installation is still owed.
bool TryInstallAgentLater = false;

namespace {

QString agentFolder()
{
    return GlobalFunctions::SupportFolder() + QLatin1Char('/') + AgentControlFiles::AgentFolder;
}

// Removes a file, or a folder with everything in it.
bool removeItem(const QString& path)
{
    // isDir follows links, so a link to a folder must be told apart, or the contents of its target
    // would be deleted. A link whose target is gone does not "exist", hence the second test.
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
    // Judged by what is left on disk, so a path that was never there counts as removed.
    return !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
}

// Copies the agent program that lies beside this program into the "Agent" folder; false when
// either is missing or the copy fails.
bool copyAgent(const QString& folder, const QString& bundle)
{
    const QString source = QCoreApplication::applicationDirPath() + QLatin1Char('/') + AgentControlFiles::AgentProgram;
    if (!QFileInfo(source).isFile() || !QFileInfo(folder).isDir())
        return false;
    // The copy grows under another name and takes the real one only when complete, so a broken
    // copy never passes for the agent. QFile::copy does not overwrite, so a leftover part goes
    // first.
    const QString part = bundle + QStringLiteral(".part");
    removeItem(part);
    if (!QFile::copy(source, part))
        return false;
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // QFile::rename does not replace an existing file, so the old program must be gone before it.
    if (!removeItem(bundle) || !QFile::rename(part, bundle)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace

QString AgentAppFile()
{
    return agentFolder() + QLatin1Char('/') + AgentControlFiles::AgentProgram;
}

void InstallAgent(bool launch)
{
    const QString folder = agentFolder();
    const QString bundle = AgentAppFile();
    if (!copyAgent(folder, bundle))
        return;
    // Withdraws a request left by QuitAgent before the new agent may start.
    QFile::remove(folder + QLatin1Char('/') + AgentControlFiles::QuitFile);
    // Written only after the copy succeeded, so the recorded version is not moved on by a failed
    // installation.
    KestrinShared::WriteAllText(folder + QLatin1Char('/') + AgentControlFiles::VersionFile,
                                AgentControlFiles::AgentVersion);
    if (launch)
        ProgramLauncher::open(bundle);
}

// True means that the installation was put off, not that it worked. False means that the way was
// clear and InstallAgent ran, even if its copy failed.
bool TryInstallAgent()
{
    const QString bundle = AgentAppFile();
    if (removeItem(bundle)) {
        InstallAgent(false);
        return false;
    }
    TryInstallAgentLater = true;
    QuitAgent();
    return true;
}

void LaunchAgent()
{
    const QString folder = agentFolder();
    const QString bundle = AgentAppFile();
    const QString version = folder + QLatin1Char('/') + AgentControlFiles::VersionFile;
    // The folder has to exist first, since copyAgent refuses to work without it.
    if (!QFileInfo(folder).isDir()) {
        QDir().mkpath(folder);
        if (TryInstallAgent())
            return;
    } else if (!QFileInfo::exists(bundle) || !QFileInfo::exists(version) ||
               KestrinShared::ReadAllText(version) != AgentControlFiles::AgentVersion) {
        if (TryInstallAgent())
            return;
    }

    // A running agent holds the lock; when it can be taken, none runs.
    App::MuAgent = UserLock::make(GlobalFunctions::SupportFolder(), AgentControlFiles::LockName);
    // Does not wait: a lock that is held means an agent is running, and there is nothing to start.
    if (!App::MuAgent->tryLock(0))
        return;
    // The lock was taken only as a test and must be free again before the agent is opened, which
    // needs it for itself.
    App::MuAgent->unlock();
    App::MuAgent.reset();

    // Still possible here, because TryInstallAgent does not report a failed copy.
    if (!QFileInfo::exists(bundle)) {
        KestrinAssert::OutputLog(false, QStringLiteral("Merrowin"), QStringLiteral("AgentModule.LaunchAgent"),
                                 QStringLiteral("Agent app couldn't be found"), false);
        return;
    }
    ProgramLauncher::open(bundle);
}

// Only leaves the request and does not wait for the agent to end, which is why TryInstallAgent
// puts the installation off.
void QuitAgent()
{
    KestrinShared::WriteAllText(agentFolder() + QLatin1Char('/') + AgentControlFiles::QuitFile, QString());
}

void RecordTimePath()
{
    KestrinShared::WriteAllText(
        GlobalFunctions::SupportFolder() + QLatin1Char('/') + AgentControlFiles::LastLaunchFile,
        AgentControlFiles::LastLaunchText(Clock::Now(), QCoreApplication::applicationFilePath()));
}

} // namespace AgentModule
