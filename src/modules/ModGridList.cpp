/*
 * Shows rows of text cells and turns mouse, keyboard, wheel and edit events into calls on an
 * owner, which decides what they do. The rows live in one nested model, a nested delegate paints
 * them, and the list reads and changes them by row and column, ignoring positions outside the
 * table. Presses, keys and drops are offered to the owner first, and the answer decides whether
 * the table's own handling follows. An in-place edit runs from EditCell through commitData to
 * closeEditor, which reports how it ended. Handlers may delete the list, so code that still needs
 * it after a call holds a guarded pointer. No owner is set during construction, so calls that can
 * come that early test for one.
 */
#include "modules/ModGridList.h"

#include "modules/ModColumnWidths.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

constexpr int kRowHeight = 24;
constexpr int kHeadingHeight = 20;
constexpr int kWheelStep = 120; // one notch of a mouse wheel

// The part of a cell's text that a cell `width` pixels wide can show: no glyph that shows is
// narrower than a pixel, so a text cut there ends in an ellipsis when elided, as the whole would.
QString cellStart(const QString& text, int width)
{
    // A 50 pixel cell keeps 51 code units: a text of 51 comes back whole, one of 80 as its first
    // 51 with an ellipsis. A width of zero or less counts as 1.
    const qsizetype keep = qMax(1, width) + 1;
    if (text.size() <= keep)
        return text;
    // When the last kept unit is the first half of a surrogate pair, the cut moves back by one, so
    // that no half character is drawn.
    qsizetype cut = keep;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace

// ---- Model -------------------------------------------------------------------------------------

class ModGridList::Model : public QAbstractTableModel
{
public:
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;
    // The text and cell tag lists of a row hold one entry per column. newRow and SetColumnCount
    // keep this so, and the rest of the code indexes them after checking only the column number.
    struct Row
    {
        QStringList texts;
        std::optional<ModListRowTagHelper> tag;
        QList<std::optional<ModListCellTagHelper>> cellTags;
        QPixmap picture;
    };

    QList<Row> rows;
    int columns = 0;
    QStringList headings;
    QPersistentModelIndex editable; // the one cell that may open an editor

    Row newRow() const
    {
        Row r;
        for (int c = 0; c < columns; ++c)
            r.texts << QString();
        r.cellTags.resize(columns);
        return r;
    }
    bool valid(int row, int column) const { return row >= 0 && row < rows.size() && column >= 0 && column < columns; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!valid(index.row(), index.column()))
            return {};
        // The edit role gives the same text as the display role, so the editor opens on what the
        // cell shows.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return rows.at(index.row()).texts.at(index.column());
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !valid(index.row(), index.column()))
            return false;
        setText(index.row(), index.column(), value.toString());
        return true;
    }
    void setText(int row, int column, const QString& text)
    {
        QString& cell = rows[row].texts[column];
        // An equal text raises no dataChanged, so writing the same value again costs no repaint.
        if (cell == text)
            return;
        cell = text;
        const QModelIndex at = index(row, column);
        Q_EMIT dataChanged(at, at, {Qt::DisplayRole});
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= headings.size())
            return {};
        if (role == Qt::DisplayRole)
            return headings.at(section);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Qt asks these flags before it opens an editor. As `editable` is set only while EditCell
        // runs its edit call, a cell cannot be opened for editing any other way.
        if (index.isValid() && index == editable)
            f |= Qt::ItemIsEditable;
        return f;
    }
    void moveRow(int from, int to)
    {
        // Qt wants the row before which the moved one lands, counted before the move: from 1 to 3
        // gives 4, from 3 to 1 gives 1. The two rows must differ, as Qt refuses a move onto
        // itself; mouseReleaseEvent returns early in that case.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        rows.move(from, to);
        endMoveRows();
    }
};

// ---- Delegate ----------------------------------------------------------------------------------

class ModGridList::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(ModGridList* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect rect = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group =
            m_list->isEnabled() ? (m_list->hasFocus() ? QPalette::Active : QPalette::Inactive) : QPalette::Disabled;
        painter->save();
        if (selected)
            painter->fillRect(rect, option.palette.brush(group, QPalette::Highlight));
        // The owner paints in the cell's own coordinates, from 0,0, and cannot paint outside it.
        // The restore below undoes the clip and the shift before the picture and the text are
        // drawn in the viewport's coordinates.
        painter->setClipRect(rect);
        painter->translate(rect.topLeft());
        Events::CellPaint cell{*painter, QRect(0, 0, rect.width(), rect.height())};
        // The handler answers through `cell` as well: `filled` and `textInset` are read below for
        // the text's colour and room.
        m_list->m_events->ContentList_CellBackgroundPaint(cell, index.row(), index.column());
        painter->restore();

        if (index.column() == 0) {
            const QPixmap& picture = m_list->m_model->rows.at(index.row()).picture;
            if (!picture.isNull())
                painter->drawPixmap(rect.left() + (rect.width() - picture.width()) / 2,
                                    rect.top() + (rect.height() - picture.height()) / 2, picture);
        }
        const QString text = index.data().toString();
        if (text.isEmpty())
            return;
        painter->save();
        painter->setFont(option.font);
        // The highlighted text colour suits only the highlight behind it. Where the owner has
        // painted over that, the normal text colour is used even in the selected row.
        painter->setPen(
            option.palette.color(group, selected && !cell.filled ? QPalette::HighlightedText : QPalette::Text));
        // In a cell 100 pixels wide with a text inset of 20, each side loses 23 and the text gets
        // 54. A text of 70 would not fit, so the left side shrinks to 3, which gives 74 and shows
        // it whole.
        const int inset = 3 + cell.textInset;
        QRect textRect = rect.adjusted(inset, 0, -inset, 0);
        // Only the start of a long text can show: measuring the rest would cost a paint of the
        // cell as much as the text is long.
        const QString shown = cellStart(text, rect.width());
        // In a narrow column the text gives up the free room on the left before it is cut.
        if (cell.textInset > 0 && option.fontMetrics.horizontalAdvance(shown) > textRect.width())
            textRect = rect.adjusted(3, 0, -inset, 0);
        painter->drawText(textRect, Qt::AlignCenter,
                          option.fontMetrics.elidedText(shown, Qt::ElideRight, textRect.width()));
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("CellEditor"));
        editor->setFrame(false);
        editor->setAlignment(Qt::AlignCenter);
        // Without a filled background the cell's painted text would show through behind the
        // editor.
        editor->setAutoFillBackground(true);
        return editor;
    }

private:
    ModGridList* m_list;
};

// ---- The list ------------------------------------------------------------------------------------

ModGridList::ModGridList(Events* events, QWidget* parent) : QTableView(parent), m_model(new Model)
{
    // A view does not own the model it is given, so the list becomes its parent and deletes it.
    m_model->setParent(this);
    setModel(m_model);
    setItemDelegate(new Delegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling by item makes the scroll bar's value a row number, on which ScrollPosition and
    // SetScrollPosition rely.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(true);
    setAutoScroll(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView* heading = horizontalHeader();
    heading->setFixedHeight(kHeadingHeight);
    heading->setSectionsClickable(false);
    heading->setHighlightSections(false);
    heading->setStretchLastSection(false);
    // A column may shrink to nothing: layoutColumns gives 0 to a column that has no size of its
    // own.
    heading->setMinimumSectionSize(0);
    heading->setSectionResizeMode(QHeaderView::Interactive);
    heading->setDefaultAlignment(Qt::AlignCenter);
    // This signal comes for a border dragged by the user and for each size that layoutColumns
    // sets; `m_layingOut` tells the two apart.
    connect(heading, &QHeaderView::sectionResized, this, &ModGridList::sectionDragged);
    // Without tracking, the owner would hear of mouse moves only while a button is held.
    viewport()->setMouseTracking(true);
    // The owner hears of the list only once it is made.
    m_events = events;
}

ModGridList::~ModGridList() = default;

int ModGridList::ListCount() const
{
    return int(m_model->rows.size());
}

void ModGridList::AddRow()
{
    // The count before the insertion is the new row's number: with three rows, the new one is row
    // 3. Qt has to be told before the list of rows changes.
    const int row = ListCount();
    m_model->beginInsertRows({}, row, row);
    m_model->rows.append(m_model->newRow());
    m_model->endInsertRows();
    cellsMoved();
}

void ModGridList::RemoveRow(int row)
{
    if (row < 0 || row >= ListCount())
        return;
    m_model->beginRemoveRows({}, row, row);
    m_model->rows.removeAt(row);
    m_model->endRemoveRows();
    cellsMoved();
}

void ModGridList::DeleteAllRows()
{
    // The reset also drops the selection, and the selection model does this without a signal, so
    // ContentList_Change is not raised from here.
    m_model->beginResetModel();
    m_model->rows.clear();
    m_model->endResetModel();
    cellsMoved();
}

QString ModGridList::Cell(int row, int column) const
{
    // A position outside the table gives empty text, which a caller cannot tell from an empty
    // cell.
    return m_model->valid(row, column) ? m_model->rows.at(row).texts.at(column) : QString();
}

void ModGridList::SetCell(int row, int column, const QString& text)
{
    if (m_model->valid(row, column))
        m_model->setText(row, column, text);
}

ModListRowTagHelper* ModGridList::RowTag(int row)
{
    if (row < 0 || row >= ListCount())
        return nullptr;
    // The pointer leads into the stored row, so changes made through it stay. Setting an empty tag
    // with SetRowTag ends the object it points to.
    std::optional<ModListRowTagHelper>& tag = m_model->rows[row].tag;
    return tag ? &*tag : nullptr;
}

void ModGridList::SetRowTag(int row, const std::optional<ModListRowTagHelper>& tag)
{
    if (row >= 0 && row < ListCount())
        m_model->rows[row].tag = tag;
}

ModListCellTagHelper* ModGridList::CellTag(int row, int column)
{
    if (!m_model->valid(row, column))
        return nullptr;
    // SetColumnCount resizes the list that holds this tag, so a pointer obtained before it must
    // not be used afterwards.
    std::optional<ModListCellTagHelper>& tag = m_model->rows[row].cellTags[column];
    return tag ? &*tag : nullptr;
}

void ModGridList::SetCellTag(int row, int column, const std::optional<ModListCellTagHelper>& tag)
{
    if (m_model->valid(row, column))
        m_model->rows[row].cellTags[column] = tag;
}

void ModGridList::SetRowPicture(int row, const QPixmap& picture)
{
    if (row < 0 || row >= ListCount())
        return;
    QPixmap& held = m_model->rows[row].picture;
    // Equal keys mean the same pixmap data, or two null pixmaps, and nothing is repainted. The
    // same image loaded twice has two keys and is painted again.
    if (held.cacheKey() == picture.cacheKey())
        return;
    held = picture;
    // The picture is not part of what the model's data call returns, so the cell in column 0 is
    // repainted directly. Without columns there is no such cell.
    if (m_model->columns > 0)
        viewport()->update(visualRect(m_model->index(row, 0)));
}

QPixmap ModGridList::RowPicture(int row) const
{
    return row >= 0 && row < ListCount() ? m_model->rows.at(row).picture : QPixmap();
}

int ModGridList::ListIndex() const
{
    // The selection is asked, not the current cell, because clearing the selection leaves the
    // current cell where it was.
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ModGridList::SetListIndex(int row)
{
    if (row < 0 || row >= ListCount() || m_model->columns < 1) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex at = m_model->index(row, 0);
    // The current cell moves first without touching the selection, then the row is selected in one
    // step. The owner so gets a single ContentList_Change, and none when just this row was
    // selected already.
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int ModGridList::ColumnCount() const
{
    return m_model->columns;
}

void ModGridList::SetColumnCount(int columns)
{
    // Rows, tags and headings are resized inside the reset, so the view never sees a column count
    // that they do not match. Going from three columns to two drops the texts and tags of column 2
    // and keeps the others.
    m_model->beginResetModel();
    m_model->columns = qMax(0, columns);
    for (Model::Row& row : m_model->rows) {
        row.texts.resize(m_model->columns);
        row.cellTags.resize(m_model->columns);
    }
    m_model->headings.resize(m_model->columns);
    m_model->endResetModel();
    // The header has its new sections only after the reset has ended, so the widths are set here
    // and not earlier.
    layoutColumns();
    cellsMoved();
}

void ModGridList::SetHeading(int column, const QString& text)
{
    if (column < 0 || column >= m_model->columns)
        return;
    m_model->headings[column] = text;
    Q_EMIT m_model->headerDataChanged(Qt::Horizontal, column, column);
}

QString ModGridList::Heading(int column) const
{
    return column >= 0 && column < m_model->headings.size() ? m_model->headings.at(column) : QString();
}

void ModGridList::SetColumnWidths(const QString& text)
{
    m_widths = text;
    layoutColumns();
    cellsMoved();
}

void ModGridList::layoutColumns()
{
    // Each resizeSection below raises sectionResized and so calls sectionDragged. The flag keeps
    // those calls from being taken for a drag and rewriting the width text.
    if (m_layingOut)
        return;
    m_layingOut = true;
    const QList<int> sizes = ModColumnWidths::SectionSizes(ModColumnWidths::Parse(m_widths), width());
    for (int c = 0; c < m_model->columns; ++c)
        horizontalHeader()->resizeSection(c, c < sizes.size() ? sizes.at(c) : 0);
    m_layingOut = false;
}

void ModGridList::sectionDragged(int column, int, int newSize)
{
    if (m_layingOut)
        return;
    // A real drag is turned into a new width text, and all columns are then laid out from that
    // text, so the header and ColumnWidths agree.
    m_widths = ModColumnWidths::Dragged(m_widths, width(), column, newSize);
    layoutColumns();
    cellsMoved();
}

int ModGridList::RowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

int ModGridList::HeadingHeight() const
{
    return horizontalHeader()->height();
}

bool ModGridList::HasHeading() const
{
    // isHidden tells whether the heading itself was switched off; isVisible would also be false
    // while the whole list is not on screen.
    return !horizontalHeader()->isHidden();
}

void ModGridList::SetHasHeading(bool shown)
{
    if (HasHeading() == shown)
        return;
    horizontalHeader()->setVisible(shown);
    cellsMoved();
}

int ModGridList::ScrollPosition() const
{
    return verticalScrollBar()->value();
}

void ModGridList::SetScrollPosition(int row)
{
    // The range is set only once the list is laid out: it is widened here so that the first
    // shown row can be set at once.
    QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() < row)
        bar->setRange(0, qMax(0, ListCount() - 1));
    // With ten rows and a maximum still at 0, asking for row 7 widens the range to 0..9 and gives
    // 7. Asking for 12 stops at 9, and a negative row gives 0.
    bar->setValue(qMax(0, row));
    cellsMoved();
}

QPoint ModGridList::listPoint(const QPointF& viewportPoint) const
{
    // The viewport starts below the heading: with a heading of 20 pixels, a point 5 pixels down in
    // the viewport is at 25 in the list. RowFromXY and ColumnFromXY take the same offset off
    // again.
    return viewportPoint.toPoint() + viewport()->pos();
}

int ModGridList::RowFromXY(int x, int y) const
{
    const QPoint at = QPoint(x, y) - viewport()->pos();
    // A point in the heading has a negative height here. Without this test a scrolled list would
    // answer with a row above the first one shown.
    if (at.y() < 0 || at.x() < 0 || at.x() >= viewport()->width())
        return -1;
    return rowAt(at.y());
}

int ModGridList::ColumnFromXY(int x, int y) const
{
    const QPoint at = QPoint(x, y) - viewport()->pos();
    // A point in the heading still has a column: with a 20 pixel heading, a height of 10 is -10 in
    // the viewport but lies inside the list. Only a point above the list itself gives -1.
    if (at.y() < 0 && y < 0)
        return -1;
    return columnAt(at.x());
}

void ModGridList::EditCell(int row, int column)
{
    if (!m_model->valid(row, column))
        return;
    const QModelIndex at = m_model->index(row, column);
    // The cell must be marked editable before edit is called, which checks the flag, and the mark
    // is taken away right after. The flag matters only for opening; an editor already open stays.
    m_model->editable = at;
    m_editing = at;
    m_committed = false;
    const bool opened = edit(at, QAbstractItemView::AllEditTriggers, nullptr);
    m_model->editable = QPersistentModelIndex();
    if (!opened) {
        m_editing = QPersistentModelIndex();
        return;
    }
    m_editor = indexWidget(at);
    if (auto* editor = qobject_cast<QLineEdit*>(m_editor.data())) {
        editor->setFocus();
        editor->selectAll();
    }
}

QWidget* ModGridList::ActiveEditor() const
{
    // Once the edited cell's row is gone its index is invalid, and the edit counts as over even if
    // the editor widget still exists.
    return m_editing.isValid() ? m_editor.data() : nullptr;
}

void ModGridList::FinishEdit()
{
    QWidget* editor = ActiveEditor();
    if (!editor)
        return;
    QPointer<ModGridList> self(this);
    m_finishing = true;
    // The commit comes first, as closeEditor reports the edit as kept or cancelled by whether a
    // commit went before it. `m_finishing` stays set through the owner's handler that closeEditor
    // calls.
    commitData(editor);
    if (self)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (self)
        m_finishing = false;
}

void ModGridList::FocusNextControl()
{
    // The list's own Tab handling would move within the list.
    QAbstractScrollArea::focusNextPrevChild(true);
}

void ModGridList::commitData(QWidget* editor)
{
    // The delegate hands Return over from the event loop: by then the edit may have been ended
    // already, and its editor may be gone.
    if (!editor || editor != m_editor)
        return;
    // The table has the delegate write the editor's text into the model. A commit counts even when
    // the text is unchanged, so the owner then hears ContentList_CellAction and not a cancel.
    QTableView::commitData(editor);
    m_committed = true;
}

void ModGridList::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (!editor || editor != m_editor)
        return;
    // The state is copied and cleared before the table or the owner is called. A handler can then
    // open the next cell without its new state being wiped here, and a second close request for
    // this editor is dropped.
    const QPersistentModelIndex edited = m_editing;
    const bool committed = m_committed;
    m_editing = QPersistentModelIndex();
    m_editor = nullptr;
    m_committed = false;
    const bool tabbed = hint == QAbstractItemDelegate::EditNextItem;
    // The owner walks to the next cell itself.
    QTableView::closeEditor(
        editor, tabbed || hint == QAbstractItemDelegate::EditPreviousItem ? QAbstractItemDelegate::NoHint : hint);
    // The edited row was removed in the meantime, so there is no cell to report.
    if (!edited.isValid())
        return;
    QPointer<ModGridList> self(this);
    if (committed)
        m_events->ContentList_CellAction(edited.row(), edited.column());
    else
        m_events->ContentList_EditCancelled(edited.row(), edited.column());
    // After a Tab the owner first hears that the cell was kept, then gets the Tab as a key to walk
    // on. The key is left out when the handler has already opened another cell. Going backwards
    // ends the edit without a key.
    if (self && committed && tabbed && !m_editing.isValid())
        m_events->ContentList_KeyDown(QStringLiteral("\t"));
}

// ---- Events ----------------------------------------------------------------------------------

bool ModGridList::event(QEvent* event)
{
    // Tab goes to the owner, never to the next control.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab is caught here because Qt's own handling would use it to move the focus before
        // keyPressEvent sees it. With Ctrl or Alt it takes the usual way.
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QTableView::event(event);
}

void ModGridList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(event);
        return;
    }
    const QPoint at = listPoint(event->position());
    QPointer<ModGridList> self(this);
    const bool claimed = m_events->ContentList_MouseDown(at.x(), at.y());
    if (!self)
        return;
    if (claimed) {
        // The claim lasts until the release: meanwhile moves are only reported, and no row is
        // selected or dragged.
        m_claimed = true;
        event->accept();
        return;
    }
    // The cell is looked up after the owner's handler has run, since that may have changed the
    // rows.
    const int row = RowFromXY(at.x(), at.y());
    const int column = ColumnFromXY(at.x(), at.y());
    if (row >= 0 && column >= 0) {
        const QRect cell = visualRect(m_model->index(row, column));
        // Both points are in the viewport's coordinates here, so the offset of listPoint must not
        // be added.
        const QPoint inCell = event->position().toPoint() - cell.topLeft();
        const bool consumed = m_events->ContentList_CellClick(row, column, inCell.x(), inCell.y());
        if (!self)
            return;
        if (consumed) {
            event->accept();
            return;
        }
    }
    // The empty last row stays last: it is never dragged.
    m_dragRow = row >= 0 && row < ListCount() - 1 ? row : -1;
    m_pressAt = event->position().toPoint();
    m_dragging = false;
    QTableView::mousePressEvent(event);
}

void ModGridList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = listPoint(event->position());
    QPointer<ModGridList> self(this);
    m_events->ContentList_MouseMove(at.x(), at.y());
    if (!self || m_claimed)
        return;
    // While a row may be dragged, moves are kept from the table, which would otherwise change the
    // selection as the mouse passes over other rows.
    if ((event->buttons() & Qt::LeftButton) && m_dragRow >= 0) {
        const QPoint p = event->position().toPoint();
        if (!m_dragging && (p - m_pressAt).manhattanLength() >= QApplication::startDragDistance())
            m_dragging = true;
        if (m_dragging) {
            // The upper half of a row means the gap before it, the lower half the gap after it.
            // With 24 pixel rows, a height of 55 is 7 pixels into row 2 and gives gap 2; 65 is 17
            // pixels in and gives gap 3.
            const int row = rowAt(p.y());
            if (row < 0)
                m_dropGap = p.y() < 0 ? ScrollPosition() : ListCount();
            else
                m_dropGap = p.y() - rowViewportPosition(row) < RowHeight() / 2 ? row : row + 1;
            viewport()->update();
        }
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void ModGridList::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = listPoint(event->position());
    if (m_claimed) {
        m_claimed = false;
        m_events->ContentList_MouseUp(at.x(), at.y());
        return;
    }
    if (m_dragging) {
        // The drag is ended before the owner is asked, so a handler that repaints or starts
        // something new finds no drag under way.
        const int from = m_dragRow;
        const int gap = m_dropGap;
        m_dragging = false;
        m_dragRow = -1;
        m_dropGap = -1;
        viewport()->update();
        // Taking the row out shifts the later ones up: row 1 dropped in gap 4 ends as row 3, while
        // row 3 dropped in gap 1 ends as row 1. Gaps 1 and 2 both leave row 1 where it is.
        const int to = gap > from ? gap - 1 : gap;
        if (gap < 0 || to == from)
            return;
        QPointer<ModGridList> self(this);
        const bool refused = m_events->ContentList_DragReorderRows(to, -1);
        // The count is checked after the call because the handler may have removed rows.
        if (!self || refused || to < 0 || to >= ListCount())
            return;
        m_model->moveRow(from, to);
        SetListIndex(to);
        cellsMoved();
        return;
    }
    m_dragRow = -1;
    QTableView::mouseReleaseEvent(event);
}

void ModGridList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like the first.
    QPointer<ModGridList> self(this);
    mousePressEvent(event);
    // A claimed press is not reported as a double click, but one that ContentList_CellClick
    // consumed is.
    if (!self || m_claimed || event->button() != Qt::LeftButton)
        return;
    const QPoint at = listPoint(event->position());
    m_events->ContentList_DoubleClick(at.x(), at.y());
}

void ModGridList::keyPressEvent(QKeyEvent* event)
{
    // Keys without text, such as the arrows, reach the owner as empty text.
    const QString key = event->key() == Qt::Key_Tab ? QStringLiteral("\t") : event->text();
    QPointer<ModGridList> self(this);
    const bool handled = m_events->ContentList_KeyDown(key);
    // Tab stops here even when the owner does not handle it, since the table would move its
    // current cell.
    if (!self || handled || event->key() == Qt::Key_Tab) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ModGridList::wheelEvent(QWheelEvent* event)
{
    // The list never scrolls by itself: its owner moves the page.
    m_wheelRest += event->angleDelta().y();
    // Fine wheels send less than a notch at a time: three steps of 50 add up to 150, which gives
    // one line and leaves 30 for later. The division rounds towards zero, so the other direction
    // works alike. Qt counts away from the user as positive, hence the changed sign for the owner.
    const int lines = m_wheelRest / kWheelStep;
    m_wheelRest -= lines * kWheelStep;
    if (lines != 0) {
        const QPoint at = listPoint(event->position());
        m_events->ContentList_MouseWheel(at.x(), at.y(), 0, -lines);
    }
    event->accept();
}

void ModGridList::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    if (!m_events)
        return;
    QPointer<ModGridList> self(this);
    m_events->ContentList_GotFocus();
    // Focus that comes by Tab is reported a second time, so the owner can start at a cell, unless
    // its first handler has already opened one.
    if (self && event->reason() == Qt::TabFocusReason && !m_editing.isValid())
        m_events->ContentList_TabbedIn();
}

void ModGridList::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The column sizes are worked out from the list's width, so they have to be set anew after
    // each resize.
    layoutColumns();
    cellsMoved();
}

void ModGridList::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (!m_dragging || m_dropGap < 0)
        return;
    QPainter p(viewport());
    // The gap after the last row has no row of its own, so its place is that row's top plus one
    // row height. The line is two pixels thick: gap 2 of an unscrolled list lies at 48 and covers
    // 47 and 48, while gap 0 starts at 0 to stay visible.
    const int y =
        m_dropGap < ListCount() ? rowViewportPosition(m_dropGap) : rowViewportPosition(ListCount() - 1) + RowHeight();
    p.fillRect(0, qMax(0, y - 1), viewport()->width(), 2, palette().color(QPalette::Highlight));
}

bool ModGridList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave && m_events)
        m_events->ContentList_MouseExit();
    return QTableView::viewportEvent(event);
}

void ModGridList::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The table updates first, so ListIndex already gives the new row when the owner asks for it
    // in its handler.
    QTableView::selectionChanged(selected, deselected);
    if (m_events)
        m_events->ContentList_Change();
}

void ModGridList::scrollTo(const QModelIndex&, ScrollHint)
{
    // The list never scrolls to a row by itself: its first shown row is its owner's.
}

void ModGridList::scrollContentsBy(int dx, int dy)
{
    // The rows have moved by the time the owner is told, so the positions it asks for are the new
    // ones.
    QTableView::scrollContentsBy(dx, dy);
    cellsMoved();
}

void ModGridList::cellsMoved()
{
    // One change can raise this more than once: SetScrollPosition calls it, and so does the
    // scrolling it causes. The handler has to bear repeats.
    if (m_events)
        m_events->ContentList_CellsMoved();
}
