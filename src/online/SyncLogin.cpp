/*
 * Builds the login page and answers its controls. The check boxes store their setting at once
 * through storeSetting, and the two buttons open the proxy window and the service's password page.
 * Events of the password field pass through eventFilter, which queues EdfPass_GotFocus so that a
 * mask in the field is selected as a whole. The login itself is not started here.
 */
#include "online/SyncLogin.h"

#include "app/App.h"
#include "controls/ProgressWheel.h"
#include "database/DBShared.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "online/SyncShared.h"
#include "online/Window_proxy.h"
#include "platform/ProposedText.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

// Recognised by its text alone, so code that puts a mask into the field must use this very
// constant, or EdfPass_GotFocus will not select it.
const QString SyncLogin::PasswordMask = QStringLiteral("************");

namespace {

// Stores one Boolean setting when it differs from the box, and saves the settings at once;
// `notSaved` tells what was not saved when the settings could not be read to take it.
void storeSetting(bool MerSettings::*setting, bool value, const QString& notSaved)
{
    // Without a database or settings the choice is dropped without a message.
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db || !db->Setting)
        return;
    // The function's result tells whether anything changed. The "toggled" signal also comes when
    // code sets a box, for instance to the stored value, and the comparison then avoids a needless
    // save.
    db->ChangeSettings(notSaved, [setting, value](MerSettings& settings) {
        if (settings.*setting == value)
            return false;
        settings.*setting = value;
        return true;
    });
}

} // namespace

SyncLogin::SyncLogin(QWidget* parent) : QWidget(parent)
{
    setFixedSize(480, 228);
    // clang-format off
    StaticText1 = new QLabel(QStringLiteral("Please login to your Merrowin Online account to continue. You can use your registered username or email address. "), this);
    // clang-format on
    StaticText1->setGeometry(2, 9, 476, 46);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    StaticText2 = new QLabel(QStringLiteral("&Username:"), this);
    StaticText2->setGeometry(20, 75, 93, 20);
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EdfName = new QLineEdit(this);
    EdfName->setGeometry(125, 75, 279, 22);
    // The buddy gives the label's "&U" its effect: the shortcut moves the focus to this field.
    StaticText2->setBuddy(EdfName);
    // The remembered name is selected: a name typed over it replaces it.
    ProposedText::selectOnFocus(EdfName);

    StaticText3 = new QLabel(QStringLiteral("&Password:"), this);
    StaticText3->setGeometry(20, 109, 93, 20);
    StaticText3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EdfPass = new QLineEdit(this);
    EdfPass->setGeometry(125, 109, 279, 22);
    EdfPass->setEchoMode(QLineEdit::Password);
    StaticText3->setBuddy(EdfPass);
    // The filter sees the field's events before the field does, so no subclass of QLineEdit is
    // needed to follow focus and mouse.
    EdfPass->installEventFilter(this);

    // The service's reason for a refused login: shown as it came, never as markup.
    SttErrorMac = new QLabel(QStringLiteral("Error"), this);
    SttErrorMac->setGeometry(125, 135, 335, 15);
    SttErrorMac->setTextFormat(Qt::PlainText);
    QFont small = SttErrorMac->font();
    small.setPixelSize(11);
    SttErrorMac->setFont(small);
    // A changed copy of the label's own palette, so its other colours stay as they were.
    QPalette red = SttErrorMac->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    SttErrorMac->setPalette(red);
    SttErrorMac->hide();

    ChkPass = new QCheckBox(QStringLiteral("&Remember Password"), this);
    ChkPass->setGeometry(52, 156, 182, 20);
    ChkSecure = new QCheckBox(QStringLiteral("&Secure Mode (Slower)"), this);
    ChkSecure->setGeometry(268, 156, 178, 20);
    ChkSecure->hide();

    PtnProxy = new QPushButton(QStringLiteral("Proxy &Setting..."), this);
    PtnProxy->setGeometry(2, 198, 130, 22);
    // In a dialog, Return can press an auto-default button; switched off, Return in a text field
    // does not open the proxy window.
    PtnProxy->setAutoDefault(false);
    PtnPass = new QPushButton(QStringLiteral("Reset Password"), this);
    PtnPass->setGeometry(144, 198, 130, 22);
    PtnPass->setAutoDefault(false);
    ProWheel = new ProgressWheel(this);
    ProWheel->setGeometry(458, 198, 16, 16);
    ProWheel->hide();

    // Each call starts from the widget that the one before ended with; in another order the chain
    // would not come out as name, password, box, proxy, reset.
    setTabOrder(EdfName, EdfPass);
    setTabOrder(EdfPass, ChkPass);
    setTabOrder(ChkPass, PtnProxy);
    setTabOrder(PtnProxy, PtnPass);

    // Connected last, so that nothing done while the page is built can reach the handlers and
    // store a setting.
    connect(PtnProxy, &QPushButton::clicked, this, &SyncLogin::PtnProxy_Action);
    connect(ChkPass, &QCheckBox::toggled, this, &SyncLogin::ChkPass_Action);
    connect(ChkSecure, &QCheckBox::toggled, this, &SyncLogin::ChkSecure_Action);
    connect(PtnPass, &QPushButton::clicked, this, &SyncLogin::PtnPass_Action);
}

bool SyncLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdfPass) {
        if (event->type() == QEvent::FocusIn) {
            // After the field's own focus handling, which may place the cursor.
            QMetaObject::invokeMethod(this, &SyncLogin::EdfPass_GotFocus, Qt::QueuedConnection);
        } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
            // The press goes to the field as usual; the mask is selected afterwards.
            QMetaObject::invokeMethod(this, &SyncLogin::EdfPass_GotFocus, Qt::QueuedConnection);
        }
    }
    // The base class does not consume the event, so it still reaches the field. Returning true
    // here would leave the field without its focus and mouse handling.
    return QWidget::eventFilter(watched, event);
}

void SyncLogin::EdfPass_GotFocus()
{
    // Typing then replaces the whole mask instead of adding to it. Other text is left alone, so a
    // click places the cursor in a typed password as usual.
    if (EdfPass->text() == PasswordMask)
        EdfPass->selectAll();
}

void SyncLogin::PtnProxy_Action()
{
    // The top-level window is passed, not this page, which is only a part of it.
    Window_proxy::ShowDialog(window());
}

void SyncLogin::ChkPass_Action()
{
    storeSetting(&MerSettings::SavePassword, ChkPass->isChecked(),
                 QStringLiteral("Your choice to remember the password was not saved"));
}

void SyncLogin::ChkSecure_Action()
{
    storeSetting(&MerSettings::SecureMode, ChkSecure->isChecked(),
                 QStringLiteral("Your choice of the secure mode was not saved"));
}

void SyncLogin::PtnPass_Action()
{
    // OpenUrl can be unset; the button then does nothing.
    if (App::OpenUrl)
        App::OpenUrl(SyncShared::ServicePage(QStringLiteral("/reset_password.php")));
}
