/*
 * Converts one typed size into four units and writes real numbers as text.
 */
#include "UnitSize.h"

QStringList UnitNames()
{
    return {QStringLiteral("Pixels"), QStringLiteral("Inches"), QStringLiteral("Centimeters"),
            QStringLiteral("Millimeters")};
}

UnitSizes ConvertUnitSize(double value, int dpi, int row)
{
    const double d = dpi;
    UnitSizes sizes;
    switch (row) {
    case 1:
        // For example, 5.5 inches at 72 dpi give 396 pixels and 13.97 cm.
        sizes.pixels = d * value;
        sizes.inches = value;
        sizes.centimeters = value * 2.54;
        break;
    case 2:
        sizes.pixels = (value / 2.54) * d;
        sizes.inches = value / 2.54;
        sizes.centimeters = value;
        break;
    case 3:
        sizes.pixels = ((value / 10) / 2.54) * d;
        sizes.inches = (value / 10) / 2.54;
        sizes.centimeters = value / 10;
        break;
    // Row 0 and unknown rows both count as pixels.
    default:
        sizes.pixels = value;
        sizes.inches = value / d;
        sizes.centimeters = (value / d) * 2.54;
        break;
    }
    sizes.millimeters = 10 * sizes.centimeters;
    return sizes;
}

QString DoubleText(double value)
{
    // Fifteen digits hide rounding noise: 395.99999999999994 is shown as "396".
    return QString::number(value, 'g', 15);
}
