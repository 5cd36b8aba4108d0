/*
 * Checks the slider's step and range, both derived from how many picture pixels fall on one canvas
 * pixel, and the signed text of its value label.
 */
#include "stereo_pair/SliderScales.h"

#include <gtest/gtest.h>

namespace {

struct ScaleCase
{
    int pictureSide, canvasSide;
    int step, maximum;
};

TEST(SliderScales, StepsAndRangeFollowTheLeftPictureAgainstTheResultArea)
{
    // clang-format off
    const ScaleCase cases[] = {
        {1000, 440,   2, 136},
        { 750, 330,   2, 136},
        {1920, 440,   4, 261},
        {1080, 330,   3, 196},
        {4400, 440,  10, 600},
        {3300, 330,  10, 600},
        { 300, 440,   1,  60},   // never below one pixel of the picture per step
        {1000, 600,   1, 100},   // the result area enlarged
        { 750, 448,   1, 100},
    };
    // clang-format on
    for (const ScaleCase &c : cases) {
        // The expected values agree with the ratio as step and 60 times the ratio as maximum,
        // fractions dropped: 1000 / 440 = 2.27 gives 2 and 136. Below a ratio of 1 they stay at 1
        // and 60.
        const SliderScale s = SliderScaleFor(c.pictureSide, c.canvasSide);
        SCOPED_TRACE(testing::Message() << c.pictureSide << " on " << c.canvasSide);
        EXPECT_EQ(s.step, c.step);
        EXPECT_EQ(s.maximum, c.maximum);
        EXPECT_EQ(s.minimum, -c.maximum);
    }
}

TEST(SliderScales, ValueLabelsCarryTheirSign)
{
    EXPECT_EQ(OffsetLabelText(0), QStringLiteral("0"));
    EXPECT_EQ(OffsetLabelText(12), QStringLiteral("+12"));
    EXPECT_EQ(OffsetLabelText(-7), QStringLiteral("-7"));
}

} // namespace
