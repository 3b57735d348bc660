#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

// The about window: the program's icon, name, version and rights notice.
class Window_about : public QWidget
{
    Q_OBJECT
public:
    explicit Window_about(QWidget* parent = nullptr);

    // The one about window, created on first use.
    static Window_about* instance();
    static Window_about* existing();

    // "Version " + the short version + "." + the build number.
    static QString VersionText();

    QPushButton* PushButton1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* Canvas1 = nullptr;

    void StaticText2_Open();
    void PushButton1_Action();
    void Event_Activate();
    void Event_Deactivate();

protected:
    void changeEvent(QEvent* event) override;

private:
    static QPointer<Window_about> s_instance;
};
