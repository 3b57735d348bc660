#pragma once

#include <QDialog>

// Base of the modal dialogs that confirm through a check: the action handler calls
// Validate() and, when it passes, sets IsOK and hides the window; the dialog's show method
// stores its data only when IsOK is true afterwards.
class DialogShared : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    bool IsOK = false;

    // The dialog's check before it confirms; shows its own messages. Without an override a
    // dialog can never be confirmed.
    virtual bool Validate() { return false; }
};
