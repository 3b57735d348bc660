#pragma once

#include "modules/ModListCellTagHelper.h"
#include "modules/ModListRowTagHelper.h"

#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <optional>

class QPainter;

// The list of a module grid: rows of text cells under a heading row, with a tag per row and per
// cell, a picture per row in column 0, columns laid out from a width text ("24,1*,2*": pixels
// and weights, see ModColumnWidths) and written back when the user drags a border, a first
// shown row for line-wise scrolling, in-place editing of one cell at a time, and rows moved by
// dragging. Its owner decides through Events what a press, a click, a key or a drop does.
class ModGridList : public QTableView
{
    Q_OBJECT
public:
    // What the owner answers; coordinates are in the list's own (the heading included), those
    // of CellClick in the clicked cell's.
    class Events
    {
    public:
        struct CellPaint
        {
            QPainter& g;
            QRect cell;
            bool filled = false; // the handler painted the cell's background
            int textInset = 0;   // room kept free of text at each side (for a picture drawn there)
        };
        virtual ~Events() = default;
        // Paints the background of a cell (the selection already drawn); true when handled.
        virtual bool ContentList_CellBackgroundPaint(CellPaint& paint, int row, int column) = 0;
        virtual void ContentList_MouseMove(int x, int y) = 0;
        virtual void ContentList_MouseExit() = 0;
        // True: the press and its release belong to the owner.
        virtual bool ContentList_MouseDown(int x, int y) = 0;
        virtual void ContentList_MouseUp(int x, int y) = 0;
        // True: the click is consumed (no selection).
        virtual bool ContentList_CellClick(int row, int column, int x, int y) = 0;
        // True: the drop is refused.
        virtual bool ContentList_DragReorderRows(int newPosition, int parentRow) = 0;
        virtual void ContentList_Change() = 0;
        virtual void ContentList_DoubleClick(int x, int y) = 0;
        // An in-place edit ended with its text kept; EditCancelled, with the text as it was.
        virtual void ContentList_CellAction(int row, int column) = 0;
        virtual void ContentList_EditCancelled(int row, int column) = 0;
        // True: the key is handled.
        virtual bool ContentList_KeyDown(const QString& key) = 0;
        virtual void ContentList_GotFocus() = 0;
        // The list took the focus by Tab from the control before it.
        virtual void ContentList_TabbedIn() = 0;
        // Wheel steps in lines, positive downwards; true: handled.
        virtual bool ContentList_MouseWheel(int x, int y, int deltaX, int deltaY) = 0;
        // Rows or columns moved on screen (scrolling, resizing, rows added, removed or moved).
        virtual void ContentList_CellsMoved() = 0;
    };

    explicit ModGridList(Events* events, QWidget* parent = nullptr);
    ~ModGridList() override;

    // Rows.
    int ListCount() const;
    void AddRow();
    void RemoveRow(int row);
    void DeleteAllRows();
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    // The row's tag (nullptr for none); valid until rows are added, removed or moved.
    ModListRowTagHelper* RowTag(int row);
    void SetRowTag(int row, const std::optional<ModListRowTagHelper>& tag);
    ModListCellTagHelper* CellTag(int row, int column);
    void SetCellTag(int row, int column, const std::optional<ModListCellTagHelper>& tag);
    void SetRowPicture(int row, const QPixmap& picture);
    QPixmap RowPicture(int row) const;
    // The selected row, -1 for none.
    int ListIndex() const;
    void SetListIndex(int row);

    // Columns.
    int ColumnCount() const;
    void SetColumnCount(int columns);
    void SetHeading(int column, const QString& text);
    QString Heading(int column) const;
    QString ColumnWidths() const { return m_widths; }
    void SetColumnWidths(const QString& text);

    // Geometry.
    int RowHeight() const;
    int HeadingHeight() const;
    bool HasHeading() const;
    void SetHasHeading(bool shown);
    // The first row shown.
    int ScrollPosition() const;
    void SetScrollPosition(int row);
    // The row and column at a point of the list (the heading included); -1 where there is none.
    int RowFromXY(int x, int y) const;
    int ColumnFromXY(int x, int y) const;

    // Opens the in-place editor on the cell with its whole text selected.
    void EditCell(int row, int column);
    // The open in-place editor, nullptr when none is open.
    QWidget* ActiveEditor() const;
    // Ends the open in-place edit at once, keeping its text, as Return does; nothing when no
    // editor is open. An end the editor had already asked for is then dropped.
    void FinishEdit();
    // True while FinishEdit ends the edit: the owner lets no other event run meanwhile.
    bool Finishing() const { return m_finishing; }
    // Gives the focus to the next control, as Tab does once the list has no cell left to edit.
    void FocusNextControl();

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // Where a dragged row would be dropped: the gap before row `gap` (ListCount for the end).
    int DropGap() const { return m_dropGap; }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class Model;
    class Delegate;
    friend class Delegate;

    QPoint listPoint(const QPointF& viewportPoint) const;
    void layoutColumns();
    void sectionDragged(int column, int oldSize, int newSize);
    void cellsMoved();

    Events* m_events = nullptr;
    Model* m_model;
    QString m_widths;
    bool m_layingOut = false;
    // A press claimed by the owner, a row that may be dragged, and the drag under way.
    bool m_claimed = false;
    int m_dragRow = -1;
    QPoint m_pressAt;
    bool m_dragging = false;
    int m_dropGap = -1;
    // The cell being edited in place, and whether its text was committed.
    QPersistentModelIndex m_editing;
    QPointer<QWidget> m_editor;
    bool m_committed = false;
    bool m_finishing = false;
    int m_wheelRest = 0; // wheel angle not yet a whole line
};
