/*
 * Drives an undoable text area in a main window and checks its history, menus, focus handling and
 * length limit by keys, clicks and menu commands. The fixture builds the window, an Edit menu and
 * the area anew for each test; the menu commands reach the area through the focused widget, so
 * they depend on the focus given at the end of SetUp(). Where a test loads a text as the program
 * would, it raises TextSetByCode around the assignment and then calls ResetHistory(), which leaves
 * a history of one entry. The dialogs list answers popups in advance and records them.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "MerTest.h"
#include "controls/TextAreaUndoable.h"

namespace {
// Exposes the protected undo for the tests.
class Area : public TextAreaUndoable
{
public:
    using TextAreaUndoable::TextAreaUndoable;
    using TextAreaUndoable::UndoAction;
    // The menu is built anew on each call, so a test asks again after it changes the text, the
    // selection or the clipboard. Indexing the result with a caption the menu lacks gives false,
    // which looks like a disabled item.
    QMap<QString, bool> popupItems()
    {
        QMap<QString, bool> items;
        QMenu* menu = buildPopup();
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                items[a->text()] = a->isEnabled();
        delete menu;
        return items;
    }
};
} // namespace

class TextAreaUndoableTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        window.resize(400, 300);
        area = new Area(&window);
        window.setCentralWidget(area);
        auto* edit = window.menuBar()->addMenu("&Edit");
        undoItem = edit->addAction("&Undo");
        undoItem->setObjectName("EditUndo");
        selectAllItem = edit->addAction("Select &All");
        selectAllItem->setObjectName("EditSelectAll");
        // As the program's menu bar does: the command goes to the focused control.
        QObject::connect(undoItem, &QAction::triggered,
                         [] { QMetaObject::invokeMethod(QApplication::focusWidget(), "undo"); });
        QObject::connect(selectAllItem, &QAction::triggered,
                         [] { QMetaObject::invokeMethod(QApplication::focusWidget(), "selectAll"); });
        window.show();
        // focusWidget() gives null while no window of the program is active, and the menu commands
        // would then reach no control.
        QApplication::setActiveWindow(&window);
        area->setFocus();
        QApplication::clipboard()->clear();
    }
    QMainWindow window;
    Area* area = nullptr;
    QAction* undoItem = nullptr;
    QAction* selectAllItem = nullptr;
};

TEST_F(TextAreaUndoableTest, TypingThenUndoWalksBackToTheOldestText)
{
    QSignalSpy changes(area, &TextAreaUndoable::TextChange);
    QTest::keyClicks(area, "ab");
    // The history holds states of the text, the empty one included: "", "a" and "ab" make three.
    EXPECT_EQ(area->historyCount(), 3);
    EXPECT_TRUE(undoItem->isEnabled());

    undoItem->trigger();
    EXPECT_EQ(area->Text(), "a");
    EXPECT_EQ(area->SelStart(), 1);
    // Two keys and one undo: the undo reports a change as well.
    EXPECT_EQ(changes.count(), 3);
    undoItem->trigger();
    EXPECT_EQ(area->Text(), "");
    undoItem->trigger();
    EXPECT_EQ(area->Text(), "");
    EXPECT_EQ(area->historyCount(), 1);
    EXPECT_FALSE(undoItem->isEnabled());

    // Undo, then more edits, then undo again: the history grows from where the undo left it.
    QTest::keyClicks(area, "xyz");
    // Goes from "xyz" to "xy", and typing Q then makes "xyQ". The two undos after it pass "xy" and
    // stop at "x", so the undone "xyz" has left the history.
    area->UndoAction();
    QTest::keyClicks(area, "Q");
    EXPECT_EQ(area->Text(), "xyQ");
    area->UndoAction();
    area->UndoAction();
    EXPECT_EQ(area->Text(), "x");

    // The undo key takes one step back, like the menu item.
    QTest::keyClicks(area, "yz");
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(area->Text(), "xy");
    selectAllItem->trigger();
    EXPECT_EQ(area->SelLength(), 2);
    area->EnableMenu();
    EXPECT_FALSE(selectAllItem->isEnabled()); // everything is selected already
}

TEST_F(TextAreaUndoableTest, LoadByCodeIsNotAnEdit)
{
    QSignalSpy changes(area, &TextAreaUndoable::TextChange);
    // While the flag is up, the assignment raises no TextChange. ResetHistory() then makes the
    // loaded text the oldest state, so an undo cannot bring back what was there before it.
    area->TextSetByCode = true;
    area->setText("loaded note");
    area->TextSetByCode = false;
    area->ResetHistory();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(area->historyCount(), 1);
    area->EnableMenu();
    EXPECT_FALSE(undoItem->isEnabled());

    area->setText("assigned"); // an assignment without the flag is an edit
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(area->historyCount(), 2);
    area->UndoAction();
    EXPECT_EQ(area->Text(), "loaded note");
}

TEST_F(TextAreaUndoableTest, LongNoteHistoryKeepsOnlyTheChanges)
{
    // Typing into a long note: every step can still be undone exactly.
    area->TextSetByCode = true;
    area->setText(QString(50000, QLatin1Char('n')));
    area->TextSetByCode = false;
    area->ResetHistory();
    area->moveCursor(QTextCursor::End);
    QTest::keyClicks(area, "hello");
    area->setSelStart(10);
    area->setSelLength(5);
    area->setSelText("MID");
    const QString afterEdits = area->Text();
    // The loaded text, five typed letters and one replacement make seven states. Stored as changes
    // they need the 50000 characters plus a few for "hello", the five replaced ones and "MID",
    // well below the limit, whereas seven full copies would take about 350000.
    EXPECT_EQ(area->historyCount(), 7);
    // Seven steps of a 50000-character note cost about one copy of it, not seven.
    EXPECT_LT(area->historyStoredChars(), 50100);
    area->UndoAction();
    EXPECT_EQ(area->Text(), QString(50000, QLatin1Char('n')) + "hello");
    for (int i = 0; i < 5; ++i)
        area->UndoAction();
    EXPECT_EQ(area->Text(), QString(50000, QLatin1Char('n')));
    EXPECT_NE(afterEdits, area->Text());
}

TEST_F(TextAreaUndoableTest, PopupItemsFollowStateAndReadOnly)
{
    EXPECT_FALSE(area->popupItems()["Select All"]);
    area->setText("some text");
    area->setSelStart(0);
    area->setSelLength(4);
    QApplication::clipboard()->setText("clip");
    auto items = area->popupItems();
    // Undo is on because the assignment counted as an edit, Paste because of the clipboard text,
    // and the other three because of the four selected characters.
    EXPECT_TRUE(items["Undo"] && items["Cut"] && items["Copy"] && items["Paste"] && items["Delete"]);
    EXPECT_TRUE(items["Select All"]);

    area->selectAll();
    EXPECT_FALSE(area->popupItems()["Select All"]);

    area->setReadOnly(true);
    area->setSelStart(0);
    area->setSelLength(4);
    items = area->popupItems();
    EXPECT_TRUE(items["Copy"]);
    EXPECT_FALSE(items["Undo"] || items["Cut"] || items["Paste"] || items["Delete"]);
    area->EnableMenu();
    EXPECT_FALSE(undoItem->isEnabled());
}

TEST_F(TextAreaUndoableTest, ContextualClickShowsOwnMenuAndCarriesOutTheChoice)
{
    QSignalSpy mouseDowns(area, &TextAreaUndoable::MouseDown);
    area->setText("cut me");
    area->setSelStart(0);
    area->setSelLength(4);
    dialogs.add(QStringLiteral("Cut"));
    // Each press is released, as the user does: a button left down would turn later presses,
    // here and in the tests that follow, into presses with two buttons down.
    QTest::mousePress(area->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(area->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(dialogs.last().kind, "popup-menu");
    // The four selected characters include the space, so "me" is left without one in front. The
    // right button raises no MouseDown, unlike the left click at the end.
    EXPECT_EQ(area->Text(), "me");
    EXPECT_EQ(QApplication::clipboard()->text(), "cut ");
    EXPECT_EQ(mouseDowns.count(), 0);

    dialogs.add(QStringLiteral("Undo"));
    QTest::mousePress(area->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(area->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(area->Text(), "cut me");

    QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(mouseDowns.count(), 1);
}

TEST_F(TextAreaUndoableTest, LosingFocusClearsSelection)
{
    auto* other = new QLineEdit(&window);
    other->show();
    area->setText("select");
    area->selectAll();
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(area->SelLength(), 0);
    EXPECT_FALSE(area->HasFocus);
}

TEST_F(TextAreaUndoableTest, SingleLineAreaRaisesActionForLineEnds)
{
    area->setMultiLine(false);
    QSignalSpy actions(area, &TextAreaUndoable::Action);
    QTest::keyClick(area, Qt::Key_Return);
    EXPECT_EQ(actions.count(), 1);
    EXPECT_EQ(area->Text(), "");

    // The pair of carriage return and line feed counts as one line end: it is removed, raises
    // Action once and leaves the caret behind the "c". The two line feeds further down raise it
    // twice, which makes four.
    area->setSelText("abc\r\n");
    EXPECT_EQ(area->Text(), "abc");
    EXPECT_EQ(area->SelStart(), 3);
    EXPECT_EQ(actions.count(), 2);

    area->setText("xy\n\n");
    EXPECT_EQ(area->Text(), "xy");
    EXPECT_EQ(actions.count(), 4);
}

TEST_F(TextAreaUndoableTest, ReplaceAllDoesNotSearchInsertedText)
{
    area->setText("aaa");
    area->ResetHistory();
    // Each of the three letters is replaced once and makes a history entry of its own, four with
    // the start. A search that went on inside the inserted "aa" would find a new "a" each time and
    // never end.
    area->StyleReplaceAll("a", "aa");
    EXPECT_EQ(area->Text(), "aaaaaa");
    EXPECT_EQ(area->historyCount(), 4);
    area->StyleReplace("aa", "b");
    EXPECT_EQ(area->Text(), "baaaa");
    area->setReadOnly(true);
    area->StyleReplaceAll("a", "c");
    EXPECT_EQ(area->Text(), "baaaa");
}

TEST_F(TextAreaUndoableTest, EditBeforeTheFirstShowStaysInTheHistory)
{
    QMainWindow later;
    auto* notes = new Area(&later);
    later.setCentralWidget(notes);
    QTest::keyClicks(notes, "ab"); // typed while the window is not shown yet
    ASSERT_EQ(notes->Text(), "ab");
    later.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&later));
    EXPECT_EQ(notes->historyCount(), 3);
    notes->UndoAction();
    EXPECT_EQ(notes->Text(), "a");
    notes->UndoAction();
    EXPECT_EQ(notes->Text(), "");
}

// The limit holds what the user puts in; a text the program set stays whole, and one already
// past the limit takes only edits that shorten it.
TEST_F(TextAreaUndoableTest, TheLimitHoldsWhatTheUserPutsInAndNeverCutsASetText)
{
    area->setLimitText(10);
    // A worked case: in "1234567890" the selection from 2 to 5 covers "345". Without it seven
    // characters remain, so three of the four typed letters fit and "w" is dropped, which gives
    // "12xyz67890".
    const struct
    {
        const char* name;
        QString start;
        int from; // the selection the keys replace
        int to;
        std::function<void(Area*)> act;
        QString text;
    } cases[] = {
        {"typing up to the limit", "12345678", 8, 8, [](Area* a) { QTest::keyClicks(a, "abc"); }, "12345678ab"},
        {"typing in the middle", "1234567890", 3, 3, [](Area* a) { QTest::keyClicks(a, "x"); }, "1234567890"},
        {"typing over a selection", "1234567890", 2, 5, [](Area* a) { QTest::keyClicks(a, "xyzw"); }, "12xyz67890"},
        {"a paste", "abc", 1, 1,
         [](Area* a) {
             // With "abc" present and a limit of 10 there is room for seven characters, so the
             // paste is cut to "PASTED " with its space.
             QApplication::clipboard()->setText("PASTED TEXT");
             a->paste();
         },
         "aPASTED bc"},
        {"a longer text set by the program", "0123456789abcdef", 16, 16, [](Area* a) { QTest::keyClicks(a, "x"); },
         "0123456789abcdef"},
        {"shortening a longer text", "0123456789abcdef", 16, 16, [](Area* a) { QTest::keyClick(a, Qt::Key_Backspace); },
         "0123456789abcde"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        area->TextSetByCode = true;
        area->setText(c.start);
        area->TextSetByCode = false;
        area->ResetHistory();
        ASSERT_EQ(area->Text(), c.start);
        area->setSelStart(c.from);
        area->setSelLength(c.to - c.from);
        c.act(area);
        EXPECT_EQ(area->Text(), c.text);
    }
    // Set without the flag, as the undo does, a longer text stays whole too.
    area->setText("0123456789abcdef");
    EXPECT_EQ(area->Text(), "0123456789abcdef");
}
