/*
 * Checks where pixels land when a picture is placed in a frame of another size, and that frame
 * area the source does not reach comes out white.
 */
#include "stereo_pair/PlacedPicture.h"

#include "support/PixelFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;

TEST(PlacedPicture, PadsToALargerFrameFromTheTopLeftOnWhite)
{
    const Picture source = ColumnRamp(800, 6);
    const Picture padded = PlacedPicture(source, 1024, 8, 0, 0);
    ASSERT_EQ(padded.size(), QSize(1024, 8));
    EXPECT_EQ(PixelAt(padded, 799, 5), PixelAt(source, 799, 5));
    // Column 800 is the first one past the source, and row 6 the first one below it.
    EXPECT_EQ(PixelAt(padded, 800, 5), kWhite);
    EXPECT_EQ(PixelAt(padded, 3, 6), kWhite);
}

TEST(PlacedPicture, ClipsASourceLargerThanTheFrameAndHandlesFarOffsets)
{
    const Picture source = ColumnRamp(20, 20);
    const Picture clipped = PlacedPicture(source, 10, 10, 0, 0);
    EXPECT_EQ(PixelAt(clipped, 9, 9), PixelAt(source, 9, 9));
    // At either integer limit no source pixel falls inside the frame.
    const Picture far = PlacedPicture(source, 10, 10, std::numeric_limits<int>::max(), 0);
    EXPECT_EQ(PixelAt(far, 0, 0), kWhite);
    const Picture farUp = PlacedPicture(source, 10, 10, 0, std::numeric_limits<int>::min());
    EXPECT_EQ(PixelAt(farUp, 0, 0), kWhite);
}

} // namespace
