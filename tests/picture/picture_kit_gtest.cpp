/*
 * Checks the blur, the splitting and joining of colour channels, and the RGB buffer. The blur is
 * compared with NaiveBoxBlur, a slow version that sums each window directly, so the two must agree
 * to the last bit. The expected channel and buffer pictures are built pixel by pixel from the
 * inputs. Forced failures must give null pictures, and the fixture clears them after each test.
 */
#include "support/PixelFixtures.h"

#include "app/Exceptions.h"
#include "picture/PictureKit.h"
#include "picture/PictureMBS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

class PictureKitTest : public testing::Test
{
protected:
    void TearDown() override { SetFailingKitCalls(0); }
};

/// Three box passes of radius r along each line, summed directly, edges repeated, rounded to nearest.
Picture NaiveBoxBlur(const Picture &picture, int r)
{
    const int w = picture.width(), h = picture.height();
    // Three values per pixel in the order red, green, blue. The size_t comes first so that the
    // product is not computed in int.
    std::vector<int> values(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                values[(size_t(y) * w + x) * 3 + c] = (PixelAt(picture, x, y) >> (16 - 8 * c)) & 0xFF;
    const int n = 2 * r + 1;
    // A pass reads only values and writes only out, so no sum takes in a neighbour that the same
    // pass has already blurred.
    const auto pass = [&](bool across) {
        std::vector<int> out(values.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    for (int i = -r; i <= r; ++i) {
                        // A position beyond the edge takes the edge pixel, so each window always
                        // has n values, even when it is wider than the picture.
                        const int sx = across ? std::clamp(x + i, 0, w - 1) : x;
                        const int sy = across ? y : std::clamp(y + i, 0, h - 1);
                        sum += values[(size_t(sy) * w + sx) * 3 + c];
                    }
                    // Adds half the divisor before dividing. With n = 3 a sum of 4 gives 11 / 6 =
                    // 1, and a sum of 5 gives 13 / 6 = 2.
                    out[(size_t(y) * w + x) * 3 + c] = (2 * sum + n) / (2 * n);
                }
        values = out;
    };
    // Every pass rounds, so the order counts: three passes along the rows first, then three down
    // the columns.
    for (int i = 0; i < 3; ++i)
        pass(true);
    for (int i = 0; i < 3; ++i)
        pass(false);
    return PictureOf(w, h, [&](int x, int y) {
        const int *v = &values[(size_t(y) * w + x) * 3];
        return qRgb(v[0], v[1], v[2]);
    });
}

} // namespace

TEST_F(PictureKitTest, BlurIsThreeClampedBoxPassesEachWay)
{
    const Picture picture = NoisePicture(23, 17, 5);
    // Radius 30 is wider than the picture: the window repeats the edge pixels.
    for (int radius : {1, 3, 30})
        EXPECT_EQ(BlurMBS(picture, radius), NaiveBoxBlur(picture, radius)) << "radius " << radius;
    // A fractional radius is rounded first: 2.6 blurs like 3, and 0.4 becomes 0 and changes
    // nothing.
    EXPECT_EQ(BlurMBS(picture, 2.6), NaiveBoxBlur(picture, 3));
    EXPECT_TRUE(SamePixels(BlurMBS(picture, 0.4), picture));
}

TEST_F(PictureKitTest, BlurKeepsAFlatPictureFlatAndRefusesBadInput)
{
    const Picture flat = SolidPicture(1200, 900, qRgb(40, 120, 240)); // large enough to be split over threads
    EXPECT_EQ(BlurMBS(flat, 50), flat);
    // A huge radius is accepted: the mean of equal pixels stays the same however wide the window
    // is.
    EXPECT_EQ(BlurMBS(SolidPicture(3, 2, qRgb(1, 2, 3)), 1e12), SolidPicture(3, 2, qRgb(1, 2, 3)));
    EXPECT_TRUE(BlurMBS(Picture(), 5).isNull());
    // A negative or NaN radius and a null picture give null, not an exception.
    EXPECT_TRUE(BlurMBS(flat, -1).isNull());
    EXPECT_TRUE(BlurMBS(flat, std::numeric_limits<double>::quiet_NaN()).isNull());
    // The radius below is valid, so the null result can only come from the forced failure.
    SetFailingKitCalls(kKitBlur);
    EXPECT_TRUE(BlurMBS(flat, 5).isNull());
}

TEST_F(PictureKitTest, ChannelsRecombineOnlyAtOneSize)
{
    const Picture a = NoisePicture(8, 6, 7);
    const Picture b = NoisePicture(8, 6, 8);
    // Blue is the second argument and green the third. Only blue comes from a, so a mix-up of the
    // two shows in the result.
    const Picture mixed = CombinePicturesMBS(RedChannelMBS(b), BlueChannelMBS(a), GreenChannelMBS(b));
    EXPECT_EQ(mixed, PictureOf(8, 6, [&](int x, int y) {
                  return qRgb(qRed(PixelAt(b, x, y)), qGreen(PixelAt(b, x, y)), qBlue(PixelAt(a, x, y)));
              }));
    EXPECT_EQ(GreenChannelMBS(a).toPicture(), PictureOf(8, 6, [&](int x, int y) {
                  const int g = qGreen(PixelAt(a, x, y));
                  return qRgb(g, g, g);
              }));
    // The blue channel is one row short. Channels of unequal size give null, while splitting a
    // null picture throws.
    EXPECT_TRUE(
        CombinePicturesMBS(RedChannelMBS(a), BlueChannelMBS(NoisePicture(8, 5, 9)), GreenChannelMBS(a)).isNull());
    EXPECT_THROW(RedChannelMBS(Picture()), NilObjectException);
}

TEST_F(PictureKitTest, BufferDrawsSmallerPicturesFromItsTopLeftCorner)
{
    PictureMBS buffer(5, 4);
    const Picture small = NoisePicture(3, 2, 10);
    buffer.DrawMaskedPictureRGB(small);
    // The buffer starts white, and what the small picture does not cover stays so.
    const Picture expected =
        PictureOf(5, 4, [&](int x, int y) { return x < 3 && y < 2 ? PixelAt(small, x, y) : qRgb(255, 255, 255); });
    EXPECT_EQ(buffer.CopyPicture(), expected);
    EXPECT_EQ(buffer.Target(), expected);

    // A channel drawn from a smaller picture reads white where that picture does not reach.
    PictureMBS colour(NoisePicture(5, 4, 11));
    const Picture before = colour.CopyPicture();
    colour.BlueChannel().DrawPictureBlueToGrayChannel(small);
    EXPECT_EQ(colour.CopyPicture(), PictureOf(5, 4, [&](int x, int y) {
                  const int blue = x < 3 && y < 2 ? qBlue(PixelAt(small, x, y)) : 255;
                  // Keeps alpha, red and green as they were and replaces only the low byte, which
                  // is blue.
                  return (PixelAt(before, x, y) & 0xFFFFFF00u) | blue;
              }));

    // The two flags are combined, so both ways of reading the buffer fail at once.
    SetFailingKitCalls(kKitCopyPicture | kKitTarget);
    EXPECT_TRUE(colour.CopyPicture().isNull());
    EXPECT_TRUE(colour.Target().isNull());
}
