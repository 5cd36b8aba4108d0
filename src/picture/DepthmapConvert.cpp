#include "DepthmapConvert.h"

#include "DepthShift.h"

#include "GlassesConvert.h"
#include "PictureKit.h"
#include "PixelRows.h"
#include "app/Exceptions.h"

#include <QPainter>

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

/// Rows are handed out in bands of this many; the calling thread reports progress between its bands.
constexpr int kRowsPerBand = 8;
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

QRgb Mix(QRgb a, QRgb b, int weight)
{
    const auto channel = [weight](int x, int y) { return (x * (256 - weight) + y * weight + 128) >> 8; };
    return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)));
}

/// The depth map stretched (or shrunk) to `size`, each direction on its own, by bilinear sampling; rows
/// are made in parallel, since a small drawn map is often stretched to a camera picture's size.
Picture Stretched(const Picture &depth, QSize size)
{
    const std::vector<Sample> across = Samples(size.width(), depth.width());
    const std::vector<Sample> down = Samples(size.height(), depth.height());
    Picture stretched = NewPictureToOverwrite(size.width(), size.height());
    uchar *bits = stretched.bits();
    const qsizetype bytesPerLine = stretched.bytesPerLine();
    ForEachBand(size.height(), size.width(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const Sample &row = down[size_t(y)];
            const QRgb *upper = ConstRow(depth, row.first);
            const QRgb *lower = ConstRow(depth, row.second);
            QRgb *out = Row(bits, bytesPerLine, y);
            for (int x = 0; x < size.width(); ++x) {
                const Sample &column = across[size_t(x)];
                out[x] = Mix(Mix(upper[column.first], upper[column.second], column.weight),
                             Mix(lower[column.first], lower[column.second], column.weight), row.weight);
            }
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
};

/// The working depth map. The level map is left for the walk to apply unless `applyLevels` or the
/// blur (which must see the levelled map) asks for it here.
PreparedDepthmap Prepare(const Picture &picture, const Picture &depth, const DepthmapOptions &options, bool applyLevels)
{
    RequirePicture(picture, "picture");
    RequirePicture(depth, "depth map");
    PreparedDepthmap prepared{Opaque32(depth), DepthmapLevels(options)};
    if (options.scaleToPicture && prepared.map.size() != picture.size())
        prepared.map = Stretched(prepared.map, picture.size());
    if ((applyLevels || options.blur) && prepared.levels) {
        prepared.map = Levelled(prepared.map, *prepared.levels);
        prepared.levels.reset();
    }
    if (options.blur) {
        const Picture blurred = BlurMBS(prepared.map, double(options.blurRadius));
        prepared.map = blurred.isNull() ? Picture() : Opaque32(blurred);
    }
    return prepared;
}

template <bool kLevels>
void WalkRows(const Picture &source, const Picture &map, const std::array<quint8, 256> &levels,
              const DepthShiftTable &shift, QRgb leftMask, uchar *outBits, qsizetype outBytesPerLine, int first,
              int end)
{
    const int width = source.width();
    const int coverWidth = std::min(width, map.width());
    const int coverHeight = std::min(source.height(), map.height());
    const QRgb rightMask = ~leftMask & 0x00FFFFFFu;
    for (int y = first; y < end; ++y) {
        const QRgb *in = ConstRow(source, y);
        QRgb *out = Row(outBits, outBytesPerLine, y);
        std::memcpy(out, in, size_t(width) * sizeof(QRgb));
        if (y >= coverHeight)
            continue;
        const QRgb *depthRow = ConstRow(map, y);
        // Columns rise, so where several pixels land on one place the one furthest right is written last.
        // The right-eye channels of the output are the picture's, whatever was written before.
        for (int j = 0; j < coverWidth; ++j) {
            const QRgb d = depthRow[j];
            const int sum =
                kLevels ? levels[qRed(d)] + levels[qGreen(d)] + levels[qBlue(d)] : qRed(d) + qGreen(d) + qBlue(d);
            const int x = j + shift[sum];
            if (unsigned(x) < unsigned(width))
                out[x] = 0xFF000000u | (in[j] & leftMask) | (in[x] & rightMask);
        }
    }
}

/// Runs walk(first, end) over bands of rows that cover 0..height-1 once. Threads of the pool and the
/// calling thread take bands from one counter, so a busy pool only leaves the caller more of the work
/// (and a caller that is itself a pool thread cannot wait on helpers that never start); meanwhile the
/// caller reports progress, the fraction of rows done scaled to 0..maximum-1, on its own thread.
void WalkInBands(int height, int width, int maximum, const std::function<void(int, int)> &walk,
                 const DepthmapProgress &progress)
{
    using Clock = std::chrono::steady_clock;
    // Shared with the helpers, which may start after the caller has returned and must then find no
    // band left; only a helper that took a band touches `walk`, and the caller waits for every band.
    struct Shared
    {
        std::atomic<int> nextBand{0};
        std::atomic<int> rowsDone{0};
        std::mutex mutex;
        std::condition_variable finished;
        int bandsDone = 0;
    };
    const auto shared = std::make_shared<Shared>();
    const int bandCount = (height + kRowsPerBand - 1) / kRowsPerBand;
    const auto runBand = [height, bandCount, &walk](Shared &state, int band) {
        const int first = band * kRowsPerBand;
        const int end = std::min(height, first + kRowsPerBand);
        walk(first, end);
        state.rowsDone.fetch_add(end - first, std::memory_order_relaxed);
        const std::lock_guard lock(state.mutex);
        if (++state.bandsDone == bandCount)
            state.finished.notify_all();
    };
    if (qint64(height) * width >= kParallelPixels) {
        QThreadPool *pool = QThreadPool::globalInstance();
        for (int i = 0; i < pool->maxThreadCount(); ++i) {
            pool->start([shared, bandCount, runBand] {
                for (int band; (band = shared->nextBand.fetch_add(1)) < bandCount;)
                    runBand(*shared, band);
            });
        }
    }

    Clock::time_point lastReport = Clock::now();
    if (progress)
        progress(0, maximum);
    for (int band; (band = shared->nextBand.fetch_add(1)) < bandCount;) {
        runBand(*shared, band);
        if (progress && Clock::now() - lastReport >= kProgressPeriod) {
            lastReport = Clock::now();
            const qint64 done = shared->rowsDone.load(std::memory_order_relaxed);
            progress(std::min(maximum - 1, int(done * maximum / height)), maximum);
        }
    }
    std::unique_lock lock(shared->mutex);
    shared->finished.wait(lock, [&] { return shared->bandsDone == bandCount; });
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
    const QRgb leftMask = Module1::kLeftChannelMask[options.glasses];
    const std::array<quint8, 256> levels = prepared.levels.value_or(std::array<quint8, 256>{});
    const auto walk = [&](int first, int end) {
        if (prepared.levels)
            WalkRows<true>(source, prepared.map, levels, shift, leftMask, outBits, outBytesPerLine, first, end);
        else
            WalkRows<false>(source, prepared.map, levels, shift, leftMask, outBits, outBytesPerLine, first, end);
    };

    WalkInBands(source.height(), source.width(), std::max(1, prepared.map.width()), walk, progress);
    return {DepthmapOutcome::Converted, output};
}
