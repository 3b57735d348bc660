/*
 * Carries out the last step of an update from a single window: it checks the downloaded package,
 * closes the rest of the program, replaces the installed copy and then ends the event loop.
 * PbnInstall_Action holds the whole sequence and takes the package's path and digest from
 * UpdateShared, which must be set before the button is pressed. The checks of the package and of
 * the install folder come before the first window is closed, so a failure there leaves the main
 * window alone. Once the main window has closed there is no way back: this window closes too,
 * whether the installation succeeded or not.
 */
#include "preferences/Window_install.h"

#include "app/App.h"
#include "app/Window_main.h"
#include "controls/ActiveWindowTracking.h"
#include "controls/Window_calendar.h"
#include "platform/BusyWork.h"
#include "platform/Dialogs.h"
#include "platform/UnattendedEnd.h"
#include "platform/UpdatePackage.h"
#include "preferences/PackageWindow.h"
#include "preferences/UpdateShared.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

// A QPointer becomes null by itself when the window is destroyed, which is how instance() knows to
// build a new one after a close.
QPointer<Window_install> Window_install::s_instance;
bool Window_install::Installing = false;
std::function<QString()> Window_install::RunningProgram = [] { return QCoreApplication::applicationFilePath(); };

namespace {
// Besides being the caption, this is how the closing loop in PbnInstall_Action recognises the
// installer window and spares it.
const QString kTitle = QStringLiteral("Updating Merrowin");
} // namespace

Window_install::Window_install(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    const PackageWindow::Top top =
        PackageWindow::Build(this, QStringLiteral("Window_install"), kTitle, QStringLiteral("Ready to install!"), 100);
    Canvas1 = top.Canvas1;
    StaticText1 = top.StaticText1;
    ProgressBar1 = top.ProgressBar1;

    PbnInstall = new QPushButton(QStringLiteral("Install and Relaunch"), this);
    PbnInstall->setGeometry(198, 88, 212, 22);
    QFont size13 = PbnInstall->font();
    size13.setPixelSize(13);
    PbnInstall->setFont(size13);
    PbnInstall->setDefault(true);
    connect(PbnInstall, &QPushButton::clicked, this, &Window_install::PbnInstall_Action);
}

Window_install* Window_install::instance()
{
    if (!s_instance) {
        s_instance = new Window_install;
        // Set only on the shared window; one built directly through the constructor stays with
        // whoever built it.
        s_instance->setAttribute(Qt::WA_DeleteOnClose);
    }
    return s_instance;
}

Window_install* Window_install::existing()
{
    return s_instance.data();
}

void Window_install::CloseOtherWindows(QWidget* except)
{
    for (const QPointer<QWidget> w : QApplication::topLevelWidgets())
        if (w && w != except && w->isVisible() && !qobject_cast<Window_install*>(w))
            w->close();
}

void Window_install::status(const QString& text)
{
    StaticText1->setText(text);
    // Draws at once instead of queueing a paint event, so the text is visible before the caller
    // goes on with its work.
    repaint();
}

void Window_install::PbnInstall_Action()
{
    // Nothing is closed before the package has been checked and this copy may replace itself.
    DownloadFile = UpdateShared::DownloadFilePath;
    // A wrong path or a failed digest leaves this window open, so the button can be pressed again.
    if (DownloadFile.isEmpty() || !QFileInfo(DownloadFile).isFile()) {
        Dialogs::message(QStringLiteral("Failed to access the downloaded package."), DownloadFile);
        return;
    }
    if (UpdatePackage::Sha256(DownloadFile) != UpdateShared::PackageDigest) {
        Dialogs::message(QStringLiteral("The downloaded package has changed since it was checked, so it is not "
                                        "installed."),
                         DownloadFile, nullptr, Dialogs::Icon::Stop);
        return;
    }
    const QString installFolder = UpdatePackage::InstallFolderOf(RunningProgram());
    // An empty answer means nothing stands in the way; otherwise it is the reason, shown in
    // brackets in the message.
    const QString problem = UpdatePackage::ReplaceProblem(installFolder);
    if (!problem.isEmpty()) {
        Dialogs::message(QStringLiteral("The new version has been downloaded to ") + DownloadFile,
                         QStringLiteral("This copy of Merrowin cannot replace itself (") + problem +
                             QStringLiteral("). Please install the new version from the downloaded package."));
        close();
        return;
    }

    if (App::MainWindowLoaded) {
        // Must be set before main->close() runs, and is taken back only when the main window
        // refuses to close.
        UpdateShared::NotImdQuit = true;
        if (Window_main* main = Window_main::existing(); main && !main->close()) {
            UpdateShared::NotImdQuit = false;
            return; // the main window said why it cannot close
        }
        // The run was asked to end meanwhile (a signal, the end of the session): nothing is
        // installed, and the next start offers the update again.
        if (UnattendedEnd::active()) {
            close();
            return;
        }
        App::Mu.reset(); // the new copy takes the single-instance lock while this one ends
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* calendar = qobject_cast<Window_calendar*>(w); calendar && calendar->isVisible())
                calendar->close();
        // Windows are told apart by title here, so this one stays open for the status texts and
        // the messages that follow.
        for (const QPointer<QWidget> w : QApplication::topLevelWidgets())
            if (w && w->isVisible() && w->windowTitle() != kTitle)
                w->close();
    }

    // The event loop keeps running during the installation, so a second press could otherwise
    // start a second one.
    PbnInstall->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    status(QStringLiteral("Copying files..."));
    // On a thread of its own, so that the event loop hears of an end of the run meanwhile.
    UpdatePackage::Outcome outcome;
    Installing = true;
    // The work fills `outcome` by reference and the lines below read it, so this call must not
    // return before the work is done.
    BusyWork::runTicking([&] { outcome = UpdatePackage::Install(DownloadFile, installFolder); }, {});
    Installing = false;
    // The log is written for a failed installation as well, before the outcome is looked at.
    const QString support = GlobalFunctions::SupportFolder();
    if (QFileInfo(support).isDir())
        KestrinShared::WriteAllText(support + QStringLiteral("/UpdateLog.txt"), outcome.log);
    if (outcome.installed) {
        if (outcome.started)
            status(QStringLiteral("Relaunching..."));
    } else {
        const QString old =
            outcome.oldInPlace
                ? QStringLiteral("Your installed copy of Merrowin was left as it was.")
                : QStringLiteral("Your installed copy of Merrowin could not be put back; it is kept in ") +
                      outcome.keptAt + QLatin1Char('.');
        // Override cursors form a stack: the wait cursor is lifted for the message and pushed
        // again, so that the one restore after close() still has its pair.
        QApplication::restoreOverrideCursor();
        Dialogs::message(QStringLiteral("Failed to install the new version. Please try to install it manually from "
                                        "the downloaded package: ") +
                             DownloadFile,
                         outcome.problem + QStringLiteral("\n\n") + old, nullptr, Dialogs::Icon::Stop);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // With WA_DeleteOnClose the object is deleted later, from the event loop, so the rest of this
    // function may still run. The quit is queued for the same reason, to let the close finish
    // first.
    close();
    QApplication::restoreOverrideCursor();
    // The main window has closed for the installation: this window was the last one.
    if (App::instance() && !App::MainWindowLoaded)
        QTimer::singleShot(0, App::instance(), [] { App::QuitEventLoop(); });
}

void Window_install::closeEvent(QCloseEvent* event)
{
    event->accept();
}

void Window_install::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
}

void Window_install::Event_Activate()
{
    ActiveWindowTracking::activated(this);
}

void Window_install::Event_Deactivate()
{
    ActiveWindowTracking::deactivated(this);
}
