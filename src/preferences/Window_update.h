#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Software Update": offers the newer version that a check found, with its description. It does
// not block the other windows. Its opener fills SttNewInfo and EdfDesc and shows it.
class Window_update : public QDialog
{
    Q_OBJECT
public:
    explicit Window_update(QWidget* parent = nullptr);

    // The one update window, created on first use (and anew after it closed).
    static Window_update* instance();
    static Window_update* existing();

    QLabel* Canvas1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* SttNewInfo = nullptr;
    QPlainTextEdit* EdfDesc = nullptr;
    QPushButton* PushButton3 = nullptr; // "Skip This Version"
    QPushButton* PushButton1 = nullptr; // "Remind Me Later"
    QPushButton* PushButton2 = nullptr; // "Download Now"

    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    void Event_Activate();
    void Event_Deactivate();
    void Event_Close();

    // Escape acts as "Remind Me Later".
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static QPointer<Window_update> s_instance;
};
