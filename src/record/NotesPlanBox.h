#pragma once

#include <QList>
#include <QWidget>

#include <optional>

class GoalsData;
class GradientButton;
class QLabel;
class QPushButton;
class RowListWidget;
class QTreeWidgetItem;

// The panel of one goals list on the notes page: a title, a two-column list (goal and status)
// whose cells are edited in place and whose rows can be dragged, and buttons to add, remove and
// move rows. Edits live on the panel, marked changed, until Save rewrites the whole list.
class NotesPlanBox : public QWidget
{
    Q_OBJECT
public:
    explicit NotesPlanBox(QWidget* parent = nullptr);
    ~NotesPlanBox() override;

    QString Caption() const;
    void setCaption(const QString& caption);
    // The goals_type of the list: 1 short term, 0 long term.
    qint32 Type = 0;

    QLabel* SttGoalTitle = nullptr;
    RowListWidget* GoalsList = nullptr;
    GradientButton* TBAdd = nullptr;
    GradientButton* TBRemove = nullptr;
    QPushButton* BBnMoveUp = nullptr;
    QPushButton* BBnMoveDown = nullptr;
    QPushButton* PbnAdd = nullptr;
    QPushButton* PbnRemove = nullptr;
    QPushButton* PbnMoveUp = nullptr;
    QPushButton* PbnMoveDown = nullptr;

    // The panel's opening: lays out its bottom row and loads the list (once; also run by the
    // panel itself when it is first shown).
    void Event_Open();
    // The panel's closing: saves a changed list, after the backup copy; false when it could not
    // be stored (the user has been told, and the panel stays marked).
    bool Event_Close();

    // Ends an edit still open in the list, keeping its text (and marking the panel changed when
    // the text differs), so that a save takes what the user typed.
    void FinishEdit();
    // Replaces the rows by the stored goals of the panel's type. A list that could not be read
    // is locked, and read again when the panel is next shown.
    void Load();
    // Whether the list is still to be read: it never was, or its read failed.
    bool ToRead() const { return !m_everRead || m_loadFailed; }
    // Replaces the rows by goals read for the panel elsewhere, as Load does; none when that read
    // failed (told by the reader). The panel's next opening or showing reads nothing more.
    void ShowGoals(const std::optional<QList<GoalsData>>& goals);
    // Rewrites the stored list when the panel is marked changed; false when that failed (the
    // user has been told, and the panel stays marked). A list that was not read stores nothing.
    bool Save();
    bool IsChanged() const { return Changed; }
    bool LoadFailed() const { return m_loadFailed; }
    // What the user reads when the list could not be stored: "Your short term goals were not
    // saved" or "Your long term goals were not saved".
    QString NotSaved() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddRow();
    void RemoveRow();
    void MoveUp();
    void MoveDown();
    void GoalsList_DoubleClick(QTreeWidgetItem* item, int column);
    void GoalsList_CellAction(int row, int column);
    bool GoalsList_KeyDown(int key);
    void GoalsList_Change();
    void GoalsList_DragReorder();
    void editCell(int row, int column);
    void swapRows(int a, int b);
    int selectedRow() const;
    void layOut();

    bool Changed = false;
    int CurrentColumn = 0;
    int CurrentRow = 0;
    QString CurrentRowText;
    int LastSelectedRow = -1;
    bool m_opened = false;
    bool m_loadFailed = false;
    bool m_everRead = false;
    bool m_justRead = false; // read for the showing to come
};
