#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The wizard's login page: the account's name and password, Remember Password, the proxy
// settings and the password-reset page.
class SyncLogin : public QWidget
{
    Q_OBJECT
public:
    explicit SyncLogin(QWidget* parent = nullptr);

    // What the password field shows for a remembered password.
    static const QString PasswordMask;

    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLineEdit* EdfName = nullptr;
    QLabel* StaticText3 = nullptr;
    QLineEdit* EdfPass = nullptr;
    QLabel* SttErrorMac = nullptr;
    QCheckBox* ChkPass = nullptr;
    QPushButton* PtnProxy = nullptr;
    QWidget* ProWheel = nullptr;
    QCheckBox* ChkSecure = nullptr;
    QPushButton* PtnPass = nullptr;

    void EdfPass_GotFocus();
    void PtnProxy_Action();
    void ChkPass_Action();
    void ChkSecure_Action();
    void PtnPass_Action();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
