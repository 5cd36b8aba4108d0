#include "ChannelMerge.h"

#include "PixelRows.h"

#include <algorithm>

namespace {

struct RowSource
{
    const QRgb *row = nullptr;
    int covered = 0; // pixels of this row inside the source
    int shift = 0;
};

RowSource SourceRow(const ChannelSource &source, int y, int width)
{
    if (y >= source.picture.height())
        return {nullptr, 0, source.shift};
    return {ConstRow(source.picture, y), std::min(width, source.picture.width()), source.shift};
}

inline QRgb ChannelAt(const RowSource &source, int x)
{
    return x < source.covered ? (source.row[x] >> source.shift) & 0xFFu : 0xFFu;
}

void MergeRow(QRgb *out, int width, const RowSource &red, const RowSource &green, const RowSource &blue)
{
    const int inside = std::min({red.covered, green.covered, blue.covered});
    const QRgb *r = red.row;
    const QRgb *g = green.row;
    const QRgb *b = blue.row;
    if (red.shift == kRedShift && green.shift == kGreenShift && blue.shift == kBlueShift) {
        // Every channel stays in its own place: a masked copy, which the compiler vectorises.
        for (int x = 0; x < inside; ++x)
            out[x] = 0xFF000000u | (r[x] & 0x00FF0000u) | (g[x] & 0x0000FF00u) | (b[x] & 0x000000FFu);
    } else {
        const int rs = red.shift, gs = green.shift, bs = blue.shift;
        for (int x = 0; x < inside; ++x)
            out[x] = 0xFF000000u | ((r[x] >> rs) & 0xFFu) << 16 | ((g[x] >> gs) & 0xFFu) << 8 | ((b[x] >> bs) & 0xFFu);
    }
    for (int x = inside; x < width; ++x)
        out[x] = 0xFF000000u | ChannelAt(red, x) << 16 | ChannelAt(green, x) << 8 | ChannelAt(blue, x);
}

} // namespace

Picture MergeChannels(const ChannelSource &red, const ChannelSource &green, const ChannelSource &blue, int width,
                      int height)
{
    // Any picture format may come in; the loop reads QRgb words.
    const ChannelSource r{AsRgb32(red.picture), red.shift};
    const ChannelSource g{AsRgb32(green.picture), green.shift};
    const ChannelSource b{AsRgb32(blue.picture), blue.shift};
    Picture result = NewPicture(width, height);
    uchar *bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    ForEachBand(height, width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            MergeRow(Row(bits, stride, y), width, SourceRow(r, y, width), SourceRow(g, y, width),
                     SourceRow(b, y, width));
    });
    return result;
}
