/*
 * Derives an offset slider's step and range from the picture-to-canvas ratio, and formats its
 * value with a sign.
 */
#include "SliderScales.h"

#include <algorithm>

SliderScale SliderScaleFor(int pictureSide, int canvasSide)
{
    double scale = static_cast<double>(pictureSide) / std::max(1, canvasSide);
    if (1 > scale)
        scale = 1;
    SliderScale result;
    // A side of 1000 on a canvas of 400 gives scale 2.5: step 2, range -150 to 150.
    result.step = static_cast<int>(scale);
    result.maximum = static_cast<int>(60 * scale);
    result.minimum = static_cast<int>(60 * scale * -1);
    return result;
}

QString OffsetLabelText(int value)
{
    if (value > 0)
        return QStringLiteral("+") + QString::number(value);
    return QString::number(value);
}
