#pragma once

#include "modules/ModData.h"
#include "modules/ModDaySave.h"
#include "modules/ModShared.h"

#include "platform/Date.h"

#include <QList>
#include <QWidget>
#include <optional>

class ModController;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

// The grid of one module's rows of one day on the Modules page: a 24-pixel caption strip (the
// module's name, a triangle that collapses the grid to the strip, "Custom...") over a list whose
// column 0 holds the remove ("−") and add ("+") marks and whose other columns are the module's
// fields. Its rows are the day's shown rows (the carry-over of the last day's rows included) and
// a last, empty entry row. Text and List cells are edited in place and a click (or Space) checks
// or unchecks a Check Box cell;
// edits stay in the grid until the day is saved, when the grid's rows are written back
// (ModDaySave). A grid whose module or rows could not be read is disabled and never saves.
class ModulesListBox : public QWidget
{
    Q_OBJECT
public:
    ModulesListBox(qint32 moduleID, const Date& date, ModController* controller, QWidget* parent = nullptr);
    ~ModulesListBox() override;

    qint32 ModuleID = 0;
    Date DateShowed;
    ModController* ModCtrl = nullptr;
    bool HasFocus = false;
    qint32 PostionScrolled = 0; // scroll lines cut off at the top, 0 when shown whole
    QTableWidget* ContentList = nullptr;
    QLabel* StCaption = nullptr;
    QToolButton* BtnCollapse = nullptr;
    QPushButton* PbnCustom = nullptr;

    // Loads the module's fields and the day's rows, and sizes the grid.
    void Event_Open();
    bool LoadFailed() const { return m_loadFailed; }
    QString Caption() const;

    bool Collapsed() const { return m_collapsed; }
    // Collapses or expands the grid and stores the state in the module's Collapsed property.
    void SetCollapsed(bool collapsed);

    // The list's rows (the entry row included), row height and column header height.
    qint32 RowCount() const;
    qint32 RowHeight() const;
    qint32 HeaderHeight() const;
    // Scroll lines: 1 collapsed, else the rows + 2 (caption strip and column header).
    qint32 ScrollGetVisRowCount() const;
    // Full height: 24 collapsed, else header height + 24 + row height × rows.
    qint32 ScrollGetReallyHeight() const;
    // Shows the grid with its first `lines` scroll lines cut off.
    void ScrollLines(qint32 lines);
    void RefreshButtons();
    // Tells the controller of a new height (after an appended row, `rowAppended`).
    void HeightChange(bool rowAppended);
    void ContentList_GotFocus();
    // A wheel step over the grid, while the controller's scroll bar is shown.
    void ScrollModuleList(qint32 step);

    // Appends a new row, with each field's default value, above the entry row.
    void AppendRow();
    // Removes a record row; stored rows go from the diary when the day is saved.
    void RemoveRow(int row);
    // Saves the module editor's way in: the day first, then the editor opened on this module.
    void ShowCustom();

    // Edits or removed rows that need saving.
    bool IsNeedSave() const;
    bool IsChanged() const;
    // What a save of the grid writes: nothing when there is nothing to save or the grid did not
    // load. Saved takes the state that the written day left.
    std::optional<ModGridDay> PendingChanges() const;
    void Saved(const ModGridDay& day);
    // Writes the grid's day alone (one transaction); true when there was something to write and
    // it was written.
    bool SaveRecords();

    static bool ParseISODateTime(const QString& text, std::optional<Date>& date)
    {
        return ModShared::ParseISODateTime(text, date);
    }
    static QString ConvertDateToText(const std::optional<Date>& date) { return ModShared::ConvertDateToText(date); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void loadFailedAs();
    void setRow(int row, qint32 id, qint32 referID, const QHash<qint32, QString>& values);
    // The stored form of a cell, and whether the cell is one the user edits.
    QString storedValue(int row, int field) const;
    bool editable(int field) const;
    bool rowDiffers(int row) const;
    // Checks or unchecks a Check Box cell the user may edit.
    void toggle(int row, int field);
    void layoutList();
    void sizeColumns();
    int fullHeight() const;

    ModData MData;
    QList<ModField> MFields;
    QList<qint32> RemovedAliasReferIDs;
    QList<qint32> RemovedRecordIDs;
    bool m_loadFailed = false;
    bool m_collapsed = false;
    bool m_initialised = false;
};
