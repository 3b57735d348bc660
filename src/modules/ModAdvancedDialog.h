#pragma once

#include "modules/ModMacro.h"
#include "modules/ModSheetDialog.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidgetItem;
class RowListWidget;
class Window_modules;

// "Advanced Options" of the module the editor holds: its order, its macro text with a syntax
// check, whether a day without rows shows the rows of the last day with some, whether it is a
// prebuilt module (shown only), and per field the Refer ID by which macros address it, the last
// value and the Editable and Button flags. It works on the editor's module and fields in memory:
// a confirmed change goes into them and marks the editor changed; nothing is stored here.
class ModAdvancedDialog : public ModSheetDialog
{
    Q_OBJECT
public:
    // A test's stand-in for the user, run on the built dialog in place of the modal display.
    using Driver = std::function<void(ModAdvancedDialog*)>;

    explicit ModAdvancedDialog(Window_modules* editor);

    QLabel* SttModName = nullptr;
    QLabel* StaticText4 = nullptr;
    QCheckBox* ChkPrebuilt = nullptr;
    QLineEdit* EdfPrebuiltID = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* EdfOrder = nullptr;
    QLabel* StaticText3 = nullptr;
    RowListWidget* FieldsList = nullptr;
    QLabel* StaticText2 = nullptr;
    QPushButton* PbnTest = nullptr;
    QLabel* SttErr = nullptr;
    QPlainTextEdit* EdfMacro = nullptr;
    QCheckBox* ChkShowLast = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    ModMacro MacroTester;

    // Fills the dialog from the editor's module and fields, shows it, writes a confirmed change
    // back and closes it.
    void ShowDialog();

public Q_SLOTS:
    // The close box, and the button that reads "Cancel".
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

    void Event_Open();
    bool confirmed() override;
    void FieldsList_Open();
    void FieldsList_CellAction(int row, int column);
    void PbnTest_Action();
    void MacroTester_CompilerError(qint32 line, qint32 errorNumber, const QString& message);
    void EdfPrebuiltID_TextChange();

private:
    void fill();
    void writeBack();
    bool prebuilt() const;
    void edited();

    Window_modules* m_editor = nullptr;
    bool Cancelled = true;
    bool FoundAnError = false;
    bool IsChanged = false;
    int RowEdited = -1;
    bool m_filling = false;
};

Q_DECLARE_METATYPE(ModAdvancedDialog::Driver)
