#include "Rotate90CW.h"

#include "AlphaConversions.h"
#include "PixelRows.h"
#include "ShippedPictures.h"
#include "app/Module1.h"

#include <algorithm>
#include <exception>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Module1 {

namespace {

/// Tiles of 256 result rows by 16 result columns: each step down a tile writes whole cache lines of
/// four result rows, and reads 16 source rows along their length, which the processor streams.
constexpr int kTileRows = 256;
constexpr int kTileColumns = 16;

/// @brief The result rows of a quarter turn: result pixel (x, y) is source pixel (y, height - 1 - x).
struct QuarterTurn
{
    const uchar *sourceBits;
    qsizetype sourceStride;
    int sourceHeight;
    uchar *bits;
    qsizetype stride;

    QRgb *ResultRow(int y) const { return Row(bits, stride, y); }
    /// The source row that result column x comes from.
    const QRgb *SourceRow(int x) const
    {
        return reinterpret_cast<const QRgb *>(sourceBits + qsizetype(sourceHeight - 1 - x) * sourceStride);
    }

    void Pixel(int x, int y) const { ResultRow(y)[x] = SourceRow(x)[y]; }

    /// The 4 x 4 block of result pixels from (x, y): four source rows, read four pixels at a time, come
    /// out as four result rows.
    void Block(int x, int y) const
    {
#ifdef __SSE2__
        const auto load = [&](int column) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i *>(SourceRow(column) + y));
        };
        const __m128i r0 = load(x), r1 = load(x + 1), r2 = load(x + 2), r3 = load(x + 3);
        const __m128i low01 = _mm_unpacklo_epi32(r0, r1);
        const __m128i low23 = _mm_unpacklo_epi32(r2, r3);
        const __m128i high01 = _mm_unpackhi_epi32(r0, r1);
        const __m128i high23 = _mm_unpackhi_epi32(r2, r3);
        const auto store = [&](int row, __m128i pixels) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(ResultRow(row) + x), pixels);
        };
        store(y, _mm_unpacklo_epi64(low01, low23));
        store(y + 1, _mm_unpackhi_epi64(low01, low23));
        store(y + 2, _mm_unpacklo_epi64(high01, high23));
        store(y + 3, _mm_unpackhi_epi64(high01, high23));
#else
        for (int row = y; row < y + 4; ++row)
            for (int column = x; column < x + 4; ++column)
                Pixel(column, row);
#endif
    }

    /// Asks for the source pixels of a tile before they are read, and for the result lines before they
    /// are written: the rows of a tile lie a whole row apart on both sides, strides the processor does
    /// not foresee, and a store that waits for its line stalls the loop as a load does.
    void Prefetch(int firstColumn, int endColumn, int firstRow, int endRow) const
    {
#ifdef __SSE2__
        for (int x = firstColumn; x < endColumn; ++x)
            for (int y = firstRow; y < endRow; y += 16)
                _mm_prefetch(reinterpret_cast<const char *>(SourceRow(x) + y), _MM_HINT_T0);
        for (int y = firstRow; y < endRow; ++y) {
            _mm_prefetch(reinterpret_cast<const char *>(ResultRow(y) + firstColumn), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char *>(ResultRow(y) + endColumn - 1), _MM_HINT_T0);
        }
#endif
    }

    /// The tile of result columns firstColumn..endColumn-1 and rows firstRow..endRow-1.
    void Tile(int firstColumn, int endColumn, int firstRow, int endRow) const
    {
        int y = firstRow;
        for (; y + 4 <= endRow; y += 4) {
            int x = firstColumn;
            for (; x + 4 <= endColumn; x += 4)
                Block(x, y);
            for (; x < endColumn; ++x)
                for (int row = y; row < y + 4; ++row)
                    Pixel(x, row);
        }
        for (; y < endRow; ++y)
            for (int x = firstColumn; x < endColumn; ++x)
                Pixel(x, y);
    }
};

} // namespace

Picture Rotate90CW(const Picture &picture)
{
    try {
        RequirePicture(picture, "Picture");
        const Picture source = picture.format() == QImage::Format_RGB32 ? picture : ConvertPictureTo32Bit(picture);
        const int width = source.width();
        const int height = source.height();
        // Every pixel is written: the tiles cover the result.
        Picture result = NewPictureToOverwrite(height, width);
        const QuarterTurn turn{source.constBits(), source.bytesPerLine(), height, result.bits(), result.bytesPerLine()};
        // Bands of result rows are bands of source columns.
        ForEachBand(width, height, [&](int firstRow, int endRow) {
            for (int rowTile = firstRow; rowTile < endRow; rowTile += kTileRows) {
                const int rowEnd = std::min(rowTile + kTileRows, endRow);
                for (int columnTile = 0; columnTile < height; columnTile += kTileColumns) {
                    const int next = columnTile + kTileColumns;
                    if (next < height)
                        turn.Prefetch(next, std::min(next + kTileColumns, height), rowTile, rowEnd);
                    turn.Tile(columnTile, std::min(next, height), rowTile, rowEnd);
                }
            }
        });
        return result;
    } catch (const std::exception &) {
        return ConvertErrorPicture();
    }
}

} // namespace Module1
