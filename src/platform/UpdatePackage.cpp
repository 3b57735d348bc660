/*
 * Replaces an installed copy of the program with one from a package, and judges whether a folder
 * is such a copy. Install unpacks beside the install folder, has LayoutProblem check the result,
 * then swaps with two renames inside the same parent: the old copy aside, the new copy in. A
 * failure before the first rename removes the unpacked folder; a later one goes through putBack.
 * RemoveLeftStaging finds folders left by a killed run through stagingStem, which also names them
 * in Install. A hook behind a mutex can refuse each step.
 */
#include "platform/UpdatePackage.h"

#include "platform/ProgramLauncher.h"
#include "platform/ShellTools.h"
#include "platform/UnattendedEnd.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <optional>
#include <unistd.h>

namespace UpdatePackage {

namespace {

const QString kMark = QStringLiteral("share/merrowin/layout");
const QString kMarkText = QStringLiteral("Merrowin install layout");
const QString kWebViewer = QStringLiteral("lib/merrowin/webview.so");

QMutex g_hookMutex;
std::function<bool(Step)> g_hook;

// The hook runs while the mutex is held, so it must not call setStepHook itself: the mutex is not
// recursive.
bool stepAllowed(Step step)
{
    QMutexLocker lock(&g_hookMutex);
    return !g_hook || g_hook(step);
}

// The names inside a folder, hidden ones included.
QSet<QString> entries(const QString& folder)
{
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return QSet<QString>(names.begin(), names.end());
}

// Names the first entry of `folder` (relative to `root`, empty for the root itself) that is not in
// `allowed`. A set has no order, so with several strangers any one of them may be reported.
QString onlyThese(const QString& root, const QString& folder, const QSet<QString>& allowed)
{
    for (const QString& name : entries(QDir(root).filePath(folder)))
        if (!allowed.contains(name))
            return QStringLiteral("it holds \"%1\", which is not part of Merrowin")
                .arg(folder.isEmpty() ? name : folder + QLatin1Char('/') + name);
    return {};
}

bool removeFolder(const QString& folder)
{
    // The empty check matters: QDir takes an empty path as the current directory, which would then
    // be removed. A folder that is already gone counts as removed.
    return folder.isEmpty() || !QFileInfo::exists(folder) || QDir(folder).removeRecursively();
}

// The name of a folder that an installation unpacks into, beside the install folder `name`, up to
// the six letters that QTemporaryDir puts in place of its XXXXXX.
QString stagingStem(const QString& name)
{
    return QLatin1Char('.') + name + QStringLiteral("-update-");
}

// A free name beside the install folder.
QString besideName(const QString& parent, const QString& name, const QString& what)
{
    return parent + QStringLiteral("/.") + name + QLatin1Char('-') + what + QLatin1Char('-') +
           QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

} // namespace

QString InstallFolderOf(const QString& program)
{
    // Links are resolved first, so a link in some other folder leads to the real install: one
    // pointing to /opt/M/bin/Merrowin gives /opt/M. A program that does not exist has an empty
    // canonical path and ends in the empty answer below.
    const QFileInfo info(QFileInfo(program).canonicalFilePath());
    const QDir bin = info.absoluteDir();
    if (info.fileName().isEmpty() || bin.dirName() != QLatin1String("bin"))
        return {};
    return QFileInfo(bin.absolutePath()).absolutePath();
}

QString LayoutProblem(const QString& folder)
{
    const QDir root(folder);
    if (!root.exists())
        return QStringLiteral("the folder does not exist");
    for (const QString& program : {QStringLiteral("bin/Merrowin"), QStringLiteral("bin/MerrowinAgent")}) {
        const QFileInfo info(root.filePath(program));
        if (!info.isFile() || !info.isExecutable())
            return QStringLiteral("\"%1\" is missing or cannot be run").arg(program);
    }
    if (!QFileInfo(root.filePath(kWebViewer)).isFile())
        return QStringLiteral("\"%1\" is missing").arg(kWebViewer);
    for (const QString& sub :
         {QStringLiteral("share/merrowin/resources/Charts"), QStringLiteral("share/merrowin/resources/merrowin_help")})
        if (!QFileInfo(root.filePath(sub)).isDir())
            return QStringLiteral("the folder \"%1\" is missing").arg(sub);
    // Only the start of the mark's first line is compared, so further text may follow it.
    QFile mark(root.filePath(kMark));
    if (!mark.open(QIODevice::ReadOnly) || !QString::fromUtf8(mark.readLine()).startsWith(kMarkText))
        return QStringLiteral("it carries no mark of a Merrowin install (\"%1\")").arg(kMark);
    // All five folders are listed before the loop starts; the loop then reports the first problem
    // in this order, from the root downwards.
    for (const QString& problem :
         {onlyThese(folder, QString(), {QStringLiteral("bin"), QStringLiteral("lib"), QStringLiteral("share")}),
          onlyThese(folder, QStringLiteral("bin"), {QStringLiteral("Merrowin"), QStringLiteral("MerrowinAgent")}),
          onlyThese(folder, QStringLiteral("lib"), {QStringLiteral("merrowin")}),
          onlyThese(folder, QStringLiteral("lib/merrowin"), {QStringLiteral("webview.so")}),
          onlyThese(folder, QStringLiteral("share"),
                    {QStringLiteral("merrowin"), QStringLiteral("applications"), QStringLiteral("icons")})})
        if (!problem.isEmpty())
            return problem;
    return {};
}

QString ReplaceProblem(const QString& installFolder)
{
    if (installFolder.isEmpty())
        return QStringLiteral("this copy of Merrowin was not started from an installed copy");
    const QString problem = LayoutProblem(installFolder);
    if (!problem.isEmpty())
        return QStringLiteral("%1 is not a Merrowin install of its own: %2").arg(installFolder, problem);
    const QFileInfo info(installFolder);
    // The parent must be writable too, because the swap renames entries in it and the package is
    // unpacked there.
    if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable())
        return QStringLiteral("%1 cannot be changed by you").arg(installFolder);
    return {};
}

QString Sha256(const QString& file)
{
    QFile f(file);
    // An empty file still has a digest; the empty string stands only for something that is no
    // regular file or cannot be read.
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

Outcome Install(const QString& package, const QString& installFolder)
{
    Outcome out;
    const QFileInfo installed(installFolder);
    const QString current = installed.absoluteFilePath();
    const QString parent = installed.absolutePath();
    const QString name = installed.fileName();
    // Records the problem in both fields and returns a copy of the outcome, so that `return
    // fail(...)` hands over everything logged so far.
    const auto fail = [&out](const QString& problem) {
        out.problem = problem;
        out.log += QStringLiteral("Failed: ") + problem + QLatin1Char('\n');
        return out;
    };
    // The run ends with nobody there (a signal, the end of the session): what is not begun yet
    // is not begun, so that the old copy stays whole for the next start to install again.
    const QString ending = QStringLiteral("The program was asked to end before the installation could begin.");
    if (UnattendedEnd::active())
        return fail(ending);

    // Unpack beside the install folder, so that the swap is a rename on one file system.
    QTemporaryDir staging(parent + QLatin1Char('/') + stagingStem(name) + QStringLiteral("XXXXXX"));
    // This folder is to become the install itself, so its removal is not left to the destructor;
    // the failure paths below remove it explicitly.
    staging.setAutoRemove(false);
    const QString staged = staging.path();
    out.log += QStringLiteral("Unpacking %1 into %2\n").arg(package, staged);
    if (!staging.isValid())
        return fail(QStringLiteral("The package could not be unpacked beside %1.").arg(current));
    if (!stepAllowed(Step::Unpack)) {
        removeFolder(staged);
        return fail(QStringLiteral("The package could not be unpacked beside %1.").arg(current));
    }
    const ShellTools::Result tar =
        ShellTools::run(QStringLiteral("tar"), {QStringLiteral("-xzvf"), package, QStringLiteral("-C"), staged,
                                                QStringLiteral("--no-same-owner")});
    out.log += QString::fromLocal8Bit(tar.output + tar.errors);
    // asked() is already true when a signal handler has armed the last resort but the event loop
    // has not yet reached begin(). A tar failure at such a moment is reported as the program's
    // end, not as a bad package.
    if (!tar.ok()) {
        removeFolder(staged);
        return fail(UnattendedEnd::asked() ? ending : QStringLiteral("The package could not be unpacked."));
    }

    out.log += QStringLiteral("Checking the new copy\n");
    const QString layout = LayoutProblem(staged);
    if (!stepAllowed(Step::Check) || !layout.isEmpty()) {
        removeFolder(staged);
        return fail(QStringLiteral("The package does not hold a whole copy of Merrowin: %1.")
                        .arg(layout.isEmpty() ? QStringLiteral("the check failed") : layout));
    }
    // QTemporaryDir creates its folder for the owner alone; without the old folder's permissions,
    // other users could no longer reach the program after the swap.
    QFile::setPermissions(staged, QFileInfo(current).permissions());
    // The last point at which an ending run gives up: after the renames below, the new copy stays.
    if (UnattendedEnd::active()) {
        removeFolder(staged);
        return fail(ending);
    }

    // For /opt/Merrowin this gives a name like /opt/.Merrowin-previous-1a2b3c4d, in the same
    // parent, so moving there is a plain rename.
    const QString kept = besideName(parent, name, QStringLiteral("previous"));
    out.log += QStringLiteral("Moving %1 to %2\n").arg(current, kept);
    if (!stepAllowed(Step::SetAside) || !QDir().rename(current, kept)) {
        removeFolder(staged);
        return fail(QStringLiteral("The installed copy could not be moved aside."));
    }

    // From here on a failure puts the old copy back.
    const auto putBack = [&](const QString& problem, const QString& newCopy) {
        // `newCopy` is empty if the new copy never reached the install folder; otherwise it is the
        // path to move it back to. The install folder's name must be free before the old copy can
        // return to it. If it cannot be freed, the old copy stays at `kept`, and the outcome says
        // so.
        if (!newCopy.isEmpty() && QFileInfo::exists(current) && !QDir().rename(current, newCopy)) {
            out.oldInPlace = false;
            out.keptAt = kept;
            return fail(problem + QStringLiteral(" The new copy could not be taken away again."));
        }
        if (!QDir().rename(kept, current)) {
            out.oldInPlace = false;
            out.keptAt = kept;
            return fail(problem + QStringLiteral(" The installed copy could not be put back."));
        }
        // The new copy is deleted only after the old one is back. When `newCopy` is `staged`, the
        // second removal finds nothing and does no harm.
        if (!newCopy.isEmpty())
            removeFolder(newCopy);
        removeFolder(staged);
        out.log += QStringLiteral("The installed copy was put back\n");
        return fail(problem);
    };

    out.log += QStringLiteral("Moving %1 to %2\n").arg(staged, current);
    if (!stepAllowed(Step::PutInPlace) || !QDir().rename(staged, current))
        return putBack(QStringLiteral("The new copy could not be put in place."), QString());

    const QString program = current + QStringLiteral("/bin/Merrowin");
    // The rename above freed the name `staged`, so putBack can move the new copy back there before
    // deleting it.
    if (!stepAllowed(Step::Start))
        return putBack(QStringLiteral("The new copy could not be started."), staged);
    if (UnattendedEnd::active()) {
        // Once in place the new copy stays; it is not started into a session that is ending.
        out.log += QStringLiteral("Not starting %1, as the program was asked to end\n").arg(program);
    } else {
        out.log += QStringLiteral("Starting %1\n").arg(program);
        if (!ProgramLauncher::open(program))
            return putBack(QStringLiteral("The new copy could not be started."), staged);
        out.started = true;
    }

    // The old copy goes to the user's trash, or away when there is no trash on its disk.
    if (!QFile::moveToTrash(kept))
        removeFolder(kept);
    out.installed = true;
    out.log += QStringLiteral("Installed\n");
    return out;
}

void RemoveLeftStaging(const QString& installFolder)
{
    if (installFolder.isEmpty())
        return;
    const QFileInfo installed(installFolder);
    const QString stem = stagingStem(installed.fileName());
    const QDir parent(installed.absolutePath());
    // A start looks at the install only when something beside it bears a staging folder's name.
    std::optional<bool> ownInstall;
    for (const QFileInfo& entry :
         parent.entryInfoList({stem + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString rest = entry.fileName().mid(stem.size());
        // The name filter is a wildcard that ignores case, and characters such as [ in the install
        // folder's name would act as a pattern, so the stem is compared again exactly. For
        // "Merrowin", ".Merrowin-update-aBcDeF" passes, while ".Merrowin-update-old-12" fails on
        // its hyphen and digits.
        const bool named =
            entry.fileName().startsWith(stem) && rest.size() == 6 && std::all_of(rest.begin(), rest.end(), [](QChar c) {
                return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                       (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
            });
        // QDir::Dirs also lists links to folders, hence the link check; folders of another user
        // are left alone.
        if (!named || entry.isSymLink() || entry.ownerId() != ::geteuid())
            continue;
        // The layout is checked at most once, at the first matching folder, and the answer is
        // reused for the rest.
        if (!ownInstall)
            ownInstall = LayoutProblem(installFolder).isEmpty();
        if (*ownInstall)
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

void setStepHook(std::function<bool(Step)> hook)
{
    QMutexLocker lock(&g_hookMutex);
    g_hook = std::move(hook);
}

} // namespace UpdatePackage
