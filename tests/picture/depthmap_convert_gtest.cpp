/*
 * Checks the conversion of a picture and a depth map into a glasses picture, and the rule for how
 * far a pixel shifts, against slow versions written out here. ShiftByFormula gives the expected
 * shift for a channel sum, ReferenceConvert uses it to move pixels column by column, and
 * BilinearStretch gives the expected stretch of a map whose size differs from the picture's. The
 * larger tests sweep glasses, depths, map sizes, levels and blur over seeded noise and compare
 * pixels. Smaller ones pin down single shifts and levels, progress reports, failure outcomes and
 * untouched inputs.
 */
#include "picture/DepthShift.h"
#include "picture/DepthmapConvert.h"

#include "app/Exceptions.h"
#include "picture/GlassesColourRule.h"
#include "picture/PictureKit.h"
#include "support/PixelFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

/// The shift rule written out step by step, the way the batch conversion states it.
int ShiftByFormula(int sum, int depth)
{
    // The most negative shift is twice the slider, so depth 7 sends a black map pixel 14 columns
    // to the left.
    const int largest = 2 * depth;
    // The mean of the three channels is cut, not rounded: sums 60, 61 and 62 all give d = 20.
    const int d = int(trunc(sum / 3.0));
    // The range 0 to 255 is split into 2 * depth + 1 bands, 17 levels wide at depth 7. White
    // divides out to one band more than that, so d = 255 gives 15 - 14 = 1, a shift to the right.
    // The arithmetic has to stay in doubles, because at depth 6 the quotient for white lands just
    // under 13 and is cut to 12.
    const double step = 255.0 / (largest + 1);
    return int(trunc(d / step)) - largest;
}

QRgb Grey(int level)
{
    return qRgb(level, level, level);
}

/// The conversion done the slow, obvious way: columns outer, rows inner, every pixel through the colour
/// rule with the output's current pixel as the right view.
Picture ReferenceConvert(const Picture &picture, const Picture &depth, const DepthmapOptions &options)
{
    // The map comes prepared from WorkingDepthmap, stretch, levels and blur included, so a
    // comparison with this reference tests the walk over the map and not that preparation. The
    // stretch has its own reference in BilinearStretch.
    const Picture map = WorkingDepthmap(picture, depth, options);
    Picture out = picture.convertToFormat(QImage::Format_RGB32);
    // The column order decides the result when several map columns land on the same output column.
    // At depth 7 a white pixel in column 5 and a black one in column 20 both go to column 6, and
    // column 20 is applied last.
    for (int j = 0; j < map.width(); ++j) {
        for (int k = 0; k < map.height(); ++k) {
            // An unscaled map may reach past the picture; its surplus columns and rows have no
            // source pixel and are skipped.
            if (j >= picture.width() || k >= picture.height())
                continue;
            const QRgb d = PixelAt(map, j, k);
            const int x = j + ShiftByFormula(qRed(d) + qGreen(d) + qBlue(d), options.depth);
            // Pixels shifted off either side are dropped rather than wrapped or held at the edge.
            if (x < 0 || x >= out.width())
                continue;
            // The right view is read from the output, not from the picture, so a second pixel
            // landing on this column is combined with what the first one left there.
            const QRgb right = PixelAt(out, x, k);
            reinterpret_cast<QRgb *>(out.scanLine(k))[x] =
                Module1::GlassesConvert(PixelAt(picture, j, k), right, options.glasses);
        }
    }
    return out;
}

/// The bilinear stretch a depth map of another size has always had, written out channel by channel:
/// output line i samples the map at (i + 0.5) x mapLines / lines - 0.5, held inside the map, between the
/// two map lines around it, the second weighing the fraction in 256ths rounded to nearest. Each row is
/// mixed across first, then the two rows down, each mix rounded to nearest.
Picture BilinearStretch(const Picture &map, QSize size)
{
    // One output line's sample: the two map lines it lies between and the share of the second in
    // 256ths. Weight 0 takes the first line alone, weight 256 the second alone.
    struct Tap
    {
        int first, second, weight;
    };
    const auto taps = [](int lines, int mapLines) {
        std::vector<Tap> made;
        for (int i = 0; i < lines; ++i) {
            const double at = std::clamp((i + 0.5) * mapLines / lines - 0.5, 0.0, double(mapLines - 1));
            const int first = int(at);
            made.push_back({first, std::min(first + 1, mapLines - 1), int((at - first) * 256.0 + 0.5)});
        }
        return made;
    };
    const auto mix = [](QRgb a, QRgb b, int weight) {
        // The weights add up to 256, so equal inputs come back unchanged, and the 128 rounds to
        // nearest. Mixing 0 and 255 with weight 64 gives (16320 + 128) / 256 = 64.
        const auto channel = [weight](int x, int y) { return (x * (256 - weight) + y * weight + 128) / 256; };
        return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)));
    };
    const std::vector<Tap> across = taps(size.width(), map.width());
    const std::vector<Tap> down = taps(size.height(), map.height());
    return PictureOf(size.width(), size.height(), [&](int x, int y) {
        const Tap &column = across[size_t(x)];
        const Tap &row = down[size_t(y)];
        const auto acrossRow = [&](int mapRow) {
            return mix(PixelAt(map, column.first, mapRow), PixelAt(map, column.second, mapRow), column.weight);
        };
        // Both rows are already rounded to whole levels before they are mixed. Going down first,
        // or rounding once at the end, could give levels that differ by one.
        return mix(acrossRow(row.first), acrossRow(row.second), row.weight);
    });
}

/// A depth map of random greys and colours with long runs, so that shifts cross each other.
Picture RandomDepthmap(int width, int height, quint32 seed)
{
    // The generator is local and seeded by the caller, so a failing case can be run again with the
    // same map.
    std::mt19937 random(seed);
    return PictureOf(width, height, [&](int, int) {
        const int kind = int(random() % 4);
        if (kind == 0)
            return qRgb(int(random() % 256), int(random() % 256), int(random() % 256));
        // About a quarter of the pixels are white, the level with the largest shift. Next to
        // darker neighbours that move further left, they make columns overtake each other and
        // collide.
        if (kind == 1)
            return Grey(255);
        return Grey(int(random() % 256));
    });
}

TEST(DepthShift, TableMatchesTheDoubleFormulaForEverySliderAndSum)
{
    for (int depth = kMinDepthSlider; depth <= kMaxDepthSlider; ++depth) {
        const DepthShiftTable table = MakeDepthShiftTable(depth);
        // 765 is three channels of 255, so the loop covers each sum a pixel can have.
        for (int sum = 0; sum <= 765; ++sum)
            ASSERT_EQ(table[sum], ShiftByFormula(sum, depth)) << "depth " << depth << " sum " << sum;
    }
}

TEST(DepthShift, NamedBandsAtTheStartingDepth)
{
    struct Case
    {
        int firstD, lastD, shift;
    };
    // At depth 7 a band is 17 levels wide: d = 221 is 13 bands up and gives 13 - 14 = -1, d = 238
    // gives 0, and 255 has a band of its own with shift 1. The pairs test both ends of a band,
    // where an error of one level would show.
    const Case cases[] = {{0, 16, -14}, {17, 33, -13}, {128, 128, -7}, {221, 237, -1}, {238, 254, 0}, {255, 255, 1}};
    const DepthShiftTable table = MakeDepthShiftTable(7);
    for (const Case &c : cases)
        for (int d = c.firstD; d <= c.lastD; ++d)
            for (int sum = 3 * d; sum < std::min(3 * d + 3, 766); ++sum)
                EXPECT_EQ(table[sum], c.shift) << "d " << d << " sum " << sum;
}

TEST(DepthShift, WhiteAtDepthSixStaysInPlaceWhileOtherDepthsAgreeWithIntegers)
{
    // Whole-number arithmetic would give 255 * 13 / 255 - 12 = 1 here. The double division falls
    // just short of 13, so the expected shift is 0, and this is the one pair left out of the
    // integer comparison below.
    EXPECT_EQ(DepthShift(765, 6), 0);
    for (int depth = kMinDepthSlider; depth <= kMaxDepthSlider; ++depth) {
        const int largest = 2 * depth;
        for (int d = 0; d <= 255; ++d) {
            if (depth == 6 && d == 255)
                continue;
            EXPECT_EQ(DepthShift(3 * d, depth), d * (largest + 1) / 255 - largest) << depth << " " << d;
        }
    }
    // A sum that is not a multiple of three is cut down to the same d: 61 / 3 gives 20, just as 60
    // does.
    EXPECT_EQ(DepthShift(10 + 20 + 31, 7), ShiftByFormula(60, 7)) << "sum 61 gives d = 20";
}

TEST(DepthShift, SliderOutsideItsRangeIsRefused)
{
    // 0 and 11 lie directly outside the depths 1 and 10 that the conversion tests below use
    // successfully.
    EXPECT_THROW(MakeDepthShiftTable(0), OutOfBoundsException);
    EXPECT_THROW(MakeDepthShiftTable(11), OutOfBoundsException);
}

TEST(DepthmapConvert, FastWalkMatchesColumnWalkForEveryGlassesAndMapSize)
{
    const Picture picture = NoisePicture(37, 23, 7);
    // The sizes are chosen against a 37 by 23 picture: equal, smaller both ways, larger both ways,
    // taller only, and wider but shorter. Left unscaled, the larger ones overhang the picture and
    // the smaller ones leave part of it uncovered.
    const QSize mapSizes[] = {{37, 23}, {12, 9}, {50, 31}, {37, 40}, {60, 10}};
    quint32 seed = 1;
    for (int glasses = 0; glasses <= 4; ++glasses) {
        for (const QSize size : mapSizes) {
            for (const bool scaled : {true, false}) {
                // 1 and 10 are the ends of the slider, 7 is the starting depth, and 6 is the depth
                // at which white stays in place.
                for (const int depth : {1, 6, 7, 10}) {
                    // The seed moves on with each combination, so no two share a map; changing the
                    // loops changes the maps of the later cases.
                    const Picture depthMap = RandomDepthmap(size.width(), size.height(), seed++);
                    DepthmapOptions options;
                    options.glasses = glasses;
                    options.depth = depth;
                    options.scaleToPicture = scaled;
                    const DepthmapResult result = ConvertDepthmap(picture, depthMap, options);
                    ASSERT_EQ(result.outcome, DepthmapOutcome::Converted);
                    ASSERT_EQ(result.image.size(), picture.size());
                    ASSERT_TRUE(SamePixels(result.image, ReferenceConvert(picture, depthMap, options)))
                        << "glasses " << glasses << " map " << size.width() << "x" << size.height() << " scaled "
                        << scaled << " depth " << depth;
                }
            }
        }
    }
}

// Wide enough that a row is walked in several pieces, large enough that the rows are shared out among
// threads: the pieces' seams and the bands must not change a pixel.
TEST(DepthmapConvert, FastWalkMatchesColumnWalkOnLargePicturesSplitIntoPiecesAndBands)
{
    const Picture picture = NoisePicture(2100, 520, 21);
    struct Case
    {
        QSize map;
        bool scaled;
        int midpoint;
    };
    // The unscaled 1500 by 300 map covers just a corner of the picture and the 2300 by 600 one
    // overhangs it. The last case adds a level map to a map that needs no stretch.
    const Case cases[] = {{{2100, 520}, true, 0},
                          {{700, 200}, true, 0},
                          {{1500, 300}, false, 0},
                          {{2300, 600}, false, 0},
                          {{2100, 520}, true, 100}};
    quint32 seed = 50;
    for (int glasses = 0; glasses <= 4; ++glasses) {
        for (const Case &c : cases) {
            const Picture depthMap = RandomDepthmap(c.map.width(), c.map.height(), seed++);
            DepthmapOptions options;
            options.glasses = glasses;
            options.depth = 10;
            options.scaleToPicture = c.scaled;
            options.midpoint = c.midpoint;
            // A fresh list for each conversion, since progress starts over and a list kept across
            // runs would not be sorted.
            std::vector<int> values;
            const DepthmapResult result =
                ConvertDepthmap(picture, depthMap, options, [&](int value, int) { values.push_back(value); });
            ASSERT_EQ(result.outcome, DepthmapOutcome::Converted);
            ASSERT_TRUE(SamePixels(result.image, ReferenceConvert(picture, depthMap, options)))
                << "glasses " << glasses << " map " << c.map.width() << "x" << c.map.height() << " scaled " << c.scaled
                << " midpoint " << c.midpoint;
            ASSERT_FALSE(values.empty());
            EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "progress never goes back";
        }
    }
}

TEST(DepthmapConvert, FastWalkMatchesColumnWalkWithLevelsAndBlur)
{
    const Picture picture = NoisePicture(41, 17, 3);
    const Picture depthMap = RandomDepthmap(20, 30, 99);
    struct Case
    {
        bool invert;
        int midpoint;
        bool blur;
        int radius;
    };
    // Midpoint 4 changes nothing and 5 is the first that does. Inversion is tried with and without
    // a midpoint, which it ignores, and radius 100 is larger than the whole 41 by 17 picture.
    const Case cases[] = {{false, 4, false, 1},  {false, 5, false, 1}, {false, 200, false, 1}, {true, 0, false, 1},
                          {true, 200, false, 1}, {false, 0, true, 1},  {false, 130, true, 3},  {true, 0, true, 100}};
    for (const Case &c : cases) {
        for (const bool scaled : {true, false}) {
            DepthmapOptions options;
            options.invert = c.invert;
            options.midpoint = c.midpoint;
            options.blur = c.blur;
            options.blurRadius = c.radius;
            options.scaleToPicture = scaled;
            options.glasses = 4;
            const DepthmapResult result = ConvertDepthmap(picture, depthMap, options);
            ASSERT_EQ(result.outcome, DepthmapOutcome::Converted);
            EXPECT_TRUE(SamePixels(result.image, ReferenceConvert(picture, depthMap, options)))
                << "invert " << c.invert << " midpoint " << c.midpoint << " blur " << c.blur << " scaled " << scaled;
        }
    }
}

TEST(DepthmapConvert, WorkingDepthmapStretchesSmoothlyToThePicture)
{
    DepthmapOptions options;
    const Picture solid = WorkingDepthmap(NoisePicture(10, 7, 1), SolidPicture(3, 2, Grey(77)), options);
    ASSERT_EQ(solid.size(), QSize(10, 7));
    EXPECT_TRUE(SamePixels(solid, SolidPicture(10, 7, Grey(77))));

    // Stretching two columns to eight puts x = 0 and 1 before the first map column, so they stay
    // 0. Column 4 falls at 4.5 * 2 / 8 - 0.5 = 0.625, weight 160, and becomes 159, between the two
    // ends; column 7 is held at 255.
    const Picture ramp = PictureOf(2, 1, [](int x, int) { return Grey(x == 0 ? 0 : 255); });
    const Picture stretched = WorkingDepthmap(NoisePicture(8, 3, 1), ramp, options);
    ASSERT_EQ(stretched.size(), QSize(8, 3));
    EXPECT_EQ(PixelAt(stretched, 0, 1), Grey(0));
    EXPECT_EQ(PixelAt(stretched, 7, 1), Grey(255));
    for (int x = 1; x < 8; ++x)
        EXPECT_GE(qRed(PixelAt(stretched, x, 1)), qRed(PixelAt(stretched, x - 1, 1))) << x;
    EXPECT_GT(qRed(PixelAt(stretched, 4, 1)), 0);
    EXPECT_LT(qRed(PixelAt(stretched, 4, 1)), 255);

    const Picture map = RandomDepthmap(9, 5, 4);
    EXPECT_TRUE(SamePixels(WorkingDepthmap(NoisePicture(9, 5, 1), map, options), map)) << "same size: as it is";
    options.scaleToPicture = false;
    // Without scaling the map keeps its own size even when it is larger than the picture; cutting
    // off the surplus is left to the conversion.
    EXPECT_EQ(WorkingDepthmap(NoisePicture(3, 3, 1), map, options).size(), QSize(9, 5));
}

// The walk stretches the map's rows as it reaches them, the blur and the shown working map stretch it
// whole; both must give the pixels of the one bilinear stretch, whatever the two sizes, for maps of
// colours, of greys (which the walk mixes as one level) and of both by rows.
TEST(DepthmapConvert, StretchedDepthmapIsTheBilinearStretchForEverySizePair)
{
    struct Case
    {
        QSize map;
        QSize picture;
        const char *what;
    };
    // clang-format off
    const Case cases[] = {
        {{3, 2},      {10, 7},     "enlarged"},
        {{12, 9},     {37, 23},    "enlarged by an odd ratio"},
        {{5, 3},      {15, 9},     "enlarged three times: every third line falls on a map line"},
        {{7, 2},      {256, 257},  "samples just short of the next map line weigh 256"},
        {{50, 31},    {37, 23},    "shrunk"},
        {{60, 10},    {37, 23},    "wider and shorter than the picture"},
        {{10, 60},    {37, 23},    "narrower and taller than the picture"},
        {{1, 1},      {37, 23},    "one pixel"},
        {{1, 9},      {37, 23},    "one column"},
        {{9, 1},      {37, 23},    "one row"},
        {{37, 23},    {1, 1},      "onto one pixel"},
        {{5, 4},      {1, 30},     "onto one column"},
        {{5, 4},      {30, 1},     "onto one row"},
        {{640, 480},  {2101, 530}, "a drawn map on a picture shared out among threads"},
        {{2300, 600}, {2101, 530}, "a larger map shrunk, shared out among threads"},
    };
    // clang-format on
    // The level maps are applied to the stretched rows, the blur to the whole stretched map.
    struct Variant
    {
        int glasses;
        int midpoint;
        bool invert;
        int blurRadius; ///< 0: no blur
    };
    const Variant variants[] = {
        {0, 0, false, 0}, {4, 0, false, 0}, {2, 130, false, 0}, {3, 0, true, 0}, {1, 0, false, 2}};
    // Takes the red channel as the grey level, so the grey map has the same size and similar
    // variety as the coloured one.
    const auto greys = [](const Picture &colours) {
        return PictureOf(colours.width(), colours.height(),
                         [&](int x, int y) { return Grey(qRed(PixelAt(colours, x, y))); });
    };
    const auto greyAndColourRows = [&greys](const Picture &colours) {
        const Picture grey = greys(colours);
        // Rows 1, 4, 7 and so on keep their colours. Stretched lines between such a row and its
        // neighbour mix grey with colour, where treating the row as a single level would lose
        // channels. A map of one row comes out all grey.
        return PictureOf(colours.width(), colours.height(),
                         [&](int x, int y) { return PixelAt(y % 3 == 1 ? colours : grey, x, y); });
    };
    quint32 seed = 300;
    for (const Case &c : cases) {
        const Picture colours = RandomDepthmap(c.map.width(), c.map.height(), seed++);
        const Picture picture = NoisePicture(c.picture.width(), c.picture.height(), seed++);
        for (const auto &[map, kind] : {std::pair{colours, "colours"}, std::pair{greys(colours), "greys"},
                                        std::pair{greyAndColourRows(colours), "grey and colour rows"}}) {
            const Picture stretched = BilinearStretch(map, c.picture);
            // The default options have no levels or blur, so the working map must be the plain
            // stretch. This has to hold before the loop below, which takes the stretched map as
            // its starting point.
            ASSERT_TRUE(SamePixels(WorkingDepthmap(picture, map, DepthmapOptions{}), stretched))
                << c.what << ", " << kind;
            for (const Variant &v : variants) {
                DepthmapOptions options;
                options.glasses = v.glasses;
                options.depth = 10;
                options.midpoint = v.midpoint;
                options.invert = v.invert;
                options.blur = v.blurRadius > 0;
                // With blur off the radius is still set to at least 1, so the variant's 0 is not
                // passed on as a radius.
                options.blurRadius = std::max(1, v.blurRadius);
                const DepthmapResult result = ConvertDepthmap(picture, map, options);
                ASSERT_EQ(result.outcome, DepthmapOutcome::Converted);
                // The second conversion gets a map that already has the picture's size and needs
                // no stretch. Equal results mean that stretching along the way matches stretching
                // beforehand, through levels, blur and shifts alike.
                EXPECT_TRUE(SamePixels(result.image, ConvertDepthmap(picture, stretched, options).image))
                    << c.what << ", " << kind << ": glasses " << v.glasses << " midpoint " << v.midpoint << " invert "
                    << v.invert << " blur " << v.blurRadius;
            }
        }
    }
}

TEST(DepthmapConvert, LevelMaps)
{
    DepthmapOptions options;
    options.midpoint = 4;
    EXPECT_FALSE(DepthmapLevels(options)) << "midpoint 4 leaves the depth map as it is";

    options.midpoint = 5;
    // Levels 0 to 5 are replaced by the midpoint and those from 6 up stay as they are. The map
    // need not rise evenly: with midpoint 200, level 5 becomes 200 while level 6 remains 6.
    auto levels = DepthmapLevels(options);
    ASSERT_TRUE(levels);
    for (int v = 0; v <= 5; ++v)
        EXPECT_EQ((*levels)[v], 5);
    EXPECT_EQ((*levels)[6], 6);

    options.midpoint = 200;
    levels = DepthmapLevels(options);
    ASSERT_TRUE(levels);
    EXPECT_EQ((*levels)[0], 200);
    EXPECT_EQ((*levels)[5], 200);
    EXPECT_EQ((*levels)[6], 6);
    EXPECT_EQ((*levels)[255], 255);

    // The midpoint of 200 is still set here, so plain 255 - v shows that inversion takes its place
    // instead of being combined with it.
    options.invert = true;
    levels = DepthmapLevels(options);
    ASSERT_TRUE(levels);
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ((*levels)[v], 255 - v) << "inversion ignores the midpoint";
}

TEST(DepthmapConvert, SolidDepthmapsShiftTheLeftViewAsDescribed)
{
    const Picture picture = ColumnRamp(40, 3);
    DepthmapOptions options; // red / blue, depth 7
    const QRgb red = Module1::kLeftChannelMask[0];
    // The expected pixel takes its red bits from the source column and the rest from its own
    // column. Both sides are cut to 24 bits, because ~red would also let the alpha byte through.
    const auto expectLeftFrom = [&](const Picture &out, int x, int fromX) {
        const QRgb expected = (PixelAt(picture, fromX, 1) & red) | (PixelAt(picture, x, 1) & ~red & 0xFFFFFFu);
        EXPECT_EQ(PixelAt(out, x, 1) & 0xFFFFFFu, expected) << "x " << x << " from " << fromX;
    };

    // Black shifts by -14, so output column x gets its left view from x + 14. The last source
    // column is 39, which makes 25 the last column to receive one.
    Picture out = ConvertDepthmap(picture, SolidPicture(40, 3, Grey(0)), options).image;
    for (int x = 0; x <= 40 - 15; ++x)
        expectLeftFrom(out, x, x + 14);
    // Columns 26 to 39 would need sources beyond the right edge, so they keep their own pixel
    // instead of turning black.
    for (int x = 40 - 14; x < 40; ++x)
        expectLeftFrom(out, x, x);

    // White shifts by 1 to the right: nothing lands on column 0, which keeps its pixel, and source
    // column 39 falls off the edge.
    out = ConvertDepthmap(picture, SolidPicture(40, 3, Grey(255)), options).image;
    expectLeftFrom(out, 0, 0);
    for (int x = 1; x < 40; ++x)
        expectLeftFrom(out, x, x - 1);

    // 128 / 17 is cut to 7, and 7 - 14 = -7, so column 17 lands on column 10.
    out = ConvertDepthmap(picture, SolidPicture(40, 3, Grey(128)), options).image;
    expectLeftFrom(out, 10, 17);

    // Inverting turns the black map white, so the shift is 1 and column 4 lands on column 5.
    options.invert = true;
    out = ConvertDepthmap(picture, SolidPicture(40, 3, Grey(0)), options).image;
    expectLeftFrom(out, 5, 4);

    // Resetting the options also clears the inversion, which would otherwise turn this white map
    // black.
    options = {};
    options.depth = 6;
    EXPECT_TRUE(SamePixels(ConvertDepthmap(picture, SolidPicture(40, 3, Grey(255)), options).image, picture));
}

TEST(DepthmapConvert, UnscaledMapConvertsOnlyTheCoveredCorner)
{
    const Picture picture = NoisePicture(400, 300, 5);
    DepthmapOptions options;
    options.scaleToPicture = false;
    std::vector<std::pair<int, int>> reports;
    // Black at the starting depth moves pixels to the left, so nothing written leaves the covered
    // corner. A white map would send column 99 to column 100, outside the area the loop below
    // allows to change.
    const DepthmapResult result =
        ConvertDepthmap(picture, SolidPicture(100, 50, Grey(0)), options,
                        [&](int value, int maximum) { reports.emplace_back(value, maximum); });
    ASSERT_EQ(result.outcome, DepthmapOutcome::Converted);
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            if (x >= 100 || y >= 50) {
                ASSERT_EQ(PixelAt(result.image, x, y), PixelAt(picture, x, y)) << x << "," << y;
            }
        }
    }
    // Column 0 takes its left view from column 14, so this holds as long as the noise differs
    // there; it shows that the corner was really converted.
    EXPECT_NE(PixelAt(result.image, 0, 0), PixelAt(picture, 0, 0));
    ASSERT_FALSE(reports.empty());
    for (const auto &[value, maximum] : reports) {
        // The maximum is the width of the unscaled map, not of the picture, and the reported
        // values stay below it.
        EXPECT_EQ(maximum, 100);
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 100);
    }
    EXPECT_EQ(reports.front().first, 0);

    reports.clear();
    options.scaleToPicture = true;
    ConvertDepthmap(picture, SolidPicture(100, 50, Grey(0)), options,
                    [&](int value, int maximum) { reports.emplace_back(value, maximum); });
    ASSERT_FALSE(reports.empty());
    // Once scaled, the map is as wide as the picture, and the maximum follows it to 400.
    EXPECT_EQ(reports.back().second, 400);
    EXPECT_LT(reports.back().first, 400);
}

TEST(DepthmapConvert, ProgressMaximumIsAtLeastOneAndNoMissingInputOrFailureConverts)
{
    std::vector<int> maxima;
    const DepthmapProgress record = [&](int, int maximum) { maxima.push_back(maximum); };
    ConvertDepthmap(SolidPicture(1, 1, Grey(9)), SolidPicture(1, 1, Grey(0)), {}, record);
    ASSERT_FALSE(maxima.empty());
    EXPECT_EQ(maxima.front(), 1);

    const Picture picture = SolidPicture(4, 4, Grey(10));
    const Picture depth = SolidPicture(4, 4, Grey(10));
    // With both inputs missing, the outcome names the depth map, so the order of the two checks is
    // part of the behaviour.
    EXPECT_EQ(ConvertDepthmap({}, {}, {}).outcome, DepthmapOutcome::MissingDepthmap) << "the depth map is asked first";
    EXPECT_EQ(ConvertDepthmap({}, depth, {}).outcome, DepthmapOutcome::MissingPicture);
    EXPECT_EQ(ConvertDepthmap(picture, {}, {}).outcome, DepthmapOutcome::MissingDepthmap);

    DepthmapOptions blurred;
    blurred.blur = true;
    SetFailingKitCalls(kKitBlur);
    const DepthmapResult failed = ConvertDepthmap(picture, depth, blurred);
    // The failing call is switched off before the results are checked, because the setting
    // outlives the conversion and would make later blurs fail too.
    SetFailingKitCalls(0);
    EXPECT_EQ(failed.outcome, DepthmapOutcome::BlurFailed);
    EXPECT_TRUE(failed.image.isNull());

    DepthmapOptions badGlasses;
    // Glasses run from 0 to 4. A value outside them throws, unlike missing input or a failed blur,
    // which come back as an outcome.
    badGlasses.glasses = 5;
    EXPECT_THROW(ConvertDepthmap(picture, depth, badGlasses), OutOfBoundsException);
}

TEST(DepthmapConvert, InputsStayAsTheyWereAndRunsRepeat)
{
    const Picture picture = NoisePicture(30, 20, 11);
    const Picture depth = RandomDepthmap(15, 10, 12);
    // copy() duplicates the pixels. A plain assignment could share them with the original, and the
    // comparison at the end would then set the input against itself.
    const Picture pictureBefore = picture.copy();
    const Picture depthBefore = depth.copy();
    // The map is half the picture's size, so stretch, level map and blur all take part in both
    // runs.
    DepthmapOptions options;
    options.midpoint = 100;
    options.blur = true;
    options.blurRadius = 2;
    const Picture first = ConvertDepthmap(picture, depth, options).image;
    const Picture second = ConvertDepthmap(picture, depth, options).image;
    EXPECT_TRUE(SamePixels(first, second));
    EXPECT_TRUE(SamePixels(picture, pictureBefore));
    EXPECT_TRUE(SamePixels(depth, depthBefore));
}

TEST(DepthmapConvert, TransparentInputsCountAsLaidOverWhite)
{
    Picture depth(6, 2, QImage::Format_ARGB32);
    // A newly made image has undefined pixels, so it must be filled first. Laid over white, a
    // fully transparent pixel counts as 255 in each channel, a sum of 765.
    depth.fill(Qt::transparent);
    const Picture picture = NoisePicture(6, 2, 4);
    DepthmapOptions options;
    options.depth = 6;
    EXPECT_TRUE(SamePixels(ConvertDepthmap(picture, depth, options).image, picture))
        << "a transparent depth map is white, which at depth 6 moves nothing";
}

} // namespace
