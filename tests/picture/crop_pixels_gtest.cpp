/*
 * Checks the pixel side of cropping: blending two pictures into a preview, flattening and scaling
 * one layer of it, shading the selection and cutting out the final area. Sources are solid
 * colours, where each expected channel can be worked out by hand, or a gradient, where a shifted
 * copy would show. The tests share no state, so they can run in any order.
 */
#include "app/Exceptions.h"
#include "picture/CropPixels.h"
#include "support/PixelFixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(CropPixels, APreviewOfOnePictureIsThatPicture)
{
    // The gradient has odd and even channel values, so a blend that halves each side before adding
    // would lose 1 on the odd ones and fail here.
    const Picture picture = Gradient(300, 200);
    EXPECT_EQ(ComposeCropPreview(picture, picture), picture);
}

TEST(CropPixels, ThePairIsSeenOneThroughTheOther)
{
    const Picture preview =
        ComposeCropPreview(SolidPicture(4, 3, qRgb(255, 255, 255)), SolidPicture(4, 3, qRgb(0, 0, 0)));
    // Each channel is the truncated mean of the two: (255 + 0) / 2 gives 127, not 128.
    EXPECT_EQ(PixelAt(preview, 2, 1), qRgb(127, 127, 127));
    const Picture mixed =
        ComposeCropPreview(SolidPicture(4, 3, qRgb(200, 0, 10)), SolidPicture(4, 3, qRgb(0, 100, 250)));
    EXPECT_EQ(PixelAt(mixed, 0, 0), qRgb(100, 50, 130));
    // Both pictures hold 12 pixels, so the sides themselves have to be compared, not the pixel
    // count.
    EXPECT_THROW(ComposeCropPreview(SolidPicture(4, 3, 0), SolidPicture(3, 4, 0)), OutOfBoundsException);
}

TEST(CropPixels, PreviewLayerScalesOntoAPlainPicture)
{
    Picture seeThrough(40, 20, QImage::Format_ARGB32);
    seeThrough.fill(Qt::transparent);
    const Picture layer = PreviewLayer(seeThrough, QSize(20, 10));
    EXPECT_EQ(layer.size(), QSize(20, 10));
    EXPECT_EQ(layer.format(), QImage::Format_RGB32);
    EXPECT_EQ(PixelAt(layer, 5, 5), qRgb(255, 255, 255));
}

TEST(CropPixels, TheSelectionIsTranslucentGreenWithAnOpaqueOutline)
{
    const Picture preview = SolidPicture(100, 80, qRgb(200, 100, 50));
    // The selection is given as left, top, right, bottom with the last two exclusive: 40 - 10 by
    // 60 - 20 gives 30 x 40, and the last column is 29.
    const Picture shaded = ShadeSelection(preview, {10, 20, 40, 60});
    ASSERT_EQ(shaded.size(), QSize(30, 40));
    const QRgb green = qRgb(0, 255, 0);
    EXPECT_EQ(PixelAt(shaded, 0, 0), green);
    EXPECT_EQ(PixelAt(shaded, 29, 39), green);
    EXPECT_EQ(PixelAt(shaded, 29, 10), green);
    EXPECT_EQ(PixelAt(shaded, 10, 39), green);
    // 136 of 255 of the preview shows through the green.
    EXPECT_EQ(PixelAt(shaded, 1, 1), qRgb(107, 172, 27));
    // Red is 200 * 136 / 255, rounded to 107; green adds the remaining 119 to 53 and gives 172.
    EXPECT_EQ(PixelAt(shaded, 15, 20), qRgb(107, 172, 27));
}

TEST(CropPixels, TheSelectionIsClippedToThePreview_ItsBottomEdgeUnseen)
{
    const Picture preview = SolidPicture(100, 80, qRgb(0, 0, 0));
    // Only rows 60 to 79 exist in the preview, so 20 of the 40 selected rows remain.
    const Picture shaded = ShadeSelection(preview, {50, 60, 90, 100});
    ASSERT_EQ(shaded.size(), QSize(40, 20));
    EXPECT_EQ(PixelAt(shaded, 0, 19), qRgb(0, 255, 0));  // left edge
    EXPECT_EQ(PixelAt(shaded, 20, 19), qRgb(0, 119, 0)); // inside: the outline lies below the preview
    // Left equals right here; an empty selection gives a null picture, not an exception.
    EXPECT_TRUE(ShadeSelection(preview, {30, 30, 30, 60}).isNull());
}

TEST(CropPixels, CutOutCopiesTheArea_WhiteWhereTheSourceEnds)
{
    const Picture source = Gradient(300, 200);
    const Picture inside = CutOut(source, QRect(10, 20, 100, 50));
    EXPECT_EQ(inside, source.copy(10, 20, 100, 50));

    // Only the top left 50 x 50 pixels of this area lie on the 300 x 200 source.
    const Picture past = CutOut(source, QRect(250, 150, 100, 100));
    ASSERT_EQ(past.size(), QSize(100, 100));
    EXPECT_EQ(past.copy(0, 0, 50, 50), source.copy(250, 150, 50, 50));
    EXPECT_EQ(past.copy(50, 0, 50, 100), SolidPicture(50, 100, qRgb(255, 255, 255)));
    EXPECT_EQ(past.copy(0, 50, 100, 50), SolidPicture(100, 50, qRgb(255, 255, 255)));
}

TEST(CropPixels, CutOutIsAlwaysPlainAndOpaque)
{
    // A see-through picture is drawn onto white, as the preview shows it.
    Picture seeThrough(20, 10, QImage::Format_ARGB32);
    seeThrough.fill(qRgba(10, 20, 30, 255));
    // The cut starts at (2, 2), so this pixel becomes (1, 1) in the result.
    reinterpret_cast<QRgb *>(seeThrough.scanLine(3))[3] = qRgba(10, 20, 30, 0);
    reinterpret_cast<QRgb *>(seeThrough.scanLine(4))[4] = qRgba(200, 100, 0, 128);
    const Picture fromAlpha = CutOut(seeThrough, QRect(2, 2, 5, 5));
    EXPECT_EQ(fromAlpha.format(), QImage::Format_RGB32);
    EXPECT_EQ(PixelAt(fromAlpha, 0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(PixelAt(fromAlpha, 1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(fromAlpha, PreviewLayer(seeThrough, seeThrough.size()).copy(2, 2, 5, 5));

    const Picture grey = Gradient(40, 30).convertToFormat(QImage::Format_RGB888);
    // QImage equality also compares formats, so the expected copy is converted to RGB32 first.
    EXPECT_EQ(CutOut(grey, QRect(5, 5, 10, 10)), grey.copy(5, 5, 10, 10).convertToFormat(QImage::Format_RGB32));
}

TEST(CropPixels, CutOutOfAnImpossibleSizeThrows)
{
    const Picture source = Gradient(30, 30);
    // Reaching past the source is allowed, as above; it is the width of 40000 that is refused.
    EXPECT_THROW(CutOut(source, QRect(0, 0, 40000, 10)), OutOfBoundsException);
    EXPECT_THROW(CutOut(Picture(), QRect(0, 0, 10, 10)), NilObjectException);
}

} // namespace
