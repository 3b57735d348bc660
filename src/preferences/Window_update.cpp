/*
 * Offers the newer version that a check found and carries out the user's answer. The three buttons
 * and Escape all end in close(), which brings them through closeEvent to Event_Close, where a
 * check made at startup may be followed by the main window's sync check. What an answer means for
 * that step travels in the flags of UpdateShared, so a flag has to be set before the window
 * closes.
 */
#include "preferences/Window_update.h"

#include "app/App.h"
#include "app/Pictures.h"
#include "app/Window_main.h"
#include "controls/ActiveWindowTracking.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "preferences/PackageWindow.h"
#include "preferences/UpdateShared.h"
#include "preferences/Window_download.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

// The QPointer turns null by itself when the window is destroyed, so instance() can tell a deleted
// window from a live one.
QPointer<Window_update> Window_update::s_instance;

Window_update::Window_update(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Window_update"));
    setWindowTitle(QStringLiteral("Software Update"));
    setFixedSize(549, 345);
    setModal(false);
    PackageWindow::SetSystemFont(this);

    Canvas1 = new QLabel(this);
    Canvas1->setGeometry(15, 4, 88, 88);
    Canvas1->setPixmap(Pictures::get(QStringLiteral("app_icon_88")));

    StaticText1 = new QLabel(QStringLiteral("A new version of Merrowin is available!"), this);
    StaticText1->setGeometry(121, 17, 390, 23);
    QFont heading = StaticText1->font();
    heading.setBold(true);
    heading.setPixelSize(14);
    StaticText1->setFont(heading);

    SttNewInfo = new QLabel(this);
    SttNewInfo->setGeometry(121, 40, 405, 40);
    SttNewInfo->setWordWrap(true);
    // Plain text keeps any markup in the version information from being interpreted by the label.
    SttNewInfo->setTextFormat(Qt::PlainText);
    SttNewInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    EdfDesc = new QPlainTextEdit(this);
    EdfDesc->setGeometry(121, 85, 408, 201);
    EdfDesc->setReadOnly(true);
    EdfDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette white = EdfDesc->palette();
    white.setColor(QPalette::Base, Qt::white);
    EdfDesc->setPalette(white);

    PushButton3 = new QPushButton(QStringLiteral("Skip This Version"), this);
    PushButton3->setGeometry(121, 305, 125, 20);
    // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would take
    // over Enter. With this off here and on PushButton1, Enter stays with "Download Now".
    PushButton3->setAutoDefault(false);
    PushButton1 = new QPushButton(QStringLiteral("Remind Me Later"), this);
    PushButton1->setGeometry(263, 305, 125, 20);
    PushButton1->setAutoDefault(false);
    PushButton2 = new QPushButton(QStringLiteral("Download Now"), this);
    PushButton2->setGeometry(404, 305, 125, 20);
    PushButton2->setDefault(true);

    connect(PushButton1, &QPushButton::clicked, this, &Window_update::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &Window_update::PushButton2_Action);
    connect(PushButton3, &QPushButton::clicked, this, &Window_update::PushButton3_Action);
}

Window_update* Window_update::instance()
{
    if (!s_instance) {
        s_instance = new Window_update;
        // The window has no parent, so closing it is what frees it. Qt deletes it later, from the
        // event loop, so a handler may still use its members after calling close().
        s_instance->setAttribute(Qt::WA_DeleteOnClose);
    }
    return s_instance;
}

Window_update* Window_update::existing()
{
    return s_instance.data();
}

void Window_update::PushButton1_Action()
{
    close();
}

void Window_update::PushButton2_Action()
{
    hide();
    UpdateShared::IsDownloadNew = true;
    Window_download* download = Window_download::instance();
    download->show();
    download->raise();
    // IsDownloadNew is already true by now, which makes Event_Close leave out the sync check while
    // a download is wanted.
    close();
}

void Window_update::PushButton3_Action()
{
    UpdateShared::SkipVersion();
    close();
}

// Escape arrives here rather than at closeEvent; passing it to close() makes Event_Close run for
// it too.
void Window_update::reject()
{
    close();
}

void Window_update::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
}

void Window_update::closeEvent(QCloseEvent* event)
{
    // Not QDialog's own close handling, which would reject (and so close) again.
    Event_Close();
    event->accept();
}

void Window_update::Event_Activate()
{
    ActiveWindowTracking::activated(this);
}

void Window_update::Event_Deactivate()
{
    ActiveWindowTracking::deactivated(this);
}

void Window_update::Event_Close()
{
    hide();
    if (!UpdateShared::CheckedOnStartup)
        return;
    // Cleared at once so that one startup check leads to at most one sync check; closing the
    // window after a later check returns above unless the flag was set again.
    UpdateShared::CheckedOnStartup = false;
    // Only this diary's settings decide: those a restore could not read are read again first.
    MerDatabase* db = GlobalFunctions::db.get();
    // The order matters: the null tests guard the pointers, and EnsureRead must succeed before
    // OnlineSync is looked at. With no diary or unread settings the result is false.
    const bool onlineSync = db && db->Setting &&
                            db->EnsureRead(db->Setting.get(), QStringLiteral("The download was not advised")) &&
                            db->Setting->OnlineSync;
    // After a startup check with sync on, "Remind Me Later" leaves IsDownloadNew as it was; if
    // that is false, the main window is loaded and the program is not quitting, the sync check
    // runs.
    if (!UpdateShared::IsDownloadNew && !App::IsQuiting && App::MainWindowLoaded && onlineSync)
        if (Window_main* main = Window_main::existing())
            main->CheckDataForSync(true);
}
