#include "RecordFixture.h"
#include "WhenMenuShown.h"

#include "controls/ClickableSlider.h"
#include "controls/CoreDateTitleBack.h"
#include "controls/DrawnFocus.h"
#include "controls/GradientButton.h"
#include "controls/ItemSegment.h"
#include "controls/SubToolbar.h"
#include "controls/TextAreaUndoable.h"
#include "record/NotesPlanBox.h"
#include "record/OptionItem.h"
#include "record/RateArrow.h"
#include "record/RowListWidget.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

namespace {

// The main window driven by keys alone, sent where the keyboard sends them: to the focus.
class KeyboardEntryTest : public RecordTest
{
protected:
    void openActive()
    {
        open();
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_TRUE(focus());
        QTest::keyClick(focus(), k, modifiers);
    }
    static void keys(Qt::Key k, int times)
    {
        for (int i = 0; i < times; ++i)
            key(k);
    }
    static void tab(int times = 1) { keys(Qt::Key_Tab, times); }
    static void backtab(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            key(Qt::Key_Backtab, Qt::ShiftModifier);
    }
    // The focus as "widget" or, on a control that draws its parts, "widget:part".
    static QString focusName()
    {
        QWidget* f = focus();
        if (!f)
            return QStringLiteral("<none>");
        QString name = f->objectName();
        if (auto* parts = f->findChild<DrawnFocus*>(QString(), Qt::FindDirectChildrenOnly))
            name += QStringLiteral(":%1").arg(parts->Current());
        return name;
    }
    // Space on the focused rating arrow, then in its menu, which opens on the current rating,
    // `steps` Downs (Ups when negative) and Return; returns the entry the menu opened on.
    QString stepRatingByKeys(int steps)
    {
        QString openedOn = QStringLiteral("<no menu>");
        const auto poll = whenMenuShown([steps, &openedOn](QMenu* menu) {
            openedOn = menu->activeAction() ? menu->activeAction()->text() : QStringLiteral("<none>");
            for (int i = 0; i < std::abs(steps); ++i)
                QTest::keyClick(menu, steps < 0 ? Qt::Key_Up : Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        key(Qt::Key_Space);
        // The offscreen platform, slow enough, may hand its activation to the closed menu's
        // window and leave no window active, where a window manager gives it back to the window.
        if (!QApplication::activeWindow()) {
            QApplication::setActiveWindow(window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return openedOn;
    }
    // What Tab walks on the shown page from the sub-toolbar's first segment, once round.
    QStringList walk(bool forward, int steps)
    {
        QStringList seen;
        for (int i = 0; i < steps; ++i) {
            seen << focusName();
            forward ? tab() : backtab();
        }
        return seen;
    }
};

} // namespace

// A fresh diary: the day is entered and left by keys only, and what was entered is stored.
TEST_F(KeyboardEntryTest, ADayIsEnteredAndLeftByKeysAlone)
{
    Dialogs::setAnswerer(nullptr); // the real rating menus; nothing on this way asks a question
    openActive();
    const Date today;
    const QString todayText = today.SQLDate();

    ASSERT_EQ(focus(), window->EditField1);
    QTest::keyClicks(focus(), "8");
    tab(); // the medication answers: one stop for the group
    ASSERT_EQ(focus(), window->RadioButton1);
    key(Qt::Key_Space);
    EXPECT_TRUE(window->RadioButton1->isChecked());

    tab(3); // the stay well bar's help and Custom..., then the first item's arrow
    OptionItem* first = window->ccOptionItem[0];
    OptionItem* second = window->ccOptionItem[1];
    ASSERT_EQ(focus(), first->ArrowItem);
    EXPECT_EQ(stepRatingByKeys(7), "None");
    EXPECT_EQ(first->Value(), 7);
    EXPECT_TRUE(first->Checked()); // a rating checks its item
    tab(3);
    ASSERT_EQ(focus(), second->CheckItem);
    key(Qt::Key_Space);
    EXPECT_TRUE(second->Checked());

    // Back up the page to the core measures.
    for (int i = 0; i < 100 && focus() && focus() != window->Slider_feel1211; ++i)
        backtab();
    ASSERT_EQ(focus(), window->Slider_feel1211);
    keys(Qt::Key_Right, 7); // from "not entered" in steps of 5
    backtab();
    key(Qt::Key_End);
    backtab();
    keys(Qt::Key_Right, 3);
    backtab();
    ASSERT_EQ(focus(), window->Slider_feel11);
    keys(Qt::Key_Right, 6);

    // The record switch is the sub-toolbar's last segment: Space shows the notes page.
    backtab(2);
    ASSERT_EQ(focusName(), "SubBar:6");
    key(Qt::Key_Space);
    ASSERT_EQ(window->MerPanel->currentIndex(), 5);
    tab();
    ASSERT_EQ(focus(), window->NotesPage().EdfNote);
    QTest::keyClicks(focus(), "Slept well");
    tab(2);
    ASSERT_EQ(focus(), window->NotesPage().ShortPlan->TBAdd);
    key(Qt::Key_Return); // adds a goal and opens its text
    QTest::keyClicks(focus(), "Walk daily");
    key(Qt::Key_Tab); // on to its status
    QTest::keyClicks(focus(), "started");
    key(Qt::Key_Return);

    // The previous day by the sub-toolbar's back arrow: the day is stored and the new one shown.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return focus() == window->NotesPage().ShortPlan->GoalsList; })); // the editor goes
    backtab(2);
    ASSERT_EQ(focusName(), "SubBar:6");
    backtab(6);
    ASSERT_EQ(focusName(), "SubBar:0");
    key(Qt::Key_Return);

    EXPECT_EQ(rows("SELECT DatMerrowin, intFelt, IntThingsWent, IntSleepQuality, IntSleepHours, IntExercise, "
                   "intmedications, TxtNotes, demo FROM Merdate"),
              QStringList({todayText + "|6|3|10|8.0|30|1|Slept well|1"}));
    EXPECT_EQ(rows("SELECT ItemID, ItemValue, IsCheck FROM RecordItem WHERE NoteDate = ? ORDER BY ItemID", {todayText}),
              QStringList({QString("%1|7|1").arg(first->ID), QString("%1|0|1").arg(second->ID)}));
    EXPECT_EQ(rows("SELECT goals_content, goals_status, goals_type, goals_order FROM goals"),
              QStringList({"Walk daily|started|1|0"}));

    Date yesterday = today;
    yesterday.setDay(today.Day() - 1);
    EXPECT_EQ(window->SubBar->FromDateText(), yesterday.LongDate());
    EXPECT_EQ(window->editDate.SQLDate(), yesterday.SQLDate());
    EXPECT_EQ(window->NotesPage().EdfNote->toPlainText(), "");
    EXPECT_EQ(window->Slider_feel11->value(), 0);
    EXPECT_FALSE(first->Checked());
    EXPECT_FALSE(window->IsChange);
}

// Tab walks each record page in reading order and comes round again; Shift+Tab walks it back.
TEST_F(KeyboardEntryTest, TabWalksThePagesInReadingOrderAndShiftTabBack)
{
    openActive();
    const QStringList bar = {"SubBar:0", "SubBar:1", "SubBar:2", "SubBar:3", "SubBar:4", "SubBar:5", "SubBar:6"};
    QStringList core = bar;
    core << "CoreGroupTitle:0"
         << "Slider_feel11"
         << "Slider_feel1111"
         << "Slider_feel111"
         << "Slider_feel1211"
         << "EditField1"
         << "RadioButton1";
    const int barOfGroup[] = {0, 2, 1}; // the bands from the top
    for (int group = 0; group < 3; ++group) {
        core << QString("GroupTitleBack%1:0").arg(barOfGroup[group])
             << QString("GroupTitleBack%1:1").arg(barOfGroup[group]);
        for (int i = group * 24; i < group * 24 + 24; ++i)
            if (window->ccOptionItem[i]->isVisibleTo(window))
                core << "ArrowItem:0"
                     << "CheckItem";
    }
    const QStringList goals = {"GoalsList", "TBAdd:0", "TBRemove:0", "BBnMoveUp", "BBnMoveDown"};
    const QStringList notes = bar + QStringList{"EdfNote"} + goals + goals;

    for (const auto& [page, expected] : {std::pair{0, core}, std::pair{5, notes}}) {
        SCOPED_TRACE(page);
        window->MerPanel->setCurrentIndex(page);
        for (int i = 0; i < 500 && focus() && focusName() != "SubBar:0"; ++i)
            tab();
        ASSERT_EQ(focusName(), "SubBar:0");
        EXPECT_EQ(walk(true, int(expected.size()) + 1), expected + QStringList{"SubBar:0"});
        backtab();
        QStringList back = expected;
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(walk(false, int(expected.size()) + 1), QStringList{"SubBar:0"} + back);
    }
}

// The rating menu opened by keys starts on the current rating, so that N Downs from none choose
// N, and the next opening starts on the rating chosen.
TEST_F(KeyboardEntryTest, TheRatingMenuOpensOnTheCurrentRating)
{
    Dialogs::setAnswerer(nullptr); // the real rating menu
    openActive();
    OptionItem* item = window->ccOptionItem[0];
    tab(4);
    ASSERT_EQ(focus(), item->ArrowItem);
    EXPECT_EQ(stepRatingByKeys(8), "None");
    EXPECT_EQ(item->Value(), 8);
    ASSERT_EQ(focus(), item->ArrowItem);
    EXPECT_EQ(stepRatingByKeys(-3), "8");
    EXPECT_EQ(item->Value(), 5);
}

// The frame of the focused segment stands out on a plain face and on a selected one alike: the
// record switch's Notes before Space shows the notes page and after.
TEST_F(KeyboardEntryTest, TheFocusedSegmentIsFramedOnEveryFace)
{
    openActive();
    const auto sw = window->SubBar->FindItem("RecordSwitchGroup");
    ASSERT_TRUE(sw);
    const QRect notes(sw->Left + sw->SegmentView.at(1)->Left, sw->Top, sw->SegmentView.at(1)->Width, sw->Height);
    // How far the frame's pixels move from the face without the focus: the largest change of
    // a colour's channel, averaged round the segment's edge.
    const auto frameContrast = [&notes](const QImage& plain, const QImage& focused) {
        int sum = 0, count = 0;
        for (int y = notes.top(); y <= notes.bottom(); ++y)
            for (int x = notes.left(); x <= notes.right(); ++x) {
                if (x != notes.left() && x != notes.right() && y != notes.top() && y != notes.bottom())
                    continue;
                const QColor a = plain.pixelColor(x, y), b = focused.pixelColor(x, y);
                sum += std::max(
                    {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
                ++count;
            }
        return sum / count;
    };
    const auto bar = [this] { return window->SubBar->grab().toImage().convertToFormat(QImage::Format_RGB32); };

    const QImage plain = bar();
    for (int i = 0; i < 40 && focusName() != "SubBar:6"; ++i)
        backtab();
    ASSERT_EQ(focusName(), "SubBar:6");
    EXPECT_GE(frameContrast(plain, bar()), 64);

    key(Qt::Key_Space);
    ASSERT_EQ(window->MerPanel->currentIndex(), 5);
    ASSERT_EQ(focusName(), "SubBar:6");
    ASSERT_TRUE(window->SubBar->FindItem("RecordSwitchGroup")->SegmentView.at(1)->Selected);
    const QImage selectedFocused = bar();
    tab();
    ASSERT_EQ(focus(), window->NotesPage().EdfNote);
    EXPECT_GE(frameContrast(bar(), selectedFocused), 64);
}

// A drawn control shows its focus only while it has it; a click acts as before and gives none.
TEST_F(KeyboardEntryTest, DrawnControlsFrameTheirFocusAndClicksTakeNone)
{
    openActive();
    RateArrow* arrow = window->ccOptionItem[0]->ArrowItem;
    const QImage plain = arrow->grab().toImage();
    const QImage barPlain = window->SubBar->grab().toImage();
    tab(4);
    ASSERT_EQ(focus(), arrow);
    EXPECT_NE(arrow->grab().toImage(), plain);
    backtab(16);
    ASSERT_EQ(focusName(), "SubBar:0");
    EXPECT_NE(window->SubBar->grab().toImage(), barPlain);
    EXPECT_EQ(arrow->grab().toImage(), plain);

    dialogs.add(4);
    QTest::mouseClick(arrow, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window->ccOptionItem[0]->Value(), 4);
    EXPECT_EQ(focusName(), "SubBar:0");
}
