/*
 * Downloads the listed package into the user's folder, keeps it only if its SHA-256 is the one in
 * the update list, and then opens the installation window. The first showing starts it: Event_Open
 * checks the target and starts the transfer, whose signals lead through the header and the data to
 * HTSDownload_DownloadComplete. Every failure ends in Refuse, which stops the transfer, drops the
 * file, tells the user and closes. LastVersion, DownloadAddress and PackageDigest must come from a
 * successful fetch before the window is shown. MustClose marks a close that the user is not asked
 * about.
 */
#include "preferences/Window_download.h"

#include "app/App.h"
#include "app/ScreenPlacement.h"
#include "controls/ActiveWindowTracking.h"
#include "platform/Dialogs.h"
#include "platform/HttpTransfer.h"
#include "platform/SaveFile.h"
#include "platform/UpdatePackage.h"
#include "preferences/PackageWindow.h"
#include "preferences/UpdateShared.h"
#include "preferences/Window_install.h"
#include "support/WorkingFiles.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

QPointer<Window_download> Window_download::s_instance;

qint64 Window_download::MaxPackageBytes()
{
    return HttpLimits::For(HttpLimits::Call::Installer).maxBody;
}

namespace {

// The package's file while it is written: its folder, one of the user's, is noted for the
// start-up's clean-up for as long as a temporary file may lie there (the note is made before the
// file and given up after it).
struct FolderNoted
{
    explicit FolderNoted(const QString& folder) : note(folder) {}
    WorkingFiles::FolderNote note;
};

// The note is a base class, and the first one, because bases are built in order and destroyed in
// reverse: it is thus made before SaveFile touches the folder and given up after SaveFile is gone.
// As a member it would be built after the file and destroyed before it.
class NotedSaveFile : private FolderNoted, public SaveFile
{
public:
    explicit NotedSaveFile(const QString& target)
        : FolderNoted(QFileInfo(target).absolutePath()), SaveFile(target, SaveFile::Access::User)
    {
    }
};

// How much of the package is taken in ahead of the file: the server is made to wait while this
// much is not written, so the program holds about this much of it at a time.
constexpr qint64 kReadAheadBytes = 1024 * 1024;

QString kilobytes(qint64 bytes)
{
    // Whole kilobytes, rounded down: 1535 bytes show as 1.
    return QString::number(bytes / 1024);
}

} // namespace

Window_download::Window_download(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    const PackageWindow::Top top =
        PackageWindow::Build(this, QStringLiteral("Window_download"), QStringLiteral("Downloading"),
                             QStringLiteral("A new version is being downloaded..."), 0);
    Canvas1 = top.Canvas1;
    StaticText1 = top.StaticText1;
    ProgressBar1 = top.ProgressBar1;

    SttKBDownload = new QLabel(this);
    SttKBDownload->setGeometry(113, 88, 205, 20);

    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setGeometry(330, 88, 80, 22);
    // Otherwise the Return key would press Cancel, as a dialog's push buttons are automatic
    // defaults.
    CancelButton->setAutoDefault(false);
    connect(CancelButton, &QPushButton::clicked, this, &Window_download::CancelButton_Action);
}

Window_download::~Window_download()
{
    stopTransfer();
    // A window that is not the shared one leaves the flag alone, since it belongs to the shared
    // one's download.
    if (s_instance == this)
        UpdateShared::IsDownloadNew = false;
}

Window_download* Window_download::instance()
{
    if (!s_instance) {
        s_instance = new Window_download;
        // Closing deletes the window and the guarded pointer turns null by itself, so existing()
        // then gives null and the next call here builds a fresh window with its own download.
        s_instance->setAttribute(Qt::WA_DeleteOnClose);
    }
    return s_instance;
}

Window_download* Window_download::existing()
{
    return s_instance.data();
}

void Window_download::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, for instance after being hidden; the download must
    // start only the first time.
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

void Window_download::Event_Open()
{
    // Near the lower left corner: 50 pixels from the left and one window height above the bottom
    // of the usable area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        ScreenPlacement::place(this, QPoint(50, screen->availableGeometry().height() - height()));

    QString folder = QUrl(UpdateShared::GetInstallerSavedPath()).toLocalFile();
    // Looked at again because GetInstallerSavedPath asks only whether the stored place exists, and
    // that may be a file.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // The version has passed ParseUpdateList as three short numbers, so the name, such as
    // "Merrowin_2.4.1.tar.gz", cannot contain a folder separator.
    const QString file =
        QDir(folder).filePath(QStringLiteral("Merrowin_") + UpdateShared::LastVersion + QStringLiteral(".tar.gz"));
    UpdateShared::DownloadFile = file;
    UpdateShared::DownloadFilePath = QFileInfo(file).absoluteFilePath();

    // Something of that name already there is the user's, unless it is this very package.
    const QFileInfo there(file);
    // exists() follows a link and is false when its target is gone, so links are asked for
    // separately. A regular file with the listed digest is an earlier download of the same package
    // and may be replaced.
    if ((there.exists() || there.isSymLink()) &&
        (!there.isFile() || there.isSymLink() || UpdatePackage::Sha256(file) != UpdateShared::PackageDigest)) {
        HTSDownload_Error(1);
        return;
    }
    m_file = std::make_unique<NotedSaveFile>(file);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_file.reset();
        HTSDownload_Error(1);
        return;
    }
    m_digest.reset();
    m_received = 0;

    // Asked once, without a proxy, over HTTP/1.1, where the server is made to wait while the
    // package is not written.
    HttpTransfer::Request request;
    request.url = QUrl(UpdateShared::DownloadAddress);
    request.limits = HttpLimits::For(HttpLimits::Call::Installer);
    request.readAhead = kReadAheadBytes;
    HTSDownload = new HttpTransfer(request, this);
    connect(HTSDownload, &HttpTransfer::headerReceived, this, &Window_download::HTSDownload_HeaderReceived);
    connect(HTSDownload, &HttpTransfer::readyRead, this, &Window_download::HTSDownload_ReadyRead);
    connect(HTSDownload, &HttpTransfer::finished, this, &Window_download::HTSDownload_DownloadComplete);
    HTSDownload->start();
}

void Window_download::HTSDownload_HeaderReceived()
{
    if (!HTSDownload)
        return;
    // An error page is not read, and a package larger than any is not begun.
    const int status = HTSDownload->status();
    if (status != 200) {
        StatusError(status);
        return;
    }
    // This spares the wait when the length is announced. A server may also leave it out or send
    // more than it said, so HTSDownload_ReadyRead counts the bytes as well.
    if (HTSDownload->contentLength() > MaxPackageBytes())
        TooLarge();
}

void Window_download::HTSDownload_ReadyRead()
{
    if (!HTSDownload || !m_file)
        return;
    if (HTSDownload->status() != 200)
        return; // an error page is not written anywhere
    const QByteArray data = HTSDownload->readAll();
    // Tested before the data is hashed or written, so the file does not grow past the limit even
    // by one block.
    if (m_received + data.size() > MaxPackageBytes()) {
        TooLarge();
        return;
    }
    m_digest.addData(data);
    // Hash and file are fed the same blocks in the same order, so the digest at the end is that of
    // the file without reading it again. A short write, as on a full disk, ends the download.
    if (m_file->write(data) != data.size()) {
        stopTransfer();
        HTSDownload_Error(1);
        return;
    }
    m_received += data.size();
    HTSDownload_ReceiveProgress(m_received, HTSDownload->contentLength());
}

void Window_download::HTSDownload_ReceiveProgress(qint64 bytesReceived, qint64 totalBytes)
{
    if (totalBytes > 0) {
        // The bar counts kilobytes, so that a large package stays within its range.
        ProgressBar1->setMaximum(int(qMax<qint64>(totalBytes / 1024, 1)));
        ProgressBar1->setValue(int(qMin(bytesReceived, totalBytes) / 1024));
        SttKBDownload->setText(kilobytes(bytesReceived) + QStringLiteral(" K / ") + kilobytes(totalBytes) +
                               QStringLiteral(" K"));
    } else {
        ProgressBar1->setMaximum(0); // no total announced: the bar only shows that it goes on
        SttKBDownload->setText(kilobytes(bytesReceived) + QStringLiteral(" K"));
    }
}

// Runs when the transfer ends, well or badly. The order matters: take in the remaining data, let
// go of the transfer, report a failure, compare the digest, and only then commit the file.
void Window_download::HTSDownload_DownloadComplete()
{
    HttpTransfer* transfer = HTSDownload;
    if (!transfer)
        return; // the transfer was stopped
    const int status = transfer->status();
    const int error = transfer->error();
    const bool whole = status == 200 && error == 0 && !transfer->timedOut();
    if (whole)
        HTSDownload_ReadyRead(); // what is left
    // The last read can itself refuse the package, being too large or not written; Refuse has then
    // cleared the pointer and there is nothing left to report.
    if (!HTSDownload)
        return; // refused meanwhile, and told
    // Cleared first, so that stopTransfer, called from the reports below, does not abort a
    // transfer that has ended. deleteLater leaves the object usable for the questions that follow.
    HTSDownload = nullptr;
    transfer->deleteLater();
    if (!whole) {
        RemoveDownloadFile();
        // The particular causes are asked first; what none of them explains is told with the
        // transfer's own error text.
        if (transfer->tooLarge())
            TooLarge();
        else if (transfer->timedOut())
            TimedOut();
        else if (status != 0 && status != 200)
            StatusError(status);
        else if (error == QNetworkReply::RemoteHostClosedError)
            HTSDownload_Error(error, QStringLiteral("The download was cut off before it was complete."));
        else
            HTSDownload_Error(error, transfer->errorText());
        return;
    }
    if (!m_file)
        return; // a failed write has been reported
    // Compared before commit(), so a package with another digest is discarded while still being
    // written and does not take its final name.
    if (QString::fromLatin1(m_digest.result().toHex()) != UpdateShared::PackageDigest) {
        Refuse(QStringLiteral("The downloaded file is not the new version that the update server lists, so it has "
                              "been removed."),
               QStringLiteral("Please try again later."), Dialogs::Icon::Stop);
        return;
    }
    if (!m_file->commit()) {
        m_file.reset();
        HTSDownload_Error(1);
        return;
    }
    m_file.reset();
    // The installation follows only while the flag is set; without it the window just closes and
    // leaves the package in the folder.
    if (UpdateShared::IsDownloadNew) {
        Window_install* install = Window_install::instance();
        install->move(pos());
        install->show();
        install->raise();
    }
    MustClose = true;
    close();
}

// This window passes 1 when the target is taken or cannot be opened, written or committed, and the
// message then names the path, so that the user can clear it. Other numbers come from the server's
// status or the transfer.
void Window_download::HTSDownload_Error(int code, const QString& what)
{
    if (code == 1)
        Refuse(QStringLiteral("An error (") + QString::number(code) +
                   QStringLiteral(") occurred while dowloading. Please remove the file ") + QLatin1Char('"') +
                   UpdateShared::DownloadFilePath + QLatin1Char('"') + QStringLiteral(" (if existed), and try again."),
               what, Dialogs::Icon::Note);
    else
        Refuse(QStringLiteral("An error (") + QString::number(code) +
                   QStringLiteral(") occurred while dowloading. Please try again or relaunch and try again."),
               what, Dialogs::Icon::Note);
}

void Window_download::StatusError(int status)
{
    HTSDownload_Error(status, QStringLiteral("The update server answered with status %1.").arg(status));
}

// Reached from three places: the announced length, the running count, and the transfer's own
// limit.
void Window_download::TooLarge()
{
    Refuse(QStringLiteral("The file offered as the new version is larger than any Merrowin package (more than %1 "
                          "MB), so the download was stopped and nothing of it has been kept.")
               .arg(MaxPackageBytes() / (1024 * 1024)),
           QStringLiteral("Please try again later."), Dialogs::Icon::Stop);
}

void Window_download::TimedOut()
{
    HTSDownload_Error(QNetworkReply::TimeoutError,
                      QStringLiteral("The update server sent too little of the package for too long, so the download "
                                     "was stopped."));
}

// Setting MustClose first lets the close() at the end pass without the question about cancelling.
// Stopping the transfer before the message keeps its signals from arriving while the message is
// open.
void Window_download::Refuse(const QString& message, const QString& explanation, Dialogs::Icon icon)
{
    // The transfer has ended, and the file is gone, before the user is told.
    MustClose = true;
    stopTransfer();
    Dialogs::message(message, explanation, nullptr, icon);
    close();
}

void Window_download::RemoveDownloadFile()
{
    // After a commit m_file is already null, so the closing of the window, which also comes
    // through here, leaves the finished package in place.
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
}

void Window_download::stopTransfer()
{
    RemoveDownloadFile();
    if (HttpTransfer* transfer = HTSDownload) {
        // The pointer is cleared and the signals are disconnected before abort(), so nothing that
        // abort() emits can come back into this window's slots. The object is deleted later
        // because this may run inside a slot that one of its own signals called.
        HTSDownload = nullptr;
        transfer->disconnect(this);
        transfer->abort();
        transfer->deleteLater();
    }
}

void Window_download::CancelButton_Action()
{
    close();
}

// Escape ends here. QDialog's own reject() would hide the window without a close event, and so
// without the question and with the transfer still running.
void Window_download::reject()
{
    close();
}

// True means that the window stays open. The question is left out when the program quits or
// MustClose is set; Escape in the box counts as No. Nothing here pauses the transfer while the
// question is open; it is stopped only after a Yes.
bool Window_download::Event_CancelClose(bool appQuitting)
{
    if (!appQuitting && !MustClose) {
        Dialogs::MessageBox box;
        box.title = QStringLiteral("Download");
        box.message = QStringLiteral("Do you want to cancel this download?");
        box.icon = Dialogs::Icon::Question;
        box.actionCaption = QStringLiteral("Yes");
        box.alternateCaption = QStringLiteral("No");
        box.escapeButton = Dialogs::Button::Alternate;
        box.parent = nullptr;
        if (Dialogs::showMessageBox(box) != Dialogs::Button::Action)
            return true;
    }
    UpdateShared::IsDownloadNew = false;
    stopTransfer();
    return false;
}

void Window_download::closeEvent(QCloseEvent* event)
{
    // An ignored close event keeps the window, and with it the download; an accepted one deletes
    // the window through WA_DeleteOnClose.
    if (Event_CancelClose(App::IsQuiting)) {
        event->ignore();
        return;
    }
    event->accept();
}

void Window_download::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
}

void Window_download::Event_Activate()
{
    ActiveWindowTracking::activated(this);
}

void Window_download::Event_Deactivate()
{
    ActiveWindowTracking::deactivated(this);
}
