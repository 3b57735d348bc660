#pragma once

#include "modules/ModSheetDialog.h"

#include <functional>

class QLabel;
class QLineEdit;

// "Input Module Name": asks for the name of a new module, or a new name for the module being
// edited, over the module editor. It refuses, with a beep, an empty name and the current name
// (letter case not counting); whether another module has the name is the caller's question.
class ModNameInputDialog : public ModSheetDialog
{
    Q_OBJECT
public:
    // A test's stand-in for the user, run on the built dialog in place of the modal display.
    using Driver = std::function<void(ModNameInputDialog*)>;

    explicit ModNameInputDialog(QWidget* editor);

    QLabel* SttMessage = nullptr;
    QLineEdit* EdfModName = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // Shows the dialog and closes it again: the name typed when the user confirmed, the empty
    // text when the dialog was cancelled or closed. `name` is the current name (empty for a new
    // module).
    QString ShowDialog(const QString& name);

public Q_SLOTS:
    // Escape, the close box and the button that reads "Cancel".
    void reject() override;

protected:
    void Event_Open();
    bool confirmed() override;

private:
    // True when the typed name is refused (beeped, the field focused).
    bool OKButtonClick();

    bool Cancelled = false;
    bool m_confirmed = false;
    QString CurrModName;
};

Q_DECLARE_METATYPE(ModNameInputDialog::Driver)
