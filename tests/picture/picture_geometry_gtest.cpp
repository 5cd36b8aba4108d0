/*
 * Checks the two operations that change a picture's shape: doubling with a size limit, and the
 * quarter turn clockwise. The size arithmetic is tested on its own through DoubledSize and then
 * once through the drawing. The turn is compared with a hand-written example, with a pixel
 * formula, and with itself, since four turns must give the picture back.
 */
#include "support/PixelFixtures.h"

#include "app/Exceptions.h"
#include "app/Module1.h"
#include "picture/ConvertPictureTo2x.h"
#include "picture/Rotate90CW.h"

#include <gtest/gtest.h>

using namespace Module1;

// After doubling, both sides shrink together by steps of 2 per cent, or 3 with the large limit,
// dropping fractions each time. 6000 x 4000 doubles to 12000 x 8000, and the width goes 11640,
// 11290, 10951, 10622, 10303, 9993. The small limit needs sides below 4000, the large one allows
// 10000 itself.
TEST(ConvertPictureTo2xTest, DoublesThenShrinksUnderTheLimit)
{
    struct Case
    {
        QSize input;
        bool doubleWidth, doubleHeight, allowLarge;
        QSize expected;
    };
    // clang-format off
    const Case cases[] = {
        {{3000, 2000},  true,  false, false, {3998, 1327}},   // 20 steps
        {{2000, 1000},  true,  false, false, {3920, 980}},    // 4000 is not below the limit
        {{3999, 3999},  false, false, false, {3999, 3999}},
        {{6000, 4000},  true,  true,  true,  {9993, 6661}},   // 6 steps
        {{5000, 5000},  true,  true,  true,  {10000, 10000}}, // 10000 is within the large limit
        {{10001, 10},   false, false, true,  {9700, 9}},
        {{5000, 3000},  false, false, false, {3999, 2398}},   // the limit holds without doubling
        {{2000, 1500},  true,  false, false, {3920, 1470}},
        {{4000, 1},     false, false, false, {3920, 1}},      // a side never shrinks to 0
        {{30000, 1},    false, false, true,  {9708, 1}},      // 37 steps
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(DoubledSize(c.input, c.doubleWidth, c.doubleHeight, c.allowLarge), c.expected)
            << c.input.width() << "x" << c.input.height();
}

TEST(ConvertPictureTo2xTest, DrawsThePictureScaledIntoTheNewSize)
{
    const Picture picture = SolidPicture(3, 2, qRgb(12, 34, 56));
    const Picture doubled = ConvertPictureTo2x(picture, true, true, false);
    EXPECT_TRUE(SamePixels(doubled, SolidPicture(6, 4, qRgb(12, 34, 56))));
    EXPECT_EQ(doubled.format(), QImage::Format_RGB32);
    // With no doubling asked for, the limit still applies to the drawn picture: 4000 shrinks once
    // to 3920 and the height stays at 1.
    EXPECT_EQ(ConvertPictureTo2x(SolidPicture(4000, 1, 0), false, false, false).size(), QSize(3920, 1));
    EXPECT_THROW(ConvertPictureTo2x(Picture(), true, false, false), NilObjectException);
}

TEST(Rotate90CWTest, TurnsAQuarterClockwise)
{
    // a b c over d e f becomes d a / e b / f c.
    const QRgb a = 1, b = 2, c = 3, d = 4, e = 5, f = 6;
    // The tables are indexed row first, so they read as the pictures look. The opaque alpha is
    // added when they are used.
    const QRgb source[2][3] = {{a, b, c}, {d, e, f}};
    const Picture picture = PictureOf(3, 2, [&](int x, int y) { return 0xFF000000u | source[y][x]; });
    const QRgb expected[3][2] = {{d, a}, {e, b}, {f, c}};
    const Picture rotated = Rotate90CW(picture);
    ASSERT_EQ(rotated.size(), QSize(2, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(PixelAt(rotated, x, y), 0xFF000000u | expected[y][x]);
    EXPECT_EQ(Rotate90CW(SolidPicture(1, 1, qRgb(9, 8, 7))), SolidPicture(1, 1, qRgb(9, 8, 7)));
}

TEST(Rotate90CWTest, MapsEveryPixelOfOddAndLargeSizes)
{
    // 13 x 5 is no multiple of the tile; 1100 x 1000 is split over threads.
    for (const QSize size : {QSize(13, 5), QSize(1100, 1000)}) {
        const Picture picture = NoisePicture(size.width(), size.height(), 7);
        const int h = size.height();
        // Result pixel (x, y) comes from source (y, h - 1 - x). For 13 x 5 the top left of the
        // result is source (0, 4), the bottom left corner.
        const Picture expected =
            PictureOf(h, size.width(), [&](int x, int y) { return PixelAt(picture, y, h - 1 - x); });
        EXPECT_EQ(Rotate90CW(picture), expected);
        // The second and fourth turns start from the swapped shape, so both orientations are
        // covered.
        EXPECT_EQ(Rotate90CW(Rotate90CW(Rotate90CW(Rotate90CW(picture)))), picture);
    }
}

// A null picture does not throw here, unlike in ConvertPictureTo2x; the global error picture comes
// back. The cache key shows that it is that same picture and not an equal one.
TEST(Rotate90CWTest, FailureGivesTheSharedErrorPicture)
{
    Module1::pConvertError = TestErrorPicture();
    EXPECT_EQ(Rotate90CW(Picture()).cacheKey(), Module1::pConvertError.cacheKey());
    // Puts the globals back so that later tests do not see this error picture.
    Module1::ResetGlobals();
}
