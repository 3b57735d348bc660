#pragma once

#include "platform/Dialogs.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QPointer>
#include <memory>

class HttpTransfer;
class QLabel;
class QProgressBar;
class QPushButton;
class SaveFile;

// "Downloading": fetches the new version's package into the download folder, shows the progress
// and hands the finished, checked file to the installer window. The transfer ends with the window.
//
// The package is written to a temporary file beside its final name and takes that name only
// once it is whole and its SHA-256 is the one the update list gives; a file of that name already
// there is replaced only when it is the same package. Nothing else of the user's is removed.
class Window_download : public QDialog
{
    Q_OBJECT
public:
    explicit Window_download(QWidget* parent = nullptr);
    ~Window_download() override;

    // The one download window, created on first use (and anew after it closed).
    static Window_download* instance();
    static Window_download* existing();

    // The most a package may be (HttpLimits' table): a download that announces more, or goes past
    // it, is stopped and nothing of it is kept. A download may take as long as it needs while the
    // package comes: it keeps to the speed rule of every transfer, and ends as timed out when less
    // comes, or when the server is silent for longer than its row allows once it has the request.
    static qint64 MaxPackageBytes();

    QLabel* Canvas1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* SttKBDownload = nullptr;
    QPushButton* CancelButton = nullptr;

    void Event_Open();
    void Event_Activate();
    void Event_Deactivate();
    // True cancels the close.
    bool Event_CancelClose(bool appQuitting);
    void CancelButton_Action();
    void HTSDownload_ReceiveProgress(qint64 bytesReceived, qint64 totalBytes);
    void HTSDownload_DownloadComplete();
    // `what` says what happened, under the message.
    void HTSDownload_Error(int code, const QString& what = QString());

    // Escape acts as the Cancel button.
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void HTSDownload_HeaderReceived();
    void HTSDownload_ReadyRead();
    // The download ends: the transfer stops, the unfinished file goes, the user is told, and the
    // window closes without a question.
    void Refuse(const QString& message, const QString& explanation, Dialogs::Icon icon);
    // More than MaxPackageBytes was announced or has come.
    void TooLarge();
    // Less came than the speed rule asks.
    void TimedOut();
    // The server answered with a status other than 200.
    void StatusError(int status);
    // Drops the unfinished download (the temporary file); the user's files stay.
    void RemoveDownloadFile();
    void stopTransfer();

    bool MustClose = false;
    bool m_opened = false;
    QPointer<HttpTransfer> HTSDownload;
    std::unique_ptr<SaveFile> m_file;
    QCryptographicHash m_digest{QCryptographicHash::Sha256};
    qint64 m_received = 0;
    static QPointer<Window_download> s_instance;
};
