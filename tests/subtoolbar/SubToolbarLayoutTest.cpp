/*
 * Drives a SubToolbar through setMode and compares what it builds with expected geometry,
 * segments, lists and marks. Setting a mode from 0 to 5 replaces the contents of bar->Item, so a
 * test looks its item up again with FindItem after changing the page. Choices, date texts and
 * template names are kept by the bar itself, which is why they can be set before the page showing
 * them exists and are picked up by the next build. Building page 3 also raises UpdateTemplateList,
 * and the owner may refill the list inside that call.
 */
#include "SubToolbarFixture.h"
#include "platform/Date.h"

namespace {

// One expected row, filled by position, so the field order must match the brace lists below:
// {"HelpIcon", 1, 10, 7, 16, 16} is kind 1 at x 10, y 7, 16 by 16.
struct Geometry
{
    QString name;
    int kind, left, top, width, height;
};

} // namespace

TEST_F(SubToolbarTest, ItemsOfEachPageAtWidth950)
{
    // The last group ends at 740 + 200 = 940, which leaves 10 of the 950 pixels free, the same
    // margin as on the left.
    const QList<Geometry> recordPage = {{"FromItemsGroup", 0, 10, 5, 240, 20},
                                        {"FromToday", 0, 260, 5, 140, 20},
                                        {"RecordSwitchGroup", 0, 740, 5, 200, 20}};
    const QMap<int, QList<Geometry>> pages = {
        {0, recordPage},
        {1, recordPage},
        {5, recordPage},
        {2,
         {{"FromItemsGroup", 0, 10, 5, 240, 20},
          {"FromToday", 0, 260, 5, 140, 20},
          {"ToToday", 0, 550, 5, 140, 20},
          {"ToItemsGroup", 0, 700, 5, 240, 20},
          {"HelpIcon", 1, 410, 7, 16, 16}}},
        {3,
         {{"HelpIcon", 1, 10, 7, 16, 16},
          {"", 3, 40, 5, 40, 20},
          {"MatchDropDown", 2, 80, 5, 74, 20},
          {"", 3, 164, 5, 68, 20},
          {"OrderDropDown", 2, 232, 5, 94, 20},
          {"", 3, 379, 5, 56, 20},
          {"TemplateDropDown", 2, 435, 5, 170, 20},
          {"SaveButton", 0, 615, 5, 70, 20},
          {"QueryButton", 0, 750, 5, 90, 20},
          {"ResetButton", 0, 850, 5, 90, 20}}},
        {4, {{"HelpIcon", 1, 10, 7, 16, 16}, {"PlanDropDown", 2, 760, 5, 180, 20}}},
    };
    // QMap walks its keys in ascending order, so one bar goes through pages 0 to 5, and an item
    // left over from the page before would show in the size check.
    for (auto it = pages.begin(); it != pages.end(); ++it) {
        bar->setMode(it.key());
        // A mismatch ends the test here, because the loop below indexes Item by the expected
        // count.
        ASSERT_EQ(bar->Item.size(), it.value().size()) << "page " << it.key();
        for (int i = 0; i < it.value().size(); ++i) {
            const Geometry& g = it.value()[i];
            const SubBarItemMac& item = *bar->Item[i];
            SCOPED_TRACE(QString("page %1 item %2").arg(it.key()).arg(i).toStdString());
            EXPECT_EQ(item.Name, g.name);
            EXPECT_EQ(item.Kind, g.kind);
            EXPECT_EQ(QRect(item.Left, item.Top, item.Width, item.Height), QRect(g.left, g.top, g.width, g.height));
            EXPECT_TRUE(item.Visible);
            ASSERT_FALSE(item.SegmentView.isEmpty());
        }
    }
}

TEST_F(SubToolbarTest, SegmentsOfTheGroups)
{
    bar->setMode(2);
    // The two-string arg fills %1 and %2 together; the single ones then take the lowest marker
    // left, so %3 is Left and %4 is Width.
    auto segs = [&](const QString& name) {
        QStringList out;
        for (const auto& s : bar->FindItem(name)->SegmentView)
            out << QString("%1|%2|%3|%4").arg(s->Name, s->Caption).arg(s->Left).arg(s->Width);
        return out;
    };
    // Segments leave one pixel for the outline at both ends and two between neighbours: 1 + 23 + 2
    // = 26, 26 + 188 + 2 = 216, and 216 + 23 + 1 = 240, the width of the item.
    const QStringList date = {"SegLeftArrow||1|23", "SegCalendar||26|188", "SegRightArrow||216|23"};
    EXPECT_EQ(segs("FromItemsGroup"), date);
    EXPECT_EQ(segs("ToItemsGroup"), date);
    // The two groups mirror each other: "Today" is segment 1 in FromToday but segment 0 in
    // ToToday, so one index does not serve both.
    EXPECT_EQ(segs("FromToday"), QStringList({"Calendar|Calendar|1|68", "Today|Today|71|68"}));
    EXPECT_EQ(segs("ToToday"), QStringList({"Today|Today|1|68", "Calendar|Calendar|71|68"}));

    // This reference and help below point into segments held by the bar's items, so both are used
    // before setMode(3) replaces those items.
    const auto& left = *bar->FindItem("FromItemsGroup")->SegmentView[0];
    EXPECT_FALSE(left.Icon.isNull());
    EXPECT_FALSE(left.InactiveIcon.isNull());
    EXPECT_FALSE(left.PressedIcon.isNull());
    EXPECT_FALSE(left.NoShadowInactIcon.isNull());
    EXPECT_TRUE(bar->FindItem("FromItemsGroup")->SegmentView[1]->Icon.isNull());
    const auto& help = *bar->FindItem("HelpIcon")->SegmentView[0];
    EXPECT_FALSE(help.Icon.isNull());
    EXPECT_FALSE(help.PressedIcon.isNull());
    EXPECT_TRUE(help.InactiveIcon.isNull());

    bar->setMode(3);
    QStringList captions;
    // The empty captions belong to the help icon and the three drop-downs. A drop-down shows its
    // chosen list entry as caption once it has been painted, and nothing is painted here.
    for (const auto& item : bar->Item)
        captions << item->SegmentView[0]->Caption;
    EXPECT_EQ(captions,
              QStringList({"", "Match", "", "Initial Order", "", "Template", "", "Save...", "Search", "Reset"}));
    EXPECT_EQ(*bar->FindItem("MatchDropDown")->ListItems, QStringList({"All", "Any"}));
    EXPECT_EQ(*bar->FindItem("OrderDropDown")->ListItems, QStringList({"Ascending", "Descending"}));

    bar->setMode(4);
    EXPECT_EQ(
        *bar->FindItem("PlanDropDown")->ListItems,
        QStringList({"All", "Stay Well Strategies", "Triggers", "Symptoms", "Signs That I Need Help", "Getting Help"}));
}

TEST_F(SubToolbarTest, RecordSwitchFollowsPageAndModuleSwitch)
{
    auto selection = [&] {
        QStringList out;
        for (const auto& s : bar->FindItem("RecordSwitchGroup")->SegmentView)
            out << QString("%1%2").arg(s->Caption, s->Selected ? "*" : "");
        return out;
    };
    bar->setMode(0);
    EXPECT_EQ(selection(), QStringList({"Main Entries*", "Notes"}));
    bar->setMode(5);
    EXPECT_EQ(selection(), QStringList({"Main Entries", "Notes*"}));
    // The trailing space is part of the name, so a comparison without it would not match.
    EXPECT_EQ(bar->FindItem("RecordSwitchGroup")->SegmentView[1]->Name, "SegNotes ");
    EXPECT_EQ(bar->FindItem("RecordSwitchGroup")->SegmentView[1]->Left, 101);
    // The modules page without the module switch: nothing selected.
    bar->setMode(1);
    EXPECT_EQ(selection(), QStringList({"Main Entries", "Notes"}));

    GlobalFunctions::TurnOnModule = true;
    // The mode is set again, though it is already 1, so that the page is laid out with the flag
    // on.
    bar->setMode(1);
    auto item = bar->FindItem("RecordSwitchGroup");
    // The group grows to the left and keeps its right edge: 640 + 300 = 940, as 740 + 200 before.
    EXPECT_EQ(item->Left, 640);
    EXPECT_EQ(item->Width, 300);
    EXPECT_EQ(selection(), QStringList({"Main Entries", "Modules*", "Notes"}));
    EXPECT_EQ(item->SegmentView[2]->Left, 201);
}

TEST_F(SubToolbarTest, ModeOutsideThePagesIsOnlyStored)
{
    bar->setMode(4);
    const auto before = bar->Item;
    bar->setMode(6);
    EXPECT_EQ(bar->Mode(), 6);
    // The lists hold shared pointers, so equality means the very same item objects: a rebuild with
    // identical contents would fail here.
    EXPECT_EQ(bar->Item, before);
    bar->setMode(-1);
    EXPECT_EQ(bar->Item, before);
}

TEST_F(SubToolbarTest, SettingTheSameModeRebuilds)
{
    bar->setMode(3);
    bar->AddTemplateItem("Weekly");
    bar->FindItem("TemplateDropDown")->ListIndex = 0;
    bar->FindItem("SaveButton")->SegmentView[0]->Pressed = true;
    // Drops what the first setMode raised, so the one event expected below comes from the second.
    events.clear();
    bar->setMode(3);
    EXPECT_EQ(bar->FindItem("TemplateDropDown")->ListIndex, -1);
    EXPECT_FALSE(bar->FindItem("SaveButton")->SegmentView[0]->Pressed);
    EXPECT_EQ(events, QStringList({"UpdateTemplateList"}));
}

TEST_F(SubToolbarTest, TodayMarkFollowsTheDateTexts)
{
    const QString today = Date().LongDate();
    const QString other = "Monday, January 4, 2010";
    // Looked up at each call, since setMode(2) below creates the groups anew.
    auto fromToday = [&] { return bar->FindItem("FromToday")->SegmentView[1]->Selected; };
    auto toToday = [&] { return bar->FindItem("ToToday")->SegmentView[0]->Selected; };

    // Written while no today group exists: only stored, then used by the next build.
    bar->setMode(3);
    bar->setFromDateText(today);
    bar->setToDateText(other);
    bar->setMode(2);
    EXPECT_TRUE(fromToday());
    EXPECT_FALSE(toToday());

    // No setMode follows, so the marks must change on the items already built.
    bar->setFromDateText(other);
    bar->setToDateText(today);
    EXPECT_FALSE(fromToday());
    EXPECT_TRUE(toToday());
    EXPECT_EQ(bar->FromDateText(), other);
    EXPECT_EQ(bar->ToDateText(), today);
    // The "Calendar" segments are never marked.
    EXPECT_FALSE(bar->FindItem("FromToday")->SegmentView[0]->Selected);
}

TEST_F(SubToolbarTest, TemplateListIsSharedWithTheDropDown)
{
    // The owner answers the request by refilling the list, as the main window does.
    QStringList saved = {"Bad days", "Weekly"};
    int requests = 0;
    QStringList itemsWhenAsked;
    QObject::connect(bar.get(), &SubToolbar::UpdateTemplateList, [&] {
        ++requests;
        // Taken while setMode is still building: the page has 8 items at this point, and mid(6)
        // below leaves the last two. The finished page has 10.
        itemsWhenAsked = names();
        bar->ClearTemplateList();
        for (const QString& n : saved)
            bar->AddTemplateItem(n);
    });
    bar->setMode(3);
    EXPECT_EQ(requests, 1);
    // Raised after the template group was added and before the query buttons.
    EXPECT_EQ(itemsWhenAsked.mid(6), QStringList({"TemplateDropDown", "SaveButton"}));
    auto tpl = bar->FindItem("TemplateDropDown");
    EXPECT_EQ(*tpl->ListItems, saved);
    EXPECT_EQ(tpl->ListIndex, -1);

    bar->AddTemplateItem("Third");
    EXPECT_EQ(tpl->ListItems->size(), 3);
    EXPECT_EQ(tpl->ListItems->at(2), "Third");

    tpl->ListIndex = 1;
    bar->ClearTemplateList();
    EXPECT_TRUE(tpl->ListItems->isEmpty());
    EXPECT_EQ(tpl->ListIndex, -1);

    // With the page left the names stay, and the next build reads them again.
    bar->AddTemplateItem("Kept");
    bar->setMode(4);
    EXPECT_EQ(bar->TemplateList(), QStringList({"Kept"}));
    // The handler captures saved by reference, so its next answer clears "Kept" and adds nothing.
    // Page 4 did not ask, hence a count of 2.
    saved = {};
    bar->setMode(3);
    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(bar->FindItem("TemplateDropDown")->ListItems->isEmpty());
}

TEST_F(SubToolbarTest, ClearingAnEmptyTemplateListChangesNothing)
{
    bar->setMode(3);
    auto tpl = bar->FindItem("TemplateDropDown");
    // A marker value that matches no entry. Clearing a filled list would reset it to -1; with
    // nothing to clear it has to stay.
    tpl->ListIndex = 4;
    bar->ClearTemplateList();
    EXPECT_EQ(tpl->ListIndex, 4);
}

TEST_F(SubToolbarTest, ChoicesSurviveARebuild)
{
    bar->setIsolateMatchListIndex(1);
    bar->setIsolateSortListIndex(1);
    EXPECT_EQ(bar->IsolateMatchListIndex(), 1);
    bar->setMode(3);
    EXPECT_EQ(bar->FindItem("MatchDropDown")->ListIndex, 1);
    EXPECT_EQ(bar->FindItem("OrderDropDown")->ListIndex, 1);
    // The list has two entries, yet 7 is stored and passed on to the drop-down unchanged: the
    // setter does not clamp.
    bar->setIsolateSortListIndex(7);
    EXPECT_EQ(bar->FindItem("OrderDropDown")->ListIndex, 7);
    EXPECT_EQ(bar->IsolateSortListIndex(), 7);
}

TEST_F(SubToolbarTest, NewItemsAndSegmentsStartEmpty)
{
    SubBarItemMac item;
    // An item has to be made visible explicitly before it is drawn, whereas a segment starts out
    // enabled.
    EXPECT_FALSE(item.Visible);
    EXPECT_EQ(item.Kind, 0);
    EXPECT_TRUE(item.SegmentView.isEmpty());
    ItemSegment seg;
    EXPECT_TRUE(seg.Enabled);
    EXPECT_FALSE(seg.Pressed);
    EXPECT_FALSE(seg.Selected);
    EXPECT_TRUE(seg.Icon.isNull() && seg.PressedIcon.isNull() && seg.InactiveIcon.isNull());
}
