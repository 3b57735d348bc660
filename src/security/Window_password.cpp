#include "security/Window_password.h"

#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

#include "controls/ActiveWindowTracking.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "platform/Dialogs.h"
#include "platform/FontMap.h"
#include "security/ContPassSN.h"
#include "security/PasswordShared.h"
#include "support/AKCore.h"

namespace {

constexpr int kWidth = 380;
constexpr int kClosedHeight = 152;
// The disclosure grows the window by this much to show the recovery panel.
constexpr int kRecoveryGrowth = 185;
// Distance of the buttons' top from the bottom edge.
constexpr int kButtonsFromBottom = 40;
constexpr int kTries = 3;

QString storedSetting(QString MerSettings::*setting)
{
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db || !db->Setting)
        return QString();
    // Settings a restore could not read are read again: the question and answer are never those
    // of the diary it replaced, and while they cannot be read there are none.
    if (db->Setting->NotRead && !db->ReadObject(db->Setting.get()))
        return QString();
    return db->Setting.get()->*setting;
}

} // namespace

Window_password::Window_password(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Password"));
    // Not resizable by the user: the size is fixed in each of the two states, and the height is
    // free only while the disclosure moves it from one to the other (see resizeEvent).
    setFixedSize(kWidth, kClosedHeight);

    StaticText1 = new QLabel(QStringLiteral("Please input password first."), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(20, 13, 338, 20);
    StaticText1->setFont(FontMap::layoutFont(QStringLiteral("System"), 13));

    EdfPassword = new QLineEdit(this);
    EdfPassword->setObjectName(QStringLiteral("EdfPassword"));
    EdfPassword->setGeometry(20, 43, 338, 22);
    EdfPassword->setFont(FontMap::layoutFont(QStringLiteral("System"), 13));
    EdfPassword->setEchoMode(QLineEdit::Password);

    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(280, 112, 80, 20);
    OKButton->setFont(FontMap::layoutFont(QStringLiteral("System"), 13));
    OKButton->setDefault(true);

    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(190, 112, 80, 20);
    CancelButton->setFont(FontMap::layoutFont(QStringLiteral("System"), 13));
    CancelButton->setAutoDefault(false);

    StaticText2 = new QLabel(QStringLiteral("Forgot Password"), this);
    StaticText2->setGeometry(41, 71, 312, 20);
    StaticText2->setFont(FontMap::layoutFont(QStringLiteral("System"), 11));

    DisclosureTriangle1 = new QToolButton(this);
    DisclosureTriangle1->setObjectName(QStringLiteral("DisclosureTriangle1"));
    DisclosureTriangle1->setGeometry(20, 71, 18, 18);
    DisclosureTriangle1->setCheckable(true);
    DisclosureTriangle1->setAutoRaise(true);
    DisclosureTriangle1->setArrowType(Qt::RightArrow);
    // Reached by Tab and opened by Space, so that the recovery is within the keyboard's reach;
    // a click leaves the focus where it was.
    DisclosureTriangle1->setFocusPolicy(Qt::TabFocus);
    DisclosureTriangle1->setAccessibleName(StaticText2->text());
    // A triangle only: no button frame when it is open; an edge in the highlight colour while it
    // has the focus.
    DisclosureTriangle1->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: 2px; }"
                       "QToolButton:focus { border-color: palette(highlight); }"));

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(400);

    PassSNPanel = new ContPassSN(this);
    PassSNPanel->setObjectName(QStringLiteral("PassSNPanel"));
    PassSNPanel->setGeometry(12, 181, 355, 209);
    PassSNPanel->hide();
    // The panel's lower edge reaches below the buttons' top: the buttons stay in front.
    OKButton->raise();
    CancelButton->raise();

    setTabOrder(EdfPassword, OKButton);
    setTabOrder(OKButton, CancelButton);
    setTabOrder(CancelButton, DisclosureTriangle1);
    setTabOrder(DisclosureTriangle1, PassSNPanel->EdfAnswer);

    connect(OKButton, &QPushButton::clicked, this, &Window_password::OKButton_Action);
    connect(CancelButton, &QPushButton::clicked, this, &Window_password::CancelButton_Action);
    connect(DisclosureTriangle1, &QToolButton::toggled, this, [this](bool open) {
        DisclosureTriangle1->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        DisclosureTriangle1_Action();
    });
    connect(Timer1, &QTimer::timeout, this, &Window_password::Timer1_Action);

    OKButton_Open();
    CancelButton_Open();
    PassSNPanel_Open();
    Event_Open();
}

void Window_password::ShowModal()
{
    Window_password window;
    window.setWindowModality(Qt::ApplicationModal);
    Dialogs::Shown record;
    record.kind = QStringLiteral("Window_password");
    record.title = window.windowTitle();
    Dialogs::execOrDrive(&window, record);
}

void Window_password::reject()
{
    CancelButton_Action();
}

void Window_password::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
}

void Window_password::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int height = event->size().height();
    const int top = height - kButtonsFromBottom;
    OKButton->move(OKButton->x(), top);
    CancelButton->move(CancelButton->x(), top);
    // The disclosure's move has reached the height of its state: fixed again there.
    if (height == stateHeight())
        setFixedHeight(height);
}

int Window_password::stateHeight() const
{
    return DisclosureTriangle1->isChecked() ? kClosedHeight + kRecoveryGrowth : kClosedHeight;
}

void Window_password::OKButton_Open()
{
    OKButton->move(280, OKButton->y());
}

void Window_password::CancelButton_Open()
{
    CancelButton->move(190, CancelButton->y());
}

void Window_password::PassSNPanel_Open()
{
    PassSNPanel->move(PassSNPanel->x(), 93);
    PassSNPanel->GroupBox1->move(PassSNPanel->GroupBox1->x(), PassSNPanel->GroupBox1->y() + 2);
}

void Window_password::Event_Open()
{
    const QString question = storedSetting(&MerSettings::PwQuestion);
    if (!question.isEmpty())
        PassSNPanel->LbQuestion->setText(question);
    else
        PassSNPanel->EdfAnswer->setEnabled(false);

    m_unreadable = PasswordShared::State() == PasswordShared::Stored::Unreadable;
    if (m_unreadable)
        StaticText1->setText(QStringLiteral("The password file cannot be read."));
}

void Window_password::OKButton_Action()
{
    if (EdfPassword->isEnabled())
        CheckPassword();
    else if (PassSNPanel->FocusItem != 0)
        CheckAnswer();
}

void Window_password::CheckPassword()
{
    if (PasswordShared::ValidatePassword(EdfPassword->text())) {
        PasswordShared::PasswordCorrect = true;
        accept();
        return;
    }
    PasswordShared::PasswordCorrect = false;
    ++TimeTried;
    if (TimeTried == kTries) {
        OKButton->setEnabled(false);
        EdfPassword->setEnabled(false);
        DisclosureTriangle1->setEnabled(false);
    }
    const QString explanation =
        m_unreadable ? QStringLiteral("Merrowin cannot read its password file, so no password can open the diary:\n") +
                           QDir::toNativeSeparators(PasswordShared::PasswordFile()) +
                           QStringLiteral("\n\nIf you have set a security question, open \"Forgot Password\" and "
                                          "give its answer to remove the password.")
                     : QString();
    Dialogs::message(QStringLiteral("The password that you entered is not valid."), explanation, this);
    EdfPassword->clear();
}

void Window_password::CheckAnswer()
{
    // The stored answer is read afresh on every try.
    const QString stored = storedSetting(&MerSettings::PwAnswer);
    if (PasswordShared::AnswerMatches(PassSNPanel->EdfAnswer->text(), stored)) {
        QString error;
        const bool removed = PasswordShared::SavePassword(QString(), &error);
        // The answer proves who the user is, so the diary opens even when the password
        // could not be removed; the user is told the truth about it.
        PasswordShared::PasswordCorrect = true;
        if (removed)
            Dialogs::message(QStringLiteral("Your password has been successfully removed."), QString(), this);
        else
            Dialogs::message(QStringLiteral("Your password could not be removed."),
                             error + QStringLiteral("\n\nThe diary opens this time; the password stays set."), this,
                             Dialogs::Icon::Caution);
        accept();
        return;
    }
    ++TimeSNTired;
    PassSNPanel->EdfAnswer->clear();
    PasswordShared::PasswordCorrect = false;
    if (TimeSNTired == kTries) {
        PassSNPanel->EdfAnswer->setEnabled(false);
        OKButton->setEnabled(false);
    }
    Dialogs::message(QStringLiteral("The answer you entered is not correct."), QString(), this);
}

void Window_password::CancelButton_Action()
{
    PasswordShared::PasswordCorrect = false;
    QDialog::reject();
}

void Window_password::DisclosureTriangle1_Action()
{
    const bool open = DisclosureTriangle1->isChecked();
    // The height is free while it moves to the state's own.
    setMinimumHeight(kClosedHeight);
    setMaximumHeight(kClosedHeight + kRecoveryGrowth);
    AKCore::Animate(this, AKCore::CreateRect(y(), x(), stateHeight(), width()), 0.25, 0);
    if (open) {
        EdfPassword->setEnabled(false);
        Timer1->start();
    } else {
        EdfPassword->setEnabled(true);
        PassSNPanel->hide();
        // The panel's lower edge reaches below the buttons' top: the buttons stay in front.
        OKButton->raise();
        CancelButton->raise();
        Timer1->stop();
    }
}

void Window_password::Timer1_Action()
{
    PassSNPanel->show();
    // The answer is typed next: the password field that had the focus is disabled by now.
    if (PassSNPanel->EdfAnswer->isEnabled())
        PassSNPanel->EdfAnswer->setFocus(Qt::OtherFocusReason);
}

void Window_password::Event_Activate()
{
    ActiveWindowTracking::activated(this);
}

void Window_password::Event_Deactivate()
{
    ActiveWindowTracking::deactivated(this);
}
