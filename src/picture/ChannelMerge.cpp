#include "ChannelMerge.h"

#include "PixelRows.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;

/// Where one source covers the output: the rows [top, bottom) and in each of them the columns
/// [left, right), all in output coordinates. 64-bit, so that no offset can overflow.
struct Coverage
{
    Coverage(const ChannelSource &source, int width, int height)
        : picture(source.picture), shift(source.shift), dx(source.offset.x()), dy(source.offset.y())
    {
        const qint64 w = picture.width();
        const qint64 h = picture.height();
        left = std::max<qint64>(0, dx);
        right = std::max(left, std::min<qint64>({width, w, w + dx}));
        top = std::max<qint64>(0, dy);
        bottom = std::max(top, std::min<qint64>({height, h, h + dy}));
    }

    const Picture &picture;
    int shift;
    qint64 dx, dy;
    qint64 left, right, top, bottom;
};

/// One source in one output row: the columns [begin, end) come from `pixels`, which holds the pixel of
/// column `begin`; the row has no pixel of the source when begin == end.
struct RowSource
{
    const QRgb *pixels = nullptr;
    int begin = 0;
    int end = 0;
    int shift = 0;
};

RowSource SourceRow(const Coverage &source, int y)
{
    if (y < source.top || y >= source.bottom || source.left >= source.right)
        return {nullptr, 0, 0, source.shift};
    const QRgb *row = ConstRow(source.picture, int(y - source.dy));
    return {row + (source.left - source.dx), int(source.left), int(source.right), source.shift};
}

void MergeSpan(QRgb *out, int count, const QRgb *r, const QRgb *g, const QRgb *b, int rs, int gs, int bs)
{
    if (rs == kRedShift && gs == kGreenShift && bs == kBlueShift) {
        // Every channel stays in its own place: a masked copy, which the compiler vectorises.
        for (int x = 0; x < count; ++x)
            out[x] = 0xFF000000u | (r[x] & 0x00FF0000u) | (g[x] & 0x0000FF00u) | (b[x] & 0x000000FFu);
    } else {
        for (int x = 0; x < count; ++x)
            out[x] = 0xFF000000u | ((r[x] >> rs) & 0xFFu) << 16 | ((g[x] >> gs) & 0xFFu) << 8 | ((b[x] >> bs) & 0xFFu);
    }
}

/// One output row. The places where a source starts or stops covering cut the row into spans in which
/// every source either covers each pixel or none; an uncovered source reads a row of white, so each
/// span is one branch-free loop. `white` is made on first need, as long as a row.
void MergeRow(QRgb *out, int width, const std::array<RowSource, 3> &sources, std::vector<QRgb> &white)
{
    // A source that covers nothing adds no cut; the row's end stands in for its two.
    std::array<int, 8> cuts{0, width, width, width, width, width, width, width};
    for (int c = 0; c < 3; ++c)
        if (sources[c].begin < sources[c].end) {
            cuts[2 + 2 * c] = sources[c].begin;
            cuts[3 + 2 * c] = sources[c].end;
        }
    std::sort(cuts.begin(), cuts.end());
    const auto cutsEnd = std::unique(cuts.begin(), cuts.end());
    for (auto cut = cuts.begin(); cut + 1 < cutsEnd; ++cut) {
        const int begin = cut[0];
        const int end = cut[1];
        std::array<const QRgb *, 3> from{};
        for (int c = 0; c < 3; ++c) {
            const RowSource &source = sources[c];
            if (source.begin <= begin && end <= source.end && source.begin < source.end) {
                from[c] = source.pixels + (begin - source.begin);
            } else {
                if (white.empty())
                    white.assign(width, kWhite);
                from[c] = white.data();
            }
        }
        MergeSpan(out + begin, end - begin, from[0], from[1], from[2], sources[0].shift, sources[1].shift,
                  sources[2].shift);
    }
}

} // namespace

Picture MergeChannels(const ChannelSource &red, const ChannelSource &green, const ChannelSource &blue, int width,
                      int height)
{
    // Any picture format may come in; the loop reads QRgb words.
    const ChannelSource r{AsRgb32(red.picture), red.shift, red.offset};
    const ChannelSource g{AsRgb32(green.picture), green.shift, green.offset};
    const ChannelSource b{AsRgb32(blue.picture), blue.shift, blue.offset};
    const std::array<Coverage, 3> coverage{Coverage(r, width, height), Coverage(g, width, height),
                                           Coverage(b, width, height)};
    // Every pixel is written below: the spans of each row cover it from end to end.
    Picture result = NewPictureToOverwrite(width, height);
    uchar *bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    ForEachBand(height, width, [&](int firstRow, int endRow) {
        std::vector<QRgb> white;
        for (int y = firstRow; y < endRow; ++y)
            MergeRow(Row(bits, stride, y), width,
                     {SourceRow(coverage[0], y), SourceRow(coverage[1], y), SourceRow(coverage[2], y)}, white);
    });
    return result;
}
