#pragma once

#include <QTreeWidget>

// The two-column lists of the goals panel and of the item customisation dialog: striped rows
// of a fixed height, one selected row at most, rows that can be dragged to a new place, no
// sorting, and cells that only the program opens for editing. It reports the end of every cell
// edit it opened (whether or not the text changed), a Tab that ended one, and every row dropped
// in a new place.
class RowListWidget : public QTreeWidget
{
    Q_OBJECT
public:
    RowListWidget(const QStringList& headings, int rowHeight, QWidget* parent);
    ~RowListWidget() override;

    // The last column takes `percent` of the list's width; the first column the rest, shrinking
    // when the scroll bar shows.
    void ShareWidth(int percent);
    // Opens the cell for editing with its whole text selected. A cell still being edited keeps
    // its text and reports the end of its edit first.
    void EditCell(int row, int column);
    bool IsEditing() const { return m_edit.isValid(); }
    // Ends the open edit keeping what was typed, as Return does; nothing when no cell is open.
    void FinishEdit();
    // The row under a point of the viewport, or -1.
    int RowAt(const QPoint& point) const;
    // The index of the selected row, or -1.
    int SelectedRow() const;

Q_SIGNALS:
    void CellEditEnded(int row, int column);
    // Tab typed in the editor ended the edit (reported after CellEditEnded); where it leads is
    // the owner's to decide.
    void EditorTab();
    void RowDropped();

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void dropEvent(QDropEvent* event) override;

private:
    void endEdit();

    QPersistentModelIndex m_edit; // the cell being edited; it follows its row when rows move
};
