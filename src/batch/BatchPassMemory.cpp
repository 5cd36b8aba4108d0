#include "BatchPassMemory.h"

#include "DualBatchRun.h"

#include "app/WorkPool.h"

#include <QThreadPool>

#include "picture/ConvertPictureTo2x.h"
#include "picture/StereoCombiner.h"

#include <algorithm>

namespace {

// The threads' own buffers, the painters' and the encoders' small ones: a few megabytes whatever the
// picture.
constexpr qint64 kWorkBytes = qint64(16) << 20;
// What the encoders hold a thread while they write a file (see EncodePngTo and EncodeJpegTo), with room
// to spare.
constexpr qint64 kPngBytesAThread = qint64(6) << 20;
constexpr qint64 kJpegBytesAThread = qint64(5) << 20;

/// A view as ConvertDualPair prepares it: its size, and the copies made on the way (black and white,
/// then doubled), each held at once by the worst order.
struct PreparedView
{
    QSize size;
    qint64 copies = 0;
};

PreparedView Prepared(QSize view, const DualBatchSettings &settings)
{
    PreparedView prepared{view, 0};
    if (settings.blackWhite)
        prepared.copies += PictureBytes(view);
    if (settings.doubleWidth) {
        prepared.size = Module1::DoubledSize(view, true, false, false);
        prepared.copies += PictureBytes(prepared.size);
    }
    return prepared;
}

QSize Larger(QSize a, QSize b)
{
    return PictureBytes(a) >= PictureBytes(b) ? a : b;
}

/// What a quiet load of the file `probe` describes takes: nothing where it is not decoded.
qint64 QuietDecodeBytes(const PictureProbe &probe)
{
    return DecodesQuietly(probe) ? probe.bytes : 0;
}

} // namespace

qint64 WritingBytes(bool jpeg)
{
    // The encoders hand the file on a band at a time, two bands a thread at most (the calling one among
    // them), and need a 32-bit copy of a picture of another format, which no pass's result is.
    const qint64 threads = std::max(1, WorkPool().maxThreadCount()) + 1;
    return threads * (jpeg ? kJpegBytesAThread : kPngBytesAThread);
}

QSize DualResultSize(QSize left, QSize right, const DualBatchSettings &settings)
{
    const QSize preparedLeft = Prepared(left, settings).size;
    const QSize preparedRight = Prepared(right, settings).size;
    const int width = std::max(preparedLeft.width(), preparedRight.width());
    const int height = std::max(preparedLeft.height(), preparedRight.height());
    switch (GlassesCode(settings.glassesCode)) {
    case GlassesCode::SideBySideParallelFull:
    case GlassesCode::SideBySideCrossFull:
        // Shrunk only where it would pass the side limit.
        return {preparedLeft.width() + preparedRight.width(), height};
    case GlassesCode::SideBySideParallelHalfWidth:
    case GlassesCode::SideBySideCrossHalfWidth:
        return {(preparedLeft.width() + preparedRight.width() + 1) / 2, height};
    case GlassesCode::TopAndBottomFull:
        return {width, 2 * height + Module1::kTopBottomGap};
    default:
        // The colour pairs take the size of the view their buffer is copied from.
        return Larger(preparedLeft, preparedRight);
    }
}

qint64 DualCombineBytes(QSize left, QSize right, const DualBatchSettings &settings)
{
    const PreparedView preparedLeft = Prepared(left, settings);
    const PreparedView preparedRight = Prepared(right, settings);
    const QSize result = DualResultSize(left, right, settings);
    // The combination's own buffers (a channel or a scaled view) take at most half a view.
    const qint64 combining = preparedLeft.copies + preparedRight.copies + PictureBytes(result) +
                             PictureBytes(Larger(preparedLeft.size, preparedRight.size)) / 2;
    return std::max(combining, PictureBytes(result) + WritingBytes(settings.naming.jpeg)) + kWorkBytes;
}

bool DecodesQuietly(const PictureProbe &probe)
{
    return probe.failure == OpenFailure::None && probe.bytes <= kPictureBudgetBytes;
}

qint64 DualFoldersPassPeak(const PictureProbe &left, const PictureProbe &right, const DualBatchSettings &settings)
{
    const qint64 decodes = QuietDecodeBytes(left) + QuietDecodeBytes(right);
    if (!DecodesQuietly(left) || !DecodesQuietly(right) || right.size.isEmpty())
        return decodes;
    return decodes + DualCombineBytes(left.size, right.size, settings);
}

qint64 SideBySidePassPeak(const PictureProbe &whole, const DualBatchSettings &settings)
{
    if (!DecodesQuietly(whole))
        return 0;
    // The whole picture goes once it is cut.
    const QSize half(whole.size.width() / 2, whole.size.height());
    const qint64 halves = 2 * PictureBytes(half);
    return std::max(whole.bytes + halves, halves + DualCombineBytes(half, half, settings));
}

qint64 MpoPassPeak(const PictureProbe &views, const DualBatchSettings &settings)
{
    if (!DecodesQuietly(views))
        return 0;
    return views.bytes + PictureBytes(views.size) + DualCombineBytes(views.size, views.size, settings);
}

qint64 SequentialPassPeak(const PictureProbe &frame, QSize left, int glassesCode, bool jpeg)
{
    if (!DecodesQuietly(frame))
        return 0;
    DualBatchSettings combine;
    combine.glassesCode = glassesCode;
    combine.naming.jpeg = jpeg;
    const QSize result = DualResultSize(left, frame.size, combine);
    return frame.bytes +
           std::max(DualCombineBytes(left, frame.size, combine), PictureBytes(result) + PictureBytes(left));
}

qint64 DepthPassPeak(const PictureProbe &picture, const PictureProbe &depth, bool jpeg)
{
    const qint64 decodes = QuietDecodeBytes(picture) + QuietDecodeBytes(depth);
    if (!DecodesQuietly(picture) || !DecodesQuietly(depth))
        return decodes;
    // The working depth map (grey, at the picture's size where it is stretched) and the shifted picture.
    const qint64 converting = PictureBytes(picture.size) * 3 / 2 + PictureBytes(depth.size) / 2;
    return decodes + std::max(converting, PictureBytes(picture.size) + WritingBytes(jpeg)) + kWorkBytes;
}
