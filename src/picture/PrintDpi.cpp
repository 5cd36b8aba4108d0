#include "PrintDpi.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace modPrint96 {

namespace {

// Truncation toward zero, kept inside int so that an absurd resolution gives an absurd size, not
// undefined behaviour.
int Truncate(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(
        std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace

QSize ConvertedSize(QSize size, double dpi)
{
    const double factor = dpi / 72;
    return {Truncate(size.width() * factor), Truncate(size.height() * factor)};
}

Picture ConvertToDPI(const Picture &pic, double dpi)
{
    RequirePicture(pic, "The picture to convert");
    const QSize size = ConvertedSize(pic.size(), dpi);
    Picture result = NewPicture(size.width(), size.height());
    QPainter painter(&result);
    painter.drawImage(QRect(QPoint(0, 0), size), pic);
    return result;
}

} // namespace modPrint96
