/*
 * Checks depth conversion pixel by pixel against values worked out separately in the tests.
 * Rectangle and With build the selection and the settings, and Convert returns a new picture,
 * leaving its source as it was. Codes 0, 2 and 4 mix the channels of a pixel with those of the
 * pixel depth columns to its left, while code 5 fills with the grey of the depth. The fill
 * therefore shows which pixels the mask reaches, and the colour pairs show where channels come
 * from.
 */
#include "single_image/DepthConversion.h"

#include "support/PixelFixtures.h"

#include "picture/PictureKit.h"

#include <gtest/gtest.h>

using namespace DepthConversion;

namespace {

/// 12 x 4, every pixel different in every channel.
Picture Unique()
{
    // Along a row red changes by 20, green by 1 and blue by 3 per column, so a channel taken from
    // the wrong column shows. The largest value is 10 + 11 * 20 = 230, so nothing wraps.
    return PictureOf(12, 4, [](int x, int y) { return qRgb(10 + x * 20, 7 + y * 40 + x, 200 - x * 3 - y * 11); });
}

// Both ends belong to the shape: Rectangle(3, 1, 6, 2) covers four columns and two rows. With add
// false it takes its pixels out of what earlier polygons selected.
SelectionClass Rectangle(qint64 left, qint64 top, qint64 right, qint64 bottom, bool add = true)
{
    SelectionClass polygon;
    polygon.Append(left, top);
    polygon.Append(left, bottom);
    polygon.Append(right, bottom);
    polygon.Append(right, top);
    polygon.AddtoSelection = add;
    return polygon;
}

Settings With(int depth, int code, int feather = 0)
{
    Settings settings;
    settings.depth = depth;
    settings.code = code;
    settings.feather = feather;
    // The grey is stored apart from the depth, so it has to be derived from the same depth here,
    // or a fill would not match the tests' colours.
    settings.grey = CalcDepthColor(depth, 10);
    return settings;
}

/// Which channels each colour pair takes from the pixel d columns to the left.
QRgb Expected(QRgb left, QRgb right, int code)
{
    const auto r = [](QRgb c) { return qRed(c); };
    const auto g = [](QRgb c) { return qGreen(c); };
    const auto b = [](QRgb c) { return qBlue(c); };
    switch (code) {
    case 0:
        return qRgb(r(left), g(right), b(right));
    case 2:
        return qRgb(r(right), g(left), b(left));
    case 4:
        return qRgb(r(right), g(left), b(right));
    }
    // Code 5 has no channel pair and must not be passed here, as it would yield 0.
    return 0;
}

} // namespace

// The values follow (depth + 10) * 255 / 20 with the fraction dropped: depth 5 gives 15 * 255 / 20
// = 191.25, so 191, and depth 0 gives 127.
TEST(DepthConversion, TheGreyOfTheDepth)
{
    const int depths[] = {-10, -9, -5, -1, 0, 1, 5, 9, 10};
    const int greys[] = {0, 12, 63, 114, 127, 140, 191, 242, 255};
    for (size_t i = 0; i < std::size(depths); ++i)
        EXPECT_EQ(CalcDepthColor(depths[i], 10), qRgb(greys[i], greys[i], greys[i])) << depths[i];
}

TEST(DepthConversion, ColourPairsTakeTheLeftChannelsFromDColumnsAway)
{
    struct Case
    {
        int code;
        int depth;
    };
    const Case cases[] = {{0, 2}, {0, -2}, {4, 1}, {2, 0}};
    const Picture picture = Unique();
    for (const Case &c : cases) {
        const Picture converted = Convert(picture, {Rectangle(0, 0, 11, 3)}, With(c.depth, c.code));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 12; ++x) {
                // With depth 2, column 5 reads from column 3, while columns 0 and 1 have no source
                // and stay as they were. With depth -2 the source lies to the right, so columns 10
                // and 11 stay. Depth 0 mixes a pixel with itself and changes nothing.
                const int from = x - c.depth;
                const QRgb want = from >= 0 && from < 12
                                      ? Expected(PixelAt(picture, from, y), PixelAt(picture, x, y), c.code)
                                      : PixelAt(picture, x, y);
                EXPECT_EQ(PixelAt(converted, x, y) | 0xFF000000u, want | 0xFF000000u)
                    << "code " << c.code << " d " << c.depth << " at " << x << "," << y;
            }
    }
}

TEST(DepthConversion, OnlyTheSelectedShapeChanges)
{
    const Picture picture = Unique();
    const Picture converted = Convert(picture, {Rectangle(3, 1, 6, 2)}, With(1, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 3 && x <= 6 && y >= 1 && y <= 2;
            // Column 3 is the box's first: nothing from the box lies one column left of it.
            const QRgb want = inside && x > 3 ? Expected(PixelAt(picture, x - 1, y), PixelAt(picture, x, y), 0)
                                              : PixelAt(picture, x, y);
            EXPECT_EQ(PixelAt(converted, x, y) | 0xFF000000u, want | 0xFF000000u) << x << "," << y;
        }
    EXPECT_EQ(PixelAt(picture, 0, 0), PixelAt(Unique(), 0, 0)) << "the source is left alone";
}

TEST(DepthConversion, GreyFillPaintsEverySelectedPixelWhateverTheDepth)
{
    const Picture picture = Unique();
    // A shift of 10 would leave ten of the twelve columns without a source, so filling all twelve
    // shows that the fill needs none. Row 1 is the last one selected and row 2 must stay.
    for (int depth : {-10, -3, 0, 4, 10}) {
        const Picture converted = Convert(picture, {Rectangle(0, 0, 11, 1)}, With(depth, 5));
        const QRgb grey = CalcDepthColor(depth, 10);
        for (int x = 0; x < 12; ++x) {
            EXPECT_EQ(PixelAt(converted, x, 0) | 0xFF000000u, grey) << depth << " " << x;
            EXPECT_EQ(PixelAt(converted, x, 1) | 0xFF000000u, grey) << depth << " " << x;
            EXPECT_EQ(PixelAt(converted, x, 2), PixelAt(picture, x, 2));
        }
    }
}

TEST(DepthConversion, TheMaskAppliesPolygonsInOrder)
{
    const Picture picture = SolidPicture(12, 8, qRgb(90, 90, 90));
    const SelectionClass outer = Rectangle(1, 1, 10, 6);
    const SelectionClass hole = Rectangle(4, 3, 6, 4, false);
    // Depth -10 gives grey 0, so selected pixels turn black. (5, 3) lies in the hole: taken out
    // last it keeps its 90, taken out first it is put back by the outer rectangle.
    const Picture withHole = Convert(picture, {outer, hole}, With(-10, 5));
    EXPECT_EQ(PixelAt(withHole, 2, 2) | 0xFF000000u, qRgb(0, 0, 0));
    EXPECT_EQ(PixelAt(withHole, 5, 3) | 0xFF000000u, qRgb(90, 90, 90));
    const Picture filled = Convert(picture, {hole, outer}, With(-10, 5));
    EXPECT_EQ(PixelAt(filled, 5, 3) | 0xFF000000u, qRgb(0, 0, 0));
    EXPECT_EQ(PixelAt(filled, 0, 0) | 0xFF000000u, qRgb(90, 90, 90));
}

TEST(DepthConversion, PointsOutsideThePictureAreSkipped)
{
    const Picture picture = Unique();
    const Picture converted = Convert(picture, {Rectangle(-30, -5, 40, 20)}, With(10, 5));
    EXPECT_EQ(converted.size(), picture.size());
    // (11, 3) is the picture's last pixel and depth 10 gives grey 255, so the oversized shape
    // still fills right into the corner.
    EXPECT_EQ(PixelAt(converted, 11, 3) | 0xFF000000u, qRgb(255, 255, 255));
    const Picture away = Convert(picture, {Rectangle(50, 50, 60, 60)}, With(1, 0));
    EXPECT_TRUE(SamePixels(away, picture));
}

TEST(DepthConversion, FeatheringBlendsByTheBlurredMask)
{
    const Picture picture = SolidPicture(60, 40, qRgb(200, 100, 50));
    const Selections selections{Rectangle(20, 10, 40, 30)};
    const Picture converted = Convert(picture, selections, With(-10, 5, 3));
    // The same blend worked out over the whole picture, slowly.
    const Picture mask = BlurMBS(SelectionModel::Mask(selections, picture.rect()), 3);
    ASSERT_FALSE(mask.isNull());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            // The mask's blue is the share of the picture that is kept, from 0 for full grey to
            // 255 for no change.
            const int keep = qBlue(PixelAt(mask, x, y));
            // Only the box is painted; past it the blur blends the picture with itself.
            const bool painted = x >= 20 && x <= 40 && y >= 10 && y <= 30;
            const auto mix = [&](int original) {
                // The first product is the grey, which is 0 at depth -10, and the 127 rounds the
                // division to the nearest value: 200 kept at 128 gives (0 + 25600 + 127) / 255 =
                // 100.
                return painted ? (0 * (255 - keep) + original * keep + 127) / 255 : original;
            };
            const QRgb want = qRgb(mix(200), mix(100), mix(50));
            ASSERT_EQ(PixelAt(converted, x, y) | 0xFF000000u, want) << x << "," << y;
        }
    // (30, 20) is ten pixels from each side, well beyond the feather of 3, so it is fully grey;
    // (21, 20) is one column in from the left side, where the blur reaches.
    EXPECT_EQ(PixelAt(converted, 30, 20) | 0xFF000000u, qRgb(0, 0, 0));
    EXPECT_NE(PixelAt(converted, 21, 20) | 0xFF000000u, qRgb(0, 0, 0)) << "softened at the edge";
    EXPECT_EQ(PixelAt(converted, 2, 2) | 0xFF000000u, qRgb(200, 100, 50));
}

TEST(DepthConversion, AMaskThatCannotBeFeatheredIsAnError)
{
    SetFailingKitCalls(kKitBlur);
    // The feather of 2 is what asks for a blur. EXPECT lets the test go on when nothing is thrown,
    // so the failure switch is cleared and does not reach later tests.
    EXPECT_ANY_THROW(Convert(Unique(), {Rectangle(0, 0, 5, 3)}, With(1, 0, 2)));
    SetFailingKitCalls(0);
}
