// The start-up notice's texts.
#include "app/Window_splash.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The OK caption is sized as the notice's two texts are: the layout's points counted as pixels,
// as in every layout, so the caption is as tall as the notice's body text.
TEST(Window_splashTest, TheOKCaptionAndBothTextsAreSizedInPixels)
{
    Window_splash splash;
    EXPECT_EQ(splash.PushButton1->font().pixelSize(), 12);
    EXPECT_EQ(splash.StaticText3->font().pixelSize(), 10);
    EXPECT_EQ(splash.StaticText6->font().pixelSize(), 12);
    EXPECT_EQ(splash.PushButton1->fontMetrics().height(), splash.StaticText6->fontMetrics().height());
}

} // namespace
