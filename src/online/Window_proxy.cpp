/*
 * Lets the user edit whether a proxy is used, its address and its port, all kept in the diary
 * database's settings. ShowDialog makes sure the stored values could be read before the window
 * opens, and Event_Open, run at the end of the constructor, copies them into the fields. Both
 * buttons lead to buttonAction, which saves or rejects according to the label of the one pressed.
 * OKButtonClick checks the input and stores the three values in one change.
 */
#include "online/Window_proxy.h"

#include "database/DBShared.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPushButton>
#include <QRegularExpressionValidator>

// Set by the constructor; a QPointer turns null by itself once the window is destroyed.
QPointer<Window_proxy> Window_proxy::s_open;

Window_proxy::Window_proxy(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Proxy Setting"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(292, 163);
    s_open = this;

    ChkProxyUsed = new QCheckBox(QStringLiteral("Use Proxy"), this);
    ChkProxyUsed->setGeometry(21, 14, 251, 20);
    StaticText1 = new QLabel(QStringLiteral("Server:"), this);
    StaticText1->setGeometry(21, 46, 54, 20);
    StaticText2 = new QLabel(QStringLiteral("Port:"), this);
    StaticText2->setGeometry(21, 78, 54, 20);
    EdfAddress = new QLineEdit(this);
    EdfAddress->setGeometry(87, 46, 185, 22);
    EdfPort = new QLineEdit(this);
    EdfPort->setGeometry(87, 76, 185, 22);
    // Allows at most five digits, or none. That still lets 99999 through, so the upper limit is
    // checked in OKButtonClick.
    EdfPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), EdfPort));
    OKButton = new QPushButton(QStringLiteral("Save"), this);
    OKButton->setGeometry(100, 123, 80, 20);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setGeometry(192, 123, 80, 20);
    setTabOrder(ChkProxyUsed, EdfAddress);
    setTabOrder(EdfAddress, EdfPort);
    setTabOrder(EdfPort, OKButton);
    setTabOrder(OKButton, CancelButton);
    connect(OKButton, &QPushButton::clicked, this, &Window_proxy::OKButton_Action);
    connect(CancelButton, &QPushButton::clicked, this, &Window_proxy::CancelButton_Action);
    Event_Open();
}

Window_proxy::~Window_proxy() = default;

void Window_proxy::ShowDialog(QWidget* parent)
{
    // The proxy a restore could not read from the diary is read again before it is shown.
    if (MerDatabase* db = GlobalFunctions::db.get();
        db && db->Setting &&
        !db->EnsureRead(db->Setting.get(), QStringLiteral("The proxy settings could not be opened")))
        return;
    // Also reached without a database or its settings; Event_Open then leaves the fields empty.
    Dialogs::execWindow<Window_proxy>(QStringLiteral("Window_proxy"), QStringLiteral("Proxy Setting"), parent);
}

void Window_proxy::Event_Open()
{
    // The platform's order: Cancel on the left, the default Save on the right.
    OKButton->setText(QStringLiteral("Cancel"));
    OKButton->setDefault(false);
    OKButton->setAutoDefault(false);
    CancelButton->setText(QStringLiteral("Save"));
    CancelButton->setDefault(true);
    CancelButton->setAutoDefault(true);

    const MerSettings* settings = GlobalFunctions::db ? GlobalFunctions::db->Setting.get() : nullptr;
    if (!settings)
        return;
    ChkProxyUsed->setChecked(settings->ProxyUsed);
    EdfAddress->setText(settings->ProxyAddress);
    // A port of 0 stands for none, so the field stays empty instead of showing "0".
    if (settings->ProxyPort != 0)
        EdfPort->setText(QString::number(settings->ProxyPort));
}

void Window_proxy::OKButton_Action()
{
    buttonAction(OKButton);
}

void Window_proxy::CancelButton_Action()
{
    buttonAction(CancelButton);
}

void Window_proxy::buttonAction(QPushButton* button)
{
    // The label decides, not the member's name, because Event_Open has put "Cancel" on OKButton
    // and "Save" on CancelButton. A new wording for Save must be changed here too, or the button
    // would reject the input.
    if (button->text() == QLatin1String("Save")) {
        if (OKButtonClick())
            return;
        accept();
        return;
    }
    reject();
}

// Returns true when the window must stay open and false when it may close, so the result of
// ChangeSettings is negated below.
bool Window_proxy::OKButtonClick()
{
    // An empty field converts to 0, which the next check treats as a missing port; "0" is refused
    // in the same way, and "00080" gives 80.
    const int port = EdfPort->text().toInt();
    // With the box unticked, an empty address and port pass and are stored as an empty text and 0.
    if (ChkProxyUsed->isChecked() && (EdfAddress->text().isEmpty() || port == 0)) {
        Dialogs::message(QStringLiteral("Please enter both the server address and the port."), QString(), this);
        return true;
    }
    // A port is a number from 1 to 65535.
    if (port > 65535) {
        Dialogs::message(QStringLiteral("Please enter a port from 1 to 65535."), QString(), this);
        return true;
    }
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db || !db->Setting)
        return false;
    // Not stored, the window stays with what was typed.
    return !db->ChangeSettings(QStringLiteral("Your proxy settings were not saved"), [&](MerSettings& s) {
        s.ProxyUsed = ChkProxyUsed->isChecked();
        s.ProxyAddress = EdfAddress->text();
        s.ProxyPort = port;
        return true;
    });
}
