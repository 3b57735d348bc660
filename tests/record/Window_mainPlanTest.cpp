#include "RecordFixture.h"
#include "ScopedFileSizeLimit.h"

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

// A backup copy that cannot be written holds neither the plan nor the quit: the plan is written
// all the same, and a close tells the system log only (nothing may wait for the user while the
// run ends); a run that goes on tells the user once. A plan that cannot be written still asks.
TEST_F(Window_mainPlanTest, APlanIsWrittenWithoutItsBackupCopyAndOnlyAPlanNotWrittenHoldsTheQuit)
{
    open();
    QTest::keyClicks(window->PlanPage().EditField7, "Call Sam");
    QFile::remove(backup());
    QDir().mkpath(backup()); // the copy cannot take the place of a folder
    {
        const ScopedFileSizeLimit full(0);                    // nor can the diary's journal be written
        for (const char* answer : {"OK", "OK", "Don't Quit"}) // the write's failure, then the question
            dialogs.add(QString::fromLatin1(answer));
        EXPECT_FALSE(window->close());
    }
    EXPECT_TRUE(messages().contains("Your plan could not be saved. Do you want to quit anyway?"));
    EXPECT_FALSE(messages().contains("No backup copy of your diary could be made."));
    EXPECT_EQ(value("SELECT GettingHelp FROM MerPlanData"), "");
    EXPECT_TRUE(log.join("\n").contains("No backup copy was made")) << log.join("\n").toStdString();

    // The run goes on: the next write tells the user, once.
    dialogs.shown.clear();
    ASSERT_TRUE(window->PlanStrSave());
    EXPECT_EQ(value("SELECT GettingHelp FROM MerPlanData"), "Call Sam");
    EXPECT_EQ(messages(), QStringList{"No backup copy of your diary could be made."});
    QTest::keyClicks(window->PlanPage().EditField7, ", then Ann");
    dialogs.shown.clear();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(value("SELECT GettingHelp FROM MerPlanData"), "Call Sam, then Ann");
    EXPECT_EQ(messages(), QStringList());
    EXPECT_TRUE(QFileInfo(backup()).isDir());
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
