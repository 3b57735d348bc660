// The "Modules Setting" window as a user works it: opening it, creating, renaming, choosing and
// removing modules, the field list, the field property form by type, the changed mark and the
// save of the edited module.
#include "EditorFixture.h"
#include "LockWaits.h"
#include "MouseDrag.h"
#include "PdfTools.h"
#include "ReadFault.h"
#include "ScopedTimeZone.h"
#include "ScopedTmpfs.h"

#include "app/MenuBar_main.h"
#include "modules/ModulesListBox.h"
#include "support/KestrinShared.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

class Window_modulesTest : public EditorTest
{
public:
    // Mood (Feeling, Hours; a row yesterday) and Sleep (no field).
    void makeModules()
    {
        mood = addModule("Mood", {{"Feeling"}, {"Hours", ModField::Text, "h"}});
        writeRows(mood, "2010-05-01", {{"calm", "7"}});
        sleep = addModule("Sleep", {});
    }
    bool moduleButtonsEnabled() const
    {
        const bool on = editor->TBRemove->isEnabled();
        EXPECT_EQ(editor->TBRename->isEnabled(), on);
        EXPECT_EQ(editor->CancelButton->isEnabled(), on);
        EXPECT_EQ(editor->FieldsList->isEnabled(), on);
        return on;
    }
    // What the property form shows: "enabled"/"disabled", or "hidden".
    static QString state(const QWidget* w)
    {
        return w->isHidden() ? QStringLiteral("hidden") : w->isEnabled() ? QStringLiteral("on") : QStringLiteral("off");
    }
    // Drops the selected row of the field list on the upper (before) or lower half of a row, or
    // below the rows (row -1), where the list's drop event makes it: the offscreen platform
    // delivers no drop. AMouseDragMovesTheField... drags with the mouse through Qt's own drag.
    void drop(int row, bool before)
    {
        QPoint at(60, editor->FieldsList->viewport()->height() - 4);
        if (row >= 0) {
            const QRect rect = editor->FieldsList->visualItemRect(editor->FieldsList->topLevelItem(row));
            at = QPoint(60, before ? rect.top() + 2 : rect.bottom() - 2);
        }
        static_cast<ModRowList*>(editor->FieldsList)->DropSelectedAt(at);
    }

    static QByteArray bytesOf(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unread>");
    }

    qint32 mood = -1;
    qint32 sleep = -1;
};

TEST_F(Window_modulesTest, OpensWithoutAModuleOrAtTheGridsModule)
{
    // No module stored: an empty choice, the add row alone, nothing to remove, rename or confirm.
    showEditor();
    EXPECT_EQ(editor->windowTitle(), "Modules Setting");
    EXPECT_EQ(editor->size(), QSize(610, 526));
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(fieldRows(), QStringList{"+"});
    EXPECT_FALSE(moduleButtonsEnabled());
    EXPECT_TRUE(editor->TBAdd->isEnabled());
    EXPECT_TRUE(editor->ChkHide->isEnabled());
    EXPECT_FALSE(editor->PpmType->isEnabled());
    // The right-hand button reads "OK"; the push buttons never show, the icon buttons stand level
    // with the module choice; without the marker file the two advanced buttons stay hidden.
    EXPECT_EQ(editor->OKButton->text(), "Cancel");
    EXPECT_EQ(editor->CancelButton->text(), "OK");
    EXPECT_GT(editor->CancelButton->x(), editor->OKButton->x());
    for (QPushButton* b :
         {editor->BBnAdd, editor->BBnRemove, editor->BBnRename, editor->PbnAdvanced, editor->PbnAdvanced1})
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
    for (GradientButton* b : {editor->TBAdd, editor->TBRemove, editor->TBRename}) {
        EXPECT_FALSE(b->isHidden());
        EXPECT_EQ(b->y(), editor->ModulesList->y());
    }
    // Return presses neither button; Escape closes the window as its close box and "Cancel" do.
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWindow() == editor->windowHandle(); }));
    QTest::keyClick(QApplication::focusWindow(), Qt::Key_Return);
    EXPECT_TRUE(editor->isVisible());
    QTest::keyClick(QApplication::focusWindow(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());

    // From a grid: that module chosen, its fields in order, the hide box from its Hide property.
    makeModules();
    exec({QStringLiteral("UPDATE modprop SET mprop_value = '0' WHERE mprop_type = 0 AND mprop_name = 'Hide' AND "
                         "mprop_belongsto = %1")
              .arg(mood)});
    showAdvancedButtons();
    showEditor(mood);
    EXPECT_EQ(entries(), QStringList({"Mood", "Sleep"}));
    EXPECT_EQ(editor->ModulesList->currentText(), "Mood");
    EXPECT_EQ(fieldRows(), QStringList({"Feeling", "Hours", "+"}));
    EXPECT_TRUE(editor->ChkHide->isChecked());
    EXPECT_TRUE(moduleButtonsEnabled());
    EXPECT_FALSE(editor->PpmType->isEnabled());
    EXPECT_EQ(editor->lastFieldTempID(), 1);
    EXPECT_FALSE(editor->IsModChanged);
    EXPECT_FALSE(editor->PbnAdvanced->isHidden());
    EXPECT_FALSE(editor->PbnAdvanced1->isHidden());

    // A module that is gone: the no-module state.
    showEditor(999);
    EXPECT_EQ(editor->ModulesList->currentIndex(), -1);
    EXPECT_FALSE(moduleButtonsEnabled());
}

// The help's page on macros, which sends the user to "Advanced...", tells how to make that button
// show: the file it names, made where it says, shows it and "Reorder Modules..." when the window
// next opens.
TEST_F(Window_modulesTest, TheHelpTellsHowToShowTheAdvancedButton)
{
    const QString help = PdfTools::text(KestrinShared::GetResourceFolder() + "/merrowin_help/help_osx.pdf", 2);
    ASSERT_TRUE(help.contains("Modules Setting > Advanced... > Macro")) << help.left(300).toStdString();
    const QRegularExpressionMatch touch = QRegularExpression(QStringLiteral("touch ~(/\\S+)")).match(help);
    ASSERT_TRUE(touch.hasMatch()) << help.left(600).toStdString();
    EXPECT_TRUE(help.contains("a file named " + QFileInfo(touch.captured(1)).fileName()));

    showEditor();
    EXPECT_TRUE(editor->PbnAdvanced->isHidden());
    const QString marker = QDir::homePath() + touch.captured(1);
    QDir().mkpath(QFileInfo(marker).path());
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    showEditor();
    EXPECT_FALSE(editor->PbnAdvanced->isHidden());
    EXPECT_FALSE(editor->PbnAdvanced1->isHidden());
}

TEST_F(Window_modulesTest, ModuleCommandsLeaveTheListTheMarkAndTheDiaryAsTheUserAnswered)
{
    // Each case starts from Mood (two fields, a row) and Sleep (nothing), the editor opened from
    // the menu; its steps queue the answers and work the buttons.
    const struct
    {
        const char* name;
        std::function<void(Window_modulesTest*)> steps;
        QStringList entries;
        bool changed;
        bool moduleButtons;
        QStringList stored;
        QStringList told;
    } cases[] = {
        {"create",
         [](Window_modulesTest* t) {
             t->dialogs.add(named("Water"));
             t->clickAdd();
         },
         {"Mood", "Sleep", "Water"},
         false,
         true,
         {"Mood", "Sleep", "Water"},
         {"ModNameInputDialog"}},
        {"create under a taken name asks again",
         [](Window_modulesTest* t) {
             t->dialogs.add(named("sLEEP"));
             t->dialogs.add(QStringLiteral("OK"));
             t->dialogs.add(named("Water"));
             t->clickAdd();
         },
         {"Mood", "Sleep", "Water"},
         false,
         true,
         {"Mood", "Sleep", "Water"},
         {"ModNameInputDialog", "There is already a module with the same name, please choose another one.",
          "ModNameInputDialog"}},
        {"create cancelled",
         [](Window_modulesTest* t) {
             t->dialogs.add(named(QString()));
             t->clickAdd();
         },
         {"Mood", "Sleep"},
         false,
         false,
         {"Mood", "Sleep"},
         {"ModNameInputDialog"}},
        {"create with unsaved edits, the save question cancelled",
         [](Window_modulesTest* t) {
             t->choose("Mood");
             QTest::mouseClick(t->editor->ChkHide, Qt::LeftButton);
             t->dialogs.add(QStringLiteral("Cancel"));
             t->clickAdd();
         },
         {"Mood", "Sleep"},
         true,
         true,
         {"Mood", "Sleep"},
         {"Do you want to save your changes?"}},
        {"choose another module with unsaved edits, the save question cancelled",
         [](Window_modulesTest* t) {
             t->choose("Mood");
             QTest::mouseClick(t->editor->ChkHide, Qt::LeftButton);
             t->dialogs.add(QStringLiteral("Cancel"));
             t->choose("Sleep");
             EXPECT_EQ(t->editor->ModulesList->currentText(), "Mood");
             EXPECT_TRUE(t->editor->ChkHide->isChecked());
             EXPECT_EQ(t->fieldRows(), QStringList({"Feeling", "Hours", "+"}));
         },
         {"Mood", "Sleep"},
         true,
         true,
         {"Mood", "Sleep"},
         {"Do you want to save your changes?"}},
        {"rename",
         [](Window_modulesTest* t) {
             t->choose("Mood");
             t->dialogs.add(named("Feelings"));
             t->clickRename();
         },
         {"Sleep", "Feelings"},
         true,
         true,
         {"Mood", "Sleep"},
         {"ModNameInputDialog"}},
        {"rename to a taken name",
         [](Window_modulesTest* t) {
             t->choose("Mood");
             t->dialogs.add(named("sleep"));
             t->dialogs.add(QStringLiteral("OK"));
             t->clickRename();
         },
         {"Mood", "Sleep"},
         false,
         true,
         {"Mood", "Sleep"},
         {"ModNameInputDialog", "There is already a module with the same name."}},
        {"rename, then leave with Save",
         [](Window_modulesTest* t) {
             t->choose("Mood");
             t->dialogs.add(named("Feelings"));
             t->clickRename();
             t->dialogs.add(QStringLiteral("Save"));
             t->choose("Sleep");
         },
         {"Sleep", "Feelings"},
         false,
         true,
         {"Feelings", "Sleep"},
         {"ModNameInputDialog", "Do you want to save your changes?"}},
        // The renamed entry goes with "Don't Save"; the stored name stays taken all the same.
        {"rename, leave with Don't Save, create under the stored name",
         [](Window_modulesTest* t) {
             t->choose("Mood");
             t->dialogs.add(named("Feelings"));
             t->clickRename();
             t->dialogs.add(QStringLiteral("Don't Save"));
             t->choose("Sleep");
             t->dialogs.add(named("Mood"));
             t->dialogs.add(QStringLiteral("OK"));
             t->dialogs.add(named(QString()));
             t->clickAdd();
         },
         {"Sleep"},
         false,
         true,
         {"Mood", "Sleep"},
         {"ModNameInputDialog", "Do you want to save your changes?", "ModNameInputDialog",
          "There is already a module with the same name, please choose another one.", "ModNameInputDialog"}},
        {"remove an empty module: no question",
         [](Window_modulesTest* t) {
             t->choose("Sleep");
             t->clickRemove();
         },
         {"Mood"},
         false,
         false,
         {"Mood"},
         {}},
        // Fields that could not be listed may be there: the module goes only when the user says so.
        {"remove a module whose fields could not be listed, cancelled",
         [](Window_modulesTest* t) {
             t->choose("Sleep");
             const ReadFault refused(QStringLiteral("modfield"), QStringLiteral("mfield_order"));
             t->dialogs.add(QStringLiteral("Cancel"));
             t->clickRemove();
             EXPECT_TRUE(refused.happened());
         },
         {"Mood", "Sleep"},
         false,
         true,
         {"Mood", "Sleep"},
         {"Do you want to delete this module?"}},
        // Rows that could not be checked may be there: the module stays, unasked, and one box says why.
        {"remove an empty module whose rows could not be checked",
         [](Window_modulesTest* t) {
             t->choose("Sleep");
             const ReadFault refused(QStringLiteral("modrecord"), QStringLiteral("mrecord_module_id"));
             t->dialogs.add(QStringLiteral("OK"));
             t->clickRemove();
             EXPECT_TRUE(refused.happened());
         },
         {"Mood", "Sleep"},
         false,
         true,
         {"Mood", "Sleep"},
         {"The module was not deleted."}},
        {"remove a module with fields and rows, cancelled",
         [](Window_modulesTest* t) {
             t->choose("Mood");
             t->dialogs.add(QStringLiteral("Cancel"));
             t->clickRemove();
         },
         {"Mood", "Sleep"},
         false,
         true,
         {"Mood", "Sleep"},
         {"Do you want to delete this module?"}},
        {"remove a module with fields and rows",
         [](Window_modulesTest* t) {
             t->choose("Mood");
             t->dialogs.add(QStringLiteral("Delete"));
             t->clickRemove();
         },
         {"Sleep"},
         false,
         false,
         {"Sleep"},
         {"Do you want to delete this module?"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dbFile());
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        makeModules();
        dialogs.shown.clear();
        showEditor();
        c.steps(this);
        EXPECT_EQ(entries(), c.entries);
        EXPECT_EQ(editor->IsModChanged, c.changed);
        EXPECT_EQ(moduleButtonsEnabled(), c.moduleButtons);
        EXPECT_EQ(storedModules(), c.stored);
        EXPECT_EQ(kinds(), c.told);
        EXPECT_EQ(dialogs.unanswered, 0);
    }
    // The last removal took everything of Mood with it, after the backup copy.
    EXPECT_EQ(value("SELECT count(*) FROM modfield"), "0");
    EXPECT_EQ(value("SELECT count(*) FROM modrecord"), "0");
    EXPECT_EQ(value("SELECT count(*) FROM modrecordvalue"), "0");
    EXPECT_EQ(value("SELECT count(*) FROM modprop WHERE mprop_belongsto = ? AND mprop_type = 0", {mood}), "0");
    EXPECT_TRUE(QFile::exists(supportPath() + "/Merrowin.backup"));
    EXPECT_EQ(editor->ModulesList->currentText(), "");
}

// A new module goes after every stored one: when their orders cannot be read (refused, or held by
// another program), none is made, one box says so, and the list and the diary stay as they were.
TEST_F(Window_modulesTest, ANewModuleWhoseOrderCannotBeReadIsNotCreated)
{
    makeModules();
    const QString before = moduleTables();
    const QString file = GlobalFunctions::DatabaseFilePath();
    const struct
    {
        bool held;
        const char* told;
    } cases[] = {{false, "The new module was not created."},
                 {true, "The new module was not created because another program is using your diary."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held ? "held" : "refused");
        showEditor();
        dialogs.shown.clear();
        std::unique_ptr<HeldDiary> other;
        {
            const LockWaits waits;
            const ReadFault fault("modtable", "module_order", 0,
                                  c.held ? std::function<void()>([&] { other = std::make_unique<HeldDiary>(file); })
                                         : std::function<void()>());
            dialogs.add(named("Walk"));
            clickAdd();
            EXPECT_TRUE(fault.happened());
        }
        other.reset();
        EXPECT_EQ(kinds(), QStringList({"ModNameInputDialog", c.told}));
        EXPECT_EQ(entries(), QStringList({"Mood", "Sleep"}));
        EXPECT_EQ(moduleTables(), before);
    }
}

// Removing a field deletes its values, and a new type converts them: when whether it has any
// cannot be read, the field stays as it is, unasked, and one box says why.
TEST_F(Window_modulesTest, AFieldWhoseValuesCannotBeCheckedIsNeitherDeletedNorConverted)
{
    makeModules();
    const QString before = moduleTables();
    const struct
    {
        const char* name;
        std::function<void()> act;
        const char* told;
    } cases[] = {
        {"deleted", [&] { clickIcon(0); }, "The field was not deleted."},
        {"given another type",
         [&] {
             selectField(0);
             dialogs.shown.clear();
             setType(ModField::CheckBox);
         },
         "The field's type was not changed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showEditor(mood);
        dialogs.shown.clear();
        {
            const ReadFault refused("modrecordvalue", "mvalue_field_id");
            c.act();
            EXPECT_TRUE(refused.happened());
        }
        EXPECT_EQ(kinds(), QStringList{c.told});
        EXPECT_EQ(fieldRows(), QStringList({"Feeling", "Hours", "+"}));
        EXPECT_EQ(editor->MFields.at(0).Type, ModField::Text);
        EXPECT_FALSE(editor->MFields.at(0).Removed);
        QTest::mouseClick(editor->OKButton, Qt::LeftButton);
        EXPECT_EQ(moduleTables(), before);
    }
}

TEST_F(Window_modulesTest, ANewModuleIsStoredAtOnceHiddenOffAndEmpty)
{
    makeModules();
    showEditor();
    dialogs.add(named("Water"));
    clickAdd();
    QTest::mouseClick(editor->OKButton, Qt::LeftButton); // "Cancel"
    EXPECT_EQ(storedModules(), QStringList({"Mood", "Sleep", "Water"}));
    EXPECT_EQ(value("SELECT module_order FROM modtable WHERE module_name = 'Water'"), "2");
    EXPECT_EQ(rows("SELECT mprop_name || '=' || mprop_value FROM modprop, modtable WHERE mprop_type = 0 AND "
                   "mprop_belongsto = module_id AND module_name = 'Water' ORDER BY mprop_name"),
              QStringList({"Collapsed=", "Hide=1", "Macro=", "PreBuilt=", "ShowLastRecords="}));
    EXPECT_TRUE(storedFields("Water").isEmpty());
}

TEST_F(Window_modulesTest, TheHideBoxWithoutAModuleStoresNoNamelessModule)
{
    makeModules();
    // With no module chosen the hide box is ticked; then a module is chosen from the list (a save
    // question, were one asked, answered "Save"), or a new one made.
    const std::function<void(Window_modulesTest*)> then[] = {
        [](Window_modulesTest* t) {
            t->dialogs.add(QStringLiteral("Save"));
            QTest::keyClick(t->editor->ModulesList, Qt::Key_Down);
        },
        [](Window_modulesTest* t) {
            t->dialogs.add(named("Water"));
            t->clickAdd();
        },
    };
    for (const auto& step : then) {
        showEditor();
        dialogs.answers.clear();
        dialogs.shown.clear();
        QTest::mouseClick(editor->ChkHide, Qt::LeftButton);
        EXPECT_FALSE(editor->IsModChanged);
        step(this);
        EXPECT_EQ(value("SELECT count(*) FROM modtable WHERE module_name = ''"), "0");
        for (const Dialogs::Shown& shown : dialogs.shown)
            EXPECT_NE(shown.message, "Do you want to save your changes?");
    }
    EXPECT_EQ(storedModules(), QStringList({"Mood", "Sleep", "Water"}));
    EXPECT_EQ(rows("SELECT mprop_value FROM modprop WHERE mprop_type = 0 AND mprop_name = 'Hide' ORDER BY "
                   "mprop_belongsto"),
              QStringList({"1", "1", "1"}));
}

// A name of blanks is a name like any other: the module made or renamed with it, and the field
// added to it, are stored as the editor showed them.
TEST_F(Window_modulesTest, AModuleNamedWithBlanksIsStoredAsShown)
{
    const struct
    {
        const char* how;
        std::function<void(Window_modulesTest*)> name;
    } cases[] = {
        {"created",
         [](Window_modulesTest* t) {
             t->dialogs.add(named("   "));
             t->clickAdd();
         }},
        {"renamed",
         [](Window_modulesTest* t) {
             t->choose("Mood");
             t->dialogs.add(named("   "));
             t->clickRename();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QFile::remove(dbFile());
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        makeModules();
        dialogs.shown.clear();
        showEditor();
        c.name(this);
        ASSERT_EQ(editor->ModulesList->currentText(), "   ");
        addField("Dose");
        const QStringList shownEntries = entries();
        const QStringList shownFields = fieldRows();
        confirm();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(kinds(), QStringList{"ModNameInputDialog"}); // and no message
        const QStringList id = rows("SELECT module_id FROM modtable WHERE module_name = '   '");
        ASSERT_EQ(id.size(), 1);
        // Opened again at that module, the editor shows what it showed before "OK".
        showEditor(id.first().toInt());
        EXPECT_EQ(editor->ModulesList->currentText(), "   ");
        EXPECT_EQ(fieldRows(), shownFields);
        // A renamed module was listed last; it is listed again at its stored place.
        QStringList listed = entries();
        QStringList shown = shownEntries;
        listed.sort();
        shown.sort();
        EXPECT_EQ(listed, shown);
        EXPECT_EQ(storedFields("   ").last(), "Dose:0");
    }
}

TEST_F(Window_modulesTest, FiftyModulesAndFiftyFieldsAreTheLimits)
{
    for (int i = 1; i <= 49; ++i)
        addModule(QStringLiteral("M%1").arg(i), {});
    showEditor();
    dialogs.add(named("M50"));
    clickAdd();
    EXPECT_EQ(entries().size(), 50);
    EXPECT_TRUE(editor->IsModChanged == false);
    // The 51st: the message alone, even with unsaved edits, and no name asked.
    QTest::mouseClick(editor->ChkHide, Qt::LeftButton);
    dialogs.shown.clear();
    clickAdd();
    EXPECT_EQ(kinds(), QStringList{"You are only allowed to add up to 50 modules."});
    EXPECT_EQ(storedModules().size(), 50);

    // Fields: the 50th is added, the 51st refused.
    QList<FieldSpec> fields;
    for (int i = 1; i <= 49; ++i)
        fields << FieldSpec(QStringLiteral("F%1").arg(i));
    const qint32 wide = addModule("Wide", fields);
    showEditor(wide);
    addField("F50");
    EXPECT_EQ(editor->FieldsList->topLevelItemCount(), 51);
    dialogs.shown.clear();
    clickIcon(50);
    EXPECT_EQ(kinds(), QStringList{"You can add up to 50 fields to a module."});
    EXPECT_EQ(editor->FieldsList->topLevelItemCount(), 51);
    confirm();
    EXPECT_EQ(storedFields("Wide").size(), 50);
    EXPECT_EQ(storedFields("Wide").last(), "F50:0");
}

TEST_F(Window_modulesTest, FieldsAreAddedRenamedRemovedAndReorderedInTheList)
{
    makeModules();
    exec({QStringLiteral("UPDATE modprop SET mprop_value = 'feel' WHERE mprop_type = 1 AND mprop_name = 'ReferID' "
                         "AND mprop_belongsto = (SELECT mfield_id FROM modfield WHERE mfield_title = 'Hours')")});
    showEditor(mood);

    // A new field opens its title for typing; a title over 50 characters keeps 50.
    addField(QString(60, QLatin1Char('x')));
    EXPECT_EQ(fieldRows(), QStringList({"Feeling", "Hours", QString(50, QLatin1Char('x')), "+"}));
    EXPECT_EQ(editor->currListIndex(), 2);
    EXPECT_TRUE(editor->PpmType->isEnabled());
    EXPECT_EQ(editor->lastFieldTempID(), 2);
    // Removing it before any save asks nothing; Return on the add row renames nothing.
    dialogs.shown.clear();
    clickIcon(2);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(fieldRows(), QStringList({"Feeling", "Hours", "+"}));
    EXPECT_FALSE(editor->PpmType->isEnabled());
    QTest::keyClick(editor->FieldsList, Qt::Key_Return);
    EXPECT_EQ(RecordTest::openEditor(editor->FieldsList), nullptr);

    // A field with stored values, or with a Refer ID, asks; Cancel keeps it.
    dialogs.add(QStringLiteral("Cancel"));
    clickIcon(1);
    EXPECT_EQ(kinds(), QStringList{"Do you want to delete this field?"});
    EXPECT_EQ(fieldRows(), QStringList({"Feeling", "Hours", "+"}));

    // Rename in place with Return on the selected row; a press on one icon released over another
    // row does nothing.
    selectField(0);
    QTest::keyClick(editor->FieldsList, Qt::Key_Return);
    typeInCell(editor->FieldsList, "Mood now");
    QTest::mousePress(editor->FieldsList->viewport(), Qt::LeftButton, {}, cell(0, 0));
    EXPECT_EQ(editor->pressedLine(), 0);
    QTest::mouseRelease(editor->FieldsList->viewport(), Qt::LeftButton, {}, cell(1, 0));
    EXPECT_EQ(editor->pressedLine(), -1);
    EXPECT_EQ(fieldRows(), QStringList({"Mood now", "Hours", "+"}));

    // Dragging: onto the add row's place is refused; between fields moves, and the form goes on
    // showing the field it showed, which the next selection stores into.
    addField("Note");
    selectField(0);
    QTest::keyClicks(editor->EdfUnit, "pts");
    drop(-1, false);
    EXPECT_EQ(fieldRows(), QStringList({"Mood now", "Hours", "Note", "+"}));
    drop(2, false);
    EXPECT_EQ(fieldRows(), QStringList({"Hours", "Note", "Mood now", "+"}));
    EXPECT_EQ(editor->currListIndex(), 2);
    EXPECT_EQ(editor->FieldsList->SelectedRow(), 2);
    EXPECT_EQ(editor->EdfUnit->text(), "pts");
    QTest::keyClicks(editor->EdfUnit, "!");
    selectField(0);
    EXPECT_EQ(editor->EdfUnit->text(), "h");

    // Removing a stored field asks when it has a Refer ID (here, with no values left); the save
    // deletes it with its properties, and stores the order of the list.
    exec({"DELETE FROM modrecordvalue"});
    dialogs.shown.clear();
    dialogs.add(QStringLiteral("Delete"));
    clickIcon(0);
    EXPECT_EQ(kinds(), QStringList{"Do you want to delete this field?"});
    EXPECT_EQ(fieldRows(), QStringList({"Note", "Mood now", "+"}));
    confirm();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(storedFields("Mood"), QStringList({"Note:0", "Mood now:0"}));
    EXPECT_EQ(fieldProperty("Mood now", "Unit"), "pts!");
    EXPECT_EQ(value("SELECT count(*) FROM modprop WHERE mprop_type = 1 AND mprop_belongsto NOT IN (SELECT mfield_id "
                    "FROM modfield)"),
              "0");
}

TEST_F(Window_modulesTest, AMouseDragMovesTheFieldAndKeepsEveryFieldWithItsProperties)
{
    if (!MouseDrag::Delivers())
        return MouseDrag::RunCurrentTestWhereDelivered();

    // Each case: a module of four fields, the unit of one field edited in the form, one field
    // dragged with the mouse by its title, then another field chosen and the module saved.
    const struct
    {
        const char* name;
        int edited;  // the field whose unit gets "!"
        int dragged; // the row pressed
        int onto;    // the row released on; -1: below the rows
        bool upperHalf;
        QStringList rows;   // the list after the drag
        QStringList stored; // "title:type:unit" in field order after the save
    } cases[] = {
        {"down between fields", 1, 1, 2, false, {"A", "C", "B", "D", "+"}, {"A:0:", "C:3:", "B:0:kg!", "D:1:cm"}},
        {"up, another field edited", 1, 3, 0, true, {"D", "A", "B", "C", "+"}, {"D:1:cm", "A:0:", "B:0:kg!", "C:3:"}},
        {"onto its own row", 0, 2, 2, false, {"A", "B", "C", "D", "+"}, {"A:0:!", "B:0:kg", "C:3:", "D:1:cm"}},
        {"onto the add row's place", 1, 1, 4, false, {"A", "B", "C", "D", "+"}, {"A:0:", "B:0:kg!", "C:3:", "D:1:cm"}},
        {"below the rows", 1, 0, -1, false, {"A", "B", "C", "D", "+"}, {"A:0:", "B:0:kg!", "C:3:", "D:1:cm"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString module = QStringLiteral("Body%1").arg(++n);
        const qint32 id = addModule(module, {{"A"},
                                             {"B", ModField::Text, "kg"},
                                             {"C", ModField::DateTime, "", "1*", "2"},
                                             {"D", ModField::List, "cm"}});
        showEditor(id);
        selectField(c.edited);
        QTest::keyClicks(editor->EdfUnit, "!");
        const QString title = editor->FieldsList->topLevelItem(c.dragged)->text(1);

        QPoint to(cell(0, 1).x(), editor->FieldsList->viewport()->height() - 4);
        if (c.onto >= 0) {
            const QRect rect = editor->FieldsList->visualItemRect(editor->FieldsList->topLevelItem(c.onto));
            to.setY(c.upperHalf ? rect.top() + 3 : rect.bottom() - 3);
        }
        ASSERT_TRUE(MouseDrag::Drag(editor->FieldsList, cell(c.dragged, 1), to));

        // Every row stays, the dragged field selected and shown by the form with its own unit.
        EXPECT_EQ(fieldRows(), c.rows);
        const int at = int(c.rows.indexOf(title));
        EXPECT_EQ(editor->FieldsList->SelectedRow(), at);
        EXPECT_EQ(editor->currListIndex(), at);
        const QString shown = c.stored.at(at);
        EXPECT_EQ(editor->PpmType->currentIndex(), shown.section(':', 1, 1).toInt());
        EXPECT_EQ(editor->EdfUnit->text(), shown.section(':', 2));

        // Choosing another field stores the form into the field it shows; the save keeps them all.
        selectField(at == 0 ? 1 : 0);
        confirm();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(rows("SELECT mfield_title || ':' || mfield_type || ':' || IFNULL((SELECT mprop_value FROM modprop "
                       "WHERE mprop_type = 1 AND mprop_belongsto = mfield_id AND mprop_name = 'Unit'), '') FROM "
                       "modfield, modtable WHERE mfield_module_id = module_id AND module_name = ? ORDER BY "
                       "mfield_order",
                       {module}),
                  c.stored);
    }
}

TEST_F(Window_modulesTest, TheIconsFollowThePointerAndTheAddRowIsNeverSelected)
{
    makeModules();
    showEditor();
    const auto picture = [this](int row) {
        return editor->FieldsList->topLevelItem(row)->data(0, Qt::UserRole).toString();
    };
    EXPECT_EQ(picture(0), "ModPlusHighlight"); // a disabled list
    choose("Mood");
    EXPECT_EQ(QStringList({picture(0), picture(1), picture(2)}), QStringList({"ModMinus", "ModMinus", "ModPlus"}));
    QTest::mouseMove(editor->FieldsList->viewport(), cell(1, 0));
    EXPECT_EQ(editor->highlightLine(), 1);
    EXPECT_EQ(picture(1), "ModMinusHighlight");
    QTest::mouseMove(editor->FieldsList->viewport(), cell(1, 1));
    EXPECT_EQ(editor->highlightLine(), -1);
    QTest::mousePress(editor->FieldsList->viewport(), Qt::LeftButton, {}, cell(2, 0));
    EXPECT_EQ(picture(2), "ModPlusPressed");
    QTest::mouseRelease(editor->FieldsList->viewport(), Qt::LeftButton, {}, cell(2, 1));
    EXPECT_EQ(picture(2), "ModPlus");
    EXPECT_EQ(fieldRows().size(), 3);
    // A click on the add row's title cell selects nothing and keeps the field shown.
    selectField(1);
    selectField(2);
    EXPECT_EQ(editor->FieldsList->SelectedRow(), 1);
    EXPECT_EQ(editor->EdfUnit->text(), "h");
    doubleClick(editor->FieldsList->viewport(), cell(2, 1));
    EXPECT_EQ(RecordTest::openEditor(editor->FieldsList), nullptr);
}

TEST_F(Window_modulesTest, ThePropertyFormFollowsTheTypeAndStoresWhatItShows)
{
    const qint32 id = addModule("Kinds", {{"T"}, {"L"}, {"C"}, {"D"}, {"S"}});
    showEditor(id);
    // Per type: what shows, and what is stored after the user's settings.
    const struct
    {
        int type;
        QStringList form; // options, unit, default box, yes/no, kind, date box, don't use, auto-fill
        std::function<void(Window_modulesTest*)> fill;
        QStringList stored; // Options, Unit, DefaultValue, DateContent, IsUseLast
    } cases[] = {
        {ModField::Text,
         {"off", "on", "on", "hidden", "hidden", "hidden", "hidden", "on"},
         [](Window_modulesTest* t) {
             QTest::keyClicks(t->editor->EdfUnit, "kg");
             QTest::keyClicks(t->editor->EdfDefaultValue, "70");
             QTest::mouseClick(t->editor->ChkAutoFill, Qt::LeftButton);
         },
         {"", "kg", "70", "0", "0"}},
        {ModField::List,
         {"on", "on", "on", "hidden", "hidden", "hidden", "hidden", "on"},
         [](Window_modulesTest* t) {
             QTest::keyClicks(t->editor->EdfOptions, "one");
             QTest::keyClick(t->editor->EdfOptions, Qt::Key_Return);
             QTest::keyClick(t->editor->EdfOptions, Qt::Key_Return);
             QTest::keyClicks(t->editor->EdfOptions, "three");
         },
         {"one\r\rthree", "", "", "0", "1"}},
        {ModField::CheckBox,
         {"off", "off", "hidden", "on", "hidden", "hidden", "hidden", "on"},
         [](Window_modulesTest* t) { QTest::mouseClick(t->editor->RbnDefaultYes, Qt::LeftButton); },
         {"", "", "0", "0", "1"}},
        {ModField::DateTime,
         {"off", "hidden", "hidden", "hidden", "on", "on", "on", "on"},
         [](Window_modulesTest* t) {
             QTest::mouseClick(t->editor->RbnDateOnly, Qt::LeftButton);
             QTest::mouseClick(t->editor->CheckNotUse, Qt::LeftButton);
             t->editor->DateTimeSetter->PpmYear->setCurrentIndex(2010 - 1970);
             t->editor->DateTimeSetter->PpmMonth->setCurrentIndex(4);
             t->editor->DateTimeSetter->PpmDay->setCurrentIndex(0);
         },
         {"", "", "2010-05-01T", "1", "1"}},
        // Space greys the form in the arrangement of the type shown before (the field's Text),
        // and its default goes through "Don't Use" as a date's does.
        {ModField::Space,
         {"off", "off", "off", "hidden", "hidden", "hidden", "hidden", "off"},
         [](Window_modulesTest*) {},
         {"", "", "", "0", "1"}},
    };
    for (int i = 0; i < 5; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.type);
        selectField(i);
        setType(c.type);
        EXPECT_EQ(QStringList({state(editor->EdfOptions), state(editor->EdfUnit), state(editor->EdfDefaultValue),
                               state(editor->RbnDefaultYes), state(editor->RbnDateTime), state(editor->DateTimeSetter),
                               state(editor->CheckNotUse), state(editor->ChkAutoFill)}),
                  c.form);
        c.fill(this);
    }
    EXPECT_FALSE(editor->DateTimeSetter->isEnabled());
    confirm();
    for (int i = 0; i < 5; ++i) {
        const auto& c = cases[i];
        const QString title = QStringList({"T", "L", "C", "D", "S"}).at(i);
        SCOPED_TRACE(title.toStdString());
        QStringList stored;
        for (const char* p : {"Options", "Unit", "DefaultValue", "DateContent", "IsUseLast"})
            stored << fieldProperty(title, QLatin1String(p));
        if (c.type == ModField::DateTime)
            stored[2] = stored[2].left(c.stored[2].size());
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(value("SELECT mfield_type FROM modfield WHERE mfield_title = ?", {title}).toInt(), c.type);
    }
    // Loaded again, each shows what it stored.
    showEditor(id);
    selectField(3);
    EXPECT_TRUE(editor->RbnDateOnly->isChecked());
    EXPECT_FALSE(editor->CheckNotUse->isChecked());
    EXPECT_EQ(editor->DateTimeSetter->Date().SQLDate(), "2010-05-01");
    EXPECT_FALSE(editor->DateTimeSetter->PpmHour->isEnabled());
    selectField(1);
    EXPECT_EQ(editor->EdfOptions->toPlainText(), "one\n\nthree");
    selectField(2);
    EXPECT_TRUE(editor->RbnDefaultYes->isChecked());
    EXPECT_TRUE(editor->EdfDefaultValue->isHidden());
    EXPECT_FALSE(editor->IsModChanged);
}

// A default date is shown on the local clock of its moment, in a zone of half hours too, and
// kept as the moment chosen; turned into text it reads as that clock time.
TEST_F(Window_modulesTest, ADefaultDateIsEditedOnTheLocalClock)
{
    const ScopedTimeZone zone("Asia/Kolkata");
    FieldSpec when("When", ModField::DateTime, "", "1*", "2");
    when.defaultValue = "2024-01-15T03:30:00+01:00"; // 8:00 in India
    const qint32 id = addModule("Zone", {when});
    showEditor(id);
    selectField(0);
    EXPECT_EQ(editor->DateTimeSetter->Date().SQLDateTime(), "2024-01-15 08:00:00");
    editor->DateTimeSetter->PpmMinute->setCurrentIndex(15);
    confirm();
    EXPECT_EQ(fieldProperty("When", "DefaultValue"), "2024-01-15T07:45:00+05:00");

    showEditor(id);
    selectField(0);
    setType(ModField::Text);
    EXPECT_EQ(editor->EdfDefaultValue->text(), "1/15/24 8:15 AM");
}

TEST_F(Window_modulesTest, ChangingTheTypeConvertsTheDefaultAndAsksForAFieldWithData)
{
    Date may(2010, 5, 1, 13, 45);
    const QString iso = ModShared::ConvertDateToText(may);
    FieldSpec dateOnly("DateOnly", ModField::DateTime, "", "1*", "1");
    dateOnly.defaultValue = iso;
    FieldSpec both("Both", ModField::DateTime, "", "1*", "2");
    both.defaultValue = iso;
    FieldSpec time("Time", ModField::DateTime, "", "1*", "0");
    time.defaultValue = iso;
    FieldSpec typed("Typed", ModField::Text, "mg");
    typed.defaultValue = "5/1/10";
    FieldSpec word("Word", ModField::Text);
    word.defaultValue = "soon";
    const qint32 id = addModule("Conv", {dateOnly, both, time, typed, word, {"Box", ModField::CheckBox}});
    showEditor(id);

    // Date/Time to Text: the short forms by the kind, the kind emptied.
    const QString shownDate[] = {may.ShortDate(), may.ShortDate() + " " + may.ShortTime(), may.ShortTime()};
    for (int row = 0; row < 3; ++row) {
        selectField(row);
        setType(ModField::Text);
        EXPECT_EQ(editor->EdfDefaultValue->text(), shownDate[row]);
        EXPECT_EQ(editor->MFields.at(row).DateContent.Value, "");
    }
    // Text to Date/Time: a date that reads is shown, one that does not checks "Don't Use"; the
    // unit goes; "Time Only" is chosen.
    selectField(3);
    setType(ModField::DateTime);
    EXPECT_TRUE(editor->RbnTimeOnly->isChecked());
    EXPECT_FALSE(editor->CheckNotUse->isChecked());
    EXPECT_EQ(editor->DateTimeSetter->Date().SQLDate(), "2010-05-01");
    EXPECT_EQ(editor->MFields.at(3).Unit.Value, "");
    selectField(4);
    setType(ModField::DateTime);
    EXPECT_TRUE(editor->CheckNotUse->isChecked());
    EXPECT_EQ(editor->MFields.at(4).DefaultValue.Value, "");
    // Check Box to Text empties the default; Text to Check Box selects "No".
    selectField(5);
    setType(ModField::Text);
    EXPECT_EQ(editor->EdfDefaultValue->text(), "");
    setType(ModField::CheckBox);
    EXPECT_TRUE(editor->RbnDefaultNo->isChecked());
    EXPECT_EQ(editor->MFields.at(5).DefaultValue.Value, "1");
    // To Space: everything emptied and greyed.
    setType(ModField::Space);
    EXPECT_FALSE(editor->ChkAutoFill->isEnabled());
    EXPECT_TRUE(editor->CheckNotUse->isChecked());
    confirm();
    EXPECT_EQ(fieldProperty("DateOnly", "DefaultValue"), may.ShortDate());
    std::optional<Date> typedDefault;
    ASSERT_TRUE(ModShared::ParseISODateTime(fieldProperty("Typed", "DefaultValue"), typedDefault));
    EXPECT_EQ(*typedDefault, Date(2010, 5, 1));
    EXPECT_EQ(fieldProperty("Typed", "Unit"), "");

    // A field with stored values asks; declining keeps the type and marks nothing.
    mood = addModule("Mood", {{"Feeling"}});
    writeRows(mood, "2010-05-01", {{"calm"}});
    showEditor(mood);
    selectField(0);
    dialogs.shown.clear();
    dialogs.add(QStringLiteral("Cancel"));
    setType(ModField::List);
    EXPECT_EQ(kinds(), QStringList{"Do you want to change the type of this field?"});
    EXPECT_EQ(editor->PpmType->currentIndex(), ModField::Text);
    EXPECT_FALSE(editor->EdfOptions->isEnabled());
    EXPECT_FALSE(editor->IsModChanged);
    dialogs.add(QStringLiteral("Change"));
    setType(ModField::List);
    EXPECT_TRUE(editor->IsModChanged);
    EXPECT_EQ(editor->MFields.at(0).Type, ModField::List);
}

TEST_F(Window_modulesTest, TheChangedMarkFollowsTheUsersEditsOnly)
{
    makeModules();
    const QString before = moduleTables();
    showEditor(mood);
    // Selecting fields and opening a title without changing it is no edit: "OK" writes nothing.
    selectField(0);
    selectField(1);
    QTest::keyClick(editor->FieldsList, Qt::Key_Return);
    typeInCell(editor->FieldsList, "Hours");
    selectField(0);
    EXPECT_FALSE(editor->IsModChanged);
    confirm();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(moduleTables(), before);

    // Each kind of user edit marks the module; "Cancel" after one writes nothing and asks nothing.
    const std::function<void(Window_modulesTest*)> edits[] = {
        [](Window_modulesTest* t) { QTest::keyClicks(t->editor->EdfUnit, "x"); },
        [](Window_modulesTest* t) { QTest::keyClicks(t->editor->EdfDefaultValue, "x"); },
        [](Window_modulesTest* t) { QTest::mouseClick(t->editor->ChkAutoFill, Qt::LeftButton); },
        [](Window_modulesTest* t) { QTest::mouseClick(t->editor->ChkHide, Qt::LeftButton); },
        [](Window_modulesTest* t) {
            QTest::keyClick(t->editor->FieldsList, Qt::Key_Return);
            typeInCell(t->editor->FieldsList, "Feeling now");
        },
        [](Window_modulesTest* t) { t->drop(1, false); },
    };
    for (const auto& edit : edits) {
        showEditor(sleep);
        choose("Mood");
        selectField(0);
        EXPECT_FALSE(editor->IsModChanged);
        edit(this);
        EXPECT_TRUE(editor->IsModChanged);
        QTest::mouseClick(editor->OKButton, Qt::LeftButton);
        EXPECT_FALSE(editor->isVisible());
    }
    EXPECT_EQ(moduleTables(), before);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(Window_modulesTest, AFailedSaveIsToldAndKeepsTheWindowWithItsEdits)
{
    makeModules();
    showEditor(mood);
    addField("Dose");
    QTest::keyClicks(editor->EdfUnit, "mg");
    dialogs.add(QStringLiteral("Delete"));
    clickIcon(0); // Feeling, which holds values
    dialogs.shown.clear();
    failWritesTo("modprop");
    const QString before = moduleTables();

    confirm();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->IsModChanged);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.first().title, "Failed Assert");
    EXPECT_TRUE(dialogs.shown.first().explanation.contains("disk failure"));
    EXPECT_EQ(moduleTables(), before); // nothing of it, not even the deletion of Feeling
    EXPECT_EQ(editor->MFields.last().ID, -1);
    EXPECT_EQ(fieldRows(), QStringList({"Hours", "Dose", "+"}));

    // The same edits are stored once the diary takes them.
    allowWrites();
    confirm();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(storedFields("Mood"), QStringList({"Hours:0", "Dose:0"}));
    EXPECT_EQ(fieldProperty("Dose", "Unit"), "mg");
    EXPECT_EQ(value("SELECT count(*) FROM modrecordvalue"), "1"); // only the row's Hours value
}

// A stored property whose check the diary refuses is no property gone: the save stops with the
// box of a failed save, nothing of it is stored, and the window keeps the edit for the next OK.
TEST_F(Window_modulesTest, APropertyCheckThatFailsStopsTheSave)
{
    makeModules();
    showEditor(mood);
    selectField(1); // Hours, unit "h"
    editor->EdfUnit->selectAll();
    QTest::keyClicks(editor->EdfUnit, "min");
    dialogs.shown.clear();
    const QString before = moduleTables();
    {
        const ReadFault refused("modprop", "mprop_id");
        confirm();
        EXPECT_TRUE(refused.happened());
    }
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->IsModChanged);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(moduleTables(), before);
    confirm();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(fieldProperty("Hours", "Unit"), "min");
}

// "OK" on a full disk says what the day and the template say, with no way to quit; the window
// keeps its edits, and the same "OK" stores them once the disk has room.
TEST_F(Window_modulesTest, OKOnAFullDiskSaysWhyInPlainWordsAndKeepsTheEdits)
{
    makeModules();
    // The diary on a small disk of its own, filled to the last byte; the backup copy has room.
    const QString disk = home() + QStringLiteral("/Diary disk");
    const ScopedTmpfs tmpfs(disk, (2 * QFileInfo(dbFile()).size() + 65536 + 4095) / 4096 * 4096);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "mounting a small disk needs the superuser";
    const QString diary = disk + QStringLiteral("/Merrowin.rsd");
    ASSERT_TRUE(QFile::copy(dbFile(), diary));
    GlobalFunctions::db->setDatabaseFile(diary);
    ASSERT_EQ(dbFile(), diary);
    showEditor(mood);
    addField("Dose");
    QTest::keyClicks(editor->EdfUnit, "mg");
    dialogs.shown.clear();
    const QString before = moduleTables();
    QFile filler(disk + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("x", 1) == 1) {
    }
    filler.close();

    confirm();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->IsModChanged);
    ASSERT_FALSE(dialogs.shown.isEmpty());
    for (const Dialogs::Shown& box : std::as_const(dialogs.shown)) {
        EXPECT_NE(box.title, "Failed Assert");
        EXPECT_FALSE(box.buttons.contains("Quit")) << box.message.toStdString();
    }
    EXPECT_EQ(dialogs.last().message, "The module was not saved because the disk that holds your diary is full.");
    EXPECT_TRUE(dialogs.last().explanation.startsWith("Make room on that disk, then try again.\n\n"))
        << dialogs.last().explanation.toStdString();
    EXPECT_EQ(moduleTables(), before);
    EXPECT_EQ(fieldRows(), QStringList({"Feeling", "Hours", "Dose", "+"}));

    ASSERT_TRUE(filler.remove());
    confirm();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(storedFields("Mood"), QStringList({"Feeling:0", "Hours:0", "Dose:0"}));
    EXPECT_EQ(fieldProperty("Dose", "Unit"), "mg");
}

// A module that could not be read whole, opened at the grid's module or chosen in the list, is told
// once and not opened: the hide box and "OK" store nothing, and nothing of it was stored by the
// opening either. Chosen again, it is read again.
TEST_F(Window_modulesTest, AModuleThatCouldNotBeReadIsToldAndNeverStored)
{
    makeModules();
    exec({"UPDATE modfield SET mfield_title = 'Where' WHERE mfield_title = 'Feeling'"});
    const QByteArray before = bytesOf(dbFile());
    const struct
    {
        const char* read;
        const char* table;
        const char* column;
        int skip;
    } reads[] = {
        {"its row", "modtable", "module_order", 0},
        {"its properties", "modprop", "mprop_value", 0},
        {"the list of its fields", "modfield", "mfield_order", 0},
        {"its first field's row", "modfield", "mfield_title", 0},
        {"its first field's properties", "modprop", "mprop_value", 1},
    };
    for (const auto& r : reads) {
        for (const bool fromTheGrid : {true, false}) {
            SCOPED_TRACE(std::string(r.read) + (fromTheGrid ? ", opened at the grid's module" : ", chosen"));
            dialogs.shown.clear();
            std::unique_ptr<ReadFault> fault;
            if (fromTheGrid)
                fault = std::make_unique<ReadFault>(r.table, r.column, r.skip);
            showEditor(fromTheGrid ? mood : -1);
            if (!fromTheGrid) {
                fault = std::make_unique<ReadFault>(r.table, r.column, r.skip);
                QTest::keyClick(editor->ModulesList, Qt::Key_Down); // Mood
            }
            EXPECT_TRUE(fault->happened());
            const QString name = fromTheGrid && QString(r.table) == "modtable" ? "A module" : "The module \"Mood\"";
            EXPECT_EQ(kinds(), QStringList{name + " could not be read from your diary."});
            EXPECT_EQ(editor->ModulesList->currentIndex(), -1);
            EXPECT_EQ(fieldRows(), QStringList{"+"});
            EXPECT_FALSE(editor->FieldsList->isEnabled());
            QTest::mouseClick(editor->ChkHide, Qt::LeftButton);
            confirm();
            QTest::mouseClick(editor->OKButton, Qt::LeftButton); // "Cancel"
            EXPECT_FALSE(editor->isVisible());
            EXPECT_EQ(bytesOf(dbFile()), before);

            // Chosen again, it is read whole.
            fault.reset();
            showEditor();
            QTest::keyClick(editor->ModulesList, Qt::Key_Down);
            EXPECT_EQ(fieldRows(), QStringList({"Where", "Hours", "+"}));
            EXPECT_EQ(kinds().size(), 1);
        }
    }
    EXPECT_EQ(bytesOf(dbFile()), before);
}

// A module chosen while another program holds the diary: the reads wait behind the busy window,
// never on the window's own thread, and one box says why in plain words; the list keeps every
// stored module. Once the other program has let go, the same choice opens it.
TEST_F(Window_modulesTest, AModuleChosenOnAHeldDiaryIsToldInPlainWordsAndTheWindowKeepsDrawing)
{
    makeModules();
    showEditor();
    const QString before = moduleTables();
    {
        const LockWaits waits;
        HeldDiary other(dbFile());
        ASSERT_TRUE(other.held());
        QTest::keyClick(editor->ModulesList, Qt::Key_Down); // Mood
        EXPECT_GT(waits.count(), 0);
        EXPECT_FALSE(waits.waitedOnTheEventLoop());
    }
    ASSERT_EQ(kinds(),
              QStringList{"The module \"Mood\" could not be read because another program is using your diary."});
    EXPECT_TRUE(dialogs.last().explanation.startsWith("Close that program, or wait until it has done, then try again."))
        << dialogs.last().explanation.toStdString();
    EXPECT_TRUE(dialogs.last().explanation.contains("database is locked ("));
    EXPECT_EQ(entries(), QStringList({"Mood", "Sleep"}));
    EXPECT_EQ(editor->ModulesList->currentIndex(), -1);
    EXPECT_FALSE(editor->FieldsList->isEnabled());

    dialogs.shown.clear();
    QTest::keyClick(editor->ModulesList, Qt::Key_Down);
    EXPECT_EQ(fieldRows(), QStringList({"Feeling", "Hours", "+"}));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(moduleTables(), before);

    // Opened on the held diary, at the grid's module or at none: the same, and nothing listed as
    // though there were no modules.
    for (const qint32 at : {mood, -1}) {
        SCOPED_TRACE(at == -1 ? "opened at no module" : "opened at the grid's module");
        dialogs.shown.clear();
        {
            const LockWaits waits;
            HeldDiary other(dbFile());
            ASSERT_TRUE(other.held());
            showEditor(at);
            EXPECT_GT(waits.count(), 0);
            EXPECT_FALSE(waits.waitedOnTheEventLoop());
        }
        ASSERT_EQ(kinds(), QStringList{at == -1 ? "The list of your modules could not be read because another "
                                                  "program is using your diary."
                                                : "A module could not be read because another program is using "
                                                  "your diary."});
        EXPECT_EQ(editor->ModulesList->currentIndex(), -1);
        EXPECT_FALSE(editor->FieldsList->isEnabled());
    }
    EXPECT_EQ(moduleTables(), before);
}

// A check of the stored names that could not be made is no "no such module": choosing a module
// keeps every stored one in the list, and a new or renamed module is not made under a name that
// could not be checked. Each is told once; nothing is stored.
TEST_F(Window_modulesTest, ANameCheckThatCouldNotBeMadeIsToldAndRemovesOrStoresNothing)
{
    makeModules();
    const QString before = moduleTables();
    const struct
    {
        const char* step;
        std::function<void()> act;
        const char* told;
        QStringList entries;
        bool named; // the name dialog comes first
    } steps[] = {
        {"a module chosen",
         [&] { choose("Mood"); },
         "The module \"Mood\" could not be read from your diary.",
         {"Mood", "Sleep"},
         false},
        {"a new module",
         [&] {
             dialogs.add(named("Walk"));
             clickAdd();
         },
         "The name could not be checked against your other modules.",
         {"Mood", "Sleep"},
         true},
        {"a module renamed",
         [&] {
             choose("Sleep");
             dialogs.shown.clear();
             dialogs.add(named("Rest"));
             const ReadFault again("modtable", "module_name");
             clickRename();
             EXPECT_TRUE(again.happened());
         },
         "The name could not be checked against your other modules.",
         {"Mood", "Sleep"},
         true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        showEditor();
        dialogs.shown.clear();
        std::unique_ptr<ReadFault> fault;
        if (QLatin1String(step.step) != QLatin1String("a module renamed"))
            fault = std::make_unique<ReadFault>("modtable", "module_name");
        step.act();
        if (fault) {
            EXPECT_TRUE(fault->happened());
        }
        EXPECT_EQ(kinds(), step.named ? QStringList({"ModNameInputDialog", step.told}) : QStringList{step.told});
        EXPECT_EQ(entries(), step.entries);
        EXPECT_EQ(moduleTables(), before);
    }
}

TEST_F(Window_modulesTest, TheViewMenuOpensTheEditorAndTheGridsAreRebuiltWhenItCloses)
{
    makeModules();
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    clickBar("RecordSwitchGroup", 1);
    ASSERT_EQ(window->ModLists.size(), 2);
    dialogs.add(QVariant::fromValue(Window_modules::Driver([this](Window_modules* w) {
        w->show();
        EXPECT_EQ(w->ModulesList->currentIndex(), -1);
        EXPECT_EQ(Window_modules::instance(), w);
        const int index = w->ModulesList->findText("Sleep");
        w->ModulesList->setCurrentIndex(index);
        QTest::mouseClick(w->ChkHide, Qt::LeftButton); // hidden from the page
        QTest::mouseClick(w->CancelButton, Qt::LeftButton);
    })));
    QAction* item = MenuBar_main::instance()->item(QStringLiteral("ViewCustom"));
    ASSERT_TRUE(item);
    item->trigger();
    EXPECT_EQ(dialogs.shown.last().kind, "Window_modules");
    EXPECT_EQ(ModData::ModCustomID, -1);
    ASSERT_EQ(window->ModLists.size(), 1);
    EXPECT_EQ(window->ModLists.first()->ModuleID, mood);
    EXPECT_EQ(Window_modules::instance(), nullptr);
}

} // namespace
