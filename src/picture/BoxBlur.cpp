#include "PictureKit.h"
#include "PixelRows.h"
#include "app/Exceptions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace {

/// One channel of the picture, row after row. Every pass writes every value before it is read, so the
/// planes start uninitialised.
struct Plane
{
    explicit Plane(qsizetype size) : values(new uint8_t[size]) {}
    uint8_t *data() { return values.get(); }
    const uint8_t *data() const { return values.get(); }
    std::unique_ptr<uint8_t[]> values;
};

/// Division of a window sum by the window length n, rounded, in 32-bit fixed point: a sum is at most
/// 255 n and n at most 65535, so sum x multiplier + 2^23 stays below 2^32.
struct WindowMean
{
    explicit WindowMean(int n) : multiplier(uint32_t(((uint64_t(1) << 24) + uint64_t(n) / 2) / uint64_t(n))) {}
    uint8_t operator()(uint32_t sum) const { return uint8_t((sum * multiplier + (1u << 23)) >> 24); }
    uint32_t multiplier;
};

/// Sum of the window [-r, r] around index 0 of a line of `length` values read by `at`, edges repeated.
template <typename At> int32_t FirstWindowSum(int r, int length, At at)
{
    const int inside = std::min(r, length - 1);
    int32_t sum = (r + 1) * int32_t(at(0));
    for (int i = 1; i <= inside; ++i)
        sum += at(i);
    return sum + (r - inside) * int32_t(at(length - 1));
}

/// One box pass along a line of `length` values, edges repeated outwards.
void BoxLine(const uint8_t *in, uint8_t *out, int length, int r, const WindowMean &mean)
{
    int32_t sum = FirstWindowSum(r, length, [in](int i) { return in[i]; });
    const int last = length - 1;
    for (int x = 0; x < length; ++x) {
        out[x] = mean(uint32_t(sum));
        sum += int32_t(in[std::min(x + r + 1, last)]) - int32_t(in[std::max(x - r, 0)]);
    }
}

/// One box pass down the columns firstColumn..endColumn-1 of a plane. The window slides row by row,
/// so the plane is read along its rows.
void BoxColumns(const Plane &in, Plane &out, int width, int height, int firstColumn, int endColumn, int r,
                const WindowMean &mean)
{
    const int columns = endColumn - firstColumn;
    const auto rowAt = [&](const Plane &plane, int y) { return plane.data() + qsizetype(y) * width + firstColumn; };
    std::vector<int32_t> sums(columns);
    for (int x = 0; x < columns; ++x)
        sums[x] = FirstWindowSum(r, height, [&](int y) { return rowAt(in, y)[x]; });
    // Local copies and restrict pointers: the byte stores could otherwise alias the sums and the
    // multiplier, which keeps the compiler from vectorising this loop along the row.
    const uint32_t multiplier = mean.multiplier;
    int32_t *__restrict sum = sums.data();
    const int last = height - 1;
    for (int y = 0; y < height; ++y) {
        uint8_t *__restrict to = out.data() + qsizetype(y) * width + firstColumn;
        const uint8_t *__restrict entering = rowAt(in, std::min(y + r + 1, last));
        const uint8_t *__restrict leaving = rowAt(in, std::max(y - r, 0));
        for (int x = 0; x < columns; ++x) {
            to[x] = uint8_t((uint32_t(sum[x]) * multiplier + (1u << 23)) >> 24);
            sum[x] += int32_t(entering[x]) - int32_t(leaving[x]);
        }
    }
}

/// Three box passes of radius r across, then three down.
Picture Blur(const Picture &source, int r)
{
    const int width = source.width();
    const int height = source.height();
    const WindowMean mean(2 * r + 1);
    const qsizetype area = qsizetype(width) * height;
    std::array<Plane, 3> planes{Plane(area), Plane(area), Plane(area)};
    std::array<Plane, 3> spare{Plane(area), Plane(area), Plane(area)};

    // Across: split the pixels into planes and blur each row of each plane where it lies.
    ForEachBand(height, width, [&](int firstRow, int endRow) {
        std::vector<uint8_t> line(width), other(width);
        for (int y = firstRow; y < endRow; ++y) {
            const QRgb *in = ConstRow(source, y);
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c;
                for (int x = 0; x < width; ++x)
                    line[x] = uint8_t(in[x] >> shift);
                uint8_t *row = planes[c].data() + qsizetype(y) * width;
                BoxLine(line.data(), other.data(), width, r, mean);
                BoxLine(other.data(), line.data(), width, r, mean);
                BoxLine(line.data(), row, width, r, mean);
            }
        }
    });

    // Down: bands of columns, each pass from one plane into its spare and back.
    ForEachBand(width, height, [&](int firstColumn, int endColumn) {
        for (int c = 0; c < 3; ++c) {
            BoxColumns(planes[c], spare[c], width, height, firstColumn, endColumn, r, mean);
            BoxColumns(spare[c], planes[c], width, height, firstColumn, endColumn, r, mean);
            BoxColumns(planes[c], spare[c], width, height, firstColumn, endColumn, r, mean);
        }
    });

    Picture result = NewPictureToOverwrite(width, height);
    uchar *bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    ForEachBand(height, width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const qsizetype start = qsizetype(y) * width;
            const uint8_t *red = spare[0].data() + start;
            const uint8_t *green = spare[1].data() + start;
            const uint8_t *blue = spare[2].data() + start;
            QRgb *out = Row(bits, stride, y);
            for (int x = 0; x < width; ++x)
                out[x] = 0xFF000000u | QRgb(red[x]) << 16 | QRgb(green[x]) << 8 | QRgb(blue[x]);
        }
    });
    return result;
}

} // namespace

Picture BlurMBS(const Picture &picture, double radius)
{
    if (KitCallFails(kKitBlur) || picture.isNull() || !(radius >= 0.0))
        return {};
    const Picture source = AsRgb32(picture);
    // A window wider than any picture side blurs no further, and this bound keeps the sums in range.
    const int r = int(std::min(std::floor(radius + 0.5), double(kMaxPictureSide)));
    try {
        if (r == 0)
            return MergeChannels({source, kRedShift}, {source, kGreenShift}, {source, kBlueShift}, source.width(),
                                 source.height());
        return Blur(source, r);
    } catch (const std::bad_alloc &) {
        return {};
    } catch (const OutOfBoundsException &) {
        return {};
    }
}
