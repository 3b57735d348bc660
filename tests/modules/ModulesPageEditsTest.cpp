// What the user types in a module grid on the Modules page stays: an open cell editor is ended
// and its text saved by every way the day or the page is left, a Return that has not been
// handled yet when the day changes is no danger, the grids fit the page, and Tab walks on from
// grid to grid.
#include "GridFixture.h"
#include "ProgramRun.h"

#include "app/MenuBar_main.h"

#include "app/Toolbar_main.h"
#include "modules/ModProperty.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <memory>

namespace {

class ModulesPageEditsTest : public ModulesTest
{
protected:
    // Log (a text and a date field) and Other (a text field), each with a row yesterday; the
    // window shows yesterday on the Modules page.
    void SetUp() override
    {
        ModulesTest::SetUp();
        log = addModule("Log", {{"Note"}, {"When", ModField::DateTime}});
        other = addModule("Other", {{"Item"}});
        for (int ago : {2, 1, 0})
            addDay(daysAgo(ago));
        logRow = writeRows(log, daysAgo(1), {{"first", ""}}).value(0);
        writeRows(other, daysAgo(1), {{"x"}});
        open();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void openOnYesterday()
    {
        clickBar("RecordSwitchGroup", 1);
        ASSERT_EQ(window->MerPanel->currentIndex(), 1);
        clickBar("FromItemsGroup", 0);
        ASSERT_EQ(window->d.SQLDate(), daysAgo(1));
        ASSERT_EQ(window->ModLists.size(), 2);
    }
    ModulesListBox* grid(int i) const { return window->ModLists.at(i); }
    QWidget* page() const { return window->MerPanel->widget(1); }
    static QLineEdit* editor(ModulesListBox* g) { return qobject_cast<QLineEdit*>(g->ContentList->ActiveEditor()); }
    // Opens the editor of a cell with a double click and types after its text, without Return.
    static void typeAfter(ModulesListBox* g, int row, int column, const QString& text)
    {
        doubleClick(g->ContentList->viewport(), GridDriving::cellCentre(g, row, column));
        ASSERT_TRUE(editor(g));
        QTest::keyClick(editor(g), Qt::Key_End);
        QTest::keyClicks(editor(g), text);
    }
    // The stored note of yesterday's Log row.
    QString storedNote()
    {
        return value("SELECT mvalue_value FROM modrecordvalue WHERE mvalue_record_id = ? AND mvalue_field_id = ?",
                     {logRow, fieldIds(log).at(0)});
    }

    qint32 log = 0, other = 0, logRow = 0;
};

TEST_F(ModulesPageEditsTest, TheOpenCellIsSavedByEveryWayOut)
{
    const struct
    {
        const char* way;
        std::function<void()> leave;
    } ways[] = {
        {"day arrow", [this] { clickBar("FromItemsGroup", 0); }},
        {"Today", [this] { clickBar("FromToday", 1); }},
        {"calendar",
         [this] {
             dialogs.add(QDate::currentDate().addDays(-2));
             clickBar("FromItemsGroup", 1);
         }},
        {"page switch", [this] { clickBar("RecordSwitchGroup", 0); }},
        {"File > Quit", [] { MenuBar_main::instance()->item("FileQuit")->trigger(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        if (!window) {
            open();
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        openOnYesterday();
        const QString before = storedNote();
        typeAfter(grid(0), 0, 1, QStringLiteral(" ") + w.way);
        w.leave();
        EXPECT_EQ(storedNote(), before + " " + w.way);
        closeWindow();
    }
    EXPECT_TRUE(dialogs.shown.size() == 1) << told().toStdString(); // the calendar only
}

TEST_F(ModulesPageEditsTest, AReturnStillPendingWhenTheDayChangesIsSavedOnce)
{
    openOnYesterday();
    const QString longText(3000, QChar('w'));
    typeAfter(grid(0), 0, 1, QStringLiteral("!"));
    editor(grid(0))->setText(longText);
    QStringList warnings;
    static QStringList* caught = nullptr;
    caught = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg && caught)
                *caught << text;
        });
    // The Return and a click on the day arrow arrive together.
    QCoreApplication::postEvent(editor(grid(0)), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(editor(grid(0)), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    auto item = window->SubBar->FindItem("FromItemsGroup");
    const auto& back = *item->SegmentView.at(0);
    const QPoint at(item->Left + back.Left + back.Width / 2, item->Top + item->Height / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(window->SubBar,
                                    new QMouseEvent(type, at, window->SubBar->mapToGlobal(at), Qt::LeftButton,
                                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                    Qt::NoModifier));
    QApplication::processEvents();
    // The next turn brings the editor's own late hand-over of the Return, and the old grids go.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qInstallMessageHandler(previous);
    caught = nullptr;
    EXPECT_EQ(window->d.SQLDate(), daysAgo(2));
    EXPECT_EQ(storedNote(), longText);
    EXPECT_EQ(warnings, QStringList());
    // Back on the day, its grids work on.
    clickBar("FromItemsGroup", 2);
    ASSERT_EQ(window->ModLists.size(), 2);
    typeAfter(grid(0), 0, 1, QStringLiteral("?"));
    EXPECT_EQ(editor(grid(0))->text(), longText + "?");
}

// A window that goes with a cell open ends the edit, which lets events in as it goes: the
// network thread, due to start by then, does not start, and so is not left running.
TEST_F(ModulesPageEditsTest, AWindowGoingWithAnOpenCellStartsNoThread)
{
    // A window of this test's own, whose network thread waits until the test lets it start.
    closeWindow();
    open();
    window->TimerStartThread->stop();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    openOnYesterday();
    typeAfter(grid(0), 0, 1, QStringLiteral("!"));
    auto started = std::make_shared<std::atomic_bool>(false);
    QObject::connect(
        window->ThreadCheck, &QThread::started, window->ThreadCheck, [started] { *started = true; },
        Qt::DirectConnection);
    window->TimerStartThread->start(0);
    closeWindow();
    EXPECT_FALSE(*started);
}

TEST_F(ModulesPageEditsTest, GridsFitTheirPageInAWiderWindow)
{
    // Enough rows in Other for the scroll bar on the day before yesterday.
    writeRows(other, daysAgo(2), QList<QStringList>(30, {"y"}));
    // A toolbar wider than the page (a larger system font does it) widens the window.
    auto* wide = new QWidget;
    wide->setFixedSize(window->MerPanel->width() + 300, 8);
    window->TlbMain->addWidget(wide);
    QTRY_VERIFY(window->width() > window->MerPanel->width() + 200);
    openOnYesterday();
    for (bool scrolls : {false, true}) {
        SCOPED_TRACE(scrolls ? "with the scroll bar" : "without the scroll bar");
        if (scrolls)
            clickBar("FromItemsGroup", 0); // a day switch
        ASSERT_EQ(window->ModulesListScroll->isVisible(), scrolls);
        const int right = scrolls ? window->ModulesListScroll->x() : page()->width();
        for (ModulesListBox* g : window->ModLists) {
            SCOPED_TRACE(g->Caption().toStdString());
            // "Custom..." is drawn at the grid's right end.
            EXPECT_EQ(g->mapTo(page(), QPoint(g->width(), 0)).x(), right);
            QHeaderView* heading = g->ContentList->horizontalHeader();
            for (int c = 1; c < g->ContentList->ColumnCount(); ++c) {
                const int end = heading->sectionViewportPosition(c) + heading->sectionSize(c);
                EXPECT_LE(g->ContentList->viewport()->mapTo(page(), QPoint(end, 0)).x(), right) << c;
                EXPECT_GT(heading->sectionSize(c), 0) << c;
            }
        }
    }
}

TEST_F(ModulesPageEditsTest, TabWalksOnToTheNextGridAndThenOffThePage)
{
    openOnYesterday();
    typeAfter(grid(0), 0, 1, QStringLiteral("+"));
    // The date cell is passed; the walk goes on in the next grid.
    QTest::keyClick(editor(grid(0)), Qt::Key_Tab);
    EXPECT_EQ(grid(0)->ContentList->Cell(0, 1), "first+");
    EXPECT_FALSE(editor(grid(0)));
    ASSERT_TRUE(editor(grid(1)));
    EXPECT_EQ(editor(grid(1))->text(), "x");
    EXPECT_EQ(QApplication::focusWidget(), editor(grid(1)));
    // Past the last grid's last cell the focus leaves the page for the next control of the
    // window (the sub-toolbar's first stop), and Tab on from there comes round to the first
    // grid's first cell.
    QTest::keyClick(editor(grid(1)), Qt::Key_Tab);
    EXPECT_FALSE(editor(grid(1)));
    EXPECT_FALSE(editor(grid(0)));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_FALSE(page()->isAncestorOf(focus)) << focus->metaObject()->className();
    for (int i = 0; i < 40 && !editor(grid(0)) && QApplication::focusWidget(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(editor(grid(0)));
    EXPECT_EQ(editor(grid(0))->text(), "first+");
    EXPECT_EQ(QApplication::focusWidget(), editor(grid(0)));
}

// The program asked to end by a signal, or by the desktop session ending, saves the open cell as
// File > Quit does; a macro run by that save shows no message that would hold the end up (nobody
// may be there to answer it).
TEST_F(ModulesPageEditsTest, ASignalEndsTheRunWithTheOpenCellSaved)
{
    // Where the program shows the Modules page's switch and yesterday's first cell: as this
    // window shows them.
    auto item = window->SubBar->FindItem("RecordSwitchGroup");
    ASSERT_TRUE(item);
    const auto& modules = *item->SegmentView.at(1);
    const QPoint switchAt(item->Left + modules.Left + modules.Width / 2, item->Top + item->Height / 2);
    openOnYesterday();
    const QPoint cellAt = GridDriving::cellCentre(grid(0), 0, 1);
    auto back = window->SubBar->FindItem("FromItemsGroup");
    const QPoint backAt(back->Left + back->SegmentView.at(0)->Left + back->SegmentView.at(0)->Width / 2,
                        back->Top + back->Height / 2);
    closeWindow();
    auto at = [](const QPoint& p) { return QString("%1:%2").arg(p.x()).arg(p.y()); };

    const QString messageMacro = "EventHandle CellValueChange(\"note\")\n"
                                 "  ShowMessage(\"Changed: \" + GetCell(CurrentRow, \"note\"))\n"
                                 "  SetCell(CurrentRow, \"note\", GetCell(CurrentRow, \"note\") + \" seen\")\n"
                                 "End EventHandle\n";
    ModProperty refer;
    refer.Type = 1;
    refer.BelongsTo = fieldIds(log).at(0);
    refer.Name = QStringLiteral("ReferID");
    refer.Value = QStringLiteral("note");
    ASSERT_TRUE(refer.Update(true));
    const struct
    {
        const char* name;
        QString macro;
        QString typed;
        bool bySignal;   // else the session ends
        bool macroEnded; // the macro went on after its message: it adds " seen" at the end
    } cases[] = {
        {"no macro", QString(), " typed before the signal", true, false},
        {"a macro with a message", messageMacro, " typed with a macro", true, true},
        {"the session ending", messageMacro, " typed as the session ends", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModProperty macro;
        macro.Type = 0;
        macro.BelongsTo = log;
        macro.Name = QStringLiteral("Macro");
        macro.Value = c.macro;
        ASSERT_TRUE(macro.Update(true));
        const qsizetype seen = storedNote().count(" seen");
        const QString typing = "type:CellEditor:" + c.typed;
        ProgramRun program({"main", "click:SubBar:" + at(switchAt), "click:SubBar:" + at(backAt),
                            "dblclick:ContentList:" + at(cellAt), typing, c.bySignal ? "stay" : "quit"},
                           home() + "/driver.log");
        program.setVariable("MERROWIN_MODULES", "1");
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.waitForStep(typing)) << program.report().toStdString();
        if (c.bySignal)
            program.sendSignal(SIGTERM);
        ASSERT_TRUE(program.waitForEnd()) << program.report().toStdString();
        EXPECT_TRUE(program.endedNormally()) << program.report().toStdString();
        // The driver's click put the cursor inside the text.
        const QString stored = storedNote();
        EXPECT_TRUE(stored.contains(c.typed)) << stored.toStdString() << program.report().toStdString();
        EXPECT_EQ(stored.count(" seen"), seen + (c.macroEnded ? 1 : 0)) << stored.toStdString();
        EXPECT_EQ(stored.endsWith(" seen"), c.macroEnded) << stored.toStdString();
    }
}

} // namespace
