#pragma once

#include <QDialog>

// The "Template" dialog that saves, lists and removes isolate templates.
class Window_template : public QDialog
{
    Q_OBJECT
public:
    explicit Window_template(QWidget* parent = nullptr);
    // Shows the dialog as a sheet of the parent; returns when it closes.
    static void ShowSheet(QWidget* parent);
};
