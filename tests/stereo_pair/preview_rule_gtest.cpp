/*
 * Checks how a picture is fitted to a preview canvas: stretched when it is at least as large both
 * ways, otherwise reduced until it is narrower than the canvas and then centred. The expected
 * sizes agree with a factor of 0.95 per step, fractions dropped each time.
 */
#include "stereo_pair/PreviewRule.h"

#include <gtest/gtest.h>

namespace {

struct FitCase
{
    double canvasWidth, canvasHeight;
    int pictureWidth, pictureHeight;
    int width, height;
    // Half the space left over on each axis, (240 - 95) / 2 = 72.5 for instance, so these are not
    // whole numbers.
    double x, y;
};

TEST(PreviewRule, SmallerOrNarrowerPicturesAreReducedInStepsAndCentred)
{
    // clang-format off
    const FitCase cases[] = {
        {320, 240,  200, 100,  200, 100,   60,   70},   // strictly smaller: its own size
        {320, 240,  320, 100,  304,  95,    8, 72.5},   // as wide as the canvas: one step
        {320, 240,  330, 200,  313, 190,  3.5,   25},
        {320, 240, 1000, 200,  318,  58,    1,   91},   // 22 steps
        {440, 330,  640, 230,  422, 150,    9,   90},   // the result area at its smallest
    };
    // clang-format on
    for (const FitCase &c : cases) {
        const PreviewPlacement p = PreviewRule(c.canvasWidth, c.canvasHeight, c.pictureWidth, c.pictureHeight);
        SCOPED_TRACE(testing::Message() << c.pictureWidth << " x " << c.pictureHeight);
        EXPECT_FALSE(p.stretch);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_DOUBLE_EQ(p.x, c.x);
        EXPECT_DOUBLE_EQ(p.y, c.y);
    }
}

TEST(PreviewRule, PicturesAtLeastAsLargeAsTheCanvasBothWaysAreStretchedOverIt)
{
    EXPECT_TRUE(PreviewRule(320, 240, 320, 240).stretch);
    EXPECT_TRUE(PreviewRule(320, 240, 4000, 3000).stretch);
    EXPECT_TRUE(PreviewRule(320, 240, 3000, 4000).stretch);
}

TEST(PreviewRule, AVeryLongPictureKeepsSidesOfAtLeastOnePixel)
{
    // With fractions dropped, a height of 200 would reach 0 before the width came below 320, so
    // the height has to be held at 1.
    const PreviewPlacement p = PreviewRule(320, 240, 10000, 200);
    EXPECT_FALSE(p.stretch);
    EXPECT_GE(p.height, 1);
    EXPECT_LT(p.width, 320);
    EXPECT_EQ(p.width, 312);
}

TEST(PreviewRule, ACanvasTooSmallForAnyPictureEndsAtOnePixel)
{
    // A width of 1 is never below a canvas width of 1, so the reduction needs this second way to
    // end.
    const PreviewPlacement p = PreviewRule(1, 1000, 50, 50);
    EXPECT_EQ(p.width, 1);
    EXPECT_EQ(p.height, 1);
}

} // namespace
