#pragma once

#include "modules/ModData.h"
#include "modules/ModField.h"
#include "platform/Dialogs.h"

#include <QDialog>
#include <functional>

class DateTimeBox;
class GradientButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class RowListWidget;
class Window_main;

// "Modules Setting": the editor of the user modules. The user picks a module in the combo box,
// edits its fields in the list (add and remove by the row icons, rename in place, reorder by
// dragging) and, for the field selected, its type and properties; the module commands create,
// remove and rename modules. The module being edited lives in memory (MData, MFields and the
// rows of FieldsList) until it is saved in one transaction: by the right-hand "OK", or by "Save"
// when the user leaves it with unsaved edits. Creating and removing a module are stored at once.
// A module that could not be read whole (its row, its properties, the list of its fields or one
// of them) is told and not opened, so that nothing of it can be saved over what is stored.
// The "changed" mark follows the user's own edits; what the window fills in itself never sets
// it. No two modules may share a name, letter case not counting.
class Window_modules : public QDialog
{
    Q_OBJECT
public:
    // A test's stand-in for the user, run on the built window in place of the modal display.
    using Driver = std::function<void(Window_modules*)>;

    explicit Window_modules(QWidget* parent = nullptr);
    ~Window_modules() override;

    // The open editor, or nullptr.
    static Window_modules* instance();
    // Opens the editor modally over the main window, at the module ModData::ModCustomID names
    // (-1: none); when it has closed, the window's module grids are rebuilt from the diary.
    static void ShowModal(Window_main* window);

    ModData MData;
    QList<ModField> MFields;
    bool IsModChanged = false;

    QComboBox* ModulesList = nullptr;
    RowListWidget* FieldsList = nullptr;
    QPushButton* BBnRemove = nullptr;
    QPushButton* BBnAdd = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QLabel* SttType = nullptr;
    QComboBox* PpmType = nullptr;
    QLabel* SttOption = nullptr;
    QPlainTextEdit* EdfOptions = nullptr;
    QLabel* SttUnit = nullptr;
    QLineEdit* EdfUnit = nullptr;
    QLineEdit* EdfDefaultValue = nullptr;
    QLabel* SttDefault = nullptr;
    QCheckBox* ChkAutoFill = nullptr;
    QCheckBox* ChkHide = nullptr;
    GradientButton* TBRemove = nullptr;
    GradientButton* TBAdd = nullptr;
    QLabel* SttKind = nullptr;
    QRadioButton* RbnDateTime = nullptr;
    QRadioButton* RbnDateOnly = nullptr;
    QRadioButton* RbnTimeOnly = nullptr;
    QWidget* CanvasValue = nullptr;
    QRadioButton* RbnDefaultNo = nullptr;
    QRadioButton* RbnDefaultYes = nullptr;
    QPushButton* BBnRename = nullptr;
    QPushButton* PbnAdvanced = nullptr;
    GradientButton* TBRename = nullptr;
    DateTimeBox* DateTimeSetter = nullptr;
    QCheckBox* CheckNotUse = nullptr;
    QPushButton* PbnAdvanced1 = nullptr;

    // The row whose field the property controls show (-1: none), the icon rows under the pointer
    // and pressed, and the last temporary id given to a field.
    qint32 currListIndex() const { return CurrListIndex; }
    qint32 highlightLine() const { return HighlightLine; }
    qint32 pressedLine() const { return PressedLine; }
    qint32 lastFieldTempID() const { return LastFieldTempID; }

public Q_SLOTS:
    // Every way the window closes ends here; it rebuilds the main window's module grids.
    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    virtual void AddOrRemoveIconClick(qint32 row);
    virtual void AskAndRemoveField(qint32 index, qint32 row);
    virtual void AskAndRemoveModule();
    // False when the user cancelled, or when "Save" could not store the module.
    virtual bool AskAndSaveData();
    virtual void CreateNewModule();
    virtual void DrawAddRemoveIcons();
    virtual void EnableAllField(bool enable);
    // False when the module's fields could not all be read: then none is listed.
    virtual bool LoadFieldFromMData();
    virtual void LoadFieldFromMField(qint32 row);
    virtual void RenameField(qint32 row);
    virtual void RenameModule();
    virtual void ResetFields();
    // Stores the module, its Hide switch and its fields (new, changed and removed) in one
    // transaction after the backup copy. False, told, when that failed: nothing is stored and the
    // edits stay as they were.
    virtual bool SaveModuleToDB();
    virtual void SaveValuesToMField(qint32 row);
    virtual void SetSpecialFields();

    void Event_Open();
    void Event_Activate();
    void Event_Deactivate();
    void Event_Close();
    void OKButton_Action();
    void CancelButton_Action();
    void ModulesList_Open();
    void ModulesList_Change();
    void FieldsList_Open();
    // True takes the click: the list neither selects nor drags.
    bool FieldsList_CellClick(qint32 row);
    bool FieldsList_MouseDown(int x, int y);
    void FieldsList_MouseUp(int x, int y);
    void FieldsList_MouseMove(int x, int y);
    void FieldsList_MouseExit();
    void FieldsList_Change();
    bool FieldsList_KeyDown(int key);
    void FieldsList_DoubleClick(int x, int y);
    void FieldsList_CellAction(int row, int column);
    // True refuses the drop.
    bool FieldsList_DragReorderRows(int newPosition);
    void PpmType_Change();
    void BBnAdd_Open();
    void BBnRemove_Open();
    void BBnRename_Open();
    void TBAdd_Open();
    void TBRemove_Open();
    void TBRename_Open();
    void PbnAdvanced_Open();
    void PbnAdvanced1_Open();
    void PbnAdvanced_Action();
    void PbnAdvanced1_Action();

private:
    bool AskToChangeType();
    qint32 FindFieldIndex(qint32 row) const;
    bool LoadFieldsList();
    void OKButtonClick();
    void RemoveCurrentModule();
    void RemoveField(qint32 index, qint32 row);
    // Removes the last entry of the list when no stored module has its name (a new module whose
    // first save failed). The check runs behind the busy window; false, nothing removed, when it
    // could not be made (the database's error in `failure`).
    bool RemoveNoUsedRow(SqlHelpers::Failure& failure);

    // A question over the window, with its title, the question icon and a "Cancel" button.
    Dialogs::Button ask(const QString& message, const QString& explanation, const QString& action,
                        const QString& alternate = QString());
    // The window's own parts of opening: controls first, then the window.
    void openControls();
    void buttonAction(const QPushButton* pressed);
    // The user's edit of a property control, module switch or field list.
    void edited();
    // Enables the controls that act on a chosen module.
    void enableModuleControls(bool enable);
    // Empties the field list down to its add row.
    void clearFieldsList();
    void appendAddRow();
    // The no-module state: nothing loaded, nothing selected.
    void forgetModule();
    // Tells, once in the user's action, that the module of that name (empty: not known) could not
    // be read and is not opened: why in plain words when the database's error says it.
    void tellUnread(const QString& name, const SqlHelpers::Failure& failure = {});
    // Lists the fields in the field list (after the module's Hide switch), as LoadFieldsList does
    // with those it reads.
    void showFields(const QList<ModField>& fields);
    // Selects the entry of that name (letter case not counting) with InnerModChanged set.
    void selectModuleEntry(const QString& name);
    // Whether the name is taken by a listed entry or by a stored module other than `exceptID`,
    // letter case not counting; no answer, told, when the stored modules could not be read.
    std::optional<bool> nameTaken(const QString& name, qint32 exceptID);
    // The row of the field list that shows the field of that TempID, or -1.
    qint32 rowOfTempID(qint32 tempID) const;
    qint32 rowTag(qint32 row) const;
    // CurrListIndex and the field it names (which follows that field when rows move).
    void setCurrListIndex(qint32 row);
    void selectRowQuietly(qint32 row);
    // The column and row of the field list under a point of its viewport (-1: none).
    qint32 columnAt(int x) const;
    qint32 rowAt(int x, int y) const;
    bool isAddRow(qint32 row) const;
    void fieldsDropped();

    qint32 CurrListIndex = 0;
    qint32 HighlightLine = -1;
    qint32 PressedLine = -1;
    bool InnerFieldTypeChanged = false;
    bool InnerModChanged = false;
    qint32 LastFieldTempID = -1;

    qint32 m_shownTempID = -1;     // the TempID of the field CurrListIndex names
    bool m_quietSelection = false; // the window changes the field list's rows or selection
    bool m_filling = false;        // the window sets the property controls
    bool m_pressTaken = false;     // a press in the icon column, waiting for its release
    QString m_editStartText;       // the title as the in-place edit found it
    bool m_closed = false;
};

Q_DECLARE_METATYPE(Window_modules::Driver)
