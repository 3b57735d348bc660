#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The proxy settings of the online service's connections: on or off, server and port, stored in
// the settings at once.
class Window_proxy : public QDialog
{
    Q_OBJECT
public:
    explicit Window_proxy(QWidget* parent = nullptr);
    ~Window_proxy() override;

    // The open dialog, if any.
    static Window_proxy* instance() { return s_open.data(); }
    // Shows the dialog modally; returns when it has closed.
    static void ShowDialog(QWidget* parent = nullptr);

    QCheckBox* ChkProxyUsed = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLineEdit* EdfAddress = nullptr;
    QLineEdit* EdfPort = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // Checks and stores the entries; true when the dialog stays open (they were refused).
    bool OKButtonClick();

private:
    void Event_Open();
    void OKButton_Action();
    void CancelButton_Action();
    void buttonAction(QPushButton* button);

    static QPointer<Window_proxy> s_open;
};
