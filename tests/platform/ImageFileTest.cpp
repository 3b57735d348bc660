/*
 * Checks that a PNG is decoded without Qt's image plugins being loaded into the process, and that
 * a missing or mislabelled file gives a null pixmap.
 */
#include "platform/ImageFile.h"
#include "platform/ResourceFolder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool imagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

TEST(ImageFileTest, APngIsReadWithoutLoadingTheImagePlugins)
{
    // A plugin mapped earlier normally stays mapped, so the last check would fail whatever read()
    // does; the test is skipped then.
    if (imagePluginLoaded())
        GTEST_SKIP() << "an image plugin was loaded before this test";
    const QPixmap picture = ImageFile::read(ResourceFolder::path() + QStringLiteral("/smallprint.png"));
    EXPECT_EQ(picture.size(), QSize(16, 16));
    EXPECT_FALSE(imagePluginLoaded());
}

TEST(ImageFileTest, AMissingFileOrOneNotOfItsFormatIsNull)
{
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("words.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    EXPECT_TRUE(ImageFile::read(text.fileName()).isNull());
    EXPECT_TRUE(ImageFile::read(dir.filePath(QStringLiteral("missing.png"))).isNull());
}
