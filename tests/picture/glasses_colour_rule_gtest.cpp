/*
 * Checks the rule that mixes one left and one right pixel for coloured glasses, then the routine
 * that applies it to whole pictures, then the menu captions. The rule is first held against
 * colours worked out by hand, which lets the picture test build its expected pixels from it. The
 * picture tests share a fixture because the error picture drawn on failure is a global: it must be
 * set before a conversion and reset afterwards.
 */
#include "support/PixelFixtures.h"

#include "app/Module1.h"
#include "picture/GlassesCodes.h"
#include "picture/GlassesColourRule.h"

#include <QPainter>
#include <gtest/gtest.h>

using Module1::GlassesConvert;
using Module1::GlassesConvertNonMBS;

namespace {

// The six channel values of the two colours all differ, so each channel of a mixed result shows
// which view it came from.
constexpr QRgb kLeft = 0xFF0AC81Eu;  // (10, 200, 30)
constexpr QRgb kRight = 0xFF6414FAu; // (100, 20, 250)

class GlassesConvertNonMBSTest : public testing::Test
{
protected:
    void SetUp() override { Module1::pConvertError = TestErrorPicture(); }
    void TearDown() override { Module1::ResetGlobals(); }
};

} // namespace

// Code 0 takes red from the left view (10) and green and blue from the right (20, 250); code 2 is
// its mirror. Codes 6 and -1 lie outside the rule and give white.
TEST(GlassesConvertTest, TakesEachChannelFromTheEyeTheGlassesGiveIt)
{
    struct Case
    {
        int code;
        QRgb expected;
    };
    // clang-format off
    const Case cases[] = {
        {0,  qRgb(10, 20, 250)},
        {1,  qRgb(10, 200, 250)},
        {2,  qRgb(100, 200, 30)},
        {3,  qRgb(100, 20, 30)},
        {4,  qRgb(100, 200, 250)},
        {5,  kLeft},
        {6,  qRgb(255, 255, 255)},
        {-1, qRgb(255, 255, 255)},
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(GlassesConvert(kLeft, kRight, c.code), c.expected) << "code " << c.code;
}

TEST(GlassesConvertTest, GrayFillKeepsAlphaAndColourPairsAreOpaque)
{
    const QRgb translucentLeft = qRgba(10, 200, 30, 40);
    const QRgb translucentRight = qRgba(100, 20, 250, 90);
    EXPECT_EQ(GlassesConvert(translucentLeft, translucentRight, kGrayFillCode), translucentLeft);
    for (int code = 0; code <= kLastColourPairCode; ++code)
        EXPECT_EQ(qAlpha(GlassesConvert(translucentLeft, translucentRight, code)), 255) << "code " << code;
}

TEST_F(GlassesConvertNonMBSTest, AppliesTheRuleToEveryPixelInTheLeftViewsSize)
{
    const Picture left = NoisePicture(37, 23, 1);
    const Picture right = NoisePicture(37, 23, 2);
    for (int code : {0, 1, 2, 3, 4, 5, 9, -1}) {
        // The alpha bits are set here because the rule can pass the left pixel's alpha through,
        // while the converted picture is expected to be opaque.
        const Picture expected = PictureOf(37, 23, [&](int x, int y) {
            return GlassesConvert(PixelAt(left, x, y), PixelAt(right, x, y), code) | 0xFF000000u;
        });
        EXPECT_TRUE(SamePixels(GlassesConvertNonMBS(left, right, code), expected)) << "code " << code;
    }
    const Picture one = GlassesConvertNonMBS(SolidPicture(1, 1, kLeft), SolidPicture(1, 1, kRight), 0);
    EXPECT_EQ(one.size(), QSize(1, 1));
    EXPECT_EQ(PixelAt(one, 0, 0), qRgb(10, 20, 250));
}

TEST_F(GlassesConvertNonMBSTest, ReadsRightPixelsOutsideTheRightViewAsWhite)
{
    const Picture left = SolidPicture(6, 5, kLeft);
    const Picture right = SolidPicture(4, 3, kRight);
    const Picture result = GlassesConvertNonMBS(left, right, 0);
    ASSERT_EQ(result.size(), QSize(6, 5));
    // (3, 2) is the last pixel the 4 x 3 right view covers. One step right or down leaves it, so
    // green and blue become 255 while red stays the left view's 10.
    EXPECT_EQ(PixelAt(result, 3, 2), qRgb(10, 20, 250));
    EXPECT_EQ(PixelAt(result, 4, 2), qRgb(10, 255, 255));
    EXPECT_EQ(PixelAt(result, 3, 3), qRgb(10, 255, 255));
    // A larger right view is cut to the left view's size.
    EXPECT_EQ(GlassesConvertNonMBS(right, left, 0).size(), QSize(4, 3));
}

TEST_F(GlassesConvertNonMBSTest, FailureShowsTheErrorPictureOverACopyOfTheLeftView)
{
    // The placeholder's own size, so that drawing it over the view does not scale it.
    const Picture left = SolidPicture(30, 20, kLeft);
    // copy() gives these pixels memory of their own, so a conversion that drew into the left view
    // would show in the last comparison.
    const Picture untouched = left.copy();
    Picture expected = left.copy();
    QPainter(&expected).drawImage(expected.rect(), Module1::pConvertError);

    const Picture withoutRight = GlassesConvertNonMBS(left, Picture(), 0);
    EXPECT_EQ(withoutRight, expected);
    EXPECT_EQ(PixelAt(withoutRight, 5, 10), kLeft); // the see-through row shows the view
    EXPECT_NE(PixelAt(withoutRight, 0, 0), kLeft);
    EXPECT_EQ(left, untouched);

    Picture errorCopy = NewPicture(30, 20);
    QPainter(&errorCopy).drawImage(0, 0, Module1::pConvertError);
    EXPECT_EQ(GlassesConvertNonMBS(Picture(), left, 0), errorCopy);
}

TEST(GlassesCodesTest, MenusOfferTheirRowsInCodeOrder)
{
    const QStringList all = GlassesMenuCaptions(GlassesMenu::AllLayouts);
    ASSERT_EQ(all.size(), 11);
    EXPECT_EQ(all[1], "Yellow / Blue  (Left Eye Yellow)");
    EXPECT_EQ(all[10], "Top and Bottom - Full");
    // The shorter menus are cut from the front of the full list, so a row keeps its index in each
    // of them.
    EXPECT_EQ(GlassesMenuCaptions(GlassesMenu::BatchStereo), all.mid(0, 9));
    EXPECT_EQ(GlassesMenuCaptions(GlassesMenu::ColourPairsOnly), all.mid(0, 5));
    EXPECT_EQ(
        GlassesMenuCaptions(GlassesMenu::SingleImage),
        QStringList({"Red / Blue", "Yellow / Blue", "Blue / Red", "Blue / Yellow", "Green / Magenta", "Gray Fill"}));
}
