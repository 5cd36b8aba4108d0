/*
 * Checks turning a picture about its centre inside a frame that keeps the original size: content
 * that leaves the frame is cut off and uncovered area is white. Positive angles turn clockwise.
 * Coordinate pictures take each pixel's colour from its position, so an expected pixel can be
 * named by the source column and row it came from.
 */
#include "stereo_pair/RotatePictureByDegrees.h"

#include "app/Exceptions.h"
#include "support/PixelFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;

TEST(RotatePictureByDegrees, ZeroDegreesGivesBackIdenticalPixels)
{
    // Odd, even and one-pixel sides, since a centre that is off by half a pixel would shift the
    // picture for only some of them.
    for (const QSize size : {QSize(400, 300), QSize(7, 5), QSize(1, 1), QSize(2, 9)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        const Picture source = CoordinatePicture(size.width(), size.height());
        // Negative zero is a separate floating-point value and must take the same path.
        for (const double degrees : {0.0, -0.0}) {
            const Picture turned = RotatePictureByDegrees(source, degrees);
            EXPECT_EQ(turned.format(), QImage::Format_RGB32);
            EXPECT_EQ(turned, source);
        }
    }
}

TEST(RotatePictureByDegrees, QuarterTurnOf400By300KeepsItsSizeWithWhiteBands)
{
    const Picture source = CoordinatePicture(400, 300);
    const Picture turned = RotatePictureByDegrees(source, 90);
    ASSERT_EQ(turned.size(), QSize(400, 300));

    // The turned content is 300 wide and 400 tall, centred: 50 columns of white on each side, and 50
    // rows cut off at the top and the bottom. Clockwise: the bottom row of the source becomes the left
    // column of the content.
    int wrong = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            // Row y of the result is row y + 50 of the turned content, which is a source column; x
            // counts source rows from the bottom. Result pixel (50, 0) is therefore source pixel
            // (50, 299), and (349, 0) is (50, 0).
            const QRgb expected = (x < 50 || x >= 350) ? kWhite : CoordinateColour(y + 50, 349 - x);
            // Mismatches are counted so that a wrong turn gives one failure instead of up to
            // 120,000.
            wrong += PixelAt(turned, x, y) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(RotatePictureByDegrees, NegativeAngleTurnsTheOtherWay)
{
    const Picture source = CoordinatePicture(400, 300);
    const Picture clockwise = RotatePictureByDegrees(source, 90);
    const Picture counterClockwise = RotatePictureByDegrees(source, -90);
    // Content top-left: from the source's bottom-left turning clockwise, from its top-right the other way.
    EXPECT_EQ(PixelAt(clockwise, 50, 0), CoordinateColour(50, 299));
    // Turned this way the source column is 349 - y and the row is x - 50, so (50, 0) shows (349,
    // 0) and (349, 299) shows (50, 299).
    EXPECT_EQ(PixelAt(counterClockwise, 50, 0), CoordinateColour(349, 0));
    EXPECT_EQ(PixelAt(counterClockwise, 349, 299), CoordinateColour(50, 299));
    EXPECT_EQ(PixelAt(counterClockwise, 10, 150), kWhite);
}

TEST(RotatePictureByDegrees, UncoveredCornersAreWhiteAtAnyAngle)
{
    // An odd side gives the square a true middle pixel at (50, 50).
    Picture source = NewPicture(101, 101);
    source.fill(qRgb(0, 0, 0));
    const Picture turned = RotatePictureByDegrees(source, 45);
    for (const QPoint corner : {QPoint(0, 0), QPoint(100, 0), QPoint(0, 100), QPoint(100, 100)})
        EXPECT_EQ(PixelAt(turned, corner.x(), corner.y()), kWhite);
    EXPECT_EQ(PixelAt(turned, 50, 50), qRgb(0, 0, 0));
    // The turned square is a diamond touching the middle of each side.
    EXPECT_EQ(PixelAt(turned, 50, 0), qRgb(0, 0, 0));
    // Half the diagonal of the square is about 71. This pixel is 45 + 45 = 90 from the middle,
    // counted along both axes, so it is outside, while (50, 0) is only 50 away.
    EXPECT_EQ(PixelAt(turned, 5, 5), kWhite);
}

TEST(RotatePictureByDegrees, SourceIsNotChanged)
{
    const Picture source = CoordinatePicture(40, 30);
    // copy() gives the reference pixels of its own; a plain assignment would share them with the
    // source.
    const Picture before = source.copy();
    RotatePictureByDegrees(source, 33);
    EXPECT_EQ(source, before);
}

TEST(RotatePictureByDegrees, AngleUsesTheProgramsOwnDegreeConstant)
{
    // The shortened pi shifts the result by about one part in 60 million, far more than this
    // comparison tolerates, so putting in a more exact pi fails here.
    EXPECT_DOUBLE_EQ(kDegreesPerRadian, 180 / 3.1415926);
}

TEST(RotatePictureByDegrees, InfiniteAngleLeavesThePictureAsItWas)
{
    const Picture source = CoordinatePicture(40, 30);
    // Sine and cosine of an infinite angle or of NaN are NaN, which gives no usable source
    // position; the picture has to come back unturned.
    EXPECT_EQ(RotatePictureByDegrees(source, std::numeric_limits<double>::infinity()), source);
    EXPECT_EQ(RotatePictureByDegrees(source, -std::numeric_limits<double>::infinity()), source);
    EXPECT_EQ(RotatePictureByDegrees(source, std::numeric_limits<double>::quiet_NaN()), source);
}

TEST(RotatePictureByDegrees, NilPictureThrows)
{
    // A picture without pixels is an error for the caller, not an empty result.
    EXPECT_THROW(RotatePictureByDegrees(Picture(), 10), NilObjectException);
}

} // namespace
