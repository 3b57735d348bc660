/*
 * Checks one criterion row of the query box: what each field offers, how typed hours are cleaned
 * up, and how a row is filled from a QueryData and read back. The fixture fills a diary, opens a
 * box and hands each test the box's first row. Tests drive the row through its own pop-ups, edit
 * and arrows, or through SetValue. GetValue then gives the row's criterion, or null while the row
 * is incomplete, so the tests of the data path end there.
 */
#include "IsolateFixture.h"
#include "ScopedLocale.h"

#include "database/MerSettings.h"
#include "isolate/QueryBox.h"
#include "isolate/QueryItem.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QToolButton>

namespace {

// Keeps the order of the list, so comparing the result checks the order of the entries as well as
// their wording.
QStringList texts(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Ten entries with lead put before the number: ratings("Rated ") gives "Rated 1" to "Rated 10",
// ratings("") gives the bare numbers.
QStringList ratings(const QString& lead)
{
    QStringList out;
    for (int n = 1; n <= 10; ++n)
        out << lead + QString::number(n);
    return out;
}

} // namespace

class QueryItemTest : public IsolateTest
{
protected:
    void SetUp() override
    {
        IsolateTest::SetUp();
        // The rows take titles and items from the diary, so it is filled before the box is made.
        buildDiary();
        box = std::make_unique<QueryBox>();
        // The width must agree with the 928 in dx below, or the expected positions no longer fit.
        box->resize(928, 120);
        box->Event_Open();
        box->show();
        row = box->QueryItems.at(0);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the box goes while what the base fixture set up is still there.
        box.reset();
        IsolateTest::TearDown();
    }

    // Chooses a field by its key, as a pick in the pop-up would.
    void field(QueryItem* r, const QString& key)
    {
        // An unknown key gives -1. The assertion then leaves only this helper, not the test, which
        // goes on with the old field and a recorded failure.
        const int i = r->PpmField->findData(key);
        ASSERT_GE(i, 0) << key.toStdString();
        r->PpmField->setCurrentIndex(i);
    }
    static void choose(QComboBox* box, const QString& text)
    {
        // findText compares the whole text and its case by default, so "Checked" does not find
        // "Not Checked".
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }

    std::unique_ptr<QueryBox> box;
    QueryItem* row = nullptr;
    // How far the box's width moves the controls anchored to the right.
    const int dx = 928 - QueryItem::DesignWidth;
};

TEST_F(QueryItemTest, NewRowsShowTheirControlsAndTheFieldList)
{
    EXPECT_EQ(texts(row->PpmField),
              QStringList({"Rate Your Mood Today", "Rate How Well You Coped Today", "How Long Did You Exercise Today?",
                           "Rate the Quality of Your Sleep", "How Many Hours Did You Sleep?",
                           "Did You Take Your Medications?", "Stay Well Strategies", "Triggers", "Symptoms",
                           "No. of Stay Well Strategies", "No. of Triggers", "No. of Symptoms", "Notes"}));
    // The keys are kept as item data beside the titles. field() searches the keys, so a changed
    // title does not disturb it.
    QStringList tags;
    for (int i = 0; i < row->PpmField->count(); ++i)
        tags << row->PpmField->itemData(i).toString();
    EXPECT_EQ(tags, QStringList({"MOOD", "COPED", "EXERCISE", "SLEEP_QU", "SLEEP_HOURS", "MED_TAKEN", "STAYWELL",
                                 "TRIGGER", "SYMPTOM", "NUM_STAYWELL", "NUM_TRIGGER", "NUM_SYMPTOM", "NOTES"}));
    // A new row stands on the first field, MOOD, so the operators and the values 1 to 10 below are
    // those of MOOD.
    EXPECT_EQ(row->PpmField->currentIndex(), 0);
    EXPECT_EQ(texts(row->PpmOperation), QStringList({"Less Than", "Greater Than", "Is", "Is Not"}));
    EXPECT_EQ(texts(row->PpmValue), QStringList({""}) + ratings(""));
    EXPECT_EQ(row->PpmValue->currentIndex(), 0);

    for (QWidget* w : std::initializer_list<QWidget*>{row->PpmField, row->PpmOperation, row->PpmValue,
                                                      row->RemoveButton, row->AddButton, row->DisclosureButton})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    // isVisibleTo asks only about hiding up to the row, so a false result is not caused by
    // something hidden further up.
    for (QWidget* w : std::initializer_list<QWidget*>{row->PpmItem, row->EdfValue, row->UpDown, row->SttTitle})
        EXPECT_FALSE(w->isVisibleTo(row)) << w->objectName().toStdString();
    // Extra width moves the buttons to the right by dx, while the field pop-up keeps its left edge
    // at 3 and grows by dx.
    EXPECT_EQ(row->RemoveButton->geometry(), QRect(658 + dx, 3, 20, 20));
    EXPECT_EQ(row->AddButton->geometry(), QRect(686 + dx, 3, 20, 20));
    EXPECT_EQ(row->PpmField->geometry(), QRect(3, 5, 305 + dx, 20));

    // A day-before row: no buttons, its pop-ups 98 pixels further right, the value pop-up
    // ending where the main row's triangle ends.
    const QueryItem* before = box->QueryItems.at(1);
    EXPECT_FALSE(before->AddButton->isVisibleTo(before));
    EXPECT_FALSE(before->DisclosureButton->isVisibleTo(before));
    EXPECT_EQ(before->PpmField->x(), row->PpmField->x() + 98);
    EXPECT_EQ(before->PpmValue->geometry().right(), row->DisclosureButton->geometry().right());
    EXPECT_TRUE(before->SttTitle->isVisibleTo(before));
    EXPECT_EQ(before->SttTitle->text(), "");
}

TEST_F(QueryItemTest, FieldsOfferTheirOperatorsItemsAndValues)
{
    const struct
    {
        const char* key;
        QStringList operators;
        QStringList values; // after the empty first entry; empty for the text fields
        QStringList items;
    } cases[] = {
        {"EXERCISE",
         {"Less Than", "Greater Than", "Is", "Is Not"},
         {"0", "5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55", "60+"},
         {}},
        {"MED_TAKEN", {"Is", "Is Not"}, {"Yes", "No", "N/A"}, {}},
        {"NUM_TRIGGER", {"Less Than", "Greater Than", "Is", "Is Not"}, {"0", "1", "2", "3"}, {}},
        {"STAYWELL", {"Less Than", "Greater Than", "Is", "Is Not"}, ratings("Rated "), {"Walk", "Friend's call"}},
        {"SLEEP_HOURS", {"Less Than", "Greater Than", "Is", "Is Not"}, {}, {}},
        {"NOTES", {"Contains"}, {}, {}},
    };
    // The cases run on one row in turn, so each also checks that the controls of the field before
    // are gone: SLEEP_HOURS must hide the item pop-up that STAYWELL showed.
    for (const auto& c : cases) {
        field(row, c.key);
        EXPECT_EQ(texts(row->PpmOperation), c.operators) << c.key;
        EXPECT_EQ(row->PpmOperation->currentIndex(), 0) << c.key;
        const bool typed = c.values.isEmpty();
        EXPECT_EQ(row->PpmValue->isVisibleTo(row), !typed) << c.key;
        EXPECT_EQ(row->EdfValue->isVisibleTo(row), typed) << c.key;
        EXPECT_EQ(row->UpDown->isVisibleTo(row), QLatin1String(c.key) == "SLEEP_HOURS") << c.key;
        if (!typed) {
            EXPECT_EQ(texts(row->PpmValue), QStringList({""}) + c.values) << c.key;
            EXPECT_EQ(row->PpmValue->currentIndex(), 0) << c.key;
        }
        EXPECT_EQ(row->PpmItem->isVisibleTo(row), !c.items.isEmpty()) << c.key;
        if (!c.items.isEmpty()) {
            EXPECT_EQ(texts(row->PpmItem), c.items) << c.key;
            // The item pop-up takes its room from the field pop-up: 165 for itself and 10 for a
            // second gap. The field is then 188 narrower than the operator's x, and 13 without
            // items, where 3 is its left edge and 10 the one gap.
            EXPECT_EQ(row->PpmField->width(), row->PpmOperation->x() - 10 - 3 - 165 - 10);
        } else {
            EXPECT_EQ(row->PpmField->width(), row->PpmOperation->x() - 10 - 3);
        }
    }
    // The hours field with its arrows takes the place of the value pop-up.
    field(row, "SLEEP_HOURS");
    EXPECT_EQ(row->EdfValue->x(), row->PpmValue->x());
    EXPECT_EQ(row->EdfValue->width() + row->UpDown->width(), row->PpmValue->width());

    // A group without shown items gives an empty item pop-up, and such a row is not complete.
    exec({"UPDATE RecordItemDefine SET CanBeShowed = 'False' WHERE Type = 2"});
    // The item pop-up is set up for another group first, so the zero below belongs to SYMPTOM.
    field(row, "STAYWELL");
    field(row, "SYMPTOM");
    EXPECT_EQ(row->PpmItem->count(), 0);
    // With a value chosen, the missing item is the one thing that can make GetValue return null.
    choose(row->PpmValue, "Rated 3");
    EXPECT_EQ(row->GetValue(), nullptr);
    // The counts offered follow the items shown: with none left, 0 is the only number after the
    // empty entry.
    field(row, "NUM_SYMPTOM");
    EXPECT_EQ(texts(row->PpmValue), QStringList({"", "0"}));
}

TEST_F(QueryItemTest, ChoosingTheShownFieldAgainKeepsTheRow)
{
    field(row, "MOOD");
    choose(row->PpmOperation, "Greater Than");
    choose(row->PpmValue, "7");
    // Qt sends no currentIndexChanged for an index that is already current. If the row filled its
    // lists anew here, it would fall back to the first operator and the empty value.
    field(row, "MOOD");
    EXPECT_EQ(row->PpmOperation->currentText(), "Greater Than");
    EXPECT_EQ(row->PpmValue->currentText(), "7");
}

TEST_F(QueryItemTest, ItemOperatorsSwapTheValueListAndKeepTheValue)
{
    field(row, "STAYWELL");
    // Is and Is Not add the three states that have no rank. Less Than and Greater Than offer the
    // ratings alone.
    choose(row->PpmOperation, "Is");
    EXPECT_EQ(texts(row->PpmValue),
              QStringList({"", "Checked", "Not Checked"}) + ratings("Rated ") + QStringList({"Not Rated"}));
    choose(row->PpmValue, "Rated 5");
    choose(row->PpmOperation, "Greater Than");
    // The value is kept by its text, not its index: "Rated 5" stands at 7 in the long list and at
    // 5 in the short one.
    EXPECT_EQ(row->PpmValue->currentText(), "Rated 5");
    // The empty entry and ten ratings.
    EXPECT_EQ(row->PpmValue->count(), 11);

    choose(row->PpmOperation, "Is Not");
    choose(row->PpmValue, "Checked");
    // The short list has no "Checked", so the value falls back to the empty entry instead of to
    // some rating.
    choose(row->PpmOperation, "Less Than");
    EXPECT_EQ(row->PpmValue->currentIndex(), 0);
}

TEST_F(QueryItemTest, SleepHoursTakeNumbersUpTo24AndTheArrowsWrap)
{
    field(row, "SLEEP_HOURS");
    QLineEdit* edit = row->EdfValue;
    // The 5 would make 25, so the text is set to the limit of 24.
    QTest::keyClicks(edit, "25");
    EXPECT_EQ(edit->text(), "24");
    edit->clear();
    // The letter and the space are dropped as they are typed; the rest makes up the number.
    QTest::keyClicks(edit, "7a .5");
    EXPECT_EQ(edit->text(), "7.5");
    // A number ending in its point must stand, or the user could not go on to type the next
    // decimal.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "7.");

    // setText emits textChanged but not textEdited, so the tidying has to work for text set by
    // code too.
    for (const char* text : {"0.", "00", "."}) {
        edit->setText(text);
        EXPECT_EQ(edit->text(), "0") << text;
    }

    QToolButton* up = row->UpDown->findChild<QToolButton*>("Up");
    QToolButton* down = row->UpDown->findChild<QToolButton*>("Down");
    // Steps are half an hour and 24 counts as 0: up from 24 gives 0.5, down from 0 gives 23.5. An
    // empty field steps as if it held 0.
    const struct
    {
        const char* from;
        QToolButton* arrow;
        const char* to;
    } steps[] = {{"24", up, "0.5"}, {"0", down, "23.5"}, {"", up, "0.5"}, {"", down, "23.5"}, {"7", up, "7.5"}};
    for (const auto& s : steps) {
        edit->setText(s.from);
        QTest::mouseClick(s.arrow, Qt::LeftButton);
        EXPECT_EQ(edit->text(), s.to) << s.from;
    }
}

TEST_F(QueryItemTest, SleepHoursReadAsWrittenInTheUsersLocale)
{
    // Locales with a decimal comma, and with digits of their own.
    for (const char* name : {"de_DE", "ar_EG", "fa_IR", "mr_IN", "bn_BD", "ne_NP"}) {
        SCOPED_TRACE(name);
        // Made anew in each pass, so every locale applies to one pass only.
        const ScopedLocale locale{QLocale(QString::fromLatin1(name))};
        field(row, "SLEEP_HOURS");
        row->EdfValue->setText("7");
        QTest::mouseClick(row->UpDown->findChild<QToolButton*>("Up"), Qt::LeftButton);
        EXPECT_EQ(row->EdfValue->text(), QLocale().toString(7.5));
        auto value = row->GetValue();
        ASSERT_TRUE(value);
        EXPECT_DOUBLE_EQ(value->Value.toDouble(), 7.5);
        // A decimal point must be understood under each locale as well. In German it is the
        // grouping sign, and 6.5 must not turn into 65.
        row->EdfValue->setText("6.5");
        EXPECT_DOUBLE_EQ(row->GetValue()->Value.toDouble(), 6.5);
    }
}

TEST_F(QueryItemTest, RowsReadAndWriteCriteria)
{
    QueryData walk = criterion("STAYWELL", Is, Checked, "Walk");
    walk.ID = 4;
    const struct
    {
        QueryData record;
        qint32 kind;
        const char* shown;     // the value control's text after SetValue
        const char* targetSub; // as GetValue reads it back
        QVariant value;
    } cases[] = {
        {criterion("MOOD", Greater, 7), 0, "7", "", 7},
        {criterion("EXERCISE", Is, 60), 0, "60+", "", 60},
        {criterion("MED_TAKEN", IsNot, 2), 1, "N/A", "", 2},
        {walk, 2, "Checked", "1", Checked},
        {criterion("TRIGGER", Less, 3, "6"), 0, "Rated 3", "6", 3}, // an item given by its id
        {criterion("SLEEP_HOURS", Is, 8.0), 0, "8", "", 8.0},
        {criterion("SLEEP_HOURS", Less, 6.5), 0, "6.5", "", 6.5},
        {criterion("NOTES", Contains, "  two spaces"), 0, "  two spaces", "", "  two spaces"},
    };
    for (const auto& c : cases) {
        // The first record is a decoy: index 1 must pick the second one. The row is reused, so
        // nothing of the case before may remain.
        row->SetValue({criterion("MOOD", Is, 1), c.record}, 1, c.kind);
        EXPECT_EQ(row->Type, c.kind);
        const bool typed = row->EdfValue->isVisibleTo(row);
        EXPECT_EQ(typed ? row->EdfValue->text() : row->PpmValue->currentText(), c.shown)
            << c.record.Target.toStdString();
        const auto read = row->GetValue();
        ASSERT_TRUE(read) << c.record.Target.toStdString();
        EXPECT_EQ(read->Target, c.record.Target);
        EXPECT_EQ(read->Criteria, c.record.Criteria);
        EXPECT_EQ(read->ID, c.record.ID);
        EXPECT_EQ(read->IsSub, c.kind != 0);
        // An item is read back by its id however it was given: "Walk" returns as "1", while the
        // trigger given as "6" stays "6". Fields without items give an empty text.
        EXPECT_EQ(read->TargetSub, c.targetSub) << c.record.Target.toStdString();
        // The value compared is the one behind the shown text: "60+" reads as 60 and "N/A" as 2.
        EXPECT_EQ(read->Value, c.value) << c.record.Target.toStdString();
    }
    row->Type = 0;

    // An item that no longer exists leaves the group's first item; a value the list does not
    // offer leaves the row incomplete.
    field(row, "MOOD");
    row->SetValue({criterion("STAYWELL", Is, Checked, "Gone")}, 0, 0);
    EXPECT_EQ(row->PpmItem->currentText(), "Walk");
    // MOOD offers 1 to 10, so 12 finds no entry.
    row->SetValue({criterion("MOOD", Is, 12)}, 0, 0);
    EXPECT_EQ(row->GetValue(), nullptr);
    // Empty text fields and the empty value entry read as incomplete.
    field(row, "NOTES");
    EXPECT_EQ(row->GetValue(), nullptr);
}

TEST_F(QueryItemTest, ResetBringsBackANewRowWithTheCurrentTitles)
{
    field(row, "STAYWELL");
    choose(row->PpmValue, "Rated 2");
    // Changed after the row was built, so only a list filled anew by Reset can show it.
    GlobalFunctions::db->Setting->TriggerTitle = "Pressures";
    row->Removed = true;
    row->Reset();
    EXPECT_EQ(row->PpmField->count(), 13);
    EXPECT_EQ(row->PpmField->currentIndex(), 0);
    // Both the group's title and its count field are made from the one setting.
    EXPECT_EQ(row->PpmField->itemText(7), "Pressures");
    EXPECT_EQ(row->PpmField->itemText(10), "No. of Pressures");
    EXPECT_EQ(texts(row->PpmOperation), QStringList({"Less Than", "Greater Than", "Is", "Is Not"}));
    EXPECT_EQ(row->PpmValue->currentIndex(), 0);
    EXPECT_FALSE(row->PpmItem->isVisibleTo(row));
    // The unused item pop-up is also moved to y 1000, far below the box, which is 120 high.
    EXPECT_EQ(row->PpmItem->y(), 1000);
    EXPECT_FALSE(row->Removed);
    EXPECT_FALSE(row->Extented);
    EXPECT_FALSE(row->DisclosureButton->isChecked());
}
