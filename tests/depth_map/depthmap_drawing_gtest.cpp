/*
 * Checks the drawing code without a window, by painting into pictures and reading pixels back.
 * DrawObject() is tested for the four shapes, including how they are cut at the edges.
 * DepthmapDrawing is then tested as layers: a background, stamps in the order they were made, a
 * passing preview and, on top, a blended overlay. CleanRender() gives just the background and the
 * stamps, so comparing it with Render() shows what is for the screen alone. The last tests cover
 * the blend arithmetic and the picture handed back, plain, padded or stretched.
 */
#include "depth_map/DepthmapDrawing.h"

#include "support/PixelFixtures.h"

#include <QPainter>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Alpha is part of these values and of the comparisons, so a pixel with the right grey but another
// alpha does not match.
constexpr QRgb kBlack = 0xff000000;
constexpr QRgb kGrey = 0xff7f7f7f;

/// A small black canvas with `obj` drawn on it in its own grey.
Picture Drawn(int width, int height, const cDMObject &obj)
{
    Picture canvas = SolidPicture(width, height, kBlack);
    QPainter g(&canvas);
    // The colour is a separate argument because a preview is drawn in another grey than the one
    // stored in the object. Here the stored grey is used.
    DrawObject(g, obj, obj.ToolColor);
    return canvas;
}

// What (x, y) means depends on the type: the top-left corner of a square (1), the centre of a
// circle (2), the tip of a triangle (3), the left end of the baseline for text (4).
cDMObject Shape(int type, int size, int x, int y, QRgb colour = kGrey, const QString &caption = {})
{
    cDMObject obj;
    obj.ToolType = type;
    obj.ToolSize = size;
    obj.X = x;
    obj.Y = y;
    obj.ToolColor = colour;
    obj.Caption = caption;
    return obj;
}

/// The columns of row `y` that are not black, as [first, last], or {-1, -1} for none.
std::pair<int, int> RowSpan(const Picture &picture, int y)
{
    // Both ends are inclusive, and -1 marks "not found yet". A gap inside the row goes unnoticed,
    // so a test for a solid shape needs CountNot() as well.
    int first = -1, last = -1;
    for (int x = 0; x < picture.width(); ++x)
        if (PixelAt(picture, x, y) != kBlack) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

// A result of 0 means the whole picture has this colour. With black as the colour it gives the
// number of pixels a shape has covered.
int CountNot(const Picture &picture, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += PixelAt(picture, x, y) != colour;
    return count;
}

TEST(DrawObject, ASquareFillsItsSideFromItsCornerAndIsCutAtTheEdge)
{
    // The far sides are exclusive: from (3, 2) a side of 4 covers columns 3 to 6 and rows 2 to 5.
    const Picture inside = Drawn(12, 10, Shape(1, 4, 3, 2));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool in = x >= 3 && x < 7 && y >= 2 && y < 6;
            EXPECT_EQ(PixelAt(inside, x, y), in ? kGrey : kBlack) << x << "," << y;
        }
    // A side of 100 at (600, 450) on 640 x 480 shows only its 40 x 30 top-left part.
    const Picture clipped = Drawn(640, 480, Shape(1, 100, 600, 450));
    EXPECT_EQ(CountNot(clipped, kBlack), 40 * 30);
    EXPECT_EQ(PixelAt(clipped, 600, 450), kGrey);
    EXPECT_EQ(PixelAt(clipped, 639, 479), kGrey);
    EXPECT_EQ(PixelAt(clipped, 599, 479), kBlack);
}

// Both the tip row and the base row are drawn, so size 10 gives 11 rows. Row r below the tip has
// 2r + 1 pixels, and the sum for r = 0 to 10 is 121, the 11 * 11 below.
TEST(DrawObject, ATriangleWidensByOnePixelEachSideARow)
{
    // Size 10 at (50, 20): rows 20 to 30, row 25 from 45 to 55, row 30 from 40 to 60.
    const Picture picture = Drawn(100, 40, Shape(3, 10, 50, 20));
    EXPECT_EQ(RowSpan(picture, 19), std::make_pair(-1, -1));
    EXPECT_EQ(RowSpan(picture, 20), std::make_pair(50, 50));
    EXPECT_EQ(RowSpan(picture, 25), std::make_pair(45, 55));
    EXPECT_EQ(RowSpan(picture, 30), std::make_pair(40, 60));
    EXPECT_EQ(RowSpan(picture, 31), std::make_pair(-1, -1));
    // Every row is filled solid between its ends.
    EXPECT_EQ(CountNot(picture, kBlack), 11 * 11);
    // The base of a tall triangle near the side is cut, not moved.
    const Picture cut = Drawn(20, 20, Shape(3, 10, 2, 0));
    // Uncut, the base would run from 2 - 10 = -8 to 12. The right end stays at 12, which shows
    // that the shape was not shifted to fit.
    EXPECT_EQ(RowSpan(cut, 10), std::make_pair(0, 12));
}

// The size is the diameter, so the radius is 7.5.
TEST(DrawObject, ACircleFillsItsInsideAndNothingOutsideItsBox)
{
    // Size 15 at (100, 100): the box (92.5, 92.5)-(107.5, 107.5).
    const Picture picture = Drawn(200, 200, Shape(2, 15, 100, 100));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            // Measured from the middle of the pixel, hence the 0.5.
            const double dx = x + 0.5 - 100, dy = y + 0.5 - 100;
            const double distance = std::sqrt(dx * dx + dy * dy);
            // Pixels between 6.5 and 8.5 from the centre are left unchecked when they lie within
            // the box, because which of them are filled depends on how the edge is rasterised.
            if (distance < 6.5) {
                EXPECT_EQ(PixelAt(picture, x, y), kGrey) << x << "," << y;
            } else if (distance > 8.5 || x < 92 || x > 107 || y < 92 || y > 107) {
                EXPECT_EQ(PixelAt(picture, x, y), kBlack) << x << "," << y;
            }
        }
    // Its four extreme points lie on the centre lines.
    EXPECT_EQ(PixelAt(picture, 100, 93), kGrey);
    // The middles of these two pixels are about 6.52 from the centre (6.5 one way, 0.5 the other),
    // just inside the ring that the loop skips, so they need their own checks.
    EXPECT_EQ(PixelAt(picture, 93, 100), kGrey);
}

TEST(DrawObject, TextStandsOnItsBaselineInOneGrey)
{
    const Picture picture = Drawn(200, 80, Shape(4, 40, 10, 50, kGrey, QStringLiteral("EH")));
    // The start values lie outside the range of the picture, so the first text pixel replaces
    // them. If no text were drawn, `bottom` would stay -1 and the check below would fail.
    int top = 80, bottom = -1, left = 200;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb pixel = PixelAt(picture, x, y);
            if (pixel == kBlack)
                continue;
            // Without anti-aliasing a caption is one depth.
            ASSERT_EQ(pixel, kGrey) << x << "," << y;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
        }
    // Capitals without descenders end on the row above the baseline and rise about two thirds of S.
    EXPECT_EQ(bottom, 49);
    // The baseline is at 50 and the size is 40, so the top has to lie strictly between rows 10 and
    // 30. The range, and the one for the left edge, leaves room for differences between fonts.
    EXPECT_LT(top, 50 - 20);
    EXPECT_GT(top, 50 - 40);
    EXPECT_GE(left, 10);
    EXPECT_LT(left, 16);
}

// A reduced pixel count together with text in the edge row shows that the caption is cut and not
// moved into the picture. With the baseline at 15 the capitals reach above row 0, and at 477 just
// rows 477 to 479 are left for the descender.
TEST(DrawObject, TextIsCutAtTheTopAndBottomEdges)
{
    // The same caption whole, then with its top above row 0 and its descender below the last row.
    const int whole = CountNot(Drawn(640, 480, Shape(4, 40, 10, 240, kGrey, QStringLiteral("Ag"))), kBlack);
    const Picture atTop = Drawn(640, 480, Shape(4, 40, 10, 15, kGrey, QStringLiteral("Ag")));
    EXPECT_NE(RowSpan(atTop, 0).first, -1);
    EXPECT_LT(CountNot(atTop, kBlack), whole);
    EXPECT_GT(CountNot(atTop, kBlack), 0);
    const Picture atBottom = Drawn(640, 480, Shape(4, 40, 10, 477, kGrey, QStringLiteral("Ag")));
    EXPECT_NE(RowSpan(atBottom, 479).first, -1);
    EXPECT_LT(CountNot(atBottom, kBlack), whole);
}

// Type 0 matters most here: it is the pointer, so a preview with it must leave the picture alone.
TEST(DrawObject, KindsOutsideOneToFourDrawNothing)
{
    for (const int type : {0, 5, -1, 99})
        EXPECT_EQ(CountNot(Drawn(40, 40, Shape(type, 20, 10, 10, kGrey, QStringLiteral("x"))), kBlack), 0) << type;
}

// The order of precedence is square, circle, triangle, text, pointer, with the last one set
// deciding. Square and circle together give 2. The pointer gives 0 even when others are set, the
// same as no button at all.
TEST(ToolType, LaterButtonsWinAndNoneGivesZero)
{
    struct Case
    {
        // In the order of the arguments of ToolTypeOf(), so that a row of the table reads like a
        // call.
        bool square, circle, triangle, text, pointer;
        int type;
    };
    // clang-format off
    const Case cases[] = {
        {false, false, false, false, false, 0},
        {true,  false, false, false, false, 1},
        {false, true,  false, false, false, 2},
        {false, false, true,  false, false, 3},
        {false, false, false, true,  false, 4},
        {false, false, false, false, true,  0},
        {true,  false, false, false, true,  0},
        {true,  true,  false, false, false, 2},
        {true,  true,  true,  false, false, 3},
        {false, true,  true,  true,  false, 4},
        {true,  true,  true,  true,  true,  0},
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(ToolTypeOf(c.square, c.circle, c.triangle, c.text, c.pointer), c.type)
            << c.square << c.circle << c.triangle << c.text << c.pointer;
}

TEST(DepthmapDrawing, TheAmbientGreyFillsANewDrawing)
{
    DepthmapDrawing drawing;
    Picture picture = drawing.CleanRender();
    EXPECT_EQ(picture.size(), QSize(640, 480));
    EXPECT_EQ(CountNot(picture, kBlack), 0);
    drawing.SetAmbient(qRgb(128, 128, 128));
    EXPECT_EQ(CountNot(drawing.CleanRender(), qRgb(128, 128, 128)), 0);
    // The other depth map, never loaded, is black.
    drawing.SetUseBackground(true);
    EXPECT_EQ(CountNot(drawing.CleanRender(), kBlack), 0);
}

TEST(DepthmapDrawing, TheOtherDepthmapIsStretchedOverWhatItHeld)
{
    DepthmapDrawing drawing;
    // Needed for CleanRender() to show the picture that is drawn next, since a new drawing shows
    // its ambient grey.
    drawing.SetUseBackground(true);
    // 1280 x 480: the whole picture at half its width.
    drawing.DrawOverBackground(PictureOf(1280, 480, [](int x, int) { return x < 640 ? kGrey : 0xffffffff; }));
    const Picture picture = drawing.CleanRender();
    EXPECT_EQ(PixelAt(picture, 319, 100), kGrey);
    EXPECT_EQ(PixelAt(picture, 320, 100), 0xffffffff);
    // Transparent areas of a later picture let the earlier one show through.
    Picture holes = NewAlphaPicture(640, 480);
    // The painter is a temporary and ends with this statement, so the painting is finished before
    // the picture is used.
    QPainter(&holes).fillRect(0, 0, 100, 480, QColor(10, 20, 30));
    drawing.DrawOverBackground(holes);
    const Picture after = drawing.CleanRender();
    EXPECT_EQ(PixelAt(after, 50, 10), qRgb(10, 20, 30));
    EXPECT_EQ(PixelAt(after, 200, 10), kGrey);
    EXPECT_EQ(PixelAt(after, 400, 10), 0xffffffff);
}

TEST(DepthmapDrawing, ALaterStampCoversAnEarlierOneWhateverTheirGreys)
{
    // Runs once with both stamps made before the first render and once with a render between them,
    // as the result must not depend on when the drawing was last rendered.
    for (const bool renderBetween : {false, true}) {
        DepthmapDrawing drawing;
        drawing.Stamp(Shape(1, 50, 10, 10, qRgb(250, 250, 250)));
        if (renderBetween)
            drawing.CleanRender();
        // The squares overlap from 40 to 59. The sample at (45, 45) has to be the darker grey, so
        // the order of stamping decides and not which object is closer.
        drawing.Stamp(Shape(1, 50, 40, 40, qRgb(20, 20, 20)));
        const Picture picture = drawing.CleanRender();
        EXPECT_EQ(PixelAt(picture, 45, 45), qRgb(20, 20, 20)) << renderBetween;
        EXPECT_EQ(PixelAt(picture, 15, 15), qRgb(250, 250, 250)) << renderBetween;
        EXPECT_EQ(drawing.Objects().size(), 2u);
    }
}

// The stamps are kept apart from the background, so changing its grey or its source after a render
// must neither lose nor cover them.
TEST(DepthmapDrawing, ShapesStayOverABackgroundThatChanges)
{
    DepthmapDrawing drawing;
    drawing.Stamp(Shape(1, 10, 0, 0, kGrey));
    drawing.CleanRender();
    drawing.SetAmbient(qRgb(200, 200, 200));
    EXPECT_EQ(PixelAt(drawing.CleanRender(), 5, 5), kGrey);
    EXPECT_EQ(PixelAt(drawing.CleanRender(), 50, 5), qRgb(200, 200, 200));
    drawing.SetUseBackground(true);
    // Even a 4 x 3 picture is stretched over the whole canvas, which is why (50, 5) takes its
    // colour.
    drawing.DrawOverBackground(SolidPicture(4, 3, qRgb(1, 2, 3)));
    EXPECT_EQ(PixelAt(drawing.CleanRender(), 5, 5), kGrey);
    EXPECT_EQ(PixelAt(drawing.CleanRender(), 50, 5), qRgb(1, 2, 3));
}

TEST(DepthmapDrawing, ThePreviewIsDrawnInTheSwatchGreyButNeverKept)
{
    DepthmapDrawing drawing;
    // The object's own grey is 9 while Render() is given 60, so the pixel tells which of the two
    // was used.
    const cDMObject preview = Shape(1, 20, 100, 100, qRgb(9, 9, 9));
    const Picture shown = drawing.Render(&preview, qRgb(60, 60, 60), false);
    EXPECT_EQ(PixelAt(shown, 110, 110), qRgb(60, 60, 60));
    EXPECT_EQ(PixelAt(drawing.CleanRender(), 110, 110), kBlack);
    // A preview of type 0 and a null preview both have to leave the plain background.
    const cDMObject pointer = Shape(0, 20, 100, 100);
    EXPECT_EQ(CountNot(drawing.Render(&pointer, kGrey, false), kBlack), 0);
    EXPECT_EQ(CountNot(drawing.Render(nullptr, kGrey, false), kBlack), 0);
}

TEST(DepthmapDrawing, TheOverlayBlendsAtOneThirdOverEverything)
{
    DepthmapDrawing drawing;
    drawing.SetAmbient(qRgb(30, 60, 90));
    drawing.SetOverlay(SolidPicture(64, 48, qRgb(255, 0, 120)));
    EXPECT_TRUE(drawing.HasOverlay());
    const cDMObject preview = Shape(1, 10, 0, 0);
    const Picture blended = drawing.Render(&preview, qRgb(200, 200, 200), true);
    // The overlay weighs 85 / 255, one third, and what lies under it 170 / 255. For the red
    // background that is (85 * 255 + 170 * 30) / 255 = 105, for green 40 and for blue 100.
    const auto expect = [](int overlay, int under) { return (85 * overlay + 170 * under) / 255.0; };
    // Allows one level either way, for rounding. The exact rounding is checked in the BlendOverlay
    // test.
    const auto near = [](int level, double wanted) { return std::abs(level - wanted) <= 1.0; };
    const QRgb background = PixelAt(blended, 300, 300);
    EXPECT_TRUE(near(qRed(background), expect(255, 30))) << qRed(background);
    EXPECT_TRUE(near(qGreen(background), expect(0, 60))) << qGreen(background);
    EXPECT_TRUE(near(qBlue(background), expect(120, 90))) << qBlue(background);
    // Inside the 10 x 10 preview at the corner. The overlay has to be blended over the preview
    // too, so the level under it is the preview's 200 and not the ambient grey.
    const QRgb onPreview = PixelAt(blended, 5, 5);
    EXPECT_TRUE(near(qRed(onPreview), expect(255, 200))) << qRed(onPreview);
    EXPECT_TRUE(near(qGreen(onPreview), expect(0, 200))) << qGreen(onPreview);
    // Off, and in the clean render, the overlay is not there.
    EXPECT_EQ(PixelAt(drawing.Render(&preview, qRgb(200, 200, 200), false), 300, 300), qRgb(30, 60, 90));
    EXPECT_EQ(PixelAt(drawing.CleanRender(), 300, 300), qRgb(30, 60, 90));
}

// One picture of 256 x 256 holds all 65536 pairs of levels. BlendOverlay() changes its first
// argument in place. As blue runs against red, swapping the two channels would show.
TEST(BlendOverlay, EveryPairOfLevelsMixesOneThirdToTwoThirds)
{
    // Column x is the overlay's level, row y the drawing's, in each channel (blue reversed).
    Picture drawing = PictureOf(256, 256, [](int, int y) { return qRgb(y, y, 255 - y); });
    const Picture overlay = PictureOf(256, 256, [](int x, int) { return qRgb(x, x, 255 - x); });
    BlendOverlay(drawing, overlay);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const QRgb pixel = PixelAt(drawing, x, y);
            // Adding 127 before the division rounds to the nearest level: an overlay level of 1
            // over 0 gives 212 / 255 = 0, a level of 2 gives 297 / 255 = 1.
            ASSERT_EQ(qRed(pixel), (85 * x + 170 * y + 127) / 255) << x << "," << y;
            ASSERT_EQ(qBlue(pixel), (85 * (255 - x) + 170 * (255 - y) + 127) / 255) << x << "," << y;
            ASSERT_EQ(qAlpha(pixel), 255);
        }
}

// The padding adds 72 columns on each side, 0 to 71 and 712 to 783. The samples take the outermost
// and innermost column of both margins and the first and last column of the drawing, on the top, a
// middle and the bottom row.
TEST(HandBack, PlainOrPaddedWithTheAmbientGrey)
{
    const Picture drawing = Gradient(640, 480);
    const Picture plain = HandBackPicture(drawing, false, kGrey);
    EXPECT_EQ(plain.size(), QSize(640, 480));
    EXPECT_TRUE(SamePixels(plain, drawing));
    const Picture padded = HandBackPicture(drawing, true, qRgb(200, 200, 200));
    ASSERT_EQ(padded.size(), QSize(784, 480));
    for (const int y : {0, 239, 479}) {
        for (const int x : {0, 71, 712, 783})
            EXPECT_EQ(PixelAt(padded, x, y), qRgb(200, 200, 200)) << x << "," << y;
        for (const int x : {0, 300, 639})
            EXPECT_EQ(PixelAt(padded, 72 + x, y), PixelAt(drawing, x, y)) << x << "," << y;
    }
}

TEST(HandBack, StretchingIgnoresTheProportions)
{
    // The grey quarter ends at (500, 250), half of each side, so it has to end at (320, 240) after
    // the stretch. The checks on either side of both borders also show that the edge stays sharp.
    const Picture map = PictureOf(1000, 500, [](int x, int y) { return x < 500 && y < 250 ? kGrey : kBlack; });
    const Picture stretched = StretchedPicture(map, QSize(640, 480));
    EXPECT_EQ(stretched.size(), QSize(640, 480));
    EXPECT_EQ(PixelAt(stretched, 319, 239), kGrey);
    EXPECT_EQ(PixelAt(stretched, 320, 239), kBlack);
    EXPECT_EQ(PixelAt(stretched, 319, 240), kBlack);
}

} // namespace
