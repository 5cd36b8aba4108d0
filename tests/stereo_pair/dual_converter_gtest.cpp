/*
 * Checks the pixel work behind the stereo result without a window: two views and a set of options
 * go in, and the prepared working views or the finished picture come out. Most tests use a fresh
 * converter per call. The last two keep one converter across calls, because it holds on to
 * prepared views and must rebuild them once the pixels or the options they depend on change. Cache
 * keys serve as proof of sharing, and pixel comparison as proof of content.
 */
#include "stereo_pair/DualConverter.h"
#include "stereo_pair/PlacedPicture.h"

#include "picture/ConvertPictureToBW.h"
#include "support/PixelFixtures.h"

#include <gtest/gtest.h>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;

TEST(WorkingPictures, TheRightViewMovesByItsOffsetAndUncoversWhite)
{
    const Picture left = ColumnRamp(100, 4);
    const Picture right = ColumnRamp(100, 4);
    DualConvertOptions options;

    // A positive offset moves the right view to the right: column 10 shows source column 0, column
    // 99 shows column 89, and columns 0 to 9 have no source.
    options.xAlignment = 10;
    Picture shifted = DualConverter().MakeWorkingPictures(left, right, options).right;
    ASSERT_EQ(shifted.size(), QSize(100, 4));
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(PixelAt(shifted, x, 2), kWhite) << x;
    for (int x = 10; x < 100; ++x)
        EXPECT_EQ(PixelAt(shifted, x, 2), PixelAt(right, x - 10, 2)) << x;

    // A negative offset moves it left: column 0 shows source column 10, column 89 shows the last
    // one, 99, and the ten columns after that are uncovered.
    options.xAlignment = -10;
    shifted = DualConverter().MakeWorkingPictures(left, right, options).right;
    EXPECT_EQ(PixelAt(shifted, 0, 0), PixelAt(right, 10, 0));
    EXPECT_EQ(PixelAt(shifted, 89, 0), PixelAt(right, 99, 0));
    for (int x = 90; x < 100; ++x)
        EXPECT_EQ(PixelAt(shifted, x, 0), kWhite) << x;

    // An offset as large as the width leaves no source column in view, so the vertical offset
    // makes no difference and the whole picture is white.
    options.xAlignment = 100;
    options.yAlignment = -3;
    shifted = DualConverter().MakeWorkingPictures(left, right, options).right;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(PixelAt(shifted, x, y), kWhite);
}

TEST(WorkingPictures, DoublingDoublesTheUncoveredStripAndCapsLargeSides)
{
    DualConvertOptions options;
    options.xAlignment = 10;
    options.doubleWidth = true;
    const WorkingPictures working =
        DualConverter().MakeWorkingPictures(ColumnRamp(100, 4), ColumnRamp(100, 4), options);
    EXPECT_EQ(working.left.size(), QSize(200, 4));
    ASSERT_EQ(working.right.size(), QSize(200, 4));
    // The offset counts in pixels of the undoubled view, so 10 uncovered columns become 20.
    // Columns 18 and 21 lie on either side of that edge, which keeps the check independent of how
    // scaling treats the edge itself.
    EXPECT_EQ(PixelAt(working.right, 18, 1), kWhite);
    EXPECT_NE(PixelAt(working.right, 21, 1), kWhite);

    // 12000 x 4000 shrunk six times by 0.97, truncating each time.
    const Picture large = NewPicture(6000, 4000);
    // The widths run 12000, 11640, 11290, 10951, 10622, 10303, 9993 and the heights 4000, 3880,
    // 3763, 3650, 3540, 3433, 3330. Scaling once by 0.97 to the sixth power would give 9995 x 3331
    // instead, so the repeated truncation matters.
    const WorkingPictures doubled = DualConverter().MakeWorkingPictures(large, large, options);
    EXPECT_EQ(doubled.left.size(), QSize(9993, 3330));
    EXPECT_EQ(doubled.right.size(), QSize(9993, 3330));
}

TEST(WorkingPictures, BlackAndWhiteTakesOneChannelForBothViewsAfterTheShift)
{
    Picture left = NewPicture(8, 2);
    left.fill(qRgb(10, 200, 30));
    Picture right = NewPicture(8, 2);
    right.fill(qRgb(90, 60, 250));
    DualConvertOptions options;
    options.blackAndWhite = true;
    options.channel = 2; // green
    options.xAlignment = 2;
    const WorkingPictures working = DualConverter().MakeWorkingPictures(left, right, options);
    // The green value must appear in the other channels too: 200 for the left view and 60 for the
    // right. Column 5 lies clear of the two uncovered columns.
    EXPECT_EQ(qRed(PixelAt(working.left, 5, 1)), 200);
    EXPECT_EQ(qBlue(PixelAt(working.left, 5, 1)), 200);
    EXPECT_EQ(qRed(PixelAt(working.right, 5, 1)), 60);
    EXPECT_EQ(qGreen(PixelAt(working.right, 5, 1)), 60);
    EXPECT_EQ(PixelAt(working.right, 0, 1), kWhite);
}

TEST(WorkingPictures, ViewsThatNeedNoChangeAreSharedNotCopied)
{
    const Picture left = ColumnRamp(50, 5);
    const Picture right = ColumnRamp(50, 5);
    DualConvertOptions options;
    WorkingPictures working = DualConverter().MakeWorkingPictures(left, right, options);
    // Equal cache keys mean that both pictures share one block of pixels; a copy would carry a key
    // of its own.
    EXPECT_EQ(working.left.cacheKey(), left.cacheKey());
    EXPECT_EQ(working.right.cacheKey(), right.cacheKey());

    options.yAlignment = 1;
    working = DualConverter().MakeWorkingPictures(left, right, options);
    EXPECT_EQ(working.left.cacheKey(), left.cacheKey());
    EXPECT_NE(working.right.cacheKey(), right.cacheKey());
}

TEST(WorkingPictures, TheViewsThemselvesAreNeverChanged)
{
    const Picture left = ColumnRamp(30, 3);
    const Picture right = ColumnRamp(30, 3);
    // Deep copies are needed here. Plain assignment would share the pixels, and a write that
    // bypassed detaching would then change both sides of the comparison.
    const Picture leftBefore = left.copy();
    const Picture rightBefore = right.copy();
    DualConvertOptions options;
    options.xAlignment = 5;
    options.blackAndWhite = true;
    options.doubleHeight = true;
    options.glasses = 4;
    const Picture result = DualConverter().Convert(left, right, options);
    EXPECT_EQ(result.size(), QSize(30, 6));
    EXPECT_EQ(left, leftBefore);
    EXPECT_EQ(right, rightBefore);
}

TEST(WorkingPictures, GreyBeforeTheShiftGivesWhatGreyAfterItGives)
{
    const Picture left = ColumnRamp(40, 10);
    const Picture right = ColumnRamp(40, 10);
    DualConvertOptions options;
    options.blackAndWhite = true;
    options.xAlignment = -6;
    options.yAlignment = 3;
    for (int channel = 0; channel <= 3; ++channel) {
        options.channel = channel;
        // The expected picture is shifted first and turned grey afterwards, for channels 0 to 3.
        // The converter may work in the other order only because both orders give the same pixels,
        // including the white strip.
        const Picture expected =
            Module1::ConvertPictureToBW(PlacedPicture(right, 40, 10, options.xAlignment, options.yAlignment), channel);
        EXPECT_EQ(DualConverter().MakeWorkingPictures(left, right, options).right, expected) << channel;
    }
}

TEST(DualConverter, AnotherOffsetReusesThePreparedViewsAndGivesWhatAFreshConverterGives)
{
    const Picture left = ColumnRamp(60, 8);
    const Picture right = ColumnRamp(60, 8).mirrored(true, false);
    DualConverter converter;
    DualConvertOptions options;
    options.blackAndWhite = true;
    options.channel = 1;
    const WorkingPictures first = converter.MakeWorkingPictures(left, right, options);
    // The offset and the glasses do not affect the grey left view, so the one prepared by the
    // first call stays valid.
    options.xAlignment = 7;
    options.glasses = 3;
    const WorkingPictures second = converter.MakeWorkingPictures(left, right, options);
    EXPECT_EQ(second.left.cacheKey(), first.left.cacheKey()); // the grey left view was not made again
    EXPECT_EQ(second.right, DualConverter().MakeWorkingPictures(left, right, options).right);
    EXPECT_EQ(converter.Convert(left, right, options), DualConverter().Convert(left, right, options));
}

TEST(DualConverter, AChangedViewOrOptionIsNeverServedStale)
{
    Picture left = ColumnRamp(20, 4);
    const Picture right = ColumnRamp(20, 4);
    DualConverter converter;
    DualConvertOptions options;
    options.blackAndWhite = true;
    const Picture before = converter.MakeWorkingPictures(left, right, options).left;

    // The same picture object, edited in place.
    reinterpret_cast<QRgb *>(left.scanLine(0))[0] = qRgb(0, 0, 0);
    // The object is the same but its pixels are not, so a converter that knew its input by object
    // alone would return the old grey view.
    Picture after = converter.MakeWorkingPictures(left, right, options).left;
    EXPECT_EQ(PixelAt(after, 0, 0), qRgb(0, 0, 0));
    EXPECT_NE(PixelAt(before, 0, 0), qRgb(0, 0, 0));

    options.channel = 3;
    after = converter.MakeWorkingPictures(left, right, options).left;
    EXPECT_EQ(after, DualConverter().MakeWorkingPictures(left, right, options).left);

    options.blackAndWhite = false;
    options.doubleHeight = true;
    EXPECT_EQ(converter.MakeWorkingPictures(left, right, options).left.size(), QSize(20, 8));
    options.doubleHeight = false;
    // With each option off again, the converter must hand the input through and not a view kept
    // from an earlier call.
    EXPECT_EQ(converter.MakeWorkingPictures(left, right, options).left.cacheKey(), left.cacheKey());
}

} // namespace
