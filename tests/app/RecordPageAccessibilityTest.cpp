/*
 * Checks what Qt's accessibility layer reports for the record page's controls. Each test calls the
 * fixture's open() first, then queries the QAccessibleInterface of live widgets and compares
 * names, roles and values with what the page shows. One test covers the questions and their
 * scales; the other finds an item's rating arrow and drives it through its accessible action.
 */
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "MainWindowFixture.h"
#include "controls/ClickableSlider.h"
#include "record/OptionItem.h"
#include "record/RateArrow.h"

namespace {

// A missing interface gives a marker string rather than a null dereference, so the comparison
// fails with a readable text.
QString nameOf(QObject* o)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("(no interface)");
}

} // namespace

using RecordPageAccessibilityTest = MainWindowFixture;

TEST_F(RecordPageAccessibilityTest, QuestionsNameTheirControlsAndTheScalesReadAsTheirMarks)
{
    open();
    // Pairs each control with its index in SttRecordTitle; the order can't be told from the
    // control names, as Slider_feel111 goes with title 3.
    const struct
    {
        QWidget* control;
        int title;
    } questions[] = {{window->Slider_feel11, 0},
                     {window->Slider_feel1111, 1},
                     {window->Slider_feel1211, 2},
                     {window->Slider_feel111, 3},
                     {window->EditField1, 4}};
    for (const auto& q : questions)
        EXPECT_EQ(nameOf(q.control), window->SttRecordTitle[q.title]->text()) << q.title;
    // A renamed question renames its control.
    window->SttRecordTitle[0]->setText("How Is Your Mood?");
    EXPECT_EQ(nameOf(window->Slider_feel11), "How Is Your Mood?");

    for (QWidget* scale : window->SliderTitle) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(scale);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), QAccessible::StaticText);
        EXPECT_EQ(iface->text(QAccessible::Name), "1 2 3 4 5 6 7 8 9 10");
    }
    QAccessibleInterface* exercise = QAccessible::queryAccessibleInterface(window->ExerciseSliderTitle);
    EXPECT_EQ(exercise->role(), QAccessible::StaticText);
    EXPECT_EQ(exercise->text(QAccessible::Name), "0 10 20 30 40 50 60+");
}

TEST_F(RecordPageAccessibilityTest, RatingArrowIsAMenuButtonNamedByItsItemWithTheRatingAsValue)
{
    open();
    OptionItem* row = nullptr;
    // There is no break, so with duplicate captions the last match is used; no match leaves row
    // null for the assertion below.
    for (OptionItem* item : window->findChildren<OptionItem*>())
        if (item->Caption() == "Adequate sleep")
            row = item;
    ASSERT_TRUE(row);
    QAccessibleInterface* arrow = QAccessible::queryAccessibleInterface(row->ArrowItem);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->role(), QAccessible::ButtonMenu);
    EXPECT_EQ(arrow->text(QAccessible::Name), "Rating of Adequate sleep");
    EXPECT_EQ(arrow->text(QAccessible::Value), "None");
    ASSERT_TRUE(arrow->actionInterface());
    EXPECT_TRUE(arrow->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));

    // Opening its menu and choosing works as with the mouse: the item is checked and rated.
    dialogs.add(QStringLiteral("7"));
    // The checks below follow directly, so the queued "7" must be chosen and applied before
    // doAction returns.
    arrow->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(dialogs.last().kind, "popup-menu");
    // The same interface pointer gave "None" earlier, so the value has to be read live.
    EXPECT_EQ(arrow->text(QAccessible::Value), "7");
    EXPECT_TRUE(row->CheckItem->isChecked());
    EXPECT_TRUE(window->IsChange);
}
