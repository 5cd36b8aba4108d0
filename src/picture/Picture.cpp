#include "Picture.h"

#include "PixelRows.h"
#include "RecycledPictureMemory.h"
#include "app/Exceptions.h"

#include <algorithm>
#include <atomic>

namespace {

/// The test fill of the pictures to overwrite, or kNoTestFill.
constexpr qint64 kNoTestFill = -1;
std::atomic<qint64> testFill{kNoTestFill};

/// A new picture; its pixels are filled with `fill` when one is given, else left as the allocator gives
/// them (untouched, so a large picture costs no memory until its rows are written).
Picture Allocate(int width, int height, QImage::Format format, std::optional<QRgb> fill)
{
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide)
        throw OutOfBoundsException(QStringLiteral("Picture size %1 x %2 is out of range.").arg(width).arg(height));
    Picture picture(width, height, format);
    if (picture.isNull())
        throw OutOfBoundsException(QStringLiteral("Not enough memory for a %1 x %2 picture.").arg(width).arg(height));
    PreferHugePages(picture.constBits(), std::size_t(picture.sizeInBytes()));
    if (!fill)
        return picture;
    // A 24-megapixel fill takes tens of milliseconds on one core.
    uchar *bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    ForEachBand(height, width, [bits, bytesPerLine, width, colour = *fill](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            std::fill_n(Row(bits, bytesPerLine, y), width, colour);
    });
    return picture;
}

} // namespace

Picture NewPicture(int width, int height)
{
    return Allocate(width, height, QImage::Format_RGB32, 0xFFFFFFFFu);
}

Picture NewPictureToOverwrite(int width, int height)
{
    const qint64 fill = testFill.load(std::memory_order_relaxed);
    return Allocate(width, height, QImage::Format_RGB32,
                    fill == kNoTestFill ? std::nullopt : std::optional<QRgb>(QRgb(fill)));
}

void SetFillOfPicturesToOverwrite(std::optional<QRgb> fill)
{
    testFill = fill ? qint64(*fill) : kNoTestFill;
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
