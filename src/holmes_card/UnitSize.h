#pragma once

#include <QString>
#include <QStringList>

/// @brief The unit size dialog's arithmetic: a size typed in one unit, at a resolution in dots per inch,
///        in all four units.

/// The unit popup's rows in order.
QStringList UnitNames();

struct UnitSizes
{
    double pixels = 0;
    double inches = 0;
    double centimeters = 0;
    double millimeters = 0;
};

/// `value` typed in unit `row` (0 pixels, 1 inches, 2 centimetres, 3 millimetres) at `dpi`, in every
/// unit. The operations keep one fixed order, so that 139.7 mm at 72 dpi is 395.99999999999994 pixels,
/// as the "Set" button hands it back. A resolution of 0 gives infinities, never a failure.
UnitSizes ConvertUnitSize(double value, int dpi, int row);

/// The largest size in pixels the dialog hands back.
constexpr double kLargestUnitSize = 4000.0;

/// A real number as the dialogs show it: up to 15 significant digits, without a trailing ".0".
QString DoubleText(double value);
