// The program's style draws as its base style does; it only reads the base style's pictures
// otherwise (without the image-format plug-ins) or later (when first drawn).
#include "app/ProgramStyle.h"

#include <QGroupBox>
#include <QImage>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace {

QImage drawn(QGroupBox& box, QStyle* style)
{
    box.setStyle(style);
    box.resize(200, 90);
    return box.grab().toImage();
}

TEST(ProgramStyleTest, GroupBoxFramesAreDrawnAsTheFusionStyleDrawsThem)
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("fusion"));
    ProgramStyle program(QStyleFactory::create("fusion"));
    const struct
    {
        const char* title;
        bool checkable;
    } cases[] = {{"Notes", false}, {"", false}, {"Plan", true}};
    for (const auto& c : cases) {
        QGroupBox box(QString::fromLatin1(c.title));
        box.setCheckable(c.checkable);
        const QImage expected = drawn(box, fusion.get());
        EXPECT_EQ(drawn(box, &program), expected) << c.title;
    }
}

TEST(ProgramStyleTest, OverflowButtonPicturesAreTheBaseStyles)
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("fusion"));
    ProgramStyle program(QStyleFactory::create("fusion"));
    for (const QStyle::StandardPixmap picture :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon icon = program.standardIcon(picture);
        EXPECT_FALSE(icon.isNull());
        EXPECT_EQ(icon.pixmap(16, 16).toImage(), fusion->standardIcon(picture).pixmap(16, 16).toImage());
    }
}

} // namespace
