#include "modules/ModulesListBox.h"

#include "app/Window_main.h"
#include "modules/ModController.h"
#include "modules/Window_modules.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QWheelEvent>

namespace {

constexpr int kStrip = 24; // the caption strip above the list
constexpr int kRowHeight = 22;
constexpr int kHeaderHeight = 20;
constexpr int kMarkColumn = 24; // column 0: the remove and add marks

// Row tags on column 0, and each cell's value as loaded or last saved.
constexpr int kTagID = Qt::UserRole;
constexpr int kTagReferID = Qt::UserRole + 1;
constexpr int kCurrentValue = Qt::UserRole + 2; // a Date/Time cell's stored text
constexpr int kOriginalValue = Qt::UserRole + 3;

const QString kRemoveMark = QStringLiteral("\u2212");
const QString kAddMark = QStringLiteral("+");

} // namespace

ModulesListBox::ModulesListBox(qint32 moduleID, const Date& date, ModController* controller, QWidget* parent)
    : QWidget(parent), ModuleID(moduleID), DateShowed(date), ModCtrl(controller)
{
    setVisible(false);
    resize(592, 108);
    setAutoFillBackground(true);

    BtnCollapse = new QToolButton(this);
    BtnCollapse->setObjectName(QStringLiteral("BtnCollapse"));
    BtnCollapse->setAutoRaise(true);
    BtnCollapse->setArrowType(Qt::DownArrow);
    BtnCollapse->setGeometry(2, 2, 20, 20);
    connect(BtnCollapse, &QToolButton::clicked, this, [this] { SetCollapsed(!m_collapsed); });
    StCaption = new QLabel(this);
    StCaption->setObjectName(QStringLiteral("StCaption"));
    QFont bold = StCaption->font();
    bold.setBold(true);
    StCaption->setFont(bold);
    PbnCustom = new QPushButton(QStringLiteral("Custom..."), this);
    PbnCustom->setObjectName(QStringLiteral("PbnCustom"));
    connect(PbnCustom, &QPushButton::clicked, this, &ModulesListBox::ShowCustom);

    ContentList = new QTableWidget(this);
    ContentList->setObjectName(QStringLiteral("ContentList"));
    ContentList->setFrameShape(QFrame::NoFrame);
    ContentList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ContentList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ContentList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    ContentList->verticalHeader()->hide();
    ContentList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ContentList->verticalHeader()->setDefaultSectionSize(kRowHeight);
    ContentList->horizontalHeader()->setFixedHeight(kHeaderHeight);
    ContentList->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ContentList->setAlternatingRowColors(true);
    ContentList->setSelectionMode(QAbstractItemView::SingleSelection);
    ContentList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    ContentList->installEventFilter(this);
    ContentList->viewport()->installEventFilter(this);
    connect(ContentList, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (m_loadFailed)
            return;
        const bool entryRow = row == ContentList->rowCount() - 1;
        if (column == 0 && entryRow)
            AppendRow();
        else if (column == 0)
            RemoveRow(row);
        else if (!entryRow)
            toggle(row, column - 1);
    });
}

ModulesListBox::~ModulesListBox() = default;

QString ModulesListBox::Caption() const
{
    return StCaption->text();
}

// ---- Loading ---------------------------------------------------------------------------------

void ModulesListBox::loadFailedAs()
{
    m_loadFailed = true;
    MFields.clear();
    ContentList->clear();
    ContentList->setColumnCount(1);
    ContentList->setRowCount(1);
    ContentList->setEnabled(false);
    StCaption->clear();
}

void ModulesListBox::Event_Open()
{
    m_initialised = false;
    RemovedAliasReferIDs.clear();
    RemovedRecordIDs.clear();
    MData = ModData();
    MData.ID = ModuleID;
    bool read = MData.Load(true);
    if (read)
        MFields = MData.GetAllFields(&read);
    if (!read) {
        loadFailedAs();
    } else {
        m_loadFailed = false;
        ContentList->setEnabled(!MFields.isEmpty());
        StCaption->setText(MData.Name);
        ContentList->clear();
        ContentList->setColumnCount(int(MFields.size()) + 1);
        QStringList headings{QString()};
        for (const ModField& field : MFields)
            headings << (field.Title.isEmpty() ? QStringLiteral(" ") : field.Title);
        ContentList->setHorizontalHeaderLabels(headings);
        // The entry row: its mark adds a row.
        ContentList->setRowCount(1);
        for (int c = 0; c < ContentList->columnCount(); ++c) {
            auto* cell = new QTableWidgetItem(c == 0 ? kAddMark : QString());
            cell->setFlags(Qt::ItemIsEnabled);
            cell->setTextAlignment(Qt::AlignCenter);
            ContentList->setItem(0, c, cell);
        }
        const QList<ModDayRow> rows =
            MData.LoadDayRows(DateShowed, ModShared::IsYes(MData.ShowLastRecords.Value), true, &read);
        if (!read) {
            loadFailedAs();
        } else {
            for (const ModDayRow& row : rows) {
                if (!row.Shown)
                    continue;
                const int at = ContentList->rowCount() - 1;
                ContentList->insertRow(at);
                // An own record shows its values; an alias row (a carried-over own record among
                // them) those of the record it refers to.
                if (row.Record.IsOwn())
                    setRow(at, row.Record.ID, -1, row.Values);
                else
                    setRow(at, -1, row.Record.ReferID, row.Values);
            }
        }
    }
    m_collapsed = !m_loadFailed && ModShared::IsYes(MData.Collapsed.Value);
    m_initialised = true;
    ContentList->setVisible(!m_collapsed);
    BtnCollapse->setArrowType(m_collapsed ? Qt::RightArrow : Qt::DownArrow);
    PostionScrolled = 0;
    resize(width(), fullHeight());
    layoutList();
}

void ModulesListBox::setRow(int row, qint32 id, qint32 referID, const QHash<qint32, QString>& values)
{
    auto* mark = new QTableWidgetItem(kRemoveMark);
    mark->setFlags(Qt::ItemIsEnabled);
    mark->setTextAlignment(Qt::AlignCenter);
    mark->setData(kTagID, id);
    mark->setData(kTagReferID, referID);
    ContentList->setItem(row, 0, mark);
    for (int f = 0; f < MFields.size(); ++f) {
        const ModField& field = MFields.at(f);
        const QString value = values.value(field.ID);
        auto* cell = new QTableWidgetItem;
        cell->setTextAlignment(Qt::AlignCenter);
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        const bool button = ModShared::IsYes(field.IsButton.Value);
        if (button) {
            cell->setText(field.DefaultValue.Value);
        } else if (field.Type == ModField::CheckBox) {
            cell->setCheckState(ModShared::IsYes(value) ? Qt::Checked : Qt::Unchecked);
        } else if (field.Type == ModField::DateTime) {
            cell->setData(kCurrentValue, value);
            cell->setText(ModShared::DateCellText(value, field.DateContent.Value.toInt()));
        } else if (field.Type != ModField::Space) {
            cell->setText(
                ModShared::AddUnit(value, field.Unit.Value, button, ModShared::IsYes(field.NotEditable.Value)));
            if (editable(f))
                cell->setFlags(cell->flags() | Qt::ItemIsEditable);
        }
        ContentList->setItem(row, f + 1, cell);
        cell->setData(kOriginalValue, storedValue(row, f));
    }
}

// ---- Edits -----------------------------------------------------------------------------------

bool ModulesListBox::editable(int field) const
{
    const ModField& f = MFields.at(field);
    return !ModShared::IsYes(f.IsButton.Value) && !ModShared::IsYes(f.NotEditable.Value) && f.Type != ModField::Space;
}

QString ModulesListBox::storedValue(int row, int field) const
{
    const QTableWidgetItem* cell = ContentList->item(row, field + 1);
    if (!cell)
        return QString();
    switch (MFields.at(field).Type) {
    case ModField::CheckBox:
        return cell->checkState() == Qt::Checked ? QStringLiteral("0") : QStringLiteral("1");
    case ModField::DateTime:
        return cell->data(kCurrentValue).toString();
    default:
        return cell->text();
    }
}

void ModulesListBox::toggle(int row, int field)
{
    QTableWidgetItem* cell = ContentList->item(row, field + 1);
    if (cell && MFields.at(field).Type == ModField::CheckBox && editable(field))
        cell->setCheckState(cell->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

bool ModulesListBox::rowDiffers(int row) const
{
    for (int f = 0; f < MFields.size(); ++f)
        if (editable(f) && storedValue(row, f) != ContentList->item(row, f + 1)->data(kOriginalValue).toString())
            return true;
    return false;
}

void ModulesListBox::AppendRow()
{
    const int at = ContentList->rowCount() - 1;
    ContentList->insertRow(at);
    QHash<qint32, QString> defaults;
    for (const ModField& field : MFields)
        defaults.insert(field.ID, field.DefaultValue.Value);
    setRow(at, -1, -1, defaults);
    resize(width(), fullHeight());
    layoutList();
    HeightChange(true);
}

void ModulesListBox::RemoveRow(int row)
{
    if (row < 0 || row >= ContentList->rowCount() - 1)
        return;
    const QTableWidgetItem* tag = ContentList->item(row, 0);
    const qint32 referID = tag->data(kTagReferID).toInt();
    const qint32 id = tag->data(kTagID).toInt();
    if (referID != -1)
        RemovedAliasReferIDs << referID;
    else if (id != -1)
        RemovedRecordIDs << id;
    ContentList->removeRow(row);
    resize(width(), fullHeight());
    layoutList();
    HeightChange(false);
}

bool ModulesListBox::IsNeedSave() const
{
    if (m_loadFailed || ContentList->rowCount() < 2 || ContentList->columnCount() < 2)
        return false;
    if (!RemovedAliasReferIDs.isEmpty())
        return true;
    for (int r = 0; r < ContentList->rowCount() - 1; ++r) {
        const QTableWidgetItem* tag = ContentList->item(r, 0);
        if ((tag->data(kTagID).toInt() == -1 && tag->data(kTagReferID).toInt() == -1) || rowDiffers(r))
            return true;
    }
    return false;
}

bool ModulesListBox::IsChanged() const
{
    return !m_loadFailed && (IsNeedSave() || !RemovedAliasReferIDs.isEmpty() || !RemovedRecordIDs.isEmpty());
}

std::optional<ModGridDay> ModulesListBox::PendingChanges() const
{
    if (!IsChanged())
        return std::nullopt;
    ModGridDay day;
    day.ModuleID = ModuleID;
    day.Day = DateShowed;
    day.NeedSave = IsNeedSave();
    day.RemovedAliasReferIDs = RemovedAliasReferIDs;
    day.RemovedRecordIDs = RemovedRecordIDs;
    for (int r = 0; r < ContentList->rowCount() - 1; ++r) {
        const QTableWidgetItem* tag = ContentList->item(r, 0);
        ModGridRow row;
        row.ID = tag->data(kTagID).toInt();
        row.ReferID = tag->data(kTagReferID).toInt();
        row.Changed = row.ReferID != -1 && rowDiffers(r);
        if (row.ReferID == -1 || row.Changed) {
            for (int f = 0; f < MFields.size(); ++f) {
                const ModField& field = MFields.at(f);
                if (!field.StoresValues())
                    continue;
                const QString value = storedValue(r, f);
                const bool text = field.Type == ModField::Text || field.Type == ModField::List;
                row.Values.append({field.ID, text ? ModShared::RemoveUnit(value, field.Unit.Value) : value});
            }
        }
        day.Rows << row;
    }
    return day;
}

void ModulesListBox::Saved(const ModGridDay& day)
{
    for (int r = 0; r < ContentList->rowCount() - 1 && r < day.Rows.size(); ++r) {
        QTableWidgetItem* tag = ContentList->item(r, 0);
        tag->setData(kTagID, day.Rows.at(r).ID);
        tag->setData(kTagReferID, day.Rows.at(r).ReferID);
        for (int f = 0; f < MFields.size(); ++f)
            ContentList->item(r, f + 1)->setData(kOriginalValue, storedValue(r, f));
    }
    RemovedAliasReferIDs.clear();
    RemovedRecordIDs.clear();
}

bool ModulesListBox::SaveRecords()
{
    std::optional<ModGridDay> day = PendingChanges();
    if (!day || !ModDaySave::Write({&*day}))
        return false;
    Saved(*day);
    return true;
}

void ModulesListBox::ShowCustom()
{
    ModData::ModCustomID = ModuleID;
    Window_main* window = ModCtrl ? ModCtrl->w : nullptr;
    if (window)
        window->Save(false);
    Window_modules::ShowModal(window);
}

// ---- Geometry --------------------------------------------------------------------------------

qint32 ModulesListBox::RowCount() const
{
    return ContentList->rowCount();
}

qint32 ModulesListBox::RowHeight() const
{
    return kRowHeight;
}

qint32 ModulesListBox::HeaderHeight() const
{
    return kHeaderHeight;
}

int ModulesListBox::fullHeight() const
{
    return m_collapsed ? kStrip : HeaderHeight() + kStrip + RowHeight() * RowCount();
}

qint32 ModulesListBox::ScrollGetVisRowCount() const
{
    return m_collapsed ? 1 : RowCount() + 2;
}

qint32 ModulesListBox::ScrollGetReallyHeight() const
{
    return fullHeight();
}

void ModulesListBox::SetCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    if (!m_initialised)
        return;
    ContentList->setVisible(!collapsed);
    BtnCollapse->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
    resize(width(), fullHeight());
    layoutList();
    const QString stored = collapsed ? QStringLiteral("0") : QStringLiteral("1");
    if (!m_loadFailed && MData.Collapsed.Value != stored) {
        MData.Collapsed.Value = stored;
        MData.Collapsed.Update(true);
    }
    HeightChange(false);
}

void ModulesListBox::ScrollLines(qint32 lines)
{
    PostionScrolled = lines < 1 ? 0 : lines;
    const int rows = RowCount();
    ContentList->horizontalHeader()->setVisible(lines < 2);
    if (lines < 1) {
        ContentList->verticalScrollBar()->setValue(0);
        resize(width(), fullHeight());
    } else if (lines <= 2) {
        ContentList->verticalScrollBar()->setValue(0);
        resize(width(), rows * RowHeight() + (lines == 1 ? HeaderHeight() : 0));
    } else {
        const int remaining = rows - (lines - 2);
        if (remaining <= 0) {
            hide();
            return;
        }
        resize(width(), remaining * RowHeight());
        ContentList->verticalScrollBar()->setValue(lines - 2);
    }
    layoutList();
}

void ModulesListBox::layoutList()
{
    const int top = PostionScrolled < 1 ? kStrip : 0;
    ContentList->setGeometry(0, top, width(), height() - top);
    ContentList->raise();
    if (PostionScrolled > 2)
        ContentList->verticalScrollBar()->setValue(PostionScrolled - 2);
    StCaption->setGeometry(26, 2, qMax(0, width() - 130), 20);
    PbnCustom->setGeometry(width() - 100, 1, 94, 22);
    sizeColumns();
}

void ModulesListBox::sizeColumns()
{
    // Column 0 keeps its marks' width; the fields share the rest by their width weights.
    if (ContentList->columnCount() < 1)
        return;
    ContentList->setColumnWidth(0, kMarkColumn);
    QList<int> weights;
    int sum = 0;
    for (const ModField& field : MFields) {
        weights << qMax(1, QString(field.Width.Value).remove(QLatin1Char('*')).trimmed().toInt());
        sum += weights.last();
    }
    const int room = qMax(0, width() - kMarkColumn);
    int given = 0;
    for (int f = 0; f < weights.size(); ++f) {
        const int share = f == weights.size() - 1 ? room - given : room * weights.at(f) / qMax(1, sum);
        ContentList->setColumnWidth(f + 1, share);
        given += share;
    }
}

void ModulesListBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutList();
}

void ModulesListBox::RefreshButtons()
{
    update();
}

void ModulesListBox::HeightChange(bool rowAppended)
{
    if (!ModCtrl)
        return;
    ModCtrl->HeightChanged(true);
    if (rowAppended)
        ModCtrl->RowAppended(ModuleID);
}

void ModulesListBox::ContentList_GotFocus()
{
    HasFocus = true;
    if (ModCtrl)
        ModCtrl->FocusChanged(ModuleID);
}

void ModulesListBox::ScrollModuleList(qint32 step)
{
    if (!ModCtrl || !ModCtrl->Scroll || ModCtrl->Scroll->isHidden())
        return;
    QScrollBar* scroll = ModCtrl->Scroll;
    if (scroll->value() + step < 1 && scroll->value() == 0)
        ModCtrl->ScrollChange(false);
    else
        scroll->setValue(scroll->value() + step);
}

bool ModulesListBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ContentList && event->type() == QEvent::FocusIn)
        ContentList_GotFocus();
    const int row = ContentList->currentRow();
    const int field = ContentList->currentColumn() - 1;
    if (watched == ContentList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && field >= 0 && field < MFields.size() &&
        MFields.at(field).Type == ModField::CheckBox && row >= 0 && row < ContentList->rowCount() - 1) {
        toggle(row, field);
        return true;
    }
    if (watched == ContentList->viewport() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ModulesListBox::wheelEvent(QWheelEvent* event)
{
    const int degrees = event->angleDelta().y();
    if (degrees != 0)
        ScrollModuleList(degrees > 0 ? -qMax(1, degrees / 120) : qMax(1, -degrees / 120));
    event->accept();
}
