#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;

// The charts alert: what to do when the charts stay empty, with a box against showing it again.
// A movable modal dialog; closing it with the box ticked leaves the marker "ShowChartsAlert" in
// the support folder.
class Window_alert : public QDialog
{
    Q_OBJECT
public:
    explicit Window_alert(QWidget* parent = nullptr);
    ~Window_alert() override;

    // The open alert, or a new one shown over `parent`.
    static Window_alert* instance(QWidget* parent = nullptr);
    // The open alert, or a new one over `parent` that is not shown yet, so that it can be placed
    // before the window manager takes it.
    static Window_alert* unshown(QWidget* parent = nullptr);
    static Window_alert* existing();

    QLabel* Canvas1 = nullptr;
    QLabel* Message = nullptr;
    QCheckBox* Option = nullptr;
    QPushButton* OKButton = nullptr;

    void OKButton_Action();
    void Event_Activate();
    void Event_Close();
    void Event_Deactivate();
    void Event_Open();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static QPointer<Window_alert> s_instance;
    bool m_opened = false;
    bool m_closed = false;
};
