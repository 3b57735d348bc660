/*
 * Drives splitter bars with synthetic mouse events and compares their position, limits, signals
 * and the geometry of their neighbours with worked-out pixel values. Tests place widgets in a
 * window first and then call initializeSmartSplitter(), or show the window, because that step
 * looks for touching neighbours and derives the limits from them. Afterwards drag(),
 * setProportion() or behave() places the bar, which in turn moves, resizes or hides what is
 * attached. Warnings land in the inherited dialogs record, so a test can read the last message or
 * check that nothing was shown.
 */
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "MerTest.h"
#include "controls/SmartSplitter.h"
#include "isolate/QueryBox.h"
#include "record/NotesPlanBox.h"

// The window member is the default parent for widgets from bar() and list(), so Qt deletes them
// along with it and the tests can hold plain pointers.
class SmartSplitterTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        // A known size keeps limits that depend on the window reproducible; tests that need
        // another size resize it before set-up.
        window.resize(600, 500);
    }

    // Builds the bar without setting it up, so that the caller can still fill in public fields
    // before initializeSmartSplitter(). The object name is the one quoted in the expected warning
    // texts.
    SmartSplitter* bar(QRect r, QWidget* parent = nullptr)
    {
        auto* s = new SmartSplitter(parent ? parent : &window);
        s->setObjectName("TestSplitter");
        s->setGeometry(r);
        return s;
    }

    QListWidget* list(QRect r, QWidget* parent = nullptr)
    {
        auto* l = new QListWidget(parent ? parent : &window);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        l->setGeometry(r);
        return l;
    }

    // Presses the bar, drags it by steps toward `target` (its position), releases.
    static void drag(SmartSplitter* s, QList<int> targets, bool release = true)
    {
        // Grips the bar at local (5, 5); the 5 in the points below is this grip offset.
        QTest::mousePress(s, Qt::LeftButton, {}, QPoint(5, 5));
        for (int target : targets) {
            // Event points are local to the bar, which moves under the pointer, so the point is
            // worked out afresh from position() at each step. With the bar at 200 and a target of
            // 50, the local y is 5 + 50 − 200 = −145.
            const QPoint at =
                s->isVerticalBar() ? QPoint(5 + target - s->position(), 5) : QPoint(5, 5 + target - s->position());
            // A move event has no changed button, just a held one, hence NoButton followed by
            // LeftButton. Sending it directly reaches the bar even when the point lies outside its
            // rectangle.
            QMouseEvent move(QEvent::MouseMove, at, s->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(s, &move);
        }
        // Releasing at the grip point asks for no further movement. A test of deferred dragging
        // passes false and releases by itself, to look at the state in between.
        if (release)
            QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(5, 5));
    }

    QWidget window;
};

TEST_F(SmartSplitterTest, DragSnapsAndStopsAtTheOffsets)
{
    struct Case
    {
        int from, to, expected;
        bool stopAtMin, atMin, atMax;
    };
    // Between a limit and its offset the bar cannot rest; it goes to the nearer end. At the low
    // end half of 75 is 37.5, so 38 goes to 75 and 37 to 0. At the high end the offset lies at 400
    // − 120 = 280 and the midpoint is 340, which still goes to 280, while 341 goes to 400.
    // StopAtMinOffset switches off the snap to the minimum, so 10 ends at 75.
    const QList<Case> cases = {
        {200, 50, 75, false, false, false}, {200, 38, 75, false, false, false},   {200, 37, 0, false, true, false},
        {0, 50, 75, false, false, false},   {200, 340, 280, false, false, false}, {200, 341, 400, false, false, true},
        {200, 10, 75, true, false, false},
    };
    for (const Case& c : cases) {
        QWidget w;
        w.resize(600, 500);
        auto* s = new SmartSplitter(&w);
        s->setGeometry(0, 200, 945, 10);
        s->MinLimitOffset = 75;
        s->MaxLimit = 400;
        s->MaxLimitOffset = 120;
        s->StopAtMinOffset = c.stopAtMin;
        s->initializeSmartSplitter();
        // A start other than 200 is reached by a first drag, so the case from 0 begins with the
        // bar already snapped to its minimum.
        if (c.from != 200)
            drag(s, {c.from});
        drag(s, {c.to});
        EXPECT_EQ(s->position(), c.expected) << c.from << "->" << c.to;
        EXPECT_EQ(s->isAtMinLimit(), c.atMin) << c.from << "->" << c.to;
        EXPECT_EQ(s->isAtMaxLimit(), c.atMax) << c.from << "->" << c.to;
    }
}

TEST_F(SmartSplitterTest, OrientationAndNoAttachmentGuards)
{
    // A bar is vertical when it is higher than wide; a square one counts as horizontal.
    auto* square = bar(QRect(0, 0, 10, 10));
    auto* narrow = bar(QRect(50, 0, 9, 10));
    square->initializeSmartSplitter();
    narrow->initializeSmartSplitter();
    EXPECT_FALSE(square->isVerticalBar());
    EXPECT_TRUE(narrow->isVerticalBar());

    auto* s = bar(QRect(0, 200, 300, 10));
    s->initializeSmartSplitter();
    // With nothing attached the request is ignored, and silently, because set-up leaves the
    // warnings off.
    s->setPosition(100);
    EXPECT_EQ(s->position(), 200);
    EXPECT_EQ(dialogs.shown.size(), 0);
}

TEST_F(SmartSplitterTest, DeferredDragMovesControlsOnceAtRelease)
{
    auto* s = bar(QRect(0, 200, 300, 10));
    auto* below = list(QRect(0, 210, 300, 200));
    s->DisableLiveDrag = true;
    s->initializeSmartSplitter();
    ASSERT_EQ(s->attachedControls(), QList<QWidget*>{below});
    QSignalSpy moved(s, &SmartSplitter::Moved);
    // While the button is held, position() follows the pointer, but Moved and the neighbours wait
    // for the release.
    drag(s, {220, 240, 260}, false);
    EXPECT_EQ(s->position(), 260);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(below->y(), 210);
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(moved.count(), 1);
    // The single signal carries the whole distance, 260 − 200 = 60, not the last step of 20. The
    // list's top goes from 210 to 270 and its height from 200 to 140, so it still ends at 410.
    EXPECT_EQ(moved[0][0].toInt(), 60);
    EXPECT_EQ(below->y(), 270);
    EXPECT_EQ(below->height(), 140); // its far edge stays where it was

    // With live dragging off, a click without movement still raises Moved, with a distance of 0.
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(moved.last()[0].toInt(), 0);
}

TEST_F(SmartSplitterTest, ProportionalBarFollowsTheWindow)
{
    window.resize(600, 410);
    auto* s = bar(QRect(0, 200, 300, 10));
    s->StayProportional = true;
    s->initializeSmartSplitter();
    // The range ends at the window height less the bar: 410 − 10 = 400, so a bar at 200 stands at
    // 0.5. Once the window is 510 high the range is 500, and behave() puts the bar at 250, a move
    // of 50.
    EXPECT_EQ(s->proportionRangeMax(), 400);
    EXPECT_DOUBLE_EQ(s->proportion(), 0.5);
    QSignalSpy moved(s, &SmartSplitter::Moved);
    window.resize(600, 510);
    s->behave();
    EXPECT_EQ(s->position(), 250);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 50);

    // An explicit attach() takes a control that does not touch the bar. Its far edge, 300 + 210 =
    // 510, becomes the maximum, so the excessive proportion of 2.0 ends there.
    s->attach(list(QRect(0, 300, 300, 210)));
    s->setProportion(2.0);
    EXPECT_EQ(s->position(), 510);
    EXPECT_TRUE(s->isAtMaxLimit());
    EXPECT_LE(s->proportion(), 1.0);
}

TEST_F(SmartSplitterTest, EmptyProportionalRangeDoesNotDivideByZero)
{
    window.resize(600, 210);
    auto* s = bar(QRect(0, 200, 300, 10));
    s->StayProportional = true;
    s->MinLimit = 200; // min and max both 200: an empty range
    s->initializeSmartSplitter();
    s->setMinLimit(200);
    s->behave();
    EXPECT_EQ(s->position(), 200);
    // A NaN would spread into positions later computed from the proportion.
    EXPECT_FALSE(std::isnan(s->proportion()));
    drag(s, {150});
    EXPECT_EQ(s->position(), 200);
    EXPECT_FALSE(std::isnan(s->proportion()));
}

TEST_F(SmartSplitterTest, SetProportionChecksTheValueTypeWhenWarningsAreOn)
{
    auto* s = bar(QRect(0, 200, 300, 10));
    list(QRect(0, 210, 300, 200));
    s->showWarningsDialogs = true; // before set-up: forced back to false
    QObject::connect(s, &SmartSplitter::Open, [s] { s->showWarningsDialogs = false; });
    s->initializeSmartSplitter();
    EXPECT_FALSE(s->showWarningsDialogs);
    s->showWarningsDialogs = true;
    const int before = s->position();
    // An integer is refused with a message and the bar stays where it is. The integer 0 further
    // down is the exception and passes without one.
    s->setProportion(3);
    EXPECT_EQ(s->position(), before);
    EXPECT_EQ(dialogs.last().message,
              "The value type passed to the SmartSplitter 'TestSplitter' method 'setProportion' is not a single or "
              "double.\n\nProportion must be referenced as a single or double - double is preferred as that is how "
              "it is referenced internally.");
    const int shown = dialogs.shown.size();
    s->setProportion(0);
    EXPECT_EQ(dialogs.shown.size(), shown);

    s->setDebug(true);
    EXPECT_EQ(dialogs.last().message, "SmartSplitter 'TestSplitter' enableDebugCanvasCode is set to False so it "
                                      "cannot connect to CanvasSmartSplitterDebugger.");
}

TEST_F(SmartSplitterTest, ConcealedBarRefusesPresses)
{
    auto* s = bar(QRect(0, 200, 300, 10));
    s->initializeSmartSplitter();
    s->setConceal(true);
    QSignalSpy downs(s, &SmartSplitter::MouseDown);
    // The press is refused before MouseDown is raised, so the move that follows has no drag to
    // continue.
    drag(s, {150});
    EXPECT_EQ(downs.count(), 0);
    EXPECT_EQ(s->position(), 200);
    // Entering a concealed bar must not set a cursor on it, since there is nothing to grip.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(s, &enter);
    EXPECT_FALSE(s->testAttribute(Qt::WA_SetCursor));
}

TEST_F(SmartSplitterTest, AttachesTouchingNeighboursByKindAndPlace)
{
    auto* s = bar(QRect(0, 100, 200, 10));
    auto* above = list(QRect(10, 40, 100, 58));     // bottom 98: touches
    auto* far = list(QRect(10, 300, 100, 55));      // far away
    // The bar ends at x = 200, so these two lists leave gaps of 4 and 5 pixels; the first still
    // counts as touching, the second does not.
    auto* right = list(QRect(204, 110, 50, 50));    // just beyond the right end, top on the bar's bottom
    auto* tooRight = list(QRect(205, 110, 50, 50)); // one pixel further
    // A control may overhang both ends of the bar and still be attached; this one spans −20 to
    // 380.
    auto* wide = new QLineEdit(&window);
    wide->setGeometry(-20, 110, 400, 20);
    s->initializeSmartSplitter();
    const QList<QWidget*> attached = s->attachedControls();
    EXPECT_TRUE(attached.contains(above));
    EXPECT_TRUE(attached.contains(right));
    EXPECT_TRUE(attached.contains(wide));
    EXPECT_FALSE(attached.contains(far));
    EXPECT_FALSE(attached.contains(tooRight));

    const int i = s->attachedIndex(above);
    // A control behind the bar keeps its place and gives or takes room by its size alone.
    EXPECT_TRUE(s->attachedBehind(i));
    EXPECT_FALSE(s->attachedShouldMove(i));
    EXPECT_TRUE(s->attachedShouldResize(i));
    EXPECT_EQ(s->attachedMinSizeVisible(i), 20);
    // The derived offset keeps the list's minimum visible: the limit is 40 − 10 = 30, and 20
    // visible pixels put the bar at 40 + 20 = 60, which is 30 further on.
    EXPECT_GE(s->MinLimitOffset, 30);
    const int w = s->attachedIndex(wide);
    EXPECT_TRUE(s->attachedShouldMove(w));
    EXPECT_FALSE(s->attachedShouldResize(w)); // a single-line field keeps its height
}

TEST_F(SmartSplitterTest, FiveMissingPixelsDoNotTouch)
{
    auto* s = bar(QRect(0, 100, 200, 10));
    auto* above = list(QRect(10, 40, 100, 55)); // bottom 95
    s->initializeSmartSplitter();
    EXPECT_FALSE(s->attachedControls().contains(above));
}

TEST_F(SmartSplitterTest, GroupBoxBringsItsEmbeddedControls)
{
    auto* s = bar(QRect(0, 100, 300, 10));
    auto* group = new QGroupBox(&window);
    group->setGeometry(0, 110, 300, 150);
    auto* one = new QCheckBox(group);
    one->setGeometry(10, 20, 100, 20);
    auto* two = new QCheckBox(group);
    two->setGeometry(10, 50, 100, 20);
    s->initializeSmartSplitter();
    // The container comes first and its children follow; the indices 0 to 2 below rely on this
    // order.
    ASSERT_EQ(s->attachedControls(), (QList<QWidget*>{group, one, two}));
    EXPECT_TRUE(s->attachedShouldMove(0));
    EXPECT_TRUE(s->attachedShouldResize(0));
    EXPECT_EQ(s->attachedMinSizeVisible(0), 28);
    EXPECT_EQ(s->MaxLimitOffset, 100);
    // Child coordinates are relative to the group, so the check boxes travel with it; moving them
    // as well would shift them twice.
    for (int i : {1, 2}) {
        EXPECT_FALSE(s->attachedShouldMove(i));
        EXPECT_FALSE(s->attachedShouldResize(i));
    }

    // Detaching the container takes its embedded controls with it.
    s->unAttach(group);
    EXPECT_TRUE(s->attachedControls().isEmpty());
    EXPECT_EQ(s->maxLimitControl(), group); // the limit control stays
    EXPECT_EQ(dialogs.shown.size(), 0);

    auto* only = bar(QRect(0, 100, 300, 10));
    // Open is raised inside initializeSmartSplitter(), so a flag set in the handler is in force
    // when the group is attached there.
    QObject::connect(only, &SmartSplitter::Open, [only, group] {
        only->doNotAttachEmbeddedControls = true;
        only->attach(group);
    });
    only->initializeSmartSplitter();
    EXPECT_EQ(only->attachedControls(), QList<QWidget*>{group});
}

TEST_F(SmartSplitterTest, EmbeddedFieldResizesOnlyNearItsContainersEdge)
{
    auto* group = new QGroupBox(&window);
    group->setGeometry(0, 0, 300, 100);
    auto* multi = new QPlainTextEdit(group);
    multi->setGeometry(10, 20, 200, 77); // bottom 3 pixels above the group's bottom
    auto* single = new QLineEdit(group);
    single->setGeometry(220, 40, 60, 20);
    auto* s = bar(QRect(0, 100, 300, 10));
    s->initializeSmartSplitter();
    ASSERT_EQ(s->attachedControls().size(), 3);
    // The text box reaches almost to the group's edge and has to shrink with it. The line edit
    // ends at 60, 40 pixels short of that edge, and keeps its height.
    EXPECT_TRUE(s->attachedShouldResize(s->attachedIndex(multi)));
    EXPECT_FALSE(s->attachedShouldResize(s->attachedIndex(single)));
    EXPECT_FALSE(s->attachedShouldMove(s->attachedIndex(multi)));
    EXPECT_FALSE(s->attachedShouldMove(s->attachedIndex(single)));
}

TEST_F(SmartSplitterTest, OtherTabPagesAreNotAttached)
{
    auto* tabs = new QTabWidget(&window);
    tabs->setGeometry(0, 0, 600, 500);
    auto* page0 = new QWidget;
    auto* page1 = new QWidget;
    tabs->addTab(page0, "A");
    tabs->addTab(page1, "B");
    // Both lists have the same geometry within their own page, so position alone cannot tell them
    // apart; the page they belong to must decide.
    auto* s = bar(QRect(0, 100, 300, 10), page0);
    auto* mine = list(QRect(0, 110, 300, 100), page0);
    auto* other = list(QRect(0, 110, 300, 100), page1);
    s->initializeSmartSplitter();
    EXPECT_TRUE(s->attachedControls().contains(mine));
    EXPECT_FALSE(s->attachedControls().contains(other));
}

TEST_F(SmartSplitterTest, BarMovesResizesHidesAndShowsAttachedControls)
{
    auto* above = list(QRect(0, 0, 300, 100));
    auto* s = bar(QRect(0, 100, 300, 10));
    auto* below = list(QRect(0, 110, 300, 200));
    s->initializeSmartSplitter();
    // A zero offset lets the bar rest close to its minimum; otherwise the position 15 used below
    // would snap away.
    s->setMinLimitOffset(0);
    drag(s, {150});
    EXPECT_EQ(above->height(), 150);
    // The lower list keeps its far edge at 110 + 200 = 310: its top is 150 + 10 = 160 and its
    // height 310 − 160 = 150.
    EXPECT_EQ(below->y(), 160);
    EXPECT_EQ(below->height(), 150);

    // Snap onto the derived minimum (the top of the upper list less the bar): the list collapses.
    drag(s, {-20});
    // The list's top is 0 and the bar is 10 high, so the limit is −10 and the requested −20 is cut
    // to it.
    EXPECT_EQ(s->position(), -10);
    EXPECT_TRUE(s->isAtMinLimit());
    EXPECT_TRUE(above->isHidden());
    // Back by 25: its size is 25 − 10 = 15, below its minimum of 20, so it stays hidden …
    drag(s, {15});
    EXPECT_TRUE(above->isHidden());
    // … and shows again from 30 on, with its far edge on the bar.
    drag(s, {20});
    EXPECT_FALSE(above->isHidden());
    EXPECT_EQ(above->height(), 20);
}

TEST_F(SmartSplitterTest, NestedSplitterOfSameOrientationMovesWithoutResizing)
{
    auto* s = bar(QRect(0, 100, 300, 10));
    auto* nested = bar(QRect(0, 110, 300, 10));
    list(QRect(0, 120, 300, 100));
    s->initializeSmartSplitter();
    const int i = s->attachedIndex(nested);
    // The lookups below need a real index, so the test stops here if the nested bar was not
    // attached.
    ASSERT_GE(i, 0);
    EXPECT_TRUE(s->attachedShouldMove(i));
    // Resizing would change the nested bar's thickness, so it is just shifted.
    EXPECT_FALSE(s->attachedShouldResize(i));
}

TEST_F(SmartSplitterTest, WarningsNameTheControlAndMethod)
{
    auto* s = bar(QRect(0, 100, 300, 10));
    auto* stray = list(QRect(0, 400, 100, 50));
    stray->setObjectName("Stray");
    s->initializeSmartSplitter();
    s->unAttach(stray);
    EXPECT_EQ(dialogs.shown.size(), 0); // warnings are off after set-up
    s->showWarningsDialogs = true;
    s->unAttach(stray);
    EXPECT_EQ(dialogs.last().message, "The control 'Stray' passed to the SmartSplitter 'TestSplitter' method "
                                      "'unAttach' has not been attached.\n\nControl must be attached BEFORE calling "
                                      "this method.");
    s->setAttachedControlShouldMove(nullptr, true);
    EXPECT_EQ(dialogs.last().message, "The control passed to the SmartSplitter 'TestSplitter' method "
                                      "'setAttachedControlShouldMove' is NIL.\n\nDon't go calling this method with "
                                      "nonexistent controls!");
    // The stray list lies at 400, far from the bar, so set-up attached nothing and the call is
    // ignored.
    s->setPosition(10);
    EXPECT_EQ(dialogs.last().message, "SmartSplitter 'TestSplitter' method 'setPosition' WARNING:\n\nAll controls "
                                      "should be attached BEFORE calling this method.   Call will be ignored.");
    // The first call attaches the list in spite of its distance; the second is refused, so it is
    // held once.
    s->attach(stray);
    s->attach(stray);
    EXPECT_EQ(dialogs.last().message, "The control 'Stray' is already attached to smartSplitter 'TestSplitter'.   "
                                      "This attach request will be ignored.");
    EXPECT_EQ(s->attachedControls().size(), 1);
}

TEST_F(SmartSplitterTest, CentredControlMovesAtOnce)
{
    auto* s = bar(QRect(0, 100, 300, 10));
    auto* below = list(QRect(0, 110, 300, 100));
    auto* title = new QCheckBox(&window);
    title->setGeometry(0, 110, 100, 20);
    s->MaxLimit = 400;
    s->initializeSmartSplitter();
    s->setAttachedControlShouldCenter(title, true);
    // Centred in 110 … 400: 110 + 145 − 10 = 245.
    EXPECT_EQ(title->y(), 245);
    // Turning resizing on clears centring, but the control stays at 245 and does not go back to
    // 110.
    s->setAttachedControlShouldResize(title, true);
    EXPECT_FALSE(s->attachedShouldCenter(s->attachedIndex(title)));
    EXPECT_EQ(title->y(), 245);
    Q_UNUSED(below);
}

namespace {
// Renders the bar into an image and reads one pixel, in the bar's own coordinates, as a grey level
// from 0 to 255.
int grey(SmartSplitter* s, int x, int y)
{
    return qGray(s->grab().toImage().pixel(x, y));
}
} // namespace

TEST_F(SmartSplitterTest, HandleStyles)
{
    // Showing the window also sets the bar up, so no call of initializeSmartSplitter() is needed
    // here.
    window.show();
    QApplication::setActiveWindow(&window);
    auto* s = bar(QRect(0, 100, 945, 10));
    s->show();
    EXPECT_EQ(s->handleCount, 3); // automatic: three small bars
    EXPECT_FALSE(s->handleDimple);
    s->setHandleType(4);
    // The middle of a 945 by 10 bar is pixel (472, 5). The expected grey is 0.64 × 1.1 × 255 =
    // 179.52, rounded to 180, with one level of tolerance.
    EXPECT_NEAR(grey(s, 472, 5), qRound(0.64 * 1.1 * 255), 1);
    EXPECT_NEAR(grey(s, 473, 6), 255, 1); // 100 × 1.1 drawn as white
    EXPECT_NEAR(grey(s, 471, 4), qRound(0.02 * 1.1 * 255), 1);

    s->setHandleType(1);
    // Rows 3, 5 and 7 are sampled 5 pixels to either side of column 472; 0.55 × 255 = 140.25 gives
    // a grey of 140.
    for (int y : {3, 5, 7}) {
        EXPECT_NEAR(grey(s, 467, y), qRound(0.55 * 255), 1) << y;
        EXPECT_NEAR(grey(s, 477, y), qRound(0.55 * 255), 1) << y;
    }
    s->setHandleType(7);
    EXPECT_EQ(s->handleCount, 0);

    struct Case
    {
        QSize size;
        int count;
        bool large;
    };
    // One pixel of length, 120 against 121, turns three small marks into two large ones, while a
    // bar just 9 thick gets two small ones.
    for (const Case& c : {Case{{120, 13}, 3, false}, Case{{121, 13}, 2, true}, Case{{200, 9}, 2, false}}) {
        auto* other = bar(QRect(QPoint(0, 300), c.size));
        other->initializeSmartSplitter();
        EXPECT_EQ(other->handleCount, c.count) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(other->handleLarge, c.large) << c.size.width() << "x" << c.size.height();
        // Deleting a child removes it from its parent, so the bars do not pile up at the same
        // place.
        delete other;
    }
}

namespace {
// A window that refuses to close while `refuse` is set, as one with an unsaved edit does.
class RefusingWindow : public QWidget
{
public:
    bool refuse = true;

protected:
    // Ignoring the event makes close() return false and leaves the window open.
    void closeEvent(QCloseEvent* event) override { refuse ? event->ignore() : event->accept(); }
};
} // namespace

TEST_F(SmartSplitterTest, OnlyAClosedWindowDetachesEverything)
{
    RefusingWindow w;
    w.resize(600, 500);
    auto* s = bar(QRect(0, 100, 300, 10), &w);
    auto* below = list(QRect(0, 110, 300, 100), &w);
    w.show();
    ASSERT_FALSE(s->attachedControls().isEmpty());
    QSignalSpy closed(s, &SmartSplitter::Close);

    EXPECT_FALSE(w.close());
    // Runs queued events, so that a delayed reaction to the close attempt would show up in the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(s->attachedControls(), QList<QWidget*>{below});
    EXPECT_EQ(closed.count(), 0);
    drag(s, {80});
    // The list still ends at 210: its top is 80 + 10 = 90 and its height 120.
    EXPECT_EQ(below->geometry(), QRect(0, 90, 300, 120)); // still follows the bar

    w.refuse = false;
    EXPECT_TRUE(w.close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(s->attachedControls().isEmpty());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(SmartSplitterTest, NoLimitingControlGivenLeavesOrClearsThePresentOne)
{
    auto* above = list(QRect(0, 40, 300, 58));
    auto* s = bar(QRect(0, 100, 300, 10));
    auto* below = list(QRect(0, 110, 300, 100));
    s->initializeSmartSplitter();
    ASSERT_EQ(s->minLimitControl(), above);
    ASSERT_EQ(s->maxLimitControl(), below);
    s->setMinAttachedControl(nullptr, true); // only an outer control may replace it
    s->setMaxAttachedControl(nullptr, true);
    EXPECT_EQ(s->minLimitControl(), above);
    EXPECT_EQ(s->maxLimitControl(), below);
    // With false, null is taken as the new choice and clears the limiting control.
    s->setMinAttachedControl(nullptr, false);
    s->setMaxAttachedControl(nullptr, false);
    EXPECT_EQ(s->minLimitControl(), nullptr);
    EXPECT_EQ(s->maxLimitControl(), nullptr);
    s->setMinAttachedControl(nullptr, true); // none present: none it stays
    EXPECT_EQ(s->minLimitControl(), nullptr);
}

TEST_F(SmartSplitterTest, TheProgramsOwnContainersAndLockedTextsResize)
{
    // The notes page in small: the goals boxes left of a vertical bar, the title right of it.
    auto* goals = new NotesPlanBox(&window);
    goals->setGeometry(10, 40, 190, 100);
    auto* vbar = bar(QRect(200, 30, 10, 200));
    auto* title = new QLabel("Notes for Today", &window);
    title->setGeometry(211, 40, 300, 18);
    auto* criteria = new QueryBox(&window);
    criteria->setGeometry(10, 300, 500, 90);
    auto* hbar = bar(QRect(0, 392, 520, 10));
    // With this property set the label is expected to widen instead of merely shifting: its left
    // edge goes from 211 to 161 while its right edge stays at 511, hence a width of 350.
    title->setProperty("LockRight", true);
    vbar->initializeSmartSplitter();
    hbar->initializeSmartSplitter();

    drag(vbar, {150});
    EXPECT_EQ(goals->width(), 140);
    EXPECT_EQ(title->geometry(), QRect(161, 40, 350, 18));
    drag(hbar, {352});
    // The 2-pixel gap between box and bar is kept: 352 − 2 − 300 = 50.
    EXPECT_EQ(criteria->height(), 50);
    for (QWidget* c : {static_cast<QWidget*>(goals), static_cast<QWidget*>(title), static_cast<QWidget*>(criteria)})
        EXPECT_FALSE(c->isHidden()) << c->metaObject()->className();
}

TEST_F(SmartSplitterTest, BehaveReappliesAndFollowsLimits)
{
    auto* above = list(QRect(0, 50, 300, 50));
    auto* s = bar(QRect(0, 100, 300, 10));
    list(QRect(0, 110, 300, 200));
    s->initializeSmartSplitter();
    s->setMinLimitOffset(0);
    QSignalSpy moved(s, &SmartSplitter::Moved);
    drag(s, {100}); // no movement asked: nothing raised
    EXPECT_EQ(moved.count(), 0);
    // Unlike a drag without movement, behave() raises Moved even for a distance of 0.
    s->behave();
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 0);

    // Snapped onto the derived minimum, the bar follows it when the limiting control moves.
    drag(s, {0});
    EXPECT_TRUE(s->isAtMinLimit());
    // The limit is the list's top less the bar, 50 − 10 = 40; after the list moves to 60 it
    // becomes 50.
    EXPECT_EQ(s->position(), 40);
    above->move(0, 60);
    s->behave();
    EXPECT_EQ(s->position(), 50);
}

TEST_F(SmartSplitterTest, FixedMaximumFollowsTheWindowUnlessGivenAtDesignTime)
{
    for (bool designTime : {false, true}) {
        QWidget w;
        w.resize(600, 500);
        auto* s = new SmartSplitter(&w);
        s->setGeometry(0, 100, 300, 10);
        // A MaxLimit present before set-up makes the maximum independent of the window's later
        // size, even though setMaxLimit() replaces the value.
        if (designTime)
            s->MaxLimit = 300;
        s->initializeSmartSplitter();
        s->setMaxLimit(400);
        w.resize(600, 520);
        // A press and release without movement is enough to bring the limit up to date: the window
        // grew by 20, so 400 becomes 420.
        QTest::mousePress(s, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(s->MaxLimit, designTime ? 400 : 420);
    }
}

TEST_F(SmartSplitterTest, AdjustmentCascadesToNestedSplittersOnlyWhenNotReapplying)
{
    auto* outer = bar(QRect(0, 100, 300, 10));
    auto* nested = bar(QRect(0, 110, 300, 10));
    auto* below = list(QRect(0, 120, 300, 100));
    outer->initializeSmartSplitter();
    nested->initializeSmartSplitter();
    ASSERT_GE(outer->attachedIndex(nested), 0);
    nested->setMinLimitOffset(0);
    QSignalSpy nestedMoved(nested, &SmartSplitter::Moved);
    // Zero offsets on both bars keep snapping from changing the expected positions.
    outer->setMaxLimitOffset(0);
    drag(outer, {120});
    EXPECT_EQ(nested->y(), 130);
    EXPECT_GE(nestedMoved.count(), 1); // re-placed through behave, which re-lays its controls
    Q_UNUSED(below);
    // Clears the signals from the drag, so that the count below belongs to behave() alone.
    nestedMoved.clear();
    outer->behave(); // re-applying does not cascade
    EXPECT_EQ(nestedMoved.count(), 0);
}
