#pragma once

#include "modules/ModSheetDialog.h"

#include <functional>

class QLabel;
class ModRowList;

// "Reorder Modules": lists every module by its stored order and lets the user drag the names,
// or move the selected one with "Move Up" and "Move Down"; "Save" stores each module's place
// (counted from 0) as its order, all in one transaction.
class ModReorderDialog : public ModSheetDialog
{
    Q_OBJECT
public:
    // A test's stand-in for the user, run on the built dialog in place of the modal display.
    using Driver = std::function<void(ModReorderDialog*)>;

    explicit ModReorderDialog(QWidget* editor);

    QLabel* SttMessage = nullptr;
    ModRowList* ModulesList = nullptr;
    QPushButton* PbnMoveUp = nullptr;
    QPushButton* PbnMoveDown = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // Shows the dialog over the editor and closes it again; true when the order was saved.
    bool ShowDialog();

    // The names in the order the list shows them.
    QStringList Names() const;

public Q_SLOTS:
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

    void Event_Open();
    bool confirmed() override;
    void MoveUp();
    void MoveDown();

private:
    // Writes the order; true when that failed (told, the dialog stays open).
    bool OKButtonClick();
    void moveSelected(int by);

    bool m_saved = false;
};

Q_DECLARE_METATYPE(ModReorderDialog::Driver)
