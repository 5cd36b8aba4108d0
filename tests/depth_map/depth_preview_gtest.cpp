/*
 * Checks the drawing and naming helpers of the depth-map window without opening any window.
 * Fitting is tested first as pure arithmetic on sizes, then through a painter by reading single
 * pixels on either side of the expected edges. The remaining tests cover the random-dot picture,
 * which must be repeatable for a given argument, the lookup of the samples folder, and the name
 * suggested for saving.
 */
#include "depth_map/DepthPreview.h"
#include "depth_map/DepthmapSources.h"

#include "support/PixelFixtures.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The rows pin two ways of fitting. A picture at least as large as the area on both sides is
// stretched over it. Any other shrinks by 5% steps, dropping fractions each time, until both sides
// are strictly smaller than the area, and is then centred.
TEST(DepthPreviewFit, TableOfAreasAndPictures)
{
    struct Case
    {
        QSize area, picture;
        bool stretch;
        int width, height;
        // Doubles, because centring can give halves: a height of 95 in 240 leaves (240 - 95) / 2 =
        // 72.5.
        double x, y;
        // Pins the number of shrinking steps too. For 200 x 400 in 320 x 240 the height runs 400,
        // 380, 361, 342, 324, 307, 291, 276, 262, 248, 235: ten steps, and the width ends at 116.
        // Shrinking once by the total factor would give 239 instead.
        int steps;
    };
    // clang-format off
    const Case cases[] = {
        {{320, 240}, {1024, 768}, true,  0,   0,   0,     0,    0},
        {{320, 240}, {1000, 1000}, true, 0,   0,   0,     0,    0},
        {{320, 240}, {320, 240},  true,  0,   0,   0,     0,    0},
        {{320, 240}, {100, 100},  false, 100, 100, 110,   70,   0},
        {{320, 240}, {320, 100},  false, 304, 95,  8,     72.5, 1},
        {{320, 240}, {319, 240},  false, 303, 228, 8.5,   6,    1},
        {{320, 240}, {200, 400},  false, 116, 235, 102,   2.5,  10},
        {{320, 240}, {640, 100},  false, 307, 45,  6.5,   97.5, 14},
        {{320, 240}, {1000, 200}, false, 318, 58,  1,     91,   22},
        {{400, 300}, {400, 299},  false, 380, 284, 10,    8,    1},
        {{400, 300}, {399, 299},  false, 399, 299, 0.5,   0.5,  0},
        // A side that would reach 0 stays at 1 while the other goes on shrinking.
        {{320, 240}, {3, 500},    false, 1,   239, 159.5, 0.5,  14},
    };
    // clang-format on
    for (const Case &c : cases) {
        const DepthPreviewFit fit = FitDepthPreview(c.area, c.picture);
        // Names the row in a failure message, as the checks are shared by the whole table.
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " in " << c.area.width()
                                        << "x" << c.area.height());
        EXPECT_EQ(fit.stretch, c.stretch);
        // Size, position and steps are not compared for a stretched picture, so the zeros in those
        // rows expect nothing.
        if (c.stretch)
            continue;
        EXPECT_EQ(fit.width, c.width);
        EXPECT_EQ(fit.height, c.height);
        EXPECT_DOUBLE_EQ(fit.x, c.x);
        EXPECT_DOUBLE_EQ(fit.y, c.y);
        EXPECT_EQ(fit.steps, c.steps);
    }
}

TEST(DepthPreviewFit, TinyAreasEndInsteadOfSpinning)
{
    // An area one pixel high can never hold a picture strictly inside: the steps stop at 1 x 1.
    DepthPreviewFit fit = FitDepthPreview(QSize(2, 1), QSize(1, 5));
    EXPECT_FALSE(fit.stretch);
    EXPECT_EQ(fit.width, 1);
    EXPECT_EQ(fit.height, 1);
    // The height of 500 already fits in 600, but the width can never get below 1, so the steps go
    // on until the height is 1 as well.
    fit = FitDepthPreview(QSize(1, 600), QSize(3, 500));
    EXPECT_FALSE(fit.stretch);
    EXPECT_EQ(fit.width, 1);
    EXPECT_EQ(fit.height, 1);
}

TEST(DepthPreviewPaint, FitsOnWhiteWithABlackFrameAndSkipsEmptyAreas)
{
    Picture area = SolidPicture(320, 240, qRgb(1, 2, 3));
    {
        // The inner block ends the painter before the pixels are read back.
        QPainter g(&area);
        PaintDepthPreview(g, area.size(), SolidPicture(100, 100, qRgb(200, 40, 40)), EmptyPreview::ClickToLoad);
    }
    // The frame is checked at two opposite corners; it runs along the edge of the area, not around
    // the picture.
    EXPECT_EQ(PixelAt(area, 0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(PixelAt(area, 319, 239), qRgb(0, 0, 0));
    // 100 x 100 is centred at (110, 70) and covers x 110 to 209 and y 70 to 169. The four points
    // sit just inside and just outside, so a shift by one pixel across shows.
    EXPECT_EQ(PixelAt(area, 109, 100), qRgb(255, 255, 255));
    EXPECT_EQ(PixelAt(area, 110, 70), qRgb(200, 40, 40));
    EXPECT_EQ(PixelAt(area, 209, 169), qRgb(200, 40, 40));
    EXPECT_EQ(PixelAt(area, 210, 169), qRgb(255, 255, 255));

    Picture result = SolidPicture(40, 30, qRgb(1, 2, 3));
    {
        QPainter g(&result);
        PaintDepthPreview(g, result.size(), Picture(), EmptyPreview::White);
    }
    EXPECT_EQ(PixelAt(result, 0, 0), qRgb(0, 0, 0));
    // The centre is plain white here, whereas ClickToLoad is the choice for an area that invites a
    // click.
    EXPECT_EQ(PixelAt(result, 20, 15), qRgb(255, 255, 255));

    // A 3 x 500 picture paints (as one column) instead of failing; an area of width 0 paints nothing.
    Picture narrow = SolidPicture(320, 240, qRgb(1, 2, 3));
    {
        QPainter g(&narrow);
        PaintDepthPreview(g, narrow.size(), SolidPicture(3, 500, qRgb(9, 9, 9)), EmptyPreview::White);
        // Painted over the earlier preview on purpose: the check below still has to find the first
        // call's white.
        PaintDepthPreview(g, QSize(0, 240), SolidPicture(3, 500, qRgb(9, 9, 9)), EmptyPreview::White);
    }
    EXPECT_EQ(PixelAt(narrow, 100, 100), qRgb(255, 255, 255));
}

TEST(DepthmapSources, RandomDotPictureIsHalfGreyDotsOnWhite)
{
    const Picture first = RandomDotPicture(1);
    ASSERT_EQ(first.size(), QSize(1024, 768));
    int white = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = PixelAt(first, x, y);
            // ASSERT ends the test at the first coloured pixel; EXPECT could report up to 786432
            // of them.
            ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
            white += p == qRgb(255, 255, 255);
        }
    }
    const double share = double(white) / (1024.0 * 768.0);
    // The dots are random, so the white share is held to a band around one half and not to an
    // exact count.
    EXPECT_GT(share, 0.49);
    EXPECT_LT(share, 0.52);
    // The same argument must give the same picture again, and a different one must not.
    EXPECT_TRUE(SamePixels(first, RandomDotPicture(1)));
    EXPECT_FALSE(SamePixels(first, RandomDotPicture(2)));
}

TEST(DepthmapSources, SamplesFolderOnlyWhenItExists)
{
    QTemporaryDir app;
    // A missing folder is reported as an empty string, not as a path that leads nowhere.
    EXPECT_TRUE(DepthmapSamplesFolder(app.path()).isEmpty());
    ASSERT_TRUE(QDir(app.path()).mkpath(QStringLiteral("Samples/Depthmaps")));
    EXPECT_EQ(DepthmapSamplesFolder(app.path()), app.path() + QStringLiteral("/Samples/Depthmaps"));
}

TEST(DepthmapSources, SaveNameIsTheFileNameUpToItsFirstDot)
{
    // Cutting at the last dot would give "Harbour.view"; cutting at the first gives "Harbour". A
    // name without a dot is kept whole.
    EXPECT_EQ(AnaglyphNameFor(QStringLiteral("/pictures/Harbour.view.jpg")), QStringLiteral("Harbour Anaglyph"));
    EXPECT_EQ(AnaglyphNameFor(QStringLiteral("/pictures/Bridge")), QStringLiteral("Bridge Anaglyph"));
}

} // namespace
