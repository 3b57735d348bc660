// The module editor's dialogs: the module name, the advanced options with the macro check, the
// reordering of modules, and the date and time dialog of the grid's Date/Time cells.
#include "EditorFixture.h"
#include "MouseDrag.h"
#include "ReadFault.h"
#include <gmock/gmock.h>

#include "ScopedTimeZone.h"

#include "modules/DateTimeInputDialog.h"
#include "modules/ModAdvancedDialog.h"
#include "modules/ModReorderDialog.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// Each test queues a driver in `dialogs` and then triggers the dialog, so the driver acts while
// the dialog is open and the test carries on once it has closed. In these dialogs the names of the
// two buttons are crossed: `CancelButton` reads "OK" or "Save" and confirms, while `OKButton`
// reads "Cancel" and leaves without storing. A click on `d->CancelButton` below is therefore a
// confirmation.
class ModEditorDialogsTest : public EditorTest
{
public:
    // Opens the advanced options of the module shown and lets `drive` act in them.
    void advanced(const std::function<void(ModAdvancedDialog*)>& drive)
    {
        // The driver has to be queued before the click, because the click is what opens the
        // dialog. `drive` is captured by value, so the queued driver owns its own copy.
        dialogs.add(QVariant::fromValue(ModAdvancedDialog::Driver([drive](ModAdvancedDialog* d) {
            d->show();
            drive(d);
        })));
        QTest::mouseClick(editor->PbnAdvanced, Qt::LeftButton);
    }
    // Works as `advanced` does, for the dialog behind the editor's second button: `drive` runs
    // inside the open dialog, and database checks belong after this call or after `confirm`.
    void reorder(const std::function<void(ModReorderDialog*)>& drive)
    {
        dialogs.add(QVariant::fromValue(ModReorderDialog::Driver([drive](ModReorderDialog* d) {
            d->show();
            drive(d);
        })));
        QTest::mouseClick(editor->PbnAdvanced1, Qt::LeftButton);
    }
    static QString cellText(ModAdvancedDialog* d, int row, int column)
    {
        return d->FieldsList->topLevelItem(row)->text(column);
    }
    static QPoint cellPoint(ModAdvancedDialog* d, int row, int column)
    {
        const QRect rect = d->FieldsList->visualItemRect(d->FieldsList->topLevelItem(row));
        // The point lies 20 pixels into the column and at the middle of the row. `sectionPosition`
        // does not take scrolling into account, so the point is right only while the list is not
        // scrolled sideways.
        return QPoint(d->FieldsList->header()->sectionPosition(column) + 20, rect.center().y());
    }
    // Double-clicks a cell of the advanced list and types into it.
    static void typeIn(ModAdvancedDialog* d, int row, int column, const QString& text)
    {
        doubleClick(d->FieldsList->viewport(), cellPoint(d, row, column));
        typeInCell(d->FieldsList, text);
    }
    static QStringList names(ModReorderDialog* d) { return d->Names(); }
    static void select(ModReorderDialog* d, int row)
    {
        // `visualItemRect` gives viewport coordinates, which is why the click goes to the viewport
        // and not to the list itself. The row must exist in the list.
        const QRect rect = d->ModulesList->visualItemRect(d->ModulesList->topLevelItem(row));
        QTest::mouseClick(d->ModulesList->viewport(), Qt::LeftButton, {}, rect.center());
    }
    QString orders()
    {
        // Sorted by `module_id`, so the names keep the same sequence in every expected string and
        // only the numbers change when modules are moved.
        return rows("SELECT module_name || '=' || module_order FROM modtable ORDER BY module_id").join(", ");
    }
};

TEST_F(ModEditorDialogsTest, TheNameDialogRefusesAnEmptyOrUnchangedName)
{
    // `current` is the name handed to the dialog, `typed` what the user enters over it, and
    // `refused` tells whether Return leaves the dialog open. "mOOD" against "Mood" is refused
    // because the comparison ignores case, while "Moods" differs and passes.
    const struct
    {
        QString current;
        QString typed;
        bool refused;
    } cases[] = {
        {"", "", true},
        {"Mood", "mOOD", true},
        {"Mood", "Moods", false},
        {"", "   ", false}, // blanks only pass unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Filled by the driver through its reference captures while `ShowDialog` runs, and checked
        // after it has returned.
        bool stayed = false;
        bool selected = false;
        dialogs.add(QVariant::fromValue(ModNameInputDialog::Driver([&](ModNameInputDialog* d) {
            d->show();
            EXPECT_EQ(d->windowTitle(), "Input Module Name");
            EXPECT_EQ(d->SttMessage->text(), "Please input the name of the new module:");
            EXPECT_EQ(d->OKButton->text(), "Cancel");
            EXPECT_EQ(d->CancelButton->text(), "OK");
            EXPECT_TRUE(d->CancelButton->isDefault());
            // The typed text replaces the current name instead of being added to it: "Moods" typed
            // over "Mood" comes back as "Moods", not "MoodMoods".
            QTest::keyClicks(d->EdfModName, c.typed);
            // Return reaches the default button, which is `CancelButton` with the text "OK", so
            // this is an attempt to confirm.
            QTest::keyClick(d->EdfModName, Qt::Key_Return);
            stayed = d->isVisible();
            selected = d->EdfModName->hasSelectedText();
            // A refused name leaves the dialog open, and `ShowDialog` would not return. Escape
            // ends it with an empty result; after an accepted name there is nothing left to close.
            if (stayed)
                QTest::keyClick(d->EdfModName, Qt::Key_Escape);
        })));
        ModNameInputDialog dialog(nullptr);
        const QString result = dialog.ShowDialog(c.current);
        EXPECT_EQ(stayed, c.refused);
        EXPECT_EQ(result, c.refused ? QString() : c.typed);
        // A refused name is selected so that the next typing replaces it. In the first case the
        // field is empty, so nothing can be selected although the name was refused.
        EXPECT_EQ(selected, c.refused && !c.current.isEmpty());
    }
    // The close box cancels; the field takes 100 characters.
    dialogs.add(QVariant::fromValue(ModNameInputDialog::Driver([](ModNameInputDialog* d) {
        d->show();
        QTest::keyClicks(d->EdfModName, QString(120, QLatin1Char('n')));
        EXPECT_EQ(d->EdfModName->text().size(), 100);
        d->close();
    })));
    ModNameInputDialog dialog(nullptr);
    EXPECT_EQ(dialog.ShowDialog(QString()), QString());
}

TEST_F(ModEditorDialogsTest, AdvancedOptionsShowTheModuleAndWriteAConfirmedChangeIntoTheEditor)
{
    // The blanks around the Refer ID are deliberate: the dialog first shows " dose " as stored,
    // and they go once the cell is edited.
    FieldSpec text("Dose", ModField::Text, "mg", "1*", "0", false, false, " dose ");
    FieldSpec list("Kind", ModField::List);
    const qint32 id = addModule("Pills", {text, list, {"Gone"}}, true);
    writeRows(id, "2010-05-01", {{"400", "a"}});
    showAdvancedButtons();
    showEditor(id);
    // The field removed in the editor still counts in the width total; a unit just typed reaches
    // the field before the dialog opens.
    clickIcon(2);
    selectField(0);
    // Makes the unit "mgs" while the cursor is still in the field. The dialog's driver checks that
    // the value has arrived in `MFields` although nothing else was clicked in the editor before
    // the advanced button.
    QTest::keyClicks(editor->EdfUnit, "s");

    advanced([this](ModAdvancedDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Advanced Options");
        EXPECT_EQ(d->SttModName->text(), "Advanced Options for Pills Module");
        EXPECT_EQ(d->OKButton->text(), "Cancel");
        EXPECT_EQ(d->CancelButton->text(), "OK");
        EXPECT_FALSE(d->ChkPrebuilt->isChecked());
        EXPECT_FALSE(d->ChkPrebuilt->isEnabled());
        EXPECT_EQ(d->EdfOrder->text(), "0");
        EXPECT_TRUE(d->ChkShowLast->isChecked());
        EXPECT_FALSE(d->ChkShowLast->isEnabled()); // the module has rows
        // Two of the three fields, as the removed one is not listed. The assertion leaves just
        // this lambda when it fails, and it guards the rows read below.
        ASSERT_EQ(d->FieldsList->topLevelItemCount(), 2);
        // Three equal width shares make 1/3 = 33.33%. Without the removed field in the total, the
        // two listed ones would show 50% each.
        EXPECT_EQ(QStringList({cellText(d, 0, 0), cellText(d, 0, 1), cellText(d, 0, 3)}),
                  QStringList({"Dose", " dose ", "33.33%"}));
        EXPECT_EQ(d->FieldsList->topLevelItem(0)->checkState(4), Qt::Checked);
        EXPECT_EQ(d->FieldsList->topLevelItem(0)->checkState(5), Qt::Unchecked);
        EXPECT_EQ(editor->MFields.at(0).Unit.Value, "mgs");

        // Refer IDs: blanks around are dropped, a space or comma inside is refused.
        typeIn(d, 0, 1, "  dose");
        EXPECT_EQ(cellText(d, 0, 1), "dose");
        // A refused Refer ID is told in a message and the cell goes back to what it held, here the
        // empty text. The next entry, "kind-1.x", shows that a hyphen and a dot are allowed.
        typeIn(d, 1, 1, "a b");
        EXPECT_EQ(dialogs.last().message,
                  "a b isn't a valid Refer ID. It couldn't contain some punctuation characters or whitespaces.");
        EXPECT_EQ(cellText(d, 1, 1), "");
        typeIn(d, 1, 1, "kind-1.x");
        typeIn(d, 1, 2, "b");
        // Editable cleared and Button ticked: taken for the Text field only.
        for (int row : {0, 1}) {
            d->FieldsList->topLevelItem(row)->setCheckState(4, Qt::Unchecked);
            d->FieldsList->topLevelItem(row)->setCheckState(5, Qt::Checked);
        }
        // Selecting the "0" first lets the typed text replace it. The field drops characters that
        // are not digits, so "7x3" leaves "73".
        d->EdfOrder->selectAll();
        QTest::keyClicks(d->EdfOrder, "7x3");
        EXPECT_EQ(d->EdfOrder->text(), "73");
        QTest::keyClicks(d->EdfMacro, "EventHandle RecordShow");
        // Return in the macro field starts a new line and does not press the default button; the
        // stored macro below has the line break in it.
        QTest::keyClick(d->EdfMacro, Qt::Key_Return);
        QTest::keyClicks(d->EdfMacro, "End EventHandle");
        // Unlike the name dialog, this one stays open on Escape, so a typed macro is not lost by
        // one key.
        QTest::keyClick(d, Qt::Key_Escape); // neither button
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    });
    // Confirming the dialog changes the editor's copy of the module and marks it as changed. The
    // database is written by `confirm`, so the stored properties can be checked only after it.
    EXPECT_TRUE(editor->IsModChanged);
    confirm();
    EXPECT_EQ(fieldProperty("Dose", "ReferID"), "dose");
    // These two flags are stored with 0 for yes. Dose, with Editable cleared and Button ticked,
    // has 0 in both; Kind got the same ticks but is a List field, so it keeps 1 in both.
    EXPECT_EQ(fieldProperty("Dose", "NotEditable"), "0");
    EXPECT_EQ(fieldProperty("Dose", "IsButton"), "0");
    EXPECT_EQ(fieldProperty("Dose", "Unit"), "mgs");
    EXPECT_EQ(fieldProperty("Kind", "ReferID"), "kind-1.x");
    EXPECT_EQ(fieldProperty("Kind", "LastValue"), "b");
    EXPECT_EQ(fieldProperty("Kind", "NotEditable"), "1");
    EXPECT_EQ(fieldProperty("Kind", "IsButton"), "1");
    EXPECT_EQ(value("SELECT module_order FROM modtable"), "73");
    // `ShowLastRecords` is 0 although its box is ticked, as 0 means yes there too. `PreBuilt`
    // reads the other way: 0 is a module that is not prebuilt.
    EXPECT_EQ(rows("SELECT mprop_name || '=' || mprop_value FROM modprop WHERE mprop_type = 0 AND mprop_name IN "
                   "('PreBuilt', 'ShowLastRecords', 'Macro') ORDER BY mprop_name"),
              QStringList({"Macro=EventHandle RecordShow\nEnd EventHandle", "PreBuilt=0", "ShowLastRecords=0"}));

    // Left with "Cancel" or the close box, nothing reaches the editor.
    for (const bool closeBox : {false, true}) {
        // Opened again in each round, so the editor starts from the stored module with no change
        // pending.
        showEditor(id);
        advanced([closeBox](ModAdvancedDialog* d) {
            QTest::keyClicks(d->EdfMacro, "changed");
            // `close` returns a bool and `mouseClick` nothing; the cast gives both branches of the
            // conditional the type void, without which it would not compile.
            closeBox ? void(d->close()) : QTest::mouseClick(d->OKButton, Qt::LeftButton);
        });
        EXPECT_FALSE(editor->IsModChanged);
        EXPECT_EQ(editor->MData.Macro.Value, "EventHandle RecordShow\nEnd EventHandle");
    }
}

TEST_F(ModEditorDialogsTest, APrebuiltModuleShowsItsFlagsAsTextAndTakesOnlyLastValues)
{
    const qint32 id = addModule("Weather", {{"Sky"}});
    // Written straight into the database to get a value with a leading zero. It is read as a
    // number, so '07' counts as prebuilt, and the save below stores it as "7".
    exec({QStringLiteral("UPDATE modprop SET mprop_value = '07' WHERE mprop_type = 0 AND mprop_name = 'PreBuilt' AND "
                         "mprop_belongsto = %1")
              .arg(id)});
    showAdvancedButtons();
    showEditor(id);
    advanced([](ModAdvancedDialog* d) {
        EXPECT_TRUE(d->ChkPrebuilt->isChecked());
        EXPECT_FALSE(d->EdfMacro->isEnabled());
        EXPECT_FALSE(d->ChkShowLast->isEnabled());
        // For a prebuilt module the Editable and Button columns hold plain text where other
        // modules have check boxes, so there is nothing to tick.
        EXPECT_EQ(cellText(d, 0, 4), "Yes");
        EXPECT_EQ(cellText(d, 0, 5), "No");
        // The double click that opens an editor in the last value column must open none in the
        // Refer ID column. `openEditor` returns null when no cell is being edited.
        doubleClick(d->FieldsList->viewport(), cellPoint(d, 0, 1)); // no Refer ID editing
        EXPECT_EQ(openEditor(d->FieldsList), nullptr);
        typeIn(d, 0, 2, "clear");
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    });
    confirm();
    EXPECT_EQ(fieldProperty("Sky", "LastValue"), "clear");
    EXPECT_EQ(fieldProperty("Sky", "ReferID"), "");
    EXPECT_EQ(value("SELECT mprop_value FROM modprop WHERE mprop_type = 0 AND mprop_name = 'PreBuilt'"), "7");
    // Its removal always asks, with the prebuilt explanation.
    showEditor(id);
    // The answer is queued before the click because the removal asks at once; the explanation is
    // then read from the last dialog shown.
    dialogs.add(QStringLiteral("Cancel"));
    clickRemove();
    EXPECT_EQ(dialogs.last().explanation, "It isn't recommended to remove this module, since it's a prebuilt module. "
                                          "If you no longer need the module, you can hide it instead.");
}

TEST_F(ModEditorDialogsTest, TheSyntaxCheckShowsTheFirstErrorAndSelectsItsMacroLine)
{
    const qint32 id = addModule("Pills", {{"Dose"}});
    showAdvancedButtons();
    showEditor(id);
    advanced([](ModAdvancedDialog* d) {
        // An empty macro counts as free of errors.
        QTest::mouseClick(d->PbnTest, Qt::LeftButton);
        EXPECT_EQ(d->SttErr->text(), "No Error Found.");
        // The blank line and the indented statement at the top level are valid too, so the same
        // beginning can be used in the faulty macro below without adding a fault of its own.
        d->EdfMacro->setPlainText("Dim a As Integer\n\n  a = 1\nEventHandle RecordShow()\n"
                                  "ShowMessage(\"x\" + CStr(a))\nEnd EventHandle");
        QTest::mouseClick(d->PbnTest, Qt::LeftButton);
        EXPECT_EQ(d->SttErr->text(), "No Error Found.");

        // A fault on macro line 5 (reported at line 106 of the checked source): its number is
        // shown and that line is selected; the check's later faults do not count.
        d->EdfMacro->setPlainText("Dim a As Integer\n\n  a = 1\nEventHandle CellValueChange(\"x\")\n"
                                  "a = 2\n   Dim b As Integer = Totl\nc = d\nEnd EventHandle");
        QTest::mouseClick(d->PbnTest, Qt::LeftButton);
        EXPECT_EQ(d->SttErr->text(), "Found an error, error number: 2.");
        const QTextCursor selection = d->EdfMacro->textCursor();
        // The selection runs from the start of block 5 to the start of block 6, so it covers the
        // whole line with its leading blanks and its line break.
        EXPECT_EQ(selection.selectionStart(), d->EdfMacro->document()->findBlockByNumber(5).position());
        EXPECT_EQ(selection.selectionEnd(), d->EdfMacro->document()->findBlockByNumber(6).position());
        // The focus moves from the test button to the macro, so the user can correct the selected
        // line at once.
        EXPECT_EQ(d->focusWidget(), d->EdfMacro);

        // An error in the lines before the macro (which the engine reports for no macro) selects
        // nothing.
        d->EdfMacro->setPlainText("Dim a As Integer = 1");
        // A new check is started first, so that the error sent by hand below does not count as a
        // later fault of the previous check.
        QTest::mouseClick(d->PbnTest, Qt::LeftButton);
        // Leaves the cursor without a selection, so that one found afterwards could come only from
        // the error signal.
        d->EdfMacro->moveCursor(QTextCursor::Start);
        Q_EMIT d->MacroTester.CompilerError(5, 3, QString());
        EXPECT_EQ(d->SttErr->text(), "Found an error, error number: 3.");
        EXPECT_FALSE(d->EdfMacro->textCursor().hasSelection());
    });
}

TEST_F(ModEditorDialogsTest, ReorderingStoresEveryPlaceInOneTransaction)
{
    addModule("Exercise", {});
    addModule("Meals", {});
    const qint32 water = addModule("O'Brien's list", {});
    // The orders 5, 9 and 2 have gaps and differ from the order of creation, so the dialog can
    // list the modules correctly only by sorting on `module_order`. The quotes in the name are
    // doubled for SQL; the dialog has to cope with that name when it saves.
    exec({"UPDATE modtable SET module_order = 5 WHERE module_name = 'Exercise'",
          "UPDATE modtable SET module_order = 9 WHERE module_name = 'Meals'",
          "UPDATE modtable SET module_order = 2 WHERE module_name = 'O''Brien''s list'"});
    showAdvancedButtons();
    showEditor(water);

    // Listed by order; saved unmoved, the places become 0, 1 and 2.
    reorder([](ModReorderDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Reorder Modules");
        EXPECT_EQ(d->SttMessage->text(), "Drag up and down to reorder modules");
        EXPECT_EQ(d->OKButton->text(), "Cancel");
        EXPECT_EQ(d->CancelButton->text(), "Save");
        EXPECT_EQ(names(d), QStringList({"O'Brien's list", "Exercise", "Meals"}));
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
    });
    // Saving numbers the rows by their position: O'Brien's list 0, Exercise 1, Meals 2, in place
    // of 2, 5 and 9.
    EXPECT_EQ(orders(), "Exercise=1, Meals=2, O'Brien's list=0");

    // The move buttons keep the moved module selected and stop at the ends; a drag moves too.
    reorder([](ModReorderDialog* d) {
        QTest::mouseClick(d->PbnMoveUp, Qt::LeftButton); // nothing selected
        select(d, 0);
        QTest::mouseClick(d->PbnMoveUp, Qt::LeftButton);
        EXPECT_EQ(names(d).first(), "O'Brien's list");
        // Three clicks for a list of three rows: the module goes from row 0 to 1 to 2, and the
        // third click finds it at the end and changes nothing.
        QTest::mouseClick(d->PbnMoveDown, Qt::LeftButton);
        QTest::mouseClick(d->PbnMoveDown, Qt::LeftButton);
        QTest::mouseClick(d->PbnMoveDown, Qt::LeftButton);
        EXPECT_EQ(names(d), QStringList({"Exercise", "Meals", "O'Brien's list"}));
        EXPECT_EQ(d->ModulesList->SelectedRow(), 2);
        select(d, 0);
        const QRect second = d->ModulesList->visualItemRect(d->ModulesList->topLevelItem(1));
        // Two pixels above the lower edge of the second row, so in its lower half: Exercise lands
        // after Meals and not before it.
        d->ModulesList->DropSelectedAt(QPoint(20, second.bottom() - 2));
        EXPECT_EQ(names(d), QStringList({"Meals", "Exercise", "O'Brien's list"}));
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    });
    EXPECT_EQ(orders(), "Exercise=1, Meals=0, O'Brien's list=2");
    // The open editor keeps its list; the module it shows keeps its new place when it is saved.
    EXPECT_EQ(entries(), QStringList({"O'Brien's list", "Exercise", "Meals"}));
    // Ticking the box gives the editor a change to save. That save writes the module's order as
    // well, so it must use the place given by the dialog, 2, and not the 0 from the first
    // reordering.
    QTest::mouseClick(editor->ChkHide, Qt::LeftButton);
    confirm();
    EXPECT_EQ(orders(), "Exercise=1, Meals=0, O'Brien's list=2");

    // A failing write changes no order and keeps the dialog open; "Cancel" then leaves.
    showEditor(water);
    // From here each update of `modtable` fails, until `allowWrites` is called further down.
    failWritesTo("modtable", "UPDATE");
    reorder([this](ModReorderDialog* d) {
        select(d, 2);
        QTest::mouseClick(d->PbnMoveUp, Qt::LeftButton);
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(dialogs.last().message.startsWith("An internal error occurred: disk failure"));
        // The dialog keeps the arrangement that could not be stored, so the user can try again
        // without moving the rows anew. The database still has the old orders, as checked after
        // the dialog.
        EXPECT_EQ(names(d), QStringList({"Meals", "O'Brien's list", "Exercise"}));
        QTest::mouseClick(d->OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(orders(), "Exercise=1, Meals=0, O'Brien's list=2");

    // A list that could not be read is told, and no empty list is taken for the modules.
    allowWrites();
    // Emptied so that `kinds()` below lists just the dialogs of the failed read.
    dialogs.shown.clear();
    {
        // The inner block limits the fault to this dialog, so that `orders()` after it can read
        // the table again.
        const ReadFault fault("modtable", "module_name");
        reorder([](ModReorderDialog* d) {
            EXPECT_TRUE(names(d).isEmpty());
            QTest::mouseClick(d->CancelButton, Qt::LeftButton);
        });
        EXPECT_TRUE(fault.happened());
    }
    // The message comes first, then the dialog with an empty list. Its "Save" was clicked too, and
    // the stored orders are still the same.
    EXPECT_EQ(kinds(), QStringList({"The list of your modules could not be read.", "ModReorderDialog"}));
    EXPECT_EQ(orders(), "Exercise=1, Meals=0, O'Brien's list=2");

    // The shown module's new place, whose read after the save fails, is still the one its save
    // stores: the old place never comes back.
    showEditor(water);
    {
        // The last argument lets one matching read pass, the one that fills the dialog, and the
        // fault hits the next.
        const ReadFault fault("modtable", "module_order", 1); // the read after the dialog's list
        reorder([](ModReorderDialog* d) {
            select(d, 2);
            QTest::mouseClick(d->PbnMoveUp, Qt::LeftButton);
            QTest::mouseClick(d->PbnMoveUp, Qt::LeftButton);
            EXPECT_EQ(names(d), QStringList({"O'Brien's list", "Meals", "Exercise"}));
            QTest::mouseClick(d->CancelButton, Qt::LeftButton);
        });
        EXPECT_TRUE(fault.happened());
    }
    EXPECT_EQ(orders(), "Exercise=2, Meals=1, O'Brien's list=0");
    // The editor was opened with this module at place 2, and the read of its new place failed. The
    // save must still write 0, which would collide with Meals and Exercise if it were an old
    // number.
    QTest::mouseClick(editor->ChkHide, Qt::LeftButton);
    confirm();
    EXPECT_EQ(orders(), "Exercise=2, Meals=1, O'Brien's list=0");
}

TEST_F(ModEditorDialogsTest, AMouseDragReordersTheModulesAndSaveGivesEachItsOwnOrder)
{
    // Where the platform does not deliver mouse drags, the test is handed over to a run where they
    // are delivered, and this body ends here.
    if (!MouseDrag::Delivers())
        return MouseDrag::RunCurrentTestWhereDelivered();

    const qint32 first = addModule("Exercise", {});
    addModule("Meals", {});
    addModule("Water", {});
    addModule("Sleep", {});
    showAdvancedButtons();
    // The cases build on each other: each drag starts from the `listed` order of the case before,
    // which "Save" has stored. They cannot be rearranged or run singly.
    const struct
    {
        const char* name;
        int dragged;
        int onto; // -1: below the rows
        // The half of the target row decides the side: dropped on the upper half, the module goes
        // before that row, on the lower half after it. Not read when `onto` is -1.
        bool upperHalf;
        QStringList listed;
    } cases[] = {
        {"down", 0, 2, false, {"Meals", "Water", "Exercise", "Sleep"}},
        {"up to the top", 3, 0, true, {"Sleep", "Meals", "Water", "Exercise"}},
        {"below the rows", 1, -1, false, {"Sleep", "Water", "Exercise", "Meals"}},
        {"onto its own row", 2, 2, true, {"Sleep", "Water", "Exercise", "Meals"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showEditor(first);
        reorder([&c](ModReorderDialog* d) {
            ModRowList* list = d->ModulesList;
            // Stays 3 pixels inside the row's edge, so that the point is clearly in one half. For
            // -1 it takes a point 4 pixels above the bottom of the viewport, which is below the
            // rows as long as they do not fill the list.
            const auto point = [list](int row, bool upperHalf) {
                if (row < 0)
                    return QPoint(20, list->viewport()->height() - 4);
                const QRect rect = list->visualItemRect(list->topLevelItem(row));
                return QPoint(20, upperHalf ? rect.top() + 3 : rect.bottom() - 3);
            };
            ASSERT_TRUE(MouseDrag::Drag(list, point(c.dragged, false), point(c.onto, c.upperHalf)));
            EXPECT_EQ(names(d), c.listed);
            QTest::mouseClick(d->CancelButton, Qt::LeftButton); // "Save"
            EXPECT_FALSE(d->isVisible());
        });
        // Each module's order must be its row number, without gaps or duplicates: after the first
        // case "Meals=0", "Water=1", "Exercise=2", "Sleep=3".
        QStringList expected;
        for (int i = 0; i < c.listed.size(); ++i)
            expected << c.listed.at(i) + QLatin1Char('=') + QString::number(i);
        EXPECT_EQ(rows("SELECT module_name || '=' || module_order FROM modtable ORDER BY module_order"), expected);
    }
}

TEST_F(ModEditorDialogsTest, TheDateDialogShowsTheStoredMomentOnThisClockByTheFieldsKind)
{
    ScopedTimeZone zone("Etc/GMT-1"); // one hour east of UTC, all year
    std::optional<Date> value;
    ASSERT_TRUE(ModShared::ParseISODateTime("2010-05-01T10:30:45+08:00", value));

    // The kinds: which parts the user may change.
    const struct
    {
        QString kind;
        bool date;
        bool time;
    } kinds[] = {{"2", true, true}, {"1", true, false}, {"0", false, true}, {"", false, true}, {"x", false, true}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind.toStdString());
        // `ShowDialog` changes the date it is given, even on cancel, so each round works on a
        // copy.
        std::optional<Date> copy = value;
        dialogs.add(QVariant::fromValue(DateTimeInputDialog::Driver([&](DateTimeInputDialog* d) {
            d->show();
            EXPECT_EQ(d->DateTimeSetter->PpmYear->isEnabled(), k.date);
            EXPECT_EQ(d->DateTimeSetter->PpmDay->isEnabled(), k.date);
            EXPECT_EQ(d->DateTimeSetter->PpmHour->isEnabled(), k.time);
            EXPECT_EQ(d->DateTimeSetter->PpmMinute->isEnabled(), k.time);
            QTest::keyClick(d, Qt::Key_Escape);
        })));
        // The result is true when the dialog was cancelled and false when it was confirmed.
        EXPECT_TRUE(DateTimeInputDialog::ShowDialog(copy, k.kind));
    }

    // Shown as this zone's clock reads it; the caller's date moves with it even when cancelled.
    std::optional<Date> cancelled = value;
    dialogs.add(QVariant::fromValue(DateTimeInputDialog::Driver([](DateTimeInputDialog* d) {
        d->show();
        EXPECT_EQ(d->OKButton->text(), "Cancel");
        EXPECT_EQ(d->CancelButton->text(), "OK");
        // 10:30:45 at +08:00 is 02:30:45 UTC, which is 03:30 on a clock one hour ahead. The box
        // has no seconds, so they show as 00.
        EXPECT_EQ(d->DateTimeSetter->Date().SQLDateTime(), "2010-05-01 03:30:00");
        d->close();
    })));
    EXPECT_TRUE(DateTimeInputDialog::ShowDialog(cancelled, "2"));
    // Cancelling leaves the hour moved to 3 but the offset at 8; the offset is set to this zone's
    // only on confirmation, as the next case shows.
    EXPECT_EQ(cancelled->Hour(), 3);
    EXPECT_EQ(cancelled->GMTOffset(), 8);

    // Confirmed: the box's date, seconds 0, this zone's offset. "Set to Now" sets the parts a
    // time-only field cannot change too.
    std::optional<Date> chosen = value;
    dialogs.add(QVariant::fromValue(DateTimeInputDialog::Driver([](DateTimeInputDialog* d) {
        d->show();
        // Entry 5 of the minutes is minute 05, so the shown 03:30 becomes 03:05.
        d->DateTimeSetter->PpmMinute->setCurrentIndex(5);
        QTest::keyClick(d, Qt::Key_Return);
    })));
    EXPECT_FALSE(DateTimeInputDialog::ShowDialog(chosen, "0"));
    EXPECT_EQ(chosen->SQLDateTime(), "2010-05-01 03:05:00");
    EXPECT_EQ(chosen->GMTOffset(), 1);

    // An empty date is allowed as input; a confirmed dialog fills it.
    std::optional<Date> none;
    dialogs.add(QVariant::fromValue(DateTimeInputDialog::Driver([](DateTimeInputDialog* d) {
        d->show();
        // Sets a date far from today first. Since the kind is "0", the user could not change it,
        // so today's date in the result can come only from the "Set to Now" button.
        d->DateTimeSetter->setDate(Date(2001, 1, 1, 1, 1));
        QTest::mouseClick(d->PushButton1, Qt::LeftButton);
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    })));
    // Taken before the dialog opens and compared along with the day after it, so that the test
    // also holds when midnight passes in between.
    const QString dayBefore = Date().SQLDate();
    EXPECT_FALSE(DateTimeInputDialog::ShowDialog(none, "0"));
    EXPECT_THAT(none->SQLDate(), testing::AnyOf(dayBefore, Date().SQLDate()));
    EXPECT_EQ(none->Second(), 0);
}

} // namespace
