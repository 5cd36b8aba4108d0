/*
 * Checks cutting one combined picture into its left and right views, first as rectangles and then
 * as pixels. The same table serves both tests, so the copied views are held to the very rectangles
 * the geometry must give. Both views have equal size: the left starts at the top-left corner, the
 * right ends at the far edge, and what remains between them is dropped. A picture too small to
 * give each view one pixel yields nothing.
 */
#include "stereo_pair/SplitCombinedPicture.h"

#include "support/PixelFixtures.h"

#include <gtest/gtest.h>

namespace {

/// True when `view` is an exact copy of the region of a coordinate picture that starts at `origin`.
::testing::AssertionResult ShowsRegionFrom(const Picture &view, QPoint origin)
{
    // Stops at the first wrong pixel and names both positions, which shows a shifted region
    // directly. A view without pixels would pass, so callers have to check the size as well.
    for (int y = 0; y < view.height(); ++y) {
        // Reads the row as 32-bit values, which holds for the RGB32 format the views are expected
        // to have.
        const auto *row = reinterpret_cast<const QRgb *>(view.constScanLine(y));
        for (int x = 0; x < view.width(); ++x) {
            // A coordinate picture's colour follows from its position, so no source picture is
            // needed: pixel (0, 0) of a right view starting at column 501 must be the colour of
            // (501, 0).
            if (row[x] != CoordinateColour(origin.x() + x, origin.y() + y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is not picture pixel ("
                                                     << origin.x() + x << ", " << origin.y() + y << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

struct SplitCase
{
    const char *name;
    CombinedLayout layout;
    QSize size;
    QRect left;
    QRect right;
};

// clang-format off
const SplitCase kSplitCases[] = {
    // Even halves: each view is one exact half.
    {"side by side 2000 x 750",    CombinedLayout::SideBySide,    {2000, 750},  {0, 0, 1000, 750}, {1000, 0, 1000, 750}},
    // An odd width: two views 500 wide; the middle column belongs to neither.
    {"side by side 1001 x 750",    CombinedLayout::SideBySide,    {1001, 750},  {0, 0, 500, 750},  {501, 0, 500, 750}},
    {"top/bottom half 800 x 1200", CombinedLayout::TopBottomHalf, {800, 1200},  {0, 0, 800, 600},  {0, 600, 800, 600}},
    {"top/bottom half 800 x 1201", CombinedLayout::TopBottomHalf, {800, 1201},  {0, 0, 800, 600},  {0, 601, 800, 600}},
    // The 45-row band between the views is dropped.
    {"top/bottom full 800 x 1245", CombinedLayout::TopBottomFull, {800, 1245},  {0, 0, 800, 600},  {0, 645, 800, 600}},
    {"top/bottom full 800 x 1246", CombinedLayout::TopBottomFull, {800, 1246},  {0, 0, 800, 600},  {0, 646, 800, 600}},
    // The smallest pictures that still split.
    {"side by side 2 x 5",         CombinedLayout::SideBySide,    {2, 5},       {0, 0, 1, 5},      {1, 0, 1, 5}},
    {"top/bottom half 3 x 2",      CombinedLayout::TopBottomHalf, {3, 2},       {0, 0, 3, 1},      {0, 1, 3, 1}},
    {"top/bottom full 800 x 47",   CombinedLayout::TopBottomFull, {800, 47},    {0, 0, 800, 1},    {0, 46, 800, 1}},
};
// clang-format on

TEST(SplitCombinedPicture, GeometryTable)
{
    for (const SplitCase &c : kSplitCases) {
        SCOPED_TRACE(c.name);
        const std::optional<CombinedSplitRects> rects = CombinedSplitGeometry(c.size, c.layout);
        // Stops here on failure, because the following lines read the rectangles through the
        // optional.
        ASSERT_TRUE(rects.has_value());
        EXPECT_EQ(rects->left, c.left);
        // The right view is placed from the far edge: 1001 - 500 = 501 side by side. With the
        // 45-row band, 1246 rows give (1246 - 45) / 2 = 600 per view, and the right one starts at
        // 1246 - 600 = 646, so an odd row joins the band.
        EXPECT_EQ(rects->right, c.right);
    }
}

TEST(SplitCombinedPicture, ViewsAreExactCopiesOfTheirRegions)
{
    for (const SplitCase &c : kSplitCases) {
        SCOPED_TRACE(c.name);
        const Picture combined = CoordinatePicture(c.size.width(), c.size.height());
        const std::optional<CombinedSplit> split = SplitCombinedPicture(combined, c.layout);
        ASSERT_TRUE(split.has_value());
        // Both sizes are compared before the pixels, since the pixel check covers only the area
        // the view itself has.
        EXPECT_EQ(split->left.size(), c.left.size());
        EXPECT_EQ(split->right.size(), c.right.size());
        EXPECT_EQ(split->left.format(), QImage::Format_RGB32);
        EXPECT_EQ(split->right.format(), QImage::Format_RGB32);
        EXPECT_TRUE(ShowsRegionFrom(split->left, c.left.topLeft()));
        EXPECT_TRUE(ShowsRegionFrom(split->right, c.right.topLeft()));
    }
}

TEST(SplitCombinedPicture, PicturesTooSmallToSplitGiveNothing)
{
    // clang-format off
    const struct { const char *name; CombinedLayout layout; QSize size; } cases[] = {
        {"side by side, width 1",       CombinedLayout::SideBySide,    {1, 750}},
        {"top/bottom half, height 1",   CombinedLayout::TopBottomHalf, {800, 1}},
        {"top/bottom full, height 46",  CombinedLayout::TopBottomFull, {800, 46}},
        {"top/bottom full, height 45",  CombinedLayout::TopBottomFull, {800, 45}},
        {"top/bottom full, height 1",   CombinedLayout::TopBottomFull, {800, 1}},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // With the band, 46 rows leave one row for two views, 45 leave none, and height 1 would go
        // negative; half of each must count as no view. A side of 1 without a band also halves to
        // 0.
        EXPECT_FALSE(CombinedSplitGeometry(c.size, c.layout).has_value());
        // The split must refuse the same sizes as the geometry, rather than hand back views
        // without pixels.
        EXPECT_FALSE(SplitCombinedPicture(CoordinatePicture(c.size.width(), c.size.height()), c.layout));
    }
    // Tried on the geometry alone, as there is no picture of this size to split.
    EXPECT_FALSE(CombinedSplitGeometry(QSize(0, 0), CombinedLayout::SideBySide).has_value());
}

TEST(SplitCombinedPicture, NilPictureGivesNothing)
{
    // A picture without pixels is answered with an empty optional here, not with an exception.
    EXPECT_FALSE(SplitCombinedPicture(Picture(), CombinedLayout::SideBySide).has_value());
}

TEST(SplitCombinedPicture, PictureWithAlphaGivesOpaqueViews)
{
    Picture combined = NewAlphaPicture(4, 2);
    // Fully transparent but with a colour stored. The views must keep that colour and become
    // opaque; blending over white would give white instead.
    combined.fill(qRgba(10, 20, 30, 0));
    const std::optional<CombinedSplit> split = SplitCombinedPicture(combined, CombinedLayout::SideBySide);
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->left.format(), QImage::Format_RGB32);
    // Pixel (1, 1) of the right view is pixel (3, 1) of the combined picture. qRgb has full alpha,
    // so this comparison covers the alpha byte too.
    EXPECT_EQ(reinterpret_cast<const QRgb *>(split->right.constScanLine(1))[1], qRgb(10, 20, 30));
}

} // namespace
