#pragma once

#include <QString>

/// @brief The steps and range of an offset slider for one direction of the left picture.
struct SliderScale
{
    int step = 1; ///< line and page step
    int minimum = -60;
    int maximum = 60;
};

/// The scale is how many picture pixels one pixel of the result area stands for (at least 1): a step is
/// about one pixel of the result area and the range covers 60 of them either way. Each value is
/// truncated on its own, so the minimum is always the negative of the maximum.
/// @note A canvas side below 1 counts as 1, so no division by zero can happen.
SliderScale SliderScaleFor(int pictureSide, int canvasSide);

/// The text of an offset's value label: "0", "+12", "-7".
QString OffsetLabelText(int value);
