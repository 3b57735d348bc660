#include "app/App.h"

#include "agent/AgentControlFiles.h"
#include "app/DesktopIdentity.h"
#include "app/DesktopLoss.h"
#include "app/MenuBar_main.h"
#include "app/Pictures.h"
#include "app/ProgramStyle.h"
#include "app/QuitWhenShown.h"
#include "app/ShowMainWindow.h"
#include "app/StartupWarmup.h"
#include "app/Window_about.h"
#include "app/Window_main.h"
#include "app/Window_splash.h"
#include "charts/ChartsShared.h"
#include "controls/ActiveWindowTracking.h"
#include "controls/GradientButton.h"
#include "controls/RectRoundButton.h"
#include "controls/SubToolbar.h"
#include "database/DiaryFile.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "platform/Dialogs.h"
#include "platform/PrivateFiles.h"
#include "platform/ProgramLauncher.h"
#include "platform/ShellTools.h"
#include "platform/SysLog.h"
#include "platform/UnattendedEnd.h"
#include "platform/UpdatePackage.h"
#include "platform/WindowFit.h"
#include "preferences/AgentModule.h"
#include "preferences/UpdateShared.h"
#include "preferences/Window_install.h"
#include "preferences/Window_update.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"
#include "support/WorkingFiles.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <future>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

const QString App::WebsiteAddress = QStringLiteral("https://www.merrowin.example/");
const QString App::FeedbackMailAddress = QStringLiteral("feedback@merrowin.example");

int App::FrontWindow = 0;
bool App::IsQuiting = false;
std::unique_ptr<QLockFile> App::Mu;
std::unique_ptr<QLockFile> App::MuAgent;
std::unique_ptr<QLocalServer> App::RaiseServer;
bool App::NotChangeFrontWindow = false;
bool App::PopupChartsOpened = false;
bool App::SyncWindowOpened = false;

std::function<int()> App::RandomDraw = [] { return int(QRandomGenerator::global()->bounded(10)); };
std::function<bool(const QUrl&)> App::OpenUrl = [](const QUrl& url) {
    // Nothing is started into a session that is ending.
    if (UnattendedEnd::asked())
        return false;
    // A local file of a type the desktop names no program for is not handed over: xdg-open would
    // start, find nothing and say nothing.
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (url.isLocalFile() && !query.isEmpty()) {
        const QString type = QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name();
        const ShellTools::Result r =
            ShellTools::run(query, {QStringLiteral("query"), QStringLiteral("default"), type}, 5000);
        if (r.ok() && r.output.trimmed().isEmpty())
            return false;
    }
    // The desktop's opener is started as the program starts every other program, with none of the
    // program's files open in it (Qt's own start would leave it the web engine's sockets, and the
    // engine's helper processes would wait for the browser or viewer after the program has ended).
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty())
        return ProgramLauncher::open(opener, {QString::fromUtf8(url.toEncoded())});
    return QDesktopServices::openUrl(url);
};
std::function<void(const QString&)> App::StepObserver;

namespace {
std::unique_ptr<QTemporaryDir>& privateTemp()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

// The name the private folders of runs on this support folder start with: "merrowin_help-" and a
// mark of the support folder, so that a start tells its own earlier runs' folders from those of
// a copy that runs on another support folder and shares the temporary folder.
QString privateFolderStem()
{
    const QByteArray folder = QFile::encodeName(QDir::cleanPath(App::LockFolder()));
    return QStringLiteral("merrowin_help-") +
           QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(8));
}

// Removes the program's temporary files in the folder (not in its sub-folders): only regular
// files of this user named as PrivateFiles names them.
void removeTemporariesIn(const QString& folder)
{
    if (folder.isEmpty() || QFileInfo(folder).isSymLink())
        return;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!entry.isSymLink() && entry.isFile() && entry.ownerId() == ::geteuid() &&
            PrivateFiles::isOwnTemporary(entry.fileName()))
            QFile::remove(entry.absoluteFilePath());
    }
}

// Brings the program's front window forward: the modal one when there is one (the password
// prompt, a message), else the main window.
void raiseFrontWindow()
{
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = Window_main::existing();
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

// A copy started while this one runs connects to the socket: that alone asks for the window.
// Nothing is read from the connection.
void listenForRaise()
{
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is held: a socket left there is a killed run's.
    QLocalServer::removeServer(App::RaiseSocket());
    if (!server->listen(App::RaiseSocket()))
        return;
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [s = server.get()] {
        while (QLocalSocket* connection = s->nextPendingConnection()) {
            connection->disconnectFromServer();
            connection->deleteLater();
        }
        raiseFrontWindow();
    });
    App::RaiseServer = std::move(server);
}

// True when the running copy took the request.
bool askRunningCopyToRaise()
{
    QLocalSocket socket;
    socket.connectToServer(App::RaiseSocket());
    if (!socket.waitForConnected(2000))
        return false;
    socket.disconnectFromServer();
    return true;
}

// However the event loop fares, the run ends this long after a signal or the session's end asked
// it to: past the bound within the event loop (kEndsWithinMs below), with time for the main
// window's close to store the day.
constexpr int kLastResortMs = 10000;

// The write end of the pipe that carries a signal to the event loop.
int g_signalWrite = -1;

void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // Counted from the signal itself: the event loop that would begin the end may never come.
    UnattendedEnd::armLastResort();
    [[maybe_unused]] const ssize_t written = ::write(g_signalWrite, &byte, 1);
    errno = saved;
}
} // namespace

void App::PrepareWebEngine()
{
    // Only what must come before the application object, without loading the engine: its
    // libraries, and the OpenGL context its views share (WebViewPlugin), come with the first view.
    if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Written once the application object exists, so that the entry carries the program's name.
    qAddPreRoutine([] {
        SysLog::write(SysLog::LevelNotice,
                      QStringLiteral("Merrowin runs as root: the sandbox of its web views is turned off."));
    });
}

App::App(int& argc, char** argv) : QApplication(argc, argv)
{
    StartupWarmup::applicationReady();
    setApplicationName(QStringLiteral("Merrowin"));
    setOrganizationName(QStringLiteral("Merrowin"));
    setApplicationVersion(QStringLiteral(MERROWIN_VERSION));
    setStyle(new ProgramStyle);
    DesktopIdentity::apply();
    ActiveWindowTracking::install(&App::Event_Activate, &App::Event_Deactivate);
    WindowFit::install();
    DesktopLoss::install();
    connect(this, &QCoreApplication::aboutToQuit, this, [] { Event_Close(); });
    QuitOnSignals();
}

void App::QuitOnSignals()
{
    // The handler only writes a byte; the quit itself runs on the event loop, where it may save.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    g_signalWrite = ends[0];
    const int readEnd = ends[1];
    auto* notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [readEnd] {
        char bytes[16];
        while (::read(readEnd, bytes, sizeof bytes) > 0) {
        }
        // Whoever sent the signal (a logout, a shutdown, kill) waits for no answer.
        EndUnattended();
    });
    UnattendedEnd::prepareLastResort(kLastResortMs);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

namespace {
// Set while the program ends the event loop itself (QuitEventLoop): the Quit event that Qt then
// delivers, at once, is the program's own.
bool g_ownQuit = false;
} // namespace

void App::Quit()
{
    Window_main* main = Window_main::existing();
    if (main && !IsQuiting)
        main->close();
    else
        QuitEventLoop();
}

void App::QuitEventLoop()
{
    const QScopedValueRollback own(g_ownQuit, true);
    QCoreApplication::quit();
}

namespace {
// How deep the event loop's thread is in the delivery of events: 1 while an event is delivered
// from the event loop of main(), more while one is delivered from inside the handling of another
// (a nested event loop, a handler's turn of the loop).
int g_delivering = 0;
bool g_quitAtTopLevel = false;

// How long the unattended end waits for the event loop to come back to its top level.
constexpr int kEndsWithinMs = 5000;

// Runs the quit once nothing that has waited is below it: a handler that went on after its wait
// would find the windows gone. Meanwhile a drag in progress is cancelled and a window that still
// waits for an answer is closed.
void quitAtTopLevel()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (g_delivering > 1) {
            QDrag::cancel();
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            else if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            QTimer::singleShot(10, QCoreApplication::instance(), [] { quitAtTopLevel(); });
            return;
        }
        App::Quit();
    });
}

// A wait below that never ends (a nested loop that does not end with the unattended end) holds
// the quit no longer than this: the main window closes where the event loop is, storing what it
// can, and every event loop ends.
void endWithinBound()
{
    QTimer::singleShot(kEndsWithinMs, QCoreApplication::instance(), [] {
        SysLog::write(SysLog::LevelNotice,
                      QStringLiteral("*** Merrowin: something still waited %1 s after the program was asked to end; "
                                     "it ends without waiting any longer ***")
                          .arg(kEndsWithinMs / 1000));
        App::Quit();
        QCoreApplication::exit(0);
    });
}
} // namespace

void App::EndUnattended()
{
    UnattendedEnd::begin();
    if (std::exchange(g_quitAtTopLevel, true))
        return;
    endWithinBound();
    quitAtTopLevel();
}

bool App::notify(QObject* receiver, QEvent* e)
{
    if (QThread::currentThread() != thread())
        return QApplication::notify(receiver, e);
    const QScopedValueRollback depth(g_delivering, g_delivering + 1);
    return QApplication::notify(receiver, e);
}

bool App::event(QEvent* e)
{
    // The program quits the event loop itself only once its main window is closed and no update is
    // being installed. The platform's own Quit (the session manager's "die", delivered as the
    // window system's termination, a spontaneous event) is the end of the desktop session in any
    // state: with a close under way (its offer to upload on screen), as with a window or a box
    // that waits, it ends the run as a signal does. Handed to Qt instead, it would only try to
    // close the windows, which a box that waits for its answer refuses. A Quit that Qt posts
    // (its last window closed) ends the run by the same rule as before.
    if (e->type() == QEvent::Quit && !g_ownQuit &&
        (e->spontaneous() || (Window_main::existing() && !IsQuiting) || Window_install::Installing)) {
        EndUnattended();
        return true;
    }
    return QApplication::event(e);
}

App::~App()
{
    StartupWarmup::finish();
    ActivedNoSheetWindow = nullptr;
    MuAgent.reset();
    RaiseServer.reset();
    Mu.reset();
}

App* App::instance()
{
    return qobject_cast<App*>(QCoreApplication::instance());
}

namespace {
// What LockAhead did, for Event_Open: the launcher's lock it took (the diary's check then begun,
// earlier runs' leftovers removed), and the messages it could not show before the application
// existed.
struct TakenAhead
{
    std::unique_ptr<QLockFile> lock;
    QStringList messages;
};

// LockAhead's work, done on a thread of its own while the application object is made.
std::future<TakenAhead>& takingAhead()
{
    static std::future<TakenAhead> taking;
    return taking;
}

// For the tests of the start's threads, with MERROWIN_HOLD_AHEAD=1: the work taken ahead is done
// before the application object is made, and its thread lives on until the start takes the
// result, so that a thread of the start that has used Qt's classes surely overlaps the making.
struct HeldAhead
{
    bool on = false;
    std::promise<void> done;
    std::promise<void> taken;
};

HeldAhead& heldAhead()
{
    static HeldAhead held;
    return held;
}

std::unique_ptr<QLockFile> launcherLock()
{
    auto lock = std::make_unique<QLockFile>(App::LockFolder() + QStringLiteral("/MerrowinLauncher"));
    lock->setStaleLockTime(0); // never given up while the holder lives
    return lock;
}

// What only the copy that holds the launcher's lock may do, once it holds it. The diary file is
// checked (the whole file, once) while the start goes on; the database takes the result before
// it reads or writes anything.
void beginUnderLock()
{
    DiaryFile::InspectAhead(GlobalFunctions::DatabaseFilePath());
    App::RemoveStaleFiles();
}
} // namespace

void App::LockAhead()
{
    // Only in a support folder that is there: making one, and telling the user when it cannot be
    // made, wait for the application.
    if (!QFileInfo(AgentControlFiles::SupportFolder()).isDir())
        return;
    // The lock file names the program that holds it, which tells a live holder from a reused id.
    QCoreApplication::setApplicationName(QStringLiteral("Merrowin"));
    HeldAhead& hold = heldAhead();
    hold.on = qEnvironmentVariableIntValue("MERROWIN_HOLD_AHEAD") == 1;
    // Nothing of this run writes before Event_Open, which waits for this thread.
    takingAhead() = std::async(std::launch::async, [on = hold.on] {
        Dialogs::Collector held;
        TakenAhead taken;
        auto lock = launcherLock();
        if (lock->tryLock(0)) {
            beginUnderLock();
            taken.lock = std::move(lock);
        }
        taken.messages = held.takeTexts();
        if (on) {
            heldAhead().done.set_value();
            heldAhead().taken.get_future().wait();
        }
        return taken;
    });
    if (hold.on)
        hold.done.get_future().wait();
}

void App::step(const QString& name)
{
    if (StepObserver)
        StepObserver(name);
}

QString App::RaiseSocket()
{
    return LockFolder() + QStringLiteral("/MerrowinRaise");
}

QString App::LockFolder()
{
    // Beside the diary: a lock in a folder that changes with the environment (the runtime
    // folder) would let a second copy started without it open the same diary.
    return GlobalFunctions::SupportFolder();
}

QString App::PrivateTempFolder()
{
    auto& dir = privateTemp();
    if (!dir || !dir->isValid() || !QFileInfo(dir->path()).isDir())
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + privateFolderStem() +
                                              QStringLiteral(".XXXXXX"));
    return dir->isValid() ? dir->path() : QString();
}

void App::RemoveStaleFiles()
{
    // The temporary files of every writer, in the program's folders: the support folder and its
    // sub-folders, the diary's and the backup's folders, and the folders of the user's that a
    // killed run was writing into.
    const QString support = GlobalFunctions::SupportFolder();
    QStringList folders = {support, GlobalFunctions::DatabaseFolder(),
                           GlobalFunctions::BackupFolder(GlobalFunctions::GetBackPath())};
    for (const QFileInfo& sub : QDir(support).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (!sub.isSymLink())
            folders << sub.absoluteFilePath();
    folders += WorkingFiles::NotedFolders();
    const QStringList notedFiles = WorkingFiles::NotedFiles();
    for (QString& folder : folders)
        folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    folders.removeDuplicates();
    for (const QString& folder : folders)
        removeTemporariesIn(folder);
    QFile::remove(WorkingFiles::NotesFile());
    // The working files of fixed names.
    for (const QString& file : WorkingFiles::FixedFiles(notedFiles)) {
        const QFileInfo entry(file);
        if (!entry.isSymLink() && entry.isFile() && entry.ownerId() == ::geteuid())
            QFile::remove(file);
    }

    // What an installation of an update was unpacking beside this program's install when its run
    // was killed. The application object may not be made yet: the program is found by its process.
    UpdatePackage::RemoveLeftStaging(UpdatePackage::InstallFolderOf(QStringLiteral("/proc/self/exe")));

    // The private folders of earlier runs on this support folder (this run's own excepted).
    const QString stem = privateFolderStem();
    const QString own = privateTemp() ? QFileInfo(privateTemp()->path()).absoluteFilePath() : QString();
    // Named by hand, not by a name filter: QDir compiles a filter into a regular expression.
    for (QDirIterator it(QDir::tempPath(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot); it.hasNext();) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        if (!PrivateFiles::isTemporaryName(entry.fileName(), stem) || entry.isSymLink() ||
            entry.ownerId() != ::geteuid() || entry.absoluteFilePath() == own)
            continue;
        QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

bool App::Event_Open()
{
    step(QStringLiteral("TurnOnModule"));
    GlobalFunctions::TurnOnModule = qEnvironmentVariable("MERROWIN_MODULES") == QLatin1String("1");

    step(QStringLiteral("Mu"));
    if (std::exchange(heldAhead().on, false))
        heldAhead().taken.set_value();
    TakenAhead ahead = takingAhead().valid() ? takingAhead().get() : TakenAhead{};
    const bool lockedAhead = ahead.lock != nullptr;
    Dialogs::showKept(ahead.messages, Dialogs::Icon::Stop);
    std::unique_ptr<QLockFile> lock = lockedAhead ? std::move(ahead.lock) : launcherLock();
    if (!lockedAhead && !lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError) {
            // The running copy brings its window forward; only one that cannot be asked is told of.
            if (!askRunningCopyToRaise())
                Dialogs::message(QStringLiteral("Merrowin is already running."));
        } else if (QFileInfo(LockFolder()).isDir()) {
            // The lock file names no reason when its writing failed: a small write tells a full
            // disk from a folder that cannot be written to.
            const int code =
                lock->error() == QLockFile::PermissionError ? EACCES : PrivateFiles::WriteError(LockFolder());
            if (code == ENOSPC || code == EDQUOT)
                Dialogs::message(QStringLiteral("The disk that holds Merrowin's support folder is full:"),
                                 QDir::toNativeSeparators(LockFolder()) +
                                     QStringLiteral("\n\nYour diary and settings cannot be saved until there is free "
                                                    "space on this disk. Free some space and open Merrowin again."),
                                 nullptr, Dialogs::Icon::Stop);
            else
                Dialogs::message(QStringLiteral("Merrowin cannot write to its support folder:"),
                                 QDir::toNativeSeparators(LockFolder()) +
                                     QStringLiteral("\n\nYour diary and settings cannot be saved until this folder can "
                                                    "be written to. Make it writable and open Merrowin again."),
                                 nullptr, Dialogs::Icon::Stop);
        }
        // Otherwise the folder could not be made, and the user has been told so.
        return false;
    }
    Mu = std::move(lock);
    if (!lockedAhead)
        beginUnderLock();
    listenForRaise();

    // The program ends when its main window has closed (see Window_main), not when a
    // message box shown before it happens to be the last window.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    step(QStringLiteral("RecordTimePath"));
    AgentModule::RecordTimePath();

    if (!GlobalFunctions::TurnOnModule) {
        MenuBar_main::instance()->item(QStringLiteral("ViewSeparator1"))->setVisible(false);
        MenuBar_main::instance()->item(QStringLiteral("ViewCustom"))->setVisible(false);
    }

    // The small buttons of the charts window carry their transparency in the picture files.
    Pictures::get(QStringLiteral("smallprint"));
    Pictures::get(QStringLiteral("smallexppdf"));

    step(QStringLiteral("LoadColors"));
    LoadColors();

    ChartsShared::FirstTimeShowCharts = true;

    step(QStringLiteral("InstallFiles"));
    InstallFiles();

    step(QStringLiteral("CheckResources"));
    const QDir resources(KestrinShared::GetResourceFolder());
    if (!QFileInfo(resources.filePath(QStringLiteral("Charts"))).isDir() ||
        !QFileInfo(resources.filePath(QStringLiteral("merrowin_help"))).isDir())
        Dialogs::message(QStringLiteral("Charts Or Help Folder Lost!"));

    step(QStringLiteral("LaunchAgent"));
    AgentModule::LaunchAgent();

    step(QStringLiteral("InstallAnyChart"));
    InstallAnyChartAhead();

    // A timed start-up goes straight to the main window.
    const int draw = QuitWhenShown::requested() ? 0 : RandomDraw();
    if (draw == 5) {
        step(QStringLiteral("Splash"));
        Window_splash::instance()->show();
        return true;
    }
    step(QStringLiteral("ShowMainWindow"));
    // False: the diary was not opened (password refused, or the user chose to quit).
    return GlobalFunctions::ShowMainWindow();
}

void App::Event_Activate()
{
    IsActive = true;
    if (MainWindowLoaded)
        if (auto* w = Window_main::existing(); w && w->SubBar)
            w->SubBar->update();
    // Window reordering is only needed on systems that do not keep the order themselves.
}

void App::Event_Deactivate()
{
    IsActive = false;
    if (MainWindowLoaded)
        if (auto* w = Window_main::existing(); w && w->SubBar)
            w->SubBar->update();
}

void App::Event_Close()
{
    auto& dir = privateTemp();
    if (dir) {
        dir->remove();
        dir.reset();
    }
}

void App::Event_EnableMenuItems()
{
    MenuBar_main::instance()->item(QStringLiteral("HelpCheckForUpdate"))->setEnabled(!UpdateShared::IsDownloadNew);
    MenuBar_main::instance()->item(QStringLiteral("EditSpecialCharacters"))->setEnabled(!CharacterPalette().isEmpty());
}

QString App::CharacterPalette()
{
    for (const char* program : {"gnome-characters", "gucharmap", "kcharselect"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(program));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

bool App::_EditSpecialCharacters_Action()
{
    const QString palette = CharacterPalette();
    return !palette.isEmpty() && ProgramLauncher::open(palette);
}

bool App::_HelpAbout_Action()
{
    Window_about::instance()->show();
    Window_about::instance()->raise();
    return true;
}

bool App::_HelpCheckForUpdate_Action()
{
    // A close of the program while the check waits (for the start's own check, or for the server)
    // ends the wait: the user who closed the program is told nothing more of it.
    const bool quittingBefore = IsQuiting;
    const auto closedMeanwhile = [quittingBefore] { return (IsQuiting && !quittingBefore) || UnattendedEnd::asked(); };
    const UpdateShared::CheckUnit unit; // never interleaved with the start-up's automatic check
    if (!unit.held())
        return true;
    const bool fetched = UpdateShared::GetNewVersionInfo(true);
    if (closedMeanwhile())
        return true;
    if (!fetched) {
        Dialogs::message(
            UpdateShared::LastListUnusable
                ? QStringLiteral("The update information from the server could not be used.")
                : QStringLiteral("The server is not currently available or you aren't connected to the internet."),
            UpdateShared::LastProblem);
        return true;
    }
    UpdateShared::SaveLastCheckedTime();
    const QString shortVersion = App::ShortVersion();
    if (!UpdateShared::IsNewBuild()) {
        Dialogs::message(QStringLiteral("You already have the latest version (") + shortVersion + QStringLiteral(")."));
        return true;
    }
    auto* w = Window_update::instance();
    w->SttNewInfo->setText(QStringLiteral("Merrowin ") + UpdateShared::LastVersion +
                           QStringLiteral(" is a free update (you currently have ") + shortVersion +
                           QStringLiteral(")."));
    w->EdfDesc->setPlainText(UpdateShared::NewVersionDesc);
    w->show();
    return true;
}

bool App::_HelpMerrowinHelp_Action()
{
    ShowFullHelp();
    return true;
}

bool App::_HelpSendFeedback_Action()
{
    OpenUrl(QUrl(WebsiteAddress).resolved(QUrl(QStringLiteral("contact-us.html"))));
    return true;
}

bool App::_HelpVisitWebsite_Action()
{
    OpenUrl(QUrl(WebsiteAddress));
    return true;
}

bool App::_HelpEmailDeveloper_Action()
{
    OpenUrl(
        QUrl(QStringLiteral("mailto:") + FeedbackMailAddress + QStringLiteral("?subject=Merrowin Software Feedback")));
    return true;
}

void App::ShowFullHelp()
{
    const QString doc = KestrinShared::GetResourceFolder() + QStringLiteral("/merrowin_help/help_osx.pdf");
    if (!QFileInfo(doc).isFile()) {
        Dialogs::message(QStringLiteral("Help file couldn't be found. Please install the app again."));
        return;
    }
    OpenPdf(doc);
}

bool App::OpenPdf(const QString& file)
{
    // A program that ends with nobody there opens nothing, and has nothing to tell.
    if (UnattendedEnd::asked())
        return false;
    if (OpenUrl(QUrl::fromLocalFile(file)))
        return true;
    Dialogs::message(QStringLiteral("No program to open PDF files is set up on this computer."),
                     QStringLiteral("The file is here:\n") + QDir::toNativeSeparators(file) +
                         QStringLiteral("\n\nInstall a PDF viewer, or open the file with one you have."),
                     nullptr, Dialogs::Icon::Note);
    return false;
}

QString App::ShortVersion()
{
    return QStringLiteral(MERROWIN_VERSION);
}

QVariant App::IIF(bool condition, const QVariant& whenTrue, const QVariant& whenFalse)
{
    return condition ? whenTrue : whenFalse;
}

void App::InstallAnyChart()
{
    ChartsShared::Finish(ChartsShared::InstallSet(ChartsShared::CurrentPlaces()));
    ChartsShared::ConfigureAnyChart();
}

void App::InstallAnyChartAhead()
{
    // The files are looked at and copied beside the start-up; what is to be told or marked comes
    // back to the event loop's thread. The charts wait for it before they read the files.
    ChartsShared::InstallSetAhead([](const ChartsShared::InstallOutcome& outcome) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [outcome] { ChartsShared::Finish(outcome); }, Qt::QueuedConnection);
    });
    ChartsShared::ConfigureAnyChart();
}

void App::InstallFiles()
{
    // The resources folder is assembled by the build beside the program; nothing to do here.
}

void App::LoadColors()
{
    GlobalFunctions::LoadMacColors();
    RectRoundButton::LoadColors();
    GradientButton::LoadColors();
}
