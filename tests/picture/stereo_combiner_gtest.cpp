/*
 * Checks how a left and a right view are joined into one stereo picture, as a colour anaglyph for
 * codes 0 to 4 or as a layout side by side or one above the other for codes 5 to 10. Expected
 * anaglyphs are built pixel by pixel with GlassesConvert and compared with the faster paths, which
 * are picked by the size of the pair. Layouts are checked with plain red and blue views, sampled
 * next to the seam. The last tests make kit calls fail or leave out a view, to pin down the order
 * of the fallbacks. The error picture and the failure switches are global, so the fixture sets the
 * picture before a test and resets them after it.
 */
#include "support/PixelFixtures.h"

#include "app/Module1.h"
#include "picture/GlassesColourRule.h"
#include "picture/PictureKit.h"
#include "picture/StereoCombiner.h"

#include <QPainter>
#include <gtest/gtest.h>

using Module1::GlassesConvert;
using Module1::GlassesConvertMBS;

namespace {

constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kBlue = 0xFF0000FFu;
constexpr QRgb kWhite = 0xFFFFFFFFu;

class GlassesConvertMBSTest : public testing::Test
{
protected:
    void SetUp() override { Module1::pConvertError = TestErrorPicture(); }
    void TearDown() override
    {
        // Clearing the switches here rather than at the end of a test also covers a test that
        // stops early at a failed ASSERT; otherwise the next test would run with failing kit
        // calls.
        SetFailingKitCalls(0);
        Module1::ResetGlobals();
    }

    static Picture ErrorCopy()
    {
        Picture copy = NewPicture(30, 20);
        // The painter is a temporary that ends with this statement, so it has let go of the
        // picture before it is returned. The error picture is drawn at its own size, not
        // stretched.
        QPainter(&copy).drawImage(0, 0, Module1::pConvertError);
        return copy;
    }

    /// The colour pair made pixel by pixel with the colour rule, in the left view's size.
    static Picture RuleApplied(const Picture &left, const Picture &right, int code)
    {
        // The result has the left view's size. Where the right view has no pixel, white takes its
        // place, and what sticks out beyond the left view is dropped.
        return PictureOf(left.width(), left.height(), [&](int x, int y) {
            const QRgb r = x < right.width() && y < right.height() ? PixelAt(right, x, y) : kWhite;
            return GlassesConvert(PixelAt(left, x, y), r, code);
        });
    }
};

} // namespace

TEST_F(GlassesConvertMBSTest, ChannelPathBufferPathAndPixelRuleAgree)
{
    const Picture smallLeft = NoisePicture(64, 48, 11);
    const Picture smallRight = NoisePicture(64, 48, 12);
    // 4001 columns make the pair large; three rows keep it cheap.
    const Picture largeLeft = NoisePicture(4001, 3, 13);
    const Picture largeRight = NoisePicture(4001, 3, 14);
    // These two checks make sure the pairs really take different paths; without them the
    // comparisons below could pass while testing one path twice.
    ASSERT_FALSE(Module1::IsLargePair(smallLeft, smallRight));
    ASSERT_TRUE(Module1::IsLargePair(largeLeft, largeRight));
    for (int code = 0; code <= 4; ++code) {
        const Picture expected = RuleApplied(smallLeft, smallRight, code);
        EXPECT_EQ(GlassesConvertMBS(smallLeft, smallRight, code), expected) << "code " << code;
        // Calling this function directly runs it on a pair that is not large.
        EXPECT_EQ(Module1::GlassesConvertNonMBS(smallLeft, smallRight, code), expected) << "code " << code;
        EXPECT_EQ(GlassesConvertMBS(largeLeft, largeRight, code), RuleApplied(largeLeft, largeRight, code))
            << "code " << code;
    }
}

TEST_F(GlassesConvertMBSTest, LargePairTestLooksAtEverySideAboveFourThousand)
{
    // Exactly 4000 is not yet large; the limit is passed at 4001. One side of one view is enough,
    // as the left width and the right height show below.
    const Picture side4000 = NewPicture(4000, 4000);
    EXPECT_FALSE(Module1::IsLargePair(side4000, side4000));
    EXPECT_TRUE(Module1::IsLargePair(NewPicture(4001, 10), NewPicture(10, 10)));
    EXPECT_TRUE(Module1::IsLargePair(NewPicture(10, 10), NewPicture(10, 4001)));
}

TEST_F(GlassesConvertMBSTest, LayoutSizesAndPlacements)
{
    struct Case
    {
        const char *name;
        // Codes 5 and 6 put the views side by side, and 6 swaps them: with 3000 columns each, the
        // left view ends at column 2999 for 5 and begins at column 3000 for 6. Codes 7 and 8 do
        // the same within the width of one view.
        int code;
        // Views of different sizes meet at their mean in code 5: widths 3000 and 1000 give 2000
        // each, 4000 together, and heights 2000 and 1000 give 1500. Codes 9 and 10 keep a shorter
        // right view shorter and set it against the bottom edge, which leaves white above it.
        QSize leftSize, rightSize;
        // Code 10 leaves a band of 45 rows between the views: 800 + 45 + 800 = 1645, so the right
        // view starts at row 845. With 4477 rows the sum is 8999 and stays as it is; with 4478 it
        // would be 9001, and the picture is shrunk to 8821 rows.
        QSize expectedSize;
        QPoint leftAt, rightAt, whiteAt; // a pixel of each view's colour, and one of the unpainted band
    };
    // Marks a case with no white band to look at; a real pixel cannot have negative coordinates.
    const QPoint none(-1, -1);
    // clang-format off
    const Case cases[] = {
        {"parallel full",         5,  {3000, 2000}, {3000, 2000}, {6000, 2000}, {2999, 1000}, {3000, 1000}, none},
        {"parallel full, shrunk", 5,  {5000, 3000}, {5000, 3000}, {8858, 2657}, {4428, 10},   {4430, 10},   none},
        {"parallel full, sizes",  5,  {3000, 2000}, {1000, 1000}, {4000, 1500}, {1999, 750},  {2000, 750},  none},
        // The height shrinks below one row; the picture keeps one.
        {"parallel full, 1 row",  5,  {9000, 1},    {9000, 1},    {8875, 1},    {4436, 0},    {4438, 0},    none},
        {"cross full",            6,  {3000, 2000}, {3000, 2000}, {6000, 2000}, {3000, 1000}, {2999, 1000}, none},
        {"parallel half",         7,  {4000, 3000}, {4000, 3000}, {4000, 3000}, {1999, 1500}, {2000, 1500}, none},
        {"parallel half, shrunk", 7,  {9500, 10},   {9500, 10},   {8941, 9},    {4469, 4},    {4471, 4},    none},
        {"cross half",            8,  {4000, 3000}, {4000, 3000}, {4000, 3000}, {2000, 1500}, {1999, 1500}, none},
        {"top and bottom half",   9,  {1000, 800},  {1000, 800},  {1000, 800},  {500, 399},   {500, 400},   none},
        {"half, shorter right",   9,  {1000, 800},  {1000, 400},  {1000, 800},  {500, 399},   {500, 600},   {500, 599}},
        {"top and bottom full",   10, {1000, 800},  {1000, 800},  {1000, 1645}, {500, 799},   {500, 845},   {500, 844}},
        {"full, shorter right",   10, {1000, 800},  {1000, 600},  {1000, 1645}, {500, 799},   {500, 1045},  {500, 1044}},
        {"full, 4477 rows",       10, {10, 4477},   {10, 4477},   {10, 8999},   {5, 4476},    {5, 4522},    {5, 4477}},
        {"full, 4478 rows",       10, {10, 4478},   {10, 4478},   {9, 8821},    {5, 4387},    {5, 4434},    {5, 4390}},
        {"full, shrunk",          10, {3000, 4600}, {3000, 4600}, {2881, 8881}, {100, 4417},  {100, 4464},  {100, 4440}},
    };
    // clang-format on
    for (const Case &c : cases) {
        // Views of a single colour stay pure when scaled, so one pixel on either side of the seam
        // tells which view lies there and where it ends.
        const Picture left = SolidPicture(c.leftSize.width(), c.leftSize.height(), kRed);
        const Picture right = SolidPicture(c.rightSize.width(), c.rightSize.height(), kBlue);
        const Picture result = GlassesConvertMBS(left, right, c.code);
        // The sample points are valid for the expected size alone, so a wrong size ends the test
        // before a pixel is read.
        ASSERT_EQ(result.size(), c.expectedSize) << c.name;
        EXPECT_EQ(PixelAt(result, c.leftAt.x(), c.leftAt.y()), kRed) << c.name;
        EXPECT_EQ(PixelAt(result, c.rightAt.x(), c.rightAt.y()), kBlue) << c.name;
        if (c.whiteAt != none) {
            EXPECT_EQ(PixelAt(result, c.whiteAt.x(), c.whiteAt.y()), kWhite) << c.name;
        }
    }
}

TEST_F(GlassesConvertMBSTest, UnknownCodesGiveTheRedBlueAnaglyph)
{
    const Picture left = NoisePicture(20, 10, 21);
    const Picture right = NoisePicture(20, 10, 22);
    // Code 0 is the reference: a code past the last layout and a negative one must both fall back
    // to it.
    const Picture redBlue = GlassesConvertMBS(left, right, 0);
    EXPECT_EQ(GlassesConvertMBS(left, right, 11), redBlue);
    EXPECT_EQ(GlassesConvertMBS(left, right, -1), redBlue);
}

TEST_F(GlassesConvertMBSTest, EachPathKeepsItsSizeRuleForViewsOfDifferentSizes)
{
    // Channel path: the kit refuses views of different sizes, and the pixel rule gives the left size.
    const Picture left = NoisePicture(30, 20, 31);
    // Narrower but taller than the left view: columns 25 to 29 are paired with white, and rows 20
    // to 23 are dropped.
    const Picture right = NoisePicture(25, 24, 32);
    for (int code = 0; code <= 4; ++code)
        EXPECT_EQ(GlassesConvertMBS(left, right, code), RuleApplied(left, right, code)) << "code " << code;

    // Buffer path: the size of the view the buffer holds (left for 0 and 1, right for 2 and 3).
    const Picture largeLeft = NoisePicture(4001, 3, 33);
    const Picture largeRight = NoisePicture(4005, 2, 34);
    EXPECT_EQ(GlassesConvertMBS(largeLeft, largeRight, 0), RuleApplied(largeLeft, largeRight, 0));
    EXPECT_EQ(GlassesConvertMBS(largeLeft, largeRight, 1), RuleApplied(largeLeft, largeRight, 1));
    // Code 2 takes the right view's size, 4005 by 2, so columns 4001 to 4004 have no left pixel
    // and use white. Rows need no such test, as the left view has three.
    const Picture swapped2 = PictureOf(4005, 2, [&](int x, int y) {
        const QRgb l = x < largeLeft.width() ? PixelAt(largeLeft, x, y) : kWhite;
        return GlassesConvert(l, PixelAt(largeRight, x, y), 2);
    });
    EXPECT_EQ(GlassesConvertMBS(largeLeft, largeRight, 2), swapped2);
}

TEST_F(GlassesConvertMBSTest, KitFailuresFallBack)
{
    const Picture left = NoisePicture(40, 30, 41);
    const Picture right = NoisePicture(40, 30, 42);
    const Picture largeLeft = NoisePicture(4001, 2, 43);
    const Picture largeRight = NoisePicture(4001, 2, 44);
    // A separate copy of the pixels, used below to show that drawing the error picture did not
    // change the caller's view.
    const Picture leftUntouched = left.copy();

    SetFailingKitCalls(kKitCombinePictures);
    for (int code = 0; code <= 3; ++code)
        EXPECT_EQ(GlassesConvertMBS(left, right, code), RuleApplied(left, right, code)) << "code " << code;
    // The expected result for an unknown code when combining fails: the error picture stretched
    // over a copy of the left view. The smooth scaling hint has to be the same as in the tested
    // code, or the pixels would differ.
    Picture errorOverLeft = left.copy();
    {
        QPainter painter(&errorOverLeft);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(errorOverLeft.rect(), Module1::pConvertError);
    }
    EXPECT_EQ(GlassesConvertMBS(left, right, 11), errorOverLeft);
    EXPECT_EQ(left, leftUntouched);

    // With copying out of action the large pair still gives the right colours. Both views have the
    // same size here, so RuleApplied can stand for code 2 as well.
    SetFailingKitCalls(kKitCopyPicture);
    EXPECT_EQ(GlassesConvertMBS(largeLeft, largeRight, 2), RuleApplied(largeLeft, largeRight, 2));

    // With the target call failing too, no way of joining the views is left, and the result is the
    // error picture.
    SetFailingKitCalls(kKitCopyPicture | kKitTarget);
    EXPECT_EQ(GlassesConvertMBS(largeLeft, largeRight, 2), ErrorCopy());
}

TEST_F(GlassesConvertMBSTest, MissingViewGivesACopyOfTheErrorPictureForEveryCode)
{
    const Picture left = NoisePicture(40, 30, 51);
    // The range goes one past the known codes at both ends, so the missing view is shown to count
    // before the code does.
    for (int code = -1; code <= 11; ++code) {
        EXPECT_EQ(GlassesConvertMBS(left, Picture(), code), ErrorCopy()) << "code " << code;
        EXPECT_EQ(GlassesConvertMBS(Picture(), left, code), ErrorCopy()) << "code " << code;
    }
    const Picture copy = GlassesConvertMBS(left, Picture(), 0);
    // Equal pixels do not rule out shared data; a different cache key shows that the caller gets
    // an image of its own.
    EXPECT_NE(copy.cacheKey(), Module1::pConvertError.cacheKey());
}
