#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;

// The start-up notice, shown on one start in ten; it opens the main window when OK is
// pressed or ten seconds after it appeared, whichever comes first.
class Window_splash : public QWidget
{
    Q_OBJECT
public:
    explicit Window_splash(QWidget* parent = nullptr);

    // The one notice window, created when first asked for.
    static Window_splash* instance();
    static Window_splash* existing();

    QPushButton* PushButton1 = nullptr;
    QTimer* Timer1 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* Canvas1 = nullptr;
    QLabel* StaticText6 = nullptr;

    void PushButton1_Action();
    void Timer1_Action();
    void StaticText3_Open();
    // Opens the main window; runs once however often it is triggered.
    void ShowMain();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_mainShown = false;
    static QPointer<Window_splash> s_instance;
};
