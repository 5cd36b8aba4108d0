#include "ShiftedPicture.h"

#include "PlacedPicture.h"

#include "picture/PixelRows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;

/// Row `to` becomes row `from` moved x columns, white where nothing lands; the rows may be the same.
void MoveRow(QRgb *to, const QRgb *from, int width, int x)
{
    const int kept = width - std::abs(x);
    std::memmove(to + std::max(0, x), from + std::max(0, -x), static_cast<size_t>(kept) * sizeof(QRgb));
    if (x > 0)
        std::fill(to, to + x, kWhite);
    else if (x < 0)
        std::fill(to + kept, to + width, kWhite);
}

} // namespace

Picture ShiftedPicture(Picture picture, int x, int y)
{
    RequirePicture(picture, "The picture to shift");
    const int width = picture.width();
    const int height = picture.height();
    if (x == 0 && y == 0)
        return picture;
    if (!picture.isDetached() || picture.format() != QImage::Format_RGB32)
        return PlacedPicture(picture, width, height, x, y);
    if (std::abs(static_cast<long long>(x)) >= width || std::abs(static_cast<long long>(y)) >= height) {
        picture.fill(kWhite);
        return picture;
    }

    uchar *bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    if (y == 0) {
        ForEachRowBand(height, width, [&](int begin, int end) {
            for (int row = begin; row < end; ++row)
                MoveRow(Row(bits, bytesPerLine, row), Row(bits, bytesPerLine, row), width, x);
        });
        return picture;
    }
    // Rows move to other rows, so they go one by one in the order that never overwrites a row still to
    // be read: from the bottom when moving down, from the top when moving up.
    if (y > 0) {
        for (int row = height - 1; row >= y; --row)
            MoveRow(Row(bits, bytesPerLine, row), Row(bits, bytesPerLine, row - y), width, x);
        for (int row = 0; row < y; ++row)
            std::fill(Row(bits, bytesPerLine, row), Row(bits, bytesPerLine, row) + width, kWhite);
    } else {
        for (int row = 0; row < height + y; ++row)
            MoveRow(Row(bits, bytesPerLine, row), Row(bits, bytesPerLine, row - y), width, x);
        for (int row = height + y; row < height; ++row)
            std::fill(Row(bits, bytesPerLine, row), Row(bits, bytesPerLine, row) + width, kWhite);
    }
    return picture;
}
