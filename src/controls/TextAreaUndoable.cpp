/*
 * A plain text area that keeps its own undo history, a length limit and a single-line mode on top
 * of QPlainTextEdit. Every edit passes two handlers in turn: Document_ContentsChange() measures
 * how far an insertion exceeds the limit, then TextArea_TextChange() cuts that excess, records the
 * change and raises the signals. The history holds the current text in full and, for each earlier
 * state, only the piece that differed; UndoAction() rebuilds the previous text from it. Flags mark
 * text set by code and undo in progress, because the handlers run synchronously inside those
 * calls.
 */
#include "controls/TextAreaUndoable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <utility>

#include "platform/Dialogs.h"
#include "support/AppShared.h"

namespace {

// The pairs go first: replacing single carriage returns first would turn "\r\n" into two line
// feeds.
QString withLineFeeds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

TextAreaUndoable::TextAreaUndoable(QWidget* parent) : QPlainTextEdit(parent)
{
    // The area keeps its own history; the document's would only shadow it.
    setUndoRedoEnabled(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(document(), &QTextDocument::contentsChange, this, &TextAreaUndoable::Document_ContentsChange);
    connect(this, &QPlainTextEdit::textChanged, this, &TextAreaUndoable::TextArea_TextChange);
    // Whether Select All is enabled depends on the selection, so the menu follows each change of
    // it.
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] {
        if (HasFocus)
            EnableMenu();
    });
    // Open handling: the text the area starts with is the oldest entry of its history.
    ResetHistory();
}

void TextAreaUndoable::showEvent(QShowEvent* event)
{
    // The history was begun when the area was created: an edit made before the area is first
    // shown stays in it.
    if (!m_opened) {
        m_opened = true;
        Q_EMIT Open();
    }
    QPlainTextEdit::showEvent(event);
}

// ---- the old framework's properties -------------------------------------------------------

void TextAreaUndoable::setText(const QString& text)
{
    // Lifts the length limit for text set by code. The former value is put back, not false, so
    // that a setText() made from a change handler does not end the outer one's exemption.
    const bool setting = std::exchange(m_settingText, true);
    setPlainText(withLineFeeds(text));
    m_settingText = setting;
}

QString TextAreaUndoable::SelText() const
{
    // QTextCursor marks line breaks in a selection with the paragraph separator; callers get line
    // feeds, as in the text itself.
    return textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// Replaces the selection, or inserts at the caret when there is none. Unlike setText() it is
// subject to the length limit.
void TextAreaUndoable::setSelText(const QString& text)
{
    QTextCursor c = textCursor();
    c.insertText(withLineFeeds(text));
    setTextCursor(c);
}

int TextAreaUndoable::SelStart() const
{
    return textCursor().selectionStart();
}

// Collapses any selection to a caret, so a range is set by calling this first and setSelLength()
// after it.
void TextAreaUndoable::setSelStart(int start)
{
    QTextCursor c = textCursor();
    c.setPosition(qBound(0, start, toPlainText().size()));
    setTextCursor(c);
}

int TextAreaUndoable::SelLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TextAreaUndoable::setSelLength(int length)
{
    QTextCursor c = textCursor();
    const int start = c.selectionStart();
    c.setPosition(start);
    // The end is held within the text: start 8 and length 5 in a text of 10 select 2 characters.
    // Length 0 leaves a caret at the start.
    c.setPosition(qBound(0, start + length, toPlainText().size()), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void TextAreaUndoable::setMultiLine(bool multiLine)
{
    m_multiLine = multiLine;
    setLineWrapMode(multiLine ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// ---- history --------------------------------------------------------------------------------

void TextAreaUndoable::ResetHistory()
{
    m_history.clear();
    m_current = Text();
    m_hasCurrent = true;
}

// Counts characters held, not states: an entry that only inserted text adds 0.
qsizetype TextAreaUndoable::historyStoredChars() const
{
    qsizetype total = m_current.size();
    for (const Delta& d : m_history)
        total += d.oldMiddle.size();
    return total;
}

// Stores the step from m_current to `text` as one replaced middle between a common prefix and
// suffix. "abcd" to "abXd" gives pos 2, newLength 1 and oldMiddle "c".
void TextAreaUndoable::appendHistory(const QString& text)
{
    if (!m_hasCurrent) {
        m_current = text;
        m_hasCurrent = true;
        return;
    }
    // A reference, so m_current may be overwritten only after the delta has been taken from it.
    const QString& old = m_current;
    const int oldLen = old.size();
    const int newLen = text.size();
    int prefix = 0;
    const int maxPrefix = qMin(oldLen, newLen);
    while (prefix < maxPrefix && old[prefix] == text[prefix])
        ++prefix;
    int suffix = 0;
    // The suffix may not overlap the prefix. From "aa" to "aaa" the prefix is 2 and no suffix is
    // left to match; unbounded, it would be 2 as well and newLength would come out as -1.
    const int maxSuffix = qMin(oldLen, newLen) - prefix;
    while (suffix < maxSuffix && old[oldLen - 1 - suffix] == text[newLen - 1 - suffix])
        ++suffix;
    Delta d;
    d.pos = prefix;
    d.newLength = newLen - prefix - suffix;
    d.oldMiddle = old.mid(prefix, oldLen - prefix - suffix);
    m_history.append(d);
    m_current = text;
}

// There is no redo: the delta is taken off the history for good.
void TextAreaUndoable::UndoAction()
{
    if (historyCount() < 2 || ReadOnly())
        return;
    const Delta d = m_history.takeLast();
    // Puts the old middle back in place of the new one: "abXd" with pos 2, newLength 1 and "c"
    // gives "ab" + "c" + "d".
    const QString previous = m_current.left(d.pos) + d.oldMiddle + m_current.mid(d.pos + d.newLength);
    m_current = previous;
    // setText() runs TextArea_TextChange() before it returns; the flag keeps the undo from being
    // recorded as a new step, while TextChange is still raised.
    Undoing = true;
    setText(previous);
    setSelStart(Text().size());
    Undoing = false;
}

// ---- limit ----------------------------------------------------------------------------------

void TextAreaUndoable::Document_ContentsChange(int position, int removed, int added)
{
    if (m_limitText <= 0 || m_settingText || TextSetByCode || added <= removed)
        return;
    const int length = document()->characterCount() - 1; // without the closing paragraph mark
    const int before = length - added + removed;
    // Text already over the limit keeps its length but cannot grow: with limit 10 and 12
    // characters present, one typed character gives 13 - 12 = 1 to cut.
    const int excess = length - qMax(m_limitText, before);
    if (excess <= 0)
        return;
    // The document is changed only once it has finished this change.
    m_cutAt = position + added - excess;
    m_cutLength = excess;
}

bool TextAreaUndoable::cutBeyondLimit()
{
    if (m_cutLength <= 0)
        return false;
    QTextCursor cut(document());
    cut.setPosition(m_cutAt);
    cut.setPosition(m_cutAt + m_cutLength, QTextCursor::KeepAnchor);
    // Cleared before the removal, which re-enters TextArea_TextChange(); otherwise that call would
    // cut again.
    m_cutLength = 0;
    cut.removeSelectedText(); // raises the change of the text as it stands now
    return true;
}

// Runs after Document_ContentsChange() for the same edit.
void TextAreaUndoable::TextArea_TextChange()
{
    // The removal has already run this handler for the shortened text, so the insertion and its
    // cut make one history entry and one TextChange.
    if (cutBeyondLimit())
        return;
    // m_current and sLastText stay as they were, so without a ResetHistory() the next recorded
    // step spans this change too.
    if (TextSetByCode)
        return;
    const QString text = Text();
    if (!Undoing && text != sLastText)
        appendHistory(text);
    if (!m_multiLine) {
        if (text.endsWith(QLatin1Char('\n'))) {
            const QString shorter = text.left(text.size() - 1);
            // Re-enters this handler, which records the shorter text and strips a further line end
            // if there is one; "abc\n\n" thus raises Action twice.
            setPlainText(shorter);
            setSelStart(shorter.size());
            verticalScrollBar()->setValue(0);
            horizontalScrollBar()->setValue(0);
            Q_EMIT Action();
        }
    }
    // Read afresh, because the trimming above may have made `text` outdated.
    sLastText = Text();
    if (HasFocus)
        EnableMenu();
    Q_EMIT TextChange();
}

// ---- events ---------------------------------------------------------------------------------

void TextAreaUndoable::focusInEvent(QFocusEvent* event)
{
    HasFocus = true;
    hookMenuItems();
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT GotFocus();
}

// The selection is dropped when the focus really leaves, but survives a pop-up, whose commands
// work on it.
void TextAreaUndoable::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A menu opened over the area does not take the focus from it.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // Cleared before the selection collapses, so that the selectionChanged handler leaves the Edit
    // menu alone.
    HasFocus = false;
    if (SelLength() > 0)
        setSelLength(0);
    Q_EMIT LostFocus();
}

// Undo is taken first, as the document's own history is off, and never reaches KeyDown(). A true
// result from KeyDown() keeps the key from the editor, yet Action has by then been raised for
// Return.
void TextAreaUndoable::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Undo)) {
        UndoAction();
        event->accept();
        return;
    }
    const bool lineEnd = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!m_multiLine && lineEnd)
        Q_EMIT Action();
    const bool handled = KeyDown(event->text());
    if (handled) {
        event->accept();
        return;
    }
    // A single-line area holds no line ends: Return and Enter only raise Action.
    if (!m_multiLine && lineEnd) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextAreaUndoable::mousePressEvent(QMouseEvent* event)
{
    // On macOS Qt reports the Control key as MetaModifier, so Control-click counts as a right
    // click. The base class does not see such a press, and caret and selection stay put.
    const bool contextual = event->button() == Qt::RightButton ||
                            (event->button() == Qt::LeftButton && (event->modifiers() & Qt::MetaModifier));
    if (contextual) {
        ShowPopup();
        event->accept();
        return;
    }
    const QPoint p = event->position().toPoint();
    if (MouseDown(p.x(), p.y())) {
        event->accept();
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
}

void TextAreaUndoable::contextMenuEvent(QContextMenuEvent* event)
{
    // The area's own pop-up (from the mouse press) is the only contextual menu.
    event->accept();
}

// Qt brings both paste and drop here. Text goes in through setSelText(), which unifies its line
// ends.
void TextAreaUndoable::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText()) {
        setSelText(source->text());
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

// ---- Edit menu ------------------------------------------------------------------------------

QAction* TextAreaUndoable::menuItem(const QString& name) const
{
    if (QAction* a = window()->findChild<QAction*>(name))
        return a;
    return AppShared::MainMenuItem(name);
}

void TextAreaUndoable::hookMenuItems()
{
    // Whenever the Edit menu opens while the area has the focus, its items follow the area.
    for (const char* name : {"EditUndo", "EditSelectAll"}) {
        QAction* item = menuItem(QLatin1String(name));
        if (!item)
            continue;
        // An action can sit in toolbars as well as menus; only menus are hooked. The list of
        // hooked menus stops a second connection when both items share a menu or the focus
        // returns.
        for (QObject* holder : item->associatedObjects()) {
            auto* menu = qobject_cast<QMenu*>(holder);
            if (!menu || m_hookedMenus.contains(menu))
                continue;
            m_hookedMenus.append(menu);
            connect(menu, &QMenu::aboutToShow, this, [this] {
                if (HasFocus)
                    EnableMenu();
            });
        }
    }
    EnableMenu();
}

// The oldest entry is the starting text, so undo needs at least 2. EnableMenuItems comes last,
// letting its handlers adjust the states set here.
void TextAreaUndoable::EnableMenu()
{
    if (QAction* undo = menuItem(QStringLiteral("EditUndo")))
        undo->setEnabled(!ReadOnly() && historyCount() >= 2);
    if (QAction* all = menuItem(QStringLiteral("EditSelectAll"))) {
        const QString text = Text();
        all->setEnabled(!text.isEmpty() && SelLength() != text.size());
    }
    Q_EMIT EnableMenuItems();
}

void TextAreaUndoable::selectAllText()
{
    selectAll();
}

// ---- contextual menu ------------------------------------------------------------------------

QAction* TextAreaUndoable::AddItem(QMenu* itemParent, const QString& itemCaption, const QVariant& itemTag,
                                   bool itemEnabled, const QIcon& itemIcon, bool itemChecked, const QString& itemName,
                                   bool itemAutoEnable)
{
    Q_UNUSED(itemAutoEnable); // Qt menus have no automatic enabling of their own
    auto* item = new QAction(itemParent);
    if (!itemIcon.isNull())
        item->setIcon(itemIcon);
    item->setText(itemCaption);
    item->setData(itemTag);
    item->setEnabled(itemEnabled);
    // Only an item that starts checked is checkable at all.
    item->setCheckable(itemChecked);
    item->setChecked(itemChecked);
    item->setObjectName(itemName);
    itemParent->addAction(item);
    return item;
}

void TextAreaUndoable::AddSeparator(QMenu* itemParent)
{
    QAction* sep = itemParent->addSeparator();
    sep->setEnabled(false);
}

// The enabled states are a snapshot taken at opening. The caller deletes the menu.
QMenu* TextAreaUndoable::buildPopup()
{
    const bool clipboardHasText =
        QApplication::clipboard()->mimeData() && QApplication::clipboard()->mimeData()->hasText();
    const bool readOnly = ReadOnly();
    const int selLength = SelLength();
    const QString text = Text();
    auto* menu = new QMenu(this);
    const QString none;
    AddItem(menu, QStringLiteral("Undo"), none, !readOnly && historyCount() >= 2, QIcon(), false, none, true);
    AddSeparator(menu);
    AddItem(menu, QStringLiteral("Cut"), none, !readOnly && selLength != 0, QIcon(), false, none, true);
    AddItem(menu, QStringLiteral("Copy"), none, selLength != 0, QIcon(), false, none, true);
    AddItem(menu, QStringLiteral("Paste"), none, !readOnly && clipboardHasText, QIcon(), false, none, true);
    AddItem(menu, QStringLiteral("Delete"), none, !readOnly && selLength != 0, QIcon(), false, none, true);
    AddSeparator(menu);
    AddItem(menu, QStringLiteral("Select All"), none, !text.isEmpty() && selLength != text.size(), QIcon(), false, none,
            true);
    return menu;
}

void TextAreaUndoable::ShowPopup()
{
    QMenu* menu = buildPopup();
    Dialogs::Shown record;
    record.kind = QStringLiteral("popup-menu");
    // Only enabled commands are listed as possible answers.
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isEnabled())
            record.buttons.append(a->text());
    const QPoint at = QCursor::pos();
    // The caption serves as the command's key, so a caption changed in buildPopup() has to change
    // in the comparisons below too. A dismissed menu gives an empty string.
    const QString choice = Dialogs::custom(record, [&]() -> QVariant {
                               QAction* chosen = menu->exec(at);
                               return chosen ? chosen->text() : QString();
                           }).toString();
    // An answer that is not among the enabled captions is dropped.
    const bool allowed = record.buttons.contains(choice);
    delete menu;
    if (choice.isEmpty() || !allowed)
        return;

    QClipboard* clipboard = QApplication::clipboard();
    if (choice == QLatin1String("Undo")) {
        UndoAction();
    } else if (choice == QLatin1String("Cut")) {
        // Asked again at the moment of the change, since the menu has run an event loop since its
        // items were set.
        if (!ReadOnly()) {
            clipboard->setText(SelText());
            setSelText(QString());
        }
    } else if (choice == QLatin1String("Copy")) {
        clipboard->setText(SelText());
    } else if (choice == QLatin1String("Paste")) {
        if (!ReadOnly())
            setSelText(clipboard->text());
    } else if (choice == QLatin1String("Delete")) {
        if (!ReadOnly())
            setSelText(QString());
    } else if (choice == QLatin1String("Select All")) {
        selectAllText();
    }
}

// ---- replacing ------------------------------------------------------------------------------

void TextAreaUndoable::StyleReplace(const QString& findText, const QString& replaceText)
{
    if (ReadOnly() || findText.isEmpty())
        return;
    const int at = Text().indexOf(findText);
    if (at < 0)
        return;
    setSelStart(at);
    setSelLength(findText.size());
    setSelText(replaceText);
}

// Each replacement that changes the text is a history entry of its own, so undoing them all takes
// as many steps.
void TextAreaUndoable::StyleReplaceAll(const QString& findText, const QString& replaceText)
{
    if (ReadOnly() || findText.isEmpty())
        return;
    int from = 0;
    for (;;) {
        const int at = Text().indexOf(findText, from);
        if (at < 0)
            return;
        setSelStart(at);
        setSelLength(findText.size());
        setSelText(replaceText);
        // Continues behind the inserted text: replacing "a" by "aa" in "aba" finds matches at 0
        // and 3 and ends with "aabaa". Searching from `at` again would find the replacement itself
        // without end.
        from = at + replaceText.size();
    }
}
