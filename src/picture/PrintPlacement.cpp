/*
 * Works out where a picture is drawn on a page, by one of two rules. Fitting scales in repeated
 * steps until the page bounds are met and ignores the resolution. Actual size scales once, by
 * resolution over 72, and may run past the page.
 */
#include "PrintPlacement.h"

#include "PrintDpi.h"
#include "app/Exceptions.h"

#include <cmath>

namespace {

QRectF FittedRectangle(QSize picture, QSizeF page)
{
    const double pageWidth = page.width();
    const double pageHeight = page.height();
    // No step fits a page without room, and a picture never shrinks to fit one: refuse instead of
    // stepping forever.
    if (!(pageWidth > 0 && pageHeight > 0) || !std::isfinite(pageWidth) || !std::isfinite(pageHeight))
        throw OutOfBoundsException(
            QStringLiteral("The page has no room to print on (%1 x %2).").arg(pageWidth).arg(pageHeight));
    double width = picture.width();
    double height = picture.height();
    if (width <= pageWidth && height <= pageHeight) {
        // The loop ends one step too far, which the divisions after it undo: 100 x 50 on a 105 x
        // 200 page grows to widths 102, 104.04 and 106.12, then returns to 104.04.
        while (width <= pageWidth && height <= pageHeight) {
            width *= 1.02;
            height *= 1.02;
        }
        width /= 1.02;
        height /= 1.02;
    } else {
        while (width > pageWidth || height > pageHeight) {
            width *= 0.98;
            height *= 0.98;
        }
    }
    return {(pageWidth - width) / 2, (pageHeight - height) / 2, width, height};
}

QRectF ActualSizeRectangle(QSize picture, QSizeF page, int resolution)
{
    // At 144 dots per inch, 100 x 50 becomes 200 x 100. On a 1000 x 80 page that is too tall, so
    // it goes to the corner although its width has room.
    const QSize size = resolution != 72 ? modPrint96::ConvertedSize(picture, resolution) : picture;
    // Centred only when smaller than the page on both sides.
    if (size.width() < page.width() && size.height() < page.height())
        return {(page.width() - size.width()) / 2, (page.height() - size.height()) / 2, double(size.width()),
                double(size.height())};
    return {0, 0, double(size.width()), double(size.height())};
}

} // namespace

QRectF PrintRectangle(QSize picture, QSizeF page, int resolution, bool fitToPage)
{
    return fitToPage ? FittedRectangle(picture, page) : ActualSizeRectangle(picture, page, resolution);
}
