#pragma once

#include "modules/ModColumnWidths.h"
#include "modules/ModData.h"
#include "modules/ModDaySave.h"
#include "modules/ModGridList.h"
#include "modules/ModMacro.h"
#include "modules/ModRuntime.h"

#include "platform/Date.h"

#include <QCheckBox>
#include <QList>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class ModController;
class QLabel;
class QToolButton;

// The grid of one module's rows of one day on the Modules page: a 24-pixel header strip (the
// triangle that collapses the grid to the strip, the module's name, "Custom...") drawn over a
// list whose column 0 holds the remove and add icons and whose other columns are the module's
// fields. Its rows are the day's rows (the carry-over of the last day's rows included) and a
// last, empty entry row. Text cells are edited in place, List cells from a pop-up of their
// options, Date/Time cells in the date and time dialog; Check Box and button cells have a real
// check box or push button laid over them. Edits stay in the grid until the day is saved, when
// the grid's rows are written back (ModDaySave). A grid whose module or rows could not be read
// is disabled and never saves.
class ModulesListBox : public QWidget, public ModMacroGrid, private ModGridList::Events
{
    Q_OBJECT
public:
    // The check box laid over a Check Box cell and the push button over a button cell; each
    // cell names its own by the Index of its cell tag (from 1; 0 for none).
    class ChkValue : public QCheckBox
    {
    public:
        ChkValue(int index, QWidget* parent);
        const int Index;
    };
    class FieldButton : public QPushButton
    {
    public:
        FieldButton(int index, QWidget* parent);
        const int Index;
    };

    ModulesListBox(qint32 moduleID, const Date& date, ModController* controller, QWidget* parent = nullptr);
    ~ModulesListBox() override;

    // What the controller, the macro context and the tests reach.
    qint32 ModuleID = -1;
    Date DateShowed;
    ModController* ModCtrl = nullptr;
    bool HasFocus = false;
    qint32 PostionScrolled = 0; // scroll lines cut off at the top, 0 when shown whole
    ModGridList* ContentList = nullptr;
    QWidget* ProgWheel = nullptr;
    // The header's controls stay hidden: the strip is drawn, and they only mirror it.
    QPushButton* PbnCustom = nullptr;
    QLabel* ModuleName = nullptr;
    QToolButton* CollapsedArrow = nullptr;

    // The check box or button of a cell by its index; nullptr for none.
    QCheckBox* CheckBoxAt(int index) const;
    QPushButton* ButtonAt(int index) const;
    // The last index of a check box or button that a cell holds.
    int LastCheckBox() const { return m_checkBoxesInUse - 1; }
    int LastButton() const { return m_buttonsInUse - 1; }

    // The grid's opening: loads the module's fields and the day's rows, and sizes the grid.
    void Event_Open();
    // Shows another day's rows in the opened grid: the module and its fields as they were read,
    // the cells' check boxes and buttons used again; `dayRows`, the module's rows of the day when
    // they were read with other modules' (else the grid reads them). False, with nothing done, for
    // a grid whose module could not be read or whose macro is running: it is built anew instead.
    bool ShowDay(const Date& date, std::optional<QList<ModDayRow>> dayRows = std::nullopt);
    bool LoadFailed() const { return m_loadFailed; }
    // The database's error of the read that failed the grid (empty when it gave none).
    const SqlHelpers::Failure& ReadFailure() const { return m_readFailure; }
    bool HasBeenInit() const { return m_hasBeenInit; }
    QString Caption() const override { return mCaption; }
    void SetCaption(const QString& caption) { mCaption = caption; }
    const QList<ModField>& Fields() const { return MFields; }

    bool Collapsed() const { return mCollapsed; }
    // Collapses or expands the grid and stores the state in the module's Collapsed property.
    void SetCollapsed(bool collapsed);

    // Geometry: the list's rows (the entry row included), row height and heading height.
    qint32 RowCount() const;
    qint32 RowHeight() const;
    qint32 HeaderHeight() const;
    // Scroll lines: 1 collapsed, else the rows + 2 (header strip and heading).
    qint32 ScrollGetVisRowCount() const;
    // Full height: 24 collapsed, else heading height + 24 + row height × rows.
    qint32 ScrollGetReallyHeight() const;
    // Shows the grid with its first `lines` scroll lines cut off.
    void ScrollLines(qint32 lines);
    void RefreshButtons();
    // Tells the controller of a new height (after an appended row, `rowAppended`).
    void HeightChange(bool rowAppended);
    // Moves the controller's scroll bar by wheel lines, while it is shown.
    void ScrollModuleList(qint32 delta);
    // The left edge of a field column in the grid and its width; the top of a row in the grid,
    // -100 for a row scrolled out of view, 0 for row -1.
    qint32 GetColumnLeftWidth(qint32 column, qint32& width) const;
    qint32 GetRowTop(qint32 row) const;
    // The record cell whose check box (kind 2) or button (kind 9) has the index.
    void FindCell(qint32 index, qint32 kind, qint32& row, qint32& column);

    // Rows.
    void AddOrRemoveIconClick(qint32 row);
    void AppendRow(qint32 row);
    void RemoveRow(qint32 row);
    // A Text or List cell with its field's unit after its text.
    void AddUnitToCell(qint32 row, qint32 column, bool includeLastRow);
    // The cell editors.
    bool EditTextCell(qint32 row, qint32 column);
    void EditListOptions(qint32 row, qint32 column, qint32 x);
    void EditCheckBox(qint32 index);
    void EditDateTime(qint32 row, qint32 column);
    // Ends an open text cell editor, keeping what was typed.
    void FinishEdit();
    // The module editor, after the day is saved.
    void ShowCustom();

    // Change tracking and saving.
    bool IsNeedSave();
    bool IsChanged();
    void ResetCellTags();
    // What a save of the grid writes: nothing when there is nothing to save or the grid did not
    // load. Saved takes the state that the written day left.
    std::optional<ModGridDay> PendingChanges();
    void Saved(const ModGridDay& day);
    // Writes the grid's day alone (one transaction); true when there was something to write and
    // it was written.
    bool SaveRecords();

    // The macro bridge: what the grid's macro reaches of it while it runs.
    QString MacroGetCellContent(qint32 row, const QString& fieldRef) override;
    qint32 MacroGetRowsUbound() const override;
    QString MacroRowStartDate(qint32 row) override;
    void MacroSetCellContent(qint32 row, const QString& fieldRef, const QString& value) override;
    Date MacroDateShowed() const override { return DateShowed; }
    bool MacroHeaderInView() const override;
    void MacroShowProgressWheel(bool shown) override;
    ModMacro& Macro() { return TavMacro; }

    static bool ParseISODateTime(const QString& text, std::optional<Date>& date);
    static QString ConvertDateToText(const std::optional<Date>& date);

    // The column-width text last taken over, and the taking over of a dragged width.
    QString CurrentColumnWidths() const { return m_currentColumnWidths; }
    void ColumnWidthChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The list's events.
    bool ContentList_CellBackgroundPaint(CellPaint& paint, int row, int column) override;
    void ContentList_MouseMove(int x, int y) override;
    void ContentList_MouseExit() override;
    bool ContentList_MouseDown(int x, int y) override;
    void ContentList_MouseUp(int x, int y) override;
    bool ContentList_CellClick(int row, int column, int x, int y) override;
    bool ContentList_DragReorderRows(int newPosition, int parentRow) override;
    void ContentList_Change() override;
    void ContentList_DoubleClick(int x, int y) override;
    void ContentList_CellAction(int row, int column) override;
    void ContentList_EditCancelled(int row, int column) override;
    bool ContentList_KeyDown(const QString& key) override;
    void ContentList_GotFocus() override;
    void ContentList_TabbedIn() override;
    bool ContentList_MouseWheel(int x, int y, int deltaX, int deltaY) override;
    void ContentList_CellsMoved() override;

    // Opens the next editable text cell after the keyboard position; false when there is none
    // (the position starts again at the first row).
    bool tabWalk();
    void InitLoadModuleFields();
    // Fills the opened grid with the rows of DateShowed (those given, or read).
    void showRows(std::optional<QList<ModDayRow>> dayRows = std::nullopt);
    void loadFailed();
    void InitializeVarious();
    void LoadRecords(std::optional<QList<ModDayRow>> dayRows);
    void LoadSingleRecord(int row, const QHash<qint32, QString>& values);
    void MacroInitialize();
    void DrawAddRemoveIcons();
    void DrawOnMac(QPainter& g);
    void SetAndSaveWidthProps();
    void SetButtons(int row, int column, bool refreshOnly);
    void SetCheckBoxes(int row, int column, bool refreshOnly);
    // Hides the check boxes and buttons from these indexes up.
    void hideControlsFrom(int checkBox, int button);
    // While rows are filled with the controls in their places, a cell's control is placed with
    // the others at the end.
    bool placedLater() const { return m_bulk && m_controlsInPlace; }
    void placeCellControls();
    // The index of a cell's check box or button, made by `make` when the cell has none (unless
    // refreshOnly); 0 for none. Placing: centred over the cell, `lift` pixels up, shown while
    // narrower than its column and in a row in view.
    int cellControl(int row, int column, bool refreshOnly, const std::function<int()>& make);
    void placeOverCell(QWidget* control, int row, int column, int lift);
    void placeControl(QWidget* control, int left, int top, bool visible);
    void layoutList();
    // A Date/Time cell showing the stored text (moved to the current offset) by the field's kind.
    bool startCell(int row, int column);
    void showDateTime(int row, int column, const QString& isoText);
    // The field whose Refer ID the text is (letter case not counting), as a list column; -1.
    int macroColumn(const QString& fieldRef) const;
    bool macroRow(int row) const;
    // The stored form of a field cell (Text and List without the unit).
    QString storedValue(int row, int column);
    // Keeps the field's last value when it asks for it, and tells the macro.
    void remember(const ModField& field, const QString& value);
    void tellMacro(int row, const ModField& field);
    // The check box of a Check Box cell set by the grid itself: no user event.
    void setChecked(QCheckBox* box, bool checked);
    int fullHeight() const;
    bool inTriangle(int x, int y) const;
    bool inCustom(int x, int y) const;

    ModData MData;
    QList<ModField> MFields;
    ModMacro TavMacro;
    QList<ChkValue*> m_checkBoxes; // index 0: the never shown template
    QList<FieldButton*> m_buttons;
    // The check boxes and buttons from index 1 up to these that cells hold; the others wait.
    int m_checkBoxesInUse = 1;
    int m_buttonsInUse = 1;
    QList<qint32> RemovedAliasReferIDs;
    QList<qint32> RemovedRecordIDs;
    QString mCaption;
    QString m_currentColumnWidths;
    bool mCollapsed = false;
    bool m_hasBeenInit = false;
    bool m_loadFailed = false;
    SqlHelpers::Failure m_readFailure;
    bool InnerValueChanged = false;
    bool OrderChanged = false;
    bool CustomPressed = false;
    bool m_bulk = false; // rows being filled: cell controls are placed once at the end
    bool m_controlsInPlace = false;
    // The list's column-width text last read and its entries.
    mutable QString m_widthsParsed;
    mutable QList<ModColumnWidths::Entry> m_widthEntries;
    qint32 CurrentRow = 0;
    qint32 CurrentColumn = 0;
    qint32 LastSelectedRow = 0;
    qint32 HighlightLine = -1;
    qint32 PressedLine = -1;
};
