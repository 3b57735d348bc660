#include "RecordFixture.h"

#include "app/ToolbarDelegate.h"
#include "app/Toolbar_main.h"
#include "controls/TextAreaUndoable.h"
#include "database/MerPlanData.h"

#include <QAbstractButton>
#include <QLabel>

namespace {

class Window_mainPlanTest : public RecordTest
{
protected:
    QString backup() const { return supportPath() + "/Merrowin.backup"; }
};

TEST_F(Window_mainPlanTest, ThePlanIsWrittenOnlyWhenItsTextsChanged)
{
    exec({"UPDATE MerPlanData SET StayWell = 'Walk', Triggers = 'Noise'"});
    GlobalFunctions::db = std::make_unique<MerDatabase>();
    open();
    EXPECT_EQ(window->PlanPage().EditField5->toPlainText(), "Walk");
    EXPECT_EQ(window->PlanPage().EditField3->toPlainText(), "Noise");
    window->PlanPage().EditField5->undo(); // the history starts at the loaded text
    EXPECT_EQ(window->PlanPage().EditField5->toPlainText(), "Walk");

    // Closing with nothing changed writes nothing and makes no backup copy.
    QFile::remove(backup());
    ASSERT_TRUE(window->PlanStrSave());
    EXPECT_FALSE(QFileInfo::exists(backup()));

    // An edit of letter case only is an edit.
    window->PlanPage().EditField5->selectAll();
    QTest::keyClicks(window->PlanPage().EditField5, "walk");
    ASSERT_TRUE(window->PlanStrSave());
    EXPECT_EQ(value("SELECT StayWell FROM MerPlanData"), "walk");
    EXPECT_EQ(rowsOf(backup(), "SELECT StayWell FROM MerPlanData"), QStringList{"Walk"});
}

TEST_F(Window_mainPlanTest, APlanThatCannotBeBackedUpIsNotWrittenAndQuittingAsks)
{
    open();
    QTest::keyClicks(window->PlanPage().EditField7, "Call Sam");
    QFile::remove(backup());
    QDir().mkpath(backup());
    dialogs.add(QStringLiteral("OK")); // the backup's failure
    dialogs.add(QStringLiteral("Don't Quit"));
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(messages().contains("Your plan could not be saved. Do you want to quit anyway?"));
    EXPECT_EQ(value("SELECT GettingHelp FROM MerPlanData"), "");
    QDir(backup()).removeRecursively();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(value("SELECT GettingHelp FROM MerPlanData"), "Call Sam");
}

// The Plan page is built when it is first shown and loads the plan as the file holds it then (a
// restore or a sync may have changed it since the start); a page never built saves nothing.
TEST_F(Window_mainPlanTest, ThePlanIsLoadedWhenItsPageIsFirstShownAndAPageNeverShownSavesNothing)
{
    exec({"UPDATE MerPlanData SET StayWell = 'Walk'"});
    GlobalFunctions::db = std::make_unique<MerDatabase>();
    open();
    EXPECT_FALSE(window->PlanPageBuilt());
    exec({"UPDATE MerPlanData SET StayWell = 'Run'"});
    QFile::remove(backup());
    ASSERT_TRUE(window->PlanStrSave());
    EXPECT_FALSE(window->PlanPageBuilt());
    EXPECT_FALSE(QFileInfo::exists(backup()));
    EXPECT_EQ(value("SELECT StayWell FROM MerPlanData"), "Run");

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* button = qobject_cast<QAbstractButton*>(window->TlbMain->widgetForAction(window->TlbAgent->itmPlan));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(window->MerPanel->currentIndex(), 4);
    ASSERT_TRUE(window->PlanPageBuilt());
    EXPECT_TRUE(window->PlanPage().SttStayWellPlan->isVisible());
    EXPECT_TRUE(window->PlanPage().EditField5->isVisible());
    EXPECT_EQ(window->PlanPage().EditField5->toPlainText(), "Run");
}

} // namespace
