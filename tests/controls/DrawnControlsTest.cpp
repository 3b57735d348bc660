/*
 * Checks controls that paint themselves by reading pixels from a grabbed picture, and their
 * behaviour through simulated mouse, keyboard and accessibility actions. greyAt and colourAt
 * render the widget anew for each call, so a test changes a state and reads the same pixel again.
 * inkOf finds the extent of a caption. The colours come from static tables that the fixture fills
 * before each test, so painting tests rely on SetUp. Signal spies tell which action a press and
 * release led to.
 */
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "MerTest.h"
#include "controls/CoreDateTitleBack.h"
#include "controls/Drawing.h"
#include "controls/GradientButton.h"
#include "controls/RectRoundButton.h"
#include "platform/FontMap.h"
#include "support/GlobalFunctions.h"

namespace {
// grab() renders the widget even if it was never shown. qGray weighs the channels as (11r + 16g +
// 5b) / 32, so for a pure grey it returns the channel value itself, 244 for (244, 244, 244).
// Widget and image coordinates agree at a device pixel ratio of 1.
int greyAt(QWidget& w, int x, int y)
{
    const QImage image = w.grab().toImage();
    return qGray(image.pixel(x, y));
}
QColor colourAt(QWidget& w, int x, int y)
{
    return w.grab().toImage().pixelColor(x, y);
}
// The box that holds the dark (caption) pixels of `image` within `area`.
QRect inkOf(const QImage& image, const QRect& area)
{
    // Starts as a null rectangle, which a union ignores, so the first dark pixel sets the box.
    // Dark pixels at (3, 5) and (6, 9) give a box at (3, 5) of size 4 x 5. Without dark pixels it
    // stays empty, which callers have to check.
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 80)
                ink |= QRect(x, y, 1, 1);
    return ink;
}
} // namespace

class DrawnControlsTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        // The shared table is filled once, while the two LoadColors calls are repeated for each
        // test and so must replace their entries, not append to them.
        if (GlobalFunctions::BorderMiddleColors.isEmpty())
            GlobalFunctions::LoadMacColors();
        RectRoundButton::LoadColors();
        GradientButton::LoadColors();
    }
};

TEST_F(DrawnControlsTest, RoundedButtonTablesSurviveASecondFill)
{
    // SetUp has filled the tables already. A fill that appended would leave 36 face colours here
    // instead of 18. The sizes are asserted first because the lines below index up to 17.
    RectRoundButton::LoadColors();
    ASSERT_EQ(RectRoundButton::ActiveFaceColors.size(), 18);
    ASSERT_EQ(RectRoundButton::InactiveFaceColors.size(), 18);
    ASSERT_EQ(RectRoundButton::FontColors.size(), 2);
    EXPECT_EQ(RectRoundButton::ActiveFaceColors[0], QColor(165, 165, 165));
    EXPECT_EQ(RectRoundButton::ActiveFaceColors[17], QColor(152, 152, 152));
    EXPECT_EQ(RectRoundButton::InactiveFaceColors[14], QColor(232, 232, 232));
    EXPECT_EQ(RectRoundButton::FontColors[1], QColor(236, 236, 236));
}

TEST_F(DrawnControlsTest, TitleBarDrawsGradientLinesAndButton)
{
    CoreDateTitleBack bar;
    bar.resize(300, 24);
    bar.setCaption("Core Data");
    EXPECT_EQ(greyAt(bar, 100, 0), 244); // middle grey of the first row
    EXPECT_EQ(greyAt(bar, 0, 0), 209);   // edge grey
    EXPECT_EQ(colourAt(bar, 100, 23).rgb(), CoreDateTitleBack::darkTinge().rgb());
    EXPECT_EQ(greyAt(bar, 200, 3), 165); // top face line of the button at rest

    // The extra line takes row 0 and pushes the rest down by one: the first gradient row is now
    // row 1, and the button's top face line moves from row 3 to row 4. The bar is made one pixel
    // taller to match.
    bar.DrawTopLine = true;
    bar.resize(300, 25);
    EXPECT_EQ(colourAt(bar, 100, 0).rgb(), CoreDateTitleBack::darkTinge().rgb());
    EXPECT_EQ(greyAt(bar, 100, 1), 244);
    EXPECT_EQ(greyAt(bar, 200, 4), 165);

    // x = 250 lies on the button. While it is held down, the pixel that read 165 at rest reads
    // 135.
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(250, 10));
    EXPECT_TRUE(bar.isCustomPressed());
    EXPECT_EQ(greyAt(bar, 200, 4), 135); // held-down face
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(250, 10));
    EXPECT_FALSE(bar.isCustomPressed());
}

// The caption "Custom..." is sized in pixels as every other text of size 12 of the program,
// and stays on the button's face.
TEST_F(DrawnControlsTest, RoundedButtonCaptionIsSizedInPixelsAsTheOtherTexts)
{
    CoreDateTitleBack bar;
    bar.resize(300, 24);
    // The button is 120 wide and starts 130 from the right edge. Leaving out 6 pixels at either
    // end keeps its rounded ends out of the search, which covers x from 176 to 283 and y from 3 to
    // 20.
    const QRect face(300 - 130 + 6, 3, 120 - 12, 18);
    const QRect drawn = inkOf(bar.grab().toImage(), face);
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_GE(drawn.top(), face.top());
    EXPECT_LE(drawn.bottom(), face.bottom());

    // Draws the same caption with the program's own font of size 12 on a plain image. The two
    // captions lie at different places, so their sizes are compared, not their positions.
    QImage reference(200, 40, QImage::Format_RGB32);
    reference.fill(Qt::white);
    QPainter g(&reference);
    g.setFont(FontMap::layoutFont(QStringLiteral("System"), 12));
    g.setPen(Qt::black);
    g.drawText(10, 30, QStringLiteral("Custom..."));
    // The painter has to be finished before the image is read.
    g.end();
    const QRect expected = inkOf(reference, reference.rect());
    EXPECT_EQ(drawn.size(), expected.size());
}

TEST_F(DrawnControlsTest, TitleBarReleasePointDecidesTheEvent)
{
    CoreDateTitleBack bar;
    bar.resize(300, 24);
    QSignalSpy action(&bar, &CoreDateTitleBack::Action);
    QSignalSpy custom(&bar, &CoreDateTitleBack::CustomClick);
    const auto click = [&](QPoint press, QPoint release) {
        QTest::mousePress(&bar, Qt::LeftButton, {}, press);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, release);
    };
    const QPoint icon(15, 10), button(250, 10);
    struct Case
    {
        QPoint release;
        int action, custom;
    };
    // W = 300: the button area is 170 < x <= 291, 4 <= y <= 22; the icon 10..26 × 4..20.
    const QList<Case> cases = {
        {{170, 10}, 0, 0}, {{250, 23}, 0, 0}, {{291, 10}, 0, 1}, {{250, 4}, 0, 1}, {{250, 22}, 0, 1},
        {{9, 10}, 0, 0},   {{27, 10}, 0, 0},  {{15, 3}, 0, 0},   {{15, 21}, 0, 0}, {{10, 10}, 1, 0},
        {{26, 10}, 1, 0},  {{15, 4}, 1, 0},   {{15, 20}, 1, 0},
    };
    // Each case presses on the button and varies the release. A release in the icon's area
    // therefore raises Action although the press was on the button, and does so here without
    // ShowIcon being set.
    for (const Case& c : cases) {
        action.clear();
        custom.clear();
        click(button, c.release);
        EXPECT_EQ(action.count(), c.action) << c.release.x() << "," << c.release.y();
        EXPECT_EQ(custom.count(), c.custom) << c.release.x() << "," << c.release.y();
    }
    action.clear();
    custom.clear();
    click(icon, button); // pressed on the icon, released on the button
    EXPECT_EQ(action.count(), 0);
    EXPECT_EQ(custom.count(), 1);
    click(QPoint(100, 10), icon); // a press outside both areas is ignored
    EXPECT_EQ(action.count(), 0);
}

TEST_F(DrawnControlsTest, GradientButtonLooksAndClicks)
{
    GradientButton b;
    b.resize(60, 23);
    b.show();
    // A height of 23 was asked for, but the button keeps to 22.
    EXPECT_EQ(b.height(), 22);
    EXPECT_TRUE(b.Active());
    EXPECT_EQ(greyAt(b, 30, 5), 251);
    EXPECT_EQ(greyAt(b, 30, 10), 236);
    EXPECT_EQ(greyAt(b, 30, 19), 243);
    EXPECT_EQ(greyAt(b, 30, 21), 244);
    b.setActive(false);
    EXPECT_EQ(greyAt(b, 30, 5), 253);
    b.setPressed(true);
    EXPECT_EQ(greyAt(b, 30, 5), 175); // pressed wins over inactive
    b.setPressed(false);

    QSignalSpy action(&b, &GradientButton::Action);
    // Releases on the left and top edge (coordinate 0) and from the width or height onwards count
    // as outside. Pressed() is dropped all the same, but no Action follows; the click at (1, 1) is
    // the nearest corner point that does count.
    for (const QPoint release : {QPoint(0, 5), QPoint(5, 0), QPoint(60, 5), QPoint(5, 22), QPoint(100, 100)}) {
        QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_TRUE(b.Pressed());
        QTest::mouseRelease(&b, Qt::LeftButton, {}, release);
        EXPECT_FALSE(b.Pressed());
    }
    EXPECT_EQ(action.count(), 0);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(action.count(), 1);
}

TEST_F(DrawnControlsTest, GradientButtonIconRule)
{
    // Two plain colours tell from one pixel which icon was painted. Enabled and active shows the
    // icon; disabled shows the disabled icon or none; enabled but inactive prefers the disabled
    // icon and falls back to the normal one when that is null.
    QPixmap icon(6, 6), disabled(6, 6);
    icon.fill(Qt::red);
    disabled.fill(Qt::blue);
    GradientButton b;
    b.resize(28, 22);
    b.show();
    b.setIcon(icon);
    EXPECT_EQ(colourAt(b, 14, 10), QColor(Qt::red));
    b.setEnabled(false); // active but disabled: only the disabled icon, never the icon
    EXPECT_NE(colourAt(b, 14, 10), QColor(Qt::red));
    b.setDisableIcon(disabled);
    EXPECT_EQ(colourAt(b, 14, 10), QColor(Qt::blue));
    b.setEnabled(true);
    b.setActive(false);
    EXPECT_EQ(colourAt(b, 14, 10), QColor(Qt::blue));
    b.setDisableIcon(QPixmap());
    EXPECT_EQ(colourAt(b, 14, 10), QColor(Qt::red));
}

TEST_F(DrawnControlsTest, GradientTablesSurviveASecondFill)
{
    // Repeats the fill done in SetUp; a row in the lower half must still have its own grey.
    GradientButton::LoadColors();
    GradientButton b;
    b.resize(60, 22);
    b.show();
    EXPECT_EQ(greyAt(b, 30, 15), 238);
}

TEST_F(DrawnControlsTest, TitleBarPaintsItsHelpIconAndButtonCaps)
{
    struct Picture
    {
        const char* file;
        QSize size;
    };
    // The sizes also reveal a picture that could not be loaded, since a null pixmap is 0 x 0.
    const QList<Picture> pictures = {
        {"help_small.png", {16, 16}},
        {"help_small_pressed.png", {16, 16}},
        {"RectRoundBtnActiveLeft.png", {8, 18}},
        {"RectRoundBtnActiveRight.png", {8, 18}},
        {"RectRoundBtnInactiveLeft.png", {8, 18}},
        {"RectRoundBtnInactiveRight.png", {8, 18}},
    };
    for (const Picture& p : pictures)
        EXPECT_EQ(Drawing::picture(QString::fromLatin1(p.file)).size(), p.size) << p.file;

    CoreDateTitleBack bar;
    bar.resize(300, 24);
    // Taken before ShowIcon is set, as the bare background of the same 16 x 16 area the icon is
    // expected to fill.
    const QImage plain = bar.grab().toImage().copy(7, 4, 16, 16);
    bar.ShowIcon = true;
    const QImage icon = bar.grab().toImage().copy(7, 4, 16, 16);
    EXPECT_NE(icon, plain);
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(15, 10));
    EXPECT_NE(bar.grab().toImage().copy(7, 4, 16, 16), icon); // the held-down icon
    // Released outside both the icon and the button, so the press ends without raising an event.
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(100, 10));

    // The rounded caps leave the bar's own gradient in their outer corners, where bare face
    // lines would have drawn the button's top line.
    EXPECT_NE(greyAt(bar, 170, 3), 165);
    // 289 is the button's last column: 170 + 120 - 1.
    EXPECT_NE(greyAt(bar, 289, 3), 165);
    EXPECT_EQ(greyAt(bar, 200, 3), 165);
}

TEST_F(DrawnControlsTest, TitleBarIsAHeadingWhoseIconAndButtonActAsTheirClicks)
{
    CoreDateTitleBack bar;
    bar.resize(300, 24);
    bar.setCaption("Triggers");
    QSignalSpy action(&bar, &CoreDateTitleBack::Action);
    QSignalSpy custom(&bar, &CoreDateTitleBack::CustomClick);
    // Qt's accessibility cache owns the interface, so the test does not delete it.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::Heading);
    EXPECT_EQ(iface->text(QAccessible::Name), "Triggers");

    // Without its icon the band has the one button; with it, the icon comes first.
    ASSERT_EQ(iface->childCount(), 1);
    EXPECT_EQ(iface->child(0)->text(QAccessible::Name), "Custom...");
    // The children follow ShowIcon at once, on the same interface. "Custom..." moves from index 0
    // to index 1, which is why both parts are fetched after this point.
    bar.ShowIcon = true;
    ASSERT_EQ(iface->childCount(), 2);
    QAccessibleInterface* help = iface->child(0);
    QAccessibleInterface* button = iface->child(1);
    EXPECT_EQ(help->role(), QAccessible::PushButton);
    EXPECT_EQ(help->text(QAccessible::Name), "Help");
    EXPECT_EQ(help->text(QAccessible::Description), "Triggers");
    EXPECT_EQ(button->text(QAccessible::Name), "Custom...");

    // Each lies where a click takes it.
    const auto local = [&](QAccessibleInterface* part) { return bar.mapFromGlobal(part->rect().center()); };
    // The parts report their rectangles in screen coordinates, and `local` maps the centres back
    // into the bar. The clicks then show that the reported places match the areas that react to
    // the mouse.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, local(help));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, local(button));
    EXPECT_EQ(action.count(), 1);
    EXPECT_EQ(custom.count(), 1);

    // The press action of a part has to raise the same signal as a click on it, so each count goes
    // from 1 to 2.
    help->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(action.count(), 2);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(custom.count(), 2);
}

// Tab reaches the title bar's help icon, then its button; Space and Return act as their clicks.
TEST_F(DrawnControlsTest, TitleBarPartsAnswerSpaceAndReturnOnceTabbedTo)
{
    // The bar needs a window around it, because Tab moves the focus within an active window. The
    // window is activated and waited for before the first key is sent.
    QWidget window;
    auto* bar = new CoreDateTitleBack(&window);
    bar->setGeometry(0, 0, 300, 24);
    bar->ShowIcon = true;
    QSignalSpy action(bar, &CoreDateTitleBack::Action);
    QSignalSpy custom(bar, &CoreDateTitleBack::CustomClick);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(bar->hasFocus());
    QTest::keyClick(bar, Qt::Key_Space);
    EXPECT_EQ(action.count(), 1);
    EXPECT_EQ(custom.count(), 0);
    // The bar keeps this Tab for itself and goes from the icon to its button, so Return raises
    // CustomClick and leaves Action at 1.
    QTest::keyClick(bar, Qt::Key_Tab);
    QTest::keyClick(bar, Qt::Key_Return);
    EXPECT_EQ(action.count(), 1);
    EXPECT_EQ(custom.count(), 1);
    // Shift+Tab goes back to the icon. Enter on the keypad is a key of its own in Qt, apart from
    // Return, and has to work as well.
    QTest::keyClick(bar, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(bar, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(action.count(), 2);
}
