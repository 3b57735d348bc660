#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "ScreenRun.h"
#include "app/App.h"
#include "app/MenuBar_main.h"
#include "app/ShowMainWindow.h"
#include "app/Window_PopHelp.h"
#include "controls/CoreDateTitleBack.h"
#include "controls/RecordSwitchContolsWin.h"
#include "controls/SmartSplitter.h"
#include "controls/SubToolbar.h"
#include "controls/TextAreaUndoable.h"
#include "database/MerSettings.h"
#include "isolate/QueryBox.h"
#include "platform/WindowFit.h"
#include "record/NotesPlanBox.h"

#include <QBackingStore>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMutex>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <iostream>
#include <optional>

namespace {

// Activates a top-level window the way the window system does, and waits for it.
bool activate(QWidget* w)
{
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// The colour of the sub-toolbar's band, as the bar paints it now.
QColor band(SubToolbar* bar)
{
    return bar->grab().toImage().pixelColor(bar->width() - 3, 15);
}

// Presses a splitter at its middle, drags it by `distance` in `steps` steps and releases it.
void drag(SmartSplitter* s, int distance, int steps = 4)
{
    const QPoint grip(s->width() / 2, s->height() / 2);
    QTest::mousePress(s, Qt::LeftButton, {}, grip);
    for (int i = 1; i <= steps; ++i) {
        // The pointer's place is relative to the bar, which has followed the previous steps.
        const int step = distance / steps;
        const QPoint at = s->isVerticalBar() ? grip + QPoint(step, 0) : grip + QPoint(0, step);
        QMouseEvent move(QEvent::MouseMove, at, s->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(s, &move);
    }
    QTest::mouseRelease(s, Qt::LeftButton, {}, grip);
}

} // namespace

class MainWindowTest : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        App::ActiveChangeException = false;
        MainWindowFixture::TearDown();
    }

    // The main window, shown and active, on the page `value`.
    void showOnPage(int value)
    {
        open();
        window->show();
        ASSERT_TRUE(activate(window));
        const char* items[] = {"ViewRecord", nullptr, nullptr, "ViewIsolate", "ViewPlan", nullptr};
        if (value == 5)
            window->SubBar_GoToNotes();
        else if (items[value])
            MenuBar_main::instance()->item(QLatin1String(items[value]))->trigger();
        ASSERT_EQ(window->MerPanel->currentIndex(), value);
        QCoreApplication::processEvents();
    }
};

TEST_F(MainWindowTest, SubToolbarLooksActiveWhileTheMainWindowOrASheetOverItIsActive)
{
    open();
    SubToolbar* bar = window->SubBar;
    window->show();
    ASSERT_TRUE(activate(window));
    EXPECT_TRUE(bar->GetToolbarActived());
    EXPECT_EQ(band(bar), bar->BackgroundColor);

    QWidget other;
    other.resize(200, 100);
    other.show();
    ASSERT_TRUE(activate(&other));
    EXPECT_FALSE(bar->GetToolbarActived());
    EXPECT_EQ(band(bar), bar->InactiveBackgroundColor);

    ASSERT_TRUE(activate(window));
    EXPECT_EQ(band(bar), bar->BackgroundColor);

    // A sheet raised over the main window keeps the bar's active look while it is up.
    QDialog sheet(window);
    sheet.setWindowModality(Qt::WindowModal);
    App::ActiveChangeException = true;
    sheet.show();
    ASSERT_TRUE(activate(&sheet));
    EXPECT_EQ(App::ActivedNoSheetWindow.data(), window);
    EXPECT_TRUE(bar->GetToolbarActived());
    EXPECT_EQ(band(bar), bar->BackgroundColor);
    App::ActiveChangeException = false;
    sheet.close();
    ASSERT_TRUE(activate(window));
    EXPECT_EQ(band(bar), bar->BackgroundColor);
}

TEST_F(MainWindowTest, CheckThreadRunsTheNetworkStepsOffTheEventLoop)
{
    GlobalFunctions::db->Setting->OnlineSync = true;
    QMutex mutex;
    QMap<int, QThread*> threads;
    QMap<int, bool> loopTurned;
    Window_main::NetworkStepObserver = [&](int step) {
        // A slow network: the step lasts until the event loop has run a job posted from it,
        // which the loop can only do while the step runs elsewhere.
        auto turned = std::make_shared<QSemaphore>();
        QMetaObject::invokeMethod(
            qApp, [turned] { turned->release(); }, Qt::QueuedConnection);
        const bool ran = turned->tryAcquire(1, 10000);
        QMutexLocker lock(&mutex);
        threads[step] = QThread::currentThread();
        loopTurned[step] = ran;
    };
    open();
    window->show();

    ASSERT_TRUE(QTest::qWaitFor([this] { return window->ThreadCheck->isFinished(); }, 60000));
    QMutexLocker lock(&mutex);
    ASSERT_EQ(threads.keys(), (QList<int>{1, 2, 3}));
    for (QThread* t : std::as_const(threads))
        EXPECT_EQ(t, window->ThreadCheck);
    EXPECT_EQ(loopTurned.values(), (QList<bool>{true, true, true}));
}

TEST_F(MainWindowTest, TheFirstFrameOnScreenIsTheWholeWindowAsItDrawsItself)
{
    // The start-up makes the window's back buffer itself, before the first paint.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0); // a caret that does not blink looks the same in both
    GlobalFunctions::db.reset();
    ASSERT_TRUE(GlobalFunctions::ShowMainWindow());
    const std::unique_ptr<Window_main> shown(Window_main::instance());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
    const auto* onScreen = dynamic_cast<const QImage*>(shown->backingStore()->paintDevice());
    ASSERT_TRUE(onScreen);
    const bool same =
        QTest::qWaitFor([&] { return shown->grab().toImage().convertToFormat(onScreen->format()) == *onScreen; });
    QApplication::setCursorFlashTime(flashTime);
    EXPECT_TRUE(same);
    EXPECT_EQ(onScreen->size(), shown->size());
}

TEST_F(MainWindowTest, WindowKeepsItsSizeAndIsCentredOnA1024By768Screen)
{
    if (!ScreenRun::onOwnScreen())
        return ScreenRun::runOnScreen(home(), QSize(1024, 768));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.size(), QSize(1024, 768));
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height();
    // Centred by the window's own size; the frame around it may add a few pixels on one side.
    EXPECT_NEAR(frame.left() - screen.left(), screen.right() - frame.right(), frame.width() - window->width() + 1);
    EXPECT_NEAR(frame.top() - screen.top(), screen.bottom() - frame.bottom(), frame.height() - window->height() + 1);
    EXPECT_EQ(window->centralWidget()->size(), QSize(950, 550));

    // Not resizable.
    const QSize size = window->size();
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    window->resize(size + QSize(200, 150));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), size);

    // The help window opens over the main window: a click on a group's help icon.
    CoreDateTitleBack* title = window->GroupTitleBack[0];
    ASSERT_TRUE(title->isVisible());
    QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(18, 12));
    Window_PopHelp* help = Window_PopHelp::existing();
    ASSERT_TRUE(help && help->isVisible());
    EXPECT_NEAR(help->geometry().center().x(), window->geometry().center().x(), 2);
    EXPECT_NEAR(help->geometry().center().y(), window->geometry().center().y(), 2);
    help->close();
}

// A window larger than the screen's free area, as at a scale of 1.5 on a 1366 × 768 screen,
// starts at the area's top-left with its size kept, so that its menus and toolbar can be reached;
// a window opened over it keeps within the area too.
TEST_F(MainWindowTest, WindowLargerThanTheScreenStartsAtTheScreensTopLeft)
{
    if (!ScreenRun::onOwnScreen())
        return ScreenRun::runOnScreen(home(), QSize(1366, 768), 1.5);

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect frame = window->frameGeometry();
    ASSERT_GT(frame.height(), area.height()) << area.width() << "x" << area.height();
    EXPECT_EQ(frame.topLeft(), area.topLeft()) << frame.x() << "," << frame.y();
    EXPECT_EQ(window->centralWidget()->size(), QSize(950, 550));

    CoreDateTitleBack* title = window->GroupTitleBack[0];
    QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(18, 12));
    Window_PopHelp* help = Window_PopHelp::existing();
    ASSERT_TRUE(help && help->isVisible());
    EXPECT_TRUE(area.contains(help->frameGeometry().topLeft()))
        << help->frameGeometry().x() << "," << help->frameGeometry().y();
    help->close();
}

TEST_F(MainWindowTest, IsolateSplitterResizesTheCriteriaAndTheResultsBothWays)
{
    showOnPage(3);
    SmartSplitter* s = window->QuerySplitter();
    const QRect criteria = window->QueryList()->geometry();
    const QRect results = window->ResultList()->geometry();
    EXPECT_EQ(s->y(), 170 - 31 - 3); // moved up by its Open handler before anything was attached
    EXPECT_EQ(s->handleCount, 1);    // one large dimple
    EXPECT_TRUE(s->handleDimple && s->handleLarge);

    drag(s, -40);
    EXPECT_EQ(window->QueryList()->height(), criteria.height() - 40);
    EXPECT_EQ(window->ResultList()->y(), results.y() - 40);
    EXPECT_EQ(window->ResultList()->height(), results.height() + 40);
    EXPECT_TRUE(window->QueryList()->isVisible());
    EXPECT_TRUE(window->ResultList()->isVisible());

    drag(s, 40);
    EXPECT_EQ(window->QueryList()->geometry(), criteria);
    EXPECT_EQ(window->ResultList()->geometry(), results);
}

// Dragged down as far as the mouse goes, the bar stops where the result list keeps its headers
// and some rows; dragged back, everything is as it was.
TEST_F(MainWindowTest, IsolateSplitterDraggedDownKeepsTheResultList)
{
    showOnPage(3);
    SmartSplitter* s = window->QuerySplitter();
    QTreeWidget* list = window->ResultList();
    const QRect criteria = window->QueryList()->geometry();
    const QRect results = list->geometry();
    const int top = s->y();
    for (const int distance : {300, 340, 360, 600}) {
        SCOPED_TRACE(distance);
        drag(s, distance);
        EXPECT_TRUE(list->isVisible());
        EXPECT_TRUE(list->header()->isVisible());
        // The list keeps its far edge, and the bar stops 120 pixels short of it.
        EXPECT_EQ(list->geometry().bottom(), results.bottom());
        EXPECT_EQ(s->y(), results.bottom() + 1 - 120);
        EXPECT_EQ(list->y() - s->y(), results.y() - top);
        EXPECT_GE(list->viewport()->height(), 3 * list->fontMetrics().height());
        drag(s, top - s->y(), 1);
        EXPECT_EQ(window->QueryList()->geometry(), criteria);
        EXPECT_EQ(list->geometry(), results);
    }
}

TEST_F(MainWindowTest, NotesAndGoalsSplittersResizeTheirNeighbours)
{
    showOnPage(5);
    SmartSplitter* notes = window->NotesPage().NotesSplitter;
    SmartSplitter* goals = window->NotesPage().GoalsSplitter;
    for (SmartSplitter* s : {notes, goals}) {
        EXPECT_TRUE(s->handleDimple && s->handleLarge) << s->objectName().toStdString();
        EXPECT_EQ(s->handleCount, 1);
    }
    const int shortWidth = window->NotesPage().ShortPlan->width();
    const int titleWidth = window->NotesPage().NotesTitle->width();
    const int notesWidth = window->NotesPage().EdfNote->width();

    drag(notes, -100); // toward the goals
    EXPECT_EQ(window->NotesPage().ShortPlan->width(), shortWidth - 100);
    EXPECT_EQ(window->NotesPage().LongPlan->width(), shortWidth - 100);
    EXPECT_EQ(window->NotesPage().NotesTitle->width(), titleWidth + 100);
    EXPECT_EQ(window->NotesPage().EdfNote->width(), notesWidth + 100);
    drag(notes, 160); // toward the notes
    EXPECT_EQ(window->NotesPage().NotesTitle->width(), titleWidth - 60);
    EXPECT_EQ(window->NotesPage().NotesTitle->x() + window->NotesPage().NotesTitle->width(), 940);
    for (QWidget* c :
         {static_cast<QWidget*>(window->NotesPage().ShortPlan), static_cast<QWidget*>(window->NotesPage().LongPlan),
          static_cast<QWidget*>(window->NotesPage().NotesTitle), static_cast<QWidget*>(window->NotesPage().EdfNote)})
        EXPECT_TRUE(c->isVisible()) << c->objectName().toStdString();

    const int shortHeight = window->NotesPage().ShortPlan->height();
    const int longHeight = window->NotesPage().LongPlan->height();
    drag(goals, -60);
    EXPECT_EQ(window->NotesPage().ShortPlan->height(), shortHeight - 60);
    EXPECT_EQ(window->NotesPage().LongPlan->height(), longHeight + 60);
    EXPECT_TRUE(window->NotesPage().ShortPlan->isVisible());
    EXPECT_TRUE(window->NotesPage().LongPlan->isVisible());
}

TEST_F(MainWindowTest, RefusedCloseKeepsTheSplittersWorking)
{
    showOnPage(3);
    const int criteriaHeight = window->QueryList()->height();
    struct Case
    {
        const char* name;
        bool daySaves, planSaves;
    };
    for (const Case& c : {Case{"failed save", false, true}, Case{"Don't Quit", true, false}}) {
        window->IsChange = !c.daySaves;
        window->saveResult = c.daySaves;
        window->planSaveResult = c.planSaves;
        if (!c.planSaves)
            dialogs.add(QStringLiteral("Don't Quit"));
        EXPECT_FALSE(window->close()) << c.name;
        QCoreApplication::processEvents();
        ASSERT_TRUE(window->isVisible()) << c.name;
        drag(window->QuerySplitter(), -20);
        EXPECT_EQ(window->QueryList()->height(), criteriaHeight - 20) << c.name;
        drag(window->QuerySplitter(), 20);
        EXPECT_EQ(window->QueryList()->height(), criteriaHeight) << c.name;
    }
}

namespace {

struct PageScreen
{
    const char* name;
    QSize pixels;
    std::optional<QMargins> frame; // device pixels; none: the platform's
    bool scrolls;                  // the window is larger than the screen's free area
};

void PrintTo(const PageScreen& s, std::ostream* os)
{
    *os << s.name;
}

// From the right end of the record page's switch to the end of the sub-toolbar, as designed.
constexpr int kRecordSwitchToTheEnd = 10;
constexpr int kRecordSwitchPanelToTheEnd = -15; // it reaches past the end, as designed

} // namespace

// The pages lay themselves out by their own size, which the window's fitting to a small screen
// leaves as it was designed: the same places on a screen where the window scrolls as on one where
// it fits.
class PagesOnScreens : public MainWindowTest, public ::testing::WithParamInterface<PageScreen>
{
protected:
    void TearDown() override
    {
        WindowFit::assumeFrame(std::nullopt);
        MainWindowTest::TearDown();
    }

    // The main window as the program shows it on the screen, fitted to it, on the page `value`.
    void showFittedOnPage(int value)
    {
        WindowFit::install();
        WindowFit::assumeFrame(GetParam().frame);
        showOnPage(value);
        const auto* scroll = qobject_cast<QScrollArea*>(window->centralWidget());
        ASSERT_EQ(scroll && scroll->objectName() == QLatin1String("FitScroll"), GetParam().scrolls);
    }

    // Picks a section in the sub-toolbar's plan drop-down, with the mouse.
    void pickPlanSection(int section)
    {
        const auto item = window->SubBar->FindItem(QStringLiteral("PlanDropDown"));
        ASSERT_TRUE(item);
        const auto& segment = *item->SegmentView.at(0);
        dialogs.add(section);
        QTest::mouseClick(window->SubBar, Qt::LeftButton, {},
                          QPoint(item->Left + segment.Left + segment.Width / 2, item->Top + item->Height / 2));
        ASSERT_EQ(dialogs.shown.last().kind, "popup-menu");
    }
};

TEST_P(PagesOnScreens, PlanSectionsReachTenPixelsAboveTheWindowsBottom)
{
    if (!ScreenRun::onOwnScreen())
        return ScreenRun::runOnScreen(home(), GetParam().pixels, 1, !GetParam().frame);
    showFittedOnPage(4);
    const Window_main::PlanControls& plan = window->PlanPage();
    const struct
    {
        int section;
        TextAreaUndoable* area;
        QRect geometry; // in the page, which starts 31 pixels down the window
    } cases[] = {
        {3, plan.EditField4, {10, 200 - 31, 930, 340}}, {1, plan.EditField5, {10, 235 - 31, 930, 305}},
        {2, plan.EditField3, {10, 210 - 31, 930, 330}}, {4, plan.EditField6, {10, 210 - 31, 930, 330}},
        {5, plan.EditField7, {10, 210 - 31, 930, 330}}, {0, plan.EditField5, {10, 300 - 31, 170, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        pickPlanSection(c.section);
        EXPECT_EQ(c.area->geometry(), c.geometry);
        EXPECT_TRUE(c.area->isVisible());
    }
    EXPECT_EQ(plan.EditField7->geometry(), QRect(770, 300 - 31, 170, 240));
}

// The splitters move and resize their neighbours by the distance dragged, also while the view of
// a window larger than its screen is scrolled away from the form's top-left.
TEST_P(PagesOnScreens, SplittersResizeTheirNeighboursWhereverTheViewIsScrolled)
{
    if (!ScreenRun::onOwnScreen())
        return ScreenRun::runOnScreen(home(), GetParam().pixels, 1, !GetParam().frame);
    showFittedOnPage(3);
    if (auto* scroll = qobject_cast<QScrollArea*>(window->centralWidget())) {
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        ASSERT_GT(scroll->verticalScrollBar()->value(), 0);
    }
    const QRect criteria = window->QueryList()->geometry();
    const QRect results = window->ResultList()->geometry();
    drag(window->QuerySplitter(), -40);
    EXPECT_EQ(window->QueryList()->geometry(), criteria.adjusted(0, 0, 0, -40));
    EXPECT_EQ(window->ResultList()->geometry(), results.adjusted(0, -40, 0, 0));
    drag(window->QuerySplitter(), 40);
    EXPECT_EQ(window->QueryList()->geometry(), criteria);
    EXPECT_EQ(window->ResultList()->geometry(), results);

    window->SubBar_GoToNotes();
    QCoreApplication::processEvents();
    const Window_main::NotesControls& n = window->NotesPage();
    const QRect shortGoals = n.ShortPlan->geometry();
    const QRect longGoals = n.LongPlan->geometry();
    const QRect notes = n.EdfNote->geometry();
    drag(n.NotesSplitter, -100); // toward the goals
    EXPECT_EQ(n.ShortPlan->geometry(), shortGoals.adjusted(0, 0, -100, 0));
    EXPECT_EQ(n.EdfNote->geometry(), notes.adjusted(-100, 0, 0, 0));
    drag(n.GoalsSplitter, 60);
    EXPECT_EQ(n.ShortPlan->geometry(), shortGoals.adjusted(0, 0, -100, 60));
    EXPECT_EQ(n.LongPlan->geometry(), longGoals.adjusted(0, 60, -100, 0));
}

// A page shown anew starts at its top-left, whatever the page before it left the view at. The
// sub-toolbar, wider than the view, does not move the view sideways when it takes the focus.
TEST_P(PagesOnScreens, APageShownAnewStartsAtItsTopLeft)
{
    if (!ScreenRun::onOwnScreen())
        return ScreenRun::runOnScreen(home(), GetParam().pixels, 1, !GetParam().frame);
    showFittedOnPage(0);
    auto* scroll = qobject_cast<QScrollArea*>(window->centralWidget());
    const auto at = [scroll] {
        return scroll ? QPoint(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value()) : QPoint();
    };
    const auto awayFromTopLeft = [scroll] {
        if (!scroll)
            return;
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        ASSERT_GT(scroll->horizontalScrollBar()->value(), 0);
    };
    for (const char* page : {"ViewIsolate", "ViewPlan", "ViewIsolate", "ViewRecord", "ViewPlan", "ViewRecord"}) {
        SCOPED_TRACE(page);
        awayFromTopLeft();
        MenuBar_main::instance()->item(QLatin1String(page))->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(at(), QPoint());
    }
    awayFromTopLeft();
    window->SubBar_GoToNotes();
    QCoreApplication::processEvents();
    EXPECT_EQ(at(), QPoint());

    // By Tab from the last control of the page before it.
    window->SubBar_GoToCoreData();
    QCoreApplication::processEvents();
    ASSERT_EQ(at(), QPoint());
    QWidget* before = window->SubBar->previousInFocusChain();
    while (before && before->focusPolicy() == Qt::NoFocus)
        before = before->previousInFocusChain();
    ASSERT_TRUE(before);
    before->setFocus(Qt::MouseFocusReason);
    if (scroll)
        scroll->horizontalScrollBar()->setValue(0);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window->SubBar);
    EXPECT_EQ(at().x(), 0);
}

// The sub-toolbar spans the page, and its group at the right ends as far from the bar's end as on
// a screen the window fits, also where the window is larger than the screen and scrolls.
TEST_P(PagesOnScreens, TheSubToolbarSpansThePageWithItsRightGroupAtItsEnd)
{
    if (!ScreenRun::onOwnScreen())
        return ScreenRun::runOnScreen(home(), GetParam().pixels, 1, !GetParam().frame);
    GlobalFunctions::TurnOnModule = true; // the record page's switch then has its third segment
    showFittedOnPage(0);
    SubToolbar* bar = window->SubBar;
    EXPECT_EQ(bar->width(), window->MerPanel->width());
    const auto group = bar->FindItem(QStringLiteral("RecordSwitchGroup"));
    ASSERT_TRUE(group);
    EXPECT_EQ(bar->width() - (group->Left + group->Width), kRecordSwitchToTheEnd)
        << group->Left << " + " << group->Width << " in " << bar->width();
    // The bar's copy of its groups in controls, built as it is first asked for (by then the
    // window has been fitted to the screen), stands where the drawn group does.
    const QWidget* panel = bar->Hidden().RecordSwitchWin;
    EXPECT_EQ(bar->width() - (panel->x() + panel->width()), kRecordSwitchPanelToTheEnd)
        << panel->x() << " + " << panel->width() << " in " << bar->width();
}

// At its first start the main window opens with its frame where the centring of the window's own
// size puts it, as it did before the window fitting, on a screen whose platform draws the frames
// (a window manager's frame is not known before the window is first shown).
TEST_F(MainWindowTest, TheFirstStartPutsTheFrameWhereTheWindowsSizeIsCentred)
{
    if (!ScreenRun::onOwnScreen())
        return ScreenRun::runOnScreen(home(), {1280, 1024});
    WindowFit::install();
    open();
    const QSize size = window->size();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_EQ(window->size(), size);
    const QRect area = WindowFit::usableArea(window->screen());
    const QPoint centred(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    EXPECT_EQ(window->frameGeometry().topLeft(), centred);
    EXPECT_EQ(window->geometry().topLeft(), centred + QPoint(2, 2)); // the platform's frame
}

INSTANTIATE_TEST_SUITE_P(Screens, PagesOnScreens,
                         ::testing::Values(PageScreen{"800x600", {800, 600}, std::nullopt, true},
                                           PageScreen{"800x600_framed", {800, 600}, QMargins(1, 20, 1, 5), true},
                                           PageScreen{"1280x1024_framed", {1280, 1024}, QMargins(1, 20, 1, 5), false}),
                         [](const ::testing::TestParamInfo<PageScreen>& info) { return std::string(info.param.name); });
