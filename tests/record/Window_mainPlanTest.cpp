#include "RecordFixture.h"

#include "controls/TextAreaUndoable.h"
#include "database/MerPlanData.h"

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
    EXPECT_EQ(window->EditField5->toPlainText(), "Walk");
    EXPECT_EQ(window->EditField3->toPlainText(), "Noise");
    window->EditField5->undo(); // the history starts at the loaded text
    EXPECT_EQ(window->EditField5->toPlainText(), "Walk");

    // Closing with nothing changed writes nothing and makes no backup copy.
    QFile::remove(backup());
    ASSERT_TRUE(window->PlanStrSave());
    EXPECT_FALSE(QFileInfo::exists(backup()));

    // An edit of letter case only is an edit.
    window->EditField5->selectAll();
    QTest::keyClicks(window->EditField5, "walk");
    ASSERT_TRUE(window->PlanStrSave());
    EXPECT_EQ(value("SELECT StayWell FROM MerPlanData"), "walk");
    EXPECT_EQ(rowsOf(backup(), "SELECT StayWell FROM MerPlanData"), QStringList{"Walk"});
}

TEST_F(Window_mainPlanTest, APlanThatCannotBeBackedUpIsNotWrittenAndQuittingAsks)
{
    open();
    QTest::keyClicks(window->EditField7, "Call Sam");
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

} // namespace
