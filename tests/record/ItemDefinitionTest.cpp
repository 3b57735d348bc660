/*
 * Writes item definitions and day values through InsertTo and reads the rows back with plain SQL.
 * A dropped table then shows that a failed insert is answered with false and reported in a dialog
 * naming its location.
 */
#include "RecordFixture.h"

#include "record/ItemDefinition.h"
#include "record/RecordDataItem.h"

namespace {

using ItemDefinitionTest = RecordTest;

TEST_F(ItemDefinitionTest, InsertToWritesTheGroupWordOfEachGroup)
{
    SqlDatabase db(dbFile());
    ItemDefinition item;
    // The apostrophe and the semicolon must come back as plain text in the caption.
    item.Caption = "Walk's end; DROP TABLE x";
    item.ID = 100;
    item.Number = 3;
    item.CanBeShowed = false;
    for (int type : {0, 1, 2}) {
        item.Type = type;
        // A separate ID for each type lets the query pick out just these three rows, in type
        // order.
        item.ID = 100 + type;
        EXPECT_TRUE(item.InsertTo(&db, false));
    }
    db.Close();
    EXPECT_EQ(rows("SELECT ID, Caption, UIType, Type, CanBeShowed, CanBeMarked, Number FROM RecordItemDefine WHERE "
                   "ID >= 100 ORDER BY ID"),
              (QStringList{"100|Walk's end; DROP TABLE x|Stay|0|0|1|3", "101|Walk's end; DROP TABLE x|Trigger|1|0|1|3",
                           "102|Walk's end; DROP TABLE x|Symptom|2|0|1|3"}));
}

TEST_F(ItemDefinitionTest, ADayValueThatCannotBeInsertedIsReported)
{
    SqlDatabase db(dbFile());
    RecordDataItem value;
    value.NoteDate = "2009-01-01";
    value.ID = 3;
    value.Mark = 4;
    value.HasChecked = true;
    EXPECT_TRUE(value.InsertTo(&db, true));
    // The local variable value hides the fixture's method of that name, hence this->.
    EXPECT_EQ(this->value("SELECT NoteDate || '|' || ItemID || '|' || ItemValue || '|' || IsCheck FROM RecordItem"),
              "2009-01-01|3|4|1");
    exec({"DROP TABLE RecordItem"});
    dialogs.add(QStringLiteral("Continue"));
    EXPECT_FALSE(value.InsertTo(&db, true));
    EXPECT_TRUE(dialogs.last().explanation.contains("Location: RecordDataItem.InsertTo"));
}

} // namespace
