/*
 * Checks the dialog that stores the criteria of the Isolate page as named templates, lists them
 * and removes them. Each test starts with two criteria on the page, a mood row and its day-before
 * row, and with the dialog open. Tests press the dialog's own buttons, then compare the list
 * shown, the stored rows and the message boxes recorded in dialogs. Answers to boxes are queued
 * before the click that opens them. The expected rows in the tables come from the two criteria in
 * SetUp, so a change there changes them too.
 */
#include "IsolatePageFixture.h"
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "isolate/Window_template.h"

#include "LockWaits.h"
#include "ReadFault.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

class TemplateWindowTest : public IsolatePageTest
{
protected:
    void SetUp() override
    {
        IsolatePageTest::SetUp();
        // With a handler that does nothing, a failed assert cannot end the test program, so a test
        // can look at the diary after the box.
        KestrinAssert::setQuitHandler([](int) {});
        set(row(0), "MOOD", "Less Than", "3");
        // The triangle opens the day-before row, which is filled next.
        QTest::mouseClick(row(0)->DisclosureButton, Qt::LeftButton);
        set(row(1), "STAYWELL", "Is", "Not Checked", "Friend's call");
        // The dialog gets the page's window and takes the criteria from it when Save is pressed,
        // so tests can change the rows while it is open.
        sheet = std::make_unique<Window_template>(window);
        sheet->show();
    }
    void TearDown() override
    {
        // The dialog goes first, as it was made with a window that belongs to the base fixture.
        sheet.reset();
        KestrinAssert::setQuitHandler(nullptr);
        IsolatePageTest::TearDown();
    }

    // The names in the order shown, joined by a bar; an empty list gives an empty text.
    QString listed() const
    {
        QStringList out;
        for (int i = 0; i < sheet->TplList->topLevelItemCount(); ++i)
            out << sheet->TplList->topLevelItem(i)->text(0);
        return out.join('|');
    }
    // Reads through a connection of its own, so it sees what was committed and not what the dialog
    // merely holds. Cells are joined by commas and rows by semicolons; a null result set reads as
    // no rows.
    QString query(const QString& sql) const
    {
        SqlDatabase conn(dbFile());
        // This text matches no expected result, so a failed connection cannot pass for an empty
        // table.
        if (!conn.Connect())
            return "<no connection>";
        auto rs = conn.SQLSelect(sql);
        QStringList rows;
        for (; rs && !rs->IsEOF(); rs->MoveNext()) {
            QStringList cells;
            // IdxField counts its columns from 1.
            for (int c = 1; c <= rs->FieldCount(); ++c)
                cells << rs->IdxField(c).StringValue();
            rows << cells.join(',');
        }
        return rows.join(';');
    }
    // Replaces whatever name the field held, then clicks Save. Any box opens during the click, so
    // its answer has to be queued before this call.
    void save(const QString& name)
    {
        sheet->EdfName->setText(name);
        QTest::mouseClick(sheet->PbnSave, Qt::LeftButton);
    }
    void clickRow(int index)
    {
        QTreeWidget* list = sheet->TplList;
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(index)).center());
    }

    std::unique_ptr<Window_template> sheet;
};

TEST_F(TemplateWindowTest, OpensWithTheDefaultNameAndAnEmptyList)
{
    EXPECT_EQ(sheet->windowTitle(), "Template");
    EXPECT_EQ(sheet->EdfName->text(), "untitled template");
    EXPECT_EQ(sheet->EdfName->geometry(), QRect(145, 14, 171, 22));
    EXPECT_EQ(sheet->SttName->width(), 120);
    EXPECT_EQ(sheet->TplList->topLevelItemCount(), 0);
    EXPECT_EQ(sheet->TplList->headerItem()->text(0), "Template Name");
    EXPECT_EQ(sheet->TplList->headerItem()->text(1), "Time Added");
    // The default button is what Return in the name field presses.
    EXPECT_TRUE(sheet->PbnDone->isDefault());
}

// The proposed name is selected as the window opens: the name typed replaces it.
TEST_F(TemplateWindowTest, TheProposedNameIsReplacedByTheNameTyped)
{
    // Closes the dialog from SetUp, so that the one made here has the focus to itself.
    sheet.reset();
    Window_template w(window);
    QString typed;
    // exec blocks until the dialog closes, so the typing is put in a timer that fires once its
    // event loop runs.
    QTimer::singleShot(0, &w, [&] {
        // If the focus never arrives, the wait runs out and typed stays empty, which fails the
        // test. The reject below is reached either way and ends exec.
        if (QTest::qWaitFor([&] { return QApplication::focusWidget() == w.EdfName; })) {
            QTest::keyClicks(QApplication::focusWidget(), "Good sleep");
            typed = w.EdfName->text();
        }
        w.reject();
    });
    w.exec();
    EXPECT_EQ(typed, "Good sleep");
}

TEST_F(TemplateWindowTest, ReturnOrEnterInTheNameFieldPressesDoneAndSavesNothing)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
        // The key closes the dialog, so each pass needs a new one.
        sheet = std::make_unique<Window_template>(window);
        sheet->show();
        bool done = false;
        QObject::connect(sheet->PbnDone, &QPushButton::clicked, [&done] { done = true; });
        sheet->EdfName->setFocus();
        sheet->EdfName->setText("Kept");
        QTest::keyClick(sheet->EdfName, key);
        EXPECT_TRUE(done);
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(sheet->result(), QDialog::Accepted);
        EXPECT_EQ(sheet->EdfName->text(), "Kept");
        EXPECT_TRUE(dialogs.shown.isEmpty());
    }
    EXPECT_EQ(query("SELECT COUNT(*) FROM template"), "0");
    EXPECT_EQ(query("SELECT COUNT(*) FROM templateitem"), "0");
}

TEST_F(TemplateWindowTest, SaveStoresTheCriteriaWithMatchAndOrder)
{
    // These two choices must come back below as template_relation and template_sort.
    window->SubBar->setIsolateMatchListIndex(1);
    window->SubBar->setIsolateSortListIndex(1);
    // The apostrophe would end an SQL text early if it were put in as it is; the item "Friend's
    // call" tests the same for the criteria rows.
    save("It's mine");
    EXPECT_TRUE(sheet->isVisible()); // saved, not closed
    EXPECT_EQ(listed(), "It's mine");
    EXPECT_EQ(sheet->EdfName->text(), "");
    EXPECT_FALSE(sheet->TplList->topLevelItem(0)->text(1).isEmpty());
    EXPECT_EQ(query("SELECT template_name, template_relation, template_sort, template_order FROM template"),
              "It's mine,1,1,0");
    // The day-before row is stored under index 1. Both values go into the integer column, the
    // rating as 3 and "Not Checked" as -3, and the real and string columns stay empty.
    EXPECT_EQ(query("SELECT item_query_index, item_query_target, item_query_targetsub, item_query_sublastidx, "
                    "item_value_integer, item_value_real, item_value_string FROM templateitem ORDER BY item_id"),
              "0,MOOD,,1,3,,;1,STAYWELL,Friend's call,-1,-3,,");
    EXPECT_NE(GlobalFunctions::db->Setting->LastModification, -1);

    // A name differing in letter case is another template; the criteria read back unchanged.
    save("IT'S MINE");
    EXPECT_EQ(listed(), "It's mine|IT'S MINE");
    const auto stored = GlobalFunctions::db->GetTemplateItems("IT'S MINE");
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(describe(stored.value()), describe(window->QueryList()->GetQueryData(1)));
}

TEST_F(TemplateWindowTest, SavingNeedsANameAndACriterion)
{
    save("");
    EXPECT_EQ(dialogs.last().message, "Please select a name for the template first.");
    EXPECT_EQ(sheet->focusWidget(), sheet->EdfName);
    set(row(0), "MOOD", "Less Than", "");
    set(row(1), "STAYWELL", "Is", "");
    // Both rows now have the empty value and count as no criterion. The name is given this time,
    // so the second check is the one that stops the save.
    save("New");
    EXPECT_EQ(dialogs.last().message,
              "Please set at least one criteria on Isolate panel before creating a search template.");
    EXPECT_EQ(query("SELECT COUNT(*) FROM template"), "0");
    EXPECT_EQ(query("SELECT COUNT(*) FROM templateitem"), "0");
}

TEST_F(TemplateWindowTest, AnExistingNameIsReplacedOnlyWhenTheUserAgrees)
{
    save("A");
    save("B");
    // Clicking a template puts its name in the field, so the next Save meets a name that is taken.
    clickRow(0);
    EXPECT_EQ(sheet->EdfName->text(), "A");
    set(row(0), "MOOD", "Greater Than", "8");

    dialogs.add(QString("No"));
    QTest::mouseClick(sheet->PbnSave, Qt::LeftButton);
    EXPECT_EQ(dialogs.last().title, "Template");
    EXPECT_EQ(dialogs.last().buttons, QStringList({"Yes", "No"}));
    // Still the criteria first saved: 3 is Less Than, while the page already says Greater Than,
    // which is stored as 2 once the user agrees.
    EXPECT_EQ(query("SELECT item_query_criteria FROM templateitem WHERE item_template_name = 'A' ORDER BY item_id"),
              "3;0");

    dialogs.add(QString("Yes"));
    QTest::mouseClick(sheet->PbnSave, Qt::LeftButton);
    // A replaced template is deleted and inserted anew, so it moves to the end of the list.
    EXPECT_EQ(listed(), "B|A");
    EXPECT_EQ(query("SELECT template_name, template_order FROM template ORDER BY rowid"), "B,1;A,1");
    EXPECT_EQ(query("SELECT item_query_criteria, item_value_integer FROM templateitem WHERE item_template_name = 'A' "
                    "ORDER BY item_id"),
              "2,8;0,-3");
}

// A name check that the diary refused is no "name not taken": with another program taking the diary
// as the check reads, and letting it go while the box is open, nothing is written, so the template
// of that name is not replaced unasked, and the one box says why. The same Save asks once the check
// can be made.
TEST_F(TemplateWindowTest, ANameCheckTheDiaryRefusedReplacesNoTemplate)
{
    save("A");
    set(row(0), "MOOD", "Greater Than", "8");
    const QString file = dbFile();
    QFile diary(file);
    ASSERT_TRUE(diary.open(QIODevice::ReadOnly));
    const QByteArray before = diary.readAll();
    diary.close();
    // Declared outside the block because two callbacks share it: the read fault takes the diary,
    // and the open box lets it go.
    std::unique_ptr<HeldDiary> other;
    {
        const LockWaits waits;
        // Takes the diary at the moment the name check reads template_name, not before, so it is
        // this very read that is refused.
        const ReadFault fault("template", "template_name", 0, [&] { other = std::make_unique<HeldDiary>(file); });
        // Cleared so that the count of one below covers this save alone.
        dialogs.shown.clear();
        dialogs.add(QVariant::fromValue(Dialogs::Answerer::WhileOpen([&] {
            other.reset();
            return QVariant();
        })));
        save("A");
        EXPECT_TRUE(fault.happened());
        EXPECT_GT(waits.count(), 0);
    }
    // One box only: a question about replacing, asked on an answer the check never got, would make
    // two.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message, "The template was not saved because another program is using your diary.");
    EXPECT_EQ(dialogs.last().explanation, "Close that program, or wait until it has done, then try again.\n\n"
                                          "database is locked (MerDatabase.SqlIsExisted)");
    EXPECT_EQ(sheet->EdfName->text(), "A");
    ASSERT_TRUE(diary.open(QIODevice::ReadOnly));
    // Compared byte for byte, so even a write that leaves the same rows would show.
    EXPECT_EQ(diary.readAll(), before);
    diary.close();

    dialogs.add(QString("No"));
    save("A");
    EXPECT_EQ(dialogs.last().buttons, QStringList({"Yes", "No"}));
    // The rows of the first save, Less Than 3 and "Not Checked": the refused save and the answer
    // No both left them alone.
    EXPECT_EQ(query("SELECT item_query_criteria, item_value_integer FROM templateitem ORDER BY item_id"), "3,3;0,-3");
}

TEST_F(TemplateWindowTest, AFailedSaveLeavesTheOldTemplateAsItWas)
{
    save("A");
    const QString before = OldDiaryFiles::dump(dbFile());
    set(row(0), "MOOD", "Greater Than", "8");
    // The first trigger refuses the template row. The second lets it and the first criterion in
    // and refuses the criterion with index 1, so a save that is half done has to be undone.
    const struct
    {
        const char* trigger;
        const char* location;
    } failures[] = {
        {"CREATE TRIGGER fail BEFORE INSERT ON template BEGIN SELECT RAISE(ABORT, 'disk full'); END",
         "Window_template.SaveTemplate"},
        {"CREATE TRIGGER fail BEFORE INSERT ON templateitem WHEN NEW.item_query_index = 1 "
         "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
         "IsolateShared.SaveQueryItems"},
    };
    for (const auto& f : failures) {
        exec({f.trigger});
        // Taken after the trigger is made, so that the trigger itself does not count as a
        // difference.
        const QString withTrigger = OldDiaryFiles::dump(dbFile());
        // Answers are used in order: Yes to the question about replacing, Continue to the assert
        // box.
        dialogs.add(QString("Yes"));
        dialogs.add(QString("Continue"));
        save("A");
        EXPECT_EQ(dialogs.last().title, "Failed Assert") << f.location;
        EXPECT_TRUE(dialogs.last().explanation.contains(f.location)) << f.location;
        EXPECT_TRUE(dialogs.last().explanation.contains("disk full"));
        EXPECT_EQ(OldDiaryFiles::dump(dbFile()), withTrigger) << f.location;
        EXPECT_EQ(sheet->EdfName->text(), "A");
        exec({"DROP TRIGGER fail"});
    }
    EXPECT_EQ(OldDiaryFiles::dump(dbFile()), before);

    // Criteria rows left under a name without a template row give way to the new save.
    exec({"DELETE FROM template"});
    save("A");
    EXPECT_EQ(query("SELECT COUNT(*) FROM templateitem WHERE item_template_name = 'A'"), "2");
}

// A list of templates that could not be read is no empty list: it is told once, and locked with
// what works on it, so that Remove All removes no template the user cannot see and Save gives
// none a place from the unread list. Opened again once it can be read, it works as before.
TEST_F(TemplateWindowTest, AListThatCouldNotBeReadIsToldOnceAndLocked)
{
    save("A");
    save("B");
    sheet.reset();
    dialogs.shown.clear();
    {
        // The fault covers both making and showing the dialog, the time in which it reads its
        // list.
        const ReadFault fault("template", "template_name");
        sheet = std::make_unique<Window_template>(window);
        sheet->show();
        EXPECT_TRUE(fault.happened());
    }
    ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.last().message.toStdString();
    EXPECT_TRUE(dialogs.last().message.startsWith("Your templates could not be read"))
        << dialogs.last().message.toStdString();
    EXPECT_EQ(listed(), "");
    // Unlocked, Remove would ask for a selection and Save would store the proposed name. Locked,
    // the clicks bring no second box and change no row.
    QTest::mouseClick(sheet->PbnRemoveAll, Qt::LeftButton);
    QTest::mouseClick(sheet->PbnRemove, Qt::LeftButton);
    QTest::mouseClick(sheet->PbnSave, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown.size(), 1) << dialogs.last().message.toStdString();
    EXPECT_EQ(query("SELECT template_name, template_order FROM template ORDER BY 1"), "A,0;B,1");
    // Done stays usable, so the user can still close the dialog.
    EXPECT_TRUE(sheet->PbnDone->isEnabled());
    QTest::mouseClick(sheet->PbnDone, Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());

    sheet = std::make_unique<Window_template>(window);
    sheet->show();
    EXPECT_EQ(listed(), "A|B");
    EXPECT_TRUE(sheet->PbnRemoveAll->isEnabled());
    EXPECT_TRUE(sheet->PbnSave->isEnabled());
}

TEST_F(TemplateWindowTest, RemovingTemplates)
{
    QTest::mouseClick(sheet->PbnRemove, Qt::LeftButton);
    EXPECT_EQ(dialogs.last().message, "Please select the template you want to remove first.");
    save("A");
    save("B");
    save("C");

    clickRow(1);
    QTest::mouseClick(sheet->PbnRemove, Qt::LeftButton);
    EXPECT_EQ(listed(), "A|C");
    // Each template has two criteria rows; DISTINCT leaves one line for each name that still has
    // any.
    EXPECT_EQ(query("SELECT DISTINCT item_template_name FROM templateitem ORDER BY 1"), "A;C");

    // A removal that fails is undone whole and reported.
    exec({"CREATE TRIGGER fail BEFORE DELETE ON template BEGIN SELECT RAISE(ABORT, 'locked'); END"});
    clickRow(0);
    QTest::mouseClick(sheet->PbnRemove, Qt::LeftButton);
    EXPECT_EQ(dialogs.last().message, "locked (Window_template.RemoveTemplate)");
    // The trigger stops the removal at the template row; the criteria of A must still be there
    // afterwards.
    EXPECT_EQ(query("SELECT DISTINCT item_template_name FROM templateitem ORDER BY 1"), "A;C");
    // Remove All fails on the same trigger but names its own place in the message, and the list
    // keeps both names.
    QTest::mouseClick(sheet->PbnRemoveAll, Qt::LeftButton);
    EXPECT_EQ(dialogs.last().message, "locked (Window_template.PbnRemoveAll.Action)");
    EXPECT_EQ(listed(), "A|C");
    exec({"DROP TRIGGER fail"});

    QTest::mouseClick(sheet->PbnRemoveAll, Qt::LeftButton);
    EXPECT_EQ(listed(), "");
    // The two counts are joined as text, so "00" means that both tables are empty.
    EXPECT_EQ(query("SELECT COUNT(*) FROM template") + query("SELECT COUNT(*) FROM templateitem"), "00");

    QTest::mouseClick(sheet->PbnDone, Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
}
