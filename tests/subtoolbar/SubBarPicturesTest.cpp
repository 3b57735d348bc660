/*
 * Checks how the bar's pictures are loaded from a folder and what is given when a file is absent.
 * Two-pixel images are written to a temporary folder and read back through Load, one pixel
 * expected to be opaque and the other transparent.
 */
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "controls/SubBarPictures.h"

TEST(SubBarPicturesTest, FilesInTheResourcesFolderTakeTheirTransparency)
{
    QTemporaryDir dir;
    // This format stores no alpha, so the transparency seen later must come from the loader: white
    // turns clear in this picture.
    QImage bmp(2, 1, QImage::Format_RGB32);
    bmp.setPixel(0, 0, qRgb(255, 255, 255));
    bmp.setPixel(1, 0, qRgb(200, 0, 0));
    ASSERT_TRUE(bmp.save(dir.filePath("MacPpmArrowActive.bmp")));
    QImage png(2, 1, QImage::Format_RGB32);
    png.fill(qRgb(0, 0, 200));
    ASSERT_TRUE(png.save(dir.filePath("coredata_sub.png")));
    // Black in the mask keeps a pixel, white clears it.
    QImage mask(2, 1, QImage::Format_RGB32);
    mask.setPixel(0, 0, qRgb(0, 0, 0));
    mask.setPixel(1, 0, qRgb(255, 255, 255));
    ASSERT_TRUE(mask.save(dir.filePath("coredata_subMask.png")));

    const QImage arrow = SubBarPictures::Load("MacPpmArrowActive", dir.path()).toImage();
    EXPECT_EQ(qAlpha(arrow.pixel(0, 0)), 0);
    EXPECT_EQ(arrow.pixel(1, 0), qRgba(200, 0, 0, 255));
    const QImage masked = SubBarPictures::Load("coredata_sub", dir.path()).toImage();
    EXPECT_EQ(masked.pixel(0, 0), qRgba(0, 0, 200, 255));
    EXPECT_EQ(qAlpha(masked.pixel(1, 0)), 0);

    // Missing files and unknown names give nothing; the bar then draws its own.
    EXPECT_TRUE(SubBarPictures::Load("help_small", dir.path()).isNull());
    EXPECT_TRUE(SubBarPictures::Load("nothing", dir.path()).isNull());
    EXPECT_FALSE(SubBarPictures::Picture("help_small").isNull());
    EXPECT_TRUE(SubBarPictures::Picture("nothing").isNull());
}
