/*
 * Checks the conversions that change a picture's format or colours: to opaque 32-bit, to grey, to
 * sepia, and from white to transparent. Most tests use tiny pictures whose results can be worked
 * out by hand, and a grey ramp and noise cover the wider ranges. Some tests make a library call
 * fail on purpose to see what the conversion returns instead; the fixture switches that off again
 * after each test.
 */
#include "support/PixelFixtures.h"

#include "app/Exceptions.h"
#include "picture/AlphaConversions.h"
#include "picture/ConvertPictureToBW.h"
#include "picture/ConvertPictureToSepia.h"
#include "picture/PictureKit.h"

#include <gtest/gtest.h>

using namespace Module1;

namespace {

class ColorFiltersTest : public testing::Test
{
protected:
    // Also runs when a test stops early, so a forced failure does not reach the next test.
    void TearDown() override { SetFailingKitCalls(0); }
};

} // namespace

TEST_F(ColorFiltersTest, ConvertPictureTo32BitMakesAnOpaqueCopy)
{
    // A null picture comes back as null here, whereas the grey, sepia and transparency conversions
    // throw NilObjectException for it.
    EXPECT_TRUE(ConvertPictureTo32Bit(Picture()).isNull());

    // Only pixel 1 is set. Pixel 0 stays transparent, to show what lies below it in the result.
    Picture withAlpha = NewAlphaPicture(2, 1);
    withAlpha.setPixel(1, 0, qRgba(10, 20, 30, 255));
    const Picture result = ConvertPictureTo32Bit(withAlpha);
    EXPECT_EQ(result.format(), QImage::Format_RGB32);
    EXPECT_EQ(PixelAt(result, 0, 0), qRgb(255, 255, 255)); // transparent shows the new picture's white
    EXPECT_EQ(PixelAt(result, 1, 0), qRgb(10, 20, 30));
    EXPECT_EQ(ConvertPictureTo32Bit(SolidPicture(1, 1, qRgb(1, 2, 3))).size(), QSize(1, 1));

    // The result is the caller's own, also where it could share the input's pixels.
    for (const Picture &input : {SolidPicture(2, 2, qRgb(1, 2, 3)), withAlpha}) {
        // copy() is a deep copy, so writing through the result cannot change the reference as
        // well.
        const Picture untouched = input.copy();
        Picture copy = ConvertPictureTo32Bit(input);
        reinterpret_cast<QRgb *>(copy.scanLine(0))[0] = qRgb(90, 90, 90);
        EXPECT_EQ(input, untouched) << input.format();
    }
}

TEST_F(ColorFiltersTest, ConvertPictureTo32BitKeepsEveryPixelOfOpaqueFormats)
{
    // Three pixels take 3 bytes in the one-byte formats and 9 in RGB888, but QImage starts each
    // row at a multiple of 4. A conversion that ignored this padding would misread the second row.
    QImage grey(3, 2, QImage::Format_Grayscale8);
    grey.fill(77);
    QImage rgb(3, 2, QImage::Format_RGB888);
    rgb.fill(qRgb(9, 8, 7));
    QImage indexed(3, 2, QImage::Format_Indexed8);
    // The pixels hold index 0, so the expected colour can only come from this table.
    indexed.setColorTable({qRgb(200, 100, 50)});
    indexed.fill(0);
    for (const auto &[source, expected] :
         {std::pair{grey, qRgb(77, 77, 77)}, std::pair{rgb, qRgb(9, 8, 7)}, std::pair{indexed, qRgb(200, 100, 50)}}) {
        const Picture result = ConvertPictureTo32Bit(source);
        ASSERT_EQ(result.format(), QImage::Format_RGB32) << source.format();
        ASSERT_EQ(result.size(), source.size());
        // The last pixel of the last row depends on both the row stride and the pixel step being
        // right.
        EXPECT_EQ(PixelAt(result, 2, 1), expected) << source.format();
    }
}

// Mode 0 weighs the three channels, while modes 1, 2 and 3 copy red, green or blue alone. Pure red
// tells them apart: 77, 255, 0 and 0. Numbers outside 0 to 3, negative ones included, give a white
// picture of the same size.
TEST_F(ColorFiltersTest, BlackAndWhiteModesTakeTheirGreyFromTheirChannel)
{
    const Picture red = SolidPicture(3, 2, qRgb(255, 0, 0));
    struct Case
    {
        int mode;
        QRgb expected;
    };
    // clang-format off
    const Case cases[] = {
        {0,  qRgb(77, 77, 77)},    // luma of pure red
        {1,  qRgb(255, 255, 255)}, // the red channel: light
        {2,  qRgb(0, 0, 0)},       // green and blue: dark
        {3,  qRgb(0, 0, 0)},
        {4,  qRgb(255, 255, 255)}, // other modes: the blank
        {10, qRgb(255, 255, 255)},
        {-1, qRgb(255, 255, 255)},
    };
    // clang-format on
    for (const Case &c : cases) {
        const Picture result = ConvertPictureToBW(red, c.mode);
        EXPECT_EQ(result.size(), red.size()) << "mode " << c.mode;
        EXPECT_TRUE(SamePixels(result, SolidPicture(3, 2, c.expected))) << "mode " << c.mode;
    }
    // Mode 4 needs no source pixel, yet a null picture is still refused.
    EXPECT_THROW(ConvertPictureToBW(Picture(), 4), NilObjectException);
}

TEST_F(ColorFiltersTest, GreyOfAGreyPictureIsItself)
{
    // The grey level equals x, so one row holds all 256 levels. The weights of mode 0 must add up
    // exactly, or some levels would come back one lower or higher.
    const Picture grey = PictureOf(256, 1, [](int x, int) { return qRgb(x, x, x); });
    for (int mode = 0; mode <= 3; ++mode)
        EXPECT_TRUE(SamePixels(ConvertPictureToBW(grey, mode), grey)) << "mode " << mode;
}

TEST_F(ColorFiltersTest, FailingFilterFallsBack)
{
    // The grey modes depend on this call too, not only sepia.
    SetFailingKitCalls(kKitSepiaRun);
    const Picture colour = NoisePicture(9, 7, 3);
    // Mode 0 falls back to the colour picture itself, and a channel mode to its plain channel, as
    // the green one below shows.
    EXPECT_TRUE(SamePixels(ConvertPictureToBW(colour, 0), colour));
    const Picture greenAsGrey = PictureOf(9, 7, [&](int x, int y) {
        const int g = qGreen(PixelAt(colour, x, y));
        return qRgb(g, g, g);
    });
    EXPECT_TRUE(SamePixels(ConvertPictureToBW(colour, 2), greenAsGrey));
    // Equal cache keys mean that the input is returned sharing its pixels, not as an equal copy.
    EXPECT_EQ(ConvertPictureToSepia(colour).cacheKey(), colour.cacheKey());
}

// The tint adds 56 to red, 32 to green and 1 to blue, each held at 255. Grey 100 gives 156, 132,
// 101; grey 250 would give 306, 282, 251 and so becomes 255, 255, 251.
TEST_F(ColorFiltersTest, SepiaTintsTheGrey)
{
    const Picture picture = PictureOf(3, 1, [](int x, int) {
        return std::array{qRgb(0, 0, 0), qRgb(100, 100, 100), qRgb(250, 250, 250)}[x];
    });
    const Picture sepia = ConvertPictureToSepia(picture);
    EXPECT_EQ(PixelAt(sepia, 0, 0), qRgb(56, 32, 1));
    EXPECT_EQ(PixelAt(sepia, 1, 0), qRgb(156, 132, 101));
    EXPECT_EQ(PixelAt(sepia, 2, 0), qRgb(255, 255, 251));
    EXPECT_THROW(ConvertPictureToSepia(Picture()), NilObjectException);
}

TEST_F(ColorFiltersTest, TransparentClearsOnlyOpaquePureWhite)
{
    Picture picture = NewAlphaPicture(4, 3);
    picture.fill(qRgba(10, 20, 30, 255));
    picture.setPixel(3, 0, qRgba(255, 255, 255, 255)); // last column
    picture.setPixel(1, 2, qRgba(255, 255, 255, 255)); // last row
    // Two near misses that must stay: one step short of white in red, and pure white at half
    // alpha.
    picture.setPixel(0, 0, qRgba(254, 255, 255, 255));
    picture.setPixel(1, 0, qRgba(255, 255, 255, 128));
    const Picture result = Transparent(picture);
    ASSERT_TRUE(result.hasAlphaChannel());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool white = (x == 3 && y == 0) || (x == 1 && y == 2);
            // A cleared pixel is the whole word 0, so its colour goes along with its alpha.
            EXPECT_EQ(PixelAt(result, x, y), white ? 0u : PixelAt(picture, x, y)) << x << "," << y;
        }
    // Without pure white, every value comes through, alpha included.
    Picture noWhite = NewAlphaPicture(16, 16);
    // Red reaches only 240, so no pixel is pure white, while alpha runs from 255 down to 240.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            reinterpret_cast<QRgb *>(noWhite.scanLine(y))[x] = qRgba(x * 16, 255, 255, 255 - y);
    EXPECT_EQ(Transparent(noWhite), noWhite);
    const Picture allWhite = Transparent(SolidPicture(5, 5, qRgb(255, 255, 255)));
    EXPECT_TRUE(allWhite.convertToFormat(QImage::Format_ARGB32) == NewAlphaPicture(5, 5));
    EXPECT_THROW(Transparent(Picture()), NilObjectException);
}
