#include "PixelRows.h"
#include "app/WorkPool.h"

#include <QThreadPool>

#include <algorithm>

Picture AsRgb32(const Picture &picture)
{
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return picture;
    default:
        return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

void ForEachBand(int count, int across, const std::function<void(int first, int end)> &work)
{
    // Below this the cost of waking the pool is larger than the work.
    constexpr qint64 kParallelPixels = 1 << 20;
    const int threads = WorkPool().maxThreadCount();
    if (qint64(count) * across < kParallelPixels || threads < 2 || count < 2) {
        work(0, count);
        return;
    }
    // A few bands per thread evens out threads that start late.
    const int bandCount = std::min(count, threads * 4);
    // The calling thread is one of the threads.
    ShareOut(bandCount, threads - 1, [count, bandCount, &work](int band) {
        work(int(qint64(count) * band / bandCount), int(qint64(count) * (band + 1) / bandCount));
    });
}
