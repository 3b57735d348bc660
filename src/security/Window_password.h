#pragma once

#include <QDialog>
#include <functional>

class ContPassSN;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

// The modal "Password" prompt. Its result is left in PasswordShared::PasswordCorrect: true after
// the right password, or after the right security answer, which removes the password. Each
// prompt allows three wrong passwords and three wrong answers; then only Cancel is left.
class Window_password : public QDialog
{
    Q_OBJECT
public:
    // A test's stand-in for the user: run on the built window in place of the modal display
    // (answer Dialogs::custom with QVariant::fromValue(Driver{…})).
    using Driver = std::function<void(Window_password*)>;

    explicit Window_password(QWidget* parent = nullptr);

    // Builds a prompt, shows it modally and returns when it has closed.
    static void ShowModal();

    QLabel* StaticText1 = nullptr;
    QLineEdit* EdfPassword = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QLabel* StaticText2 = nullptr;
    QToolButton* DisclosureTriangle1 = nullptr;
    QTimer* Timer1 = nullptr;
    ContPassSN* PassSNPanel = nullptr;

public Q_SLOTS:
    // Escape and the window manager's close end the prompt as Cancel does.
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    // OK and Cancel are anchored to the bottom edge.
    void resizeEvent(QResizeEvent* event) override;

private:
    // The window's height in the disclosure's present state (closed or open).
    int stateHeight() const;
    void OKButton_Action();
    void OKButton_Open();
    void CancelButton_Action();
    void CancelButton_Open();
    void DisclosureTriangle1_Action();
    void Timer1_Action();
    void PassSNPanel_Open();
    void Event_Activate();
    void Event_Deactivate();
    void Event_Open();

    void CheckPassword();
    void CheckAnswer();

    qint32 TimeTried = 0;
    qint32 TimeSNTired = 0;
    // The password file is there but cannot be read: no password opens it.
    bool m_unreadable = false;
};

Q_DECLARE_METATYPE(Window_password::Driver)
