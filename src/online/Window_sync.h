#pragma once

#include "online/APIRequest.h"
#include "online/DownloadReader.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>

class HttpAPICaller;
class QFrame;
class QLabel;
class QPushButton;
class SqlDatabase;
class SyncDone;
class SyncExecution;
class SyncLogin;
class SyncOption;
class SyncWelcome;

// The sync wizard "Online Sync": one opening carries one sync. It leads from the introduction and
// the login through the choice of direction to the run and its result, keeps the state of that
// sync and owns the one connection through which every request goes, one at a time: each request
// is sent from the handling of the previous reply. A download fills a working copy of the diary
// in the support folder, which takes the diary's place only when every reply was read whole and
// sound; an upload sends the diary's seven documents and asks the service to take them over.
//
// Closing the wizard while a sync runs asks first; once it is closed no further request is sent,
// no reply is read and the working copy is removed.
class Window_sync : public QDialog
{
    Q_OBJECT
public:
    explicit Window_sync(QWidget* parent = nullptr);
    ~Window_sync() override;

    // Shows a new wizard modally; returns when it has closed.
    static void ShowModal(QWidget* parent);
    // Closes the open wizard (through its question while a sync runs), if any.
    static void CloseOpen();
    // The open wizard, if any.
    static Window_sync* instance() { return s_open.data(); }

    // The pause before a failed request is sent again (tests shorten it).
    static int RetryPauseMs;

    // Puts a downloaded working copy in the diary's place: it must pass SQLite's integrity check,
    // and the main window's checked restore exchanges the files and reads the diary again. The
    // diary it replaced is kept in "SyncBackup". False when the diary was not replaced.
    static bool CoverDiary(const QString& workingCopy);
    // Keeps the diary as it was before a download (`replacedDiary`) in "SyncBackup" and removes
    // the copies older than 90 days. True when the copy was made.
    static bool HandleDownloadBackup(const QString& replacedDiary);
    static QString GetErrorMessage(const QString& reply) { return DownloadReader::GetErrorMessage(reply); }

    // The header band, the buttons and the connection.
    QFrame* Rectangle1 = nullptr;
    QLabel* SttTitle = nullptr;
    QLabel* Canvas1 = nullptr;
    QFrame* Separator1 = nullptr;
    QPushButton* BtnResearch = nullptr;
    QPushButton* BtnBack = nullptr;
    QPushButton* BtnNext = nullptr;
    QPushButton* BtnCancel = nullptr;
    ::HttpAPICaller* HttpAPICaller = nullptr;

    // The pages, each made when first shown.
    SyncWelcome* SW = nullptr;
    SyncLogin* SL = nullptr;
    SyncOption* SO = nullptr;
    SyncExecution* SE = nullptr;
    SyncDone* SD = nullptr;

    // The state of this sync.
    int WizStep = 0;     // 0 introduction, 1 login, 2 options, 3 synchronizing, 9 finished
    int AutoSelect = 0;  // the direction fixed at an advice: 0 none, 1 download, 2 upload
    int SelectWhich = 0; // the direction suggested after a login: 0 none, 1 download, 2 upload
    int Mode = 0;        // the running direction: 0 download, 1 upload
    bool ForceClose = false;
    QString Username;
    QString Password; // the password digest
    QString Seed;
    QString APIURL;
    APIRequest PostParams; // the fields of the request in flight
    int RetryTimes = 0;
    QString ReportData; // the document of the upload request in flight, in Base64
    std::unique_ptr<SqlDatabase> SyncDB;

    void BtnBack_Action();
    void BtnNext_Action();
    void BtnCancel_Action();
    void BtnResearch_Action();
    void HttpAPICaller_PageReceived(const QUrl& address, int status,
                                    const QList<QPair<QByteArray, QByteArray>>& headers, const QString& content);
    void HttpAPICaller_Error(int code);
    void HttpAPICaller_ReceiveProgress(qint64 received, qint64 total);
    void HttpAPICaller_SendProgress(qint64 sent, qint64 total);
    void HttpAPICaller_ProxyAuthenticationRequired(const QString& realm);

    void GoWelcome();
    void GoLogin();
    void GoOption();
    void GoExec();
    void GoDone();
    void TryLogin();
    void ShowPassword();
    void StoreUserInfo();
    void AutoSelectMode();
    void SyncStart();
    bool CreateSyncDB();
    void ExecDownLoadAPI(const QString& function);
    void ExecUploadAPI(const QString& function, int index);
    void ParseResultsAndCallNextAPI(const QString& reply);
    void HandleError(int code);
    bool ReplaceAndReloadDB();
    void SetProcessDownload(qint64 done, qint64 total, bool storing);
    void SetProcessUpload(qint64 done, qint64 total);
    // True when the window is to stay open.
    bool AskToCancel();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void changeEvent(QEvent* event) override;

private:
    void Event_Open();
    void Event_Close();
    void Event_Activate();
    void Event_Deactivate();
    bool isOpen() const { return m_open; }
    // Ends the sync after a failure: the window closes without a question.
    void fail();
    // After a reader: whether the chain goes on. A refused reply ends the sync; once the user has
    // stopped it nothing more is sent.
    bool goesOn(bool accepted);
    ReaderHooks hooks();
    void setProgress(int value);
    void post();
    void loginReply(const QString& reply);
    void downloadReply(const QString& function, const QString& reply);
    void uploadReply(const QString& function, const QString& reply);
    QString uploadDocument(int index) const;

    bool m_open = false;
    bool m_replacing = false;
    bool m_making = false;         // a document is being made off the event loop
    bool m_closeRequested = false; // asked to close meanwhile: it closes once the document is made
    static QPointer<Window_sync> s_open;
};
