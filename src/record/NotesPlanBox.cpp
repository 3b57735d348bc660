/*
 * Shows one list of goals as an editable two-column tree and writes it back as a whole. Rows come
 * in through ShowGoals, from Load or from a read done elsewhere, and whatever alters them
 * afterwards works on the tree's items and sets Changed. Save turns the rows back into GoalsData
 * in their visible order and clears Changed once the write has succeeded. CurrentRow,
 * CurrentColumn and LastSelectedRow carry the keyboard position from one list signal to the next.
 * Type has to be set before the panel is first shown or loaded, because both the read and the
 * write go by it.
 */
#include "record/NotesPlanBox.h"

#include "app/Pictures.h"
#include "controls/GradientButton.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/SqlHelpers.h"
#include "platform/FontMap.h"
#include "record/GoalsData.h"
#include "record/RowListWidget.h"
#include "support/GlobalFunctions.h"
#include "support/ThemeColors.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Drop is left out on purpose of the flags: a row can then be dropped between others but not onto
// one, which would nest it out of reach of code that walks top-level items only.
constexpr Qt::ItemFlags kRowFlags =
    Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;

// Auto-default is switched off because in a dialog Enter would otherwise press such a button.
QPushButton* pushButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

NotesPlanBox::NotesPlanBox(QWidget* parent) : QWidget(parent)
{
    // The panel is still hidden here, so Qt holds the resize event back until it is shown; that is
    // why the constructor ends with its own call of layOut.
    resize(300, 217);

    SttGoalTitle = new QLabel(this);
    SttGoalTitle->setObjectName(QStringLiteral("SttGoalTitle"));
    QFont title = FontMap::font(QStringLiteral("System"));
    title.setPixelSize(12);
    title.setBold(true);
    SttGoalTitle->setFont(title);
    ThemeColors::SetTextColor(SttGoalTitle, QColor(58, 58, 58));
    SttGoalTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    GoalsList = new RowListWidget({QStringLiteral("Goals"), QStringLiteral("Status")}, 17, this);
    GoalsList->setObjectName(QStringLiteral("GoalsList"));
    // The filter sees the list's key presses before the list does, which lets Tab walk through the
    // cells instead of moving the focus.
    GoalsList->installEventFilter(this);
    connect(GoalsList, &RowListWidget::RowDropped, this, &NotesPlanBox::GoalsList_DragReorder);
    connect(GoalsList, &RowListWidget::CellEditEnded, this, &NotesPlanBox::GoalsList_CellAction);
    // Tab in a cell's editor walks on as Tab in the list does.
    connect(GoalsList, &RowListWidget::EditorTab, this, [this] { GoalsList_KeyDown(Qt::Key_Tab); });
    connect(GoalsList, &QTreeWidget::itemDoubleClicked, this, &NotesPlanBox::GoalsList_DoubleClick);
    connect(GoalsList, &QTreeWidget::itemSelectionChanged, this, &NotesPlanBox::GoalsList_Change);

    TBAdd = new GradientButton(this);
    TBAdd->setObjectName(QStringLiteral("TBAdd"));
    TBAdd->setIcon(Pictures::get(QStringLiteral("Plus")));
    TBAdd->setDisableIcon(Pictures::get(QStringLiteral("PlusDis")));
    TBRemove = new GradientButton(this);
    TBRemove->setObjectName(QStringLiteral("TBRemove"));
    TBRemove->setIcon(Pictures::get(QStringLiteral("Minus")));
    TBRemove->setDisableIcon(Pictures::get(QStringLiteral("MinDis")));
    BBnMoveUp = pushButton(this, QStringLiteral("BBnMoveUp"), QStringLiteral("Move Up"));
    BBnMoveDown = pushButton(this, QStringLiteral("BBnMoveDown"), QStringLiteral("Move Down"));
    PbnAdd = pushButton(this, QStringLiteral("PbnAdd"), QStringLiteral("+"));
    PbnRemove = pushButton(this, QStringLiteral("PbnRemove"), QStringLiteral("-"));
    PbnMoveUp = pushButton(this, QStringLiteral("PbnMoveUp"), QStringLiteral("Move Up"));
    PbnMoveDown = pushButton(this, QStringLiteral("PbnMoveDown"), QStringLiteral("Move Down"));
    // The buttons keep the focus where it is when clicked; Tab reaches the shown ones.
    for (QPushButton* b : {BBnMoveUp, BBnMoveDown})
        b->setFocusPolicy(Qt::TabFocus);
    for (QPushButton* b : {PbnMoveUp, PbnMoveDown, PbnAdd, PbnRemove})
        b->setFocusPolicy(Qt::NoFocus);

    connect(TBAdd, &GradientButton::Action, this, &NotesPlanBox::AddRow);
    connect(PbnAdd, &QPushButton::clicked, this, &NotesPlanBox::AddRow);
    connect(TBRemove, &GradientButton::Action, this, &NotesPlanBox::RemoveRow);
    connect(PbnRemove, &QPushButton::clicked, this, &NotesPlanBox::RemoveRow);
    connect(BBnMoveUp, &QPushButton::clicked, this, &NotesPlanBox::MoveUp);
    connect(PbnMoveUp, &QPushButton::clicked, this, &NotesPlanBox::MoveUp);
    connect(BBnMoveDown, &QPushButton::clicked, this, &NotesPlanBox::MoveDown);
    connect(PbnMoveDown, &QPushButton::clicked, this, &NotesPlanBox::MoveDown);

    layOut();
}

// An edit still open while the panel goes ends without reaching it.
NotesPlanBox::~NotesPlanBox()
{
    // The list is a child and is destroyed by QWidget's destructor, when the members declared here
    // are already gone, so its late signals must find no slot.
    GoalsList->disconnect(this);
}

QString NotesPlanBox::Caption() const
{
    return SttGoalTitle->text();
}

void NotesPlanBox::setCaption(const QString& caption)
{
    SttGoalTitle->setText(caption);
}

// The children keep their design-size distances to the panel's edges: the title and the
// list follow the width, the list also the height, and the buttons stay on the bottom row.
void NotesPlanBox::layOut()
{
    // For an opened panel of 300 by 217, the list starts at 22 and is 217 - 22 - 30 = 165 high,
    // ending at 187. The bottom row starts at 217 - 22 - 1 = 194, and its 22 pixel buttons end one
    // pixel above the edge. The max keeps a very low panel from giving the list a negative height.
    const int w = width();
    const int h = height();
    SttGoalTitle->setGeometry(0, 0, w, 18);
    const int listBottomMargin = m_opened ? 30 : 28;
    GoalsList->setGeometry(0, 22, w, std::max(0, h - 22 - listBottomMargin));
    const int bottom = m_opened ? h - 22 - 1 : 196;
    TBAdd->setGeometry(0, bottom, 28, 22);
    TBRemove->setGeometry(27, bottom, 28, 22);
    BBnMoveUp->setGeometry(w - 197, bottom, 95, 22);
    BBnMoveDown->setGeometry(w - 95, bottom, 95, 22);
    PbnAdd->setGeometry(0, h - 21, 28, 22);
    PbnRemove->setGeometry(33, h - 21, 28, 22);
    PbnMoveUp->setGeometry(w - 165, h - 21, 80, 22);
    PbnMoveDown->setGeometry(w - 80, h - 21, 80, 22);
    // The columns share the width "3*,1*": three parts to the goal, one to its status.
    GoalsList->ShareWidth(25);
}

void NotesPlanBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void NotesPlanBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Reads again only for a panel already opened whose last read failed. Spontaneous events, such
    // as the window being restored by the system, are passed over, and m_justRead stops a failed
    // read that was just handed in through ShowGoals from being repeated at once.
    if (m_opened && m_loadFailed && !m_justRead && !event->spontaneous())
        Load();
    Event_Open();
    m_justRead = false;
}

void NotesPlanBox::Event_Open()
{
    if (m_opened)
        return;
    // Set before layOut, which picks the margins and the button row by this flag.
    m_opened = true;
    for (QPushButton* b : {PbnAdd, PbnRemove, PbnMoveUp, PbnMoveDown})
        b->hide();
    for (QWidget* b : {static_cast<QWidget*>(TBAdd), static_cast<QWidget*>(TBRemove), static_cast<QWidget*>(BBnMoveUp),
                       static_cast<QWidget*>(BBnMoveDown)})
        b->show();
    layOut();
    QFont f = GoalsList->font();
    f.setPixelSize(12);
    GoalsList->setFont(f);
    CurrentRow = 0;
    CurrentColumn = 0;
    LastSelectedRow = -1;
    // Goals already handed in through ShowGoals are kept, even when that read failed.
    if (!m_everRead)
        Load();
}

bool NotesPlanBox::Event_Close()
{
    // The open editor is ended first, since only then does Changed tell whether a backup is
    // needed. A refused backup stops the close before anything is written.
    FinishEdit();
    if (Changed && !GlobalFunctions::BackupBeforeWrite(NotSaved()))
        return false;
    return Save();
}

void NotesPlanBox::Load()
{
    const SqlHelpers::ReadAnswer<QList<GoalsData>> goals = GoalsData::LoadAll(Type);
    ShowGoals(goals.ok() ? std::optional(goals.value()) : std::nullopt);
    // ShowGoals has just set the flag for a read made ahead of a showing. Load clears it, so that
    // after a failure the next showing tries again.
    m_justRead = false;
}

void NotesPlanBox::ShowGoals(const std::optional<QList<GoalsData>>& goals)
{
    GoalsList->clear();
    for (const GoalsData& goal : goals.value_or(QList<GoalsData>())) {
        auto* item = new QTreeWidgetItem(GoalsList, {goal.Content, goal.Status});
        item->setFlags(kRowFlags);
    }
    const bool read = goals.has_value();
    m_everRead = true;
    m_justRead = true;
    // A list that does not hold the stored goals takes no edit, so none can replace them.
    m_loadFailed = !read;
    if (m_loadFailed)
        Changed = false;
    for (QWidget* control : std::initializer_list<QWidget*>{GoalsList, TBAdd, TBRemove, BBnMoveUp, BBnMoveDown, PbnAdd,
                                                            PbnRemove, PbnMoveUp, PbnMoveDown})
        control->setEnabled(read);
}

void NotesPlanBox::FinishEdit()
{
    GoalsList->FinishEdit();
}

bool NotesPlanBox::Save()
{
    // Save can also be called without Event_Close, so it takes in the open edit itself before
    // looking at Changed.
    FinishEdit();
    if (!Changed || m_loadFailed)
        return true;
    QList<GoalsData> goals;
    for (int i = 0; i < GoalsList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = GoalsList->topLevelItem(i);
        GoalsData goal;
        goal.Content = row->text(0);
        goal.Status = row->text(1);
        goal.Type = Type;
        // The row's index becomes the stored order, so moving or dragging rows needs no other
        // bookkeeping: A, B dragged to B, A is saved as B 0 and A 1.
        goal.Order = i;
        goals.append(goal);
    }
    // The list is replaced in one transaction, so a failure leaves the stored list whole. A refused
    // write is told once, as the goals not saved, with the database's words as the detail.
    bool connected = true;
    SqlHelpers::Failure failure;
    // The write is quiet because the message is shown below; connected tells a database that could
    // not be opened from a write that failed.
    if (!GoalsData::ReplaceAll(Type, goals, {.connected = &connected, .quiet = true, .failure = &failure}, &failure)) {
        const QString failed = Type == 1 ? QStringLiteral("A wired issue occurred. Failed to save short term goals.")
                                         : QStringLiteral("A wired issue occurred. Failed to save long term goals.");
        const QString place = QStringLiteral("GoalsData.ReplaceAll");
        if (!connected)
            SqlHelpers::ShowUnopenedWrite(failure, failed, SqlHelpers::MessageAt(failure, place), NotSaved());
        else
            SqlHelpers::ShowFailedWrite(failure.code, failed,
                                        failure.message.isEmpty()
                                            ? QString()
                                            : SqlHelpers::InternalError(failure, QStringLiteral(" (in ") + place +
                                                                                     QStringLiteral(", error code ")),
                                        NotSaved());
        return false;
    }
    // Reached only after a successful write; on failure the panel stays marked and a later save
    // tries again.
    Changed = false;
    if (GlobalFunctions::db)
        GlobalFunctions::db->SaveTimeModification();
    return true;
}

QString NotesPlanBox::NotSaved() const
{
    return Type == 1 ? QStringLiteral("Your short term goals were not saved")
                     : QStringLiteral("Your long term goals were not saved");
}

int NotesPlanBox::selectedRow() const
{
    return GoalsList->SelectedRow();
}

void NotesPlanBox::editCell(int row, int column)
{
    QTreeWidgetItem* item = GoalsList->topLevelItem(row);
    if (!item)
        return;
    // Remembers the text before the editor opens, for GoalsList_CellAction to compare with when
    // the edit ends.
    CurrentRowText = item->text(column);
    GoalsList->EditCell(row, column);
}

void NotesPlanBox::AddRow()
{
    auto* item = new QTreeWidgetItem(GoalsList, {QString(), QString()});
    item->setFlags(kRowFlags);
    // The new row counts as a change at once, even if nothing is typed into it.
    Changed = true;
    CurrentRowText.clear();
    GoalsList->EditCell(GoalsList->indexOfTopLevelItem(item), 0);
}

void NotesPlanBox::RemoveRow()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const bool remove = GlobalFunctions::ShowMsgYesNoDialog(
        QStringLiteral("Do you want to remove the line you selected?"), QString(), window()->windowTitle(), nullptr,
        QStringLiteral("Remove"), QStringLiteral("Don't Remove"));
    if (remove) {
        // takeTopLevelItem hands the item over to the caller, so it must be deleted here.
        delete GoalsList->takeTopLevelItem(row);
        Changed = true;
    }
    GoalsList->setFocus();
}

// Exchanges the texts and leaves the items in place, so the callers have to move the selection
// themselves. Both indexes must name existing rows; MoveUp and MoveDown make sure of it by
// stopping at the first and last row.
void NotesPlanBox::swapRows(int a, int b)
{
    QTreeWidgetItem* first = GoalsList->topLevelItem(a);
    QTreeWidgetItem* second = GoalsList->topLevelItem(b);
    for (int c = 0; c < 2; ++c) {
        const QString text = first->text(c);
        first->setText(c, second->text(c));
        second->setText(c, text);
    }
}

void NotesPlanBox::MoveUp()
{
    const int row = selectedRow();
    if (row <= 0)
        return;
    swapRows(row, row - 1);
    GoalsList->setCurrentItem(GoalsList->topLevelItem(row - 1));
    GoalsList->setFocus();
    Changed = true;
}

void NotesPlanBox::MoveDown()
{
    const int row = selectedRow();
    if (row < 0 || row >= GoalsList->topLevelItemCount() - 1)
        return;
    swapRows(row, row + 1);
    GoalsList->setCurrentItem(GoalsList->topLevelItem(row + 1));
    GoalsList->setFocus();
    Changed = true;
}

void NotesPlanBox::GoalsList_DoubleClick(QTreeWidgetItem* item, int column)
{
    const int row = GoalsList->indexOfTopLevelItem(item);
    if (row < 0 || column < 0)
        return;
    editCell(row, column);
    // The click that selected the row may have left CurrentColumn at -1. Storing the cell lets Tab
    // go on from it: after a double click on a goal, Tab opens its status.
    CurrentRow = row;
    CurrentColumn = column;
}

void NotesPlanBox::GoalsList_CellAction(int row, int column)
{
    const QTreeWidgetItem* item = GoalsList->topLevelItem(row);
    // Only a text that differs from the one remembered at opening marks the panel, so opening and
    // leaving a cell causes no save.
    if (item && item->text(column) != CurrentRowText)
        Changed = true;
    CurrentRow = row;
    CurrentColumn = column;
    // An edit that ended because a cell of another list was opened leaves the focus there.
    const QWidget* focus = QApplication::focusWidget();
    // A cell editor is a child of the list's viewport, which is a child of the list, so the list
    // is two parents above the focused widget.
    const auto* otherList = focus && focus->parentWidget()
                                ? qobject_cast<const RowListWidget*>(focus->parentWidget()->parentWidget())
                                : nullptr;
    if (!otherList || otherList == GoalsList || !otherList->IsEditing())
        GoalsList->setFocus();
}

// Returns true when the key is used up, false when the list should still get it. Tab goes through
// the cells row by row and starts over at the end: with two rows, (0,0), (0,1), (1,0), (1,1), then
// (0,0).
bool NotesPlanBox::GoalsList_KeyDown(int key)
{
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        RemoveRow();
        return false;
    }
    const int rows = GoalsList->topLevelItemCount();
    if (key != Qt::Key_Tab || rows == 0)
        return false;
    if (CurrentColumn < 1) {
        ++CurrentColumn;
    } else if (CurrentRow < rows - 1) {
        ++CurrentRow;
        CurrentColumn = 0;
        // Set before the cell is opened, so that a selection change to this row is taken as known
        // by GoalsList_Change and does not reset the column.
        LastSelectedRow = CurrentRow;
    } else {
        CurrentRow = 0;
        CurrentColumn = 0;
        LastSelectedRow = 0;
    }
    // CurrentRow can be -1 with nothing selected, or lie past the end after a removal; no cell is
    // opened then.
    if (CurrentRow >= 0 && CurrentRow < rows && CurrentColumn >= 0) {
        editCell(CurrentRow, CurrentColumn);
        return true;
    }
    return false;
}

void NotesPlanBox::GoalsList_Change()
{
    const int row = selectedRow();
    if (row != LastSelectedRow && row < GoalsList->topLevelItemCount()) {
        CurrentRow = row;
        LastSelectedRow = row;
        // One before the first column, so the next Tab raises it to 0 and opens the goal of the
        // newly selected row.
        CurrentColumn = -1;
    }
}

void NotesPlanBox::GoalsList_DragReorder()
{
    Changed = true;
}

bool NotesPlanBox::eventFilter(QObject* watched, QEvent* event)
{
    // While a cell is being edited, Backspace and Delete belong to its text and must not remove
    // the row.
    if (watched == GoalsList && event->type() == QEvent::KeyPress && !GoalsList->IsEditing()) {
        if (GoalsList_KeyDown(static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
