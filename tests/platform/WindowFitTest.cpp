/*
 * Checks how a window is placed on a small screen, first as arithmetic and then on a real window.
 * The table cases hand WindowFit::place an area, a frame, a design size and a wanted corner, and
 * compare the client rectangle and the scroll flag it returns. A second table checks how frame
 * margins in device pixels become logical ones. The last test installs WindowFit, shows a window
 * too tall for its screen and looks at the scroll area that then surrounds its content.
 */
#include "platform/WindowFit.h"
#include "MerTest.h"
#include "ScreenRun.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct PlaceCase
{
    const char* what;
    QRect area;
    QMargins frame;
    QSize design;
    // Where the frame's top left corner should go, not the client's: wanted 485,223 under a frame
    // of 1 and 20 gives a client at 486,243.
    QPoint wanted;
    QRect client;
    bool scrolls;
    // Cases that leave this out have bars of no thickness, so a cut in one direction adds nothing
    // to the other.
    QSize scrollBars = {0, 0};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlaceCase; without it a failing case is printed as raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << c.what;
}

class WindowFitPlace : public ::testing::TestWithParam<PlaceCase>
{
};

// The window manager's frame of 1, 1, 20 and 5 device pixels (left, right, top, bottom), in
// logical pixels at the scale of each case.
const QMargins kFrame(1, 20, 1, 5);
// QMargins takes left, top, right, bottom. At scale 1.5 a top of 20 is 13.3 and a bottom of 5 is
// 3.3, both rounded up, to 14 and 4.
const QMargins kFrameAt15(1, 14, 1, 4);

} // namespace

TEST_P(WindowFitPlace, KeepsTheFrameWithinTheAreaAndScrollsOnlyWhatDoesNotFit)
{
    const PlaceCase& c = GetParam();
    const WindowFit::Placement at = WindowFit::place(c.area, c.frame, c.design, c.wanted, c.scrollBars);
    EXPECT_EQ(at.client, c.client);
    EXPECT_EQ(at.scrolls, c.scrolls);
    EXPECT_EQ(at.frame, at.client.marginsAdded(c.frame));
    // QRect::contains accepts shared edges, so a frame that fills the area exactly still passes.
    EXPECT_TRUE(c.area.contains(at.frame))
        << at.frame.x() << "," << at.frame.y() << " " << at.frame.width() << "x" << at.frame.height();
}

// The largest client is the area less the frame: 800x600 leaves 798x575. A design cut in one
// direction grows in the other by a scroll bar, as far as there is room: 610x526 in 909x494
// becomes 626x494, while 790x580 in 798x575 would need 806 and stops at 798.
INSTANTIATE_TEST_SUITE_P(
    Areas, WindowFitPlace,
    ::testing::Values(
        PlaceCase{"the main window on a large screen stays as it is",
                  {0, 0, 1920, 1080},
                  kFrame,
                  {950, 634},
                  {485, 223},
                  {486, 243, 950, 634},
                  false},
        PlaceCase{"the main window at 800x600 takes the area, its title bar on the screen",
                  {0, 0, 800, 600},
                  kFrame,
                  {950, 634},
                  {-76, -17},
                  {1, 20, 798, 575},
                  true},
        PlaceCase{"a netbook of 1024x600 with a panel above keeps the width and loses the height",
                  {0, 24, 1024, 576},
                  kFrame,
                  {950, 634},
                  {37, -10},
                  {38, 44, 950, 551},
                  true},
        PlaceCase{"1366x768 at scale 1.5: a window of 500 high under a frame of 14 and 4",
                  {0, 0, 911, 512},
                  kFrameAt15,
                  {850, 500},
                  {13, -13},
                  {14, 14, 850, 494},
                  true},
        PlaceCase{
            "exactly the area with its frame", {0, 0, 800, 600}, kFrame, {798, 575}, {0, 0}, {1, 20, 798, 575}, false},
        PlaceCase{"one pixel too high", {0, 0, 800, 600}, kFrame, {798, 576}, {0, 0}, {1, 20, 798, 575}, true},
        PlaceCase{"wanted past the far corner: moved back in",
                  {0, 0, 800, 600},
                  QMargins(),
                  {300, 200},
                  {700, 500},
                  {500, 400, 300, 200},
                  false},
        PlaceCase{"an area that does not start at the origin",
                  {100, 50, 600, 400},
                  kFrame,
                  {200, 100},
                  {0, 0},
                  {101, 70, 200, 100},
                  false},
        PlaceCase{"cut in height, the window widens by its scroll bar",
                  {0, 0, 911, 512},
                  kFrameAt15,
                  {610, 526},
                  {150, 0},
                  {151, 14, 626, 494},
                  true,
                  {16, 16}},
        PlaceCase{"cut in width, it grows in height by its scroll bar",
                  {0, 0, 800, 600},
                  kFrame,
                  {900, 300},
                  {0, 100},
                  {1, 120, 798, 316},
                  true,
                  {16, 16}},
        PlaceCase{"the bar of one direction cuts the other",
                  {0, 0, 800, 600},
                  kFrame,
                  {790, 580},
                  {0, 0},
                  {1, 20, 798, 575},
                  true,
                  {16, 16}},
        PlaceCase{"cut both ways, the window takes the area",
                  {0, 0, 800, 600},
                  kFrame,
                  {950, 634},
                  {0, 0},
                  {1, 20, 798, 575},
                  true,
                  {16, 16}},
        PlaceCase{"a window that fits makes no room for bars",
                  {0, 0, 800, 600},
                  kFrame,
                  {798, 575},
                  {0, 0},
                  {1, 20, 798, 575},
                  false,
                  {16, 16}}));

TEST(WindowFitMargins, CountsEveryDevicePixelOfTheFrame)
{
    // Each side is divided by the scale and rounded up, so that no part of the frame is left out:
    // 21 at scale 2 is 10.5 and gives 11, while 30 at 1.5 is exactly 20 and stays so.
    const struct
    {
        QMargins device;
        double scale;
        QMargins logical;
    } cases[] = {
        {{1, 20, 1, 5}, 1, {1, 20, 1, 5}}, {{1, 20, 1, 5}, 1.5, {1, 14, 1, 4}}, {{3, 30, 3, 6}, 1.5, {2, 20, 2, 4}},
        {{1, 21, 1, 1}, 2, {1, 11, 1, 1}}, {{0, 0, 0, 0}, 1.5, {0, 0, 0, 0}},   {{2, 24, 2, 2}, 1.25, {2, 20, 2, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowFit::logicalMargins(c.device, c.scale), c.logical) << c.device.top() << " at " << c.scale;
}

namespace {

class WindowFitOnScreen : public MerTest
{
};

} // namespace

// At a fractional scale Qt gives the window manager a size increment of more than a device pixel,
// to which it may round a window down by a logical pixel: a window too tall for the screen but
// not too wide, so rounded, shows its vertical scroll bar and never a horizontal one with a pixel
// to scroll.
TEST_F(WindowFitOnScreen, AWindowRoundedDownAPixelAtAFractionalScaleShowsNoSecondScrollBar)
{
    // The steps below run only where onOwnScreen() holds. 1366x768 at 1.5 is about 911x512 logical
    // pixels, so a height of 1000 must scroll and a width of 400 must not.
    if (!ScreenRun::onOwnScreen())
        return ScreenRun::runOnScreen(home(), {1366, 768}, 1.5);
    WindowFit::install();
    QWidget window;
    window.setMinimumSize(400, 1000); // taller than the screen, not as wide
    window.resize(400, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("FitScroll"));
    ASSERT_TRUE(scroll);
    // The window manager's rounding.
    window.resize(window.width() - 1, window.height());
    ASSERT_TRUE(
        WaitFor::state([&] { return scroll->size() == window.size() && scroll->verticalScrollBar()->isVisible(); }));
    // A horizontal bar could still appear through events already posted; handling them first keeps
    // the check from passing too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible())
        << "a window " << window.width() << " wide scrolls its content of " << scroll->widget()->width();
}
