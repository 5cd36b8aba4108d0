#include "PlacedPicture.h"

#include "picture/PixelRows.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

/// The source as plain opaque rows: alpha is laid over white, as drawing it onto a new picture would.
Picture OpaqueRows(const Picture &source)
{
    Picture rows = AsRgb32(source);
    if (rows.format() == QImage::Format_RGB32)
        return rows;
    Picture opaque = NewPicture(rows.width(), rows.height());
    QPainter painter(&opaque);
    painter.drawImage(0, 0, rows);
    return opaque;
}

} // namespace

Picture PlacedPicture(const Picture &source, int width, int height, int x, int y)
{
    RequirePicture(source, "The picture to place");
    Picture result = NewPicture(width, height);
    const Picture rows = OpaqueRows(source);

    // The overlap of the frame and the placed source, in frame coordinates; 64-bit so that no offset
    // can overflow.
    const long long left = std::max<long long>(0, x);
    const long long right = std::min<long long>(width, static_cast<long long>(x) + rows.width());
    const long long top = std::max<long long>(0, y);
    const long long bottom = std::min<long long>(height, static_cast<long long>(y) + rows.height());
    if (left >= right || top >= bottom)
        return result;

    const int firstColumn = static_cast<int>(left);
    const int sourceColumn = static_cast<int>(left - x);
    const size_t bytes = static_cast<size_t>(right - left) * sizeof(QRgb);
    const int firstRow = static_cast<int>(top);
    const int sourceRowOffset = static_cast<int>(top - y);
    uchar *bits = result.bits();
    const qsizetype bytesPerLine = result.bytesPerLine();
    ForEachBand(static_cast<int>(bottom - top), width, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            QRgb *target = Row(bits, bytesPerLine, firstRow + i) + firstColumn;
            const QRgb *from = ConstRow(rows, sourceRowOffset + i) + sourceColumn;
            std::memcpy(target, from, bytes);
        }
    });
    return result;
}
