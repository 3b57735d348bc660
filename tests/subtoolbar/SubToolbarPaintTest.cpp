/*
 * Renders the bar into an image and compares single pixels with the colours expected for its
 * state. The fixture gives the band of the active look shades of red and that of the inactive look
 * shades of green, so one pixel tells which look was used. A test picks its items, sets flags on
 * their segments, switches the look with Event_Activate or Event_Deactivate and paints again.
 * Segments are changed through shared pointers, so the next paint sees the change without a
 * rebuild; setMode, in contrast, would discard it.
 */
#include <QImage>

#include "SubToolbarFixture.h"
#include "app/App.h"

namespace {

// The magenta fill makes a pixel that the bar leaves unpainted stand out, as no expected colour
// equals it. RGB32 has no transparency, so solid colours read back exactly.
QImage paint(SubToolbar& bar)
{
    QImage img(bar.size(), QImage::Format_RGB32);
    img.fill(Qt::magenta);
    bar.render(&img, QPoint(), QRegion(), {}); // the bar's own painting, no children
    return img;
}

QColor at(const QImage& img, int x, int y)
{
    return img.pixelColor(x, y);
}

} // namespace

class SubToolbarPaintTest : public SubToolbarTest
{
protected:
    void SetUp() override
    {
        SubToolbarTest::SetUp();
        // Distinct band colours so that the looks can be told apart.
        bar->TopLineColor = QColor(10, 0, 0);
        // The level gives the part of the band: 10 for the top line, 20 for the background, 30 for
        // the separator.
        bar->BackgroundColor = QColor(20, 0, 0);
        bar->SeparatorColor = QColor(30, 0, 0);
        bar->InactiveTopLineColor = QColor(0, 10, 0);
        bar->InactiveBackgroundColor = QColor(0, 20, 0);
        bar->InactiveSeparatorColor = QColor(0, 30, 0);
        // The flag is static and so outlives a test; it is cleared here so that the look follows
        // the bar's own activate and deactivate events.
        App::ActiveChangeException = false;
    }

    // One framed item at L 10, T 5, W 240 with segments (1, 23), (26, 188), (216, 23).
    void oneGroup()
    {
        // Page 0 has three items. Cutting the list to the first leaves the band to the right of x
        // 249 bare for comparison.
        bar->setMode(0);
        bar->Item.resize(1);
    }
};

TEST_F(SubToolbarPaintTest, BandInBothLooks)
{
    bar->Event_Deactivate();
    EXPECT_FALSE(bar->GetToolbarActived());
    QImage img = paint(*bar);
    EXPECT_EQ(at(img, 500, 0), QColor(0, 10, 0));
    EXPECT_EQ(at(img, 500, 1), QColor(0, 20, 0));
    EXPECT_EQ(at(img, 500, 29), QColor(0, 20, 0));
    EXPECT_EQ(at(img, 500, 30), QColor(0, 30, 0));

    // The application's flags give the active look only while the main window is the window
    // activated last; here there is none.
    App::IsActive = true;
    App::ActiveChangeException = true;
    // The value found is saved and put back below, because the flag is shared with whatever runs
    // later in the process.
    const bool loaded = App::MainWindowLoaded;
    App::MainWindowLoaded = true;
    EXPECT_FALSE(bar->GetToolbarActived());
    App::MainWindowLoaded = loaded;
    App::ActiveChangeException = false;
    App::IsActive = false;

    // IsActive and ActiveChangeException are false again, so the active look below has to come
    // from this event.
    bar->Event_Activate();
    EXPECT_TRUE(SubToolbarTestAccess::IsActive(*bar));
    EXPECT_TRUE(bar->GetToolbarActived());
    img = paint(*bar);
    EXPECT_EQ(at(img, 949, 0), QColor(10, 0, 0));
    EXPECT_EQ(at(img, 0, 15), QColor(20, 0, 0));
    EXPECT_EQ(at(img, 3, 30), QColor(30, 0, 0));
}

TEST_F(SubToolbarPaintTest, FrameAndFaceSpansOfAGroup)
{
    oneGroup();
    bar->Event_Activate();
    const QImage img = paint(*bar);
    const QColor frame = bar->ActiveFrameColor, shadow = bar->ActiveFrameShadowColor;
    const auto& normal = bar->NormalButtonColors;
    // Outline x 10..249, y 5..24; shadow one lower, its bottom row at y 25.
    EXPECT_EQ(at(img, 100, 5), frame);
    EXPECT_EQ(at(img, 10, 15), frame);
    EXPECT_EQ(at(img, 249, 15), frame);
    EXPECT_EQ(at(img, 100, 24), frame);
    EXPECT_EQ(at(img, 100, 25), shadow);
    // The first pixel right of the outline is plain background: the shadow is moved down, not
    // sideways.
    EXPECT_EQ(at(img, 250, 15), QColor(20, 0, 0));
    // Lines between the segments.
    EXPECT_EQ(at(img, 35, 6), frame);
    // A line stands at item left + segment left + segment width + 1: 10 + 1 + 23 + 1 = 35 and 10 +
    // 26 + 188 + 1 = 225.
    EXPECT_EQ(at(img, 35, 23), frame);
    EXPECT_EQ(at(img, 225, 12), frame);
    // Face rows 6..23, one colour per row.
    EXPECT_EQ(at(img, 11, 7), normal[1]);
    // The index into the colour list is y - 6, so row 22 takes entry 16 and the last face row, 23,
    // takes entry 17.
    EXPECT_EQ(at(img, 34, 22), normal[16]);
    EXPECT_EQ(at(img, 12, 6), normal[0]);
    EXPECT_EQ(at(img, 11, 6), frame); // the first segment's top row starts one pixel further right
    EXPECT_EQ(at(img, 36, 7), normal[1]);
    EXPECT_EQ(at(img, 248, 7), normal[1]);
    EXPECT_EQ(at(img, 247, 23), normal[17]);
}

TEST_F(SubToolbarPaintTest, FaceFollowsStateAndLook)
{
    oneGroup();
    auto& segs = bar->Item[0]->SegmentView;
    segs[0]->Pressed = true;
    segs[1]->Selected = true;
    // Disabled and pressed together, to show that disabled wins: the segment gets the inactive
    // face even in the active look.
    segs[2]->Enabled = false;
    segs[2]->Pressed = true;
    bar->Event_Activate();
    QImage img = paint(*bar);
    EXPECT_EQ(at(img, 20, 10), bar->PressedButtonColors[4]);
    EXPECT_EQ(at(img, 100, 10), bar->SelectedButtonColors[4]);
    EXPECT_EQ(at(img, 230, 10), bar->InactiveButtonColors[4]);

    bar->Event_Deactivate();
    img = paint(*bar);
    // The inactive look ignores Pressed but still tells a selected segment apart. Row 10 is entry
    // 4 of the colour list, 10 - 6.
    EXPECT_EQ(at(img, 20, 10), bar->InactiveButtonColors[4]);
    EXPECT_EQ(at(img, 100, 10), bar->InactiveSelectedButtonColors[4]);
    EXPECT_EQ(at(img, 100, 5), bar->InactiveFrameColor);
}

TEST_F(SubToolbarPaintTest, CaptionColoursByFace)
{
    // Built by hand to get one wide segment: 1 + 298 + 1 = 300 fills the item, so no dividing line
    // crosses the caption.
    auto item = std::make_shared<SubBarItemMac>();
    item->Kind = 0;
    item->Visible = true;
    item->Left = 10;
    item->Top = 5;
    item->Width = 300;
    item->Height = 20;
    auto seg = std::make_shared<ItemSegment>();
    seg->Left = 1;
    seg->Width = 298;
    seg->Caption = "Main Entries";
    item->SegmentView << seg;
    bar->Item = {item};

    // Each text colour gets a hue of its own (the shadow keeps its red level, which decides
    // whether a face is light), so antialiased pixels still tell which colours were used.
    bar->ItemTextColor = QColor(0, 0, 200);
    bar->ItemShadowTextColor = QColor(194, 0, 0);
    bar->ItemInactiveTextColor = QColor(0, 160, 0);
    bar->ItemDisabledTextColor = QColor(160, 160, 0);
    // One bit per hue, so that hues() can return the whole set of colours found in the image.
    enum Hue { Blue = 1, Red = 2, Green = 4, Yellow = 8, Purple = 16 };
    auto hues = [&] {
        int out = 0;
        const QImage img = paint(*bar);
        // The scan stays inside the outline (x 10..309, y 5..24), so frame pixels do not count as
        // text.
        for (int y = 6; y <= 23; ++y) {
            for (int x = 12; x < 308; ++x) {
                const QColor c = img.pixelColor(x, y);
                const int r = c.red(), g = c.green(), b = c.blue();
                // A channel has to lead by more than 30, so greyish face pixels set no bit.
                // ItemDisabledTextColor (160, 160, 0) fails the first three tests, as red and
                // green are equal, and lands in Yellow.
                if (b > r + 30 && b > g + 30)
                    out |= Blue;
                else if (r > g + 30 && r > b + 30)
                    out |= Red;
                else if (g > r + 30 && g > b + 30)
                    out |= Green;
                else if (r > b + 30 && g > b + 30)
                    out |= Yellow;
                else if (r > g + 30 && b > g + 30)
                    out |= Purple; // blue text over red shadow
            }
        }
        return out;
    };
    // Active, enabled: ItemTextColor over its shadow.
    bar->Event_Activate();
    // Purple is masked out because it depends on how the antialiased text and shadow happen to
    // overlap.
    EXPECT_EQ(hues() & ~Purple, Blue | Red);
    // Inactive look on the light face: one unshadowed text.
    bar->Event_Deactivate();
    // Compared without a mask: a single red pixel would mean that a shadow was drawn.
    EXPECT_EQ(hues(), Green);
    // Disabled in the active look: the light face too, in ItemDisabledTextColor.
    seg->Enabled = false;
    bar->Event_Activate();
    EXPECT_EQ(hues(), Yellow);
    // Selected in the inactive look keeps the shadow.
    seg->Enabled = true;
    seg->Selected = true;
    bar->Event_Deactivate();
    EXPECT_EQ(hues() & ~Purple, Blue | Red);
}

TEST_F(SubToolbarPaintTest, DropDownCaptionMirrorsTheList)
{
    bar->setIsolateMatchListIndex(1);
    bar->setMode(3);
    auto match = bar->FindItem("MatchDropDown");
    // Painted for its side effect: drawing a drop-down copies the entry at ListIndex into the
    // caption, here entry 1 of "All", "Any". An index outside the list, such as 5 or -1, gives an
    // empty caption.
    paint(*bar);
    EXPECT_EQ(match->SegmentView[0]->Caption, "Any");
    match->ListIndex = 5;
    paint(*bar);
    EXPECT_EQ(match->SegmentView[0]->Caption, "");
    match->ListIndex = -1;
    paint(*bar);
    EXPECT_EQ(match->SegmentView[0]->Caption, "");
}

TEST_F(SubToolbarPaintTest, InvisibleAndUnknownItemsDrawNothing)
{
    oneGroup();
    bar->Item[0]->Visible = false;
    QImage img = paint(*bar);
    // No activate event has been sent, so the bare band shows the inactive green where the top
    // outline would be.
    EXPECT_EQ(at(img, 100, 5), QColor(0, 20, 0));
    bar->Item[0]->Visible = true;
    // The pages use kinds 0 to 3. An item of another kind is skipped, with neither outline nor
    // face.
    bar->Item[0]->Kind = 7;
    img = paint(*bar);
    EXPECT_EQ(at(img, 100, 5), QColor(0, 20, 0));
    EXPECT_EQ(at(img, 100, 10), QColor(0, 20, 0));
}

TEST_F(SubToolbarPaintTest, HelpIconShowsItsPressedPictureOnlyWhilePressed)
{
    bar->setMode(4);
    auto seg = bar->FindItem("HelpIcon")->SegmentView[0];
    // Pictures of our own: one plain, one pressed, filled with one colour each.
    QPixmap plain(16, 16), pressed(16, 16);
    plain.fill(QColor(1, 2, 3));
    pressed.fill(QColor(4, 5, 6));
    seg->Icon = plain;
    seg->PressedIcon = pressed;
    bar->Event_Deactivate();
    // The icon sits at (10, 7), so this reads its pixel (2, 2); the fill is uniform, so any pixel
    // inside would do.
    EXPECT_EQ(at(paint(*bar), 12, 9), QColor(1, 2, 3));
    bar->Event_Activate();
    EXPECT_EQ(at(paint(*bar), 12, 9), QColor(1, 2, 3));
    seg->Pressed = true;
    EXPECT_EQ(at(paint(*bar), 12, 9), QColor(4, 5, 6));
}

TEST_F(SubToolbarPaintTest, ButtonPictureChoice)
{
    oneGroup();
    auto seg = bar->Item[0]->SegmentView[0]; // the left arrow, 23 wide at x 11
    QPixmap icon(5, 5), inactive(5, 5), noShadow(5, 5), pressed(5, 5);
    icon.fill(QColor(1, 0, 0));
    inactive.fill(QColor(2, 0, 0));
    // None of the states below shows this picture; its own colour would reveal it if one did.
    noShadow.fill(QColor(3, 0, 0));
    pressed.fill(QColor(4, 0, 0));
    seg->Icon = icon;
    seg->InactiveIcon = inactive;
    seg->NoShadowInactIcon = noShadow;
    seg->PressedIcon = pressed;
    // Centred: x = 11 + (23 - 5) / 2 = 20, y = 5 + (20 - 5) / 2 = 12.
    auto shown = [&] { return at(paint(*bar), 21, 13); };
    bar->Event_Activate();
    EXPECT_EQ(shown(), QColor(1, 0, 0));
    seg->Selected = true; // highlighted although not pressed
    EXPECT_EQ(shown(), QColor(4, 0, 0));
    seg->Selected = false;
    // Disabled beats pressed here as it does for the face: the plain picture is shown, not the
    // pressed one.
    seg->Enabled = false;
    seg->Pressed = true;
    EXPECT_EQ(shown(), QColor(1, 0, 0));
    seg->Enabled = true;
    seg->Pressed = false;
    bar->Event_Deactivate();
    EXPECT_EQ(shown(), QColor(2, 0, 0));
    // Without an inactive picture the inactive look falls back to the plain one.
    seg->InactiveIcon = QPixmap();
    EXPECT_EQ(shown(), QColor(1, 0, 0));
}

TEST_F(SubToolbarPaintTest, EveryPageDrawsItsItemsInTheLookOfTheBar)
{
    // Overlong texts are set up front and used by the pages built below, so that a caption running
    // out of its segment would overwrite a dividing line.
    bar->setFromDateText("Monday, January 4, 2010 and a text far too long for its segment");
    bar->setToDateText("Wednesday, September 27, 2023 and more");
    bar->AddTemplateItem("A template whose name is longer than the drop-down");
    for (int mode : {0, 1, 2, 3, 4, 5}) {
        bar->setMode(mode);
        // The template drop-down exists on page 3 only; on the other pages FindItem returns null.
        // Entry 0 is the long name added above.
        if (auto tpl = bar->FindItem("TemplateDropDown"))
            tpl->ListIndex = 0;
        for (bool active : {true, false}) {
            active ? bar->Event_Activate() : bar->Event_Deactivate();
            const QImage img = paint(*bar);
            const QColor frame = active ? bar->ActiveFrameColor : bar->InactiveFrameColor;
            // The rightmost items end at x 940, so 947 is bare band on all six pages.
            EXPECT_EQ(at(img, 947, 15), active ? QColor(20, 0, 0) : QColor(0, 20, 0)) << mode;
            int framed = 0;
            for (const auto& item : bar->Item) {
                // Kinds 1 and 3, the help icon and the labels, have no outline to check.
                if (!item->Visible || (item->Kind != 0 && item->Kind != 2) || item->SegmentView.isEmpty())
                    continue;
                ++framed;
                const std::string what = item->Name.toStdString() + " on page " + std::to_string(mode);
                const int l = item->Left, t = item->Top;
                EXPECT_EQ(at(img, l, t + 10), frame) << what;
                for (int s = 0; s < item->SegmentView.size(); ++s) {
                    const ItemSegment& seg = *item->SegmentView[s];
                    // A disabled segment is looked up as if the bar were inactive, the rule that
                    // FaceFollowsStateAndLook checks with fixed lists.
                    const QList<QColor>& face = bar->FaceColors(active && seg.Enabled, seg.Pressed, seg.Selected);
                    EXPECT_EQ(at(img, l + seg.Left + 1, t + 2), face[1]) << what << " segment " << s;
                    // The last segment ends at the item's outline and has no dividing line after
                    // it.
                    if (s + 1 == item->SegmentView.size())
                        continue;
                    // No caption runs over the line that ends its segment.
                    const int x = l + seg.Left + seg.Width + 1;
                    for (int y = t + 1; y <= t + 19; ++y)
                        ASSERT_EQ(at(img, x, y), frame) << what << " segment " << s << " row " << y;
                }
            }
            // Guards against a page where the loop checked nothing; page 4 has just one framed
            // item, its drop-down.
            EXPECT_GT(framed, 0) << mode;
        }
    }
}
