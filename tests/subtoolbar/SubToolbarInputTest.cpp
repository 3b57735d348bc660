/*
 * Checks how the bar turns presses, drags, releases and keys into events. Most tests call the
 * bar's Event_MouseDown and Event_MouseUp directly: the press finds the item and segment and
 * stores the release area, and the release raises the event if it falls inside that area.
 * Drop-downs open a menu instead, answered from the queue in dialogs or, in the last tests, driven
 * as a real pop-up. Items exist only after a page is set, and setting a page may log a template
 * list request, so tests set the page first and then clear the log.
 */
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "ShownText.h"
#include "SubToolbarFixture.h"
#include "WhenMenuShown.h"

#include <functional>
#include <memory>


TEST_F(SubToolbarTest, PressOnTheFromGroupHitTest)
{
    bar->setMode(0);
    struct Case
    {
        int x, y;
        bool taken;
        int segment; // -1: none
    };
    // The points stand in pairs on either side of each border. The group takes 11 < x < 250 and 5
    // < y < 27; inside it segment 1 begins at x 37 and segment 2 at x 227, so 36 still belongs to
    // segment 0 and 37 to segment 1.
    const QList<Case> cases = {
        {100, 5, false, -1}, {100, 27, false, -1}, {100, 6, true, 1},  {100, 26, true, 1},
        {11, 15, false, -1}, {12, 15, true, 0},    {36, 15, true, 0},  {37, 15, true, 1},
        {226, 15, true, 1},  {227, 15, true, 2},   {249, 15, true, 2}, {250, 15, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("x %1 y %2").arg(c.x).arg(c.y).toStdString());
        const bool taken = bar->Event_MouseDown(c.x, c.y);
        EXPECT_EQ(taken, c.taken);
        if (taken) {
            EXPECT_EQ(SubToolbarTestAccess::ItemPressed(*bar), 0);
            EXPECT_EQ(SubToolbarTestAccess::SegmentPressed(*bar), c.segment);
            EXPECT_TRUE(bar->Item[0]->SegmentView[c.segment]->Pressed);
            // A release far outside clears the pressed state without a click, which keeps the log
            // empty for the check after the loop.
            bar->Event_MouseUp(-100, -100);
            EXPECT_FALSE(bar->Item[0]->SegmentView[c.segment]->Pressed);
        }
    }
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(SubToolbarTest, PressOnItemButNoSegmentKeepsItsTopAndBottom)
{
    bar->setMode(0);
    // Pressing another item first makes sure that the 0 found below is set by the second press and
    // not left from the start.
    bar->Event_MouseDown(300, 15); // FromToday, index 1
    // x 11 is the left border: the item is found, but no segment, so the press is refused although
    // the item and its vertical limits are stored.
    ASSERT_FALSE(bar->Event_MouseDown(11, 10));
    EXPECT_EQ(SubToolbarTestAccess::ItemPressed(*bar), 0);
    EXPECT_EQ(SubToolbarTestAccess::SegRect(*bar).top, 5);
    EXPECT_EQ(SubToolbarTestAccess::SegRect(*bar).bottom, 27);
}

TEST_F(SubToolbarTest, EmptyBarTakesNoPress)
{
    // No page has been set and the bar was never opened, so there are no items to search.
    EXPECT_TRUE(bar->Item.isEmpty());
    EXPECT_FALSE(bar->Event_MouseDown(20, 15));
}

TEST_F(SubToolbarTest, ClicksRaiseTheirEvents)
{
    struct Case
    {
        int mode;
        QString item;
        int segment;
        QString event;
    };
    const QList<Case> cases = {
        {0, "FromItemsGroup", 0, "FromGoBack"},   {0, "FromItemsGroup", 1, "FromSelectDate"},
        {0, "FromItemsGroup", 2, "FromGoNext"},   {0, "FromToday", 0, "FromSelectDate"},
        {0, "FromToday", 1, "FromGoToday"},       {2, "ToToday", 0, "ToGoToday"},
        {2, "ToToday", 1, "ToSelectDate"},        {2, "ToItemsGroup", 0, "ToGoBack"},
        {2, "ToItemsGroup", 1, "ToSelectDate"},   {2, "ToItemsGroup", 2, "ToGoNext"},
        {2, "HelpIcon", 0, "ShowHelp(4)"},        {4, "HelpIcon", 0, "ShowHelp(5)"},
        {3, "HelpIcon", 0, "ShowHelp(6)"},        {3, "QueryButton", 0, "SearchRecord"},
        {3, "ResetButton", 0, "ResetQueryList"},  {3, "SaveButton", 0, "ShowTemplateSave"},
        {0, "RecordSwitchGroup", 1, "GoToNotes"}, {5, "RecordSwitchGroup", 0, "GoToCoreData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.item + " " + QString::number(c.segment)).toStdString());
        // Setting the page for each case also resets the record switch: page 0 starts on Main
        // Entries and page 5 on Notes, so the segment clicked is never the selected one, which
        // would stay silent.
        bar->setMode(c.mode);
        events.clear();
        clickSegment(c.item, c.segment);
        EXPECT_EQ(events, QStringList({c.event}));
    }
    // A label raises nothing.
    bar->setMode(3);
    events.clear();
    // The press on the caption is still taken; only the event is absent.
    EXPECT_TRUE(click(50, 15));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(SubToolbarTest, ReleaseAreaDecidesTheClick)
{
    bar->setMode(0);
    // Left arrow: area left 11, right 37, top 5, bottom 27.
    const auto area = [&] {
        // The press is left open so that its stored area can be read; the release below ends it.
        bar->Event_MouseDown(20, 15);
        return SubToolbarTestAccess::SegRect(*bar);
    }();
    EXPECT_EQ(area.left, 11);
    EXPECT_EQ(area.right, 37);
    bar->Event_MouseUp(20, 15);
    events.clear();

    struct Case
    {
        int x, y;
        bool click;
    };
    // The borders themselves don't count: a click needs 11 < x < 37 and 5 < y < 27. So (12, 6) and
    // (36, 26) are the outermost points that work.
    for (const Case& c : QList<Case>{{11, 15, false},
                                     {37, 15, false},
                                     {20, 5, false},
                                     {20, 27, false},
                                     {12, 6, true},
                                     {36, 26, true},
                                     {300, 15, false}}) {
        ASSERT_TRUE(bar->Event_MouseDown(20, 15));
        // Dragging far away doesn't cancel the press. Only the point of release decides.
        bar->Event_MouseDrag(500, 500);
        bar->Event_MouseUp(c.x, c.y);
        EXPECT_EQ(events.size(), c.click ? 1 : 0) << c.x << "," << c.y;
        EXPECT_FALSE(bar->Item[0]->SegmentView[0]->Pressed);
        events.clear();
    }
}

TEST_F(SubToolbarTest, HelpIconAreas)
{
    bar->setMode(4); // help icon at 10, 7, 16 by 16
    // The press area is 7 < y < 25, so 8 and 24 are its first and last rows.
    EXPECT_FALSE(bar->Event_MouseDown(15, 7));
    EXPECT_TRUE(bar->Event_MouseDown(15, 8));
    bar->Event_MouseUp(-1, -1);
    EXPECT_TRUE(bar->Event_MouseDown(15, 24));
    bar->Event_MouseUp(-1, -1);
    EXPECT_FALSE(bar->Event_MouseDown(15, 25));
    // These two presses have no release between them; the second simply replaces the first and its
    // area is the one read below.
    EXPECT_TRUE(bar->Event_MouseDown(11, 12));
    EXPECT_TRUE(bar->Event_MouseDown(25, 12));
    EXPECT_EQ(SubToolbarTestAccess::SegRect(*bar).bottom, 29);
    events.clear();
    // The release area reaches further down and right than the press area.
    bar->Event_MouseUp(28, 28);
    EXPECT_EQ(events, QStringList({"ShowHelp(5)"}));
}

TEST_F(SubToolbarTest, RecordSwitchMovesItsSelectionAfterTheHandler)
{
    // The main window switches the page inside the handler, which rebuilds the items.
    QObject::connect(bar.get(), &SubToolbar::GoToNotes, [&] { bar->setMode(5); });
    QObject::connect(bar.get(), &SubToolbar::GoToCoreData, [&] { bar->setMode(0); });
    bar->setMode(0);
    clickSegment("RecordSwitchGroup", 0); // selected already
    EXPECT_TRUE(events.isEmpty());
    clickSegment("RecordSwitchGroup", 1);
    EXPECT_EQ(events, QStringList({"GoToNotes"}));
    EXPECT_EQ(bar->Mode(), 5);
    // Fetched after the click because the handler has replaced the items. The reference holds only
    // until the next page is set.
    const auto& segs = bar->FindItem("RecordSwitchGroup")->SegmentView;
    EXPECT_FALSE(segs[0]->Selected);
    EXPECT_TRUE(segs[1]->Selected);

    // Without a handler that changes the page the bar still moves its selection.
    bar->setMode(1);
    events.clear();
    clickSegment("RecordSwitchGroup", 1);
    EXPECT_EQ(events, QStringList({"GoToNotes"}));
}

TEST_F(SubToolbarTest, DisabledSegmentShowsPressedButRaisesNothing)
{
    bar->setMode(3);
    events.clear();
    // The segment is looked up after the page is set, since a rebuild makes new ones and the flag
    // would be lost.
    auto seg = bar->FindItem("QueryButton")->SegmentView[0];
    seg->Enabled = false;
    auto item = bar->FindItem("QueryButton");
    ASSERT_TRUE(bar->Event_MouseDown(item->Left + 40, 15));
    EXPECT_TRUE(seg->Pressed);
    bar->Event_MouseUp(item->Left + 40, 15);
    EXPECT_FALSE(seg->Pressed);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(SubToolbarTest, DropDownMenusApplyTheChoice)
{
    bar->setMode(4);
    // Choosing a plan section raises PlanChanged, also when it is the one already chosen.
    dialogs.add(2);
    clickSegment("PlanDropDown", 0);
    // Each menu uses up one answer, so the same choice is queued a second time.
    dialogs.add(2);
    clickSegment("PlanDropDown", 0);
    EXPECT_EQ(events, QStringList({"PlanChanged(2)", "PlanChanged(2)"}));
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].kind, "popup-menu");
    EXPECT_EQ(dialogs.shown[0].buttons.size(), 6);
    EXPECT_EQ(dialogs.shown[0].message, "All"); // the checked entry
    EXPECT_EQ(dialogs.shown[1].message, "Triggers");
    EXPECT_EQ(SubToolbarTestAccess::PlanListItem(*bar), 2);

    // Closing a menu without a choice changes nothing.
    events.clear();
    // No answer is queued now, which counts as closing the menu.
    clickSegment("PlanDropDown", 0);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(bar->FindItem("PlanDropDown")->ListIndex, 2);
    // Leaving the page and coming back rebuilds its items, so the index 2 found afterwards must
    // have been kept by the bar, not by the item.
    bar->setMode(3);
    bar->setMode(4);
    EXPECT_EQ(bar->FindItem("PlanDropDown")->ListIndex, 2);

    // Match and Initial Order are only stored.
    bar->setMode(3);
    events.clear();
    dialogs.add(1);
    clickSegment("MatchDropDown", 0);
    // An answer may also be given by its text; here it stands for index 1.
    dialogs.add(QString("Descending"));
    clickSegment("OrderDropDown", 0);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(bar->IsolateMatchListIndex(), 1);
    EXPECT_EQ(bar->IsolateSortListIndex(), 1);
    EXPECT_EQ(dialogs.last().buttons, QStringList({"Ascending", "Descending"}));
}

TEST_F(SubToolbarTest, TemplateMenuAndReset)
{
    // Connected before page 3 is set, because setting that page is what asks for the list.
    answerTemplateList({"Bad days", "Weekly"});
    bar->setMode(3);
    events.clear();
    dialogs.add(1);
    clickSegment("TemplateDropDown", 0);
    EXPECT_EQ(events, QStringList({"TemplateChange(Weekly)"}));
    EXPECT_EQ(dialogs.last().buttons, QStringList({"Bad days", "Weekly"}));
    EXPECT_EQ(dialogs.last().message, ""); // nothing was chosen before
    // The choice is shown once the handler has put the template in place.
    EXPECT_EQ(bar->FindItem("TemplateDropDown")->ListIndex, -1);
    // Takes the part of the main window's handler. The bar raises TemplateChange but leaves its
    // own index at -1 until told otherwise.
    bar->setTemplateListIndex(1);
    EXPECT_EQ(bar->FindItem("TemplateDropDown")->ListIndex, 1);
    // Opened again only to read which entry is checked. The choice of index 0 is not confirmed by
    // a handler, so the index stays 1 until the reset takes it to -1.
    dialogs.add(0);
    clickSegment("TemplateDropDown", 0);
    EXPECT_EQ(dialogs.last().message, "Weekly");

    events.clear();
    clickSegment("ResetButton", 0);
    EXPECT_EQ(events, QStringList({"ResetQueryList"}));
    EXPECT_EQ(bar->FindItem("TemplateDropDown")->ListIndex, -1);
}

TEST_F(SubToolbarTest, EmptyTemplateListOpensNoMenu)
{
    // Nothing answers the request for the template list here, so the list stays empty.
    bar->setMode(3);
    events.clear();
    clickSegment("TemplateDropDown", 0);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(SubToolbarTest, RealMouseEventsReachTheBar)
{
    bar->setMode(2);
    bar->show(); // opening sets Mode 0 again
    bar->setMode(2);
    events.clear();
    auto to = bar->FindItem("ToItemsGroup");
    // 230 pixels into the group lies on its last segment, the arrow to the next day.
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, QPoint(to->Left + 230, 15));
    // A press off every item is not taken; its release raises nothing.
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, QPoint(5, 15));
    // A press on the arrow, dragged away and released there.
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_TRUE(bar->Item[0]->SegmentView[0]->Pressed);
    QTest::mouseMove(bar.get(), QPoint(400, 15));
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, QPoint(400, 15));
    EXPECT_FALSE(bar->Item[0]->SegmentView[0]->Pressed);
    // A click gives the bar no focus, so keys do nothing after it; only Tab gives the focus.
    QTest::keyClick(bar.get(), Qt::Key_Return);
    QTest::keyClick(bar.get(), Qt::Key_Space);
    EXPECT_FALSE(bar->hasFocus());
    EXPECT_EQ(bar->focusPolicy(), Qt::TabFocus);
    // Only the first click got through: the press on the from arrow was released at x 400, outside
    // its area.
    EXPECT_EQ(events, QStringList({"ToGoNext"}));
}

TEST_F(SubToolbarTest, RealMenuTakesTheReleaseThatClosesIt)
{
    Dialogs::setAnswerer(nullptr); // the real pop-up menu
    bar->show();
    bar->setMode(4);
    events.clear();
    // Must be set up before the press, because the press doesn't return until the menu has closed.
    const auto poll = whenMenuShown([](QMenu* menu) {
        ASSERT_EQ(menu->actions().size(), 6);
        EXPECT_TRUE(menu->actions().at(0)->isChecked());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(3)).center());
    });
    auto plan = bar->FindItem("PlanDropDown");
    // Only a press is sent to the bar. The menu takes the release, so the bar has to clear the
    // pressed state on its own once the menu is gone.
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, QPoint(plan->Left + 50, 15));
    EXPECT_EQ(events, QStringList({"PlanChanged(3)"}));
    EXPECT_FALSE(plan->SegmentView[0]->Pressed);
}

TEST_F(SubToolbarTest, RealMenuShowsTemplateNamesAsTyped)
{
    // In menu text a single & marks a shortcut letter and would vanish from view, so these names
    // show whether the bar escapes them. The event must still carry the name as saved.
    answerTemplateList({"Bob's \"low\" & <days>", "Rock&Roll"});
    Dialogs::setAnswerer(nullptr); // the real pop-up menu
    bar->show();
    bar->setMode(3);
    events.clear();
    QStringList shown;
    const auto poll = whenMenuShown([&shown](QMenu* menu) {
        for (QAction* a : menu->actions())
            shown << ShownText(a->text());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(1)).center());
    });
    auto tpl = bar->FindItem("TemplateDropDown");
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, QPoint(tpl->Left + 50, 15));
    EXPECT_EQ(shown, QStringList({"Bob's \"low\" & <days>", "Rock&Roll"}));
    EXPECT_EQ(events, QStringList({"TemplateChange(Rock&Roll)"}));
}

// A drop-down opened by Space opens on its current entry, or on the first when none is chosen,
// and the arrow keys go on from there.
TEST_F(SubToolbarTest, MenuOpenedByKeysStartsOnTheCurrentEntry)
{
    answerTemplateList({"Weekly", "Monthly"});
    Dialogs::setAnswerer(nullptr); // the real pop-up menu
    // Stored before opening; it has to survive show() and the page change for the menu to open on
    // "Any".
    bar->setIsolateMatchListIndex(1);
    bar->show();
    bar->setMode(3);
    events.clear();

    struct Case
    {
        int tabs; // from the help icon to the drop-down
        Qt::Key key;
        QString openedOn;
    };
    // Tab goes from the help icon through Match and Initial Order to Template. Up from "Any" (1)
    // gives "All" (0), and Down from "Weekly" gives "Monthly".
    const QList<Case> cases = {
        {1, Qt::Key_Up, "Any"},      // Match, "Any" chosen: Up chooses "All"
        {3, Qt::Key_Down, "Weekly"}, // Template, none chosen: Down chooses the second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openedOn.toStdString());
        // The offscreen platform may leave no window active once a menu has closed.
        QApplication::setActiveWindow(bar.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));
        // Dropping the focus first makes the next line enter the bar afresh, so the tabs are
        // counted from the help icon in both cases.
        bar->clearFocus();
        bar->setFocus(Qt::TabFocusReason); // on the help icon
        ASSERT_TRUE(bar->hasFocus());
        for (int i = 0; i < c.tabs; ++i)
            QTest::keyClick(bar.get(), Qt::Key_Tab);
        // Stays as it is if no menu opens, which tells that failure apart from a menu opened
        // without a current entry.
        QString openedOn = "<no menu>";
        const auto poll = whenMenuShown([&](QMenu* menu) {
            openedOn = menu->activeAction() ? ShownText(menu->activeAction()->text()) : "<none>";
            QTest::keyClick(menu, c.key);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // Returns only after the callback has pressed the arrow key and Return in the menu.
        QTest::keyClick(bar.get(), Qt::Key_Space);
        EXPECT_EQ(openedOn, c.openedOn);
    }
    // The Match choice is stored without an event, so the log holds the template alone.
    EXPECT_EQ(bar->IsolateMatchListIndex(), 0);
    EXPECT_EQ(events, QStringList({"TemplateChange(Monthly)"}));
}
