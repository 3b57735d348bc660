#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The "Set Password" sheet: sets, changes or removes the diary password, with an optional
// security question and answer for removing a forgotten one. The stored answer is never shown:
// an empty answer field keeps it.
class Window_setpass : public QDialog
{
    Q_OBJECT
public:
    // A test's stand-in for the user: run on the built dialog in place of the modal display
    // (answer Dialogs::custom with QVariant::fromValue(Driver{…})).
    using Driver = std::function<void(Window_setpass*)>;

    explicit Window_setpass(QWidget* parent = nullptr);

    // Shows the dialog as a sheet of the parent; returns when it has closed.
    static void ShowModalWithin(QWidget* parent);

    QLineEdit* EdfPassword = nullptr;
    QLineEdit* EdfConfirm = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* PbnRemove = nullptr;
    QLabel* StaticText3 = nullptr;
    QLineEdit* TxtQuestion = nullptr;
    QLineEdit* TxtAnswer = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OKButton_Action();
    void OKButton_Open();
    void CancelButton_Action();
    void CancelButton_Open();
    void PbnRemove_Action();
    void TxtQuestion_GotFocus();
    void TxtQuestion_LostFocus();
    void Event_Activate();
    void Event_Deactivate();
    void Event_Open();

    // Shows the message of a failed check and puts the focus into the field it names.
    void Refuse(const QString& message, QLineEdit* field);
    // Stores the question and answer in the diary when they changed; false (nothing changed) when
    // the backup copy or the write failed.
    bool StoreRecovery(const QString& question, const QString& answer);
};
