#include "Rotate90CW.h"

#include "PictureFormats.h"
#include "PixelRows.h"
#include "ShippedPictures.h"
#include "app/Module1.h"

#include <algorithm>
#include <exception>

namespace Module1 {

namespace {

/// Square tiles keep the reads of a source column and the writes of a result row in the cache.
constexpr int kTile = 32;

} // namespace

Picture Rotate90CW(const Picture &picture)
{
    try {
        RequirePicture(picture, "Picture");
        const Picture source = picture.format() == QImage::Format_RGB32 ? picture : ConvertPictureTo32Bit(picture);
        const int width = source.width();
        const int height = source.height();
        Picture result = NewPicture(height, width);
        uchar *bits = result.bits();
        const qsizetype stride = result.bytesPerLine();
        // Bands of result rows are bands of source columns.
        ForEachBand(width, height, [&](int firstRow, int endRow) {
            for (int rowTile = firstRow; rowTile < endRow; rowTile += kTile) {
                const int rowEnd = std::min(rowTile + kTile, endRow);
                for (int columnTile = 0; columnTile < height; columnTile += kTile) {
                    const int columnEnd = std::min(columnTile + kTile, height);
                    for (int x = columnTile; x < columnEnd; ++x) {
                        const QRgb *from = ConstRow(source, height - 1 - x);
                        for (int y = rowTile; y < rowEnd; ++y)
                            Row(bits, stride, y)[x] = from[y];
                    }
                }
            }
        });
        return result;
    } catch (const std::exception &) {
        return ConvertErrorPicture();
    }
}

} // namespace Module1
