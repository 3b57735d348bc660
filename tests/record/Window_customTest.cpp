/*
 * Drives the dialog that edits a group of record items (strategies, triggers or symptoms) and
 * checks the rows in it, the item table, the item lists in memory and the record page against each
 * other. A test queues a driver that acts in the open dialog, then opens it through a title bar or
 * directly by group type; the call returns once the dialog is done and tells whether it was
 * confirmed. Edits stay in the dialog's list until OK. If a check or a write fails, the dialog
 * stays open and both table and memory must keep their earlier content.
 */
#include "LockWaits.h"
#include "ReadFault.h"
#include "RecordFixture.h"

#include "controls/CoreDateTitleBack.h"
#include "controls/GradientButton.h"
#include "record/OptionItem.h"
#include "record/RowListWidget.h"
#include "record/Window_custom.h"

#include <QLabel>
#include <QPushButton>

namespace {

class Window_customTest : public RecordTest
{
public:
    void SetUp() override
    {
        RecordTest::SetUp();
        open();
        window->show();
    }
    // Opens the dialog of the group and lets `drive` act in it as the user.
    bool customise(int type, const std::function<void(Window_custom*)>& drive)
    {
        // The driver is copied into the queue, but what it captures by reference stays valid,
        // because the dialog runs and ends within this call. Showing the window first lets the
        // mouse clicks and visibility checks work on a real layout.
        dialogs.add(QVariant::fromValue(Window_custom::Driver([drive](Window_custom* w) {
            w->show();
            drive(w);
        })));
        // Type 0 is the strategies, 1 the triggers and 2 the symptoms. The result is true only for
        // a confirmed dialog, so tests that end with Cancel expect false.
        return CoreDataShared::OpenCustomDialog(type);
    }
    // Compares the exact caption, case included, as the list shows it after any cut. The -1 for
    // "no such row" lets a test check that an item is gone.
    static int rowOf(Window_custom* w, const QString& caption)
    {
        for (int r = 0; r < w->ItemList->topLevelItemCount(); ++r)
            if (w->ItemList->topLevelItem(r)->text(0) == caption)
                return r;
        return -1;
    }
    // A click on the row's caption, which selects it and sets the row buttons.
    static void select(Window_custom* w, int row)
    {
        QTreeWidgetItem* item = w->ItemList->topLevelItem(row);
        // The click uses coordinates of the visible area, so a row that is scrolled out has to be
        // brought into view first.
        w->ItemList->scrollToItem(item);
        QTest::mouseClick(w->ItemList->viewport(), Qt::LeftButton, {}, w->ItemList->visualItemRect(item).center());
    }
    static void insert(Window_custom* w, const QString& caption)
    {
        // The new row goes right below the selected one, or to the end when nothing is selected.
        // Tests that need it last therefore clear the selection first. The click also opens the
        // name's editor, which typeInCell() then fills.
        QTest::mouseClick(w->TBAdd, Qt::LeftButton, {}, QPoint(10, 10));
        typeInCell(w->ItemList, caption);
    }
    static void save(Window_custom* w) { QTest::mouseClick(w->OKButton, Qt::LeftButton); }
    // Gives "caption:ID" in list order, so a comparison covers names, identities and order of the
    // items in memory at once.
    static QStringList captions(const QList<ItemDefinitionPtr>& items)
    {
        QStringList out;
        for (const ItemDefinitionPtr& i : items)
            out << QString("%1:%2").arg(i->Caption).arg(i->ID);
        return out;
    }
    QString stored(int type)
    {
        // One entry per item, in the order of Number, as caption, ID, position and the two flags.
        // "Exercise:2:3:11" is item 2 in third place, both shown and rated.
        return rows("SELECT Caption || ':' || ID || ':' || Number || ':' || CanBeShowed || CanBeMarked FROM "
                    "RecordItemDefine WHERE Type = ? ORDER BY Number",
                    {type})
            .join(", ");
    }
};

TEST_F(Window_customTest, TitleBarsOpenTheirGroups)
{
    // The bars do not follow the type numbers: bar 1 is the symptoms, which are type 2, and bar 2
    // the triggers, which are type 1.
    const struct
    {
        int bar;
        QString title;
    } cases[] = {{0, "Stay Well Strategies"}, {1, "Symptoms"}, {2, "Triggers"}};
    for (const auto& c : cases) {
        QString title;
        // An impossible count, so a dialog that never opened cannot pass.
        int rows = -1;
        dialogs.add(QVariant::fromValue(Window_custom::Driver([&](Window_custom* w) {
            title = w->EdfTitle->text();
            rows = w->ItemList->topLevelItemCount();
        })));
        CoreDateTitleBack* back = window->GroupTitleBack[c.bar];
        QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(back->width() - 60, 12));
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(rows, c.bar == 0 ? 18 : c.bar == 1 ? 18 : 26);
    }
}

TEST_F(Window_customTest, ConfirmingStoresTheGroupAndKeepsTheShownDaysValues)
{
    // The shown day has Exercise (2) checked and rated 5; "Adequate sleep" (1) holds day data.
    *CoreDataShared::ValueOf(0, 2) = RecordDataItem{true, 2, 5, QString()};
    // IDs are in use in two places: up to 70 in the days and 75 in a saved search. The next new
    // item must therefore get 76, not 71.
    exec({"INSERT INTO RecordItem VALUES ('2009-01-01', 1, 0, 1)",
          "INSERT INTO RecordItem VALUES ('2009-01-02', 1, "
          "2, 1)",
          "INSERT INTO RecordItem VALUES ('2009-01-03', 70, 0, 1)",
          "INSERT INTO templateitem (item_id, item_query_id, item_query_target) VALUES (1, 75, 'StayWell')"});
    // Cleared so that the check at the end tells whether the dialog itself marked the day as
    // edited.
    window->IsChange = false;

    dialogs.add(QVariant::fromValue(Window_custom::Driver([this](Window_custom* w) {
        w->show();
        // This item holds day data, so its removal asks first: "No" leaves it in row 0, and "Yes"
        // takes it out of the list.
        select(w, rowOf(w, "Adequate sleep"));
        dialogs.add(QStringLiteral("No"));
        QTest::mouseClick(w->TBRemove, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(dialogs.last().title, "Warning");
        EXPECT_EQ(rowOf(w, "Adequate sleep"), 0);
        dialogs.add(QStringLiteral("Yes"));
        QTest::mouseClick(w->TBRemove, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(rowOf(w, "Adequate sleep"), -1);
        // With the first row gone, Exercise leads the list; two moves down put it behind
        // Relaxation / Meditation and Healthy Meals, in third place.
        select(w, rowOf(w, "Exercise"));
        QTest::mouseClick(w->PbnDown, Qt::LeftButton);
        QTest::mouseClick(w->PbnDown, Qt::LeftButton);
        // Otherwise the new row would land below Exercise instead of at the end.
        w->ItemList->clearSelection();
        // Names are cut to 24 characters, which here leaves "Yoga is a long name that".
        insert(w, "Yoga is a long name that gets cut");
        w->EdfTitle->setText("My Strategies");
        save(w);
    })));
    CoreDateTitleBack* bar = window->GroupTitleBack[0];
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 60, 12));
    // The removed item's definition and entries are gone; the new item's ID is above every ID
    // the diary ever used, in days and saved searches too.
    EXPECT_EQ(value("SELECT count(*) FROM RecordItem WHERE ItemID = 1"), "0");
    EXPECT_EQ(value("SELECT count(*) FROM RecordItemDefine WHERE ID = 1"), "0");
    EXPECT_TRUE(stored(0).startsWith("Relaxation / Meditation:3:1:11, Healthy Meals:4:2:11, Exercise:2:3:11,"));
    // ID 76 follows the 75 of the saved search, and the position is 18 because one of the 18 items
    // was removed and one added.
    EXPECT_TRUE(stored(0).endsWith("Yoga is a long name that:76:18:11")) << stored(0).toStdString();
    EXPECT_EQ(captions(CoreDataShared::StayItems).mid(0, 3),
              (QStringList{"Relaxation / Meditation:3", "Healthy Meals:4", "Exercise:2"}));
    // The shown day keeps one value per item, so this list must shrink and grow with the group.
    EXPECT_EQ(CoreDataShared::CurrentStay.size(), CoreDataShared::StayItems.size());
    EXPECT_TRUE(CoreDataShared::ValueOf(0, 2)->HasChecked);
    // The values follow the item's ID and not its place: Exercise has moved down a row and still
    // has its check and its rating of 5. The new item starts unchecked, and the removed one has no
    // value left.
    EXPECT_EQ(CoreDataShared::ValueOf(0, 2)->Mark, 5);
    EXPECT_FALSE(CoreDataShared::ValueOf(0, 76)->HasChecked);
    EXPECT_EQ(CoreDataShared::ValueOf(0, 1), nullptr);

    // The page shows the new group and title; the day is not marked edited.
    EXPECT_EQ(window->ccOptionItem[2]->Caption(), "Exercise");
    EXPECT_TRUE(window->ccOptionItem[2]->Checked());
    EXPECT_EQ(window->ccOptionItem[17]->Caption(), "Yoga is a long name that");
    EXPECT_EQ(window->StayTitle->text(), "My Strategies");
    EXPECT_EQ(window->GroupTitleBack[0]->Caption(), "My Strategies");
    EXPECT_EQ(GlobalFunctions::db->Setting->StayTitle, "My Strategies");
    EXPECT_EQ(value("SELECT StayTitle FROM MerSettings"), "My Strategies");
    EXPECT_FALSE(window->IsChange);
}

TEST_F(Window_customTest, ChecksKeepTheDialogOpenAndStoreNothing)
{
    const QString before = stored(1);
    const struct
    {
        const char* name;
        std::function<void(Window_customTest&, Window_custom*)> act;
        QString message;
    } cases[] = {
        {"an empty title", [](Window_customTest&, Window_custom* w) { w->EdfTitle->clear(); },
         "Please input something as the title of this module."},
        {"the same name twice",
         [](Window_customTest&, Window_custom* w) {
             // The captions are set directly in two rows, past the editor and its own check, so it
             // is the save that must find the pair. They differ in case only, which still counts
             // as the same name.
             w->ItemList->topLevelItem(3)->setText(0, "arguing");
             w->ItemList->topLevelItem(8)->setText(0, "ARGUING");
         },
         "There is another item with the same name."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true so that a driver that never ran fails the check below.
        bool closed = true;
        EXPECT_FALSE(customise(1, [&](Window_custom* w) {
            c.act(*this, w);
            save(w);
            // Read before Cancel is clicked, since afterwards the result could no longer show
            // whether the save had accepted the dialog.
            closed = w->result() == QDialog::Accepted;
            QTest::mouseClick(w->CancelButton, Qt::LeftButton);
        }));
        EXPECT_FALSE(closed);
        EXPECT_TRUE(messages().contains(c.message)) << messages().join(" / ").toStdString();
        EXPECT_EQ(stored(1), before);
    }

    // As stored: 26 shown, more than the record page can take.
    exec({"UPDATE RecordItemDefine SET CanBeShowed = 1"});
    // The UPDATE changed the table only; the lists in memory have to be read again before the
    // dialog shows the new flags.
    window->LoadAllRecordItems();
    // The flags just changed, so the earlier text in "before" no longer serves for comparison.
    const QString all = stored(1);
    EXPECT_FALSE(customise(1, [](Window_custom* w) {
        save(w);
        EXPECT_NE(w->result(), QDialog::Accepted);
        QTest::mouseClick(w->CancelButton, Qt::LeftButton);
    }));
    EXPECT_EQ(dialogs.last().message, "Only 24 items can be shown for this module, but you selected 26 items.");
    EXPECT_EQ(stored(1), all);
}

TEST_F(Window_customTest, AFailedStoreLeavesMemoryAndTableAgreeing)
{
    const QStringList inMemory = captions(CoreDataShared::TiggersItems);
    const QString inTable = stored(1);
    // The trigger refuses just the row that gets the name "Renamed", so other writes of the same
    // save can go through before or after it. They must not remain, and neither may the new item.
    exec({"CREATE TRIGGER refuse BEFORE UPDATE ON RecordItemDefine WHEN NEW.Caption = 'Renamed' BEGIN SELECT "
          "RAISE(ABORT, 'disk full'); END"});
    bool closed = true;
    EXPECT_FALSE(customise(1, [&](Window_custom* w) {
        select(w, 0);
        QTest::mouseClick(w->PbnRename, Qt::LeftButton);
        typeInCell(w->ItemList, "Renamed");
        insert(w, "New one");
        save(w);
        closed = w->result() == QDialog::Accepted;
        EXPECT_EQ(dialogs.last().message, "The items could not be saved.");
        // The explanation passes on the database's own error text, here the one raised by the
        // trigger.
        EXPECT_TRUE(dialogs.last().explanation.contains("disk full"));
        QTest::mouseClick(w->CancelButton, Qt::LeftButton);
    }));
    EXPECT_FALSE(closed);
    EXPECT_EQ(captions(CoreDataShared::TiggersItems), inMemory);
    EXPECT_EQ(stored(1), inTable);
}

// A new item takes the ID above every one in use, saved searches included: when whether there are
// saved searches cannot be read, nothing is saved (their IDs are not known), one box says why, and
// the window keeps the new item for another OK.
TEST_F(Window_customTest, ASavedSearchCheckThatFailsSavesNoItem)
{
    // The saved search names ID 75, so an ID chosen without reading it could collide with that
    // search.
    exec({"INSERT INTO templateitem (item_id, item_query_id, item_query_target) VALUES (1, 75, 'StayWell')"});
    const QString file = dbFile();
    const struct
    {
        bool held;
        QString message;
    } cases[] = {{false, "The items were not saved."},
                 {true, "The items were not saved because another program is using your diary."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held ? "held" : "refused");
        const QString before = stored(0);
        // The table definitions are compared too, so a failed save may not leave a changed or
        // added table behind.
        const QStringList schema = rows("SELECT type, name, sql FROM sqlite_master ORDER BY name");
        std::unique_ptr<HeldDiary> other;
        bool open = false;
        EXPECT_FALSE(customise(0, [&](Window_custom* w) {
            insert(w, "Walking");
            // Drops the entry for the dialog itself, so that the one box expected below is the
            // save's.
            dialogs.shown.clear();
            {
                const LockWaits waits;
                // The fault strikes the save's read of the table list. In the "held" case its
                // callback opens a second holder of the diary at that very moment; with the empty
                // function the read is simply refused.
                const ReadFault fault("sqlite_master", "name", 0,
                                      c.held ? std::function<void()>([&] { other = std::make_unique<HeldDiary>(file); })
                                             : std::function<void()>());
                save(w);
                EXPECT_TRUE(fault.happened());
            }
            // The hold has to end before the checks below query the diary. The fault has already
            // ended with the inner block.
            other.reset();
            open = w->isVisible() && w->result() != QDialog::Accepted;
            EXPECT_GE(rowOf(w, "Walking"), 0);
            QTest::mouseClick(w->CancelButton, Qt::LeftButton);
        }));
        EXPECT_TRUE(open);
        ASSERT_EQ(dialogs.shown.size(), 1) << messages().join("\n").toStdString();
        EXPECT_EQ(dialogs.shown.first().message, c.message);
        // The user is told the cause but not shown the SQL statement that failed.
        EXPECT_FALSE(dialogs.shown.first().explanation.contains("SELECT"))
            << dialogs.shown.first().explanation.toStdString();
        EXPECT_EQ(stored(0), before);
        EXPECT_EQ(rows("SELECT type, name, sql FROM sqlite_master ORDER BY name"), schema);
    }
    // Once the diary answers, the new item takes the ID after the saved search's 75.
    EXPECT_TRUE(customise(0, [&](Window_custom* w) {
        insert(w, "Walking");
        save(w);
    }));
    // Nothing was selected, so "Walking" went to the end, as number 19 behind the 18 items of the
    // group.
    EXPECT_TRUE(stored(0).endsWith("Walking:76:19:11")) << stored(0).toStdString();
}

TEST_F(Window_customTest, AnItemWhoseUseCannotBeReadCountsAsUsed)
{
    // With its table under another name, the look for day data fails. The removal must then ask as
    // it does for a used item, because taking the failure for "not used" could lose entries
    // without a question.
    exec({"ALTER TABLE RecordItem RENAME TO Elsewhere"});
    EXPECT_FALSE(customise(2, [&](Window_custom* w) {
        select(w, 0);
        dialogs.add(QStringLiteral("No"));
        QTest::mouseClick(w->TBRemove, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(dialogs.last().title, "Warning");
        // "No" was answered, so all 18 symptoms are still in the list.
        EXPECT_EQ(w->ItemList->topLevelItemCount(), 18);
        QTest::mouseClick(w->CancelButton, Qt::LeftButton);
    }));
}

// Works through the list's own rules in one dialog; the steps build on each other, since later row
// numbers count the rows added before. Cancel at the end must drop all of it.
TEST_F(Window_customTest, EditingInTheList)
{
    EXPECT_FALSE(customise(2, [this](Window_custom* w) {
        // Buttons follow the selection.
        EXPECT_FALSE(w->PbnRename->isEnabled());
        select(w, 0);
        w->ItemList->setFocus();
        QTest::mouseClick(w->ItemList->viewport(), Qt::LeftButton, {},
                          w->ItemList->visualItemRect(w->ItemList->topLevelItem(0)).center());
        // The first row has nothing above it, so it can only move down.
        EXPECT_FALSE(w->PbnUp->isEnabled());
        EXPECT_TRUE(w->PbnDown->isEnabled());
        EXPECT_TRUE(w->TBRemove->isEnabled());
        EXPECT_EQ(w->PbnRateAll->text(), "&Unrate All");

        // A rename to another row's name puts the old name back; an empty new name is asked for.
        QTest::keyClick(w->ItemList, Qt::Key_Return);
        typeInCell(w->ItemList, "anger");
        EXPECT_EQ(w->ItemList->topLevelItem(0)->text(0), "Irritability");
        EXPECT_EQ(dialogs.last().message, "There is another item with the same name.");
        // With nothing selected the new row is added at the end, as row 18 behind rows 0 to 17.
        w->ItemList->clearSelection();
        QTest::mouseClick(w->TBAdd, Qt::LeftButton, {}, QPoint(10, 10));
        typeInCell(w->ItemList, "");
        EXPECT_EQ(dialogs.last().message, "Please input the name of the item.");
        // The edit opens again from a short timer, which a busy machine may run late.
        ASSERT_TRUE(QTest::qWaitFor([w] { return openEditor(w->ItemList) != nullptr; }, 2000));
        typeInCell(w->ItemList, "A name of thirty characters ok");
        // The 30 characters typed are cut to 24, which ends the name inside its last long word.
        EXPECT_EQ(w->ItemList->topLevelItem(18)->text(0), "A name of thirty charact");
        EXPECT_TRUE(w->ItemList->topLevelItem(18)->checkState(0) == Qt::Checked);

        // Rate All and Select All.
        QTest::mouseClick(w->PbnRateAll, Qt::LeftButton);
        // Column 0 holds the "shown" check and column 1 the "rated" check. The button's text names
        // what the next click does, so it turns around once the ratings are gone.
        EXPECT_EQ(w->ItemList->topLevelItem(0)->checkState(1), Qt::Unchecked);
        EXPECT_EQ(w->PbnRateAll->text(), "&Rate All");
        // The 19 rows and these 6 make 25, so row 24 is the first beyond the limit of 24 shown
        // items and starts unchecked.
        for (int r = 0; r < 6; ++r)
            insert(w, QString("Extra %1").arg(r));
        EXPECT_EQ(w->ItemList->topLevelItem(24)->checkState(0), Qt::Unchecked); // over the limit
        // A check set later meets the same limit: it is taken back and the reason is told.
        w->ItemList->topLevelItem(24)->setCheckState(0, Qt::Checked);
        EXPECT_EQ(w->ItemList->topLevelItem(24)->checkState(0), Qt::Unchecked);
        EXPECT_TRUE(dialogs.last().message.startsWith("Only 24 items can be shown on the record panel.\n"));
        QTest::mouseClick(w->CancelButton, Qt::LeftButton);
    }));
    EXPECT_EQ(CoreDataShared::SymptomsItems.size(), 18);
    EXPECT_EQ(value("SELECT count(*) FROM RecordItemDefine WHERE Type = 2"), "18");
}

// The Return that ends an edit of a name belongs to the editor: it never acts on the selected
// row as a Return typed in the list does.
TEST_F(Window_customTest, TheReturnThatEndsANameOnlyEndsThatEdit)
{
    // "Irritability", the first symptom, holds day data: a rename of it asks first.
    const qint32 used = CoreDataShared::SymptomsItems.first()->ID;
    exec({QString("INSERT INTO RecordItem VALUES ('2009-01-01', %1, 0, 1)").arg(used)});
    EXPECT_TRUE(customise(2, [this](Window_custom* w) {
        // Boxes are counted from here, because the list already holds earlier entries.
        const qsizetype shown = dialogs.shown.size();
        select(w, 0);
        // Row 0 is still selected, so the new row becomes row 1. If the Return that ends the name
        // also reached the list, it would start a rename of the used item and bring up its
        // question.
        insert(w, "Restlessness");
        EXPECT_EQ(dialogs.shown.size(), shown); // nothing asked about the selected item
        EXPECT_EQ(openEditor(w->ItemList), nullptr);
        EXPECT_EQ(w->ItemList->topLevelItem(0)->text(0), "Irritability");
        EXPECT_EQ(w->ItemList->topLevelItem(1)->text(0), "Restlessness");

        select(w, 0);
        dialogs.add(QStringLiteral("Yes"));
        QTest::mouseClick(w->PbnRename, Qt::LeftButton);
        typeInCell(w->ItemList, "Irritable");
        // One box for the click on Rename and no second one from the Return that ends the new
        // name.
        EXPECT_EQ(dialogs.shown.size(), shown + 1); // asked once
        EXPECT_EQ(openEditor(w->ItemList), nullptr);
        save(w);
    }));
    EXPECT_TRUE(stored(2).startsWith(QString("Irritable:%1:1:11, Restlessness:").arg(used))) << stored(2).toStdString();
}

TEST_F(Window_customTest, ARowAddedBelowTheShownRowsIsEditedInView)
{
    customise(0, [](Window_custom* w) {
        // Makes sure the list is taller than its view, counting 20 pixels a row; if all rows
        // fitted, the new one would be in view without any scrolling.
        ASSERT_GT(w->ItemList->topLevelItemCount() * 20, w->ItemList->viewport()->height());
        w->ItemList->clearSelection();
        QTest::mouseClick(w->TBAdd, Qt::LeftButton, {}, QPoint(10, 10));
        // The last row is the new one because the selection was cleared before adding.
        QTreeWidgetItem* added = w->ItemList->topLevelItem(w->ItemList->topLevelItemCount() - 1);
        EXPECT_TRUE(w->ItemList->viewport()->rect().contains(w->ItemList->visualItemRect(added)));
        QLineEdit* editor = openEditor(w->ItemList);
        ASSERT_TRUE(editor);
        // The editor is a child of the viewport, so its geometry can be compared with the
        // viewport's rectangle directly.
        EXPECT_TRUE(w->ItemList->viewport()->rect().contains(editor->geometry()));
        QTest::mouseClick(w->CancelButton, Qt::LeftButton);
    });
}

} // namespace
