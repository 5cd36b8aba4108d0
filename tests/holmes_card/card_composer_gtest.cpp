/*
 * Checks the composed stereo card by reading single pixels and whole rows or columns of the
 * result, and checks the placement, sizing, offset and splitting arithmetic behind it directly.
 * Solid red and blue sources show which box a pixel belongs to, while coordinate pictures give
 * away which source pixel landed there. Pixels are forced to full alpha before they are compared,
 * so the expected colours are written opaque. Each test builds its own layout and sources, and no
 * state passes between them.
 */
#include "support/PixelFixtures.h"

#include "app/Exceptions.h"
#include "holmes_card/CardComposer.h"
#include "holmes_card/PairPictures.h"
#include "holmes_card/cHolmesCard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr QRgb kCardColour = 0xFFAFAF80;
// The largest components of the two source colours differ, 0xC8 here and 0xDC in the blue, so the
// boxes stay distinguishable even after conversion to grey.
constexpr QRgb kRed = 0xFFC81E1E;
constexpr QRgb kBlue = 0xFF1E28DC;
// Differs from the card colour, so that the divider forms a run of its own; a default card's
// divider merges with the background.
constexpr QRgb kDividerGreen = 0xFF10A010;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

/// Where the colour changes along one row or column: each run's first place and its colour.
struct ColourRun
{
    int first;
    QRgb colour;
    // Needed by EXPECT_EQ on vectors of runs, which compares them element by element.
    bool operator==(const ColourRun &other) const = default;
};

// Walks one line of the picture and records a run wherever the colour differs from the previous
// one. The fixed coordinate is y when going along a row and x when going down a column. The last
// run has no recorded end, so callers check the picture's size separately.
std::vector<ColourRun> Runs(const Picture &picture, int fixed, bool alongRow)
{
    std::vector<ColourRun> runs;
    const int length = alongRow ? picture.width() : picture.height();
    for (int i = 0; i < length; ++i) {
        // Setting the alpha bits makes two pixels of the same colour equal whatever alpha the
        // picture stores.
        const QRgb colour = (alongRow ? PixelAt(picture, i, fixed) : PixelAt(picture, fixed, i)) | 0xFF000000;
        if (runs.empty() || runs.back().colour != colour)
            runs.push_back({i, colour});
    }
    return runs;
}

// Lets a failed comparison print readable runs, such as 13:ffc81e1e. The stream is set back to
// decimal, or the next run's position would come out in hex.
std::ostream &operator<<(std::ostream &out, const ColourRun &run)
{
    return out << run.first << ":" << std::hex << run.colour << std::dec;
}

CardSources SolidPair(QSize size = QSize(1000, 750))
{
    CardSources sources;
    sources.left = SolidPicture(size.width(), size.height(), kRed);
    sources.right = SolidPicture(size.width(), size.height(), kBlue);
    return sources;
}

// Fills in the measures and the green divider; the remaining settings keep the defaults of a new
// card. The parameters are 64 bits wide so that tests can pass values no int could hold.
cHolmesCard Layout(qint64 cardWidth, qint64 cardHeight, qint64 pictureWidth, qint64 pictureHeight, qint64 divider)
{
    cHolmesCard card;
    card.CardWidth = cardWidth;
    card.CardHeight = cardHeight;
    card.PictureWidth = pictureWidth;
    card.PictureHeight = pictureHeight;
    card.DividerWidth = divider;
    card.DividerColor = kDividerGreen;
    return card;
}

} // namespace

TEST(HolmesCardSettings, ANewCardHoldsTheFourBySixInchLayoutWithoutResolution)
{
    const cHolmesCard card;
    // At 72 units to the inch, 432 and 288 are the 6 and 4 inches of the test's name.
    EXPECT_EQ(card.CardWidth, 432);
    EXPECT_EQ(card.CardHeight, 288);
    EXPECT_EQ(card.PictureWidth, 198);
    EXPECT_EQ(card.PictureHeight, 230);
    EXPECT_EQ(card.DividerWidth, 10);
    EXPECT_EQ(card.Resolution, 0);
    EXPECT_EQ(card.BackgroundColor, kCardColour);
    EXPECT_EQ(card.DividerColor, kCardColour);
    EXPECT_FALSE(card.RoundedCorners);
    EXPECT_FALSE(card.ColorChange);
    EXPECT_FALSE(card.CardBorder);
    EXPECT_FALSE(card.PictureBorder);
    EXPECT_EQ(card.ColorChangeType, 0);
}

// The middle of the card is 216 and half the divider is 5: the left box starts at 216 - 198 - 5 =
// 13 and the right one at 216 + 5 = 221. Vertically, (288 - 230) / 2 = 29 is the top, and 29 + 230
// = 259 is the first row below the boxes.
TEST(CardComposer, TheDefaultCardPlacesBoxesAndDividerOnTheCardColour)
{
    const Picture card = ComposeCard(cHolmesCard(), SolidPair());
    ASSERT_EQ(card.size(), QSize(432, 288));
    // The default divider has the card's colour: the left box ends at 210, the right one starts at 221.
    const std::vector<ColourRun> across{
        {0, kCardColour}, {13, kRed}, {211, kCardColour}, {221, kBlue}, {419, kCardColour}};
    EXPECT_EQ(Runs(card, 100, true), across);
    const std::vector<ColourRun> down{{0, kCardColour}, {29, kRed}, {259, kCardColour}};
    EXPECT_EQ(Runs(card, 100, false), down);
}

// Looks at the drawn card, where boxes may be cut by its edges. The 216-wide left box covers -5 to
// 210 and is visible from column 0, and the right one would reach 437 but ends with the card. For
// the 11-wide divider, columns 210 to 215 lie left of the middle at 216 and five columns lie from
// there on.
TEST(CardComposer, BoxesAndDividerLieWhereTheLayoutPutsThem)
{
    struct Case
    {
        const char *name;
        cHolmesCard layout;
        std::vector<ColourRun> across;
        std::vector<ColourRun> down; ///< through the left box's first column
        // The left box's first visible column: 0 where the box starts at -5, otherwise its own
        // left edge.
        int downColumn;
    };
    // clang-format off
    const Case cases[] = {
        {"396 x 216 card, 180 x 180 boxes, divider 3", Layout(396, 216, 180, 180, 3),
         {{0, kCardColour}, {16, kRed}, {196, kDividerGreen}, {199, kBlue}, {379, kCardColour}},
         {{0, kCardColour}, {18, kRed}, {198, kCardColour}}, 16},
        {"433-wide card, divider 11: its extra column lies left", Layout(433, 288, 198, 230, 11),
         {{0, kCardColour}, {12, kRed}, {210, kDividerGreen}, {221, kBlue}, {419, kCardColour}},
         {{0, kCardColour}, {29, kRed}, {259, kCardColour}}, 12},
        {"216-wide boxes: the left one starts at -5, the right one is cut", Layout(432, 288, 216, 230, 10),
         {{0, kRed}, {211, kDividerGreen}, {221, kBlue}},
         {{0, kCardColour}, {29, kRed}, {259, kCardColour}}, 0},
        {"boxes higher than the card", Layout(432, 200, 198, 230, 10),
         {{0, kCardColour}, {13, kRed}, {211, kDividerGreen}, {221, kBlue}, {419, kCardColour}},
         {{0, kRed}}, 13},
        {"no divider", Layout(432, 288, 198, 230, 0),
         {{0, kCardColour}, {18, kRed}, {216, kBlue}, {414, kCardColour}},
         {{0, kCardColour}, {29, kRed}, {259, kCardColour}}, 18},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Picture card = ComposeCard(c.layout, SolidPair());
        ASSERT_EQ(card.size(), QSize(int(c.layout.CardWidth), int(c.layout.CardHeight)));
        // The boxes are centred vertically, so the middle row crosses both of them and the divider
        // in every case, even when they are higher than the card.
        EXPECT_EQ(Runs(card, card.height() / 2, true), c.across);
        EXPECT_EQ(Runs(card, c.downColumn, false), c.down);
    }
}

// The card's half width is a whole number, the divider's half keeps its fraction, and the result
// is truncated at the end. For 433 and 11 that gives 216 - 198 - 5.5 = 12.5, so 12; 216 + 5.5 =
// 221.5, so 221; and 216 - 5.5 = 210.5, so 210. Expected values stand in the order leftX, rightX,
// dividerX, top.
TEST(CardComposer, PlacementFollowsTheFormulasForOddAndNegativeValues)
{
    struct Case
    {
        cHolmesCard layout;
        CardPlacement expected;
    };
    const Case cases[] = {
        {Layout(432, 288, 198, 230, 10), {13, 221, 211, 29}},
        {Layout(396, 216, 180, 180, 3), {16, 199, 196, 18}},
        {Layout(433, 288, 198, 230, 11), {12, 221, 210, 29}},
        {Layout(432, 288, 216, 230, 10), {-5, 221, 211, 29}},
        // (200 - 205) / 2 is -2.5: truncated toward zero.
        {Layout(432, 200, 198, 205, 10), {13, 221, 211, -2}},
        // 216 - 230 - 5 = -19 exactly; 216 - 231 - 5.5 = -20.5 truncates to -20.
        {Layout(432, 288, 231, 230, 11), {-20, 221, 210, 29}},
    };
    for (const Case &c : cases) {
        const CardPlacement placement = PlaceCard(c.layout);
        EXPECT_EQ(placement.leftX, c.expected.leftX);
        EXPECT_EQ(placement.rightX, c.expected.rightX);
        EXPECT_EQ(placement.dividerX, c.expected.dividerX);
        EXPECT_EQ(placement.top, c.expected.top);
    }
}

// Both sides shrink by 2 percent per step, truncated, while the width is at least the box's and
// the height is above it. Then a side that ended too small is raised to the box, which gives up
// the proportions. From 198 x 231 one step gives 194 x 226, raised to 198 x 230; 300 x 230 takes
// no step because its height is not above 230.
TEST(CardComposer, CoverSizingReducesByTwoPercentStepsThenRaisesToTheBox)
{
    struct Case
    {
        QSize left;
        int steps;
        QSize size;
    };
    const Case cases[] = {
        {{1000, 750}, 56, {306, 230}},                                 // ends at 306 x 226, raised to the box height
        {{750, 1000}, 62, {198, 269}},                                 // ends at 196 x 269, raised to the box width
        {{100, 100}, 0, {198, 230}},                                   // smaller than the box: stretched
        {{4000, 3000}, 123, {0, 0}},      {{198, 231}, 1, {198, 230}}, // the width test is not strict
        {{300, 230}, 0, {300, 230}},                                   // the height test is
        {{100000, 231}, 1, {98000, 230}},
    };
    for (const Case &c : cases) {
        const CoverSizing sizing = CoverSize(c.left, QSize(198, 230));
        EXPECT_EQ(sizing.steps, c.steps) << c.left.width() << " x " << c.left.height();
        // A size of 0 x 0 in the table means that the row checks the step count alone.
        if (!c.size.isNull()) {
            EXPECT_EQ(sizing.size, c.size) << c.left.width() << " x " << c.left.height();
        }
    }
}

// The height of 2 becomes 1.96, truncated to 1, which is no longer above the box, so the reduction
// ends before a side can reach 0.
TEST(CardComposer, CoverSizingStopsAtASideOfOne)
{
    const CoverSizing sizing = CoverSize(QSize(30000, 2), QSize(1, 1));
    EXPECT_GE(sizing.size.width(), 1);
    EXPECT_EQ(sizing.size.height(), 1);
}

// The percent is divided first, in floating point: 29 / 100 is slightly below 0.29, so 100 times
// it is just under 29 and truncates to 28. Multiplying first in whole numbers would give 29.
// Likewise 39 at 50 percent is 19.5 and becomes 19.
TEST(CardComposer, OffsetSharesTruncateAfterDividingThePercent)
{
    struct Case
    {
        qint64 overhang, percent;
        int share;
    };
    const Case cases[] = {{100, 29, 28}, {108, 0, 0}, {108, 50, 54}, {108, 100, 108}, {39, 50, 19}, {0, 50, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(OffsetShare(c.overhang, c.percent), c.share) << c.overhang << " " << c.percent;
}

// The picture is 306 - 198 = 108 columns wider than the box, so 0, 50 and 100 percent skip 0, 54
// and 108 source columns.
TEST(CardComposer, TheOffsetOptionShowsThePartTheOffsetChooses)
{
    // 306 x 230 needs no reduction against 198 x 230: the boxes show the picture at its own size.
    for (const auto &[percent, dx] : {std::pair{0, 0}, {50, 54}, {100, 108}}) {
        CardSources sources;
        sources.left = CoordinatePicture(306, 230);
        sources.right = CoordinatePicture(306, 230);
        sources.cover = true;
        sources.xOffset = percent;
        sources.yOffset = 50; // no vertical overhang: no effect
        const Picture card = ComposeCard(cHolmesCard(), sources);
        EXPECT_EQ(PixelAt(card, 13, 29) | 0xFF000000, CoordinateColour(dx, 0)) << percent;
        // The left box's last pixel, 13 + 197 and 29 + 229: together with the first one it shows
        // that the part is cut out unscaled.
        EXPECT_EQ(PixelAt(card, 210, 258) | 0xFF000000, CoordinateColour(dx + 197, 229)) << percent;
        // The same offset applies to the right picture.
        EXPECT_EQ(PixelAt(card, 221, 29) | 0xFF000000, CoordinateColour(dx, 0)) << percent;
    }
}

TEST(CardComposer, TheAlignmentMovesOnlyTheRightPictureInsideItsFrame)
{
    // Sources of exactly the box size are not scaled, so each box pixel can be traced to one
    // source pixel.
    CardSources sources;
    sources.left = CoordinatePicture(198, 230);
    sources.right = CoordinatePicture(198, 230);
    sources.align = true;
    sources.alignment = QPoint(12, -5);
    const Picture card = ComposeCard(cHolmesCard(), sources);
    EXPECT_EQ(PixelAt(card, 13, 29) | 0xFF000000, CoordinateColour(0, 0));
    // Source (0, 5) lands at (12, 0) of the right box; the uncovered strips are white.
    EXPECT_EQ(PixelAt(card, 221 + 12, 29) | 0xFF000000, CoordinateColour(0, 5));
    EXPECT_EQ(PixelAt(card, 221 + 11, 29) | 0xFF000000, kWhite);
    // The shift of 5 rows upward empties the right box's last five rows, 225 to 229; row 224 still
    // shows the source's last row, as checked next.
    EXPECT_EQ(PixelAt(card, 221 + 100, 29 + 229) | 0xFF000000, kWhite);
    EXPECT_EQ(PixelAt(card, 221 + 100, 29 + 224) | 0xFF000000, CoordinateColour(88, 229));

    // The alignment of (12, -5) stays set, so this shows that the flag alone decides whether it is
    // applied.
    sources.align = false;
    const Picture unshifted = ComposeCard(cHolmesCard(), sources);
    EXPECT_EQ(PixelAt(unshifted, 221, 29) | 0xFF000000, CoordinateColour(0, 0));
}

// Blue varies from 40 to 54 and never exceeds the red of 200, so the whole picture must become one
// even grey. An average or a weighted sum would differ from 200.
TEST(CardComposer, GreyscaleTakesTheLargestComponentOfEveryPixel)
{
    Picture picture = PictureOf(13, 3, [](int x, int y) { return qRgb(200, 120, 40 + x + y); });
    Picture &same = Convert2Greyscale(picture);
    // The conversion works in place and returns its argument, so the caller's picture is changed.
    EXPECT_EQ(&same, &picture);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 13; ++x)
            EXPECT_EQ(PixelAt(picture, x, y) | 0xFF000000, qRgb(200, 200, 200));
    // Here blue is the largest component, so the result cannot simply be the red channel.
    Picture blue = SolidPicture(2, 2, qRgb(10, 20, 250));
    EXPECT_EQ(PixelAt(Convert2Greyscale(blue), 1, 1) | 0xFF000000, qRgb(250, 250, 250));
}

// Type 0 turns the pictures grey, type 1 changes them in another way, and type 2 leaves them alone
// even with the change switched on. With the switch off the type has no effect.
TEST(CardComposer, ColourChangeFollowsItsType)
{
    struct Case
    {
        bool change;
        qint64 type;
        bool grey;
        bool unchanged;
    };
    const Case cases[] = {{false, 0, false, true},
                          {true, 0, true, false},
                          {true, 1, false, false},
                          {true, 2, false, true},
                          {false, 1, false, true}};
    for (const Case &c : cases) {
        cHolmesCard layout;
        layout.ColorChange = c.change;
        layout.ColorChangeType = c.type;
        const Picture card = ComposeCard(layout, SolidPair());
        const QRgb left = PixelAt(card, 100, 100) | 0xFF000000;
        SCOPED_TRACE(testing::Message() << c.change << " " << c.type);
        EXPECT_EQ(left == kRed, c.unchanged);
        if (c.grey) {
            // Grey takes the largest component, 0xC8 of the red box and 0xDC of the blue one.
            EXPECT_EQ(left, qRgb(0xC8, 0xC8, 0xC8));
            EXPECT_EQ(PixelAt(card, 300, 100) | 0xFF000000, qRgb(0xDC, 0xDC, 0xDC));
        }
        // Colour change never touches the card itself.
        EXPECT_EQ(PixelAt(card, 2, 2) | 0xFF000000, kCardColour);
    }
}

// The outline is 1 pixel wide below a resolution of 300, 2 from 300 and 3 from 600. Resolution 0,
// the default, counts as the lowest range.
TEST(CardComposer, CardOutlineThicknessFollowsTheResolution)
{
    struct Case
    {
        qint64 resolution;
        int width;
    };
    const Case cases[] = {{0, 1}, {72, 1}, {299, 1}, {300, 2}, {599, 2}, {600, 3}, {1200, 3}};
    for (const Case &c : cases) {
        EXPECT_EQ(CardBorderWidth(c.resolution), c.width);
        cHolmesCard layout;
        layout.CardBorder = true;
        layout.Resolution = c.resolution;
        const Picture card = ComposeCard(layout, SolidPair());
        SCOPED_TRACE(c.resolution);
        // The innermost outline pixel on each of the four sides; at width 2 these are column 1,
        // column 430, row 1 and row 286.
        for (const QPoint inside : {QPoint(c.width - 1, 10), QPoint(431 - (c.width - 1), 10), QPoint(100, c.width - 1),
                                    QPoint(100, 287 - (c.width - 1))})
            EXPECT_EQ(PixelAt(card, inside.x(), inside.y()) | 0xFF000000, kBlack);
        // The first pixel past the outline on each side. Column 5 lies beyond the widest outline
        // of 3 and left of the box at 13.
        for (const QPoint outside :
             {QPoint(c.width, 10), QPoint(431 - c.width, 10), QPoint(5, c.width), QPoint(5, 287 - c.width)})
            EXPECT_EQ(PixelAt(card, outside.x(), outside.y()) | 0xFF000000, kCardColour);
        // No box frames come with the card outline.
        EXPECT_EQ(PixelAt(card, 13, 100) | 0xFF000000, kRed);
    }
}

// The frame covers the box's own outermost pixels, columns 13 and 210 and rows 29 and 258 for the
// left box, so the box does not grow and the picture loses a pixel on each side.
TEST(CardComposer, PictureFramesAreOnePixelAndNeverOnRoundedBoxes)
{
    cHolmesCard framed;
    framed.PictureBorder = true;
    const Picture card = ComposeCard(framed, SolidPair());
    for (const QPoint edge :
         {QPoint(13, 100), QPoint(210, 100), QPoint(100, 29), QPoint(100, 258), QPoint(221, 29), QPoint(418, 258)})
        EXPECT_EQ(PixelAt(card, edge.x(), edge.y()) | 0xFF000000, kBlack) << edge.x() << "," << edge.y();
    EXPECT_EQ(PixelAt(card, 14, 100) | 0xFF000000, kRed);
    EXPECT_EQ(PixelAt(card, 222, 30) | 0xFF000000, kBlue);
    EXPECT_EQ(PixelAt(card, 0, 0) | 0xFF000000, kCardColour);

    // Copied from the framed layout, so the picture border is still requested and the rounded
    // corners have to override it.
    cHolmesCard rounded = framed;
    rounded.RoundedCorners = true;
    const Picture round = ComposeCard(rounded, SolidPair());
    // The corners show the card; the middle of an edge is the picture, unframed.
    EXPECT_EQ(PixelAt(round, 13, 29) | 0xFF000000, kCardColour);
    EXPECT_EQ(PixelAt(round, 418, 258) | 0xFF000000, kCardColour);
    EXPECT_EQ(PixelAt(round, 13, 144) | 0xFF000000, kRed);
    EXPECT_EQ(PixelAt(round, 100, 29) | 0xFF000000, kRed);
    EXPECT_EQ(PixelAt(round, 300, 144) | 0xFF000000, kBlue);
}

// The right source is only 40 wide and has other proportions than the left one. Blue at both
// opposite corners of the 198 x 230 box shows that it was stretched to fill it and not placed at
// its own size.
TEST(CardComposer, ASourceOfAnotherSizeIsScaledFromItsWholePicture)
{
    CardSources sources = SolidPair();
    sources.right = SolidPicture(40, 3000, kBlue);
    sources.cover = true;
    const Picture card = ComposeCard(cHolmesCard(), sources);
    EXPECT_EQ(PixelAt(card, 221, 29) | 0xFF000000, kBlue);
    EXPECT_EQ(PixelAt(card, 418, 258) | 0xFF000000, kBlue);
}

// A width of 2^40 has 32 zero low bits, so a narrowing cast before the check would turn it into 0;
// the limits have to be tested on the 64-bit values.
TEST(CardComposer, ALayoutNoCardCanHaveIsRefusedBeforeAnythingIsDrawn)
{
    struct Case
    {
        const char *name;
        cHolmesCard layout;
    };
    const Case cases[] = {
        {"card width 0", Layout(0, 288, 198, 230, 10)},
        {"card height 32768", Layout(432, 32768, 198, 230, 10)},
        {"picture width -1", Layout(432, 288, -1, 230, 10)},
        {"picture height 0", Layout(432, 288, 198, 0, 10)},
        {"picture width beyond 32 bits", Layout(432, 288, qint64(1) << 40, 230, 10)},
        {"negative divider", Layout(432, 288, 198, 230, -1)},
    };
    for (const Case &c : cases)
        EXPECT_THROW(ComposeCard(c.layout, SolidPair()), OutOfBoundsException) << c.name;
    // With a valid layout, absent pictures raise a different exception, so callers can tell the
    // two failures apart.
    EXPECT_THROW(ComposeCard(cHolmesCard(), CardSources()), NilObjectException);
}

// Half of 2^50 puts the divider's start and both boxes far outside the range of an int, so
// positions must be clipped to the card before they are narrowed. Row 100 is divider from edge to
// edge, while row 5 lies above the boxes' top at 29, where the divider does not reach.
TEST(CardComposer, AnEnormousDividerCoversTheCardWithoutOverflow)
{
    const Picture card = ComposeCard(Layout(432, 288, 198, 230, qint64(1) << 50), SolidPair(QSize(20, 20)));
    EXPECT_EQ(Runs(card, 100, true), (std::vector<ColourRun>{{0, kDividerGreen}}));
    EXPECT_EQ(PixelAt(card, 100, 5) | 0xFF000000, kCardColour);
}

// Each half is width / 2 rounded down, and the right one starts at width minus half. At 641 the
// halves are 320 wide, the right one starts at 321 and the middle column 320 is dropped. A width
// of 1 leaves halves of 0, so no pair is returned.
TEST(CardPair, ASideBySidePictureSplitsIntoItsOuterHalves)
{
    struct Case
    {
        int width;
        int half;
        int rightStart;
    };
    const Case cases[] = {{640, 320, 320}, {641, 320, 321}, {2, 1, 1}, {3, 1, 2}};
    for (const Case &c : cases) {
        const auto halves = CardPair::SplitSideBySide(CoordinatePicture(c.width, 4));
        // An assertion that ends the test, because the lines below dereference the optional.
        ASSERT_TRUE(halves) << c.width;
        EXPECT_EQ(halves->first.size(), QSize(c.half, 4));
        EXPECT_EQ(halves->second.size(), QSize(c.half, 4));
        EXPECT_EQ(PixelAt(halves->first, c.half - 1, 3) | 0xFF000000, CoordinateColour(c.half - 1, 3));
        EXPECT_EQ(PixelAt(halves->second, 0, 3) | 0xFF000000, CoordinateColour(c.rightStart, 3));
    }
    EXPECT_FALSE(CardPair::SplitSideBySide(CoordinatePicture(1, 40)));
}

// A frame pixel (x, y) shows source (x + 3, y - 2) for the shift (-3, 2): (16, 9) shows (19, 7),
// while (18, 5) would need column 21 of 20 and is white.
TEST(CardPair, ShiftsAndFramesLoseWhatLeavesAndWhitenWhatTheyUncover)
{
    const Picture source = CoordinatePicture(20, 10);
    const Picture shifted = CardPair::ShiftedWithinFrame(source, QPoint(-3, 2));
    EXPECT_EQ(shifted.size(), QSize(20, 10));
    EXPECT_EQ(PixelAt(shifted, 0, 2) | 0xFF000000, CoordinateColour(3, 0));
    EXPECT_EQ(PixelAt(shifted, 16, 9) | 0xFF000000, CoordinateColour(19, 7));
    EXPECT_EQ(PixelAt(shifted, 18, 5) | 0xFF000000, kWhite);
    EXPECT_EQ(PixelAt(shifted, 5, 1) | 0xFF000000, kWhite);
    // A shift beyond the frame leaves it white.
    EXPECT_EQ(PixelAt(CardPair::ShiftedWithinFrame(source, QPoint(500, 0)), 0, 0) | 0xFF000000, kWhite);

    // Copying into a frame neither scales nor centres: the source stays at the top left, its rows
    // 5 to 9 are cut off and columns 20 to 29 become white.
    const Picture larger = CardPair::CopyIntoFrame(source, QSize(30, 5));
    EXPECT_EQ(larger.size(), QSize(30, 5));
    EXPECT_EQ(PixelAt(larger, 19, 4) | 0xFF000000, CoordinateColour(19, 4));
    EXPECT_EQ(PixelAt(larger, 20, 0) | 0xFF000000, kWhite);
}
