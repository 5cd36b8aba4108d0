/*
 * Checks that the factory functions for labels, check boxes and sliders apply what they are given
 * and fill in the rest. Each test creates controls on a local parent widget, which deletes its
 * children when the test ends, and reads the properties back without showing anything.
 */
#include "app_ui/LayoutControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QWidget>

#include <gtest/gtest.h>

using namespace LayoutControls;

TEST(LayoutControls, aLabelIsCentredVerticallyAndDrawnAtItsSize)
{
    QWidget parent;
    // Taken from the parent, since a label made without a font size is expected to keep the size
    // it inherits.
    const int defaultSize = parent.font().pixelSize();
    QLabel *plain = MakeLabel(&parent, QStringLiteral("Depth:"), QRect(5, 6, 49, 20), Qt::AlignLeft);
    EXPECT_EQ(plain->parentWidget(), &parent);
    EXPECT_EQ(plain->text(), QStringLiteral("Depth:"));
    EXPECT_EQ(plain->geometry(), QRect(5, 6, 49, 20));
    // The caller passes only the horizontal alignment; the vertical centring is added to it.
    EXPECT_EQ(plain->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(plain->font().pixelSize(), defaultSize);

    QLabel *title = MakeLabel(&parent, QStringLiteral("Picture"), QRect(20, 310, 320, 20), Qt::AlignHCenter, 12);
    EXPECT_EQ(title->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(title->font().pixelSize(), 12);
}

TEST(LayoutControls, aCheckBoxStartsAsTold)
{
    QWidget parent;
    // Both states are tried, because false alone would also match a new QCheckBox that was never
    // set.
    for (const bool checked : {false, true}) {
        QCheckBox *box = MakeCheckBox(&parent, QStringLiteral("Invert"), QRect(1, 2, 127, 20), checked);
        EXPECT_EQ(box->text(), QStringLiteral("Invert"));
        EXPECT_EQ(box->geometry(), QRect(1, 2, 127, 20));
        EXPECT_EQ(box->isChecked(), checked);
    }
}

TEST(LayoutControls, aSliderStepsByOneAndByItsPage)
{
    struct Case
    {
        // Pairs each orientation and range with its own tracking flag, so that a mixed-up argument
        // shows.
        Qt::Orientation orientation;
        int minimum, maximum, value, pageStep;
        bool tracking;
    };
    // clang-format off
    const Case cases[] = {
        {Qt::Horizontal,  1, 100,   1, 20, false},
        {Qt::Vertical, -400, 400,   0, 20, true},
        {Qt::Horizontal,  0, 255, 300, 10, true}, // a value beyond the range stops at its end
    };
    // clang-format on
    QWidget parent;
    for (const Case &c : cases) {
        QSlider *slider = MakeSlider(&parent, c.orientation, QRect(3, 4, 24, 200), c.minimum, c.maximum, c.value,
                                     c.pageStep, c.tracking);
        EXPECT_EQ(slider->orientation(), c.orientation);
        EXPECT_EQ(slider->geometry(), QRect(3, 4, 24, 200));
        EXPECT_EQ(slider->minimum(), c.minimum);
        EXPECT_EQ(slider->maximum(), c.maximum);
        // In the last row this gives min(300, 255) = 255. The range has to be set before the
        // value: against QSlider's initial range of 0 to 99, the 300 would be cut to 99 and stay
        // there.
        EXPECT_EQ(slider->value(), std::min(c.value, c.maximum));
        EXPECT_EQ(slider->singleStep(), 1);
        EXPECT_EQ(slider->pageStep(), c.pageStep);
        EXPECT_EQ(slider->hasTracking(), c.tracking);
        EXPECT_EQ(slider->tickPosition(), QSlider::NoTicks);
    }
    // Leaving out the last argument means the slider tracks, reporting its value while it is
    // dragged.
    EXPECT_TRUE(MakeSlider(&parent, Qt::Horizontal, QRect(), 0, 1, 0, 1)->hasTracking());
}
