#include "picture/CropGeometry.h"
#include "picture/FullScreenGeometry.h"

#include <gtest/gtest.h>

namespace {

/// The scale after `steps` subtractions, the way the fit runs it.
double RunningScale(int steps)
{
    double scale = 1.0;
    for (int i = 0; i < steps; ++i)
        scale -= 0.025;
    return scale;
}

TEST(CropGeometry, FitsThePreviewByRunningScaleSteps)
{
    struct Case
    {
        QSize picture;
        int steps;
        QSize preview;
    };
    // clang-format off
    const Case cases[] = {
        {{800, 600},     0, {800, 600}},
        {{640, 480},     0, {640, 480}},  // never enlarged
        {{801, 600},     1, {780, 585}},
        {{1000, 750},    8, {799, 599}},  // the scale lands just below 0.8
        {{4000, 3000},  32, {799, 599}},
        {{600, 1200},   20, {299, 599}},  // the height decides; the drift costs a pixel
        {{1000, 1},      8, {799, 1}},    // a side truncated to 0 is kept at 1
    };
    // clang-format on
    for (const Case &c : cases) {
        const CropPreviewFit fit = FitCropPreview(c.picture);
        EXPECT_EQ(fit.preview, c.preview) << c.picture.width() << " x " << c.picture.height();
        EXPECT_EQ(fit.scale, RunningScale(c.steps)) << c.picture.width() << " x " << c.picture.height();
    }
    EXPECT_LT(FitCropPreview({1000, 750}).scale, 0.8);
}

TEST(CropGeometry, StopsStepping_BeforeTheScaleReachesZero)
{
    for (const QSize picture : {QSize(32767, 100), QSize(100, 32767), QSize(32767, 32767)}) {
        const CropPreviewFit fit = FitCropPreview(picture);
        EXPECT_EQ(fit.scale, RunningScale(39));
        EXPECT_GT(fit.scale, 0.02);
        EXPECT_GE(fit.preview.width(), 1);
        EXPECT_GE(fit.preview.height(), 1);
    }
    EXPECT_EQ(FitCropPreview({32767, 100}).preview, QSize(819, 2));
}

TEST(CropGeometry, DragBuildsTheRectangleTopLeftFirst_ClampedToTheCanvas)
{
    const QSize canvas(799, 599);
    struct Case
    {
        QPoint anchor;
        QPoint point;
        bool square;
        CropSelection expected;
    };
    // clang-format off
    const Case cases[] = {
        {{100, 50},  {300, 200}, false, {100, 50, 300, 200}},
        {{300, 200}, {100, 50},  false, {100, 50, 300, 200}},  // up and to the left
        {{100, 100}, {-40, 900}, false, {0, 100, 100, 599}},   // past the left and bottom edges
        {{700, 500}, {950, -3},  false, {700, 0, 799, 500}},   // past the right and top edges
        {{798, 598}, {-1, -1},   false, {0, 0, 798, 598}},
        {{100, 100}, {300, 150}, true,  {100, 100, 300, 300}}, // the width gives the side
        {{300, 300}, {100, 250}, true,  {100, 250, 300, 450}}, // down from the upper y
        {{100, 500}, {300, 520}, true,  {100, 500, 300, 700}}, // past the bottom, not clamped
        {{100, 100}, {100, 300}, false, {100, 100, 100, 300}}, // no width
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(DragSelection(c.anchor, c.point, canvas, c.square), c.expected)
            << c.anchor.x() << "," << c.anchor.y() << " to " << c.point.x() << "," << c.point.y();
}

TEST(CropGeometry, CropAreaDividesEachCornerByTheScale)
{
    const QSize big(1000, 750);
    const CropPreviewFit bigFit = FitCropPreview(big);
    EXPECT_EQ(CropArea({0, 0, 799, 599}, bigFit, big), QRect(0, 0, 998, 748));
    EXPECT_EQ(CropArea({100, 50, 300, 200}, bigFit, big), QRect(125, 62, 250, 188));

    const QSize small(800, 600);
    const CropPreviewFit one = FitCropPreview(small);
    EXPECT_EQ(CropArea({10, 20, 110, 70}, one, small), QRect(10, 20, 100, 50));
    // A square past the bottom keeps its full size.
    EXPECT_EQ(CropArea({100, 500, 300, 700}, one, small), QRect(100, 500, 200, 200));
}

TEST(CropGeometry, CropAreaOfAPreviewSideRaisedToOne_StaysOnThePicture)
{
    const QSize thin(32767, 10);
    const CropPreviewFit fit = FitCropPreview(thin);
    ASSERT_EQ(fit.preview.height(), 1);
    const QRect area = CropArea({0, 0, fit.preview.width(), 1}, fit, thin);
    EXPECT_EQ(area.top(), 0);
    EXPECT_EQ(area.height(), 10);
    EXPECT_LE(area.right(), thin.width() - 1);
}

TEST(FullScreenGeometry, ShrinksBySteps_TruncatingEachSide_AndCentres)
{
    struct Case
    {
        QSize picture;
        QSize screen;
        QRect expected;
    };
    // clang-format off
    const Case cases[] = {
        {{2000, 1000}, {1440, 900}, {23, 102, 1394, 696}},  // seven steps, not 1396.7 x 698.3
        {{1440, 900},  {1440, 900}, {0, 0, 1440, 900}},
        {{101, 51},    {1440, 900}, {669, 424, 101, 51}},  // the odd pixel goes right and down
        {{100, 3000},  {1440, 900}, {708, 15, 23, 869}},
        {{50, 50},     {0, 0},      {0, 0, 1, 1}},         // nothing fits: stops at one pixel
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(FitFullScreen(c.picture, c.screen), c.expected) << c.picture.width() << " x " << c.picture.height();
}

} // namespace
