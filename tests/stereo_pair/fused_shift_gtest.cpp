// The window's conversion reads the right view at its offset inside the combiner; it must give what the
// two steps give (the moved copy of the right view, then the combiner), pixel for pixel. The moved copy
// itself is checked against the obvious pixel-by-pixel placement, with its memory poisoned first.
#include "support/PixelFixtures.h"

#include "app/Module1.h"
#include "picture/PictureKit.h"
#include "picture/StereoCombiner.h"
#include "stereo_pair/DualConverter.h"
#include "stereo_pair/PlacedPicture.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Opaque white, the colour expected wherever the moved view leaves the frame uncovered.
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr int kMaxInt = std::numeric_limits<int>::max();
constexpr int kMinInt = std::numeric_limits<int>::min();

/// Offsets in all four directions and the diagonals, to the edges of a 37 x 23 view and past them.
const std::vector<QPoint> &Offsets()
{
    // For the 37 x 23 view, 36 and 22 still leave one column or row inside a frame of that size,
    // while 37 and -23 leave none. The integer limits are there because x - kMinInt does not fit
    // in an int.
    static const std::vector<QPoint> offsets{
        {0, 0},   {9, 0},    {-9, 0},   {0, 5},    {0, -5},      {4, 6},       {-4, -6},
        {8, -3},  {-8, 3},   {36, 0},   {-36, 0},  {0, 22},      {0, -22},     {37, 0},
        {0, -23}, {-37, 23}, {500, -2}, {3, -400}, {kMaxInt, 0}, {0, kMinInt}, {kMinInt, kMaxInt},
    };
    return offsets;
}

// Writes one raw 32-bit value, so the picture must have 32-bit pixels and x, y must lie inside it;
// nothing is checked here.
void SetPixelAt(Picture &picture, int x, int y, QRgb colour)
{
    reinterpret_cast<QRgb *>(picture.scanLine(y))[x] = colour;
}

class FusedShift : public testing::Test
{
protected:
    void SetUp() override { Module1::pConvertError = TestErrorPicture(); }
    // Runs even when an ASSERT leaves a test early, so neither a forced kit failure, a fill colour
    // nor the global error picture reaches the next test.
    void TearDown() override
    {
        SetFailingKitCalls(0);
        SetFillOfPicturesToOverwrite(std::nullopt);
        Module1::ResetGlobals();
    }
};

TEST_F(FusedShift, ThePlacedCopyWritesEveryPixelFromTheSourceOrWhite)
{
    const Picture opaque = NoisePicture(37, 23, 1);
    Picture translucent = NoisePicture(37, 23, 2).convertToFormat(QImage::Format_ARGB32);
    // One fully transparent and one partly transparent pixel. Over white, the first must come out
    // white and the second a mix, its red about 10 * 77/255 + 255 * 178/255 = 181.
    SetPixelAt(translucent, 3, 4, qRgba(200, 10, 10, 0));
    SetPixelAt(translucent, 5, 6, qRgba(10, 200, 10, 77));
    Picture overWhite = SolidPicture(37, 23, kWhite);
    // The painter's default mode blends the source over the white already there, which gives the
    // reference for a view with alpha. The temporary painter ends with this statement, so the
    // picture is complete before it is read.
    QPainter(&overWhite).drawImage(0, 0, translucent);
    // An opaque colour other than white, so that a pixel the copy fails to write cannot pass for
    // white padding.
    SetFillOfPicturesToOverwrite(0xFF5A0F3Cu);
    // A frame of the view's own size, one larger and one smaller, so both padding and clipping
    // meet every offset.
    for (const QSize frame : {QSize(37, 23), QSize(50, 31), QSize(20, 11)})
        for (const QPoint offset : Offsets()) {
            // Takes the source as a parameter because the two views need different references: the
            // opaque one is its own, the translucent one is judged by its blend over white.
            const auto expected = [&](const Picture &source) {
                return PictureOf(frame.width(), frame.height(), [&](int x, int y) {
                    // Maps a frame pixel back to the source: with offset 9, frame column 9 reads
                    // source column 0 and column 8 gives -1, which is outside. The 64-bit
                    // difference keeps the extreme offsets from overflowing, and the later casts
                    // to int lose nothing because the range check has passed by then.
                    const qint64 sx = qint64(x) - offset.x();
                    const qint64 sy = qint64(y) - offset.y();
                    const bool inside = sx >= 0 && sy >= 0 && sx < source.width() && sy < source.height();
                    return inside ? PixelAt(source, int(sx), int(sy)) : kWhite;
                });
            };
            ASSERT_EQ(PlacedPicture(opaque, frame.width(), frame.height(), offset.x(), offset.y()), expected(opaque))
                << offset.x() << ", " << offset.y() << " in " << frame.width();
            ASSERT_EQ(PlacedPicture(translucent, frame.width(), frame.height(), offset.x(), offset.y()),
                      expected(overWhite))
                << offset.x() << ", " << offset.y() << " in " << frame.width();
        }
}

// Runs 6 pairs, 5 grey settings, 11 glasses codes and 21 offsets, 6930 comparisons in all. The
// two-step result is the reference, so this test shows that both ways agree, not that either is
// right by itself.
TEST_F(FusedShift, TheConversionGivesWhatTheMovedCopyAndTheCombinerGive)
{
    struct Pair
    {
        const char *name;
        Picture left, right;
    };
    // The format with alpha is needed for the next line to store a partly transparent pixel; such
    // a right view has to be blended the same way by both routes.
    Picture translucent = NoisePicture(37, 23, 3).convertToFormat(QImage::Format_ARGB32);
    SetPixelAt(translucent, 10, 10, qRgba(250, 20, 40, 90));
    const std::vector<Pair> pairs{
        {"same size", NoisePicture(37, 23, 4), NoisePicture(37, 23, 5)},
        {"smaller right view", NoisePicture(37, 23, 6), NoisePicture(30, 17, 7)},
        {"larger right view", NoisePicture(37, 23, 8), NoisePicture(41, 29, 9)},
        {"right view with alpha", NoisePicture(37, 23, 10), translucent},
        {"large pair", NoisePicture(4001, 5, 11), NoisePicture(4001, 5, 12)},
        {"large pair of different sizes", NoisePicture(4002, 4, 13), NoisePicture(4001, 6, 14)},
    };
    for (const Pair &pair : pairs)
        for (int grey = -1; grey <= 3; ++grey)
            for (int code = 0; code <= 10; ++code)
                for (const QPoint offset : Offsets()) {
                    DualConvertOptions options;
                    // A grey of -1 means a colour conversion, with the channel held at 0; 0 to 3
                    // switch grey on and are the channel itself.
                    options.blackAndWhite = grey >= 0;
                    options.channel = std::max(grey, 0);
                    options.glasses = code;
                    options.xAlignment = offset.x();
                    options.yAlignment = offset.y();
                    // The reference has a converter of its own and the tested call uses a fresh
                    // one, so nothing prepared by one route can help or spoil the other.
                    DualConverter twoSteps;
                    const WorkingPictures working = twoSteps.MakeWorkingPictures(pair.left, pair.right, options);
                    const Picture expected = Module1::GlassesConvertMBS(working.left, working.right, code);
                    ASSERT_EQ(DualConverter().Convert(pair.left, pair.right, options), expected)
                        << pair.name << ", grey " << grey << ", code " << code << " at " << offset.x() << ", "
                        << offset.y();
                }
}

// The fused route has to notice a failed kit call and still end with the same pixels as the two
// steps, which run under the same failure.
TEST_F(FusedShift, AKitCallThatGivesNothingFallsBackAsTheTwoStepsDo)
{
    const Picture small = NoisePicture(37, 23, 15);
    const Picture large = NoisePicture(4001, 5, 16);
    // Each entry is a set of bits, so the third one makes two kinds of call fail together.
    const std::vector<unsigned> failures{kKitCombinePictures, kKitCopyPicture, kKitCopyPicture | kKitTarget,
                                         kKitSepiaRun};
    for (const unsigned failing : failures)
        for (const Picture &view : {small, large})
            for (int code = 0; code <= 4; ++code) {
                DualConvertOptions options;
                // Only the sepia failure is run in grey; the other three sets are run in colour.
                options.blackAndWhite = failing == kKitSepiaRun;
                options.glasses = code;
                options.xAlignment = -6;
                options.yAlignment = 2;
                // Switched on before both routes and off again before the comparison, so the
                // reference and the fused picture are made under equal conditions and the
                // comparison itself is not.
                SetFailingKitCalls(failing);
                // By default mirrored() flips top to bottom, which gives a right view of the same
                // size with its rows in reverse order.
                const WorkingPictures working = DualConverter().MakeWorkingPictures(view, view.mirrored(), options);
                const Picture expected = Module1::GlassesConvertMBS(working.left, working.right, code);
                const Picture fused = DualConverter().Convert(view, view.mirrored(), options);
                SetFailingKitCalls(0);
                ASSERT_EQ(fused, expected)
                    << "kit failing " << failing << ", code " << code << ", width " << view.width();
            }
}

TEST_F(FusedShift, AConverterThatMovesOnKeepsGivingWhatAFreshOneGives)
{
    // A slider drag: the prepared grey views are kept from one step to the next.
    const Picture left = NoisePicture(37, 23, 17);
    const Picture right = NoisePicture(37, 23, 18);
    // Lives outside the loop so that whatever it keeps at one offset is still there at the next.
    // Only the offset changes between steps; a kept view that already held the previous shift
    // would differ from the fresh converter's result.
    DualConverter converter;
    DualConvertOptions options;
    options.blackAndWhite = true;
    options.channel = 2;
    for (const QPoint offset : Offsets()) {
        options.xAlignment = offset.x();
        options.yAlignment = offset.y();
        ASSERT_EQ(converter.Convert(left, right, options), DualConverter().Convert(left, right, options))
            << offset.x() << ", " << offset.y();
    }
}

} // namespace
