/*
 * Pins down the polygon selection model: its storage layout, its geometry, and the mask and
 * overlay pictures drawn from it. A polygon is a flat list of coordinates with a flag for adding
 * or subtracting, and a selection is an ordered list of such polygons. The same lists are fed to
 * the bounding box, the validity test, moving, scaling, cropping and drawing. Order matters only
 * where polygons are painted, because a later one overrides an earlier one there.
 */
#include "single_image/SelectionClass.h"

#include "support/PixelFixtures.h"

#include <gtest/gtest.h>

using namespace SelectionModel;

namespace {

// Appends x, y pairs behind the 0 that a new polygon already holds. Vertices therefore start at
// index 1, with x at odd and y at even indices: {5, 7, 20, 3} is stored as 0, 5, 7, 20, 3. Pass an
// even number of values.
SelectionClass Polygon(std::initializer_list<qint64> xy, bool add = true)
{
    SelectionClass polygon;
    polygon.PolyPoints.insert(polygon.PolyPoints.end(), xy.begin(), xy.end());
    polygon.AddtoSelection = add;
    return polygon;
}

// Reads the lowest byte, which is enough for a grey mask: 0 is selected, 255 is not.
int Grey(const Picture &mask, int x, int y)
{
    return int(PixelAt(mask, x, y) & 0xFF);
}

} // namespace

TEST(SelectionClass, ANewPolygonHasOnlyThePlaceholderAndEmptyExtremes)
{
    const SelectionClass polygon;
    EXPECT_EQ(polygon.PolyPoints, std::vector<qint64>{0});
    EXPECT_FALSE(polygon.AddtoSelection);
    EXPECT_EQ(polygon.VertexCount(), 0);
    EXPECT_EQ(polygon.MaxX(), -99999);
    EXPECT_EQ(polygon.MaxY(), -99999);
    EXPECT_EQ(polygon.MinX(), 99999);
    EXPECT_EQ(polygon.MinY(), 99999);
}

TEST(SelectionClass, ACopySharesNothingWithItsSource)
{
    const SelectionClass source = Polygon({1, 2, 3, 4, 5, 6}, false);
    SelectionClass copy = source;
    EXPECT_EQ(copy.PolyPoints, (std::vector<qint64>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(copy.AddtoSelection);
    Selections moved{copy};
    // The move works on the list's own element, so the source must still hold its first
    // coordinates afterwards.
    Move(moved, 5, 5);
    EXPECT_EQ(source.PolyPoints, (std::vector<qint64>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(SelectionModel, BoxesStartAt32000AndZero)
{
    struct Case
    {
        Selections selections;
        Box box;
    };
    // The minimum starts at 32000 and the maximum at 0, so the box only reflects values that beat
    // those starts. A polygon from x -10 to -2 gets a right edge of 0, and one starting at 40000
    // gets a left edge of 32000. Subtracting polygons widen the box too, as the last row shows.
    const Case cases[] = {
        {{}, {32000, 32000, 0, 0}},
        {{Polygon({5, 7, 20, 3})}, {5, 3, 20, 7}},
        {{Polygon({-10, 4, -2, 8})}, {-10, 4, 0, 8}},
        {{Polygon({40000, 1, 40010, 2})}, {32000, 1, 40010, 2}},
        {{Polygon({10, 10, 110, 60}), Polygon({100, 0, 200, 20}, false)}, {10, 0, 200, 60}},
    };
    for (const Case &c : cases) {
        const Box box = BoundingBox(c.selections);
        EXPECT_EQ(box.minx, c.box.minx);
        EXPECT_EQ(box.miny, c.box.miny);
        EXPECT_EQ(box.maxx, c.box.maxx);
        EXPECT_EQ(box.maxy, c.box.maxy);
    }
    const SelectionClass one = Polygon({5, 7, 20, 3});
    EXPECT_EQ(one.MinX(), 5);
    EXPECT_EQ(one.MaxX(), 20);
    EXPECT_EQ(one.MinY(), 3);
    EXPECT_EQ(one.MaxY(), 7);
    // A polygon's own maximum starts at -99999, not at 0 as in BoundingBox, so negative
    // coordinates come through.
    EXPECT_EQ(Polygon({-10, 0, -2, 0}).MaxX(), -2);
}

TEST(SelectionModel, ValidityComparesTheMeanXWithTheFirstX)
{
    struct Case
    {
        const char *what;
        Selections selections;
        bool valid;
    };
    // A single polygon counts when the mean of its x values differs from its first x. The
    // rectangle has 0, 0, 4, 4, so 2 against 0 is valid; 10, 20, 0 averages 10, the first value,
    // and is not. Heights play no part, and two polygons pass here even though both are single
    // points.
    const Case cases[] = {
        {"empty", {}, false},
        {"two one-vertex polygons", {Polygon({1, 1}), Polygon({1, 1}, false)}, true},
        {"a click", {Polygon({4, 4, 4, 4, 4, 4, 4, 4})}, false},
        {"a rectangle", {Polygon({0, 0, 0, 9, 4, 9, 4, 0})}, true},
        {"zero width", {Polygon({3, 0, 3, 9, 3, 9, 3, 0})}, false},
        {"zero height", {Polygon({0, 5, 0, 5, 4, 5, 4, 5})}, true},
        {"x values averaging to the first", {Polygon({10, 0, 20, 1, 0, 2})}, false},
        {"a one-vertex lasso", {Polygon({7, 7})}, false},
        {"select all of a one-pixel-wide picture", {WholePicture({1, 50}, true)}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HasValidSelection(c.selections), c.valid) << c.what;
}

TEST(SelectionModel, MovingShiftsEveryVertexOfEveryPolygonAndNothingElse)
{
    Selections selections{Polygon({0, 0, 5, 5}), Polygon({1, 2}, false)};
    Move(selections, -1, 0);
    // The leading 0 stays 0 under a move; only the values from index 1 on shift.
    EXPECT_EQ(selections[0].PolyPoints, (std::vector<qint64>{0, -1, 0, 4, 5}));
    EXPECT_EQ(selections[1].PolyPoints, (std::vector<qint64>{0, 0, 2}));
    Move(selections, 0, 3);
    EXPECT_EQ(selections[0].PolyPoints, (std::vector<qint64>{0, -1, 3, 4, 8}));
    Selections none;
    Move(none, 1, 1);
    EXPECT_TRUE(none.empty());
}

TEST(SelectionModel, TheWholePictureRectangleEndsOnTheLastRowAndColumn)
{
    const SelectionClass all = WholePicture({640, 480}, true);
    // The far corner is at 639, 479, one less than the picture's sides, because vertices name
    // pixels and not the edges between them.
    EXPECT_EQ(all.PolyPoints, (std::vector<qint64>{0, 0, 0, 0, 479, 639, 479, 639, 0}));
    EXPECT_TRUE(all.AddtoSelection);
}

TEST(SelectionModel, ZoomRowsScaleByTruncatedFactors)
{
    struct Case
    {
        int row;
        qint64 shown;
        qint64 full;
    };
    // Row 1 uses a factor slightly below 4/3, so 300 becomes 399 and not 400. The product is cut
    // towards zero, for negative values as well.
    const Case cases[] = {{0, 300, 300}, {1, 300, 399}, {1, 3, 3},      {1, -3, -3},
                          {2, 300, 600}, {3, 300, 900}, {4, 300, 1200}, {1, 0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(ScaleToFullSize(c.shown, c.row), c.full) << c.row << " " << c.shown;
    Selections selections{Polygon({100, 50, 300, 60})};
    ScaleToFullSize(selections, 1);
    EXPECT_EQ(selections[0].PolyPoints, (std::vector<qint64>{0, 133, 66, 399, 79}));
}

TEST(SelectionModel, CropBoxesLeaveOutTheLastColumnAndRowAndRefuseFlatBoxes)
{
    // Width and height are maximum minus minimum, so corners 0 and 639 give 639 columns.
    EXPECT_EQ(CropBox({WholePicture({640, 480}, true)}), QRect(0, 0, 639, 479));
    EXPECT_EQ(
        CropBox({Polygon({10, 10, 10, 60, 110, 60, 110, 10}), Polygon({100, 0, 100, 20, 200, 20, 200, 0}, false)}),
        QRect(10, 0, 190, 60));
    // This box has y from 5 to 5 and so no height. HasValidSelection accepts the same polygon, so
    // a valid selection can still have no crop box.
    EXPECT_FALSE(CropBox({Polygon({0, 5, 0, 5, 4, 5, 4, 5})}).has_value());
    EXPECT_FALSE(CropBox({Polygon({3, 0, 3, 9})}).has_value());
    EXPECT_FALSE(CropBox({}).has_value());
}

TEST(SelectionMask, APolygonCoversItsFillAndItsOutline)
{
    // The polygon ends at 5, 3; the last column and row are selected because the outline is drawn
    // as well as the fill.
    const Picture mask = Mask({WholePicture({6, 4}, true)}, QRect(0, 0, 6, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Grey(mask, x, y), 0) << x << "," << y;
}

TEST(SelectionMask, LaterPolygonsWinInListOrder)
{
    const SelectionClass outer = Polygon({1, 1, 1, 8, 8, 8, 8, 1});
    SelectionClass inner = Polygon({3, 3, 3, 5, 5, 5, 5, 3}, false);
    const QRect area(0, 0, 10, 10);
    const Picture hole = Mask({outer, inner}, area);
    EXPECT_EQ(Grey(hole, 1, 1), 0);
    EXPECT_EQ(Grey(hole, 2, 4), 0);
    EXPECT_EQ(Grey(hole, 4, 4), 255);
    EXPECT_EQ(Grey(hole, 3, 3), 255) << "a subtracting polygon clears its outline too";
    EXPECT_EQ(Grey(hole, 0, 0), 255);
    EXPECT_EQ(Grey(hole, 9, 9), 255);
    // The same two polygons in reverse order leave no hole, since the outer one is painted last.
    const Picture whole = Mask({inner, outer}, area);
    EXPECT_EQ(Grey(whole, 4, 4), 0);
    EXPECT_EQ(Grey(whole, 3, 3), 0);
}

TEST(SelectionMask, AnAreaIsTheSamePartOfTheWholeMask)
{
    const Selections selections{Polygon({2, 1, 9, 3, 4, 8}), Polygon({5, 3, 6, 3, 6, 5}, false)};
    const Picture whole = Mask(selections, QRect(0, 0, 12, 10));
    const QRect part(3, 2, 5, 6);
    // Polygons stay in picture coordinates and the area only picks a window, so drawing a part
    // must equal cutting it from the whole.
    EXPECT_TRUE(SamePixels(Mask(selections, part), whole.copy(part)));
}

TEST(SelectionOverlay, AddingPolygonsTintSubtractingOnesClear)
{
    const SelectionClass outer = Polygon({1, 1, 1, 8, 8, 8, 8, 1});
    const SelectionClass inner = Polygon({3, 3, 3, 5, 5, 5, 5, 3}, false);
    const Picture overlay = Overlay({outer, inner}, QRect(0, 0, 10, 10));
    EXPECT_EQ(qAlpha(PixelAt(overlay, 0, 0)), 0);
    EXPECT_EQ(qAlpha(PixelAt(overlay, 1, 4)), 255) << "outline solid";
    EXPECT_EQ(qGreen(PixelAt(overlay, 1, 4)), 255);
    EXPECT_EQ(qAlpha(PixelAt(overlay, 2, 4)), 51) << "fill at 20 %";
    EXPECT_EQ(qAlpha(PixelAt(overlay, 4, 4)), 0) << "hole";
    EXPECT_EQ(qAlpha(PixelAt(overlay, 3, 3)), 0) << "the hole has no outline";
    // With nothing to subtract from, a subtracting polygon leaves every pixel transparent.
    const Picture alone = Overlay({inner}, QRect(0, 0, 10, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(qAlpha(PixelAt(alone, x, y)), 0);
    // Overlapping adding polygons do not darken, and an area shows the same part scrolled.
    const Picture twice = Overlay({outer, Polygon({4, 4, 4, 9, 9, 9, 9, 4})}, QRect(0, 0, 10, 10));
    EXPECT_EQ(qAlpha(PixelAt(twice, 6, 6)), 51);
    const Picture scrolled = Overlay({outer, inner}, QRect(2, 2, 5, 5));
    // The area starts at 2, 2, so its pixel 0, 2 is picture pixel 2, 4.
    EXPECT_EQ(PixelAt(scrolled, 0, 2), PixelAt(overlay, 2, 4));
    EXPECT_EQ(PixelAt(scrolled, 2, 2), PixelAt(overlay, 4, 4));
}
