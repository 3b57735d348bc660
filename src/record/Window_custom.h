#pragma once

#include "database/ReadAnswer.h"
#include "record/ItemDefinition.h"

#include <QDialog>
#include <functional>

class GradientButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidgetItem;
class RowListWidget;
class SqlDatabase;
namespace SqlHelpers {
struct Failure;
}

// The modal dialog in which the user edits the items of one group (CoreDataShared::CustomType)
// and the group's title: which items exist, their captions and order, which the record page
// shows and which can be rated. Nothing is stored before the user confirms; the confirmation
// writes the whole change in one transaction and only then changes the lists in memory.
class Window_custom : public QDialog
{
    Q_OBJECT
public:
    // A test's stand-in for the user: run on the built dialog in place of the modal display
    // (answer Dialogs::custom with QVariant::fromValue(Driver{…})).
    using Driver = std::function<void(Window_custom*)>;

    explicit Window_custom(QWidget* parent = nullptr);
    ~Window_custom() override;

    // Builds the dialog for CoreDataShared::CustomType, shows it modally and destroys it.
    static void ShowModal();

    // The most items of the group that the record page shows.
    qint32 ItemLimit = 24;

    QLabel* StaticText1 = nullptr;
    QLineEdit* EdfTitle = nullptr;
    RowListWidget* ItemList = nullptr;
    QPushButton* PbnAdd = nullptr;
    QPushButton* PbnRemove = nullptr;
    QPushButton* PbnRename = nullptr;
    QPushButton* PbnSelectAll = nullptr;
    QPushButton* PbnRateAll = nullptr;
    QPushButton* PbnUp = nullptr;
    QPushButton* PbnDown = nullptr;
    GradientButton* TBAdd = nullptr;
    GradientButton* TBRemove = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QTimer* TimerEditCell = nullptr;

    // The IDs of stored items removed in this opening.
    QList<qint32> removedItems() const { return RemoveItems; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Editing in the list.
    bool ItemList_MouseDown(int x, int y);
    void ItemList_CellAction(int row, int column);
    bool ItemList_KeyDown(int key);
    void ItemList_DoubleClick(QTreeWidgetItem* item, int column);
    void ItemList_DropObject();
    void TimerEditCell_Action();

    void OKButton_Action();
    void CancelButton_Action();
    void Event_Activate();
    void Event_Deactivate();
    void Event_Open();

    // Row commands.
    void AddRow();
    // Whether the item has day data, or why that could not be read (nothing shown).
    SqlHelpers::Exists CustomItemUsed(qint32 id);
    bool IsNewItem(qint32 id) const;
    void MoveDown();
    void MoveUp();
    void RateChange();
    void RemoveSelectedRow();
    void RenameSelectedRow();
    void PbnSelectAll_Action();
    void PbnRateAll_Action();
    void SetButtonsEnable();

    // Writes the group's definitions (in list order, numbered from 1) on the open connection;
    // false when a statement fails.
    bool Save(SqlDatabase& db, const QList<ItemDefinitionPtr>& items);
    bool SaveForType(SqlDatabase& db, const QList<ItemDefinitionPtr>& items, const QString& uiType, qint32 type);

private:
    void open();
    QString caption(int row) const;
    bool shown(int row) const;
    bool rated(int row) const;
    // The item ID of a row, 0 for a row added in this opening.
    qint32 tagOf(int row) const;
    void setButtonsForRow(int row);
    void editCaption(int row);
    QTreeWidgetItem* newRow(int at, const QString& caption, qint32 id, bool shown, bool rated);
    // The confirmation's write: removed items, then the group, in one transaction.
    bool writeGroup(const QList<ItemDefinitionPtr>& items, SqlHelpers::Failure& failure);

    bool CancelPressMac = false;
    qint32 CurrentRow = 0;
    QList<qint32> NewItemsID;
    QString OriginalName;
    QList<qint32> RemoveItems;
    bool m_filling = false;
    bool m_confirming = false;
};

Q_DECLARE_METATYPE(Window_custom::Driver)
