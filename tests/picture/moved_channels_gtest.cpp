// Channels read with their picture moved inside its own frame, against the same pixels worked out one
// by one, and the stereo combiner reading a moved right view against the combiner given the moved copy.
#include "support/PixelFixtures.h"

#include "app/Module1.h"
#include "picture/ChannelMerge.h"
#include "picture/PictureKit.h"
#include "picture/StereoCombiner.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr int kMaxInt = std::numeric_limits<int>::max();
constexpr int kMinInt = std::numeric_limits<int>::min();

/// Offsets in every direction, up to and past the edges of a picture of about 40 x 20.
const std::vector<QPoint> &Offsets()
{
    // For a 40 x 20 picture, 38 leaves two columns in the frame, (39, 19) leaves a single pixel,
    // and (40, 0) and (0, -20) leave none. The int extremes catch arithmetic that overflows.
    static const std::vector<QPoint> offsets{
        {0, 0},       {6, 0},
        {-6, 0},      {0, 4},
        {0, -4},      {5, 3},
        {-5, -3},     {7, -2},
        {-7, 2},      {38, 0},
        {-38, 0},     {0, 19},
        {0, -19},     {39, 19},
        {-39, -19},   {40, 0},
        {0, -20},     {200, -1},
        {-1, 90},     {kMaxInt, 0},
        {0, kMinInt}, {kMinInt, kMaxInt},
    };
    return offsets;
}

/// The channel byte at `shift` of the picture moved by `offset` in its own frame, read at (x, y), the
/// obvious way.
quint32 MovedChannel(const Picture &picture, int shift, QPoint offset, int x, int y)
{
    // The subtraction needs 64 bits: x = 0 with an offset of kMinInt gives 2147483648, one more
    // than an int holds.
    const qint64 sx = qint64(x) - offset.x();
    const qint64 sy = qint64(y) - offset.y();
    // The picture is cropped by its own frame, not only shifted. Moved by (6, 0), a picture 40
    // wide shows its column 0 at x = 6 and column 33 at x = 39; x = 40 reads white although column
    // 34 exists.
    const bool inFrame = x < picture.width() && y < picture.height();
    const bool inPicture = sx >= 0 && sy >= 0 && sx < picture.width() && sy < picture.height();
    if (!inFrame || !inPicture)
        return 0xFFu;
    return (PixelAt(picture, int(sx), int(sy)) >> shift) & 0xFFu;
}

/// The picture moved by `offset` in its own frame, the obvious way.
Picture MovedCopy(const Picture &picture, QPoint offset)
{
    return PictureOf(picture.width(), picture.height(), [&](int x, int y) {
        return 0xFF000000u | MovedChannel(picture, 16, offset, x, y) << 16 |
               MovedChannel(picture, 8, offset, x, y) << 8 | MovedChannel(picture, 0, offset, x, y);
    });
}

TEST(MovedChannels, EachChannelReadsItsPictureAtItsOwnOffsetAndWhiteWhereItDoesNotCover)
{
    const Picture a = NoisePicture(40, 20, 1);
    const Picture b = NoisePicture(31, 25, 2);
    // The three sizes differ, so each source runs out at its own edge. The 50 x 30 frame is larger
    // than all of them and the 17 x 9 frame smaller.
    const Picture c = NoisePicture(45, 12, 3);
    for (const QPoint offset : Offsets())
        for (const QSize frame : {QSize(40, 20), QSize(50, 30), QSize(17, 9)}) {
            // The second source moves differently from the other two, so an offset applied to the
            // wrong channel shows: (5, 3) becomes (-1, 1). Halving before negating keeps kMinInt
            // in range.
            const QPoint other(-(offset.y() / 2), offset.x() / 3);
            const Picture merged = MergeChannels({a, kGreenShift, offset}, {b, kRedShift, other},
                                                 {c, kBlueShift, offset}, frame.width(), frame.height());
            const Picture expected = PictureOf(frame.width(), frame.height(), [&](int x, int y) {
                // Green of the first source lands in red, red of the second in green, so mixing up
                // the channel read with the channel written cannot go unnoticed.
                return 0xFF000000u | MovedChannel(a, kGreenShift, offset, x, y) << 16 |
                       MovedChannel(b, kRedShift, other, x, y) << 8 | MovedChannel(c, kBlueShift, offset, x, y);
            });
            ASSERT_EQ(merged, expected) << offset.x() << ", " << offset.y() << " in " << frame.width();
        }
}

TEST(MovedChannels, AMovedPictureSplitIntoChannelsAndCombinedIsTheMovedCopy)
{
    const Picture picture = NoisePicture(40, 20, 4);
    for (const QPoint offset : Offsets()) {
        const MovedPicture moved(picture, offset);
        // The combiner takes its channels in the order red, blue, green; swapping the last two
        // arguments would swap those colours in the result.
        const Picture combined =
            CombinePicturesMBS(RedChannelMBS(moved), BlueChannelMBS(moved), GreenChannelMBS(moved));
        ASSERT_EQ(combined, MovedCopy(picture, offset)) << offset.x() << ", " << offset.y();
    }
}

class MovedRightView : public testing::Test
{
protected:
    void SetUp() override { Module1::pConvertError = TestErrorPicture(); }
    void TearDown() override
    {
        // The failure switch outlives a test, so it is cleared here to keep later tests from
        // running with failing kit calls.
        SetFailingKitCalls(0);
        Module1::ResetGlobals();
    }
};

TEST_F(MovedRightView, EveryCodeGivesWhatTheMovedCopyGives)
{
    struct Pair
    {
        const char *name;
        Picture left, right;
    };
    const std::vector<Pair> pairs{
        {"same size", NoisePicture(40, 20, 5), NoisePicture(40, 20, 6)},
        {"smaller right view", NoisePicture(40, 20, 7), NoisePicture(29, 14, 8)},
        {"larger right view", NoisePicture(40, 20, 9), NoisePicture(47, 26, 10)},
        {"large pair", NoisePicture(4001, 6, 11), NoisePicture(4001, 6, 12)},
        {"large pair of different sizes", NoisePicture(4003, 5, 13), NoisePicture(4001, 7, 14)},
    };
    // Each mask makes different kit calls fail, from none at all to a copy failure combined with
    // the target flag, so the fallback paths must agree with the two-step result as well.
    const std::vector<unsigned> failures{0, kKitCombinePictures, kKitCopyPicture, kKitCopyPicture | kKitTarget};
    for (const Pair &pair : pairs)
        for (const unsigned failing : failures)
            for (int code = -1; code <= 11; ++code)
                for (const QPoint offset : {QPoint(6, 0), QPoint(-6, 0), QPoint(0, 4), QPoint(0, -4), QPoint(5, -3),
                                            QPoint(-41, 0), QPoint(0, 27), QPoint(kMinInt, kMaxInt)}) {
                    // Both conversions run under the same failures, so they are compared like for
                    // like. The switch is cleared before the assertion, which leaves the test at
                    // once when it fails.
                    SetFailingKitCalls(failing);
                    const Picture fused = Module1::GlassesConvertMBS(pair.left, pair.right, code, offset);
                    const Picture twoSteps = Module1::GlassesConvertMBS(pair.left, MovedCopy(pair.right, offset), code);
                    SetFailingKitCalls(0);
                    ASSERT_EQ(fused, twoSteps) << pair.name << ", kit failing " << failing << ", code " << code
                                               << " at " << offset.x() << ", " << offset.y();
                }
}

TEST_F(MovedRightView, ARightViewWithAlphaIsLaidOverWhiteOnlyWhenMoved)
{
    const Picture left = NoisePicture(20, 10, 15);
    Picture right(20, 10, QImage::Format_ARGB32);
    right.fill(qRgba(10, 120, 240, 128));
    // The expected right view is blended onto white first: at alpha 128 a red of 10 becomes about
    // 132. MovedCopy reads colour bytes without blending, so moving the translucent view directly
    // would keep the 10.
    Picture overWhite = SolidPicture(20, 10, kWhite);
    QPainter(&overWhite).drawImage(0, 0, right);
    for (int code = 0; code <= 10; ++code) {
        EXPECT_EQ(Module1::GlassesConvertMBS(left, right, code, QPoint(3, 1)),
                  Module1::GlassesConvertMBS(left, MovedCopy(overWhite, QPoint(3, 1)), code))
            << code;
        // A zero offset must match the call without an offset, which gets the right view with its
        // alpha still in place.
        EXPECT_EQ(Module1::GlassesConvertMBS(left, right, code, QPoint()),
                  Module1::GlassesConvertMBS(left, right, code))
            << code;
    }
}

TEST_F(MovedRightView, NoViewGivesTheConversionErrorPicture)
{
    const Picture view = NoisePicture(20, 10, 16);
    // The call without an offset supplies the reference picture; with an offset, a missing left
    // view and a missing right view must both give that same picture.
    const Picture error = Module1::GlassesConvertMBS(Picture(), view, 0);
    EXPECT_EQ(Module1::GlassesConvertMBS(Picture(), view, 0, QPoint(2, 2)), error);
    EXPECT_EQ(Module1::GlassesConvertMBS(view, Picture(), 0, QPoint(2, 2)), error);
}

} // namespace
