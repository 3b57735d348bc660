#include "app/App.h"

#include "app/MenuBar_main.h"
#include "app/Pictures.h"
#include "app/QuitWhenShown.h"
#include "app/ShowMainWindow.h"
#include "app/Window_about.h"
#include "app/Window_main.h"
#include "app/Window_splash.h"
#include "charts/ChartsShared.h"
#include "controls/ActiveWindowTracking.h"
#include "controls/GradientButton.h"
#include "controls/RectRoundButton.h"
#include "controls/SubToolbar.h"
#include "platform/Dialogs.h"
#include "preferences/AgentModule.h"
#include "preferences/UpdateShared.h"
#include "preferences/Window_update.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

const QString App::WebsiteAddress = QStringLiteral("https://www.merrowin.example/");
const QString App::FeedbackMailAddress = QStringLiteral("feedback@merrowin.example");

bool App::ActiveChangeException = false;
QPointer<QWidget> App::ActivedNoSheetWindow;
int App::FrontWindow = 0;
bool App::IsActive = false;
bool App::IsQuiting = false;
bool App::MainWindowLoaded = false;
std::unique_ptr<QLockFile> App::Mu;
std::unique_ptr<QLockFile> App::MuAgent;
bool App::NotChangeFrontWindow = false;
bool App::PopupChartsOpened = false;
bool App::SyncWindowOpened = false;

std::function<int()> App::RandomDraw = [] { return int(QRandomGenerator::global()->bounded(10)); };
std::function<bool(const QUrl&)> App::OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
std::function<void(const QString&)> App::StepObserver;

namespace {
// The chart-file set this version of the program carries.
constexpr qint64 kChartFilesVersion = ChartsShared::ComponentSetVersion;

std::unique_ptr<QTemporaryDir>& privateTemp()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

App::App(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Merrowin"));
    setOrganizationName(QStringLiteral("Merrowin"));
    setApplicationVersion(QStringLiteral(MERROWIN_VERSION));
    ActiveWindowTracking::install();
    connect(this, &QCoreApplication::aboutToQuit, this, [] { Event_Close(); });
}

App::~App()
{
    ActivedNoSheetWindow = nullptr;
    MuAgent.reset();
    Mu.reset();
}

App* App::instance()
{
    return qobject_cast<App*>(QCoreApplication::instance());
}

void App::step(const QString& name)
{
    if (StepObserver)
        StepObserver(name);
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
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/merrowin_help-XXXXXX"));
    return dir->isValid() ? dir->path() : QString();
}

bool App::Event_Open()
{
    step(QStringLiteral("TurnOnModule"));
    GlobalFunctions::TurnOnModule = qEnvironmentVariable("MERROWIN_MODULES") == QLatin1String("1");

    step(QStringLiteral("Mu"));
    auto lock = std::make_unique<QLockFile>(LockFolder() + QStringLiteral("/MerrowinLauncher"));
    lock->setStaleLockTime(0); // never given up while the holder lives
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            Dialogs::message(QStringLiteral("Merrowin is already running."));
        else if (QFileInfo(LockFolder()).isDir())
            Dialogs::message(QStringLiteral("Merrowin cannot write to its support folder:"),
                             QDir::toNativeSeparators(LockFolder()) +
                                 QStringLiteral("\n\nYour diary and settings cannot be saved until this folder can be "
                                                "written to. Make it writable and open Merrowin again."),
                             nullptr, Dialogs::Icon::Stop);
        // Otherwise the folder could not be made, and the user has been told so.
        return false;
    }
    Mu = std::move(lock);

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
    InstallAnyChart();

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
}

bool App::_EditSpecialCharacters_Action()
{
    // The system offers no special-characters palette to open (the "chrp" command): unhandled.
    return false;
}

bool App::_HelpAbout_Action()
{
    Window_about::instance()->show();
    Window_about::instance()->raise();
    return true;
}

bool App::_HelpCheckForUpdate_Action()
{
    if (!UpdateShared::GetNewVersionInfo(true)) {
        Dialogs::message(
            QStringLiteral("The server is not currently available or you aren't connected to the internet."));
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
    OpenUrl(QUrl::fromLocalFile(doc));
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
    const QString charts = GlobalFunctions::SupportFolder() + QStringLiteral("/Charts");
    const QString version = charts + QStringLiteral("/version");
    bool full = !QFileInfo(charts).isDir() || !QFileInfo::exists(version) || QFileInfo(version).isDir();
    if (!full) {
        QFile f(version);
        qint64 number = 0;
        if (f.open(QIODevice::ReadOnly)) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            qsizetype digits = 0;
            while (digits < line.size() && line.at(digits).isDigit())
                ++digits;
            number = line.left(digits).toLongLong();
        }
        full = number < kChartFilesVersion;
    }
    // The marker is written only after a whole update, so a failed one is tried again next start.
    const bool updated = full && ChartsShared::UpdateAnyCharts();
    if (!full)
        ChartsShared::CheckAnyChart();
    ChartsShared::ConfigureAnyChart();
    if (updated)
        KestrinShared::WriteAllText(version, QString::number(kChartFilesVersion));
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
