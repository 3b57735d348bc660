#include "preferences/Window_download.h"

#include "app/App.h"
#include "app/ScreenPlacement.h"
#include "controls/ActiveWindowTracking.h"
#include "platform/Dialogs.h"
#include "platform/HttpLimits.h"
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
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

QPointer<Window_download> Window_download::s_instance;
qint64 Window_download::MaxPackageBytes = qint64(512) * 1024 * 1024;
int Window_download::TimeLimitMs = 3 * 60 * 1000;

namespace {

// The package's file while it is written: its folder, one of the user's, is noted for the
// start-up's clean-up for as long as a temporary file may lie there (the note is made before the
// file and given up after it).
struct FolderNoted
{
    explicit FolderNoted(const QString& folder) : note(folder) {}
    WorkingFiles::FolderNote note;
};

class NotedSaveFile : private FolderNoted, public SaveFile
{
public:
    explicit NotedSaveFile(const QString& target)
        : FolderNoted(QFileInfo(target).absolutePath()), SaveFile(target, SaveFile::Access::User)
    {
    }
};

// How much of the package the network layer reads ahead of the file: it reads no faster than the
// package is written, so the program holds about this much of it at a time.
constexpr qint64 kReadAheadBytes = 1024 * 1024;

QString kilobytes(qint64 bytes)
{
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
    CancelButton->setAutoDefault(false);
    connect(CancelButton, &QPushButton::clicked, this, &Window_download::CancelButton_Action);

    HTSDownload = new QNetworkAccessManager(this);
    HTSDownload->setProxy(QNetworkProxy::NoProxy);
}

Window_download::~Window_download()
{
    stopTransfer();
    if (s_instance == this)
        UpdateShared::IsDownloadNew = false;
}

Window_download* Window_download::instance()
{
    if (!s_instance) {
        s_instance = new Window_download;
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
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

void Window_download::Event_Open()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        ScreenPlacement::place(this, QPoint(50, screen->availableGeometry().height() - height()));

    QString folder = QUrl(UpdateShared::GetInstallerSavedPath()).toLocalFile();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString file =
        QDir(folder).filePath(QStringLiteral("Merrowin_") + UpdateShared::LastVersion + QStringLiteral(".tar.gz"));
    UpdateShared::DownloadFile = file;
    UpdateShared::DownloadFilePath = QFileInfo(file).absoluteFilePath();

    // Something of that name already there is the user's, unless it is this very package.
    const QFileInfo there(file);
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

    QNetworkRequest request{QUrl(UpdateShared::DownloadAddress)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Over HTTP/1.1 only: there the network layer stops reading the connection while the package
    // is not written (see HTSDownload_MetaDataChanged), whereas its HTTP/2 lets the server send on
    // whatever the program has taken in.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Asked once: a connection that drops is an error, not a reason to ask again by itself.
    m_reply = HttpLimits::GetOnce(*HTSDownload, request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Window_download::HTSDownload_MetaDataChanged);
    connect(m_reply, &QNetworkReply::readyRead, this, &Window_download::HTSDownload_ReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (m_reply && received > MaxPackageBytes)
            TooLarge(); // arrived, even if not yet written
    });
    connect(m_reply, &QNetworkReply::finished, this, &Window_download::HTSDownload_DownloadComplete);
    HttpLimits::LimitTime(m_reply, TimeLimitMs, HttpLimits::SlowestBytesPerSecond, [this] { TimedOut(); });
}

void Window_download::HTSDownload_MetaDataChanged()
{
    if (!m_reply)
        return;
    // An error page is not read, and a package larger than any is not begun.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && status != 200) {
        StatusError(status);
        return;
    }
    const QVariant total = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (total.isValid() && total.toLongLong() > MaxPackageBytes) {
        TooLarge();
        return;
    }
    // Given only once the reply has begun (the network layer drops it before): without it the
    // network layer reads as fast as the server sends, however far ahead of the file.
    if (status == 200 && m_reply->readBufferSize() != kReadAheadBytes)
        m_reply->setReadBufferSize(kReadAheadBytes);
}

void Window_download::HTSDownload_ReadyRead()
{
    if (!m_reply || !m_file)
        return;
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return; // an error page is not written anywhere
    const QByteArray data = m_reply->readAll();
    if (m_received + data.size() > MaxPackageBytes) {
        TooLarge();
        return;
    }
    m_digest.addData(data);
    if (m_file->write(data) != data.size()) {
        stopTransfer();
        HTSDownload_Error(1);
        return;
    }
    // The network layer does not always report progress as data comes: the window counts too.
    m_received += data.size();
    const QVariant total = m_reply->header(QNetworkRequest::ContentLengthHeader);
    HTSDownload_ReceiveProgress(m_received, total.isValid() ? total.toLongLong() : -1);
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

void Window_download::HTSDownload_DownloadComplete()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return; // the transfer was stopped
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const int error = HttpLimits::ErrorOf(reply);
    const bool whole = status == 200 && error == QNetworkReply::NoError;
    if (whole)
        HTSDownload_ReadyRead(); // what is left
    m_reply = nullptr;
    reply->deleteLater();
    if (!whole) {
        RemoveDownloadFile();
        if (status != 0 && status != 200)
            StatusError(status);
        else if (error == QNetworkReply::RemoteHostClosedError)
            HTSDownload_Error(error, QStringLiteral("The download was cut off before it was complete."));
        else
            HTSDownload_Error(error, reply->errorString());
        return;
    }
    if (!m_file)
        return; // a failed write has been reported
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
    if (UpdateShared::IsDownloadNew) {
        Window_install* install = Window_install::instance();
        install->move(pos());
        install->show();
        install->raise();
    }
    MustClose = true;
    close();
}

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

void Window_download::TooLarge()
{
    Refuse(QStringLiteral("The file offered as the new version is larger than any Merrowin package (more than %1 "
                          "MB), so the download was stopped and nothing of it has been kept.")
               .arg(MaxPackageBytes / (1024 * 1024)),
           QStringLiteral("Please try again later."), Dialogs::Icon::Stop);
}

void Window_download::TimedOut()
{
    HTSDownload_Error(QNetworkReply::TimeoutError,
                      QStringLiteral("The update server sent too little of the package for too long, so the download "
                                     "was stopped."));
}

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
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
}

void Window_download::stopTransfer()
{
    RemoveDownloadFile();
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
}

void Window_download::CancelButton_Action()
{
    close();
}

void Window_download::reject()
{
    close();
}

bool Window_download::Event_CancelClose(bool appQuitting)
{
    if (!appQuitting && !MustClose) {
        Dialogs::MessageBox box;
        box.title = QStringLiteral("Download");
        box.message = QStringLiteral("Do you want to cancel this download?");
        box.icon = Dialogs::Icon::Question;
        box.actionCaption = QStringLiteral("Yes");
        box.alternateCaption = QStringLiteral("No");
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
