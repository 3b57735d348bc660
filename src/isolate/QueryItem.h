#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

#include "isolate/QueryData.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QueryBox;

// One criterion row of the Isolate criteria box: field, item (for the three item groups),
// operator and value. Rows come in groups of three sharing one group number: the main row
// (Type 0) with its "-", "+" and disclosure triangle, the "Day Before:" row (Type 1) and the
// "Day After:" row (Type 2). Only the box creates rows; a row reaches its box as its parent.
class QueryItem : public QWidget
{
    Q_OBJECT
public:
    // Design size of a row.
    static constexpr int DesignWidth = 743;
    static constexpr int RowHeight = 30;

    // Makes a row of the kind (0 main, 1 day before, 2 day after) embedded in `box` at the
    // design width, and runs its open steps.
    QueryItem(qint32 kind, QWidget* box);

    // Groups in use in the box, removed ones not counted.
    static qint32 AvailableCount;
    // The last group number given out; only grows.
    static qint32 IDCount;

    bool Extented = false;
    qint32 ID = 0;
    bool Removed = false;
    qint32 Type = 0;

    bool PpmsVisible() const { return mPpmsvisible; }
    void setPpmsVisible(bool value);
    QString SubTitle() const;
    void setSubTitle(const QString& value);

    // Sets the row's width; the controls anchored to the right keep their distance from the
    // right edge and the field pop-up takes up the difference.
    void SetWidth(int width);

    void DisableRemoveButton();
    void EnableRemoveButton();
    void SetPpmTopVista();

    // The row as a criterion (TargetSub the item's id as text, or its caption when no
    // definition has it); nullptr when the row is not complete.
    std::unique_ptr<QueryData> GetValue() const;
    // Fills the row from list[index] and stores `kind` as its Type.
    void SetValue(const QList<QueryData>& list, qint32 index, qint32 kind);
    // Back to the state of a newly opened row of its kind.
    void Reset();

    // Handlers.
    void PpmField_Change();
    void PpmField_Open();
    void PpmOperation_Change();
    bool EdfValue_KeyDown(int key, const QString& text, Qt::KeyboardModifiers modifiers);
    void EdfValue_TextChange();
    void DisclosureButton_Action();
    void UpDown_Up();
    void UpDown_Down();
    void RemoveButton_Action();
    void AddButton_Action();
    void AddButton_Open();
    void Event_Open();

    // Controls.
    QComboBox* PpmField = nullptr;
    QComboBox* PpmItem = nullptr;
    QComboBox* PpmOperation = nullptr;
    QComboBox* PpmValue = nullptr;
    QLineEdit* EdfValue = nullptr;
    QToolButton* DisclosureButton = nullptr;
    QLabel* SttTitle = nullptr;
    QWidget* UpDown = nullptr;
    QToolButton* RemoveButton = nullptr;
    QToolButton* AddButton = nullptr;

protected:
    void AddCriteria(qint32 code);
    void FillExerciseValues();
    void FillItemList(qint32 group);
    void FillMedValues();
    void FillModuleValueCheckedItems();
    void FillModuleValueItems();
    void FillNumSelectedValues(qint32 group);
    void FillNumValueItems();
    QStringList GetItemsName(qint32 group);
    void InitControls();
    void SetNumField();
    void SetSubType();
    void UseEdf();
    void UseEdfForHours();
    void UsePpm();

    bool eventFilter(QObject* watched, QEvent* event) override;

    QString CurrentRow;

private:
    // The box the row is embedded in, or nullptr.
    QueryBox* box() const;
    // The tag of the selected field entry.
    QString fieldKey() const;
    // Rebuilds the value pop-up: the empty entry (tag -1), then the entries, then selects the
    // empty one.
    void fillValues(const QList<QPair<QString, int>>& entries);

    bool mPpmsvisible = false;
    bool SkipAction = false;
    int mWidth = DesignWidth;
};
