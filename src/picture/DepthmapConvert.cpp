#include "DepthmapConvert.h"
#include "app/WorkPool.h"

#include "DepthShift.h"

#include "GlassesColourRule.h"
#include "PictureKit.h"
#include "PixelRows.h"
#include "app/Exceptions.h"

#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

/// Each worker (the pool's threads and the caller) gets about this many bands, which evens out threads
/// that start late or are slowed by other work.
constexpr int kBandsPerWorker = 4;
/// A row is shifted this many columns at a time.
constexpr int kColumnsPerPiece = 1024;
/// A band is walked this many rows at a time; the calling thread reports progress between its steps.
constexpr int kRowsPerStep = 8;
/// Below this many pixels waking the thread pool costs more than it saves.
constexpr qint64 kParallelPixels = 1 << 20;
/// Progress is reported at most this often (and once at the start).
constexpr std::chrono::milliseconds kProgressPeriod(30);

/// A picture with QRgb rows and no transparency: one with alpha is laid over white, as drawing it into
/// a new picture does.
Picture Opaque32(const Picture &picture)
{
    if (picture.format() == QImage::Format_RGB32)
        return picture;
    if (!picture.hasAlphaChannel())
        return AsRgb32(picture);
    Picture opaque = NewPicture(picture.width(), picture.height());
    QPainter painter(&opaque);
    painter.drawImage(0, 0, picture);
    return opaque;
}

/// Where output line i of `count` samples a line of `sourceCount`: the two source lines around its
/// centre and the weight (0 to 256) of the second, the edges repeating outwards.
struct Sample
{
    int first;
    int second;
    int weight;
};

std::vector<Sample> Samples(int count, int sourceCount)
{
    std::vector<Sample> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double at = std::clamp((i + 0.5) * sourceCount / count - 0.5, 0.0, double(sourceCount - 1));
        const int first = int(at);
        samples[size_t(i)] = {first, std::min(first + 1, sourceCount - 1), int((at - first) * 256.0 + 0.5)};
    }
    return samples;
}

/// (a x (256 - weight) + b x weight) / 256, rounded, in each colour channel; the result is opaque. Red and
/// blue are mixed side by side in one word, since neither channel's sum reaches 2^16.
inline QRgb Mix(QRgb a, QRgb b, quint32 weight)
{
    const quint32 keep = 256 - weight;
    const quint32 redBlue = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8) & 0xFF00FFu;
    const quint32 green = (((a >> 8) & 0xFFu) * keep + ((b >> 8) & 0xFFu) * weight + 0x80u) & 0xFF00u;
    return 0xFF000000u | redBlue | green;
}

#ifdef __SSE2__
/// Mix for four pixels at once, their channels widened to 16 bits: the low two pixels with the weights
/// in `weightLow`, the high two with `weightHigh` (each weight once per channel). A channel's sum stays
/// below 2^16, so 16-bit lanes hold it exactly.
inline __m128i MixFour(__m128i a, __m128i b, __m128i weightLow, __m128i weightHigh)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    const __m128i half = _mm_set1_epi16(128);
    const auto mixed = [&](__m128i x, __m128i y, __m128i weight) {
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(x, _mm_sub_epi16(full, weight)), _mm_mullo_epi16(y, weight));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    const __m128i low = mixed(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), weightLow);
    const __m128i high = mixed(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), weightHigh);
    return _mm_or_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(int(0xFF000000u)));
}
#endif

/// The mix of two values up to 255 as Mix makes it. The whole sum stays below 2^16, so the compiler may
/// work in 16-bit lanes, several values at a time.
inline quint16 MixLevel(quint16 a, quint16 b, quint16 keep, quint16 weight)
{
    return quint16(a * keep + b * weight + 128) >> 8;
}

/// @brief The depth map stretched (or shrunk) to another size, each direction on its own, by bilinear
/// sampling, made a row at a time: a small drawn map is often stretched to a camera picture's size, and
/// the walk only needs the row it is on.
class StretchedRows
{
public:
    StretchedRows(const Picture &map, QSize size)
        : map_(map), across_(Samples(size.width(), map.width())), down_(Samples(size.height(), map.height()))
    {
        acrossWeights_.reserve(across_.size() * 4);
        for (const Sample &sample : across_)
            acrossWeights_.insert(acrossWeights_.end(), 4, quint16(sample.weight));
    }

    int width() const { return int(across_.size()); }

    /// @brief One thread's reader of stretched rows. Each output row mixes two map rows already stretched
    /// across; consecutive output rows mostly share them, so the last two are kept. The mix is made a
    /// piece of a row at a time, as it is read, so that it stays in the nearest cache.
    class Reader
    {
    public:
        explicit Reader(const StretchedRows &rows) : rows_(rows), mixed_(size_t(rows.width())) {}

        /// Makes row y of the stretched map the one Pixels and Sums read.
        void Select(int y)
        {
            const Sample &sample = rows_.down_[size_t(y)];
            weight_ = quint16(sample.weight);
            // A weight of 0 or 256 gives one of the two rows exactly.
            if (sample.second == sample.first || weight_ == 0) {
                upper_ = &StretchedAcross(sample.first, -1);
                lower_ = nullptr;
            } else if (weight_ == 256) {
                upper_ = &StretchedAcross(sample.second, -1);
                lower_ = nullptr;
            } else {
                upper_ = &StretchedAcross(sample.first, sample.second);
                lower_ = &StretchedAcross(sample.second, sample.first);
            }
        }

        /// The columns from to end - 1 of the selected row; valid until the next call.
        const QRgb *Pixels(int from, int end)
        {
            const QRgb *upper = upper_->pixels.data() + from;
            if (!lower_)
                return upper;
            // Each byte of a pixel is a channel (alpha too, which stays 255), mixed the same way.
            const auto *a = reinterpret_cast<const uchar *>(upper);
            const auto *b = reinterpret_cast<const uchar *>(lower_->pixels.data() + from);
            auto *out = reinterpret_cast<uchar *>(mixed_.data());
            const quint16 keep = 256 - weight_;
            for (qsizetype i = 0, count = 4 * qsizetype(end - from); i < count; ++i)
                out[i] = uchar(MixLevel(a[i], b[i], keep, weight_));
            return mixed_.data();
        }

        /// r + g + b of each of the columns from to end - 1 of the selected row, into `sums`. Depth maps
        /// are mostly grey, and the sum of a grey mix is three times the mix of the two greys.
        void Sums(int from, int end, quint16 *sums)
        {
            if (lower_ && upper_->grey && lower_->grey) {
                const quint16 *a = upper_->levels.data();
                const quint16 *b = lower_->levels.data();
                const quint16 keep = 256 - weight_;
                for (int x = from; x < end; ++x)
                    sums[x - from] = quint16(3 * MixLevel(a[x], b[x], keep, weight_));
                return;
            }
            const QRgb *pixels = Pixels(from, end);
            for (int x = from; x < end; ++x) {
                const QRgb p = pixels[x - from];
                sums[x - from] = quint16(qRed(p) + qGreen(p) + qBlue(p));
            }
        }

    private:
        /// A map row stretched across; a grey one also as its levels.
        struct Across
        {
            int mapRow = -1;
            bool grey = false;
            std::vector<QRgb> pixels;
            std::vector<quint16> levels;
        };

        /// Map row `mapRow` stretched across, keeping the one of row `keep` if it is at hand.
        const Across &StretchedAcross(int mapRow, int keep)
        {
            for (Across &slot : slots_) {
                if (slot.mapRow == mapRow)
                    return slot;
            }
            Across &slot = slots_[0].mapRow == keep ? slots_[1] : slots_[0];
            const int width = rows_.width();
            slot.mapRow = mapRow;
            slot.pixels.resize(size_t(width));
            const QRgb *in = ConstRow(rows_.map_, mapRow);
            const Sample *across = rows_.across_.data();
            QRgb *out = slot.pixels.data();
            int x = 0;
#ifdef __SSE2__
            const quint16 *weights = rows_.acrossWeights_.data();
            const auto gather = [in](const Sample *four, int Sample::*place) {
                return _mm_setr_epi32(int(in[four[0].*place]), int(in[four[1].*place]), int(in[four[2].*place]),
                                      int(in[four[3].*place]));
            };
            for (; x + 4 <= width; x += 4) {
                const __m128i four = MixFour(gather(across + x, &Sample::first), gather(across + x, &Sample::second),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i *>(weights + 4 * x)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i *>(weights + 4 * x + 8)));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), four);
            }
#endif
            for (; x < width; ++x)
                out[x] = Mix(in[across[x].first], in[across[x].second], quint32(across[x].weight));
            // The mix of greys is grey.
            slot.grey = std::all_of(in, in + rows_.map_.width(),
                                    [](QRgb p) { return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p); });
            if (slot.grey) {
                slot.levels.resize(size_t(width));
                for (x = 0; x < width; ++x)
                    slot.levels[size_t(x)] = quint16(qBlue(out[x]));
            }
            return slot;
        }

        const StretchedRows &rows_;
        std::array<Across, 2> slots_;
        std::vector<QRgb> mixed_;
        const Across *upper_ = nullptr;
        const Across *lower_ = nullptr; ///< nil when the selected row is `upper_` as it is
        quint16 weight_ = 0;
    };

private:
    Picture map_;
    std::vector<Sample> across_;
    std::vector<quint16> acrossWeights_; ///< each sample's weight once per channel, for MixFour
    std::vector<Sample> down_;
};

/// The whole stretched map, for the blur and for showing the working map.
Picture Stretched(const Picture &depth, QSize size)
{
    const StretchedRows rows(depth, size);
    Picture stretched = NewPictureToOverwrite(size.width(), size.height());
    uchar *bits = stretched.bits();
    const qsizetype bytesPerLine = stretched.bytesPerLine();
    ForEachBand(size.height(), size.width(), [&](int first, int end) {
        StretchedRows::Reader reader(rows);
        for (int y = first; y < end; ++y) {
            reader.Select(y);
            std::memcpy(Row(bits, bytesPerLine, y), reader.Pixels(0, size.width()),
                        size_t(size.width()) * sizeof(QRgb));
        }
    });
    return stretched;
}

Picture Levelled(const Picture &map, const std::array<quint8, 256> &levels)
{
    Picture out = NewPictureToOverwrite(map.width(), map.height());
    uchar *bits = out.bits();
    const qsizetype bytesPerLine = out.bytesPerLine();
    const int width = map.width();
    ForEachBand(map.height(), width, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const QRgb *in = ConstRow(map, y);
            QRgb *o = Row(bits, bytesPerLine, y);
            for (int x = 0; x < width; ++x)
                o[x] = qRgb(levels[qRed(in[x])], levels[qGreen(in[x])], levels[qBlue(in[x])]);
        }
    });
    return out;
}

struct PreparedDepthmap
{
    Picture map;                                   ///< nil when the blur failed
    std::optional<std::array<quint8, 256>> levels; ///< still to apply while walking
    std::optional<StretchedRows> stretch;          ///< set when the walk still has to stretch `map`
};

/// The working depth map. The stretch and the level map are left for the walk to apply unless `whole`
/// asks for the finished map or the blur (which must see the stretched, levelled map) needs it.
PreparedDepthmap Prepare(const Picture &picture, const Picture &depth, const DepthmapOptions &options, bool whole)
{
    RequirePicture(picture, "picture");
    RequirePicture(depth, "depth map");
    PreparedDepthmap prepared{Opaque32(depth), DepthmapLevels(options), std::nullopt};
    const bool finish = whole || options.blur;
    if (options.scaleToPicture && prepared.map.size() != picture.size()) {
        if (!finish) {
            prepared.stretch.emplace(prepared.map, picture.size());
            return prepared;
        }
        prepared.map = Stretched(prepared.map, picture.size());
    }
    if (finish && prepared.levels) {
        prepared.map = Levelled(prepared.map, *prepared.levels);
        prepared.levels.reset();
    }
    if (options.blur) {
        const Picture blurred = BlurMBS(prepared.map, double(options.blurRadius));
        prepared.map = blurred.isNull() ? Picture() : Opaque32(blurred);
    }
    return prepared;
}

/// Where the left-eye channels of `mask` sit in a pixel's bytes: they are always neighbours, so moving a
/// pixel's left eye is a copy of one or two bytes, which leaves the right-eye channels alone.
struct ChannelBytes
{
    int offset;
    int count;
};

constexpr ChannelBytes LeftChannelBytes(QRgb mask)
{
    int low = 0;
    while (((mask >> (8 * low)) & 0xFFu) == 0)
        ++low;
    int count = 0;
    while (low + count < 4 && ((mask >> (8 * (low + count))) & 0xFFu) != 0)
        ++count;
    const int offset = std::endian::native == std::endian::little ? low : 4 - low - count;
    return {offset, count};
}

/// What the walk over the rows needs; the output rows are written through `outBits`.
struct WalkPlan
{
    const Picture &source;
    const Picture &map;
    const std::array<quint8, 256> &levels; ///< applied to the depth map while walking, when asked for
    const StretchedRows *stretch;          ///< stretches `map` to the picture while walking, when set
    const DepthShiftTable &shift;
    int reachLeft;  ///< the largest shift to the left
    int reachRight; ///< the largest shift to the right
    uchar *outBits;
    qsizetype outBytesPerLine;
};

/// The working depth map's size: the picture's when the walk stretches the map.
QSize WorkingSize(const WalkPlan &plan)
{
    return plan.stretch ? plan.source.size() : plan.map.size();
}

/// One band's supply of working depth-map rows: the map's own, or its rows stretched as they are asked for.
class DepthRows
{
public:
    explicit DepthRows(const WalkPlan &plan) : map_(plan.map)
    {
        if (plan.stretch)
            stretched_.emplace(*plan.stretch);
    }

    /// Makes row y of the working depth map the one Pixels and Sums read.
    void Select(int y)
    {
        if (stretched_)
            stretched_->Select(y);
        else
            row_ = ConstRow(map_, y);
    }

    /// The columns from to end - 1 of the selected row; valid until the next call.
    const QRgb *Pixels(int from, int end) { return stretched_ ? stretched_->Pixels(from, end) : row_ + from; }

    /// Whether the rows are stretched as they are read, which Sums serves without making their pixels.
    bool Stretches() const { return stretched_.has_value(); }

    /// r + g + b of each of the columns from to end - 1 of the selected stretched row, into `sums`.
    void Sums(int from, int end, quint16 *sums) { stretched_->Sums(from, end, sums); }

private:
    const Picture &map_;
    const QRgb *row_ = nullptr;
    std::optional<StretchedRows::Reader> stretched_;
};

template <bool kLevels> quint16 DepthSum(QRgb d, const std::array<quint8, 256> &levels)
{
    if constexpr (kLevels)
        return quint16(levels[qRed(d)] + levels[qGreen(d)] + levels[qBlue(d)]);
    else
        return quint16(qRed(d) + qGreen(d) + qBlue(d));
}

/// The rows first to end - 1 of the output. Each starts as the picture's row (opaque) and then takes the
/// left-eye bytes of every covered source pixel at its shifted place. Columns rise, so where several
/// pixels land on one place the one furthest right is written last; the right-eye channels are never
/// written, so they stay the picture's, as the colour rule takes them from the output. A row is done a
/// piece at a time, so that its pieces of the picture, the depth map and the output stay in the nearest
/// cache between the passes, and the picture and the depth map are read side by side in one loop.
template <int kCode, bool kLevels> void WalkRows(const WalkPlan &plan, DepthRows &depthRows, int first, int end)
{
    constexpr ChannelBytes kLeft = LeftChannelBytes(Module1::kLeftChannelMask[kCode]);
    const DepthShiftTable &shift = plan.shift;
    const int width = plan.source.width();
    const QSize mapSize = WorkingSize(plan);
    const int coverWidth = std::min(width, mapSize.width());
    const int coverHeight = std::min(plan.source.height(), mapSize.height());
    // Only the columns outside [safeFirst, safeEnd) can land outside the row.
    const int safeFirst = std::min(coverWidth, plan.reachLeft);
    const int safeEnd = std::max(safeFirst, std::min(coverWidth, width - plan.reachRight));
    std::array<quint16, kColumnsPerPiece> sums;
    for (int y = first; y < end; ++y) {
        const QRgb *in = ConstRow(plan.source, y);
        QRgb *out = Row(plan.outBits, plan.outBytesPerLine, y);
        const auto copy = [in, out](int from, int to) {
            for (int x = from; x < to; ++x)
                out[x] = in[x] | 0xFF000000u;
        };
        const int covered = y < coverHeight ? coverWidth : 0;
        if (covered > 0)
            depthRows.Select(y);
        const uchar *from = reinterpret_cast<const uchar *>(in) + kLeft.offset;
        uchar *to = reinterpret_cast<uchar *>(out) + kLeft.offset;
        // Every place a piece's pixels can land on must hold the picture before they land, so the copy runs
        // `ahead` columns ahead of the piece; it reads the picture beside the depth map in one loop.
        const int ahead = std::min(width, plan.reachRight);
        copy(0, covered > 0 ? ahead : 0);
        int copied = covered > 0 ? ahead : 0;
        for (int piece = 0; piece < covered; piece += kColumnsPerPiece) {
            const int pieceEnd = std::min(covered, piece + kColumnsPerPiece);
            const int copyEnd = std::min(pieceEnd, width - ahead);
            const QRgb *inAhead = in + ahead;
            QRgb *outAhead = out + ahead;
            if (!kLevels && depthRows.Stretches()) {
                depthRows.Sums(piece, pieceEnd, sums.data());
                for (int column = piece; column < copyEnd; ++column)
                    outAhead[column] = inAhead[column] | 0xFF000000u;
            } else {
                const QRgb *depth = depthRows.Pixels(piece, pieceEnd);
                int column = piece;
                for (; column < copyEnd; ++column) {
                    outAhead[column] = inAhead[column] | 0xFF000000u;
                    sums[size_t(column - piece)] = DepthSum<kLevels>(depth[column - piece], plan.levels);
                }
                for (; column < pieceEnd; ++column)
                    sums[size_t(column - piece)] = DepthSum<kLevels>(depth[column - piece], plan.levels);
            }
            copied = copyEnd + ahead;
            const auto shifted = [&](int j) { return j + shift[sums[size_t(j - piece)]]; };
            const auto move = [&](int j, int x) {
                std::memcpy(to + 4 * qsizetype(x), from + 4 * qsizetype(j), size_t(kLeft.count));
            };
            const auto moveInside = [&](int j) {
                const int x = shifted(j);
                if (unsigned(x) < unsigned(width))
                    move(j, x);
            };
            const int safeBegin = std::clamp(safeFirst, piece, pieceEnd);
            const int safeStop = std::clamp(safeEnd, safeBegin, pieceEnd);
            int j = piece;
            for (; j < safeBegin; ++j)
                moveInside(j);
            for (; j < safeStop; ++j)
                move(j, shifted(j));
            for (; j < pieceEnd; ++j)
                moveInside(j);
        }
        copy(copied, width);
    }
}

/// The walk of one band, called for its steps in order; it may keep what it made for one step (stretched
/// depth-map rows) for the next.
using BandWalk = std::function<void(int first, int end)>;

/// Runs the rows 0..height-1 through walks once, each band through its own walk from `bandWalk`. The rows
/// are cut into a few bands per worker (long enough that no two threads fault in the same pages of the new
/// output) and each band is walked in short steps, shared out over the pool and the calling thread (see
/// ShareOut: a failure in any band reaches the caller once every band under way has ended, so no band
/// outlives what it reads). Between its steps the calling thread reports progress, the fraction of rows
/// done scaled to 0..maximum-1, on its own thread.
void WalkInBands(int height, int width, int maximum, const std::function<BandWalk()> &bandWalk,
                 const DepthmapProgress &progress)
{
    using Clock = std::chrono::steady_clock;
    const bool parallel = qint64(height) * width >= kParallelPixels;
    const int helpers = parallel ? WorkPool().maxThreadCount() : 0;
    const int bandCount = std::min(height, kBandsPerWorker * (helpers + 1));
    std::atomic<int> rowsDone{0};
    const std::thread::id caller = std::this_thread::get_id();
    Clock::time_point lastReport = Clock::now();
    if (progress)
        progress(0, maximum);
    const auto report = [&] {
        if (progress && std::this_thread::get_id() == caller && Clock::now() - lastReport >= kProgressPeriod) {
            lastReport = Clock::now();
            const qint64 done = rowsDone.load(std::memory_order_relaxed);
            progress(std::min(maximum - 1, int(done * maximum / height)), maximum);
        }
    };
    ShareOut(bandCount, helpers, [&](int band) {
        const int first = int(qint64(height) * band / bandCount);
        const int end = int(qint64(height) * (band + 1) / bandCount);
        const BandWalk walk = bandWalk();
        for (int row = first; row < end; row += kRowsPerStep) {
            const int stepEnd = std::min(end, row + kRowsPerStep);
            walk(row, stepEnd);
            rowsDone.fetch_add(stepEnd - row, std::memory_order_relaxed);
            report();
        }
    });
}

} // namespace

std::optional<std::array<quint8, 256>> DepthmapLevels(const DepthmapOptions &options)
{
    std::array<quint8, 256> levels{};
    if (options.invert) {
        for (int v = 0; v < 256; ++v)
            levels[v] = quint8(255 - v);
        return levels;
    }
    if (options.midpoint < 5)
        return std::nullopt;
    const int midpoint = std::min(options.midpoint, 255);
    for (int v = 0; v < 256; ++v)
        levels[v] = quint8(v <= 5 ? midpoint : v);
    return levels;
}

Picture WorkingDepthmap(const Picture &picture, const Picture &depth, const DepthmapOptions &options)
{
    return Prepare(picture, depth, options, true).map;
}

DepthmapResult ConvertDepthmap(const Picture &picture, const Picture &depth, const DepthmapOptions &options,
                               const DepthmapProgress &progress)
{
    if (depth.isNull())
        return {DepthmapOutcome::MissingDepthmap, {}};
    if (picture.isNull())
        return {DepthmapOutcome::MissingPicture, {}};
    if (options.glasses < 0 || options.glasses > kLastColourPairCode)
        throw OutOfBoundsException(QStringLiteral("glasses code outside 0 to 4"));
    const DepthShiftTable shift = MakeDepthShiftTable(options.depth);

    const PreparedDepthmap prepared = Prepare(picture, depth, options, false);
    if (prepared.map.isNull())
        return {DepthmapOutcome::BlurFailed, {}};

    const Picture source = Opaque32(picture);
    Picture output = NewPictureToOverwrite(source.width(), source.height());
    uchar *outBits = output.bits();
    const qsizetype outBytesPerLine = output.bytesPerLine();
    const std::array<quint8, 256> levels = prepared.levels.value_or(std::array<quint8, 256>{});
    const auto [mostLeft, mostRight] = std::minmax_element(shift.begin(), shift.end());
    const WalkPlan plan{source,
                        prepared.map,
                        levels,
                        prepared.stretch ? &*prepared.stretch : nullptr,
                        shift,
                        std::max(0, -int(*mostLeft)),
                        std::max(0, int(*mostRight)),
                        outBits,
                        outBytesPerLine};
    // One walk per glasses code and level choice, so that the inner loop moves a fixed set of bytes.
    using RowWalk = void (*)(const WalkPlan &, DepthRows &, int, int);
    // clang-format off
    constexpr RowWalk kWalks[2][kLastColourPairCode + 1] = {
        {WalkRows<0, false>, WalkRows<1, false>, WalkRows<2, false>, WalkRows<3, false>, WalkRows<4, false>},
        {WalkRows<0, true>,  WalkRows<1, true>,  WalkRows<2, true>,  WalkRows<3, true>,  WalkRows<4, true>},
    };
    // clang-format on
    const RowWalk walkRows = kWalks[prepared.levels ? 1 : 0][options.glasses];

    const auto bandWalk = [&plan, walkRows]() -> BandWalk {
        return [&plan, walkRows, depthRows = DepthRows(plan)](int first, int end) mutable {
            walkRows(plan, depthRows, first, end);
        };
    };
    WalkInBands(source.height(), source.width(), std::max(1, WorkingSize(plan).width()), bandWalk, progress);
    return {DepthmapOutcome::Converted, output};
}
