/*
 * Checks the size arithmetic of the card maker without opening a window: previews shrunk in fixed
 * steps, percents turned into slider positions and back, alignment scales, the print resolution
 * and the rectangle a card takes on paper. Most tests walk a table of cases and stream the input
 * into the failure message, because a failed EXPECT carries on with the next row. Many expected
 * numbers are exact results of truncation, so a changed step, rounding or comparison shows up
 * here.
 */
#include "holmes_card/CardFitting.h"
#include "holmes_card/CardPrinting.h"

#include <gtest/gtest.h>

TEST(CardFitting, TheCardPreviewShrinksByFivePercentStepsUntilTheCanvasIsLarger)
{
    struct Case
    {
        QSize card;
        QSizeF canvas;
        bool fills;
        QSize size;
    };
    // A card at least as large as the canvas in both directions fills it, and its size is then
    // left unchecked. Otherwise it shrinks until the canvas is larger: 432 x 288 on 432 x 289
    // still takes one step, because an equal width does not count as fitting.
    const Case cases[] = {
        {{432, 288}, {400, 300}, false, {389, 259}}, // two steps: 410 x 273, 389 x 259
        {{900, 600}, {400, 300}, true, {}},          {{400, 300}, {400, 300}, true, {}},
        {{400, 299}, {400, 300}, false, {380, 284}}, {{432, 288}, {500, 400}, false, {432, 288}},
        {{432, 288}, {432, 289}, false, {410, 273}},
    };
    for (const Case &c : cases) {
        const CardPreviewFit fit = FitCardPreview(c.card, c.canvas);
        EXPECT_EQ(fit.fillsCanvas, c.fills) << c.card.width() << " x " << c.card.height();
        if (!c.fills) {
            EXPECT_EQ(fit.size, c.size) << c.card.width() << " x " << c.card.height();
        }
    }
}

TEST(CardFitting, AVeryFlatCardKeepsASideOfAtLeastOneAndStillFits)
{
    // Truncation would bring the height of 10 down to 0 long before the width of 4000 falls below
    // 400, so the height has to be held at 1 on the way.
    const CardPreviewFit fit = FitCardPreview(QSize(4000, 10), QSizeF(400, 300));
    EXPECT_FALSE(fit.fillsCanvas);
    EXPECT_EQ(fit.size.height(), 1);
    EXPECT_LT(fit.size.width(), 400);
}

TEST(CardFitting, ASourcePreviewShrinksUntilItIsSmallerThanItsArea)
{
    struct Case
    {
        QSize picture;
        bool fills;
        QSize size;
    };
    // One side too large is enough to shrink both: 300 x 260 is too high for 240 and goes through
    // 285 x 247 to 270 x 234.
    const Case cases[] = {
        {{100, 100}, false, {100, 100}}, {{320, 100}, false, {304, 95}}, {{300, 260}, false, {270, 234}},
        {{1000, 200}, false, {318, 58}}, {{320, 240}, true, {}},         {{4000, 3000}, true, {}},
        {{3000, 4000}, true, {}},
    };
    for (const Case &c : cases) {
        const SourcePreviewFit fit = FitSourcePreview(c.picture, QSizeF(320, 240));
        EXPECT_EQ(fit.fillsArea, c.fills) << c.picture.width() << " x " << c.picture.height();
        if (!c.fills) {
            EXPECT_EQ(fit.size, c.size) << c.picture.width() << " x " << c.picture.height();
        }
    }
    // Too flat to reach the area's width before its height is down to 1: the width goes on shrinking.
    const SourcePreviewFit flat = FitSourcePreview(QSize(5000, 1), QSizeF(320, 240));
    EXPECT_EQ(flat.size.height(), 1);
    EXPECT_LT(flat.size.width(), 320);
}

TEST(CardFitting, TheOffsetDialogReducesItsCanvasAndPreviewsByTwoPercentSteps)
{
    EXPECT_EQ(OffsetCanvasSize(QSize(198, 230)), QSize(198, 230));
    EXPECT_EQ(OffsetCanvasSize(QSize(825, 958)), QSize(195, 230));
    EXPECT_EQ(OffsetCanvasSize(QSize(180, 180)), QSize(180, 180));
    // Shrinking stops once one side is within the box, here 226 against 230. The width stays at
    // 306, which leaves 306 - 198 = 108 pixels to slide.
    EXPECT_EQ(OffsetPreviewSize(QSize(1000, 750), QSize(198, 230)), QSize(306, 226));
    EXPECT_EQ(OffsetPreviewSize(QSize(1000, 750), QSize(180, 180)), QSize(245, 180));
    EXPECT_EQ(OffsetPreviewSize(QSize(100, 100), QSize(198, 230)), QSize(100, 100));
    EXPECT_GE(OffsetPreviewSize(QSize(32767, 32767), QSize(1, 1)).width(), 1);
}

TEST(CardFitting, OffsetPercentsAndSliderPositionsTruncate)
{
    struct Case
    {
        int maximum;
        qint64 percent;
        int position;
        int back;
    };
    // Half of 3 is 1.5, cut to 1, and 1 of 3 comes back as 33. A maximum of zero or less comes
    // back as 0 percent, so there is no division by zero.
    const Case cases[] = {
        {108, 50, 54, 50},    {3, 50, 1, 33},  {100, 29, 28, 28}, {108, 0, 0, 0},
        {108, 100, 108, 100}, {-4, 50, -2, 0}, {0, 50, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(OffsetSliderValue(c.maximum, c.percent), c.position) << c.maximum << " " << c.percent;
        EXPECT_EQ(OffsetPercent(c.position, c.maximum), c.back) << c.maximum << " " << c.percent;
    }
    // 29 / 100 x 100 is 28.999... before truncation.
    EXPECT_EQ(OffsetPercent(29, 100), 28);
}

TEST(CardFitting, AlignmentScalesTruncateAndAreAtLeastOne)
{
    struct Case
    {
        int side, canvas, scale;
    };
    // 900 / 480 is 1.875 and gives 1; 1 / 320 would give 0 and is raised to 1.
    const Case cases[] = {{1000, 480, 2}, {700, 320, 2}, {4000, 480, 8}, {3000, 320, 9},
                          {960, 480, 2},  {900, 480, 1}, {240, 480, 1},  {1, 320, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(AlignmentScale(c.side, c.canvas), c.scale) << c.side << " / " << c.canvas;
    EXPECT_EQ(AlignmentLabel(0), QStringLiteral("0"));
    EXPECT_EQ(AlignmentLabel(5), QStringLiteral("+5"));
    EXPECT_EQ(AlignmentLabel(-5), QStringLiteral("-5"));
}

TEST(CardPrinting, ACustomResolutionIsClampedTo72Through1200)
{
    struct Case
    {
        qint64 resolution, clamped;
    };
    // The last value has its low 32 bits all zero, so narrowing it before the clamp would give 72
    // instead of 1200.
    const Case cases[] = {{0, 72},    {-5, 72},     {71, 72},     {72, 72},
                          {300, 300}, {1200, 1200}, {1201, 1200}, {qint64(1) << 40, 1200}};
    for (const Case &c : cases)
        EXPECT_EQ(ClampPrintResolution(c.resolution), c.clamped) << c.resolution;
}

TEST(CardPrinting, ACardPrintsAtItsPhysicalSize)
{
    struct Case
    {
        QSize card;
        int dpi;
        QSizeF page;
        int resolution;
        QRectF placed;
    };
    // The scale is the printer's resolution over the card's: 1200 / 300 = 4 turns 1800 x 1200 into
    // 7200 x 4800, and the left edge is (10200 - 7200) / 2 = 1500.
    const Case cases[] = {
        // 6 x 4 inches on a letter page at 72 dpi: centred.
        {{432, 288}, 72, {612, 792}, 72, {90, 252, 432, 288}},
        // The same card at 300 dpi, on a 300-dpi page: still 6 x 4 inches.
        {{1800, 1200}, 300, {2550, 3300}, 300, {375, 1050, 1800, 1200}},
        // A 300-dpi card on a 1200-dpi printer.
        {{1800, 1200}, 300, {10200, 13200}, 1200, {1500, 4200, 7200, 4800}},
        // Larger than the page: at the corner.
        {{1800, 1200}, 72, {612, 792}, 72, {0, 0, 1800, 1200}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PhysicalPrintRectangle(c.card, c.dpi, c.page, c.resolution), c.placed) << c.dpi;
}
