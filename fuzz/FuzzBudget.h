#pragma once

#include <QByteArrayView>
#include <QSize>
#include <QtGlobal>

#include <algorithm>

/// What the fuzz targets let a picture take when decoded: two megapixels at four bytes a pixel.
/// A decode within it stays far below the fuzzers' malloc limit, so that what exceeds the limit is a
/// reader that allocates more than the size it declared, never a large picture that is what it says.
/// It also keeps each input quick: the targets decode JPEG data (files, MPO views, a TIFF file's JPEG
/// strips and tiles) in a libjpeg-turbo built with the fuzzers' instrumentation and without its SIMD
/// routines, which takes over a tenth of a second a megapixel on an idle core, and fuzz_jpeg decodes
/// each input three times, within a timeout of 10 s (tools/test.sh) on a machine that may be busy
/// several times over.
constexpr qint64 kFuzzBudgetBytes = qint64(2) * 1024 * 1024 * 4;

/// The decoder's own bound on scans (kMostScannedPixels) lets a picture of the budget's size have
/// nearly 4000 scans, each a pass over all its blocks: instrumented, a 16-megapixel picture of 500
/// scans takes over a minute. The targets decode JPEG data only while its scans pass over no more than
/// this, each counted as the picture's area but at least kFuzzLeastPixelsAScanCounts: about a
/// tenth of a second of scans for each decode, so that fuzz_jpeg's three decodes of any input it
/// decodes take about a second on an idle core. A tiny picture may still have more scans than the decoder
/// allows, so that its refusal stays fuzzed.
constexpr qint64 kFuzzMostScannedPixels = qint64(16) << 20;
/// What a scan of a tiny picture costs besides its blocks (its header, its tables), counted as pixels.
constexpr qint64 kFuzzLeastPixelsAScanCounts = qint64(2) << 10;

/// True when whatever JPEG data `bytes` hold, for a picture of `size`, has scans within
/// kFuzzMostScannedPixels. libjpeg finds every scan at a marker, the bytes FF DA (after any number of
/// fill bytes FF), so the pairs FF DA in the bytes are at least the scans of any JPEG data read from
/// them, wherever in the file it lies.
inline bool JpegScansWithinFuzzBudget(QByteArrayView bytes, QSize size)
{
    const qint64 scanCost = std::max(qint64(size.width()) * size.height(), kFuzzLeastPixelsAScanCounts);
    const qint64 mostScans = kFuzzMostScannedPixels / scanCost;
    qint64 scans = 0;
    for (qsizetype at = bytes.indexOf(QByteArrayView("\xFF\xDA", 2)); at >= 0;
         at = bytes.indexOf(QByteArrayView("\xFF\xDA", 2), at + 2)) {
        if (++scans > mostScans)
            return false;
    }
    return true;
}
