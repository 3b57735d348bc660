#pragma once

#include <QDialog>

// The preferences window.
class Window_preferences : public QDialog
{
    Q_OBJECT
public:
    explicit Window_preferences(QWidget* parent = nullptr);
    // Shows the window modally within the parent; returns when it closes.
    static void ShowModalWithin(QWidget* parent);
};
