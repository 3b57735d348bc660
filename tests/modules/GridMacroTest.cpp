// A grid whose module carries a macro: the handlers run when rows are shown, when the user
// changes a cell and when a button cell is pressed; what they write is shown and saved with the
// day, and a macro that fails or waits leaves the grid as usable as before.
#include "GridFixture.h"
#include "LogWatch.h"
#include "UpdateServerStandIn.h"
#include "WaitFor.h"

#include "modules/ModProperty.h"
#include "platform/Clock.h"
#include "platform/UnattendedEnd.h"

#include <QLineEdit>
#include <QTimer>

namespace {

const QString kMacro =
    QStringLiteral("Dim Shown As String = ModuleName + \" \"\n"
                   "EventHandle RecordShow()\n"
                   "  SetCell(CurrentRow, \"from\", GetStartDate(CurrentRow))\n"
                   "  SetCell(CurrentRow, \"label\", Shown + Str(CurrentRow))\n"
                   "End EventHandle\n"
                   "EventHandle CellValueChange(\"A,b\")\n"
                   "  Dim sum As Integer = Val(GetCell(CurrentRow, \"a\")) + "
                   "Val(GetCell(CurrentRow, \"b\"))\n"
                   "  SetCell(CurrentRow, \"total\", Str(sum))\n"
                   "End EventHandle\n"
                   "EventHandle ButtonClick(\"go\")\n"
                   "  SetCell(CurrentRow, \"done\", \"true\")\n"
                   "  ShowMessage(\"Row \" + Str(CurrentRow) + \" of \" + GetStartDate(CurrentRow))\n"
                   "End EventHandle\n");

class GridMacroTest : public GridTest
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        module = addModule("Log", {{"A", ModField::Text, "", "1*", "0", false, false, "a"},
                                   {"B", ModField::Text, "", "1*", "0", false, false, "b"},
                                   {"Total", ModField::Text, "kcal", "1*", "0", false, false, "total"},
                                   {"From", ModField::Text, "", "1*", "0", false, false, "from"},
                                   {"Label", ModField::Text, "", "1*", "0", false, true, "label"},
                                   {"Done", ModField::CheckBox, "", "1*", "0", false, false, "done"},
                                   {"Go", ModField::Text, "", "1*", "0", true, false, "go"}});
        f = fieldIds(module);
        setMacro(kMacro);
        ids = writeRows(module, "2024-05-01", {{"2", "3", "5", "", "", "0"}, {"10", "", "", "", "", "1"}});
    }
    void setMacro(const QString& code)
    {
        ModProperty macro;
        macro.Type = 0;
        macro.BelongsTo = module;
        macro.Name = QStringLiteral("Macro");
        macro.Value = code;
        ASSERT_TRUE(macro.Update(true));
    }
    QLineEdit* editor() const { return qobject_cast<QLineEdit*>(grid->ContentList->ActiveEditor()); }
    // Types a text into a Text cell as the user does: a double click, the keys and Return.
    void type(int row, int column, const QString& text)
    {
        doubleClick(grid->ContentList->viewport(), GridDriving::cellCentre(grid, row, column));
        ASSERT_TRUE(editor());
        editor()->selectAll();
        QTest::keyClicks(editor(), text);
        QTest::keyClick(editor(), Qt::Key_Return);
    }
    QString cell(int row, int column) const { return grid->ContentList->Cell(row, column); }

    qint32 module = 0;
    QList<qint32> f;
    QList<qint32> ids;
    ModulesListBox* grid = nullptr;
};

TEST_F(GridMacroTest, RecordShowFillsEveryRowShownOrAdded)
{
    grid = openGrid(module, "2024-05-01", 900);
    const QString day = date("2024-05-01").ShortDate();
    EXPECT_EQ(GridDriving::cells(grid),
              QStringList({"2|3|5 kcal|" + day + "|Log 0|[x]|", "10|||" + day + "|Log 1|[ ]|"}));
    EXPECT_FALSE(grid->ProgWheel->isVisible());

    // An added row is shown to the macro too, while it is filled: its row counts.
    QTest::mousePress(grid->ContentList->viewport(), Qt::LeftButton, {}, GridDriving::cellCentre(grid, 2, 0));
    QTest::mouseRelease(grid->ContentList->viewport(), Qt::LeftButton, {}, GridDriving::cellCentre(grid, 2, 0));
    ASSERT_EQ(grid->ContentList->ListCount(), 4);
    EXPECT_EQ(GridDriving::cells(grid).value(2), "|||" + day + "|Log 2|[ ]|");
}

TEST_F(GridMacroTest, TypingInAWatchedCellRecomputesTheTotal)
{
    grid = openGrid(module, "2024-05-01", 900);
    type(1, 2, "4");
    QTRY_COMPARE(cell(1, 3), QStringLiteral("14 kcal"));
    type(0, 1, "7");
    QTRY_COMPARE(cell(0, 3), QStringLiteral("10 kcal"));
    // A cell the handler does not watch runs nothing: the total typed over stays.
    type(0, 3, "99");
    QTRY_COMPARE(cell(0, 3), QStringLiteral("99 kcal"));
    type(0, 4, "x");
    QTRY_COMPARE(cell(0, 4), QStringLiteral("x"));
    EXPECT_EQ(cell(0, 3), "99 kcal");
}

TEST_F(GridMacroTest, AButtonCellRunsItsHandlerForItsRow)
{
    grid = openGrid(module, "2024-05-01", 900);
    QCheckBox* done = GridDriving::checkBox(grid, 1, 6);
    ASSERT_TRUE(done && !done->isChecked());

    QPushButton* go = GridDriving::button(grid, 1, 7);
    ASSERT_TRUE(go && go->isVisible());
    QTest::mouseClick(go, Qt::LeftButton, {}, go->rect().center());
    EXPECT_EQ(messages(), QStringList{"Row 1 of " + date("2024-05-01").ShortDate()});
    EXPECT_TRUE(done->isChecked());
    EXPECT_EQ(grid->MacroGetCellContent(1, "done"), "TRUE");

    // While the program ends with nobody to answer, the message is not shown: the system log tells
    // of a box kept back, without the text, and the macro goes on.
    LogWatch log;
    UnattendedEnd::begin();
    QTest::mouseClick(GridDriving::button(grid, 0, 7), Qt::LeftButton);
    UnattendedEnd::reset();
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(log.containing("nobody to answer: message box (buttons \"OK\"); the answer taken: \"OK\"").size(), 1)
        << log.entries.join('\n').toStdString();
    EXPECT_EQ(log.containing("Row 0").size(), 0);
    EXPECT_TRUE(GridDriving::checkBox(grid, 0, 6)->isChecked());
}

// What the macro writes is part of the day: an editable field that it changed is saved with the
// row, a field that is not editable only shows it.
TEST_F(GridMacroTest, WhatTheMacroWritesIsSavedWithTheDay)
{
    grid = openGrid(module, "2024-05-01", 900);
    EXPECT_TRUE(grid->IsNeedSave()); // the start dates filled in
    type(0, 2, "8");
    QTRY_COMPARE(cell(0, 3), QStringLiteral("10 kcal"));
    QTest::mouseClick(GridDriving::button(grid, 1, 7), Qt::LeftButton);
    ASSERT_TRUE(grid->SaveRecords());
    const QString day = date("2024-05-01").ShortDate();
    const QStringList saved = records("2024-05-01");
    ASSERT_EQ(saved.size(), 2);
    const qint32 first = saved.at(0).section('|', 0, 0).toInt();
    const qint32 second = saved.at(1).section('|', 0, 0).toInt();
    auto stored = [&](const QList<QString>& texts) {
        QStringList out;
        for (int i = 0; i < texts.size(); ++i)
            if (!texts.at(i).isNull())
                out << QString("%1=%2").arg(f.at(i)).arg(texts.at(i));
        return out;
    };
    EXPECT_EQ(values(first), stored({"2", "8", "10", day, QString(), "0", QString()}));
    EXPECT_EQ(values(second), stored({"10", "", "", day, QString(), "0", QString()})); // ticked by the button
    EXPECT_FALSE(grid->IsNeedSave());
}

TEST_F(GridMacroTest, AFailingMacroIsLoggedAndTheGridStaysUsable)
{
    LogWatch log;
    setMacro("EventHandle RecordShow()\n"
             "  SetCell(CurrentRow, \"label\", \"seen\")\n"
             "  Dim n As Integer = Val(\"x\") / Undefined(1)\n"
             "End EventHandle\n"
             "EventHandle CellValueChange(\"a\")\n"
             "  While True\n"
             "    SetCell(CurrentRow, \"total\", \"1\")\n"
             "  Wend\n"
             "End EventHandle\n"
             "EventHandle ButtonClick(\"go\")\n"
             "  If Then\n"
             "End EventHandle\n");
    grid = openGrid(module, "2024-05-01", 900);
    EXPECT_EQ(cell(0, 5), "");
    EXPECT_EQ(log.containing("Macro RecordShow of module \"Log\" stopped").size(), 2);

    type(0, 1, "3");
    QTRY_COMPARE(log.containing("Macro CellValueChange of module \"Log\" stopped").size(), 1);
    EXPECT_EQ(cell(0, 1), "3");
    EXPECT_EQ(cell(0, 3), "1 kcal");
    QTest::mouseClick(GridDriving::button(grid, 0, 7), Qt::LeftButton);
    EXPECT_EQ(log.containing("Macro ButtonClick of module \"Log\" stopped").size(), 1);
    EXPECT_TRUE(messages().isEmpty());

    // The grid goes on: typing, adding a row and saving work as without a macro.
    type(1, 2, "6");
    QTRY_COMPARE(cell(1, 2), QStringLiteral("6"));
    ASSERT_TRUE(grid->SaveRecords());
    EXPECT_EQ(values(ids.at(1)).value(1), QString("%1=6").arg(f.at(1)));
}

// A handler that waits for a web page lets the event loop run: the grid shows its progress
// wheel meanwhile, drops a second run asked for then, and may be closed without harm.
TEST_F(GridMacroTest, AWaitingHandlerSurvivesItsGrid)
{
    auto server = std::make_unique<UpdateServerStandIn>();
    ASSERT_TRUE(server->listenPlain());
    server->setRoute("/slow", {200, "", false, false, true});
    setMacro("EventHandle ButtonClick(\"go\")\n"
             "  SetCell(CurrentRow, \"a\", \"before\")\n"
             "  Dim page As String = HttpGet(\"" +
             server->plainAddress() +
             "/slow\", 30)\n"
             "  SetCell(CurrentRow, \"a\", \"after\")\n"
             "End EventHandle\n");
    LogWatch log;
    grid = openGrid(module, "2024-05-01", 900);
    const QPointer<ModulesListBox> gone(grid);
    bool wheelTurned = false;
    bool secondDropped = false;
    QTimer::singleShot(0, grid, [&] {
        ASSERT_TRUE(WaitFor::state([&] { return !server->requests.isEmpty(); }));
        wheelTurned = grid->ProgWheel->isVisible();
        EXPECT_EQ(cell(0, 1), "before");
        GridDriving::button(grid, 1, 7)->click();
        secondDropped = log.containing("skipped").size() == 1;
        host.reset();
        server.reset(); // the page never comes: the connection closes
    });
    QTest::mouseClick(GridDriving::button(grid, 0, 7), Qt::LeftButton);
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(wheelTurned);
    EXPECT_TRUE(secondDropped);
}

// The macro's runs for the rows of one load share one budget: a handler that never ends holds the
// load up once, not once for each row, and the events after the load have budgets of their own.
TEST_F(GridMacroTest, TheRowsOfALoadShareOneBudget)
{
    qint64 now = 0;
    Clock::setMonotonicSource([&] { return now += 50'000'000; }); // 50 ms each time it is read
    const auto restore = qScopeGuard([] { Clock::setMonotonicSource(nullptr); });
    setMacro("EventHandle RecordShow()\n"
             "  SetCell(CurrentRow, \"label\", \"seen\")\n"
             "  Dim i As Integer\n"
             "  While i < 10\n"
             "  Wend\n"
             "End EventHandle\n"
             "EventHandle CellValueChange(\"a\")\n"
             "  SetCell(CurrentRow, \"total\", \"9\")\n"
             "End EventHandle\n");
    LogWatch log;
    grid = openGrid(module, "2024-05-01", 900);
    EXPECT_EQ(cell(0, 5), "seen");
    EXPECT_EQ(cell(1, 5), "");
    const QStringList stopped = log.containing("Macro RecordShow of module \"Log\" stopped");
    ASSERT_EQ(stopped.size(), 1) << stopped.join('\n').toStdString();
    EXPECT_TRUE(stopped.first().contains("error 105") && stopped.first().contains("ms"))
        << stopped.first().toStdString();

    type(0, 1, "3");
    QTRY_COMPARE(cell(0, 3), QStringLiteral("9 kcal"));
}

// A macro that shows message after message: from the second box on the user can stop it, which
// ends the run as an error does; the next click runs it again from its first box.
TEST_F(GridMacroTest, AMacrosMessageBoxesOfferAStop)
{
    setMacro("EventHandle ButtonClick(\"go\")\n"
             "  For i = 1 To 1000\n"
             "    ShowMessage(\"Message \" & i)\n"
             "  Next\n"
             "  SetCell(CurrentRow, \"a\", \"after\")\n"
             "End EventHandle\n");
    LogWatch log;
    grid = openGrid(module, "2024-05-01", 900);
    for (int click = 1; click <= 2; ++click) {
        dialogs.shown.clear();
        dialogs.add(QVariant::fromValue(Dialogs::Button::Action));
        dialogs.add(QStringLiteral("Stop Macro"));
        QTest::mouseClick(GridDriving::button(grid, 0, 7), Qt::LeftButton);
        ASSERT_EQ(dialogs.shown.size(), 2);
        EXPECT_EQ(dialogs.shown.at(0).message, "Message 1");
        EXPECT_EQ(dialogs.shown.at(0).buttons, QStringList{"OK"});
        EXPECT_EQ(dialogs.shown.at(1).message, "Message 2");
        EXPECT_EQ(dialogs.shown.at(1).buttons, QStringList({"OK", "Stop Macro"}));
        EXPECT_EQ(cell(0, 1), "2");
        EXPECT_EQ(log.containing("error 109").size(), click);
    }
}

} // namespace
