#pragma once

#include <QDialog>

// The "Set Password" window.
class Window_setpass : public QDialog
{
    Q_OBJECT
public:
    explicit Window_setpass(QWidget* parent = nullptr);
    // Shows the window modally within the parent; returns when it closes.
    static void ShowModalWithin(QWidget* parent);
};
