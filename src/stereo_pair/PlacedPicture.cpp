#include "PlacedPicture.h"

#include "picture/AlphaConversions.h"
#include "picture/PixelRows.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;

} // namespace

Picture PlacedPicture(const Picture &source, int width, int height, int x, int y)
{
    RequirePicture(source, "The picture to place");
    // Every pixel is written below, from the source or white, so the frame is not filled first.
    Picture result = NewPictureToOverwrite(width, height);
    // Plain opaque rows: alpha is laid over white, as drawing the source onto a new picture would.
    const Picture rows = Module1::ConvertPictureTo32Bit(AsRgb32(source));

    // The overlap of the frame and the placed source, in frame coordinates; 64-bit so that no offset
    // can overflow. An empty overlap has left == right and top == bottom.
    const long long left = std::clamp<long long>(x, 0, width);
    const long long right = std::clamp<long long>(static_cast<long long>(x) + rows.width(), left, width);
    const long long top = std::clamp<long long>(y, 0, height);
    const long long bottom = std::clamp<long long>(static_cast<long long>(y) + rows.height(), top, height);

    const int firstColumn = static_cast<int>(left);
    const int endColumn = static_cast<int>(right);
    const int sourceColumn = static_cast<int>(left - x);
    const size_t bytes = static_cast<size_t>(endColumn - firstColumn) * sizeof(QRgb);
    uchar *bits = result.bits();
    const qsizetype bytesPerLine = result.bytesPerLine();
    ForEachBand(height, width, [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            QRgb *target = Row(bits, bytesPerLine, row);
            if (row < top || row >= bottom || firstColumn == endColumn) {
                std::fill_n(target, width, kWhite);
                continue;
            }
            std::fill_n(target, firstColumn, kWhite);
            std::memcpy(target + firstColumn,
                        ConstRow(rows, static_cast<int>(row - static_cast<long long>(y))) + sourceColumn, bytes);
            std::fill(target + endColumn, target + width, kWhite);
        }
    });
    return result;
}
