#include "Picture.h"

#include "PixelRows.h"
#include "app/Exceptions.h"

#include <algorithm>

namespace {

Picture Allocate(int width, int height, QImage::Format format, QRgb fill)
{
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide)
        throw OutOfBoundsException(QStringLiteral("Picture size %1 x %2 is out of range.").arg(width).arg(height));
    Picture picture(width, height, format);
    if (picture.isNull())
        throw OutOfBoundsException(QStringLiteral("Not enough memory for a %1 x %2 picture.").arg(width).arg(height));
    // A 24-megapixel fill takes tens of milliseconds on one core; every operation starts with one.
    uchar *bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    ForEachBand(height, width, [bits, bytesPerLine, width, fill](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            std::fill_n(Row(bits, bytesPerLine, y), width, fill);
    });
    return picture;
}

} // namespace

Picture NewPicture(int width, int height)
{
    return Allocate(width, height, QImage::Format_RGB32, 0xFFFFFFFFu);
}

Picture NewAlphaPicture(int width, int height)
{
    return Allocate(width, height, QImage::Format_ARGB32, 0x00000000u);
}

void RequirePicture(const Picture &picture, const char *what)
{
    if (picture.isNull())
        throw NilObjectException(QStringLiteral("%1 is nil.").arg(QLatin1String(what)));
}
