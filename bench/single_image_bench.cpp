// The single-image window's zoom against a plain copy of the same 6000 x 4000 picture in the same run:
// BM_ZoomPicture/row / BM_PlainCopy says what one zoom change costs beside touching the document once.
// BM_PaintVisible draws the part of a zoomed picture a 1700 x 1000 canvas shows, as one scroll step does.
#include "BenchTiming.h"

#include "picture/Picture.h"
#include "single_image/SingleImageGeometry.h"

#include <QPainter>

#include <cstring>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const Picture &Document()
{
    static const Picture picture = [] {
        Picture made = NewPicture(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            auto *row = reinterpret_cast<QRgb *>(made.scanLine(y));
            for (int x = 0; x < kWidth; ++x)
                row[x] = qRgb(x & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF);
        }
        return made;
    }();
    return picture;
}

void BM_PlainCopy(benchmark::State &state)
{
    const Picture &source = Document();
    for (auto _ : state) {
        Picture copy = NewPictureToOverwrite(kWidth, kHeight);
        std::memcpy(copy.bits(), source.constBits(), static_cast<size_t>(source.sizeInBytes()));
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(BM_PlainCopy)->Apply(PictureTiming);

void BM_ZoomPicture(benchmark::State &state)
{
    const Picture &source = Document();
    const int row = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Picture zoomed = SingleImageGeometry::ZoomPicture(source, row);
        benchmark::DoNotOptimize(zoomed.constBits());
    }
}
BENCHMARK(BM_ZoomPicture)->DenseRange(1, 4)->Apply(PictureTiming);

void BM_PaintVisible(benchmark::State &state)
{
    const Picture shown = SingleImageGeometry::ZoomPicture(Document(), 1);
    QImage canvas(1700, 1000, QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        QPainter g(&canvas);
        const QRect source(QPoint(step % 2000, step % 1000), canvas.size());
        g.drawImage(QPoint(0, 0), shown, source);
        ++step;
    }
}
BENCHMARK(BM_PaintVisible)->Apply(PictureTiming);

} // namespace

BENCHMARK_MAIN();
