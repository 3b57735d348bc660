/*
 * Edits the items of one group, chosen by CoreDataShared::CustomType: names, order, and the shown
 * and rated checks. The rows of ItemList are the working copy; each one carries its item's ID as a
 * tag, or none when it is new. Removed IDs are gathered in RemoveItems, so the items in the
 * database stay as they are until OKButton_Action. That method checks the rows, gives out new IDs,
 * writes the group in one transaction through writeGroup and only then replaces the lists in
 * memory. m_filling keeps changes made by the program from being handled as the user's.
 */
#include "record/Window_custom.h"

#include "app/Pictures.h"
#include "app/Window_main.h"
#include "controls/ActiveWindowTracking.h"
#include "controls/CoreDateTitleBack.h"
#include "controls/GradientButton.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"
#include "platform/Dialogs.h"
#include "platform/SqlDatabase.h"
#include "record/CoreDataShared.h"
#include "record/RowListWidget.h"
#include "support/GlobalFunctions.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace {

// These two captions also hold state: PbnRateAll_Action compares the button's text with kRateAll
// to choose between checking and unchecking, so set the text only from these constants.
const QString kRateAll = QStringLiteral("&Rate All");
const QString kUnrateAll = QStringLiteral("&Unrate All");
const QString kSameName = QStringLiteral("There is another item with the same name.");

// Qt::ItemIsDropEnabled is left out, so a dragged row can land between rows but not on one, where
// it would become a child and leave the top-level list that all row numbers refer to.
constexpr Qt::ItemFlags kRowFlags =
    Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable;

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    // Without this a QPushButton in a dialog is an auto-default button, and Return pressed in the
    // title field or in the list could click it.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// The main window's label that holds the title of a group.
QLabel* titleLabel(int type)
{
    Window_main* main = Window_main::instance();
    if (!main)
        return nullptr;
    return type == 0 ? main->StayTitle : type == 2 ? main->SymptomsTitle : main->TiggersTitle;
}

// Restores the arrow pointer on every way out of the confirmation.
struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

Window_custom::Window_custom(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Window_custom"));
    setWindowTitle(QStringLiteral("Custom"));
    setFixedSize(407, 420);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    StaticText1 = new QLabel(QStringLiteral("Title"), this);
    StaticText1->setGeometry(20, 15, 52, 20);
    EdfTitle = new QLineEdit(this);
    EdfTitle->setObjectName(QStringLiteral("EdfTitle"));
    EdfTitle->setGeometry(60, 13, 327, 22);
    EdfTitle->setMaxLength(30);

    ItemList = new RowListWidget({QStringLiteral("Item"), QStringLiteral("Rate")}, 20, this);
    ItemList->setObjectName(QStringLiteral("ItemList"));
    ItemList->setGeometry(20, 48, 251, 318);
    // Reads the list's current width, so it must follow setGeometry. With a frame of 1 pixel the
    // Rate column gets (251 - 2) * 15 / 100 = 37 pixels.
    ItemList->ShareWidth(15);
    // Two filters are needed: key presses arrive at the list itself, mouse presses at its
    // viewport.
    ItemList->installEventFilter(this);
    ItemList->viewport()->installEventFilter(this);

    PbnAdd = button(this, QStringLiteral("PbnAdd"), QStringLiteral("&Insert"), {287, 48, 100, 20});
    PbnRemove = button(this, QStringLiteral("PbnRemove"), QStringLiteral("Re&move"), {287, 82, 100, 20});
    PbnRename = button(this, QStringLiteral("PbnRename"), QStringLiteral("Re&name"), {287, 116, 100, 20});
    PbnSelectAll = button(this, QStringLiteral("PbnSelectAll"), QStringLiteral("&Select All"), {287, 177, 100, 20});
    PbnRateAll = button(this, QStringLiteral("PbnRateAll"), kRateAll, {287, 211, 100, 20});
    PbnUp = button(this, QStringLiteral("PbnUp"), QStringLiteral("Move &Up"), {287, 273, 100, 20});
    PbnDown = button(this, QStringLiteral("PbnDown"), QStringLiteral("Move &Down"), {287, 307, 100, 20});
    TBAdd = new GradientButton(this);
    TBAdd->setObjectName(QStringLiteral("TBAdd"));
    TBAdd->setGeometry(20, 380, 28, 23);
    TBAdd->setIcon(Pictures::get(QStringLiteral("Plus")));
    TBAdd->setDisableIcon(Pictures::get(QStringLiteral("PlusDis")));
    TBAdd->hide();
    TBRemove = new GradientButton(this);
    TBRemove->setObjectName(QStringLiteral("TBRemove"));
    TBRemove->setGeometry(47, 380, 28, 23);
    TBRemove->setIcon(Pictures::get(QStringLiteral("Minus")));
    TBRemove->setDisableIcon(Pictures::get(QStringLiteral("MinDis")));
    TBRemove->hide();
    OKButton = button(this, QStringLiteral("OKButton"), QStringLiteral("&OK"), {215, 380, 80, 20});
    CancelButton = button(this, QStringLiteral("CancelButton"), QStringLiteral("&Cancel"), {307, 380, 80, 20});
    TimerEditCell = new QTimer(this);
    TimerEditCell->setInterval(50);
    TimerEditCell->setSingleShot(true);

    setTabOrder(EdfTitle, ItemList);
    setTabOrder(ItemList, PbnRename);
    setTabOrder(PbnRename, PbnSelectAll);
    setTabOrder(PbnSelectAll, PbnRateAll);
    setTabOrder(PbnRateAll, PbnUp);
    setTabOrder(PbnUp, PbnDown);
    setTabOrder(PbnDown, CancelButton);
    setTabOrder(CancelButton, OKButton);

    connect(ItemList, &RowListWidget::CellEditEnded, this, &Window_custom::ItemList_CellAction);
    connect(ItemList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // A check box toggled by the user; the end of an edit arrives as CellEditEnded.
        if (!m_filling && !ItemList->IsEditing())
            ItemList_CellAction(ItemList->indexOfTopLevelItem(item), column);
    });
    connect(ItemList, &QTreeWidget::itemDoubleClicked, this, &Window_custom::ItemList_DoubleClick);
    connect(ItemList, &RowListWidget::RowDropped, this, &Window_custom::ItemList_DropObject);
    connect(TimerEditCell, &QTimer::timeout, this, &Window_custom::TimerEditCell_Action);
    connect(PbnAdd, &QPushButton::clicked, this, [this] {
        AddRow();
        RateChange();
    });
    connect(TBAdd, &GradientButton::Action, this, [this] {
        AddRow();
        RateChange();
    });
    connect(PbnRemove, &QPushButton::clicked, this, &Window_custom::RemoveSelectedRow);
    connect(TBRemove, &GradientButton::Action, this, &Window_custom::RemoveSelectedRow);
    connect(PbnRename, &QPushButton::clicked, this, &Window_custom::RenameSelectedRow);
    connect(PbnSelectAll, &QPushButton::clicked, this, &Window_custom::PbnSelectAll_Action);
    connect(PbnRateAll, &QPushButton::clicked, this, &Window_custom::PbnRateAll_Action);
    connect(PbnUp, &QPushButton::clicked, this, &Window_custom::MoveUp);
    connect(PbnDown, &QPushButton::clicked, this, &Window_custom::MoveDown);
    connect(OKButton, &QPushButton::clicked, this, &Window_custom::OKButton_Action);
    connect(CancelButton, &QPushButton::clicked, this, &Window_custom::CancelButton_Action);

    // Shows nothing in spite of its name; it only rearranges the controls. Event_Open then fills
    // the rows, with the connections already in place.
    open();
    Event_Open();
}

// An edit still open while the dialog goes ends without reaching it.
Window_custom::~Window_custom()
{
    // The list is a child widget that QWidget deletes after the members of this class are gone, so
    // its signals must be cut while they still exist.
    ItemList->disconnect(this);
    TimerEditCell->stop();
}

// The controls' own opening: the picture buttons take the place of the push buttons for adding
// and removing, the other buttons of the column move up into the freed space, and "Save"
// stands right of "Cancel".
void Window_custom::open()
{
    PbnAdd->hide();
    PbnRemove->hide();
    TBAdd->show();
    TBRemove->show();
    // Two steps of 34 pixels: Rename goes from 116 to 48, the place of Insert, and Move Down from
    // 307 to 239. The shift is relative, so a second call would move the buttons again.
    for (QPushButton* b : {PbnRename, PbnSelectAll, PbnRateAll, PbnUp, PbnDown})
        b->move(b->x(), b->y() - 68);
    OKButton->move(307, OKButton->y());
    OKButton->setText(QStringLiteral("Save"));
    CancelButton->move(216, CancelButton->y());
}

void Window_custom::ShowModal()
{
    // The window shows and stores the group's title of the settings: those a restore could not
    // read are read again first, so that the page shows them before the window takes its title.
    if (MerDatabase* db = GlobalFunctions::db.get();
        db && db->Setting && !db->EnsureRead(db->Setting.get(), QStringLiteral("The items could not be opened")))
        return;
    // Lives on the stack and takes its child widgets with it. The result of exec is not needed,
    // since OKButton_Action stores everything before it accepts.
    Window_custom dialog(Window_main::instance());
    dialog.setWindowModality(Qt::ApplicationModal);
    Dialogs::Shown record;
    record.kind = QStringLiteral("Window_custom");
    record.title = dialog.windowTitle();
    const QVariant answer = Dialogs::custom(record, [&dialog]() -> QVariant {
        dialog.exec();
        return QVariant();
    });
    if (answer.metaType() == QMetaType::fromType<Driver>())
        if (const Driver drive = answer.value<Driver>())
            drive(&dialog);
}

// Loads the group that CoreDataShared::CustomType names, so that value must be set before the
// window is built.
void Window_custom::Event_Open()
{
    const CoreDataShared::Group group = CoreDataShared::GroupOf(CoreDataShared::CustomType);
    ItemLimit = 24;
    if (QLabel* title = titleLabel(group.Type))
        EdfTitle->setText(title->text());
    m_filling = true;
    for (int i = 0; i < group.Items.size(); ++i) {
        const ItemDefinition& item = *group.Items.at(i);
        newRow(i, item.Caption, item.ID, item.CanBeShowed, item.CanBeMarked);
    }
    m_filling = false;
    SetButtonsEnable();
    RateChange();
}

// The list takes ownership of the item. Text and checks are set before the insertion, while the
// item belongs to no list that would report the changes. A row with id 0 gets no tag, which marks
// it as new for OKButton_Action.
QTreeWidgetItem* Window_custom::newRow(int at, const QString& text, qint32 id, bool isShown, bool isRated)
{
    auto* item = new QTreeWidgetItem;
    item->setFlags(kRowFlags);
    item->setText(0, text);
    if (id > 0)
        item->setData(0, Qt::UserRole, QString::number(id));
    item->setCheckState(0, isShown ? Qt::Checked : Qt::Unchecked);
    item->setCheckState(1, isRated ? Qt::Checked : Qt::Unchecked);
    ItemList->insertTopLevelItem(at, item);
    return item;
}

// This and the three readers below accept a row out of range: it gives an empty caption, false or
// tag 0.
QString Window_custom::caption(int row) const
{
    const QTreeWidgetItem* item = ItemList->topLevelItem(row);
    return item ? item->text(0) : QString();
}

bool Window_custom::shown(int row) const
{
    const QTreeWidgetItem* item = ItemList->topLevelItem(row);
    return item && item->checkState(0) == Qt::Checked;
}

bool Window_custom::rated(int row) const
{
    const QTreeWidgetItem* item = ItemList->topLevelItem(row);
    return item && item->checkState(1) == Qt::Checked;
}

qint32 Window_custom::tagOf(int row) const
{
    const QTreeWidgetItem* item = ItemList->topLevelItem(row);
    return item ? item->data(0, Qt::UserRole).toString().toInt() : 0;
}

void Window_custom::editCaption(int row)
{
    ItemList->EditCell(row, 0);
}

// ---- Buttons --------------------------------------------------------------------------------

void Window_custom::setButtonsForRow(int row)
{
    // With three rows, row 0 cannot go up and row 2 cannot go down; a single row can do neither.
    // The test of onRow is needed for -1, which differs from 0 and would otherwise enable Move Up.
    const int last = ItemList->topLevelItemCount() - 1;
    const bool onRow = row >= 0;
    PbnRename->setEnabled(onRow);
    PbnRemove->setEnabled(onRow);
    TBRemove->setEnabled(onRow);
    PbnUp->setEnabled(onRow && row != 0);
    PbnDown->setEnabled(onRow && row != last);
    TBRemove->repaint();
}

// Works out the buttons anew after rows were added, removed or moved. Select All is usable only
// while it could add a check: 10 shown of 12 rows enables it, 24 shown of 30 does not, as the
// limit is reached.
void Window_custom::SetButtonsEnable()
{
    const int rows = ItemList->topLevelItemCount();
    if (rows == 0) {
        PbnSelectAll->setEnabled(false);
        PbnRateAll->setEnabled(false);
    } else {
        PbnRateAll->setEnabled(true);
        int checked = 0;
        for (int r = 0; r < rows; ++r)
            if (shown(r))
                ++checked;
        const int selected = ItemList->SelectedRow();
        if (selected >= 0)
            setButtonsForRow(selected);
        PbnSelectAll->setEnabled(checked < ItemLimit && checked < rows);
    }
    if (ItemList->SelectedRow() < 0)
        setButtonsForRow(-1);
}

// One unrated row is enough for the caption Rate All; Unrate All appears when no row is left
// unrated, as with 5 of 5.
void Window_custom::RateChange()
{
    const int rows = ItemList->topLevelItemCount();
    int count = 0;
    for (int r = 0; r < rows; ++r)
        if (rated(r))
            ++count;
    PbnRateAll->setText(count < rows ? kRateAll : kUnrateAll);
}

void Window_custom::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
}

void Window_custom::Event_Activate()
{
    ActiveWindowTracking::activated(this);
    ActiveWindowTracking::redrawSubBar();
    TBAdd->setActive(true);
    TBRemove->setActive(true);
}

void Window_custom::Event_Deactivate()
{
    ActiveWindowTracking::deactivated(this);
    ActiveWindowTracking::redrawSubBar();
    TBAdd->setActive(false);
    TBRemove->setActive(false);
}

// ---- Editing in the list --------------------------------------------------------------------

bool Window_custom::eventFilter(QObject* watched, QEvent* event)
{
    // A press is seen here before the list handles it, so the selection is still the old one; the
    // buttons are therefore set from the row under the pointer. The event is not consumed, and the
    // list selects as usual.
    if (watched == ItemList->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        ItemList_MouseDown(at.x(), at.y());
    } else if (watched == ItemList && event->type() == QEvent::KeyPress && !ItemList->IsEditing()) {
        // Keys typed in a cell's editor belong to it, also those it passes on to the list.
        ItemList_KeyDown(static_cast<QKeyEvent*>(event)->key());
    }
    return QDialog::eventFilter(watched, event);
}

bool Window_custom::ItemList_MouseDown(int x, int y)
{
    setButtonsForRow(ItemList->RowAt(QPoint(x, y)));
    return false;
}

bool Window_custom::ItemList_KeyDown(int key)
{
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        RemoveSelectedRow();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        RenameSelectedRow();
    return false;
}

void Window_custom::ItemList_DoubleClick(QTreeWidgetItem* item, int column)
{
    if (column == 0 && item && item->isSelected())
        RenameSelectedRow();
}

void Window_custom::ItemList_DropObject()
{
    // A drop changes row numbers, on which Move Up and Move Down depend.
    SetButtonsEnable();
}

// Handles both the end of an edit and a toggled check box. For column 0 it settles the name first:
// a blank or repeated one goes back to OriginalName or, for a row without an earlier name, is
// asked for again. After that it checks the limit of shown items.
void Window_custom::ItemList_CellAction(int row, int column)
{
    QTreeWidgetItem* item = ItemList->topLevelItem(row);
    if (!item)
        return;
    // Corrections made below raise itemChanged again; the flag stops them from re-entering this
    // method, and the guard clears it on each return.
    m_filling = true;
    const auto done = qScopeGuard([this] { m_filling = false; });
    if (column == 1) {
        RateChange();
    } else {
        if (item->text(0).isEmpty()) {
            if (!OriginalName.isEmpty()) {
                item->setText(0, OriginalName);
            } else {
                if (!CancelPressMac) {
                    Dialogs::message(QStringLiteral("Please input the name of the item."));
                    CurrentRow = row;
                    // After an edit this code still runs inside the closing of the previous
                    // editor, so the new one is opened by the timer, 50 ms later, and not from
                    // here.
                    TimerEditCell->start();
                }
                return;
            }
        }
        for (int r = 0; r < ItemList->topLevelItemCount(); ++r) {
            if (r == row || caption(r).compare(item->text(0), Qt::CaseInsensitive) != 0)
                continue;
            if (!CancelPressMac)
                Dialogs::message(kSameName);
            if (!OriginalName.isEmpty()) {
                item->setText(0, OriginalName);
            } else {
                if (!CancelPressMac) {
                    CurrentRow = row;
                    TimerEditCell->start();
                }
                return;
            }
        }
        int count = 0;
        for (int r = 0; r < ItemList->topLevelItemCount(); ++r)
            if (shown(r))
                ++count;
        // With 24 rows shown, a 25th check is undone and the other 24 stay as they are.
        if (count > ItemLimit) {
            item->setCheckState(0, Qt::Unchecked);
            Dialogs::message(QStringLiteral("Only ") + QString::number(ItemLimit) +
                             QStringLiteral(" items can be shown on the record panel.") + QLatin1Char('\n') +
                             QStringLiteral("To add more items please uncheck some first."));
        } else {
            PbnSelectAll->setEnabled(count < ItemLimit && count < ItemList->topLevelItemCount());
        }
    }
    // Only the first 24 characters of a name are kept; OKButton_Action cuts again for names that
    // did not pass through here.
    if (item->text(0).size() > 24)
        item->setText(0, item->text(0).left(24));
}

void Window_custom::TimerEditCell_Action()
{
    // An empty OriginalName makes the next end of edit ask again and not restore an old name.
    // CurrentRow is tested because the row may have gone since the timer started.
    OriginalName.clear();
    if (CurrentRow >= 0 && CurrentRow < ItemList->topLevelItemCount())
        editCaption(CurrentRow);
    TimerEditCell->stop();
}

// ---- Row commands ---------------------------------------------------------------------------

void Window_custom::AddRow()
{
    const int rows = ItemList->topLevelItemCount();
    int checked = 0;
    for (int r = 0; r < rows; ++r)
        if (shown(r))
            ++checked;
    // New rows go directly below the selected one: with row 2 selected the new one gets index 3,
    // without a selection it goes to the end.
    const int selected = ItemList->SelectedRow();
    const int at = selected >= 0 ? selected + 1 : rows;
    m_filling = true;
    // Starts as shown only while fewer than ItemLimit rows are, so that adding a row does not
    // break the limit.
    newRow(at, QString(), 0, checked < ItemLimit, true);
    m_filling = false;
    OriginalName.clear();
    editCaption(at);
    SetButtonsEnable();
}

namespace {
// An item's entries that could not be counted count as entries: the user is asked before
// anything goes.
bool mayHoldEntries(const SqlHelpers::Exists& used)
{
    return used.failed() || used.value();
}
} // namespace

// Takes the row out of the list only. Its ID is noted in RemoveItems and the stored data goes
// later, in writeGroup, so Cancel loses nothing. A row without a tag has nothing stored and is
// removed without a question.
void Window_custom::RemoveSelectedRow()
{
    int row = ItemList->SelectedRow();
    if (row >= 0) {
        const qint32 id = tagOf(row);
        if (id > 0 && mayHoldEntries(CustomItemUsed(id))) {
            Dialogs::MessageBox warning;
            warning.title = QStringLiteral("Warning");
            // clang-format off
            warning.message = QStringLiteral("If you remove this Item your past entries in the corresponding database field will also be deleted. Do you want to continue?");
            // clang-format on
            warning.icon = Dialogs::Icon::Question;
            warning.actionCaption = QStringLiteral("Yes");
            warning.alternateCaption = QStringLiteral("No");
            warning.escapeButton = Dialogs::Button::Alternate;
            warning.parent = this;
            if (Dialogs::showMessageBox(warning) != Dialogs::Button::Action)
                return;
        }
        if (id > 0)
            RemoveItems.append(id);
        delete ItemList->takeTopLevelItem(row);
    } else {
        // Without a selection nothing is removed; the row count as index makes the code below
        // select the last row.
        row = ItemList->topLevelItemCount();
    }
    const int rows = ItemList->topLevelItemCount();
    // Selects the row that moved up into the gap, or the new last one: of rows 0 to 4, removing
    // row 1 selects index 1 again, removing row 4 selects index 3.
    if (rows > 0)
        ItemList->setCurrentItem(ItemList->topLevelItem(row < rows ? row : rows - 1));
    SetButtonsEnable();
    ItemList->setFocus();
}

void Window_custom::RenameSelectedRow()
{
    const int row = ItemList->SelectedRow();
    if (row < 0)
        return;
    const qint32 id = tagOf(row);
    if (id > 0 && mayHoldEntries(CustomItemUsed(id)) &&
        !GlobalFunctions::ShowMsgYesNoDialog(
            QStringLiteral("Data already exists for this Item. Do you want to proceed?"),
            QStringLiteral("If you want a new field without data then use the plus button to create a new Item."),
            windowTitle(), nullptr, QStringLiteral("Yes"), QStringLiteral("No")))
        return;
    // ItemList_CellAction restores this name when the edit ends blank or repeated, so it must be
    // set before the editor opens.
    OriginalName = caption(row);
    editCaption(row);
}

void Window_custom::MoveUp()
{
    if (!PbnUp->isEnabled())
        return;
    const int row = ItemList->SelectedRow();
    if (row > 0) {
        // The same item is taken out and put back, so its tag and checks go along; the selection
        // is lost on the way and set again.
        QTreeWidgetItem* item = ItemList->takeTopLevelItem(row);
        ItemList->insertTopLevelItem(row - 1, item);
        ItemList->setCurrentItem(item);
    }
    SetButtonsEnable();
    ItemList->setFocus();
}

void Window_custom::MoveDown()
{
    if (!PbnDown->isEnabled())
        return;
    const int row = ItemList->SelectedRow();
    if (row >= 0 && row < ItemList->topLevelItemCount() - 1) {
        QTreeWidgetItem* item = ItemList->takeTopLevelItem(row);
        ItemList->insertTopLevelItem(row + 1, item);
        ItemList->setCurrentItem(item);
    }
    SetButtonsEnable();
    ItemList->setFocus();
}

void Window_custom::PbnSelectAll_Action()
{
    // Without the flag each changed check would run ItemList_CellAction, which could open the
    // limit message in the middle of the loop.
    m_filling = true;
    // With 30 rows, rows 0 to 23 become checked and 24 to 29 unchecked, whatever they were before.
    for (int r = 0; r < ItemList->topLevelItemCount(); ++r)
        ItemList->topLevelItem(r)->setCheckState(0, r < ItemLimit ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
    PbnSelectAll->setEnabled(false);
}

void Window_custom::PbnRateAll_Action()
{
    const bool rate = PbnRateAll->text() == kRateAll;
    m_filling = true;
    for (int r = 0; r < ItemList->topLevelItemCount(); ++r)
        ItemList->topLevelItem(r)->setCheckState(1, rate ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
    RateChange();
}

// A diary that is not open is a failed answer and not a no, so mayHoldEntries treats it as
// possible entries and the user is asked.
SqlHelpers::Exists Window_custom::CustomItemUsed(qint32 id)
{
    if (!GlobalFunctions::db)
        return SqlHelpers::Exists::Failed({SqlDatabase::MisuseErrorCode, QStringLiteral("The diary is not open.")});
    return GlobalFunctions::db->SqlIsExisted(QStringLiteral("SELECT ItemID FROM RecordItem WHERE ItemID = ?"), {id});
}

// Works because new IDs start above the known ones and rise: with 42 and 43 given out, 41 is an
// old item and both others are new.
bool Window_custom::IsNewItem(qint32 id) const
{
    return !NewItemsID.isEmpty() && id >= NewItemsID.first();
}

// ---- Confirm and cancel ---------------------------------------------------------------------

namespace {

// One above every item ID the diary knows: in the definitions, in the days' rows and in the
// saved searches, so a new item never takes over an old item's entries; or why the diary could
// not tell.
SqlHelpers::ReadAnswer<qint32> nextItemId()
{
    using Answer = SqlHelpers::ReadAnswer<qint32>;
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return Answer::Failed({SqlDatabase::MisuseErrorCode, QStringLiteral("The diary is not open.")});
    QMutexLocker lock(&db->accessMutex());
    if (!db->Connect())
        return Answer::Failed({db->ErrorCode(), db->ErrorMessage()});
    QString sql = QStringLiteral("SELECT max(m) AS ID FROM (SELECT max(ID) AS m FROM RecordItemDefine "
                                 "UNION ALL SELECT max(ItemID) FROM RecordItem");
    // Without knowing whether there are saved searches, their items cannot be left out.
    const SqlHelpers::Exists searches = SqlHelpers::HasTable(*db, QStringLiteral("templateitem"));
    if (searches.failed()) {
        db->Close();
        return searches.as<qint32>();
    }
    // A SELECT naming a missing table would fail as a whole, so this part is added only when the
    // table exists.
    if (searches.value())
        sql += QStringLiteral(" UNION ALL SELECT max(item_query_id) FROM templateitem WHERE "
                              "upper(item_query_target) IN ('STAYWELL', 'TRIGGER', 'SYMPTOM')");
    sql += QLatin1Char(')');
    auto rs = db->SQLSelect(sql);
    // Example: highest IDs of 40 in the definitions, 43 in the entries and 12 in the searches give
    // 44.
    const Answer answer = rs && !rs->IsEOF() && !db->Error()
                              ? Answer::Of(rs->Field(QStringLiteral("ID")).IntegerValue() + 1)
                              : Answer::Failed({db->ErrorCode(), db->ErrorMessage()});
    rs.reset();
    db->Close();
    return answer;
}

} // namespace

// Every return before accept leaves the window open with its rows, so the user can correct and
// confirm again. The order matters: checks, settings, backup, IDs, table, memory, time stamp.
void Window_custom::OKButton_Action()
{
    if (m_confirming)
        return;
    m_confirming = true;
    const auto done = qScopeGuard([this] { m_confirming = false; });

    if (EdfTitle->text().isEmpty()) {
        Dialogs::message(QStringLiteral("Please input something as the title of this module."));
        EdfTitle->setFocus();
        return;
    }
    const BusyCursor wait;
    const int rows = ItemList->topLevelItemCount();
    QStringList names;
    for (int r = 0; r < rows; ++r) {
        if (caption(r).isEmpty()) {
            Dialogs::message(QStringLiteral("Please input the name of the item first."));
            OriginalName.clear();
            editCaption(r);
            return;
        }
        names.append(caption(r));
    }
    // Equal names become neighbours after sorting. Walk, Tea, walk sorts to Tea, Walk, walk; the
    // stable sort keeps the earlier row first, so names.indexOf finds row 0 and that caption is
    // opened for editing.
    if (rows >= 2) {
        QStringList sorted = names;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        for (int i = 0; i + 1 < sorted.size(); ++i) {
            if (sorted.at(i).compare(sorted.at(i + 1), Qt::CaseInsensitive) != 0)
                continue;
            Dialogs::message(kSameName);
            OriginalName.clear();
            editCaption(int(names.indexOf(sorted.at(i))));
            return;
        }
    }
    // Counted again here, because rows loaded by Event_Open did not pass the check in
    // ItemList_CellAction.
    int shownCount = 0;
    for (int r = 0; r < rows; ++r)
        if (shown(r))
            ++shownCount;
    if (shownCount > ItemLimit) {
        Dialogs::message(QStringLiteral("Only ") + QString::number(ItemLimit) +
                         QStringLiteral(" items can be shown for this module, but you selected ") +
                         QString::number(shownCount) + QStringLiteral(" items."));
        return;
    }

    // The title goes into the settings: those a restore could not read are read again first, and
    // while they cannot be nothing is stored; the window keeps what was typed.
    if (!GlobalFunctions::db->EnsureRead(GlobalFunctions::db->Setting.get(),
                                         QStringLiteral("The items and the title were not saved")))
        return;
    // Removing items deletes their entries of every day: the backup copy comes first.
    if (!GlobalFunctions::BackupBeforeWrite())
        return;
    // Asked before the deletions, so the IDs of removed items still count and are not given out
    // again.
    const SqlHelpers::ReadAnswer<qint32> next = nextItemId();
    if (next.failed()) {
        SqlHelpers::ShowUnread(next.failure(), QStringLiteral("Window_custom.OKButton_Action"),
                               QStringLiteral("The items were not saved"));
        return;
    }
    CoreDataShared::MaxItemID = next.value();

    CoreDataShared::Group group = CoreDataShared::GroupOf(CoreDataShared::CustomType);
    QList<ItemDefinitionPtr> items;
    NewItemsID.clear();
    for (int r = 0; r < rows; ++r) {
        auto item = std::make_shared<ItemDefinition>();
        item->CanBeShowed = shown(r);
        item->CanBeMarked = rated(r);
        item->Caption = caption(r).left(24);
        item->UIType = group.UIType;
        item->Type = group.Type;
        const qint32 tag = tagOf(r);
        if (tag > 0) {
            item->ID = tag;
        } else {
            // With 42 as the next free ID, two untagged rows get 42 and 43 in list order, which
            // keeps NewItemsID ascending as IsNewItem needs.
            item->ID = CoreDataShared::MaxItemID++;
            NewItemsID.append(item->ID);
        }
        items.append(item);
    }
    // The table first: the lists in memory change only once it holds the new group.
    SqlHelpers::Failure failure;
    if (!writeGroup(items, failure)) {
        NewItemsID.clear();
        SqlHelpers::ShowFailedWrite(failure.code, QStringLiteral("The items could not be saved."), failure.message,
                                    QStringLiteral("The items were not saved"));
        return;
    }

    // Checks and marks of kept items are copied by ID and not by row, as rows may have moved. They
    // must be read before group.Values is replaced below; new items start with the defaults.
    QList<RecordDataItem> values;
    for (int r = 0; r < rows; ++r) {
        RecordDataItem value;
        value.ID = items.at(r)->ID;
        if (tagOf(r) > 0)
            if (const RecordDataItem* old = CoreDataShared::ValueOf(group.Type, value.ID)) {
                value.HasChecked = old->HasChecked;
                value.Mark = old->Mark;
            }
        values.append(value);
    }
    group.Items = items;
    group.Values = values;
    CoreDataShared::RebuildIndex(group.Type);
    CoreDataShared::HasDataItemChanged = true;

    MerSettings* settings = GlobalFunctions::db->Setting.get();
    // A reference, so the assignment below changes the settings object itself, which
    // SaveTimeModification then stores.
    QString& settingsTitle = group.Type == 0   ? settings->StayTitle
                             : group.Type == 2 ? settings->SymptomTitle
                                               : settings->TriggerTitle;
    if (EdfTitle->text().compare(settingsTitle, Qt::CaseInsensitive) != 0) {
        settingsTitle = EdfTitle->text();
        if (QLabel* title = titleLabel(group.Type))
            title->setText(settingsTitle);
        if (Window_main* main = Window_main::instance()) {
            // The bars are numbered differently from the types: type 0 is bar 0, type 2 is bar 1
            // and type 1 is bar 2.
            CoreDateTitleBack* bar = main->GroupTitleBack.value(group.Type == 0 ? 0 : group.Type == 2 ? 1 : 2);
            if (bar) {
                bar->setCaption(settingsTitle);
                bar->update();
            }
        }
    }
    // Stamps the time of the change and stores the settings with a changed title.
    GlobalFunctions::db->SaveTimeModification();
    accept();
}

// Deletes the removed items and writes the remaining ones in one transaction: a failed statement
// or commit rolls everything back and fills failure for the caller. The lock is released on
// return, before the caller shows its box.
bool Window_custom::writeGroup(const QList<ItemDefinitionPtr>& items, SqlHelpers::Failure& failure)
{
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return false;
    QMutexLocker lock(&db->accessMutex());
    if (!db->Connect()) {
        failure = {db->ErrorCode(), db->ErrorMessage() + SqlHelpers::At(QStringLiteral("Window_custom.SaveForType"))};
        return false;
    }
    bool written = true;
    // RemoveItems is not emptied, so a new try after a failure repeats the deletions. Each
    // definition goes together with its entries.
    for (auto it = RemoveItems.crbegin(); written && it != RemoveItems.crend(); ++it) {
        if (*it <= 0)
            continue;
        written = db->SQLExecute(QStringLiteral("DELETE FROM RecordItemDefine WHERE ID = ?"), {*it}) &&
                  db->SQLExecute(QStringLiteral("DELETE FROM RecordItem WHERE ItemID = ?"), {*it});
    }
    written = written && Save(*db, items) && db->Commit();
    if (!written)
        failure = SqlHelpers::RollBack(*db, false);
    db->Close();
    return written;
}

bool Window_custom::Save(SqlDatabase& db, const QList<ItemDefinitionPtr>& items)
{
    const qint32 type = CoreDataShared::CustomType;
    if (type == 0)
        return SaveForType(db, items, QStringLiteral("Stay"), 0);
    if (type == 2)
        return SaveForType(db, items, QStringLiteral("Symptom"), 2);
    if (type == 1)
        return SaveForType(db, items, QStringLiteral("Trigger"), 1);
    return true;
}

// Stops at the first failed statement; writeGroup then takes back what was written before it.
bool Window_custom::SaveForType(SqlDatabase& db, const QList<ItemDefinitionPtr>& items, const QString& uiType,
                                qint32 type)
{
    qint32 n = 0;
    for (const ItemDefinitionPtr& item : items) {
        // The place in the list, counted from 1, is stored as Number: the third row gets 3.
        // Unchanged items are written too, since moving one row changes the numbers of others.
        ++n;
        bool written = false;
        if (IsNewItem(item->ID)) {
            DatabaseRecord record;
            record.Column(QStringLiteral("Caption"), item->Caption);
            record.IntegerColumn(QStringLiteral("ID"), item->ID);
            record.BooleanColumn(QStringLiteral("CanBeShowed"), item->CanBeShowed);
            record.BooleanColumn(QStringLiteral("CanBeMarked"), item->CanBeMarked);
            record.Column(QStringLiteral("UIType"), uiType);
            record.IntegerColumn(QStringLiteral("Type"), type);
            record.IntegerColumn(QStringLiteral("Number"), n);
            written = db.InsertRecord(QStringLiteral("RecordItemDefine"), record);
        } else {
            // An item whose row has gone is not written again; it keeps its place number.
            written = db.SQLExecute(
                QStringLiteral("UPDATE RecordItemDefine SET Caption = ?, CanBeShowed = ?, "
                               "CanBeMarked = ?, UIType = ?, Type = ?, Number = ? WHERE ID = ?"),
                {item->Caption, item->CanBeShowed, item->CanBeMarked, item->UIType, item->Type, n, item->ID});
        }
        if (!written)
            return false;
    }
    return true;
}

void Window_custom::CancelButton_Action()
{
    // Set before reject, so that an edit ending while the window closes neither complains about a
    // blank or repeated name nor starts the timer.
    CancelPressMac = true;
    reject();
}
