#include <QStackedWidget>
#include "ReadFault.h"
#include "RecordFixture.h"

#include "controls/GradientButton.h"
#include "record/NotesPlanBox.h"
#include "record/RowListWidget.h"

#include <QPushButton>

namespace {

class NotesPlanBoxTest : public RecordTest
{
protected:
    void SetUp() override
    {
        RecordTest::SetUp();
        box = std::make_unique<NotesPlanBox>();
        box->Type = 1;
        box->setCaption("Short Term Goals");
        box->resize(470, 241);
        box->show(); // opens: loads the list
    }
    void TearDown() override
    {
        box.reset();
        RecordTest::TearDown();
    }
    void add(const QString& goal)
    {
        QTest::mouseClick(box->TBAdd, Qt::LeftButton, {}, QPoint(10, 10));
        typeInCell(box->GoalsList, goal);
    }
    void select(int row) { box->GoalsList->setCurrentItem(box->GoalsList->topLevelItem(row)); }
    QStringList shown() const
    {
        QStringList out;
        for (int i = 0; i < box->GoalsList->topLevelItemCount(); ++i)
            out << box->GoalsList->topLevelItem(i)->text(0);
        return out;
    }
    QStringList stored(int type = 1)
    {
        return rows("SELECT goals_content, goals_order FROM goals WHERE goals_type = ? ORDER BY goals_order", {type});
    }

    std::unique_ptr<NotesPlanBox> box;
};

TEST_F(NotesPlanBoxTest, TheListIsRewrittenInItsOrderWhenItChanged)
{
    EXPECT_EQ(box->Caption(), "Short Term Goals");
    EXPECT_FALSE(box->PbnAdd->isVisible());
    EXPECT_TRUE(box->BBnMoveUp->isVisible());
    add("X");
    add("Y");
    add("Z");
    add(""); // left empty, stored all the same
    ASSERT_TRUE(box->Save());
    EXPECT_EQ(stored(), (QStringList{"X|0", "Y|1", "Z|2", "|3"}));

    select(2);
    QTest::mouseClick(box->BBnMoveUp, Qt::LeftButton);
    ASSERT_TRUE(box->IsChanged());
    ASSERT_TRUE(box->Save());
    EXPECT_EQ(stored(), (QStringList{"X|0", "Z|1", "Y|2", "|3"}));
    EXPECT_FALSE(box->IsChanged());

    // Moves past an end, or without a selection, change nothing.
    select(0);
    QTest::mouseClick(box->BBnMoveUp, Qt::LeftButton);
    select(3);
    QTest::mouseClick(box->BBnMoveDown, Qt::LeftButton);
    box->GoalsList->clearSelection();
    QTest::mouseClick(box->BBnMoveDown, Qt::LeftButton);
    QTest::keyClick(box->GoalsList, Qt::Key_Backspace); // no row: no question
    EXPECT_FALSE(box->IsChanged());
    EXPECT_EQ(shown(), (QStringList{"X", "Z", "Y", ""}));

    // "Don't Remove", by the key or the button, leaves the list as it was: nothing to store.
    select(1);
    dialogs.add(QStringLiteral("Don't Remove"));
    QTest::keyClick(box->GoalsList, Qt::Key_Delete);
    EXPECT_EQ(dialogs.last().message, "Do you want to remove the line you selected?");
    dialogs.add(QStringLiteral("Don't Remove"));
    QTest::mouseClick(box->TBRemove, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(dialogs.answers.isEmpty());
    EXPECT_EQ(shown(), (QStringList{"X", "Z", "Y", ""}));
    EXPECT_FALSE(box->IsChanged());

    for (int i = 0; i < 4; ++i) {
        select(0);
        dialogs.add(QStringLiteral("Remove"));
        QTest::mouseClick(box->TBRemove, Qt::LeftButton, {}, QPoint(10, 10));
    }
    ASSERT_TRUE(box->Save());
    EXPECT_TRUE(stored().isEmpty());

    // The other list is left alone, and a reload shows what is stored.
    exec({"INSERT INTO goals VALUES ('Long', '', 0, 0)"});
    box->Load();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(stored(0), QStringList{"Long|0"});
}

TEST_F(NotesPlanBoxTest, TabWalksTheCellsAndWrapsToTheFirstRow)
{
    add("A");
    add("B");
    const QRect second = box->GoalsList->visualItemRect(box->GoalsList->topLevelItem(1));
    doubleClick(box->GoalsList->viewport(),
                QPoint(box->GoalsList->columnWidth(0) + box->GoalsList->columnWidth(1) / 2, second.center().y()));
    typeInCell(box->GoalsList, "done"); // the status cell of the last row
    QTest::keyClick(box->GoalsList, Qt::Key_Tab);
    QLineEdit* editor = openEditor(box->GoalsList);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "A"); // the goal cell of the first row
    EXPECT_EQ(box->GoalsList->topLevelItem(1)->text(1), "done");
}

// Tab in the editor of a goal goes on to the next cell of the same row, as Tab in the list does,
// whichever row was selected before.
TEST_F(NotesPlanBoxTest, TabInAGoalsEditorOpensItsStatus)
{
    add("A");
    add("B");
    select(0);
    QTest::mouseClick(box->TBAdd, Qt::LeftButton, {}, QPoint(10, 10));
    QLineEdit* editor = openEditor(box->GoalsList);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "C");
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(shown(), (QStringList{"A", "B", "C"}));
    editor = openEditor(box->GoalsList);
    ASSERT_TRUE(editor);
    const QModelIndex cell = box->GoalsList->indexAt(editor->geometry().center());
    EXPECT_EQ(cell.row(), 2);
    EXPECT_EQ(cell.column(), 1);
    EXPECT_EQ(box->GoalsList->SelectedRow(), 0);
    QTest::keyClicks(editor, "soon");
    QTest::keyClick(editor, Qt::Key_Tab); // the last cell: on to the first row's goal
    QApplication::processEvents();
    EXPECT_EQ(box->GoalsList->topLevelItem(2)->text(1), "soon");
    editor = openEditor(box->GoalsList);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "A");
}

TEST_F(NotesPlanBoxTest, AFailedSaveNamesItsListAndKeepsTheStoredOne)
{
    add("Kept");
    ASSERT_TRUE(box->Save());
    add("Refused");
    exec({"CREATE TRIGGER refuse BEFORE INSERT ON goals WHEN NEW.goals_content = 'Refused' BEGIN SELECT "
          "RAISE(ABORT, 'no'); END"});
    dialogs.shown.clear();
    EXPECT_FALSE(box->Save());
    ASSERT_EQ(dialogs.shown.size(), 1); // one box, the database's words its detail
    EXPECT_EQ(dialogs.last().message, "A wired issue occurred. Failed to save short term goals.");
    EXPECT_EQ(dialogs.last().explanation, "An internal error occurred: no (in GoalsData.ReplaceAll, error code 19)");
    EXPECT_EQ(stored(), QStringList{"Kept|0"});
    EXPECT_TRUE(box->IsChanged()); // tried again at the next save

    box->Type = 0;
    EXPECT_FALSE(box->Save());
    EXPECT_EQ(dialogs.last().message, "A wired issue occurred. Failed to save long term goals.");
}

// A list that could not be read is locked, never shown empty to be saved over the stored goals.
TEST_F(NotesPlanBoxTest, AListThatCouldNotBeReadIsLockedAndNeverSavedOver)
{
    exec({"INSERT INTO goals VALUES ('Stored', '', 0, 1)"});
    {
        const ReadFault refused("goals", "goals_content");
        box->Load();
        ASSERT_TRUE(refused.happened());
    }
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.last().message.startsWith("Your goals could not be read"))
        << dialogs.last().message.toStdString();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(box->GoalsList->isEnabled());
    EXPECT_FALSE(box->TBAdd->isEnabled());
    QTest::mouseClick(box->TBAdd, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(box->GoalsList->topLevelItemCount(), 0);
    EXPECT_TRUE(box->Save());
    EXPECT_EQ(stored(), QStringList{"Stored|0"});

    box->Load(); // read again: shown and open to edits
    EXPECT_EQ(shown(), QStringList{"Stored"});
    EXPECT_TRUE(box->TBAdd->isEnabled());
}

} // namespace

namespace {

// The user types a goal and, without Return, clicks a plus button: the typed text stays where
// it was typed and the new row opens for its own text.
TEST_F(NotesPlanBoxTest, APlusClickWhileACellIsEditedKeepsBothTexts)
{
    box.reset();
    open();
    window->show();
    QApplication::setActiveWindow(window);
    window->MerPanel->setCurrentIndex(5);
    NotesPlanBox* shortTerm = window->NotesPage().ShortPlan;
    NotesPlanBox* longTerm = window->NotesPage().LongPlan;
    const auto typeInto = [](NotesPlanBox* into, const QString& text) {
        QLineEdit* editor = openEditor(into->GoalsList);
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, text);
    };

    QTest::mouseClick(shortTerm->TBAdd, Qt::LeftButton, {}, QPoint(10, 10));
    typeInto(shortTerm, "Walk");
    QTest::mouseClick(shortTerm->TBAdd, Qt::LeftButton, {}, QPoint(10, 10)); // same list
    typeInto(shortTerm, "Read");
    QTest::mouseClick(longTerm->TBAdd, Qt::LeftButton, {}, QPoint(10, 10)); // the other list
    typeInto(longTerm, "Run a marathon");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();

    const auto texts = [](NotesPlanBox* b) {
        QStringList out;
        for (int i = 0; i < b->GoalsList->topLevelItemCount(); ++i)
            out << b->GoalsList->topLevelItem(i)->text(0);
        return out;
    };
    EXPECT_EQ(texts(shortTerm), (QStringList{"Walk", "Read"}));
    EXPECT_EQ(texts(longTerm), QStringList{"Run a marathon"});
    EXPECT_FALSE(shortTerm->GoalsList->IsEditing());
    EXPECT_FALSE(longTerm->GoalsList->IsEditing());
    ASSERT_TRUE(window->Save(false));
    EXPECT_EQ(stored(1), (QStringList{"Walk|0", "Read|1"}));
    EXPECT_EQ(stored(0), QStringList{"Run a marathon|0"});
}

} // namespace

namespace {

// A goal still being typed, not ended with Return, is kept by the next save of the list: the
// quit too.
TEST_F(NotesPlanBoxTest, AGoalStillBeingTypedIsKeptAtQuit)
{
    box.reset();
    open();
    window->show();
    QApplication::setActiveWindow(window);
    clickBar("RecordSwitchGroup", 1); // "Notes"
    QTest::mouseClick(window->NotesPage().ShortPlan->TBAdd, Qt::LeftButton, {}, QPoint(10, 10));
    QLineEdit* editor = openEditor(window->NotesPage().ShortPlan->GoalsList);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "Call Sam");
    restart();
    EXPECT_EQ(stored(1), QStringList{"Call Sam|0"});

    // A stored goal whose edit is open.
    window->show();
    QApplication::setActiveWindow(window);
    clickBar("RecordSwitchGroup", 1);
    RowListWidget* list = window->NotesPage().ShortPlan->GoalsList;
    doubleClick(list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
    editor = openEditor(list);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "Call Jo");
    restart();
    EXPECT_EQ(stored(1), QStringList{"Call Jo|0"});
}

} // namespace
