/*
 * Drives one item row of the record page by clicks and setters, then checks three things against
 * each other: what the row shows, the day's entry in CoreDataShared and the window's IsChange
 * flag. The fixture opens the window and finds the row. A rating menu's answer must be queued
 * before the click that opens it.
 */
#include "RecordFixture.h"

#include "record/OptionItem.h"
#include "record/RateArrow.h"

#include <QCheckBox>

namespace {

// The item rows of the record page on a shown day: the row of "Exercise" (stay well, ID 2).
class OptionItemTest : public RecordTest
{
public:
    void SetUp() override
    {
        RecordTest::SetUp();
        open();
        window->show();
        for (OptionItem* r : window->ccOptionItem)
            if (r->Caption() == "Exercise")
                item = r;
        ASSERT_TRUE(item);
    }
    // Opens the rating menu; the answer picks an entry (an index or a text), none dismisses it.
    void pickRating(const QVariant& answer)
    {
        // An invalid QVariant queues nothing, and that is how the menu comes to be dismissed.
        if (answer.isValid())
            dialogs.add(answer);
        QTest::mouseClick(item->ArrowItem, Qt::LeftButton, {}, QPoint(5, 5));
    }
    const RecordDataItem& value() const { return *CoreDataShared::ValueOf(0, 2); }

    OptionItem* item = nullptr;
};

TEST_F(OptionItemTest, ARowWritesWhatItShowsIntoTheDaysValue)
{
    // A number picks by position: "None" is entry 0, so 3 picks "3" and 7 picks "7".
    const struct
    {
        const char* name;
        bool checkedBefore;
        int ratingBefore;
        std::function<void(OptionItemTest&)> act;
        bool checked;
        int rating;
        bool edited;
    } cases[] = {
        {"a rating checks the row", false, 0, [](OptionItemTest& t) { t.pickRating(3); }, true, 3, true},
        {"None keeps the check", true, 7, [](OptionItemTest& t) { t.pickRating(QStringLiteral("None")); }, true, 0,
         true},
        {"the same rating again", true, 7, [](OptionItemTest& t) { t.pickRating(7); }, true, 7, true},
        {"unchecking removes the rating", true, 7,
         [](OptionItemTest& t) { QTest::mouseClick(t.item->CheckItem, Qt::LeftButton, {}, QPoint(6, 8)); }, false, 0,
         true},
        {"checking keeps no rating", false, 0,
         [](OptionItemTest& t) { QTest::mouseClick(t.item->CheckItem, Qt::LeftButton, {}, QPoint(6, 8)); }, true, 0,
         true},
        {"a dismissed menu changes nothing", true, 5, [](OptionItemTest& t) { t.pickRating(QVariant()); }, true, 5,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The start state is put in with NotUpdate on and the day's value is written directly, so
        // what is compared later comes from the action alone. The check goes in before the rating
        // because unchecking sets the rating to 0.
        item->NotUpdate = true;
        item->setChecked(c.checkedBefore);
        item->setValue(c.ratingBefore);
        item->NotUpdate = false;
        *CoreDataShared::ValueOf(0, 2) = RecordDataItem{c.checkedBefore, 2, c.ratingBefore, QString()};
        window->IsChange = false;
        c.act(*this);
        EXPECT_EQ(item->Checked(), c.checked);
        EXPECT_EQ(item->Value(), c.rating);
        EXPECT_EQ(value().HasChecked, c.checked);
        EXPECT_EQ(value().Mark, c.rating);
        EXPECT_EQ(window->IsChange, c.edited);
        EXPECT_EQ(item->ArrowItem->Orientation(), 0);
        EXPECT_EQ(item->ArrowItem->size(), QSize(14, 10));
    }
    // These look at the menu of the last case, which started from 5; a case added after it would
    // change them.
    EXPECT_EQ(dialogs.last().buttons, (QStringList{"None", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(dialogs.last().message, "5"); // the menu marks the rating shown
}

TEST_F(OptionItemTest, ValuesSetByTheProgramWriteNothing)
{
    item->setValue(6);
    // 11 and -1 are refused, so the 6 stays.
    item->setValue(11);
    item->setValue(-1);
    EXPECT_EQ(item->Value(), 6);
    item->NotUpdate = true;
    item->setChecked(true);
    // Unchecking clears the 6 even while NotUpdate is on.
    item->setChecked(false);
    EXPECT_EQ(item->Value(), 0);
    EXPECT_FALSE(window->IsChange);
    EXPECT_FALSE(value().HasChecked);

    // A row whose item its group does not know changes on screen and marks the day only.
    item->NotUpdate = false;
    // value() still looks up item 2, whose entry must stay untouched.
    item->ID = 12345;
    pickRating(4);
    EXPECT_TRUE(item->Checked());
    EXPECT_TRUE(window->IsChange);
    EXPECT_FALSE(value().HasChecked);
    EXPECT_EQ(value().Mark, 0);
}

} // namespace
