/*
 * Draws the shared error placeholder into a fresh picture, either at its own size or stretched
 * over a copy of the caller's picture; both paths fetch it through one check first, so a missing
 * placeholder throws before a result is made.
 */
#include "ConvertErrorDrawing.h"

#include "AlphaConversions.h"
#include "ShippedPictures.h"
#include "app/Module1.h"

#include <QPainter>

namespace {

const Picture &Placeholder()
{
    const Picture &placeholder = Module1::ConvertErrorPicture();
    RequirePicture(placeholder, "pConvertError");
    return placeholder;
}

} // namespace

Picture ConvertErrorCopy()
{
    const Picture &placeholder = Placeholder();
    Picture result = NewPicture(placeholder.width(), placeholder.height());
    QPainter painter(&result);
    painter.drawImage(0, 0, placeholder);
    return result;
}

Picture ConvertErrorOver(const Picture &picture)
{
    const Picture &placeholder = Placeholder();
    Picture result = Module1::ConvertPictureTo32Bit(picture);
    // The conversion returns nil for a nil picture, so this check must come before the painter
    // opens on it.
    RequirePicture(result, "Picture");
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(result.rect(), placeholder);
    return result;
}
