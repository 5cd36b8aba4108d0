/*
 * Checks the plain functions behind the resize dialog, which work on numbers and strings, so no
 * window is opened. Most cases sit in tables or pairs on either side of a limit: kilobytes turning
 * into megabytes, a side falling below 1, a number leaving the range that may be typed. The
 * message and caption texts are compared whole, so a change of wording fails here as well.
 */
#include "single_image/ImageSizeRules.h"

#include <gtest/gtest.h>

using namespace ImageSizeRules;

TEST(SizeImageMemory, IncomingEstimateInKilobytesOrMegabytes)
{
    struct Case
    {
        int width;
        int height;
        const char *caption;
    };
    // clang-format off
    const Case cases[] = {
        {640, 480, "883 KB"},
        {10, 10, "1 KB"},
        {1000, 800, "2.3 MB"},
        {1000, 667, "1.92 MB"},
        {400, 400, "460 KB"},
        {600, 580, "1 MB"},     // 1000.5 KB: megabytes, no trailing point
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(MemoryCaption(c.width, c.height, c.width, c.height), QString::fromLatin1(c.caption))
            << c.width << "x" << c.height;
}

TEST(SizeImageMemory, ATypedSizeShowsWhatTheIncomingOneWas)
{
    EXPECT_EQ(MemoryCaption(1000, 800, 400, 320), QStringLiteral("368 KB (was 2.3 MB)"));
    // One column less is a change although both sizes round to 1.92 MB, so the comparison is of
    // sides, not of captions.
    EXPECT_EQ(MemoryCaption(1000, 667, 999, 667), QStringLiteral("1.92 MB (was 1.92 MB)"));
    EXPECT_EQ(MemoryCaption(640, 480, 0, 0), QStringLiteral("1 KB (was 883 KB)"));
    EXPECT_EQ(MemoryCaption(640, 480, -5, 480), QStringLiteral("1 KB (was 883 KB)"));
}

TEST(SizeImageProportions, TheDerivedSideIsAtLeastOneUnlessTheTypedOneReadsZero)
{
    EXPECT_EQ(ProportionalSide(333, 500), 333);
    EXPECT_EQ(ProportionalSide(0, 1), 1);
    // The first argument is the derived side, the second the typed one; a negative typed side
    // still yields 1.
    EXPECT_EQ(ProportionalSide(-3, -2), 1);
    EXPECT_EQ(ProportionalSide(0, 0), 0);
}

TEST(SizeImageKeys, KeysThatAddTextAreRefusedOutsideTheRangeEditingKeysNever)
{
    struct Case
    {
        double value;
        bool addsText;
        bool refused;
    };
    // clang-format off
    const Case cases[] = {
        {9998, true, false},    // one more digit still goes in
        {9999, true, true},
        {10000, true, true},
        {-1, true, true},
        {0, true, false},
        {10000, false, false},  // Backspace can still correct it
        {-1, false, false},
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(RefusesKey(c.value, c.addsText), c.refused) << c.value << " " << c.addsText;
}

TEST(SizeImageCheck, BothSidesFromOneTo3999)
{
    const QString tooSmall = QStringLiteral("Width and Height must both be at least 1.");
    const QString tooLarge = QStringLiteral("Width and Height must both be less than 4000.");
    EXPECT_EQ(SizeProblem(3999, 3999), QString());
    EXPECT_EQ(SizeProblem(1, 1), QString());
    EXPECT_EQ(SizeProblem(4000, 10), tooLarge);
    EXPECT_EQ(SizeProblem(10, 4000), tooLarge);
    EXPECT_EQ(SizeProblem(0.5, 10), tooSmall);
    EXPECT_EQ(SizeProblem(10, 0), tooSmall);
    EXPECT_EQ(SizeProblem(0, 5000), tooSmall) << "the lower test comes first";
}
