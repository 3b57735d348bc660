/*
 * Leads the user from introduction through login and choice of direction to the transfer, a chain
 * of posts in which one reply starts the next request. PostParams holds the request in flight;
 * replies, errors and progress are matched to it by function name. A download fills a working copy
 * and replaces the diary after the last reply, while an upload sends one document per request and
 * ends with start_updating. Readers, boxes and worker waits can run the event loop, so self,
 * m_open and ForceClose are tested after them before more is sent.
 */
#include "online/Window_sync.h"

#include "app/App.h"
#include "app/Window_main.h"
#include "controls/ActiveWindowTracking.h"
#include "database/DBShared.h"
#include "database/DiaryRestore.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerPlanData.h"
#include "database/MerSettings.h"
#include "database/SqlHelpers.h"
#include "online/DataReader.h"
#include "online/DefineReader.h"
#include "online/GoalsReader.h"
#include "online/HeaderBand.h"
#include "online/HttpAPICaller.h"
#include "online/ItemReader.h"
#include "online/LoginReplyReader.h"
#include "online/PlanReader.h"
#include "online/SettingReader.h"
#include "online/SyncBackupFolder.h"
#include "online/SyncDone.h"
#include "online/SyncExecution.h"
#include "online/SyncLogin.h"
#include "online/SyncOption.h"
#include "online/SyncShared.h"
#include "online/SyncWelcome.h"
#include "online/TemplateReader.h"
#include "online/UploadReplyReader.h"
#include "online/Window_research.h"
#include "platform/Clock.h"
#include "platform/CurlLibrary.h"
#include "platform/Dialogs.h"
#include "platform/NetworkAvailability.h"
#include "platform/SqlDatabase.h"
#include "platform/UnattendedEnd.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

QPointer<Window_sync> Window_sync::s_open;
// Milliseconds that HandleError() waits before it repeats a failed request.
int Window_sync::RetryPauseMs = 1500;

namespace {

const QString kUploadFunction = QStringLiteral("upload_synch_data");
const QString kStartUpdating = QStringLiteral("start_updating");

// The download chain: each call, the bar's value once its reply is stored, and the next call.
struct DownloadStep
{
    const char* function;
    int progress;
    const char* next;
};
// The order of the calls comes from the next field, and a null there means that the diary can be
// replaced. Each progress value is where the following call's stretch in kDownloadStretches
// begins: download_define ends at 1000 and download_item starts there. The two tables have to be
// changed together.
constexpr DownloadStep kDownloadChain[] = {{"download_plan", 100, "download_setting"},
                                           {"download_setting", 200, "download_goals"},
                                           {"download_goals", 300, "download_template"},
                                           {"download_template", 400, "download_define"},
                                           {"download_define", 1000, "download_item"},
                                           {"download_item", 1600, "download_data"},
                                           {"download_data", 2200, nullptr}};

// The upload chain by document: the bar's value once the service took it, and the next document
// (-1: "start_updating").
struct UploadStep
{
    // The document's number as uploadDocument() takes it, sent along as the request's "type".
    int type;
    int progress;
    int next;
};
// Followed through next, this gives plan (4), settings (5), goals (2), saved searches (6), define
// (1), item (3) and data (0), and then the closing call. A retry repeats the current document and
// does not go back to the first.
constexpr UploadStep kUploadChain[] = {{4, 100, 5},  {5, 200, 2},  {2, 300, 6},  {6, 400, 1},
                                       {1, 1000, 3}, {3, 1600, 0}, {0, 2100, -1}};

// The stretches of the bar while a reply arrives (and, for the larger calls, while its records
// are stored), and the status they show.
struct Stretch
{
    const char* function;
    const char* status; // nullptr: the status line keeps its text
    int start;
    int width;
    int storingStart; // -1: storing moves the bar as receiving does
    int storingWidth;
};
// The larger calls split their share of the bar. For download_define, receiving covers 400 to 650
// and storing 650 to 1000; without a second stretch, storing runs over the receiving range again.
constexpr Stretch kDownloadStretches[] = {
    {"download_plan", "Downloading plan data...", 0, 50, -1, 0},
    {"download_setting", "Downloading options...", 100, 50, -1, 0},
    {"download_goals", "Downloading goals...", 200, 50, -1, 0},
    {"download_template", "Downloading saved searches...", 300, 50, -1, 0},
    {"download_define", "Downloading main entries and notes...", 400, 250, 650, 350},
    {"download_item", nullptr, 1000, 250, 1250, 350},
    {"download_data", nullptr, 1600, 250, 1850, 350}};

struct UploadStretch
{
    int type;
    const char* status;
    int start;
    int width;
};
constexpr UploadStretch kUploadStretches[] = {{4, "Uploading data of plan...", 0, 50},
                                              {5, "Uploading options...", 100, 50},
                                              {2, "Uploading goals...", 200, 50},
                                              {6, "Uploading saved searches...", 300, 50},
                                              {1, "Uploading main entries and notes...", 400, 600},
                                              {3, "Uploading main entries and notes...", 1000, 600},
                                              {0, "Uploading main entries and notes...", 1600, 500}};

// Maps a count to its place in a stretch: 50 of 100 in the stretch that starts at 400 and is 250
// wide gives 525. The division is done in double, as whole numbers would give 0 until the end. An
// unknown or zero total gives the start.
int stretchValue(int start, int width, qint64 done, qint64 total)
{
    return start + (total <= 0 ? 0 : int(double(done) / double(total) * width));
}

QString connectionMessage(int code)
{
    // clang-format off
    return QStringLiteral("The connection to the server is not currently active. Please wait a short while and try again. (Error ") + QString::number(code) + QLatin1Char(')');
    // clang-format on
}

// Runs `work` on a thread of its own while the event loop goes on, so that the window redraws
// and sees a Cancel meanwhile; returns what the work returns.
template <typename Work> auto offEventLoop(Work work) -> decltype(work())
{
    // The thread writes to result and uses work by reference, so both must outlive it; the wait()
    // below guarantees that before this function returns.
    decltype(work()) result{};
    QEventLoop loop;
    const std::unique_ptr<QThread> thread(QThread::create([&result, &work] { result = work(); }));
    // The queued connection matters when the work ends before the loop starts. A direct quit()
    // would then be lost and exec() would not return; the queued one waits until the loop runs and
    // ends it.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    // At an unattended end the work is waited for without the event loop.
    if (UnattendedEnd::endsLoop(loop))
        loop.exec();
    if (UnattendedEnd::active())
        thread->requestInterruption();
    // Needed even after the loop: the loop may not have run at all, and result may be read only
    // once the thread has ended.
    thread->wait();
    return result;
}

// Null while there is no database or it has no settings object, so callers have to test the
// result.
MerSettings* settings()
{
    return GlobalFunctions::db ? GlobalFunctions::db->Setting.get() : nullptr;
}

// Changes the settings and stores them, as MerDatabase::ChangeSettings does.
bool changeSettings(const QString& notSaved, const std::function<bool(MerSettings&)>& change)
{
    MerDatabase* db = GlobalFunctions::db.get();
    return db && db->ChangeSettings(notSaved, change);
}

} // namespace

Window_sync::Window_sync(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Online Sync"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(524, 360);

    const HeaderBand band = HeaderBand::Make(this, QStringLiteral("Introduction"));
    Rectangle1 = band.Rectangle1;
    SttTitle = band.SttTitle;
    Canvas1 = band.Canvas1;
    Separator1 = band.Separator1;

    BtnResearch = new QPushButton(QStringLiteral("Research..."), this);
    BtnResearch->setGeometry(18, 321, 90, 20);
    BtnResearch->hide();
    BtnBack = new QPushButton(QStringLiteral("Go Back"), this);
    BtnBack->setGeometry(220, 321, 90, 20);
    BtnNext = new QPushButton(QStringLiteral("Continue"), this);
    BtnNext->setGeometry(318, 321, 90, 20);
    BtnNext->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setGeometry(416, 321, 90, 20);
    // Without this a focused button would take over Return from BtnNext, since push buttons in a
    // dialog are auto-default on their own.
    for (QPushButton* b : {BtnResearch, BtnBack, BtnCancel})
        b->setAutoDefault(false);

    HttpAPICaller = new ::HttpAPICaller(this);
    connect(BtnBack, &QPushButton::clicked, this, &Window_sync::BtnBack_Action);
    connect(BtnNext, &QPushButton::clicked, this, &Window_sync::BtnNext_Action);
    connect(BtnCancel, &QPushButton::clicked, this, &Window_sync::BtnCancel_Action);
    connect(BtnResearch, &QPushButton::clicked, this, &Window_sync::BtnResearch_Action);
    connect(HttpAPICaller, &::HttpAPICaller::PageReceived, this, &Window_sync::HttpAPICaller_PageReceived);
    connect(HttpAPICaller, &::HttpAPICaller::Error, this, &Window_sync::HttpAPICaller_Error);
    connect(HttpAPICaller, &::HttpAPICaller::ReceiveProgress, this, &Window_sync::HttpAPICaller_ReceiveProgress);
    connect(HttpAPICaller, &::HttpAPICaller::SendProgress, this, &Window_sync::HttpAPICaller_SendProgress);
    connect(HttpAPICaller, &::HttpAPICaller::ProxyAuthenticationRequired, this,
            &Window_sync::HttpAPICaller_ProxyAuthenticationRequired);

    // Comes last because it opens the first page, which changes the buttons and the title created
    // above.
    Event_Open();
}

Window_sync::~Window_sync()
{
    // Covers a window destroyed without a close event. Event_Close() clears m_open, so the cleanup
    // does not run a second time after a normal close.
    if (m_open)
        Event_Close();
}

void Window_sync::ShowModal(QWidget* parent)
{
    // The wizard shows and stores the account of the settings: those a restore could not read
    // are read again first, never shown from the diary that was replaced.
    if (MerDatabase* db = GlobalFunctions::db.get();
        db && db->Setting && !db->EnsureRead(db->Setting.get(), QStringLiteral("Online Sync could not be opened")))
        return;
    Dialogs::execWindow<Window_sync>(QStringLiteral("Window_sync"), QStringLiteral("Online Sync"), parent);
}

void Window_sync::CloseOpen()
{
    // Goes through closeEvent(), so a running sync can still ask the user or refuse to close.
    if (s_open)
        s_open->close();
}

// ---- Opening, closing, activation -----------------------------------------------------------

void Window_sync::Event_Open()
{
    App::SyncWindowOpened = true;
    m_open = true;
    s_open = this;
    PostParams = APIRequest();
    SyncDB = std::make_unique<SqlDatabase>();
    // The requested direction is taken over and reset at once, so it applies to this opening and
    // the next one starts with the options page again. 0 lets the user choose, 1 downloads and
    // other values upload.
    AutoSelect = SyncShared::AutoSelectMode;
    SyncShared::AutoSelectMode = 0;
    if (QFileInfo::exists(SyncWelcome::SkipIntroFile()))
        GoLogin();
    else
        GoWelcome();
}

void Window_sync::reject()
{
    // Escape reaches a dialog as reject(). Sending it through close() puts it under the same rules
    // as the close box, including the question during a sync.
    close();
}

void Window_sync::closeEvent(QCloseEvent* event)
{
    if (!m_open) {
        event->accept();
        return;
    }
    // The diary's replacement is not broken off half-way; a document being made is finished first.
    if (m_making)
        m_closeRequested = true;
    // The order avoids a pointless question: while the diary is being replaced or a document is
    // being made, the close is refused without asking. A close refused for a document is
    // remembered in m_closeRequested, and ExecUploadAPI() takes it up when the document is done.
    if (m_replacing || m_making || AskToCancel()) {
        event->ignore();
        return;
    }
    Event_Close();
    event->accept();
    // The base class is named on purpose: this class's own reject() calls close() and would lead
    // straight back here.
    QDialog::reject();
}

bool Window_sync::AskToCancel()
{
    // The result means "stay open". The question belongs to the running sync, step 3; on other
    // pages, and once ForceClose is set, the window closes without it.
    if (WizStep != 3 || ForceClose)
        return false;
    const bool stop =
        GlobalFunctions::ShowMsgYesNoDialog(QStringLiteral("Do you want to stop synchronizing your data?"),
                                            QStringLiteral("If you cancel your data will be unchanged."), windowTitle(),
                                            this, QStringLiteral("Cancel"), QStringLiteral("Continue"), true);
    // The sync may have ended while the question was up.
    if (!m_open)
        return false;
    // Besides allowing the close, this makes the readers' stopRequested hook and the checks after
    // each reply end the chain.
    if (stop)
        ForceClose = true;
    return !stop;
}

void Window_sync::Event_Close()
{
    // Cleared first, so that events of the connection arriving during the cleanup find the window
    // closed and return at once.
    m_open = false;
    if (s_open == this)
        s_open.clear();
    // Nothing more is sent or read once the window is closed.
    HttpAPICaller->Abort();
    if (SE)
        SE->TimerAdjust->stop();
    if (SyncDB) {
        // The name is read before Close() and the file removed after it, because Windows does not
        // delete a file that is open in the usual way. The name is empty if no download was
        // started, and then there is nothing to remove.
        const QString file = SyncDB->DatabaseFile();
        SyncDB->Close();
        if (!file.isEmpty() && QFileInfo(file).isFile()) {
            QFile::remove(file);
            QFile::remove(file + QStringLiteral("-journal"));
        }
    }
    // Clears the stored password digest unless the user asked to keep it. The function passed in
    // returns false when it has changed nothing.
    changeSettings(QStringLiteral("Your password was not removed from your diary"), [](MerSettings& s) {
        if (s.SavePassword)
            return false;
        s.WebPassword.clear();
        return true;
    });
    App::SyncWindowOpened = false;
}

void Window_sync::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
}

void Window_sync::Event_Activate()
{
    // Opened for an advised download, the wizard has the whole main window drawn again.
    if (AutoSelect == 1 && App::MainWindowLoaded) {
        App::ActivedNoSheetWindow = this;
        if (Window_main* main = Window_main::existing())
            main->repaint();
        return;
    }
    ActiveWindowTracking::activated(this);
}

void Window_sync::Event_Deactivate()
{
    ActiveWindowTracking::deactivated(this);
}

// ---- Pages ------------------------------------------------------------------------------------

void Window_sync::GoWelcome()
{
    if (SL)
        SL->hide();
    // Pages are created on first use, owned by the window, and afterwards hidden and shown again,
    // so their entries survive moving back and forth.
    if (!SW) {
        SW = new SyncWelcome(this);
        SW->move(20, 60);
    }
    SW->ChkSkip->setChecked(QFileInfo::exists(SyncWelcome::SkipIntroFile()));
    SW->show();
    BtnBack->hide();
    BtnNext->setText(QStringLiteral("Continue"));
    BtnNext->show();
    SttTitle->setText(QStringLiteral("Introduction"));
    WizStep = 0;
}

void Window_sync::GoLogin()
{
    if (SW)
        SW->hide();
    if (SO)
        SO->hide();
    if (SL) {
        SL->SttErrorMac->hide();
    } else {
        SL = new SyncLogin(this);
        SL->move(20, 60);
    }
    SL->show();
    // The account of settings a restore could not read is read again first: the page never shows
    // that of the diary it replaced.
    MerDatabase* db = GlobalFunctions::db.get();
    // The account is filled in only while the name field is empty. Coming back from the options
    // page therefore keeps what the user typed.
    if (SL->EdfName->text().isEmpty() &&
        (!db || !db->Setting || db->EnsureRead(db->Setting.get(), QStringLiteral("Your account could not be shown")))) {
        if (const MerSettings* s = settings()) {
            SL->ChkPass->setChecked(s->SavePassword);
            SL->ChkSecure->setChecked(true);
            SL->EdfName->setText(s->WebUserName);
        }
        ShowPassword();
    }
    SL->EdfName->setFocus();
    BtnBack->setText(QStringLiteral("Go Back"));
    BtnBack->show();
    BtnNext->setText(QStringLiteral("Login"));
    SttTitle->setText(QStringLiteral("Login"));
    WizStep = 1;
}

void Window_sync::GoOption()
{
    for (QWidget* page : {static_cast<QWidget*>(SW), static_cast<QWidget*>(SL), static_cast<QWidget*>(SE)})
        if (page)
            page->hide();
    if (!SO) {
        SO = new SyncOption(this);
        SO->move(20, 60);
    }
    // The preselection comes from AutoSelectMode(), which compares the server's data with the
    // local data after the login.
    SO->Select(SelectWhich);
    SO->show();
    BtnBack->show();
    BtnBack->setEnabled(true);
    BtnNext->setText(QStringLiteral("Continue"));
    SttTitle->setText(QStringLiteral("Options"));
    WizStep = 2;
}

void Window_sync::GoExec()
{
    // Sets Mode, which steers the rest of the run: 0 covers the local diary with the server's
    // data, 1 covers the server's data. Without a requested direction the radio buttons decide;
    // otherwise AutoSelect 1 gives Mode 0 and other values give Mode 1.
    if (AutoSelect == 0) {
        if (SO) {
            Mode = SO->RbnCoverLocal->isChecked() ? 0 : 1;
            SO->hide();
        }
    } else {
        if (SL)
            SL->hide();
        Mode = AutoSelect == 1 ? 0 : 1;
    }
    if (SD)
        SD->hide();
    if (!SE) {
        SE = new SyncExecution(this);
        SE->move(20, 60);
        SE->hide();
    }
    SE->SttTitle->setText(Mode == 0 ? QStringLiteral("Your records are being downloaded.")
                                    : QStringLiteral("Your records are being uploaded."));
    BtnBack->setText(QStringLiteral("Go Back"));
    BtnBack->show();
    BtnNext->setEnabled(false);
    SttTitle->setText(QStringLiteral("Synchronizing"));
    SE->show();
    // Must be set before SyncStart(), since AskToCancel() recognises a running sync by step 3. For
    // an upload, the first document is already made inside that call, with the event loop running.
    WizStep = 3;
    SyncStart();
}

void Window_sync::GoDone()
{
    if (SE)
        SE->hide();
    if (!SD) {
        SD = new SyncDone(this);
        SD->move(20, 60);
    }
    // clang-format off
    SD->SttText->setText(Mode == 1 ? QStringLiteral("Your data has been uploaded successfully.")
                                   : QStringLiteral("Your data has been downloaded successfully. Please click the close button to exit this window."));
    // clang-format on
    SD->show();
    BtnBack->hide();
    BtnNext->hide();
    BtnCancel->setEnabled(true);
    BtnCancel->setText(QStringLiteral("Close"));
    // The one way on from here: Return presses it, as Escape closes the window.
    BtnCancel->setDefault(true);
    SttTitle->setText(QStringLiteral("Finished"));
    BtnResearch->show();
    // With step 9 closing no longer asks, and the handlers of the Back and Continue buttons have
    // nothing to do.
    WizStep = 9;
    bool firstSync = false;
    // firstSync carries the old value out of the function and stays false if the change is not
    // run. The research form therefore opens by itself after the first finished sync, and later
    // through its button.
    changeSettings(QStringLiteral("That your first sync is done was not saved"), [&firstSync](MerSettings& s) {
        firstSync = s.FirstSync;
        s.FirstSync = false;
        return firstSync;
    });
    if (firstSync)
        Window_research::Show(Password);
}

// ---- Buttons ----------------------------------------------------------------------------------

void Window_sync::BtnNext_Action()
{
    // The button follows the page: 0 is the introduction, 1 the login and 2 the options. The other
    // steps, 3 for the running sync and 9 for the finish, ignore it.
    switch (WizStep) {
    case 0:
        GoLogin();
        break;
    case 1:
        TryLogin();
        break;
    case 2:
        if (!SO || (!SO->RbnCoverLocal->isChecked() && !SO->RbnCoverServer->isChecked())) {
            SyncShared::ShowMessage(QStringLiteral("Please select an option first."));
            break;
        }
        // Seed comes from an accepted login reply. Without it the click does nothing and no sync
        // starts.
        if (!Seed.isEmpty())
            GoExec();
        break;
    default:
        break;
    }
}

void Window_sync::BtnBack_Action()
{
    if (WizStep == 1)
        GoWelcome();
    else if (WizStep == 2)
        GoLogin();
}

void Window_sync::BtnCancel_Action()
{
    close();
}

void Window_sync::BtnResearch_Action()
{
    Window_research::Show(Password);
}

// ---- Login ------------------------------------------------------------------------------------

void Window_sync::TryLogin()
{
    if (!SL)
        return;
    SL->SttErrorMac->hide();
    SyncShared::EnableSecure(HttpAPICaller, true);
    if (SL->EdfName->text().isEmpty()) {
        SyncShared::ShowMessage(QStringLiteral("Please enter your username or email address and try again."));
        SL->EdfName->setFocus();
        return;
    }
    if (SL->EdfPass->text().isEmpty()) {
        SyncShared::ShowMessage(QStringLiteral("Please enter your password and try again."));
        SL->EdfPass->setFocus();
        return;
    }
    if (!NetworkAvailability::IsOnline()) {
        // clang-format off
        SyncShared::ShowMessage(QStringLiteral("Failed to login. Please make sure you are already connected to the internet."));
        // clang-format on
        return;
    }
    // The wheel runs and the inputs stay locked until the reply. loginReply() and the login branch
    // of HandleError() undo this, so any new way out of the login has to do the same.
    SL->ProWheel->show();
    SL->PtnProxy->setEnabled(false);
    BtnNext->setEnabled(false);
    Username = SL->EdfName->text();
    // The mask in the field stands for a digest already held, so the digest is kept as it is. Any
    // other text, or a mask with no digest behind it, is digested anew; otherwise the mask itself
    // would be kept as if it were still valid after the user typed a new password.
    if (Password.isEmpty() || SL->EdfPass->text() != SyncLogin::PasswordMask)
        Password = SyncShared::PasswordDigest(SL->EdfPass->text());
    SyncShared::SetProxy(HttpAPICaller);
    PostParams = APIRequest(QStringLiteral("login"));
    PostParams.Set(QStringLiteral("version"), MerDatabase::VersionText());
    PostParams.Set(QStringLiteral("client"), QStringLiteral("desktop"));
    PostParams.Set(QStringLiteral("user"), Username);
    PostParams.Set(QStringLiteral("pwd"), Password);
    // The address set here is used by post() for the whole chain; the later calls change the
    // fields and not the address.
    APIURL = SyncShared::APIAddress().toString();
    post();
}

void Window_sync::ShowPassword()
{
    if (!SL)
        return;
    const MerSettings* s = settings();
    if (!s || !s->SavePassword || s->WebPassword.isEmpty())
        return;
    // A stored value that does not decipher into a digest is dropped: the user types the password.
    const std::optional<QString> digest = SyncShared::DecipherDigest(s->WebPassword);
    if (!digest)
        return;
    // The digest goes into Password and the field gets only the mask, so the stored value is not
    // shown and TryLogin() can tell that the field was left alone.
    Password = *digest;
    SL->EdfPass->setText(SyncLogin::PasswordMask);
}

void Window_sync::StoreUserInfo()
{
    const bool savePassword = SL ? SL->ChkPass->isChecked() : false;
    changeSettings(QStringLiteral("Your user name and password were not saved"), [&](MerSettings& s) {
        // Without a login page the stored choice is kept. It has to be settled before the password
        // line, which reads it: with saving turned off, an empty password is stored.
        if (SL)
            s.SavePassword = savePassword;
        s.WebUserName = Username;
        s.WebPassword = s.SavePassword && !Password.isEmpty() ? SyncShared::EncipherDigest(Password) : QString();
        return true;
    });
}

void Window_sync::AutoSelectMode()
{
    // The question to the server may let the window be closed or destroyed meanwhile, hence the
    // guard. If either side gives no information, SelectWhich keeps its earlier value and the user
    // chooses without a new suggestion.
    const QPointer<Window_sync> self(this);
    SyncShared::DataInfo server;
    const bool asked = SyncShared::GetServerDataInfo(server);
    if (!self || !m_open || !asked)
        return;
    SyncShared::DataInfo local;
    if (!SyncShared::GetLocalDataInfo(local))
        return;
    SelectWhich = SyncShared::Suggestion(SelectWhich, server, local);
}

void Window_sync::loginReply(const QString& reply)
{
    const QPointer<Window_sync> self(this);
    LoginReplyReader reader(hooks(), [self](const QString& text) {
        if (self && self->SL) {
            self->SL->SttErrorMac->setText(text);
            self->SL->SttErrorMac->show();
        }
    });
    const bool accepted = reader.Read(reply);
    if (!self || !m_open || ForceClose)
        return;
    // A refused login leaves the user on the page, with the reader's text in the error label and
    // the controls unlocked for another try.
    if (!accepted) {
        BtnBack->setEnabled(true);
        BtnNext->setEnabled(true);
        if (SL) {
            SL->ProWheel->hide();
            SL->PtnProxy->setEnabled(true);
        }
        return;
    }
    Seed = reader.Seed();
    StoreUserInfo();
    // This asks the server and can run events, so the window is tested again before its page is
    // touched.
    AutoSelectMode();
    if (!self || !m_open)
        return;
    if (SL) {
        SL->ProWheel->hide();
        SL->PtnProxy->setEnabled(true);
    }
    BtnNext->setEnabled(true);
    // Online sync is switched on at the first login alone. A later login finds FirstLogin false
    // and leaves the setting as it stands.
    changeSettings(QStringLiteral("That online sync is turned on was not saved"), [](MerSettings& s) {
        if (!s.FirstLogin)
            return false;
        s.OnlineSync = true;
        s.FirstLogin = false;
        return true;
    });
    if (AutoSelect == 0)
        GoOption();
    else
        GoExec();
}

// ---- The chains -------------------------------------------------------------------------------

void Window_sync::SyncStart()
{
    BtnBack->setEnabled(false);
    if (Mode == 0) {
        // A download needs the working copy before the first request, as the readers store their
        // records in it. When it cannot be made, CreateSyncDB() has already closed the window.
        if (CreateSyncDB())
            ExecDownLoadAPI(QStringLiteral("download_plan"));
        return;
    }
    if (SE)
        SE->SttTips->setText(QStringLiteral("Connecting server to upload data..."));
    // 4 is the plan, the document with which kUploadChain begins. The later ones are started from
    // uploadReply().
    ExecUploadAPI(kUploadFunction, 4);
}

bool Window_sync::CreateSyncDB()
{
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db || !db->MakeTempDBForSync()) {
        fail();
        return false;
    }
    SyncDB->setDatabaseFile(db->GetSyncDBFile());
    return true;
}

void Window_sync::post()
{
    // Sends PostParams and leaves it in place. Until the next request it tells the reply, error
    // and progress handlers which call they are dealing with.
    HttpAPICaller->SetFormFields(PostParams);
    HttpAPICaller->Post(QUrl(APIURL));
}

void Window_sync::ExecDownLoadAPI(const QString& function)
{
    SyncShared::SetProxy(HttpAPICaller);
    // Starts from an empty request, so that no field of the previous call, such as the login's
    // version, is sent again.
    PostParams = APIRequest();
    PostParams.Set(QStringLiteral("user"), Username);
    PostParams.Set(QStringLiteral("pwd"), Password);
    PostParams.Set(QStringLiteral("function"), function);
    post();
}

QString Window_sync::uploadDocument(int index) const
{
    // Runs on the worker thread of ExecUploadAPI(), so it must not touch widgets. An empty result,
    // for a missing database or an unknown number too, means failure to the caller and ends the
    // upload.
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return QString();
    switch (index) {
    case 0:
        return db->ExportTableAsXML(QStringLiteral("data"), QStringLiteral("Merdate"));
    case 1:
        return db->ExportTableAsXML(QStringLiteral("define"), QStringLiteral("RecordItemDefine"));
    case 2:
        return db->ExportTableAsXML(QStringLiteral("goals"), QStringLiteral("goals"));
    case 3:
        return db->ExportTableAsXML(QStringLiteral("item"), QStringLiteral("RecordItem"));
    case 4:
        return db->ExportTableAsXML(QStringLiteral("plan"), DBShared::GetTableNameFromObj(db->Plan.get()));
    case 5:
        return db->ExportSettingsAsXML();
    case 6:
        return db->ExportTemplatesAsXML();
    default:
        return QString();
    }
}

void Window_sync::ExecUploadAPI(const QString& function, int index)
{
    const bool closing = function == kStartUpdating;
    QString document;
    if (!closing) {
        // A whole table is made and encoded off the event loop.
        const QPointer<Window_sync> self(this);
        // While this is set closeEvent() refuses to close, since the worker uses this window. A
        // refused close is made up for below.
        m_making = true;
        // Whether the making of the document has said why it could not be made.
        auto told = std::make_shared<std::atomic<bool>>(false);
        document = offEventLoop([this, index, told] {
            // The count of boxes asked on this thread is compared before and after. If it has
            // changed, the failure was already explained, and the general message below is left
            // out.
            const quint64 boxes = Dialogs::boxesAskedHere();
            const QString xml = uploadDocument(index);
            if (xml.isEmpty())
                *told = Dialogs::boxesAskedHere() != boxes;
            // Base64 consists of ASCII characters, so fromLatin1() loses nothing. Going through
            // UTF-8 first keeps the diary's text intact.
            return xml.isEmpty() ? QString() : QString::fromLatin1(xml.toUtf8().toBase64());
        });
        if (!self)
            return;
        m_making = false;
        // The flag is cleared before close() runs. As m_making is now false, closeEvent() asks its
        // question; if the user chooses to continue, the window stays open and the upload goes on
        // below.
        if (std::exchange(m_closeRequested, false))
            close();
        if (!self || !m_open || ForceClose)
            return;
        if (document.isEmpty()) {
            if (!*told)
                SyncShared::ShowMessage(QStringLiteral("Internal error. Failed to serialize the data."));
            // Nothing more is sent: the account keeps what it had.
            fail();
            return;
        }
    }
    SyncShared::SetProxy(HttpAPICaller);
    PostParams = APIRequest();
    PostParams.Set(QStringLiteral("user"), Username);
    PostParams.Set(QStringLiteral("pwd"), Password);
    PostParams.Set(QStringLiteral("function"), function);
    if (closing) {
        ReportData.clear();
    } else {
        // Kept after sending, because uploadReply() hands its size to the reader of the reply. The
        // closing call has no document and clears it.
        ReportData = document;
        PostParams.Set(QStringLiteral("type"), QString::number(index));
        PostParams.Set(QStringLiteral("data"), ReportData);
    }
    post();
}

ReaderHooks Window_sync::hooks()
{
    const QPointer<Window_sync> self(this);
    ReaderHooks h;
    // A destroyed window counts as a stop too, so a reader still at work ends instead of going on
    // without it.
    h.stopRequested = [self] { return !self || !self->m_open || self->ForceClose; };
    // The event loop gets its turn while a long reply is read, often enough to draw the bar and
    // see a Cancel, not after every record.
    auto sinceYield = std::make_shared<QElapsedTimer>();
    sinceYield->start();
    // Lets events through at most about every 25 milliseconds. Records that take 1 millisecond
    // each give a turn after some 25 of them.
    h.yield = [sinceYield] {
        if (sinceYield->elapsed() < 25)
            return;
        QCoreApplication::processEvents();
        sinceYield->restart();
    };
    // The bar redraws itself at once on every change of its value: it is moved as often as it
    // can be seen to move, and at the last record.
    auto sinceProgress = std::make_shared<QElapsedTimer>();
    sinceProgress->start();
    // Reports less than 40 milliseconds apart are dropped, except when done reaches total, so the
    // bar still arrives at the end of its stretch.
    h.progress = [self, sinceProgress](qint32 done, qint32 total) {
        if (!self || (done < total && sinceProgress->elapsed() < 40))
            return;
        self->SetProcessDownload(done, total, true);
        sinceProgress->restart();
    };
    return h;
}

void Window_sync::setProgress(int value)
{
    if (SE)
        SE->ProgressExec->setValue(value);
}

void Window_sync::fail()
{
    // Set before close(), so that AskToCancel() lets the window go without a question.
    ForceClose = true;
    close();
}

// Decides after a reply whether the chain continues. A refused reply closes the window, unless it
// is closed already; an accepted one still gives false when the user has stopped meanwhile.
// Callers test self first, as this reads members.
bool Window_sync::goesOn(bool accepted)
{
    if (!accepted) {
        if (m_open)
            fail();
        return false;
    }
    return m_open && !ForceClose;
}

void Window_sync::ParseResultsAndCallNextAPI(const QString& reply)
{
    // A copy of its own is needed: the handlers get it by reference and replace PostParams when
    // they send the next request.
    const QString function = PostParams.Function();
    try {
        if (function == kUploadFunction || function == kStartUpdating)
            uploadReply(function, reply);
        else if (function == QLatin1String("login"))
            loginReply(reply);
        else if (function.startsWith(QLatin1String("download_")))
            downloadReply(function, reply);
    } catch (...) {
        // The handling of this reply ends here; the run waits for the user.
    }
}

void Window_sync::downloadReply(const QString& function, const QString& reply)
{
    const DownloadStep* step = nullptr;
    for (const DownloadStep& s : kDownloadChain)
        if (function == QLatin1String(s.function))
            step = &s;
    if (!step)
        return;
    const QPointer<Window_sync> self(this);
    std::unique_ptr<DownloadReader> reader;
    const QString name = QString::fromLatin1(step->function);
    if (name == QLatin1String("download_plan"))
        reader = std::make_unique<PlanReader>(SyncDB.get(), hooks());
    else if (name == QLatin1String("download_setting"))
        reader = std::make_unique<SettingReader>(SyncDB.get(), hooks());
    else if (name == QLatin1String("download_goals"))
        reader = std::make_unique<GoalsReader>(SyncDB.get(), hooks());
    else if (name == QLatin1String("download_template"))
        reader = std::make_unique<TemplateReader>(SyncDB.get(), hooks());
    else if (name == QLatin1String("download_define"))
        reader = std::make_unique<DefineReader>(SyncDB.get(), hooks());
    else if (name == QLatin1String("download_item"))
        reader = std::make_unique<ItemReader>(SyncDB.get(), hooks());
    else
        reader = std::make_unique<DataReader>(SyncDB.get(), hooks());
    bool accepted = false;
    {
        // What the reply is stored in is the working copy, not the diary: the boxes say so.
        const SqlHelpers::OtherFile workingCopy(QStringLiteral("the downloaded diary"), SyncDB->DatabaseFile());
        // Stores the records while it reads, with events let through by the hooks. The window may
        // be closed or gone afterwards, which is what the next test looks for.
        accepted = reader->Read(reply);
    }
    // Once the user has stopped the sync, nothing more is sent and nothing replaces the diary.
    if (!self || !goesOn(accepted))
        return;
    // Puts the bar on the exact end of the step, whatever the rounded progress reports left: after
    // download_define it stands at 1000, and download_item is sent next.
    setProgress(step->progress);
    if (step->next) {
        ExecDownLoadAPI(QString::fromLatin1(step->next));
        return;
    }
    // Reached after download_data, when the working copy is complete. Up to this point a cancel or
    // an error leaves the diary as it was.
    if (!ReplaceAndReloadDB()) {
        if (self && m_open)
            fail();
        return;
    }
    if (self && m_open)
        GoDone();
}

void Window_sync::uploadReply(const QString& function, const QString& reply)
{
    const QPointer<Window_sync> self(this);
    if (function == kUploadFunction && SE)
        SE->SttTips->setText(QStringLiteral("Connecting server to upload data..."));
    // Tells the reader what was sent: the document's number, -1 for a request without one, such as
    // start_updating, and -2 when there is no request.
    const qint32 requestType = PostParams.IsEmpty() ? -2
                               : PostParams.Has(QStringLiteral("type"))
                                   ? SyncShared::IntVal(PostParams.Value(QStringLiteral("type")))
                                   : -1;
    UploadReplyReader reader(hooks(), requestType, ReportData.size());
    const bool accepted = reader.Read(reply);
    if (!self || !goesOn(accepted))
        return;
    if (function == kStartUpdating) {
        setProgress(2200);
        GoDone();
        return;
    }
    const int type =
        PostParams.Has(QStringLiteral("type")) ? SyncShared::IntVal(PostParams.Value(QStringLiteral("type"))) : -1;
    for (const UploadStep& step : kUploadChain) {
        if (step.type != type)
            continue;
        setProgress(step.progress);
        if (step.type == 6 && SE)
            SE->NextState = QStringLiteral("Uploading main entries and notes...");
        // Goes on to the next document; after the data table next is -1, and start_updating closes
        // the upload.
        if (step.next >= 0)
            ExecUploadAPI(kUploadFunction, step.next);
        else
            ExecUploadAPI(kStartUpdating, 0);
        return;
    }
}

bool Window_sync::ReplaceAndReloadDB()
{
    if (SE)
        SE->SttTips->setText(QStringLiteral("Replacing database file..."));
    BtnCancel->setEnabled(false);
    // The copy is closed before it is checked through a second connection and put in the diary's
    // place.
    SyncDB->Close();
    if (ForceClose)
        return true;
    // closeEvent() refuses to close while this is set, so the window cannot go away in the middle
    // of the replacement.
    m_replacing = true;
    const bool covered = CoverDiary(SyncDB->DatabaseFile());
    m_replacing = false;
    if (!covered) {
        SyncShared::ShowMessage(
            QStringLiteral("Failed to cover the current database file. Please try to download it again later."));
        return false;
    }
    return true;
}

bool Window_sync::CoverDiary(const QString& workingCopy)
{
    const bool sound = offEventLoop([&workingCopy] {
        SqlDatabase copy(workingCopy);
        // The file test comes before Connect(): SQLite by default creates a missing file, and an
        // empty database would pass the integrity check.
        if (!QFileInfo(workingCopy).isFile() || !copy.Connect())
            return false;
        auto rs = copy.SQLSelect(QStringLiteral("PRAGMA integrity_check"));
        // A sound database answers with the single row "ok"; otherwise the rows describe the
        // damage. IdxField() is used here with 1 for the first column.
        const bool ok = rs && rs->RecordCount() == 1 && rs->IdxField(1).StringValue() == QLatin1String("ok");
        copy.Close();
        return ok;
    });
    if (!sound)
        return false;
    Window_main* main = Window_main::existing();
    // The restore is tried only on a copy that has passed the check, so a damaged download leaves
    // the diary in place.
    if (!main || !main->RestoreBackDBFile(workingCopy))
        return false;
    // The restore leaves the diary it replaced at the working copy's place (or, when that copy
    // failed, beside the backup).
    const QString diary = GlobalFunctions::DatabaseFilePath();
    const QString keptByRestore =
        QDir(GlobalFunctions::BackupFolder(GlobalFunctions::DBBackFilePath)).filePath(DiaryRestore::ReplacedFileName());
    for (const QString& replaced : {workingCopy, keptByRestore}) {
        // A file equal to the current diary is the download itself and not the diary it replaced,
        // so the search moves on to the second place. The break below ends it at the first real
        // find, which gives one dated copy at most.
        if (QFileInfo(replaced).isFile() && !GlobalFunctions::FilesEqual(replaced, diary)) {
            // The dated copy is the one copy a download keeps of the diary it replaced: the
            // working copy and the restore's copy of it go once that is made.
            if (HandleDownloadBackup(replaced)) {
                QFile::remove(workingCopy);
                QFile::remove(keptByRestore);
            }
            break;
        }
    }
    // The result speaks of the replacement alone. It stays true when no dated copy could be made,
    // as the diary has been exchanged by then.
    return true;
}

bool Window_sync::HandleDownloadBackup(const QString& replacedDiary)
{
    // The time is fixed before the worker starts. Handing now over by reference works because
    // offEventLoop() returns only after the work has ended.
    const QDateTime now = Clock::currentDateTime();
    return offEventLoop([&] { return SyncBackupFolder::Keep(replacedDiary, now); });
}

// ---- Failures ---------------------------------------------------------------------------------

void Window_sync::HandleError(int code)
{
    const QString function = PostParams.Function();
    // A reply larger than any the service sends is refused, not asked for again.
    const bool tooLarge = code == ::HttpAPICaller::TooLargeError || code == ::HttpAPICaller::HeaderTooLargeError;
    if (tooLarge)
        KestrinAssert::OutputLog(
            false, QStringLiteral("Window_sync.HandleError"), QString(),
            ::HttpAPICaller::RefusedReplyText(function, code == ::HttpAPICaller::HeaderTooLargeError), false);
    // Without the network layer nothing was sent, and no retry or wait would help: the box says why.
    const bool notStarted = code == ::HttpAPICaller::NotStartedError;
    const QString message = tooLarge     ? QStringLiteral("Failed to parse data returned by the server.")
                            : notStarted ? QStringLiteral("Merrowin could not connect to the server.")
                                         : connectionMessage(code);
    const QString explanation = notStarted ? CurlLibrary::NotStartedText() : QString();
    // A failed login is not repeated automatically. The page is unlocked, and the user can correct
    // the entries or the proxy settings and try again.
    if (function == QLatin1String("login")) {
        SyncShared::ShowMessage(message, explanation);
        BtnNext->setEnabled(true);
        if (SL) {
            SL->PtnProxy->setEnabled(true);
            SL->ProWheel->hide();
        }
        return;
    }
    if (function == QLatin1String("logout"))
        return;
    // The first and second failure of a request lead to a repeat, and the third raises the count
    // to 3 and ends the sync: three attempts in all. A reply with status 200 sets the count back,
    // so the next request has its own three.
    ++RetryTimes;
    if (RetryTimes < 3 && !tooLarge && !notStarted) {
        const int type = SyncShared::IntVal(PostParams.Value(QStringLiteral("type")));
        // A short pause, then the same request made anew.
        QTimer::singleShot(RetryPauseMs, this, [this, function, type] {
            // The window may have been closed during the pause. An upload's document is made again
            // for the repeat, and the type was read beforehand to know which one.
            if (!m_open || ForceClose)
                return;
            if (Mode == 0)
                ExecDownLoadAPI(function);
            else
                ExecUploadAPI(function, type);
        });
        return;
    }
    SyncShared::ShowMessage(message, explanation);
    fail();
}

// ---- The connection's events ------------------------------------------------------------------

void Window_sync::HttpAPICaller_PageReceived(const QUrl&, int status, const QList<QPair<QByteArray, QByteArray>>&,
                                             const QString& content)
{
    if (!m_open || !App::SyncWindowOpened)
        return;
    // A status other than 200 takes the same way as a connection error, so a 503 is tried again
    // and, in the end, shown as "Error 503".
    if (status != 200) {
        HandleError(status);
        return;
    }
    const QPointer<Window_sync> self(this);
    ParseResultsAndCallNextAPI(content);
    // The handling may have destroyed the window, so its member is written only after the guard
    // has been tested.
    if (self)
        RetryTimes = 0;
}

void Window_sync::HttpAPICaller_Error(int code)
{
    if (m_open && App::SyncWindowOpened)
        HandleError(code);
}

void Window_sync::HttpAPICaller_ReceiveProgress(qint64 received, qint64 total)
{
    // Mode picks the direction that moves the bar. A download ignores the sending of its small
    // request, and an upload ignores the arrival of the short reply.
    if (m_open && App::SyncWindowOpened && Mode == 0)
        SetProcessDownload(received, total, false);
}

void Window_sync::HttpAPICaller_SendProgress(qint64 sent, qint64 total)
{
    if (m_open && App::SyncWindowOpened && Mode == 1)
        SetProcessUpload(sent, total);
}

void Window_sync::HttpAPICaller_ProxyAuthenticationRequired(const QString& realm)
{
    const QString location = QStringLiteral("Window_sync.HttpAPICaller.ProxyAuthenticationRequired");
    KestrinAssert::OutputLog(false, location, QString(), SyncShared::ServiceText(realm, location), false);
}

void Window_sync::SetProcessDownload(qint64 done, qint64 total, bool storing)
{
    if (!SE)
        return;
    const QString function = PostParams.Function();
    for (const Stretch& s : kDownloadStretches) {
        if (function != QLatin1String(s.function))
            continue;
        // The second stretch is used when records are being stored and the call has one. With half
        // of download_define received the bar stands at 400 + 125 = 525; with half of its records
        // stored it stands at 650 + 175 = 825.
        const bool second = storing && s.storingStart >= 0;
        SE->ProgressExec->setValue(
            stretchValue(second ? s.storingStart : s.start, second ? s.storingWidth : s.width, done, total));
        if (s.status)
            SE->SttTips->setText(QString::fromLatin1(s.status));
        return;
    }
}

void Window_sync::SetProcessUpload(qint64 done, qint64 total)
{
    if (!SE)
        return;
    const QString function = PostParams.Function();
    // The closing call sends no document, so it changes the text and leaves the bar where the last
    // upload put it, at 2100, until uploadReply() sets 2200.
    if (function == kStartUpdating) {
        SE->SttTips->setText(QStringLiteral("Waiting for the server to update your records..."));
        return;
    }
    if (function != kUploadFunction)
        return;
    const int type =
        PostParams.Has(QStringLiteral("type")) ? SyncShared::IntVal(PostParams.Value(QStringLiteral("type"))) : -1;
    for (const UploadStretch& s : kUploadStretches) {
        if (s.type != type)
            continue;
        SE->ProgressExec->setValue(stretchValue(s.start, s.width, done, total));
        SE->SttTips->setText(QString::fromLatin1(s.status));
        return;
    }
}
