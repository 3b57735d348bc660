#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QVector>

class QAction;
class QMenu;

// The program's text area: its own undo history of whole texts (any number of steps, no
// redo), a way for the owner to set the text without it counting as an edit
// (TextSetByCode), its own contextual menu, and an Action event for single-line areas.
//
// The history keeps the current text once and, for every earlier step, only the part that
// differs from the step after it, so a long note does not grow memory by a full copy per
// keystroke.
class TextAreaUndoable : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TextAreaUndoable(QWidget* parent = nullptr);

    bool HasFocus = false;
    bool TextSetByCode = false;

    // The old framework's text-area properties.
    QString Text() const { return toPlainText(); }
    void setText(const QString& text);
    QString SelText() const;
    void setSelText(const QString& text);
    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);
    bool ReadOnly() const { return isReadOnly(); }
    bool MultiLine() const { return m_multiLine; }
    void setMultiLine(bool multiLine);
    // The most characters the user can bring the text to, by typing, pasting or dropping; 0 for
    // no limit. What goes beyond it is cut from what was just put in. A text set by the program
    // is never cut, and a text already longer only takes what makes it shorter.
    int LimitText() const { return m_limitText; }
    void setLimitText(int limit) { m_limitText = qMax(0, limit); }

    // Empties the history and records the current text as its only entry.
    void ResetHistory();
    // Builds and shows the contextual menu and carries out the choice.
    void ShowPopup();
    void StyleReplace(const QString& findText, const QString& replaceText);
    void StyleReplaceAll(const QString& findText, const QString& replaceText);

    // The contextual menu as ShowPopup would show it now (the caller owns it).
    QMenu* buildPopup();
    // Number of texts in the undo history.
    int historyCount() const { return m_history.size() + (m_hasCurrent ? 1 : 0); }
    // Characters the history holds in all (the current text and the parts that differ).
    qsizetype historyStoredChars() const;
    // Brings the Edit menu's "EditUndo" and "EditSelectAll" items up to date (menu enabling).
    void EnableMenu();

public Q_SLOTS:
    // The Edit menu's "EditUndo" and "EditSelectAll" commands, which the menu bar sends to
    // the focused control.
    void undo() { UndoAction(); }
    void selectAll() { QPlainTextEdit::selectAll(); }

Q_SIGNALS:
    void Action();
    void EnableMenuItems();
    void GotFocus();
    bool KeyDown(const QString& key);
    void LostFocus();
    bool MouseDown(int x, int y);
    void Open();
    void TextChange();

protected:
    void UndoAction();
    QAction* AddItem(QMenu* itemParent, const QString& itemCaption, const QVariant& itemTag, bool itemEnabled,
                     const QIcon& itemIcon, bool itemChecked, const QString& itemName, bool itemAutoEnable);
    void AddSeparator(QMenu* itemParent);

    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

    QString sLastText;
    bool Undoing = false;

private:
    // One step back: the text before a change differs from the text after it only in the
    // span [pos, pos + newLength) of the later text, which held `oldMiddle` before.
    struct Delta
    {
        int pos = 0;
        int newLength = 0;
        QString oldMiddle;
    };

    void TextArea_TextChange();
    void Document_ContentsChange(int position, int removed, int added);
    bool cutBeyondLimit();
    void appendHistory(const QString& text);
    void hookMenuItems();
    QAction* menuItem(const QString& name) const;
    void selectAllText();

    QVector<Delta> m_history; // oldest first; applying them backwards walks back from m_current
    QString m_current;        // the newest entry
    bool m_hasCurrent = false;
    bool m_multiLine = true;
    bool m_opened = false;
    QList<QPointer<QObject>> m_hookedMenus;
    int m_limitText = 0;
    bool m_settingText = false;
    // The span of the last insertion past the limit: where to cut and how much.
    int m_cutAt = 0;
    int m_cutLength = 0;
};
