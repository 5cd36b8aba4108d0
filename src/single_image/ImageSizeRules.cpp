/*
 * Turns picture sizes into caption text and judges typed sizes. MemoryCaption joins two estimates,
 * each a byte count that MemoryText puts into a unit and Decimals trims. The proportional side,
 * the key filter and the size check stand apart from that path, and nothing here keeps state.
 */
#include "ImageSizeRules.h"

#include <algorithm>
#include <cmath>

namespace ImageSizeRules {

namespace {

/// A number with at most two decimals and no trailing point: 2.3, 1.92, 883.
QString Decimals(double value)
{
    QString text = QString::number(value, 'f', 2);
    // The two fixed decimals shield the whole part: "10.00" loses its zeros as far as the point,
    // then the point, and stays "10".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

double MemoryBytes(double width, double height)
{
    return std::trunc(width * height * 2.875);
}

QString MemoryText(double bytes)
{
    const double kilobytes = std::max(1.0, bytes / 1000.0);
    // Tested before truncation, so 999,999 bytes read "999 KB" and 1,000,000 read "1 MB".
    if (kilobytes < 1000.0)
        return Decimals(std::trunc(kilobytes)) + QStringLiteral(" KB");
    return Decimals(kilobytes / 1000.0) + QStringLiteral(" MB");
}

QString MemoryCaption(int width, int height, double typedWidth, double typedHeight)
{
    const QString incoming = MemoryText(MemoryBytes(width, height));
    if (typedWidth == width && typedHeight == height)
        return incoming;
    // The typed size is not rounded to whole bytes before it is shown.
    const double typedBytes = typedWidth * typedHeight * 2.875;
    return MemoryText(typedBytes) + QStringLiteral(" (was ") + incoming + QLatin1Char(')');
}

int ProportionalSide(int derived, double typed)
{
    if (typed == 0)
        return 0;
    return derived < 1 ? 1 : derived;
}

bool RefusesKey(double fieldValue, bool addsText)
{
    return addsText && (fieldValue >= 9999 || fieldValue < 0);
}

QString SizeProblem(double width, double height)
{
    if (width < 1 || height < 1)
        return QStringLiteral("Width and Height must both be at least 1.");
    if (width >= 4000 || height >= 4000)
        return QStringLiteral("Width and Height must both be less than 4000.");
    return {};
}

} // namespace ImageSizeRules
