#pragma once

#include <QDialog>
#include <QPointer>

// The sync wizard.
class Window_sync : public QDialog
{
    Q_OBJECT
public:
    explicit Window_sync(QWidget* parent = nullptr);
    ~Window_sync() override;
    // Shows the wizard modally; returns when it closes.
    static void ShowModal(QWidget* parent);
    // Closes the open wizard, if any.
    static void CloseOpen();

private:
    static QPointer<Window_sync> s_open;
};
