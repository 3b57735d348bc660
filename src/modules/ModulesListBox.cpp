/*
 * Shows one module's records for a day as an editable grid and gathers the edits for saving.
 * Loading puts tags on rows and cells that hold record ids, original values and the index of a
 * cell's check box or button; edits change cells and tags, PendingChanges compares them, and Saved
 * takes the written state back. The last list row is the blank one for adding, so records are rows
 * 0 to ListCount - 2, and field i is column i + 1. Macros, menus and dialogs can let the grid be
 * destroyed, hence the QPointer tests after them.
 */
#include "modules/ModulesListBox.h"

#include "app/Window_main.h"
#include "controls/CoreDateTitleBack.h"
#include "controls/Drawing.h"
#include "controls/ProgressWheel.h"
#include "controls/RectRoundButton.h"
#include "database/MerDatabase.h"
#include "modules/DateTimeInputDialog.h"
#include "modules/ModColumnWidths.h"
#include "modules/ModController.h"
#include "modules/ModRecord.h"
#include "modules/ModShared.h"
#include "modules/Window_modules.h"
#include "platform/Dialogs.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"
#include "support/KestrinShared.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kStrip = 24;       // the header strip above the list
constexpr int kWheelStep = 120;  // one notch of a mouse wheel
// GetRowTop answers this instead of a position, and placeOverCell hides the control of such a row.
constexpr int kOutOfView = -100; // the top of a row scrolled out of view
// Distance from the grid's right edge to the wheel's left edge: in a grid 592 wide the wheel
// starts at x 439.
constexpr int kProgWheelRight = 153;

// A picture of the grid without its white ground: a row icon of column 0 through the icons'
// shared mask, a header triangle through its own white.
QPixmap icon(const QString& name)
{
    // DrawAddRemoveIcons asks for a picture per row on each mouse move, so the masked pictures are
    // kept by name. A picture that could not be loaded is kept as well, as a null one.
    static QHash<QString, QPixmap> masked;
    const auto found = masked.constFind(name);
    if (found != masked.cend())
        return *found;
    QPixmap picture = Drawing::picture(name + QStringLiteral(".bmp"));
    QPixmap mask = Drawing::picture(QStringLiteral("ModMask.bmp"));
    // A mask must have the size of its picture. One that the shared mask does not fit is masked by
    // its own white pixels instead.
    if (mask.size() != picture.size())
        mask = picture;
    if (!picture.isNull())
        picture.setMask(QBitmap::fromImage(mask.toImage().createMaskFromColor(qRgb(255, 255, 255))));
    masked.insert(name, picture);
    return picture;
}

// What a Date/Time cell shows of a date: its moment on the local clock, in the short forms of the
// field's kind.
QString shortForm(const Date& d, const QString& dateContent)
{
    return ModShared::DateCellText(d, ModShared::DateKind(dateContent));
}

bool isText(const ModField& f)
{
    // These two types show their value as cell text with the unit after it, so unit handling is
    // limited to them.
    return f.Type == ModField::Text || f.Type == ModField::List;
}

} // namespace

// ---- Construction --------------------------------------------------------------------------------

ModulesListBox::ChkValue::ChkValue(int index, QWidget* parent) : QCheckBox(parent), Index(index)
{
    setObjectName(QStringLiteral("ChkValue%1").arg(index));
    // A click must not take the keyboard focus from the list. The box stays hidden until
    // placeControl shows it over its cell.
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
    hide();
}

ModulesListBox::FieldButton::FieldButton(int index, QWidget* parent) : QPushButton(parent), Index(index)
{
    setObjectName(QStringLiteral("FieldButton%1").arg(index));
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    resize(80, 18);
    hide();
}

// Builds the list and the header widgets with no fields or rows; those come with Event_Open. The
// grid starts hidden.
ModulesListBox::ModulesListBox(qint32 moduleID, const Date& date, ModController* controller, QWidget* parent)
    : QWidget(parent), ModuleID(moduleID), ModCtrl(controller)
{
    // The grid's own copy of the day, in the local offset.
    DateShowed.setTotalSeconds(date.TotalSeconds());
    setVisible(false);
    setFocusPolicy(Qt::NoFocus);
    resize(592, 108);

    ContentList = new ModGridList(this, this);
    ContentList->setObjectName(QStringLiteral("ContentList"));
    ContentList->setGeometry(0, kStrip, 592, 83);
    QFont listFont = ContentList->font();
    listFont.setPixelSize(12);
    ContentList->setFont(listFont);
    HighlightLine = -1;
    PressedLine = -1;

    // Index 0 in a cell's tag means "no control", so slot 0 of both lists is filled with a
    // placeholder that is not handed out. The first real check box and the first real button have
    // index 1.
    m_checkBoxes << new ChkValue(0, ContentList->viewport());
    m_buttons << new FieldButton(0, ContentList->viewport());

    // PbnCustom, ModuleName and CollapsedArrow are hidden and lie above the top edge. What the
    // user sees in the strip is painted by DrawOnMac and answered by the mouse handlers.
    PbnCustom = new QPushButton(QStringLiteral("Custom..."), this);
    PbnCustom->setObjectName(QStringLiteral("PbnCustom"));
    PbnCustom->setGeometry(467, -25, 116, 19);
    PbnCustom->hide();
    connect(PbnCustom, &QPushButton::clicked, this, &ModulesListBox::ShowCustom);
    ModuleName = new QLabel(this);
    ModuleName->setObjectName(QStringLiteral("ModuleName"));
    ModuleName->setGeometry(28, -25, 228, 20);
    QFont nameFont = ModuleName->font();
    nameFont.setBold(true);
    nameFont.setPixelSize(11);
    ModuleName->setFont(nameFont);
    ModuleName->setStyleSheet(QStringLiteral("color: #000044"));
    ModuleName->hide();
    CollapsedArrow = new QToolButton(this);
    CollapsedArrow->setObjectName(QStringLiteral("CollapsedArrow"));
    CollapsedArrow->setArrowType(Qt::DownArrow);
    CollapsedArrow->setFocusPolicy(Qt::NoFocus);
    CollapsedArrow->setGeometry(2, -24, 18, 18);
    CollapsedArrow->hide();
    connect(CollapsedArrow, &QToolButton::clicked, this, [this] { SetCollapsed(!mCollapsed); });
    ProgWheel = new ProgressWheel(this);
    ProgWheel->setObjectName(QStringLiteral("ProgWheel"));
    ProgWheel->setGeometry(width() - kProgWheelRight, 4, 16, 16);
    ProgWheel->hide();
}

ModulesListBox::~ModulesListBox()
{
    // The list reports to this object: it goes first.
    delete ContentList;
    ContentList = nullptr;
}

QCheckBox* ModulesListBox::CheckBoxAt(int index) const
{
    // Null for index 0, the mark of a cell without a control, and for an index beyond the boxes
    // made so far.
    return index >= 1 && index < m_checkBoxes.size() ? m_checkBoxes.at(index) : nullptr;
}

QPushButton* ModulesListBox::ButtonAt(int index) const
{
    return index >= 1 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

// ---- Opening ------------------------------------------------------------------------------------

void ModulesListBox::Event_Open()
{
    InitLoadModuleFields();
}

// Reads the module row and its fields, makes one column per field to the right of the icon column
// 0, and lets showRows fill the day. A read that fails at either step ends in loadFailed instead.
void ModulesListBox::InitLoadModuleFields()
{
    // While this is false, SetCollapsed only records the state, ShowDay refuses, PendingChanges
    // reports nothing and placeCellControls returns at once.
    m_hasBeenInit = false;
    MData = ModData();
    MData.ID = ModuleID;
    // A module whose row is gone is locked as one that could not be read.
    const SqlHelpers::Exists found = MData.Load(true);
    bool read = found.ok() && found.value();
    QList<ModField> fields;
    if (read) {
        const SqlHelpers::ReadAnswer<QList<ModField>> all = MData.GetAllFields();
        read = all.ok();
        if (read)
            fields = all.value();
    }
    if (!read) {
        loadFailed();
        return;
    }
    m_loadFailed = false;
    m_readFailure = {};
    MFields = fields;
    const int n = int(MFields.size());
    ContentList->setEnabled(n > 0);
    SetCaption(MData.Name);
    ContentList->DeleteAllRows();
    ContentList->SetColumnCount(n + 1);
    QStringList widths{QStringLiteral("24")};
    for (int i = 0; i < n; ++i) {
        const ModField& field = MFields.at(i);
        ContentList->SetHeading(i + 1, field.Title.isEmpty() ? QStringLiteral(" ") : field.Title);
        widths << field.Width.Value;
    }
    // Fields 100 and 80 wide give "24,100,80". Without fields the join would give "24" alone, so
    // the text with its comma is written out.
    ContentList->SetColumnWidths(n == 0 ? QStringLiteral("24,") : widths.join(QLatin1Char(',')));
    // The starting point for ColumnWidthChanged. Without it the first mouse move would take the
    // loaded widths for a change by the user and save them.
    m_currentColumnWidths = ContentList->ColumnWidths();
    if (ModShared::IsYes(MData.Collapsed.Value))
        SetCollapsed(true); // records the state only: the grid is not open yet
    showRows();
}

// Moves an open grid to another day without reading the module and its fields again. It answers
// false when the grid is not open, is locked, or has a macro running, since showRows would replace
// that macro's context under it.
bool ModulesListBox::ShowDay(const Date& date, std::optional<QList<ModDayRow>> dayRows)
{
    if (!m_hasBeenInit || m_loadFailed || !ContentList || TavMacro.IsRunning())
        return false;
    DateShowed.setTotalSeconds(date.TotalSeconds());
    m_hasBeenInit = false;
    // Back to the unscrolled state with a heading first, because showRows sizes the grid with the
    // strip and the heading counted in.
    PostionScrolled = 0;
    ContentList->SetHasHeading(true);
    ContentList->SetScrollPosition(0);
    ContentList->DeleteAllRows();
    showRows(std::move(dayRows));
    return true;
}

// Fills the emptied list for DateShowed. The order matters: counters and marks are reset, the
// macro gets a new context, the rows are loaded, and only then are size, list and cell controls
// laid out.
void ModulesListBox::showRows(std::optional<QList<ModDayRow>> dayRows)
{
    // The blank row has to exist even on a day without records, where LoadRecords returns early.
    // When there are records, LoadRecords clears the list and appends a blank row after them.
    ContentList->AddRow();
    // Counting starts over at 1, so the widgets of the day before are reused in order and new ones
    // are made only when this day needs more.
    m_checkBoxesInUse = 1;
    m_buttonsInUse = 1;
    InitializeVarious();
    MacroInitialize();
    // The cells take the check boxes and buttons in the same order on every day, so each one is
    // already where its cell is: they are placed once the rows are in, and those no cell took are
    // hidden then. A RecordShow macro may let the grid be drawn while it runs: then none shows
    // before its cell has it.
    m_controlsInPlace = !TavMacro.HasRecordShow();
    if (!m_controlsInPlace)
        hideControlsFrom(1, 1);
    m_hasBeenInit = true;
    // The load can run RecordShow macros, and one of them may lead to this grid being destroyed.
    // Once self is null no member may be touched.
    QPointer<ModulesListBox> self(this);
    LoadRecords(std::move(dayRows));
    if (!self)
        return;
    hideControlsFrom(m_checkBoxesInUse, m_buttonsInUse);
    if (m_loadFailed)
        return;
    // The height depends on the final row count, the list's geometry on the height, and the
    // controls' places on the list's geometry, so these steps keep this order.
    resize(width(), fullHeight());
    ContentList->setVisible(!mCollapsed);
    layoutList();
    placeCellControls();
}

// Starts at 1 at the lowest, which leaves out the placeholder. With boxes 1 to 7 made and 5 the
// next free index, boxes 5, 6 and 7 are hidden.
void ModulesListBox::hideControlsFrom(int checkBox, int button)
{
    for (int k = qMax(1, checkBox); k < m_checkBoxes.size(); ++k)
        m_checkBoxes.at(k)->hide();
    for (int k = qMax(1, button); k < m_buttons.size(); ++k)
        m_buttons.at(k)->hide();
}

// Locks the grid after a failed read: no fields, one disabled row and an expanded list. IsChanged
// and PendingChanges test m_loadFailed, so a locked grid has nothing to save and cannot overwrite
// the records it failed to read.
void ModulesListBox::loadFailed()
{
    // The error of the statement that failed, before anything else runs on the connection.
    if (MerDatabase* db = ModShared::db())
        m_readFailure = {db->ErrorCode(), db->ErrorMessage()};
    m_loadFailed = true;
    mCollapsed = false;
    // With no fields left, the column range checks of the cell handlers turn away whatever column
    // they are given.
    MFields.clear();
    ContentList->DeleteAllRows();
    ContentList->SetColumnCount(1);
    ContentList->SetColumnWidths(QStringLiteral("24"));
    ContentList->setEnabled(false);
    ContentList->AddRow();
    ContentList->show();
    // The grid keeps the module's name when its row was read: it is that module, locked.
    SetCaption(MData.Name);
    InitializeVarious();
    m_hasBeenInit = true;
    layoutList();
}

// Clears what belongs to the day on show: marked lines, the Tab position and the notes on order
// and removals. Removals not saved by now are forgotten, so a caller that wants them kept has to
// save first.
void ModulesListBox::InitializeVarious()
{
    HighlightLine = -1;
    PressedLine = -1;
    DrawAddRemoveIcons();
    CurrentRow = 0;
    CurrentColumn = 0;
    LastSelectedRow = -1;
    OrderChanged = false;
    RemovedAliasReferIDs.clear();
    RemovedRecordIDs.clear();
}

void ModulesListBox::MacroInitialize()
{
    // The context bound to this grid is set before the macro text is initialized, and it replaces
    // the one of the previous day.
    TavMacro.Context = std::make_unique<ModRuntime>(this);
    TavMacro.Initialize(MData.Macro.Value);
}

// Turns the day's stored rows into list rows. Rows the caller has already read are passed on to
// LoadDayRows, otherwise it reads them itself. A failed read locks the grid, and a day without
// rows keeps the single blank row of showRows.
void ModulesListBox::LoadRecords(std::optional<QList<ModDayRow>> dayRows)
{
    if (MFields.isEmpty())
        return;
    const bool useLast = ModShared::IsYes(MData.ShowLastRecords.Value);
    const SqlHelpers::ReadAnswer<QList<ModDayRow>> read =
        dayRows ? MData.LoadDayRows(DateShowed, std::move(*dayRows), useLast, true)
                : MData.LoadDayRows(DateShowed, useLast, true);
    if (read.failed()) {
        loadFailed();
        return;
    }
    const QList<ModDayRow>& rows = read.value();
    if (rows.isEmpty())
        return;
    QPointer<ModulesListBox> self(this);
    const ModMacro::OneLoad load(TavMacro); // the macro's runs for the rows share one budget
    const Date::ZoneMemo zone;              // the dates of the rows share the zone's lookups
    // Keeps placeCellControls from running for each row as it arrives; showRows places the
    // controls once when all are in.
    m_bulk = true;
    ContentList->DeleteAllRows();
    for (const ModDayRow& row : rows) {
        if (!row.Shown)
            continue;
        // A tag holds either the record's own ID or the ReferID of the record that the row stands
        // for, with the other left at -1. Saving, removing and the macro's start date all tell the
        // two kinds apart by this.
        ModListRowTagHelper tag;
        if (row.Record.IsOwn())
            tag.ID = row.Record.ID;
        else
            tag.ReferID = row.Record.ReferID;
        ContentList->AddRow();
        const int at = ContentList->ListCount() - 1;
        ContentList->SetRowTag(at, tag);
        LoadSingleRecord(at, row.Values);
        if (!self)
            return;
    }
    // The blank row goes in last. The icons wait for it, because the plus belongs to the last row
    // and the minus to the others.
    ContentList->AddRow();
    m_bulk = false;
    DrawAddRemoveIcons();
}

// Fills one row from its values, keyed by field id, and notes each as the original that IsNeedSave
// compares with later. The RecordShow macro runs at the end, when the cells are filled.
void ModulesListBox::LoadSingleRecord(int row, const QHash<qint32, QString>& values)
{
    if (MFields.isEmpty())
        return;
    // Has two effects while set: EditCheckBox ignores toggles, and macroRow accepts the last list
    // row, which is where the row being loaded stands until the blank row is added.
    InnerValueChanged = true;
    QPointer<ModulesListBox> self(this);
    try {
        for (int i = 0; i < MFields.size(); ++i) {
            const ModField& field = MFields.at(i);
            const int c = i + 1;
            if (!startCell(row, c))
                continue;
            const auto stored = values.constFind(field.ID);
            const bool found = stored != values.cend();
            if (field.Type == ModField::CheckBox) {
                // Every Check Box cell has its box, unchecked while no value is stored.
                SetCheckBoxes(row, c, false);
                // Fetched only after SetCheckBoxes, which replaces the cell's tag with one that
                // carries the box's index.
                ModListCellTagHelper* tag = ContentList->CellTag(row, c);
                setChecked(CheckBoxAt(tag->Index), found && ModShared::IsYes(*stored));
                // A missing value leaves the original empty, which IsYes reads as unchecked. The
                // untouched box is unchecked too, so the row does not count as changed.
                tag->OrginalValue = found ? *stored : QString();
                continue;
            }
            if (!found)
                continue;
            ModListCellTagHelper* tag = ContentList->CellTag(row, c);
            if (field.Type == ModField::DateTime) {
                std::optional<Date> date;
                // A text that cannot be read leaves the cell blank with current and original value
                // both empty, so this cell alone does not mark the row as changed.
                const QString value = ParseISODateTime(*stored, date) ? *stored : QString();
                if (!value.isEmpty())
                    ContentList->SetCell(row, c, shortForm(*date, field.DateContent.Value));
                tag->CurrentValue = value;
                tag->OrginalValue = value;
                continue;
            }
            ContentList->SetCell(row, c, *stored);
            AddUnitToCell(row, c, true);
            // Read back from the cell after the unit is added, because IsNeedSave compares the
            // text as shown. A stored "70" with unit "kg" has the original "70 kg"; keeping "70"
            // would make the row look edited.
            tag->OrginalValue = ContentList->Cell(row, c);
        }
        TavMacro.RecordShow(row);
    } catch (const std::exception&) {
        // A row that cannot be filled keeps what it has; the next one is loaded.
    }
    if (self)
        InnerValueChanged = false;
}

// Gives a cell of a new or loaded row its empty tag and, in a button column, its button. False
// for a cell that holds no value: a button or a space.
bool ModulesListBox::startCell(int row, int column)
{
    const ModField& field = MFields.at(column - 1);
    // The empty tag drops a control index left in the cell. cellControl returns an index it finds,
    // so a leftover one would tie this cell to another cell's control.
    ContentList->SetCellTag(row, column, ModListCellTagHelper());
    if (ModShared::IsYes(field.IsButton.Value)) {
        SetButtons(row, column, false);
        return false;
    }
    return field.Type != ModField::Space;
}

void ModulesListBox::showDateTime(int row, int column, const QString& isoText)
{
    const ModField& field = MFields.at(column - 1);
    ContentList->SetCell(row, column, ModShared::DateCellText(isoText, ModShared::DateKind(field.DateContent.Value)));
}

// ---- Rows ---------------------------------------------------------------------------------------

void ModulesListBox::AddOrRemoveIconClick(qint32 row)
{
    if (row == -1)
        return;
    // The plus stands in the last row and adds; the icon of each row above it is a minus and
    // removes.
    if (row == ContentList->ListCount() - 1)
        AppendRow(row);
    else
        RemoveRow(row);
}

// Turns the blank last row into a record by adding a new blank row beneath it, so `row` keeps its
// index. Its tag has neither ID nor ReferID, which is how IsNeedSave and the save recognise a new
// record.
void ModulesListBox::AppendRow(qint32 row)
{
    InnerValueChanged = true;
    QPointer<ModulesListBox> self(this);
    try {
        ContentList->AddRow();
        ContentList->SetRowTag(row, ModListRowTagHelper());
        resize(width(), height() + RowHeight());
        HeightChange(true);
        // HeightChange calls the controller, which may destroy the grid.
        if (!self)
            return;
        for (int c = 1; c <= MFields.size(); ++c) {
            const ModField& field = MFields.at(c - 1);
            if (!startCell(row, c))
                continue;
            // The value last entered goes before the default, but only for a field that is set to
            // use it and has one.
            QString value = ModShared::IsYes(field.IsUseLast.Value) && !field.LastValue.Value.isEmpty()
                                ? field.LastValue.Value
                                : field.DefaultValue.Value;
            if (field.Type == ModField::CheckBox) {
                SetCheckBoxes(row, c, false);
                setChecked(CheckBoxAt(ContentList->CellTag(row, c)->Index), ModShared::IsYes(value));
                continue;
            }
            if (value.isEmpty())
                continue;
            if (isText(field)) {
                // The starting value is taken as bare text and the cell shows it with its unit:
                // "70" with unit "kg" becomes "70 kg".
                if (!field.Unit.Value.isEmpty())
                    value += QLatin1Char(' ') + field.Unit.Value;
                ContentList->SetCell(row, c, value);
            } else if (field.Type == ModField::DateTime) {
                std::optional<Date> date = Date();
                // A starting value that is not a date-time is replaced by a newly made Date, and
                // its text is made again from that date, so that the cell and its tag name the
                // same moment.
                if (!ParseISODateTime(value, date)) {
                    date = Date();
                    value = ConvertDateToText(date);
                }
                ContentList->SetCell(row, c, shortForm(*date, field.DateContent.Value));
                ContentList->CellTag(row, c)->CurrentValue = value;
            }
        }
        placeCellControls();
        // Runs after the cells are filled, so the macro can read and overwrite the starting
        // values.
        TavMacro.RecordShow(row);
    } catch (const std::exception&) {
        // What was built stays.
    }
    if (self)
        InnerValueChanged = false;
}

// Takes a row out of the list and notes which record the next save has to drop. The database is
// not touched here.
void ModulesListBox::RemoveRow(qint32 row)
{
    try {
        for (int c = 1; c <= MFields.size(); ++c) {
            const ModField& field = MFields.at(c - 1);
            const ModListCellTagHelper* tag = ContentList->CellTag(row, c);
            // No tag or index 0: the cell has no control to hide.
            if (!tag || tag->Index == 0)
                continue;
            // Controls belong to the list's viewport and outlive their row. One left visible would
            // lie over the row that moves up.
            if (ModShared::IsYes(field.IsButton.Value)) {
                if (QPushButton* button = ButtonAt(tag->Index))
                    button->hide();
            } else if (field.Type == ModField::CheckBox) {
                if (QCheckBox* box = CheckBoxAt(tag->Index))
                    box->hide();
            }
        }
        // A row that stands for another record is noted by that record's id, an own row by its
        // own. A row not saved yet has -1 in both and leaves nothing to delete.
        if (const ModListRowTagHelper* tag = ContentList->RowTag(row)) {
            if (tag->ReferID != -1)
                RemovedAliasReferIDs << tag->ReferID;
            else if (tag->ID != -1)
                RemovedRecordIDs << tag->ID;
        }
        ContentList->RemoveRow(row);
        resize(width(), height() - RowHeight());
        HeightChange(false);
    } catch (const std::exception& e) {
        KestrinAssert::Assert(false, QStringLiteral("ModulesListBox.RemoveRow"), QString(), QString::fromUtf8(e.what()),
                              false);
    }
}

void ModulesListBox::AddUnitToCell(qint32 row, qint32 column, bool includeLastRow)
{
    if (column < 1 || row == -1 || column > MFields.size())
        return;
    // The blank row gets no unit. Callers that fill a row while it may still be the last one, as
    // LoadSingleRecord does, pass true.
    if (row == ContentList->ListCount() - 1 && !includeLastRow)
        return;
    const ModField& field = MFields.at(column - 1);
    if (ModShared::IsYes(field.IsButton.Value) || ModShared::IsYes(field.NotEditable.Value) || !isText(field))
        return;
    // Button and non-editable fields have already been turned away above, so both flags can be
    // false.
    ContentList->SetCell(row, column,
                         ModShared::AddUnit(ContentList->Cell(row, column), field.Unit.Value, false, false));
}

// ---- Cell editors -------------------------------------------------------------------------------

void ModulesListBox::remember(const ModField& field, const QString& value)
{
    // Keeps the value that AppendRow offers for the next new row. It must come without its unit,
    // since AppendRow adds that again. The field is searched by id because callers may pass a
    // copy, and the change has to reach the entry in MFields.
    if (!ModShared::IsYes(field.IsUseLast.Value))
        return;
    for (ModField& f : MFields) {
        if (f.ID == field.ID) {
            f.LastValue.Value = value;
            f.LastValue.UpdateWithDaySave();
            return;
        }
    }
}

void ModulesListBox::tellMacro(int row, const ModField& field)
{
    TavMacro.CellValueChange(row, field.ReferID.Value);
}

// Sets a box with its signals blocked, so that EditCheckBox, and with it the last value and the
// macro, is not set off. A null box is ignored.
void ModulesListBox::setChecked(QCheckBox* box, bool checked)
{
    if (!box)
        return;
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}

// Opens a Text cell for typing and tells whether it did; tabWalk moves on to the next cell on
// false. The current cell is set even when the edit is refused, because Tab continues from there.
bool ModulesListBox::EditTextCell(qint32 row, qint32 column)
{
    CurrentRow = row;
    CurrentColumn = column;
    if (column < 1 || row < 0 || row >= ContentList->ListCount() - 1)
        return false;
    if (column - 1 >= MFields.size())
        return false;
    const ModField& field = MFields.at(column - 1);
    if (ModShared::IsYes(field.IsButton.Value) || ModShared::IsYes(field.NotEditable.Value))
        return false;
    if (field.Type != ModField::Text)
        return false;
    const QString shown = ContentList->Cell(row, column);
    // The user edits the bare value. ContentList_CellAction puts the unit back after the edit,
    // ContentList_EditCancelled after a cancelled one.
    const QString bare = ModShared::RemoveUnit(shown, field.Unit.Value);
    if (bare != shown)
        ContentList->SetCell(row, column, bare);
    ContentList->EditCell(row, column);
    return true;
}

// Offers the field's options as a menu and writes the chosen one into the cell. `x` is the right
// edge of the column in the grid's coordinates.
void ModulesListBox::EditListOptions(qint32 row, qint32 column, qint32 x)
{
    if (column < 1 || column > MFields.size())
        return;
    // A copy, because events run while the menu is open and a reload would replace the list that a
    // reference points into.
    const ModField field = MFields.at(column - 1);
    const QString current = ModShared::RemoveUnit(ContentList->Cell(row, column), field.Unit.Value);
    QString options = field.Options.Value;
    // Each kind of line end becomes one CR before the split. The pair CR LF has to go first:
    // replacing LF alone first would turn the pair into two CRs and put an empty option between
    // two real ones.
    options.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    const QStringList items = options.split(QLatin1Char('\r'));
    if (options.isEmpty() || items.isEmpty())
        return;

    Dialogs::Shown record;
    record.kind = QStringLiteral("popup-menu");
    record.buttons = items;
    for (const QString& item : items)
        if (item.compare(current, Qt::CaseInsensitive) == 0)
            record.message = item; // the ticked entry
    QPointer<ModulesListBox> self(this);
    const QVariant chosen = Dialogs::custom(record, [&]() -> QVariant {
        QMenu menu(this);
        QAction* ticked = nullptr;
        int widest = 0;
        for (int i = 0; i < items.size(); ++i) {
            QString label = items.at(i);
            // Qt takes a single ampersand for a shortcut mark, so "R&D" is passed as "R&&D". The
            // option's index travels as data, which gives back the original text rather than the
            // label.
            QAction* entry = menu.addAction(label.replace(QLatin1Char('&'), QStringLiteral("&&")));
            entry->setData(i);
            if (items.at(i).compare(current, Qt::CaseInsensitive) == 0) {
                entry->setCheckable(true);
                entry->setChecked(true);
                if (!ticked)
                    ticked = entry;
            }
            // The widest option sets the menu's left edge: with x at 300 and a widest text of 90
            // it opens at 300 - 140 = 160.
            widest = qMax(widest, menu.fontMetrics().horizontalAdvance(items.at(i)));
        }
        // The ticked entry (else the first) over the cell, the menu ending at the column's right.
        const QPoint at = mapToGlobal(QPoint(x - (widest + 50), GetRowTop(row)));
        QAction* picked = menu.exec(at, ticked ? ticked : menu.actions().value(0));
        return picked ? QVariant(items.at(picked->data().toInt())) : QVariant();
    });
    // The row is checked again because the list may have become shorter while the menu was open.
    // An invalid answer means that nothing was picked.
    if (!self || !chosen.isValid() || row >= ContentList->ListCount() - 1)
        return;
    const QString text = chosen.toString();
    ContentList->SetCell(row, column, field.Unit.Value.isEmpty() ? text : text + QLatin1Char(' ') + field.Unit.Value);
    // The last value is remembered as bare text, although the cell now shows the unit.
    remember(field, text);
    tellMacro(row, field);
}

// Follows a toggle by the user. The box itself already holds the new state, which storedValue and
// IsNeedSave read from it, so only the last value and the macro are left to serve.
void ModulesListBox::EditCheckBox(qint32 index)
{
    // Toggles while a row is being loaded or appended are not the user's edits.
    if (InnerValueChanged)
        return;
    // FindCell leaves both as they are when no cell holds the index; column 0 then ends the call
    // below.
    qint32 row = 0;
    qint32 column = 0;
    FindCell(index, ModField::CheckBox, row, column);
    if (row < 0 || column < 1)
        return;
    const ModField field = MFields.at(column - 1);
    const QCheckBox* box = CheckBoxAt(index);
    remember(field, box && box->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    tellMacro(row, field);
}

// Edits the cell's date in a dialog. The moment itself lives in the tag as full date-time text;
// the cell shows only the short form, from which it could not be read back.
void ModulesListBox::EditDateTime(qint32 row, qint32 column)
{
    if (column < 1 || row < 0 || row >= ContentList->ListCount() - 1 || column - 1 >= MFields.size())
        return;
    const ModField field = MFields.at(column - 1);
    if (ModShared::IsYes(field.IsButton.Value) || ModShared::IsYes(field.NotEditable.Value))
        return;
    if (field.Type != ModField::DateTime)
        return;
    const ModListCellTagHelper* held = ContentList->CellTag(row, column);
    std::optional<Date> date = Date();
    // A cell without a readable date opens the dialog on a newly made Date.
    if (!ParseISODateTime(held ? held->CurrentValue : QString(), date))
        date = Date();
    QPointer<ModulesListBox> self(this);
    const bool cancelled = DateTimeInputDialog::ShowDialog(date, field.DateContent.Value);
    // The dialog lets events run, so the grid and the row are checked once more before the result
    // is written.
    if (!self || cancelled || !date || row >= ContentList->ListCount() - 1)
        return;
    ContentList->SetCell(row, column, shortForm(*date, field.DateContent.Value));
    // The new tag has no original value, so IsNeedSave counts the cell as changed after a
    // confirmed dialog.
    ModListCellTagHelper tag;
    tag.CurrentValue = ConvertDateToText(date);
    ContentList->SetCellTag(row, column, tag);
    remember(field, tag.CurrentValue);
    tellMacro(row, field);
}

void ModulesListBox::FinishEdit()
{
    if (ContentList)
        ContentList->FinishEdit();
}

// ---- Cell controls ------------------------------------------------------------------------------

int ModulesListBox::cellControl(int row, int column, bool refreshOnly, const std::function<int()>& make)
{
    // Answers the index of the cell's control, 0 for none. With refreshOnly no control is handed
    // out. Otherwise `make` supplies an index, which is stored in a fresh tag, so a caller has to
    // fill in the tag's values after this call, not before it.
    const ModListCellTagHelper* tag = ContentList->CellTag(row, column);
    const int k = tag ? tag->Index : 0;
    if (k != 0 || refreshOnly)
        return k;
    ModListCellTagHelper fresh;
    fresh.Index = make();
    ContentList->SetCellTag(row, column, fresh);
    return fresh.Index;
}

// Centres a control in its cell, raised by `lift` pixels. For a column at 124 that is 100 wide, a
// button of 80 goes to 124 + 2 + 10 = 136. A control that is not narrower than its column is
// hidden; an unknown column leaves w at 0 and so hides it too.
void ModulesListBox::placeOverCell(QWidget* control, int row, int column, int lift)
{
    qint32 w = 0;
    const qint32 left = GetColumnLeftWidth(column, w);
    const qint32 top = GetRowTop(row);
    placeControl(control, left + 2 + (w - control->width()) / 2, top + (RowHeight() - control->height()) / 2 - lift,
                 control->width() < w && top != kOutOfView);
}

// Gives a cell of a button column its button, taken from those already made or newly created. With
// refreshOnly it only sizes, labels and places the button that the cell has.
void ModulesListBox::SetButtons(int row, int column, bool refreshOnly)
{
    const int k = cellControl(row, column, refreshOnly, [this] {
        const int index = m_buttonsInUse++;
        if (index < m_buttons.size())
            return index;
        auto* button = new FieldButton(index, ContentList->viewport());
        m_buttons << button;
        // Connected once, when the button is made. The cell is looked up at each click, because
        // rows are added, removed and reordered and the same button serves other days.
        connect(button, &QPushButton::clicked, this, [this, index] {
            // The button's action: the macro's ButtonClick for its row and field.
            qint32 r = -1;
            qint32 c = -1;
            FindCell(index, 9, r, c);
            // The blank last row and the icon column have no field behind them.
            if (r < 0 || r > ContentList->ListCount() - 2 || c < 1 || c > ContentList->ColumnCount() - 1)
                return;
            TavMacro.ButtonClick(r, MFields.at(c - 1).ReferID.Value);
        });
        return index;
    });
    if (k == 0)
        return;
    FieldButton* button = m_buttons.at(k);
    qint32 w = 0;
    GetColumnLeftWidth(column, w);
    // In a column wider than 100 the button leaves 20 free: 140 gives 120. Otherwise it is 80
    // wide, so a column of 80 or less shows none, as placeOverCell wants the control narrower than
    // the column.
    button->resize(w > 100 ? w - 20 : 80, button->height());
    button->setText(MFields.at(column - 1).DefaultValue.Value);
    if (!placedLater())
        placeOverCell(button, row, column, 2);
}

void ModulesListBox::SetCheckBoxes(int row, int column, bool refreshOnly)
{
    if (!ContentList->CellTag(row, column))
        ContentList->SetCellTag(row, column, ModListCellTagHelper());
    const int k = cellControl(row, column, refreshOnly, [this] {
        const int index = m_checkBoxesInUse++;
        if (index < m_checkBoxes.size()) {
            // A reused box still has the state of the cell it served before, so it is cleared,
            // without a signal.
            setChecked(m_checkBoxes.at(index), false);
            return index;
        }
        auto* box = new ChkValue(index, ContentList->viewport());
        m_checkBoxes << box;
        // toggled also fires for changes made in code; those made through setChecked are kept from
        // it.
        connect(box, &QCheckBox::toggled, this, [this, index] { EditCheckBox(index); });
        return index;
    });
    if (k != 0 && !placedLater())
        placeOverCell(m_checkBoxes.at(k), row, column, 1);
}

void ModulesListBox::placeControl(QWidget* control, int left, int top, bool visible)
{
    // The controls live in the list's viewport, which clips them to the rows.
    const QPoint origin = ContentList->viewport()->mapTo(this, QPoint(0, 0));
    control->move(QPoint(left, top) - origin);
    control->setVisible(visible);
}

// Brings the existing controls back over their cells after the list was scrolled, resized or
// reordered. It passes refreshOnly, so it hands out no new control, and it does nothing while rows
// are being loaded.
void ModulesListBox::placeCellControls()
{
    if (!m_hasBeenInit || m_bulk || m_loadFailed || !ContentList)
        return;
    for (int r = 0; r < ContentList->ListCount() - 1; ++r) {
        for (int c = 1; c <= MFields.size(); ++c) {
            const ModField& field = MFields.at(c - 1);
            if (ModShared::IsYes(field.IsButton.Value))
                SetButtons(r, c, true);
            else if (field.Type == ModField::CheckBox)
                SetCheckBoxes(r, c, true);
        }
    }
}

void ModulesListBox::RefreshButtons()
{
    for (int k = 1; k < m_buttons.size(); ++k)
        if (m_buttons.at(k)->isVisible())
            m_buttons.at(k)->update();
}

// ---- Geometry -----------------------------------------------------------------------------------

qint32 ModulesListBox::RowCount() const
{
    return ContentList->ListCount();
}

qint32 ModulesListBox::RowHeight() const
{
    return ContentList->RowHeight();
}

qint32 ModulesListBox::HeaderHeight() const
{
    return ContentList->HeadingHeight();
}

int ModulesListBox::fullHeight() const
{
    // The row count includes the blank row. With a heading of 20 and three rows of 18 the grid is
    // 20 + 24 + 54 = 98 high; collapsed, only the strip of 24 is left.
    return mCollapsed ? kStrip : HeaderHeight() + kStrip + RowHeight() * RowCount();
}

qint32 ModulesListBox::ScrollGetVisRowCount() const
{
    // Counts steps of scrolling rather than rows: the strip and the heading take one step each, as
    // in ScrollLines, and a collapsed grid is one step.
    return mCollapsed ? 1 : RowCount() + 2;
}

qint32 ModulesListBox::ScrollGetReallyHeight() const
{
    return fullHeight();
}

// Answers the column's left edge in the grid's coordinates and sets `width`. For column 0 or one
// that the widths do not cover it answers 0 and leaves `width` alone, so callers start it at 0.
qint32 ModulesListBox::GetColumnLeftWidth(qint32 column, qint32& width) const
{
    if (column < 1)
        return 0;
    const QString text = ContentList->ColumnWidths();
    // Asked for each cell control, so the widths are parsed again only when their text has
    // changed.
    if (text != m_widthsParsed) {
        m_widthEntries = ModColumnWidths::Parse(text);
        m_widthsParsed = text;
    }
    const QList<ModColumnWidths::Entry>& entries = m_widthEntries;
    int left = 0;
    int w = 0;
    if (entries.isEmpty() || !ModColumnWidths::Geometry(entries, ContentList->width(), column, left, w))
        return 0;
    width = w;
    return left + ContentList->x();
}

// Row tops follow the scroll step: at 0 and 1 the heading is above the rows, at 2 it is gone, and
// beyond that PostionScrolled - 2 rows are gone as well. At 5, rows 0 to 2 are out of view and row
// 3 lies at the list's top.
qint32 ModulesListBox::GetRowTop(qint32 row) const
{
    if (row == -1)
        return 0;
    const int top = ContentList->y();
    const int r = RowHeight();
    if (PostionScrolled <= 1)
        return top + HeaderHeight() + r * row;
    if (PostionScrolled == 2)
        return top + r * row;
    if (row <= PostionScrolled - 3)
        return kOutOfView;
    return top + r * (row - (PostionScrolled - 2));
}

// Finds the cell whose tag holds a control's index. Boxes and buttons are numbered separately, so
// `kind` is needed to tell box 3 from button 3; kind 9 accepts a button column whatever its
// field's type. Both results are -1 for a list without records or fields, and stay as passed in
// when nothing matches.
void ModulesListBox::FindCell(qint32 index, qint32 kind, qint32& row, qint32& column)
{
    if (ContentList->ColumnCount() < 2 || ContentList->ListCount() < 2) {
        row = -1;
        column = -1;
        return;
    }
    for (int c = 1; c < ContentList->ColumnCount() && c <= MFields.size(); ++c) {
        const ModField& field = MFields.at(c - 1);
        if (field.Type != kind && !(kind == 9 && ModShared::IsYes(field.IsButton.Value)))
            continue;
        for (int r = 0; r <= ContentList->ListCount() - 2; ++r) {
            const ModListCellTagHelper* tag = ContentList->CellTag(r, c);
            if (tag && tag->Index == index) {
                row = r;
                column = c;
                return;
            }
        }
    }
}

void ModulesListBox::layoutList()
{
    if (!ContentList)
        return;
    // From the first scroll step on the strip is gone and the list moves up to the top edge. One
    // pixel stays free at the bottom for the line that DrawOnMac draws there.
    const int top = PostionScrolled < 1 ? kStrip : 0;
    ContentList->setGeometry(0, top, width(), qMax(0, height() - top - 1));
    // With the strip gone the wheel is moved above the top edge: 16 high, it goes to y -20.
    ProgWheel->move(width() - kProgWheelRight, PostionScrolled < 1 ? 4 : -4 - ProgWheel->height());
}

void ModulesListBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutList();
}

// Cuts the grid off at its top by steps: the first takes the strip, the second the heading, and
// each further one a row. The widget shrinks with it. At step 4 of a grid with five rows of 18,
// three rows remain and the height is 54.
void ModulesListBox::ScrollLines(qint32 lines)
{
    PostionScrolled = lines;
    const int rows = RowCount();
    const int r = RowHeight();
    const int heading = HeaderHeight();
    if (lines <= 0) {
        PostionScrolled = 0;
        ContentList->SetHasHeading(true);
        ContentList->SetScrollPosition(0);
        resize(width(), mCollapsed ? kStrip - 1 : heading + rows * r - 1 + kStrip + 1);
    } else {
        int listHeight = 0;
        if (lines <= 2) {
            ContentList->SetHasHeading(lines == 1);
            ContentList->SetScrollPosition(0);
            listHeight = (lines == 1 ? heading : 0) + rows * r - 1;
        } else {
            ContentList->SetHasHeading(false);
            const int remaining = rows - (lines - 2);
            // Scrolled past the last row: the grid is hidden, and there is nothing left to lay
            // out.
            if (remaining < 1) {
                hide();
                return;
            }
            listHeight = remaining * r - 1;
            ContentList->SetScrollPosition(lines - 2);
        }
        resize(width(), listHeight + 1);
    }
    layoutList();
    placeCellControls();
}

void ModulesListBox::HeightChange(bool rowAppended)
{
    if (!ModCtrl)
        return;
    // HeightChanged may destroy this grid, and then ModCtrl and ModuleID must not be read for the
    // second call.
    QPointer<ModulesListBox> self(this);
    ModCtrl->HeightChanged(true);
    if (self && rowAppended)
        ModCtrl->RowAppended(ModuleID);
}

void ModulesListBox::ScrollModuleList(qint32 delta)
{
    if (!ModCtrl || !ModCtrl->Scroll || ModCtrl->Scroll->isHidden())
        return;
    QScrollBar* scroll = ModCtrl->Scroll;
    // A scroll bar already at 0 sends no change signal when asked to go further up, so the
    // controller is told directly.
    if (scroll->value() + delta <= 0 && scroll->value() == 0)
        ModCtrl->ScrollChange(false);
    else
        scroll->setValue(scroll->value() + delta);
}

// Switches between the full grid and the strip alone, stores the state and reports the new height.
// Before the grid is open only the flag is set, and showRows applies it later.
void ModulesListBox::SetCollapsed(bool collapsed)
{
    mCollapsed = collapsed;
    if (!m_hasBeenInit)
        return;
    if (collapsed) {
        ContentList->hide();
        resize(width(), kStrip);
    } else {
        resize(width(), HeaderHeight() + RowCount() * RowHeight() + kStrip);
        ContentList->show();
    }
    if (!m_loadFailed) {
        // "0" means collapsed and anything else means open. The property is written only when that
        // meaning changes, so expanding a module whose value is empty writes nothing.
        if (collapsed && MData.Collapsed.Value != QLatin1String("0")) {
            MData.Collapsed.Value = QStringLiteral("0");
            MData.Collapsed.Update(true);
        } else if (!collapsed && MData.Collapsed.Value == QLatin1String("0")) {
            MData.Collapsed.Value = QStringLiteral("1");
            MData.Collapsed.Update(true);
        }
    }
    update();
    HeightChange(false);
}

// ---- Column widths --------------------------------------------------------------------------------

void ModulesListBox::ColumnWidthChanged()
{
    // Runs on each mouse move over the list, so unchanged widths must end here without a write.
    if (ContentList->ColumnWidths() == m_currentColumnWidths)
        return;
    QStringList entries = ContentList->ColumnWidths().split(QLatin1Char(','));
    // The icon column keeps its width of 24. If its edge was dragged, the entry is put back before
    // the widths are saved.
    if (!entries.isEmpty() && entries.first().trimmed() != QLatin1String("24")) {
        entries.first() = QStringLiteral("24");
        ContentList->SetColumnWidths(entries.join(QLatin1Char(',')));
    }
    RefreshButtons();
    SetAndSaveWidthProps();
    // Read again after the correction above, so that the corrected text is not taken for a new
    // change at the next mouse move.
    m_currentColumnWidths = ContentList->ColumnWidths();
}

void ModulesListBox::SetAndSaveWidthProps()
{
    const QStringList entries = ContentList->ColumnWidths().split(QLatin1Char(','));
    if (entries.isEmpty() || MFields.isEmpty())
        return;
    // Entry 0 is the icon column, so entry i belongs to field i - 1: "24,100,80" gives the first
    // field 100 and the second 80.
    for (int i = 1; i < entries.size() && i - 1 < MFields.size(); ++i) {
        ModProperty& width = MFields[i - 1].Width;
        width.Value = entries.at(i).trimmed();
        width.UpdateWithDaySave();
    }
}

// ---- Header strip ---------------------------------------------------------------------------------

void ModulesListBox::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    DrawOnMac(g);
}

// Paints the header strip and the line along the bottom edge; the space between belongs to the
// list. Scrolled by a step or more, the grid has no strip and only the line is drawn.
void ModulesListBox::DrawOnMac(QPainter& g)
{
    const int w = width();
    const int h = height();
    const bool stripShown = PostionScrolled < 1;
    if (stripShown) {
        const auto& edge = GlobalFunctions::BorderLeftRightColors;
        const auto& middle = GlobalFunctions::BorderMiddleColors;
        // Each table holds one colour per pixel line, and the loop ends early when one has fewer
        // than 24.
        for (int y = 0; y < kStrip && y < edge.size() && y < middle.size(); ++y) {
            Drawing::outline(g, 0, y, 2, 1, edge.at(y));
            Drawing::outline(g, w - 2, y, 2, 1, edge.at(y));
            Drawing::outline(g, 1, y, w - 2, 1, middle.at(y));
        }
        const QPixmap triangle =
            icon(mCollapsed ? QStringLiteral("ModHeaderArrowRight") : QStringLiteral("ModHeaderArrowDown"));
        if (!triangle.isNull())
            g.drawPixmap(7, (kStrip - triangle.height()) / 2 + (mCollapsed ? 0 : 2), triangle);
        const auto& fontColors = GlobalFunctions::MacTitleFontColors;
        if (!mCaption.isEmpty() && fontColors.size() >= 2) {
            QFont bold = g.font();
            bold.setBold(true);
            g.setFont(bold);
            const QFontMetrics metrics(bold);
            // Leaves 130 at the right for the Custom button, 24 at the left for the triangle and 8
            // between: in a grid 592 wide the caption may take 430 before it is shortened.
            const QString caption = metrics.elidedText(mCaption, Qt::ElideRight, qMax(0, w - 130 - 24 - 8));
            const int a = metrics.ascent();
            g.setPen(fontColors.at(0));
            // Drawn twice, one pixel apart, with the second colour on top.
            g.drawText(24, a + 5, caption);
            g.setPen(fontColors.at(1));
            g.drawText(24, a + 4, caption);
        }
    }
    const auto& separator = GlobalFunctions::SeparatorColors;
    if (mCollapsed) {
        Drawing::outline(g, 0, h - 1, w, 1, CoreDateTitleBack::darkTinge());
    } else if (separator.size() >= 2) {
        Drawing::outline(g, 0, h - 1, 2, 1, separator.at(0));
        Drawing::outline(g, w - 2, h - 1, 2, 1, separator.at(0));
        Drawing::outline(g, 1, h - 1, w - 2, 1, separator.at(1));
    }
    if (stripShown)
        RectRoundButton::Draw(g, w, 0, CustomPressed);
}

bool ModulesListBox::inTriangle(int x, int y) const
{
    const QPixmap triangle =
        icon(mCollapsed ? QStringLiteral("ModHeaderArrowRight") : QStringLiteral("ModHeaderArrowDown"));
    // Must stay the same formula as the triangle's place in DrawOnMac, or clicks would miss what
    // is painted.
    const int top = (kStrip - triangle.height()) / 2 + (mCollapsed ? 0 : 2);
    return x >= 7 && x <= triangle.width() + 7 && y >= top && y <= top + triangle.height();
}

bool ModulesListBox::inCustom(int x, int y) const
{
    // The area of the painted Custom button: in a grid 592 wide, x 463 to 583 and y 4 to 22.
    return x > width() - 130 && x <= width() - 9 && y > 3 && y < 23;
}

void ModulesListBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && PostionScrolled < 1 && inTriangle(at.x(), at.y())) {
        SetCollapsed(!mCollapsed);
        event->accept();
    } else if (event->button() == Qt::LeftButton && PostionScrolled < 1 && inCustom(at.x(), at.y())) {
        // The press only changes the button's look; the module editor opens on release.
        CustomPressed = true;
        update(QRect(width() - 130, 3, 120, 18));
        event->accept();
    } else {
        // Left for the parent widget to handle.
        event->ignore();
    }
}

void ModulesListBox::mouseReleaseEvent(QMouseEvent* event)
{
    // The button is released before ShowCustom, which opens a modal window and must be the last
    // step here.
    CustomPressed = false;
    update(QRect(width() - 130, 3, 120, 18));
    const QPoint at = event->position().toPoint();
    if (inCustom(at.x(), at.y()))
        ShowCustom(); // the grid goes with the rebuild that follows the editor
}

void ModulesListBox::wheelEvent(QWheelEvent* event)
{
    static int rest = 0;
    // Fine wheels and touch pads send less than a notch at a time, so the deltas are added up:
    // three of 50 make 150, which is one line with 30 carried over. Turning the wheel up gives a
    // positive delta and must scroll towards 0, hence the minus sign.
    rest += event->angleDelta().y();
    const int lines = rest / kWheelStep;
    rest -= lines * kWheelStep;
    if (lines != 0)
        ScrollModuleList(-lines);
    event->accept();
}

void ModulesListBox::ShowCustom()
{
    // The editor is handed its module through this static member, so it is set before ShowModal.
    // The window's Save comes in between, while the grid still holds the edits.
    ModData::ModCustomID = ModuleID;
    Window_main* window = ModCtrl ? ModCtrl->w : nullptr;
    if (window)
        window->Save(false);
    Window_modules::ShowModal(window);
}

// ---- The list's events ----------------------------------------------------------------------------

bool ModulesListBox::ContentList_CellBackgroundPaint(CellPaint& paint, int row, int column)
{
    static const QColor odd = KestrinShared::GetThemeBrushColor(56, QColor(255, 255, 255));
    static const QColor even = KestrinShared::GetThemeBrushColor(57, QColor(237, 243, 254));
    const int last = ContentList->ListCount() - 1;
    // A selected row keeps the list's own selection look only while the list has the focus. The
    // blank last row gets its stripe even when selected.
    if (!(ContentList->selectionModel()->isRowSelected(row, {}) && row != last && HasFocus)) {
        paint.g.fillRect(paint.cell, row % 2 != 0 ? odd : even);
        paint.filled = true;
    }
    if (!m_hasBeenInit)
        return true;
    if (row < last && column >= 1 && column <= MFields.size()) {
        const ModField& field = MFields.at(column - 1);
        // List cells carry an arrow at the right, and the text keeps clear of it: an arrow 9 wide
        // gives an inset of 14. ContentList_CellClick tests for the same place.
        if (!ModShared::IsYes(field.IsButton.Value) && field.Type == ModField::List) {
            const QPixmap arrow = Drawing::picture(QStringLiteral("ModuleListUpDownArrow.png"));
            if (!arrow.isNull()) {
                paint.g.drawPixmap(paint.cell.width() - arrow.width() - 5, (paint.cell.height() - arrow.height()) / 2,
                                   arrow);
                paint.textInset = arrow.width() + 5;
            }
        }
    }
    return true;
}

void ModulesListBox::ContentList_MouseMove(int x, int y)
{
    const int row = ContentList->RowFromXY(x, y);
    // Only the icon column lights up; over the other columns no line is highlighted.
    HighlightLine = ContentList->ColumnFromXY(x, y) == 0 ? row : -1;
    DrawAddRemoveIcons();
    // A column dragged to a new width is noticed here, by comparing the widths on the next mouse
    // move.
    ColumnWidthChanged();
}

void ModulesListBox::ContentList_MouseExit()
{
    HighlightLine = -1;
    DrawAddRemoveIcons();
    ColumnWidthChanged();
}

bool ModulesListBox::ContentList_MouseDown(int x, int y)
{
    if (!ContentList->isEnabled())
        return false;
    const int row = ContentList->RowFromXY(x, y);
    const int column = ContentList->ColumnFromXY(x, y);
    // A press on an icon is only remembered. ContentList_MouseUp acts on it when the release meets
    // the same row, so moving away before letting go cancels the click.
    if (column == 0) {
        PressedLine = row;
        HighlightLine = -1;
    } else {
        PressedLine = -1;
    }
    DrawAddRemoveIcons();
    return column == 0;
}

void ModulesListBox::ContentList_MouseUp(int x, int y)
{
    const int row = ContentList->RowFromXY(x, y);
    const int column = ContentList->ColumnFromXY(x, y);
    const int pressed = PressedLine;
    // Cleared before the click is handled, so that icons redrawn meanwhile no longer show as
    // pressed.
    PressedLine = -1;
    QPointer<ModulesListBox> self(this);
    if (column == 0 && row == pressed && pressed >= 0)
        AddOrRemoveIconClick(row);
    // Adding or removing a row reports to the controller, after which the grid may be gone.
    if (self)
        DrawAddRemoveIcons();
}

bool ModulesListBox::ContentList_CellClick(int row, int column, int x, int y)
{
    if (row == ContentList->ListCount() - 1)
        return true;
    if (column >= 1 && column <= MFields.size()) {
        const ModField& field = MFields.at(column - 1);
        if (field.Type == ModField::List && !field.Options.Value.isEmpty()) {
            qint32 w = 0;
            const qint32 left = GetColumnLeftWidth(column, w);
            const QPixmap arrow = Drawing::picture(QStringLiteral("ModuleListUpDownArrow.png"));
            const int top = (RowHeight() - arrow.height()) / 2;
            // Only a click on the arrow opens the menu. In a column 120 wide with an arrow of 9
            // that is x 106 to 115, counted from the cell's left edge.
            if (w - arrow.width() - 5 <= x && x <= w - 5 && top <= y && y <= top + arrow.height())
                EditListOptions(row, column, left + w);
        }
    }
    return false;
}

bool ModulesListBox::ContentList_DragReorderRows(int newPosition, int)
{
    // The rest of the class takes the last row for the blank one, so a drop on its place is not
    // recorded as a new order.
    if (newPosition == ContentList->ListCount() - 1)
        return true;
    OrderChanged = true;
    return false;
}

void ModulesListBox::ContentList_Change()
{
    if (!ContentList)
        return;
    const int last = ContentList->ListCount() - 1;
    // The blank row does not stay selected: the selection goes to the record above it, or away
    // when there is none. With four list rows, picking row 3 selects row 2.
    if (last == 0 && ContentList->ListIndex() != -1)
        ContentList->SetListIndex(-1);
    else if (last > 0 && ContentList->ListIndex() == last)
        ContentList->SetListIndex(last - 1);
    const int selected = ContentList->ListIndex();
    // A newly selected row becomes the start for Tab, at its first cell.
    if (selected != LastSelectedRow && selected <= ContentList->ListCount() - 2) {
        CurrentRow = selected;
        CurrentColumn = 0;
        LastSelectedRow = selected;
    }
}

void ModulesListBox::ContentList_DoubleClick(int x, int y)
{
    const int row = ContentList->RowFromXY(x, y);
    const int column = ContentList->ColumnFromXY(x, y);
    if (column < 1 || column > MFields.size())
        return;
    const ModField& field = MFields.at(column - 1);
    if (field.Type == ModField::Text) {
        if (ModShared::IsYes(field.NotEditable.Value))
            Dialogs::message(QStringLiteral("The field is not editable."), QString(), window());
        else
            EditTextCell(row, column);
    } else {
        // EditDateTime checks the field's type itself, so a double click on the remaining types
        // comes to nothing.
        EditDateTime(row, column);
    }
}

void ModulesListBox::ContentList_CellAction(int row, int column)
{
    if (column < 1 || column > MFields.size())
        return;
    // A copy, since the events let in below may replace MFields before the macro is told.
    const ModField field = MFields.at(column - 1);
    if (ModShared::IsYes(field.IsUseLast.Value))
        remember(field, ModShared::RemoveUnit(ContentList->Cell(row, column), field.Unit.Value));
    AddUnitToCell(row, column, false);
    QPointer<ModulesListBox> self(this);
    // An edit ended for a save lets no other event in before the save.
    if (!ContentList->Finishing())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!self)
        return;
    // The macro runs after the unit is back in the cell, so it reads the text as shown.
    tellMacro(row, field);
    if (self)
        ContentList->setFocus();
}

void ModulesListBox::ContentList_EditCancelled(int row, int column)
{
    // The unit taken off for the edit comes back.
    AddUnitToCell(row, column, false);
}

bool ModulesListBox::ContentList_KeyDown(const QString& key)
{
    if (key != QLatin1String("\t"))
        return false;
    // Past the last editable cell Tab goes on to the next control: the next grid, or out of
    // the page.
    if (!tabWalk())
        ContentList->FocusNextControl();
    return true;
}

// Walks from the current cell to the right and then down until EditTextCell opens one. With two
// fields and two records it tries, from row 0 column 0: row 0 columns 1 and 2, then row 1 columns
// 1 and 2. After the last one it goes back to the start and answers false.
bool ModulesListBox::tabWalk()
{
    const int columns = ContentList->ColumnCount();
    for (;;) {
        if (CurrentColumn < columns - 1) {
            ++CurrentColumn;
            if (EditTextCell(CurrentRow, CurrentColumn))
                return true;
        } else if (CurrentRow < ContentList->ListCount() - 2) {
            ++CurrentRow;
            CurrentColumn = 0;
            // Set together with the row, so that ContentList_Change does not take the selection of
            // this row for a new one and put the column back to 0.
            LastSelectedRow = CurrentRow;
        } else {
            CurrentRow = 0;
            CurrentColumn = 0;
            LastSelectedRow = 0;
            return false;
        }
    }
}

void ModulesListBox::ContentList_GotFocus()
{
    // The background painter leaves a selected row to the list only while this is set.
    HasFocus = true;
    if (ModCtrl)
        ModCtrl->FocusChanged(ModuleID);
}

void ModulesListBox::ContentList_TabbedIn()
{
    // Tabbed into from the control before: the first editable cell opens; a grid without one
    // keeps the focus on its list.
    CurrentRow = 0;
    CurrentColumn = 0;
    tabWalk();
}

bool ModulesListBox::ContentList_MouseWheel(int, int, int, int deltaY)
{
    ScrollModuleList(deltaY);
    return false;
}

void ModulesListBox::ContentList_CellsMoved()
{
    placeCellControls();
}

// Gives each row its icon again. It has to run after rows come or go, because the plus belongs to
// whichever row is last. A disabled list shows a plus in its first row only. The highlight goes
// before the pressed look when both name the same row.
void ModulesListBox::DrawAddRemoveIcons()
{
    if (!ContentList)
        return;
    const int rows = ContentList->ListCount();
    if (!ContentList->isEnabled()) {
        for (int r = 0; r < rows; ++r)
            ContentList->SetRowPicture(r, r == 0 ? icon(QStringLiteral("ModPlusHighlight")) : QPixmap());
        return;
    }
    for (int r = 0; r < rows; ++r) {
        QString name = r == rows - 1 ? QStringLiteral("ModPlus") : QStringLiteral("ModMinus");
        if (r == HighlightLine)
            name += QStringLiteral("Highlight");
        else if (r == PressedLine)
            name += QStringLiteral("Pressed");
        ContentList->SetRowPicture(r, icon(name));
    }
}

// ---- Change tracking and saving -------------------------------------------------------------------

QString ModulesListBox::storedValue(int row, int column)
{
    const ModField& field = MFields.at(column - 1);
    const ModListCellTagHelper* tag = ContentList->CellTag(row, column);
    // Each kind of field keeps its value elsewhere: a check box in its widget, a date in the tag,
    // the others in the cell text, where "70 kg" is stored as "70". A check box cell without a box
    // counts as unchecked, "1".
    switch (field.Type) {
    case ModField::CheckBox: {
        const QCheckBox* box = tag ? CheckBoxAt(tag->Index) : nullptr;
        return box && box->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    }
    case ModField::DateTime:
        return tag ? tag->CurrentValue : QString();
    default:
        return ModShared::RemoveUnit(ContentList->Cell(row, column), field.Unit.Value);
    }
}

// Compares the records with their originals. It also sets Changed on each edited row that stands
// for another record, and PendingChanges reads that mark, so this must run before the rows are
// collected.
bool ModulesListBox::IsNeedSave()
{
    if (ContentList->ListCount() < 2 || ContentList->ColumnCount() < 2)
        return false;
    bool answer = false;
    for (int r = 0; r <= ContentList->ListCount() - 2; ++r) {
        ModListRowTagHelper* row = ContentList->RowTag(r);
        // Neither id set: the row was added here and needs saving whatever it holds.
        if (row && row->ID == -1 && row->ReferID == -1) {
            answer = true;
            continue;
        }
        for (int c = 1; c < ContentList->ColumnCount() && c <= MFields.size(); ++c) {
            const ModField& field = MFields.at(c - 1);
            const ModListCellTagHelper* tag = ContentList->CellTag(r, c);
            if (!field.StoresValues() || !tag)
                continue;
            bool changed = false;
            if (field.Type == ModField::CheckBox) {
                const QCheckBox* box = CheckBoxAt(tag->Index);
                // Compared as yes or no rather than as text, so that a missing original equals an
                // unchecked box.
                changed = (box && box->isChecked()) != ModShared::IsYes(tag->OrginalValue);
            } else if (field.Type == ModField::DateTime) {
                changed = tag->CurrentValue.compare(tag->OrginalValue, Qt::CaseInsensitive) != 0;
            } else {
                changed = ContentList->Cell(r, c).compare(tag->OrginalValue, Qt::CaseInsensitive) != 0;
            }
            if (changed) {
                answer = true;
                if (row && row->ReferID != -1)
                    row->Changed = true;
                // One changed cell settles the row, but the outer loop goes on, since the rows
                // below may need their own mark.
                break;
            }
        }
    }
    // Order and removed references count as well. Removed own records do not count here; IsChanged
    // and PendingChanges add them.
    return answer || OrderChanged || !RemovedAliasReferIDs.isEmpty();
}

bool ModulesListBox::IsChanged()
{
    if (m_loadFailed)
        return false;
    const bool needSave = IsNeedSave();
    return needSave || !RemovedAliasReferIDs.isEmpty() || !RemovedRecordIDs.isEmpty();
}

// Makes the present state the new original after a save. It must take each value in the form
// IsNeedSave compares: the shown text with its unit, the tag's date text, and "0" or "1" for a
// box.
void ModulesListBox::ResetCellTags()
{
    for (int r = 0; r <= ContentList->ListCount() - 2; ++r) {
        for (int c = 1; c <= MFields.size() && c < ContentList->ColumnCount(); ++c) {
            const ModField& field = MFields.at(c - 1);
            ModListCellTagHelper* tag = ContentList->CellTag(r, c);
            if (!tag || ModShared::IsYes(field.IsButton.Value))
                continue;
            if (field.Type == ModField::CheckBox) {
                const QCheckBox* box = CheckBoxAt(tag->Index);
                tag->OrginalValue = box && box->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
            } else if (field.Type == ModField::DateTime) {
                tag->OrginalValue = tag->CurrentValue;
            } else {
                tag->OrginalValue = ContentList->Cell(r, c);
            }
        }
    }
}

// Collects what the save needs, or nothing when the day is unchanged. All record rows go in, in
// the order shown, because Saved later matches them to the list by position.
std::optional<ModGridDay> ModulesListBox::PendingChanges()
{
    if (m_loadFailed || !m_hasBeenInit)
        return std::nullopt;
    // First of all, because it marks the changed rows whose tags are copied below.
    const bool needSave = IsNeedSave();
    if (!needSave && RemovedAliasReferIDs.isEmpty() && RemovedRecordIDs.isEmpty())
        return std::nullopt;
    ModGridDay day;
    day.ModuleID = ModuleID;
    day.Day = DateShowed;
    day.NeedSave = needSave;
    day.RemovedAliasReferIDs = RemovedAliasReferIDs;
    day.RemovedRecordIDs = RemovedRecordIDs;
    for (int r = 0; r <= ContentList->ListCount() - 2; ++r) {
        const ModListRowTagHelper* tag = ContentList->RowTag(r);
        ModGridRow row;
        if (tag) {
            row.ID = tag->ID;
            row.ReferID = tag->ReferID;
            row.Changed = tag->Changed;
        }
        // Own and new records bring their values along. A row that stands for another record
        // brings them only when edited; otherwise its ids are enough.
        if (row.ReferID == -1 || row.Changed) {
            try {
                for (int c = 1; c <= MFields.size(); ++c)
                    if (MFields.at(c - 1).StoresValues())
                        row.Values.append({MFields.at(c - 1).ID, storedValue(r, c)});
            } catch (const std::exception& e) {
                KestrinAssert::Assert(false, QStringLiteral("ModulesListBox.SaveValues"), QString(),
                                      QString::fromUtf8(e.what()), false);
            }
        }
        day.Rows << row;
    }
    return day;
}

// Copies ids and marks from the written day back to the list, so a row that was new becomes a
// stored record and the next save does not insert it again. Row r of the day is list row r, so no
// row may be added, moved or removed between PendingChanges and this call.
void ModulesListBox::Saved(const ModGridDay& day)
{
    for (int r = 0; r <= ContentList->ListCount() - 2 && r < day.Rows.size(); ++r) {
        if (!ContentList->RowTag(r))
            ContentList->SetRowTag(r, ModListRowTagHelper());
        ModListRowTagHelper* tag = ContentList->RowTag(r);
        tag->ID = day.Rows.at(r).ID;
        tag->ReferID = day.Rows.at(r).ReferID;
        tag->Changed = day.Rows.at(r).Changed;
    }
    RemovedAliasReferIDs.clear();
    RemovedRecordIDs.clear();
    ResetCellTags();
}

bool ModulesListBox::SaveRecords()
{
    std::optional<ModGridDay> day = PendingChanges();
    // False covers both a day with nothing to save and a failed write. After a failure Saved is
    // not reached, so tags and removals stay and a later save tries them again.
    if (!day || !ModDaySave::Write({&*day}))
        return false;
    Saved(*day);
    return true;
}

// ---- Macro bridge ---------------------------------------------------------------------------------

bool ModulesListBox::macroRow(int row) const
{
    // Macros reach record rows only. The last row is open to them while a row is being filled, as
    // RecordShow then works on the row just loaded, which is still the last.
    const int last = ContentList->ListCount() - 1;
    return (row >= 0 && row <= last - 1) || (InnerValueChanged && row == last && row >= 0);
}

int ModulesListBox::macroColumn(const QString& fieldRef) const
{
    // Macros name a field by its ReferID, letter case not counting. The first match gives the
    // column, one more than its index; -1 when there is none.
    for (int i = 0; i < MFields.size(); ++i)
        if (MFields.at(i).ReferID.Value.compare(fieldRef, Qt::CaseInsensitive) == 0)
            return i + 1;
    return -1;
}

// Text and List fields give the text as shown, unit included, a check box gives TRUE or FALSE, and
// a date its full date-time text. An unknown field, a row out of range and the other types give
// empty text.
QString ModulesListBox::MacroGetCellContent(qint32 row, const QString& fieldRef)
{
    const int column = macroColumn(fieldRef);
    if (!macroRow(row) || column < 1)
        return QString();
    const ModField& field = MFields.at(column - 1);
    const ModListCellTagHelper* tag = ContentList->CellTag(row, column);
    switch (field.Type) {
    case ModField::Text:
    case ModField::List:
        return ContentList->Cell(row, column);
    case ModField::CheckBox: {
        const QCheckBox* box = tag ? CheckBoxAt(tag->Index) : nullptr;
        return box && box->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    case ModField::DateTime:
        return tag ? tag->CurrentValue : QString();
    default:
        return QString();
    }
}

void ModulesListBox::MacroSetCellContent(qint32 row, const QString& fieldRef, const QString& value)
{
    const int column = macroColumn(fieldRef);
    if (!macroRow(row) || column < 1)
        return;
    const ModField& field = MFields.at(column - 1);
    if (isText(field)) {
        ContentList->SetCell(row, column, value);
        // The last row is included, because a RecordShow macro may be setting a cell of the row
        // just loaded.
        AddUnitToCell(row, column, true);
    } else if (field.Type == ModField::CheckBox) {
        const ModListCellTagHelper* tag = ContentList->CellTag(row, column);
        // A change made by the program is no edit of the user's: no macro runs for it.
        setChecked(tag ? CheckBoxAt(tag->Index) : nullptr,
                   value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
    } else if (field.Type == ModField::DateTime) {
        std::optional<Date> date = Date();
        const QString text = ParseISODateTime(value, date) ? value : QString();
        if (!text.isEmpty())
            showDateTime(row, column, text);
        if (!ContentList->CellTag(row, column))
            ContentList->SetCellTag(row, column, ModListCellTagHelper());
        ContentList->CellTag(row, column)->CurrentValue = text;
    }
}

qint32 ModulesListBox::MacroGetRowsUbound() const
{
    // The index of the last record: the blank row and counting from 0 take one each. A day without
    // records gives -1.
    return ContentList->ListCount() - 2;
}

bool ModulesListBox::MacroHeaderInView() const
{
    // layoutList puts the list below the strip only while the grid is not scrolled.
    return ContentList && ContentList->y() == kStrip;
}

void ModulesListBox::MacroShowProgressWheel(bool shown)
{
    ProgWheel->setVisible(shown);
}

// An own or new record starts on the day shown. For a row that stands for another record, that
// record is read from the database at each call and its date is given; a failed read or a record
// without a date gives the "Not Available" text.
QString ModulesListBox::MacroRowStartDate(qint32 row)
{
    const QString none = QStringLiteral("Not Available");
    if (!macroRow(row))
        return none;
    const ModListRowTagHelper* tag = ContentList->RowTag(row);
    if (!tag)
        return none;
    if (tag->ReferID == -1)
        return DateShowed.ShortDate();
    ModRecord source;
    source.ID = tag->ReferID;
    if (!source.Load() || !source.AtDate)
        return none;
    return source.AtDate->ShortDate();
}

bool ModulesListBox::ParseISODateTime(const QString& text, std::optional<Date>& date)
{
    return ModShared::ParseISODateTime(text, date);
}

QString ModulesListBox::ConvertDateToText(const std::optional<Date>& date)
{
    return ModShared::ConvertDateToText(date);
}
