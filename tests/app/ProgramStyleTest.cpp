// The program's style draws as its base style does; it only reads the base style's pictures
// otherwise (without the image-format plug-ins) or later (when first drawn).
#include "app/ProgramStyle.h"

#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QMainWindow>
#include <QStyleFactory>
#include <QToolBar>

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

int threads()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The main window's toolbars, on one line or two, look as the Fusion style draws them, and are
// drawn without starting the pool of threads Qt hands long lines to.
TEST(ProgramStyleTest, MainWindowToolbarsAreShadedAsTheFusionStyleShadesThem)
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("fusion"));
    ProgramStyle program(QStyleFactory::create("fusion"));
    for (const int lines : {1, 2}) {
        QMainWindow window;
        window.resize(1000, 300);
        QList<QToolBar*> bars;
        for (int i = 0; i < lines; ++i) {
            if (i > 0)
                window.addToolBarBreak();
            bars << window.addToolBar(QStringLiteral("Bar %1").arg(i));
            bars.last()->setMinimumHeight(40);
            bars.last()->addAction(QStringLiteral("Record"));
        }
        window.show(); // laid out, so that each bar knows its line
        for (QToolBar* bar : bars) {
            const int before = threads();
            bar->setStyle(&program);
            const QImage drawnHere = bar->grab().toImage();
            EXPECT_EQ(threads(), before) << lines;
            bar->setStyle(fusion.get());
            EXPECT_EQ(drawnHere, bar->grab().toImage()) << lines << " " << bars.indexOf(bar);
        }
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
