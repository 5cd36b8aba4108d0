/*
 * Checks the size arithmetic of the single-image window without creating the window. One group
 * reduces or resizes pictures and requires results with their own pixels. The other turns sizes
 * into layout: the canvas left beside the controls, the range of a scroll bar, and the window's
 * size, position and maximum for a given screen. The layout cases share their fixed margins, 188
 * across and 26 down, so changing a margin in one function breaks the agreement between them.
 */
#include "single_image/SingleImageGeometry.h"

#include "support/PixelFixtures.h"

#include "app/Exceptions.h"

#include <gtest/gtest.h>

using namespace SingleImageGeometry;

TEST(SingleImageZoom, EachRowDividesBothSidesAndTruncates)
{
    struct Case
    {
        QSize full;
        int row;
        QSize shown;
    };
    // clang-format off
    const Case cases[] = {
        {{1000, 800}, 0, {1000, 800}},
        {{1000, 800}, 1, {750, 600}},
        {{1000, 800}, 2, {500, 400}},
        {{1000, 800}, 3, {333, 266}},
        {{1000, 800}, 4, {250, 200}},
        {{4000, 3000}, 1, {3000, 2250}},
        {{4000, 3000}, 3, {1333, 1000}},
        {{4000, 3000}, 4, {1000, 750}},
        {{3, 3}, 1, {2, 2}},        // 1.333 is not 4/3
        {{1, 1}, 1, {1, 1}},        // a zoomed side never reaches 0
        {{1, 7}, 2, {1, 3}},
        {{2, 3}, 4, {1, 1}},
    };
    // clang-format on
    for (const Case &c : cases) {
        // The row picks the divisor, 3 for row 3: 1000 x 800 gives 333.3 and 266.7, cut to 333 and
        // 266.
        const std::optional<QSize> shown = ZoomedSize(c.full, c.row);
        ASSERT_TRUE(shown.has_value()) << c.row;
        EXPECT_EQ(*shown, c.shown) << c.full.width() << "x" << c.full.height() << " row " << c.row;
    }
}

TEST(SingleImageZoom, RowsOutsideTheMenuChangeNothing)
{
    EXPECT_FALSE(ZoomedSize({100, 100}, -1).has_value());
    EXPECT_FALSE(ZoomedSize({100, 100}, 5).has_value());
    // An unknown row gives a null picture here, where ZoomedSize gives an empty optional; callers
    // have to test for it.
    EXPECT_TRUE(ZoomPicture(SolidPicture(10, 10, qRgb(1, 2, 3)), 5).isNull());
}

TEST(SingleImageZoom, ZoomedPictureIsAPlain32BitCopyOfTheWholePicture)
{
    const Picture full = SolidPicture(40, 20, qRgb(10, 200, 30));
    const Picture half = ZoomPicture(full, 2);
    EXPECT_EQ(half.size(), QSize(20, 10));
    EXPECT_EQ(half.format(), QImage::Format_RGB32);
    // The last pixel shows that the reduction reaches the far corner. The mask drops the top byte,
    // which carries no colour in this format.
    EXPECT_EQ(half.pixel(19, 9) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFF);

    Picture same = ZoomPicture(full, 0);
    same.fill(qRgb(0, 0, 0));
    EXPECT_EQ(full.pixel(0, 0), qRgb(10, 200, 30)) << "the shown picture is the document's own copy";

    const Picture tiny = ZoomPicture(SolidPicture(1, 1, qRgb(5, 5, 5)), 4);
    EXPECT_EQ(tiny.size(), QSize(1, 1));
}

TEST(SingleImageResize, GivesA32BitPictureOfItsOwnAtTheTypedSize)
{
    const Picture incoming = PictureOf(30, 20, [](int x, int y) { return qRgb(x % 256, y % 256, 7); });
    const Picture untouched = incoming.copy();
    // Same size but another format: the row using it shows that the 32-bit conversion happens even
    // when nothing is scaled.
    Picture withAlpha = incoming.convertToFormat(QImage::Format_ARGB32);
    struct Case
    {
        const Picture *picture;
        QSize size;
    };
    // clang-format off
    const Case cases[] = {
        {&incoming,  {3999, 3999}},
        {&incoming,  {100, 50}},
        {&incoming,  {30, 20}},    // unchanged, and still a copy
        {&incoming,  {1, 1}},
        {&withAlpha, {30, 20}},
    };
    // clang-format on
    for (const Case &c : cases) {
        const Picture resized = ResizePicture(*c.picture, c.size);
        EXPECT_EQ(resized.size(), c.size) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(resized.format(), QImage::Format_RGB32) << c.size.width() << "x" << c.size.height();
        // Differing buffer addresses prove a separate copy. constBits is used because it does not
        // detach shared pixels, which would make the addresses differ by itself.
        EXPECT_NE(resized.constBits(), c.picture->constBits()) << c.size.width() << "x" << c.size.height();
    }
    EXPECT_TRUE(SamePixels(ResizePicture(incoming, {30, 20}), incoming));
    EXPECT_TRUE(SamePixels(incoming, untouched));
    EXPECT_THROW(ResizePicture(Picture(), {10, 10}), NilObjectException);
}

TEST(SingleImageCanvas, FollowsTheWindowButNeverExceedsThePicture)
{
    // Without a picture the canvas takes all the room: 832 - 188 = 644 and 700 - 26 = 674. With
    // one, each side is the smaller of that room and the picture, so width and height can be
    // limited by different things.
    EXPECT_EQ(CanvasSize({832, 700}, {}), QSize(644, 674));
    EXPECT_EQ(CanvasSize({832, 700}, {400, 300}), QSize(400, 300));
    EXPECT_EQ(CanvasSize({832, 700}, {3000, 500}), QSize(644, 500));
    EXPECT_EQ(CanvasSize({1900, 700}, {3000, 500}), QSize(1712, 500));
}

TEST(SingleImageScrollBars, ARangeUnderTwoHidesTheBar)
{
    struct Case
    {
        int picture;
        int canvas;
        int maximum;
        bool visible;
    };
    // clang-format off
    const Case cases[] = {
        {645, 644, 1, false},   // range 1: the last column stays out of view
        {646, 644, 2, true},
        {644, 644, 1, false},
        {100, 644, 1, false},
        {3000, 1712, 1288, true},
    };
    // clang-format on
    for (const Case &c : cases) {
        const ScrollRange range = ScrollRangeFor(c.picture, c.canvas);
        EXPECT_EQ(range.maximum, c.maximum) << c.picture;
        EXPECT_EQ(range.visible, c.visible) << c.picture;
    }
}

TEST(SingleImageWindowFit, FitsThePictureWithinTheScreen)
{
    struct Case
    {
        QSize picture;
        QSize size;
        QPoint topLeft;
        QSize maximum;
    };
    const QSize screen(1920, 1080);
    const QSize minimum(500, 700);
    // clang-format off
    const Case cases[] = {
        {{3000, 500},  {1900, 700},  {10, 190},  {3188, 1080}}, // cut in width only: may widen to the whole
        {{500, 3000},  {688, 940},   {616, 70},  {1920, 3026}}, // cut in height only
        {{600, 1000},  {788, 1026},  {566, 45},  {1920, 1080}}, // the centred top 27 is held at 45
        {{100, 100},   {500, 700},   {710, 190}, {1920, 1080}}, // the window's minimum
        {{4000, 3000}, {1900, 940},  {10, 70},   {1920, 1080}}, // cut both ways: the screen stays the limit
    };
    // clang-format on
    for (const Case &c : cases) {
        const WindowFit fit = FitWindowToPicture(c.picture, screen, minimum);
        EXPECT_EQ(fit.size, c.size) << c.picture.width() << "x" << c.picture.height();
        EXPECT_EQ(fit.topLeft, c.topLeft) << c.picture.width() << "x" << c.picture.height();
        EXPECT_EQ(fit.maximum, c.maximum) << c.picture.width() << "x" << c.picture.height();
    }
}
