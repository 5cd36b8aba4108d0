/*
 * Checks the rules behind a two-picture card layout against tables of inputs and expected results.
 * Sizes given as text go through ReadLayoutSizes into a LayoutSizes, and FirstLayoutSizeProblem
 * answers with the first failing check or nothing. Presets rewrite an editor state, DrawEmptyCard
 * paints a card with the colours and borders of such a state, and FitLayoutPreview reduces a large
 * card to fit an area. The last tests convert sizes between pixels and lengths.
 */
#include "support/PixelFixtures.h"

#include "app/NumberText.h"
#include "holmes_card/HolmesLayoutRules.h"
#include "holmes_card/UnitSize.h"

#include <gtest/gtest.h>

namespace {

// The tests compare these texts with the returned problem character for character, so new wording
// in the rules has to be repeated here.
const QString kWidthSmall = QStringLiteral("Bad card size. Please select a card width greater than 9 pixels.");
const QString kWidthLarge = QStringLiteral("Bad card size. Please select a card width < 4000 pixels.");
const QString kHeightSmall = QStringLiteral("Bad card size. Please select a card height greater than 9 pixels.");
const QString kHeightLarge = QStringLiteral("Bad card size. Please select a card height < 4000 pixels.");
const QString kBoxWidthSmall = QStringLiteral("Bad picture size. Please select a picture width greater than 4 pixels.");
const QString kBoxWidthHalf =
    QStringLiteral("Bad picture size. Please select a picture size that is less than half the width of the card.");
const QString kBoxHeightSmall =
    QStringLiteral("Bad picture size. Please select a picture height greater than 4 pixels.");
const QString kBoxHeightCard =
    QStringLiteral("Bad picture size. Please select a picture size that is less than the height of the card.");
const QString kDivider =
    QStringLiteral("Bad divider size. Please select a divider size of at least 0 but less than 151.");

} // namespace

// The rows sit on both sides of a limit. Half the card width is itself allowed, so a card 432 wide
// takes pictures of 216 and refuses 217; likewise a picture 288 high fits a card 288 high, and 289
// does not.
TEST(LayoutChecks, EachBoundaryPassesOrGivesItsMessage)
{
    const struct
    {
        // The numbers are card width, card height, picture width, picture height and divider. The
        // rows with card widths 9 and 0 break a picture rule as well, yet the card width is
        // reported.
        LayoutSizes sizes;
        QString message; // empty: passes
    } cases[] = {
        {{432, 288, 198, 230, 10}, {}},
        {{10, 288, 5, 230, 0}, {}},
        {{4000, 288, 198, 230, 10}, {}},
        {{9, 288, 4, 230, 10}, kWidthSmall},
        {{0, 288, 198, 230, 10}, kWidthSmall},
        {{4001, 288, 198, 230, 10}, kWidthLarge},
        {{432, 10, 198, 10, 10}, {}},
        {{432, 4000, 198, 230, 10}, {}},
        {{432, 9, 198, 5, 10}, kHeightSmall},
        {{432, 4001, 198, 230, 10}, kHeightLarge},
        {{432, 288, 216, 230, 10}, {}},
        {{432, 288, 217, 230, 10}, kBoxWidthHalf},
        {{432, 288, 4, 230, 10}, kBoxWidthSmall},
        {{10, 288, 4, 230, 10}, kBoxWidthSmall},
        {{432, 288, 198, 288, 10}, {}},
        {{432, 288, 198, 289, 10}, kBoxHeightCard},
        {{432, 288, 198, 4, 10}, kBoxHeightSmall},
        {{432, 288, 198, 230, 150}, {}},
        {{432, 288, 198, 230, 151}, kDivider},
        {{432, 288, 198, 230, -1}, kDivider},
        // The divider takes no part in the width check.
        {{432, 288, 216, 230, 150}, {}},
    };
    for (const auto &c : cases) {
        // An empty optional means the sizes pass; value_or turns it into an empty string, so
        // passing and failing rows share one comparison.
        const std::optional<QString> problem = FirstLayoutSizeProblem(c.sizes);
        EXPECT_EQ(problem.value_or(QString()), c.message)
            << c.sizes.cardWidth << " " << c.sizes.cardHeight << " " << c.sizes.pictureWidth << " "
            << c.sizes.pictureHeight << " " << c.sizes.dividerWidth;
    }
}

// Every row breaks at least two rules, which fixes the order of the checks: card width, card
// height, picture width, picture height, divider.
TEST(LayoutChecks, OnlyTheFirstFailingCheckIsReported)
{
    const struct
    {
        LayoutSizes sizes;
        QString message;
    } cases[] = {
        {{5, 288, 198, 230, 200}, kWidthSmall},    {{432, 5, 1, 1, 200}, kHeightSmall},
        {{432, 288, 300, 1, 200}, kBoxWidthHalf},  {{432, 288, 198, 300, 200}, kBoxHeightCard},
        {{432, 288, 198, 1, -5}, kBoxHeightSmall},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FirstLayoutSizeProblem(c.sizes).value_or(QString()), c.message);
}

// A number of 25 digits fits neither an int nor a 64-bit integer. After reading, it has to remain
// beyond the limit on its own side; a wrapped value could land between 10 and 4000 and pass as a
// card width.
TEST(LayoutChecks, NumbersBeyondTheIntRangeFailRatherThanWrap)
{
    const QString huge = QStringLiteral("1234567890123456789012345");
    const QString minusHuge = QStringLiteral("-") + huge;
    const struct
    {
        // The order is card width, card height, picture width, picture height, divider,
        // resolution, the same as in the presets.
        std::array<QString, 6> texts;
        QString message;
    } cases[] = {
        {{huge, "288", "198", "230", "10", "72"}, kWidthLarge},
        {{minusHuge, "288", "198", "230", "10", "72"}, kWidthSmall},
        {{"432", huge, "198", "230", "10", "72"}, kHeightLarge},
        {{"4000", "288", huge, "230", "10", "72"}, kBoxWidthHalf},
        {{"432", "288", "198", huge, "10", "72"}, kBoxHeightCard},
        {{"432", "288", "198", "230", huge, "72"}, kDivider},
        {{"432", "288", "198", "230", minusHuge, "72"}, kDivider},
        // The resolution is never read, whatever it holds.
        {{"432", "288", "198", "230", "10", huge + QStringLiteral("dpi")}, {}},
        {{"12.9", "288", "5", "230", "0", "x"}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FirstLayoutSizeProblem(ReadLayoutSizes(c.texts)).value_or(QString()), c.message)
            << c.texts[0].toStdString();
}

TEST(LayoutPresets, TheSevenRowsAndTheirValues)
{
    const QStringList names = LayoutPresetNames();
    // The position in this list is the row that ApplyLayoutPreset takes, so a name inserted in the
    // middle shifts the presets behind it.
    EXPECT_EQ(names, (QStringList{"Custom", "4 x 6 Inch (72 dpi)", "4 x 6 Inch (150 dpi)", "4 x 6 Inch (300 dpi)",
                                  "4 x 6 Inch (600 dpi)", "170mm x 76mm (72 dpi)", "170mm x 76mm (300 dpi)"}));
    const struct
    {
        int row;
        std::array<QString, 6> sizes;
        bool whiteCard;
    } cases[] = {
        {1, {"432", "288", "198", "230", "10", "72"}, false},
        {2, {"900", "600", "412", "479", "20", "150"}, false},
        {3, {"1800", "1200", "825", "958", "41", "300"}, false},
        {4, {"3600", "2400", "1650", "1916", "83", "600"}, false},
        {5, {"396", "216", "180", "180", "3", "72"}, true},
        {6, {"1650", "900", "750", "750", "12", "300"}, true},
    };
    // Starts from sizes that no preset uses and with all four switches on, so that a size left
    // unwritten or a switch left uncleared shows in the comparisons.
    LayoutEditorState start;
    start.sizes = {"1", "2", "3", "4", "5", "6"};
    start.backColor = qRgb(1, 2, 3);
    start.dividerColor = qRgb(4, 5, 6);
    start.cardBorder = start.pictureBorder = start.colorChange = start.roundedCorners = true;
    start.colorChangeType = 1;
    for (const auto &c : cases) {
        const LayoutEditorState set = ApplyLayoutPreset(start, c.row);
        EXPECT_EQ(set.sizes, c.sizes) << c.row;
        EXPECT_EQ(set.backColor, c.whiteCard ? qRgb(255, 255, 255) : kLayoutKhaki) << c.row;
        EXPECT_EQ(set.dividerColor, c.whiteCard ? qRgb(0, 0, 0) : kLayoutKhaki) << c.row;
        EXPECT_EQ(set.cardBorder, c.whiteCard) << c.row;
        EXPECT_FALSE(set.pictureBorder || set.colorChange || set.roundedCorners) << c.row;
        EXPECT_EQ(set.colorChangeType, 1) << "a preset never changes the colour-change kind";
    }
    // Row 0, Custom, and rows outside the list return the state unchanged.
    EXPECT_EQ(ApplyLayoutPreset(start, 0), start);
    EXPECT_EQ(ApplyLayoutPreset(start, 7), start);
    EXPECT_EQ(ApplyLayoutPreset(start, -1), start);
    // The 150 dpi card after a 170 mm card takes the khaki colours back and drops the card border.
    const LayoutEditorState back = ApplyLayoutPreset(ApplyLayoutPreset(start, 5), 2);
    EXPECT_EQ(back.backColor, kLayoutKhaki);
    EXPECT_EQ(back.dividerColor, kLayoutKhaki);
    EXPECT_FALSE(back.cardBorder);
    // The editor's first values are those of the 72 dpi card.
    EXPECT_EQ(LayoutEditorState().sizes, ApplyLayoutPreset(LayoutEditorState(), 1).sizes);
}

// Across the 72 dpi card lie a margin of 13 columns, the left picture at 13 to 210, the divider at
// 211 to 220, the right picture at 221 to 418 and 13 columns of margin. The pictures start at row
// (288 - 230) / 2 = 29, and the divider is only as high as they are.
TEST(LayoutPreview, TheEmptyCardPlacesBoxesAndDividerAsTheComposerDoes)
{
    LayoutEditorState controls;
    controls.backColor = qRgb(200, 0, 0);
    controls.dividerColor = qRgb(0, 0, 200);
    const QRgb back = controls.backColor, divider = controls.dividerColor, white = qRgb(255, 255, 255);
    {
        const Picture card = DrawEmptyCard({432, 288, 198, 230, 10}, controls);
        ASSERT_EQ(card.size(), QSize(432, 288));
        const struct
        {
            int x, y;
            QRgb colour;
        } pixels[] = {{12, 100, back},   {13, 100, white},  {210, 100, white}, {211, 100, divider}, {220, 100, divider},
                      {221, 100, white}, {418, 100, white}, {419, 100, back},  {100, 28, back},     {100, 29, white},
                      {100, 258, white}, {100, 259, back},  {215, 28, back},   {215, 258, divider}, {0, 0, back}};
        for (const auto &p : pixels)
            EXPECT_EQ(PixelAt(card, p.x, p.y), p.colour) << p.x << ", " << p.y;
    }
    {
        // The 170 mm card: half 198, boxes at 16 and 199, the divider from 196 to 198.
        const Picture card = DrawEmptyCard({396, 216, 180, 180, 3}, controls);
        // The side margins differ here, 16 columns on the left and 17 on the right, since 396 -
        // 180 - 3 - 180 leaves an odd 33.
        EXPECT_EQ(PixelAt(card, 15, 50), back);
        EXPECT_EQ(PixelAt(card, 16, 50), white);
        EXPECT_EQ(PixelAt(card, 195, 50), white);
        EXPECT_EQ(PixelAt(card, 196, 50), divider);
        EXPECT_EQ(PixelAt(card, 198, 50), divider);
        EXPECT_EQ(PixelAt(card, 199, 50), white);
        EXPECT_EQ(PixelAt(card, 100, 17), back);
        EXPECT_EQ(PixelAt(card, 100, 18), white);
    }
    {
        // Boxes as wide as half the card reach 5 pixels past each side edge and are cut there.
        const Picture card = DrawEmptyCard({432, 288, 216, 230, 10}, controls);
        EXPECT_EQ(PixelAt(card, 0, 100), white);
        EXPECT_EQ(PixelAt(card, 431, 100), white);
    }
    {
        // Both borders are one pixel wide and lie inside their areas: the left picture is black at
        // its first pixel (13, 29) and white again at (14, 30).
        controls.cardBorder = true;
        controls.pictureBorder = true;
        const Picture card = DrawEmptyCard({432, 288, 198, 230, 10}, controls);
        const QRgb black = qRgb(0, 0, 0);
        EXPECT_EQ(PixelAt(card, 0, 0), black);
        EXPECT_EQ(PixelAt(card, 431, 287), black);
        EXPECT_EQ(PixelAt(card, 1, 1), back);
        EXPECT_EQ(PixelAt(card, 13, 29), black);
        EXPECT_EQ(PixelAt(card, 210, 258), black);
        EXPECT_EQ(PixelAt(card, 14, 30), white);
        EXPECT_EQ(PixelAt(card, 221, 100), black);
    }
}

// Each step multiplies the size by 0.99. For 900 x 600 the height decides: after 53 steps it is
// about 352, after 54 about 348.7, which is under 350.
TEST(LayoutPreview, ACardThatDoesNotFitIsReducedByOnePercentSteps)
{
    const QSizeF area(587, 350);
    const struct
    {
        QSize card;
        bool scaled;
        int steps;
        // The card is centred. Unreduced it keeps halves, as (587 - 432) / 2 = 77.5; reduced, its
        // position is cut to whole pixels, so 2.935 becomes 2.
        QRectF place;
    } cases[] = {
        {{432, 288}, false, 0, {77.5, 31, 432, 288}},
        {{586, 349}, false, 0, {0.5, 0.5, 586, 349}},
        {{587, 350}, true, 1, {2, 1, 581.13, 346.5}},
        {{900, 600}, true, 54, {31, 0, 900 * 0.5811715, 600 * 0.5811715}},
    };
    for (const auto &c : cases) {
        const LayoutPreviewFit fit = FitLayoutPreview(c.card, area);
        EXPECT_EQ(fit.scaled, c.scaled) << c.card.width();
        EXPECT_EQ(fit.steps, c.steps) << c.card.width();
        EXPECT_DOUBLE_EQ(fit.place.x(), c.place.x()) << c.card.width();
        EXPECT_DOUBLE_EQ(fit.place.y(), c.place.y()) << c.card.width();
        EXPECT_NEAR(fit.place.width(), c.place.width(), 0.01) << c.card.width();
        EXPECT_NEAR(fit.place.height(), c.place.height(), 0.01) << c.card.width();
    }
    EXPECT_EQ(FitLayoutPreview({3600, 2400}, area).steps, 192);
    EXPECT_EQ(FitLayoutPreview({10, 4000}, area).steps, 243);
    // However flat, the reduction ends.
    const LayoutPreviewFit flat = FitLayoutPreview({4000, 1}, QSizeF(0, 0));
    // Nothing fits an area of 0 x 0, and multiplying by 0.99 never takes a size below zero, so the
    // reduction needs a second condition to end it.
    EXPECT_TRUE(flat.scaled);
    EXPECT_LE(flat.place.width(), 1.0);
}

// One typed side larger than the same side of the left picture is enough: 412 exceeds 400 although
// 230 is under 300. Equal sizes give no warning, and fractions count.
TEST(LayoutPreview, TheLowResolutionWarningComparesTheTypedBoxWithTheLeftPicture)
{
    const struct
    {
        const char *width;
        const char *height;
        // A left picture without width or height gives no warning, whatever is typed.
        QSize left;
        bool warn;
    } cases[] = {
        {"412", "230", {400, 300}, true}, {"400", "300", {400, 300}, false}, {"400", "300.5", {400, 300}, true},
        {"400.5", "1", {400, 300}, true}, {"9999", "9999", {0, 0}, false},   {"9999", "9999", {400, 0}, false},
        {"abc", "", {400, 300}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LowResolutionWarning(QString::fromLatin1(c.width), QString::fromLatin1(c.height), c.left), c.warn)
            << c.width << " x " << c.height;
}

// The row names the unit of the value: 0 pixels, 1 inches, 2 centimetres, 3 millimetres. Lengths
// become pixels through the resolution, as in 15 / 2.54 x 72 = 425.197.
TEST(UnitSize, ASizeInOneUnitIsShownInAllFour)
{
    const struct
    {
        double value;
        int dpi;
        int row;
        double pixels, inches, centimeters, millimeters;
        // Truncated, not rounded: 139.7 mm is 396 pixels on paper, but the double comes out just
        // below that and the field gets 395.
        int field; // what the layout field receives
    } cases[] = {
        {6, 72, 1, 432, 6, 15.24, 152.4, 432},
        {139.7, 72, 3, 395.99999999999994, 5.499999999999999, 13.969999999999999, 139.7, 395},
        {15, 72, 2, 425.1968503937008, 15 / 2.54, 15, 150, 425},
        {432, 72, 0, 432, 6, 15.24, 152.4, 432},
        {432, 72, 1, 31104, 432, 1097.28, 10972.8, 31104},
        {13.33, 300, 1, 3999, 13.33, 33.8582, 338.582, 3999},
        {-5, 72, 0, -5, -5 / 72.0, -5 / 72.0 * 2.54, -5 / 72.0 * 25.4, -5},
    };
    for (const auto &c : cases) {
        const UnitSizes sizes = ConvertUnitSize(c.value, c.dpi, c.row);
        EXPECT_NEAR(sizes.pixels, c.pixels, 1e-9) << c.value << " row " << c.row;
        EXPECT_NEAR(sizes.inches, c.inches, 1e-9) << c.value << " row " << c.row;
        EXPECT_NEAR(sizes.centimeters, c.centimeters, 1e-9) << c.value << " row " << c.row;
        EXPECT_NEAR(sizes.millimeters, c.millimeters, 1e-9) << c.value << " row " << c.row;
        EXPECT_EQ(TruncateToInteger(sizes.pixels), c.field) << c.value << " row " << c.row;
    }
    // The exact double "Set" hands back, which truncates to 395, not 396.
    EXPECT_EQ(ConvertUnitSize(139.7, 72, 3).pixels, 395.99999999999994);
    // At 0 dpi pixels give infinite other units, and the other units give 0 pixels.
    const UnitSizes zero = ConvertUnitSize(5, 0, 0);
    EXPECT_EQ(zero.pixels, 5);
    EXPECT_TRUE(std::isinf(zero.inches));
    EXPECT_EQ(ConvertUnitSize(5, 0, 1).pixels, 0);
    // The names stand in the order of the rows that ConvertUnitSize takes.
    EXPECT_EQ(UnitNames(), (QStringList{"Pixels", "Inches", "Centimeters", "Millimeters"}));
}

TEST(UnitSize, NumbersAreShownPlainly)
{
    EXPECT_EQ(DoubleText(432), QStringLiteral("432"));
    EXPECT_EQ(DoubleText(15.24), QStringLiteral("15.24"));
    EXPECT_EQ(DoubleText(-5), QStringLiteral("-5"));
    EXPECT_EQ(DoubleText(0.5), QStringLiteral("0.5"));
}
