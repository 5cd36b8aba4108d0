// Speed of the picture operations on a 6000 x 4000 pair of noise pictures, each beside BM_Copy, a plain
// pass that reads both pictures and writes one: the ratio to it tells how close an operation runs to
// the memory limit. Run with --benchmark_format=json and compare real times.
#include "picture/ConvertPictureTo2x.h"
#include "picture/ConvertPictureToBW.h"
#include "picture/ConvertPictureToSepia.h"
#include "picture/GlassesConvertMBS.h"
#include "picture/PictureFormats.h"
#include "picture/PictureKit.h"
#include "picture/Rotate90CW.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

Picture Noise(quint32 seed)
{
    Picture picture = NewPicture(kWidth, kHeight);
    QRandomGenerator random(seed);
    for (int y = 0; y < kHeight; ++y)
        random.fillRange(reinterpret_cast<quint32 *>(picture.scanLine(y)), kWidth);
    return picture.convertToFormat(QImage::Format_RGB32);
}

const Picture &Left()
{
    static const Picture picture = Noise(1);
    return picture;
}

const Picture &Right()
{
    static const Picture picture = Noise(2);
    return picture;
}

void BM_Copy(benchmark::State &state)
{
    const Picture &left = Left();
    const Picture &right = Right();
    for (auto _ : state) {
        Picture out(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y) {
            const auto *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
            const auto *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
            auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < kWidth; ++x)
                o[x] = (l[x] & 0xFFFF0000u) | (r[x] & 0x0000FFFFu);
        }
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlassesConvertMBS(benchmark::State &state)
{
    const int code = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::GlassesConvertMBS(Left(), Right(), code));
}
BENCHMARK(BM_GlassesConvertMBS)->DenseRange(0, 10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertPictureToBW(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::ConvertPictureToBW(Left(), 0));
}
BENCHMARK(BM_ConvertPictureToBW)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertPictureToSepia(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::ConvertPictureToSepia(Left()));
}
BENCHMARK(BM_ConvertPictureToSepia)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Rotate90CW(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::Rotate90CW(Left()));
}
BENCHMARK(BM_Rotate90CW)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertPictureTo2x(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::ConvertPictureTo2x(Left(), true, false, true));
}
BENCHMARK(BM_ConvertPictureTo2x)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Blur(benchmark::State &state)
{
    const double radius = double(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(BlurMBS(Left(), radius));
}
BENCHMARK(BM_Blur)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
