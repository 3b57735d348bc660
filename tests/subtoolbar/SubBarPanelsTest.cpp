/*
 * Exercises the hidden widget copies of the bar's controls, reached through Hidden(), and what
 * opening the bar does to them. Clicks and index changes on these widgets leave the bar as its own
 * signals, which the fixture writes to the event log, so most checks compare that log in order.
 * The geometry checks depend on show(), because opening sets the page and height and moves the
 * hidden controls. Tests that need modules set the global switch before opening the bar.
 */
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QToolButton>

#include "SubToolbarFixture.h"
#include "controls/FromDateControlsWin.h"
#include "controls/IsolateSubBarWin.h"
#include "controls/RecordSwitchContolsWin.h"
#include "controls/ToDateControlsWin.h"

TEST_F(SubToolbarTest, OpeningSetsSizePageAndAsksForTemplatesOnce)
{
    // Start from another page, so that page 0 after show() can only come from opening. Page 3 asks
    // for the template list on its own, hence the clear before the count begins.
    bar->setMode(3);
    events.clear();
    bar->show();
    EXPECT_TRUE(bar->IsOpened());
    EXPECT_EQ(bar->Mode(), 0);
    EXPECT_EQ(bar->height(), 31);
    EXPECT_EQ(events, QStringList({"UpdateTemplateList"}));
    const SubToolbar::HiddenControls& hidden = bar->Hidden();
    EXPECT_TRUE(hidden.BarSeparator->isHidden());
    EXPECT_EQ(hidden.BarSeparator->y(), -1);
    EXPECT_EQ(hidden.HelpButtonWin->y(), 5);
    EXPECT_EQ(hidden.PlanSwitch->y(), 5); // (35 - 20) / 2 - 2
    for (QWidget* w : {static_cast<QWidget*>(hidden.FromDateWin), static_cast<QWidget*>(hidden.ToDateWin),
                       static_cast<QWidget*>(hidden.RecordSwitchWin), static_cast<QWidget*>(hidden.PlanSwitch),
                       static_cast<QWidget*>(hidden.HelpButtonWin), static_cast<QWidget*>(hidden.IsolateBarWin)})
        EXPECT_TRUE(w->isHidden());
    // A second opening must not ask again, so the log stays at one entry.
    bar->hide();
    bar->show();
    EXPECT_EQ(events.size(), 1);
}

// The hidden controls are built when first asked for; built before or after the bar opened, with
// modules on or off, each stands where the other order puts it, and the template list is asked
// for once.
TEST_F(SubToolbarTest, HiddenControlsStandAlikeWhetherBuiltBeforeOrAfterOpening)
{
    // Calling this builds the controls if they don't exist yet, so the moment of the first call
    // decides whether a bar counts as early or late. The last rectangle is relative to its panel
    // and catches a difference in the inner layout.
    const auto geometries = [](SubToolbar& b) {
        const SubToolbar::HiddenControls& h = b.Hidden();
        return QList<QRect>{h.BarSeparator->geometry(),  h.FromDateWin->geometry(),
                            h.ToDateWin->geometry(),     h.RecordSwitchWin->geometry(),
                            h.PlanSwitch->geometry(),    h.HelpButtonWin->geometry(),
                            h.IsolateBarWin->geometry(), h.RecordSwitchWin->BbnNotes->geometry()};
    };
    for (const bool modules : {false, true}) {
        // Set before either bar is constructed; the fixture's TearDown puts the old value back.
        GlobalFunctions::TurnOnModule = modules;
        SubToolbar early;
        SubToolbar late;
        int asked = 0;
        for (SubToolbar* b : {&early, &late}) {
            b->resize(950, 35);
            QObject::connect(b, &SubToolbar::UpdateTemplateList, [&asked] { ++asked; });
        }
        // Builds the controls of the early bar while it is still closed. The late bar gets its own
        // only in the comparison after both have opened.
        const QList<QRect> before = geometries(early);
        early.show();
        late.show();
        EXPECT_TRUE(late.findChildren<FromDateControlsWin*>().isEmpty());
        EXPECT_EQ(geometries(late), geometries(early)) << modules;
        EXPECT_NE(geometries(early), before) << modules; // the opening moved them
        // One request from each bar: building the controls after opening adds none.
        EXPECT_EQ(asked, 2);
        // Widened later, both follow alike.
        early.resize(1100, 31);
        // Height 31 is what opening has set already, so only the width changes here.
        late.resize(1100, 31);
        EXPECT_EQ(geometries(late), geometries(early)) << modules;
    }
}

TEST_F(SubToolbarTest, HiddenControlsAreAnchored)
{
    // Created for the design width 922; the bar is 950 wide.
    bar->show();
    EXPECT_EQ(bar->Hidden().FromDateWin->geometry(), QRect(0, 59, 384, 30));
    // 561 + 389 = 950, so this panel ends at the bar's right edge, while the from panel starts at
    // 0. At y 59 both lie below the bar's 31 pixels.
    EXPECT_EQ(bar->Hidden().ToDateWin->geometry(), QRect(561, 59, 389, 30));
    EXPECT_EQ(bar->Hidden().BarSeparator->width(), 950);
    EXPECT_EQ(bar->Hidden().IsolateBarWin->x(), 32);
    // The to panel's buttons keep their distance to its right edge, should it be shown.
    bar->Hidden().ToDateWin->show();
    EXPECT_EQ(bar->Hidden().ToDateWin->BbnNext->x(), 352 + 7);
}

TEST_F(SubToolbarTest, HiddenPanelsForwardTheirEvents)
{
    const SubToolbar::HiddenControls& hidden = bar->Hidden();
    hidden.FromDateWin->BbnBack->click();
    hidden.FromDateWin->BbnCalendar->click();
    hidden.FromDateWin->BbnNext->click();
    hidden.FromDateWin->BbnCal->click();
    hidden.FromDateWin->BbnToday->click();
    hidden.ToDateWin->BbnToday->click();
    hidden.ToDateWin->BbnCal->click();
    hidden.ToDateWin->BbnBack->click();
    hidden.ToDateWin->BbnCalendar->click();
    hidden.ToDateWin->BbnNext->click();
    hidden.IsolateBarWin->BtnSaveTem->click();
    hidden.IsolateBarWin->BtnSearch->click();
    hidden.IsolateBarWin->BtnReset->click();
    // Thirteen clicks give thirteen entries but only eleven different events, because BbnCalendar
    // and BbnCal of a panel both ask to select a date. The clicks follow a different order in each
    // panel, so a swapped connection shows up in the log.
    EXPECT_EQ(events, QStringList({"FromGoBack", "FromSelectDate", "FromGoNext", "FromSelectDate", "FromGoToday",
                                   "ToGoToday", "ToSelectDate", "ToGoBack", "ToSelectDate", "ToGoNext",
                                   "ShowTemplateSave", "SearchRecord", "ResetQueryList"}));
    EXPECT_EQ(hidden.FromDateWin->DateCaption(), "Untitled");
    hidden.ToDateWin->setDateCaption("Friday, May 1, 2009");
    EXPECT_EQ(hidden.ToDateWin->DateCaption(), "Friday, May 1, 2009");
}

TEST_F(SubToolbarTest, HiddenHelpButtonFollowsThePage)
{
    for (int mode : {0, 1, 2, 3, 4, 5}) {
        bar->setMode(mode);
        bar->Hidden().HelpButtonWin->click();
    }
    // Pages 2, 3 and 4 give topics 4, 6 and 5; pages 0, 1 and 5 raise no help event. The filter
    // drops the template list request that page 3 adds to the log.
    EXPECT_EQ(events.filter("ShowHelp"), QStringList({"ShowHelp(4)", "ShowHelp(6)", "ShowHelp(5)"}));
}

TEST_F(SubToolbarTest, HiddenPlanSwitchReportsOnlyChanges)
{
    QComboBox* planSwitch = bar->Hidden().PlanSwitch;
    // Index 0 is current from the start, so this call and the repeated 3 are silent, and four
    // calls leave two events.
    planSwitch->setCurrentIndex(0);
    planSwitch->setCurrentIndex(3);
    planSwitch->setCurrentIndex(3);
    planSwitch->setCurrentIndex(1);
    EXPECT_EQ(events, QStringList({"PlanChanged(3)", "PlanChanged(1)"}));
    EXPECT_EQ(SubToolbarTestAccess::PlanListIndex(*bar), 1);
    // The drawn plan drop-down keeps its own choice.
    bar->setMode(4);
    EXPECT_EQ(bar->FindItem("PlanDropDown")->ListIndex, 0);
}

TEST_F(SubToolbarTest, HiddenTemplatePopUp)
{
    QComboBox* ppm = bar->Hidden().IsolateBarWin->PpmTemplate;
    ppm->addItem("Weekly", QString("Weekly")); // the first row becomes chosen
    ppm->addItem("Bad days", QString("Bad days"));
    ppm->setCurrentIndex(1);
    // Clearing the choice changes the index too, but no TemplateChange may follow, so the log ends
    // with the second name.
    ppm->setCurrentIndex(-1);
    EXPECT_EQ(events, QStringList({"TemplateChange(Weekly)", "TemplateChange(Bad days)"}));
}

TEST_F(SubToolbarTest, HiddenRecordSwitch)
{
    RecordSwitchContolsWin* rs = bar->Hidden().RecordSwitchWin;
    rs->BbnCoreData->click();
    rs->BbnModules->click();
    rs->BbnNotes->click();
    EXPECT_EQ(events, QStringList({"GoToCoreData", "GoToModules", "GoToNotes"}));
    // Clicks never change which button is pressed.
    EXPECT_FALSE(rs->BbnCoreData->isChecked() || rs->BbnModules->isChecked() || rs->BbnNotes->isChecked());

    // Index 2 presses Notes. A click on the pressed button is then silent, while Core Data still
    // raises its event without becoming pressed itself.
    rs->ButtonPress(2);
    events.clear();
    rs->BbnNotes->click();
    rs->BbnCoreData->click();
    EXPECT_EQ(events, QStringList({"GoToCoreData"}));
    EXPECT_TRUE(rs->BbnNotes->isChecked());
    EXPECT_FALSE(rs->BbnCoreData->isChecked());
    // Neither 3 nor -1 belongs to a button, so both calls must leave Notes pressed.
    rs->ButtonPress(3);
    rs->ButtonPress(-1);
    EXPECT_TRUE(rs->BbnNotes->isChecked());

    // Module switch off at opening: Modules stays out of sight.
    bar->show();
    // With modules on, Modules stands at y 2, Notes at x 204 and the panel is 304 wide. Here
    // Modules is moved down to 42, Notes moves 100 pixels left and the panel narrows to 212.
    EXPECT_EQ(rs->BbnModules->y(), 42);
    EXPECT_EQ(rs->BbnNotes->x(), 104);
    EXPECT_EQ(rs->width(), 212);
}

TEST_F(SubToolbarTest, HiddenRecordSwitchWithModules)
{
    GlobalFunctions::TurnOnModule = true;
    bar->show();
    RecordSwitchContolsWin* rs = bar->Hidden().RecordSwitchWin;
    EXPECT_EQ(rs->BbnModules->y(), 2);
    EXPECT_EQ(rs->BbnNotes->x(), 204);
    EXPECT_EQ(rs->width(), 304);
    // The bar is its own window here, 950 wide, so the panel ends at 965, 15 pixels beyond the
    // edge, and starts at 661.
    EXPECT_EQ(rs->x() + rs->width(), bar->window()->width() + 15);
}

TEST_F(SubToolbarTest, OpeningTakesTheWidthOfItsWindow)
{
    QWidget window;
    window.resize(1000, 600);
    // The window owns the bar and deletes it when the test ends.
    auto* b = new SubToolbar(&window);
    // Narrower than the window on purpose, so that a width of 1000 can only come from the window
    // at opening.
    b->setGeometry(0, 0, 950, 35);
    window.show();
    EXPECT_EQ(b->width(), 1000);
    EXPECT_EQ(b->height(), 31);
    EXPECT_EQ(b->FindItem("RecordSwitchGroup")->Left, 790);
    // A later change of width moves no item until the page is built again.
    b->resize(900, 31);
    EXPECT_EQ(b->FindItem("RecordSwitchGroup")->Left, 790);
    // The bar is on page 0 already, yet setting it again rebuilds the items from the current
    // width: 900 - 210 = 690, as 1000 - 210 = 790 before.
    b->setMode(0);
    EXPECT_EQ(b->FindItem("RecordSwitchGroup")->Left, 690);
}
