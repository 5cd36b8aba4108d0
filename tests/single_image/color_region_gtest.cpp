/*
 * Tests region growing, outlining and tracing on small pictures made in memory. Fixed cases pin
 * down the angle measure, the layout of the polygon and the red trace; random blobs then compare
 * Grow with a plain flood fill and Outline with a march that considers every member. The random
 * pictures come from fixed seeds, so a failure can be repeated. The order of a region's points
 * matters as much as its content, because the march settles ties by it.
 */
#include "single_image/ColorRegion.h"

#include "support/PixelFixtures.h"

#include <gtest/gtest.h>

using namespace ColorRegion;

namespace {

// Its red is 0x10 = 16, while WithInk gives the other pixels a red of 100 + x, so the background
// cannot match the ink up to x = 155.
constexpr QRgb kInk = 0xFF102030u;

/// A picture of different colours everywhere but the given pixels, which share kInk.
Picture WithInk(int width, int height, std::initializer_list<QPoint> ink)
{
    Picture picture = PictureOf(width, height, [](int x, int y) { return qRgb(100 + x, 50 + y, 7); });
    for (const QPoint &p : ink)
        reinterpret_cast<QRgb *>(picture.scanLine(p.y()))[p.x()] = kInk;
    return picture;
}

std::vector<qint64> PointsOf(const Picture &picture, QPoint seed)
{
    // A seed without a selection comes back as an empty list, so the caller can compare both
    // outcomes in the same way.
    const std::optional<SelectionClass> polygon = RegionSelection(picture, seed);
    if (!polygon)
        return {};
    EXPECT_TRUE(polygon->AddtoSelection);
    return polygon->PolyPoints;
}

} // namespace

// These are not true degrees: within a quarter turn the value grows with dy / (dx + dy), so (2, 1)
// gives 90 * 1 / 3 = 30 where the real angle is about 26.6. Multiples of 45 do agree, with y
// pointing down. Two equal points give 3600, beyond a full turn, so a point is not chosen as its
// own successor.
TEST(ColorRegion, PseudoAngles)
{
    struct Case
    {
        double dx, dy, value;
    };
    const Case cases[] = {{1, 0, 0},    {2, 1, 30},    {1, 1, 45},   {0, 1, 90},   {-1, 1, 135}, {-2, 1, 150},
                          {-1, 0, 180}, {-1, -1, 225}, {0, -1, 270}, {1, -2, 300}, {1, -1, 315}, {0, 0, 3600}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(AngleValue(5, 5, 5 + c.dx, 5 + c.dy), c.value) << c.dx << "," << c.dy;
}

TEST(ColorRegion, RegionsBecomeTheirConvexOutline)
{
    struct Case
    {
        const char *what;
        Picture picture;
        QPoint seed;
        // Begins with a 0 that belongs to no point, followed by x, y pairs: the L's list reads (0,
        // 0), (2, 2), (0, 2). Points along a straight side may stay or go, depending on which the
        // march meets first: the bar keeps (6, 5), the L drops (1, 2).
        std::vector<qint64> points;
    };
    const Case cases[] = {
        {"a 2 x 2 block",
         WithInk(16, 24, {{10, 20}, {11, 20}, {10, 21}, {11, 21}}),
         {10, 20},
         {0, 10, 20, 11, 20, 11, 21, 10, 21}},
        {"a bar", WithInk(10, 10, {{5, 5}, {6, 5}, {7, 5}}), {6, 5}, {0, 5, 5, 6, 5, 7, 5}},
        {"an L", WithInk(6, 6, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}), {1, 2}, {0, 0, 0, 2, 2, 0, 2}},
        {"corners touching", WithInk(6, 6, {{3, 1}, {2, 2}}), {2, 2}, {0, 3, 1, 2, 2}},
        {"one pixel", WithInk(6, 6, {{3, 3}}), {3, 3}, {}},
        {"the whole picture",
         SolidPicture(5, 4, kInk),
         {2, 2},
         {0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 4, 1, 4, 2, 4, 3, 0, 3}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PointsOf(c.picture, c.seed), c.points) << c.what;
}

TEST(ColorRegion, OnlyTheExactColourJoins)
{
    Picture picture = WithInk(8, 8, {{2, 2}, {3, 2}, {4, 2}});
    // One step of blue is enough to keep (4, 2) out of the region.
    reinterpret_cast<QRgb *>(picture.scanLine(2))[4] = kInk + 1;
    EXPECT_EQ(Grow(picture, {2, 2}).Points(), (std::vector<QPoint>{{2, 2}, {3, 2}}));
    // Seeds just outside the picture, with x = 8 the first column past the right edge, give an
    // empty region.
    EXPECT_EQ(Grow(picture, {-1, 0}).size(), 0u);
    EXPECT_EQ(Grow(picture, {8, 0}).size(), 0u);
}

TEST(ColorRegion, TracingPaintsTheWalkRedAndEnds)
{
    const QRgb red = qRgb(255, 0, 0);
    // An isolated pixel: off to the left, back on it, painted, done.
    const Picture single = TraceOutline(WithInk(6, 6, {{3, 3}}), {3, 3});
    // The alpha bits are set before comparing, so only the colour counts.
    EXPECT_EQ(PixelAt(single, 3, 3) | 0xFF000000u, red);
    EXPECT_NE(PixelAt(single, 2, 3) | 0xFF000000u, red);
    // A vertical bar clicked in the middle: from the top down to the middle, back up onto the top.
    const Picture bar = TraceOutline(WithInk(6, 6, {{2, 1}, {2, 2}, {2, 3}}), {2, 2});
    EXPECT_EQ(PixelAt(bar, 2, 1) | 0xFF000000u, red);
    EXPECT_NE(PixelAt(bar, 2, 2) | 0xFF000000u, red);
    // A one-colour picture would send the walk up and down the right edge for ever, or off the picture.
    const Picture solid = TraceOutline(SolidPicture(5, 5, kInk), {2, 2});
    EXPECT_EQ(solid.size(), QSize(5, 5));
    const Picture edge = TraceOutline(WithInk(4, 4, {{0, 0}}), {0, 0});
    EXPECT_EQ(edge.size(), QSize(4, 4));
}

namespace {

/// The outline march over every member of the region, without leaving any out: slow and obvious.
std::vector<QPoint> EveryMemberMarch(std::vector<QPoint> members)
{
    // Directions that are equal on paper may differ in their last bits; without rounding, such a
    // step could look like a turn backwards and be refused.
    const auto rounded = [](double v) { return std::round(v * 1e10) / 1e10; };
    size_t i = 0;
    double b = 0;
    // Needs at least one member. Seen from the first point, the angle back to itself is 3600, so
    // the march cannot close before it has moved.
    const QPoint first = members.front();
    for (int guard = 0; guard < 100000; ++guard) {
        const QPoint v = members[i];
        double m = 360;
        size_t q = members.size();
        // Strictly less keeps the earliest of equal angles. In the L, (2, 2) at 45 is taken first;
        // from there (0, 2) and (1, 2) both lie at 180, and (0, 2) wins because it stands earlier
        // in the list.
        for (size_t c = i + 1; c < members.size(); ++c) {
            const double a = AngleValue(v.x(), v.y(), members[c].x(), members[c].y());
            if (rounded(a) >= rounded(b) && a < m) {
                m = a;
                q = c;
            }
        }
        const double f = AngleValue(v.x(), v.y(), first.x(), first.y());
        // Ends when the first point comes up no later than the best candidate, or when no
        // candidate is left without turning back.
        if ((rounded(f) >= rounded(b) && f <= m) || q == members.size())
            break;
        ++i;
        // The swap keeps the outline in members[0] to members[i] with the rest behind it. It also
        // changes the order by which later ties are settled.
        std::swap(members[i], members[q]);
        b = m;
    }
    members.resize(i + 1);
    return members;
}

} // namespace

TEST(ColorRegion, GrowingFindsEveryPixelConnectedByEdgesOrCorners)
{
    // Against a plain flood over the eight neighbours, on random blobs.
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QRandomGenerator random(seed);
        const Picture picture = PictureOf(17, 13, [&](int, int) { return random.bounded(2) ? kInk : 0xFF000000u; });
        const QPoint start(8, 6);
        std::vector<std::vector<bool>> seen(13, std::vector<bool>(17, false));
        std::vector<QPoint> stack{start};
        seen[6][8] = true;
        // The start may fall on either colour, so the flood follows the colour found there and not
        // kInk.
        const QRgb colour = PixelAt(picture, 8, 6);
        while (!stack.empty()) {
            const QPoint p = stack.back();
            stack.pop_back();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = p.x() + dx, y = p.y() + dy;
                    if (x < 0 || y < 0 || x >= 17 || y >= 13 || seen[y][x] || PixelAt(picture, x, y) != colour)
                        continue;
                    seen[y][x] = true;
                    stack.push_back(QPoint(x, y));
                }
        }
        // Collected row by row from left to right, the order in which Grow's points are expected.
        std::vector<QPoint> expected;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 17; ++x)
                if (seen[y][x])
                    expected.push_back(QPoint(x, y));
        EXPECT_EQ(Grow(picture, start).Points(), expected) << "seed " << seed;
    }
}

TEST(ColorRegion, TheOutlineIsTheMarchOverEveryMember)
{
    // Random blobs of two colours: each region's outline must be what the march over all its pixels gives.
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QRandomGenerator random(seed);
        const Picture picture = PictureOf(14, 11, [&](int, int) { return random.bounded(3) ? kInk : 0xFF000000u; });
        for (const QPoint start : {QPoint(0, 0), QPoint(7, 5), QPoint(13, 10)}) {
            const Region region = Grow(picture, start);
            if (region.size() < 2)
                continue;
            EXPECT_EQ(Outline(region), EveryMemberMarch(region.Points())) << "seed " << seed;
        }
    }
}
