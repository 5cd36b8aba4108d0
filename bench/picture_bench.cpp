// Speed of the picture operations on 6000 x 4000 noise pictures, each beside two baselines on the same
// thread pool: BM_CopyFresh copies a picture into a new one (the floor of any operation that returns a
// new picture, which pays for fresh memory) and BM_CopyTouched copies it into memory already touched
// (the memory limit). Every result here has the copy's 24 megapixels (rotated for the rotation).
// Compare real times as ratios to BM_CopyFresh; run with --benchmark_repetitions=9
// --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true and read the
// medians. The benchmarks named "...Against..." time an operation and its baseline in pairs and give
// the ratio itself, the steadier reading where the machine's speed drifts.
#include "BenchPaired.h"
#include "BenchTiming.h"

#include "picture/ConvertPictureTo2x.h"
#include "picture/ConvertPictureToBW.h"
#include "picture/ConvertPictureToSepia.h"
#include "picture/PictureKit.h"
#include "picture/PixelRows.h"
#include "picture/Rotate90CW.h"
#include "picture/StereoCombiner.h"

#include <QRandomGenerator>

#include <cstring>
#include <functional>
#include <vector>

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

/// Copies the rows of `from` into `to` (the same size, owned alone) in bands over the thread pool, as
/// the operations split their work.
void CopyOnThePool(const Picture &from, Picture &to)
{
    const uchar *source = from.constBits();
    uchar *target = to.bits();
    const qsizetype stride = to.bytesPerLine();
    ForEachBand(to.height(), to.width(), [=](int firstRow, int endRow) {
        std::memcpy(target + firstRow * stride, source + firstRow * stride, size_t(endRow - firstRow) * stride);
    });
}

void BM_CopyFresh(benchmark::State &state)
{
    for (auto _ : state) {
        Picture copy = NewPictureToOverwrite(kWidth, kHeight);
        CopyOnThePool(Left(), copy);
        benchmark::DoNotOptimize(copy.constBits());
    }
}
BENCHMARK(BM_CopyFresh)->Apply(PictureTiming);

void BM_CopyTouched(benchmark::State &state)
{
    Picture copy = NewPicture(kWidth, kHeight);
    for (auto _ : state) {
        CopyOnThePool(Left(), copy);
        benchmark::DoNotOptimize(copy.constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyTouched)->Apply(PictureTiming);

void BM_GlassesConvertMBS(benchmark::State &state)
{
    const int code = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::GlassesConvertMBS(Left(), Right(), code));
}
BENCHMARK(BM_GlassesConvertMBS)->DenseRange(0, 10)->Apply(PictureTiming);

void BM_ConvertPictureToBW(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::ConvertPictureToBW(Left(), 0));
}
BENCHMARK(BM_ConvertPictureToBW)->Apply(PictureTiming);

void BM_ConvertPictureToSepia(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::ConvertPictureToSepia(Left()));
}
BENCHMARK(BM_ConvertPictureToSepia)->Apply(PictureTiming);

void BM_Rotate90CW(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::Rotate90CW(Left()));
}
BENCHMARK(BM_Rotate90CW)->Apply(PictureTiming);

void BM_ConvertPictureTo2x(benchmark::State &state)
{
    // Half the width doubled: the result has the copy's size, so the ratio compares like with like.
    static const Picture half = Left().copy(0, 0, kWidth / 2, kHeight);
    for (auto _ : state)
        benchmark::DoNotOptimize(Module1::ConvertPictureTo2x(half, true, false, true));
}
BENCHMARK(BM_ConvertPictureTo2x)->Apply(PictureTiming);

void BM_Blur(benchmark::State &state)
{
    const double radius = double(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(BlurMBS(Left(), radius));
}
BENCHMARK(BM_Blur)->Arg(5)->Arg(50)->Apply(PictureTiming);

// ---- The same ratios read in pairs (see TimeInPairs), free of the machine's drift between benchmarks.

struct Operation
{
    const char *name;
    std::function<Picture()> make;
};

const std::vector<Operation> &AgainstTheCopy()
{
    static const std::vector<Operation> operations = [] {
        std::vector<Operation> made;
        for (int code = 0; code <= 4; ++code)
            made.push_back({"GlassesConvertMBS", [code] { return Module1::GlassesConvertMBS(Left(), Right(), code); }});
        made.push_back({"ConvertPictureToBW", [] { return Module1::ConvertPictureToBW(Left(), 0); }});
        made.push_back({"ConvertPictureToSepia", [] { return Module1::ConvertPictureToSepia(Left()); }});
        made.push_back({"Rotate90CW", [] { return Module1::Rotate90CW(Left()); }});
        made.push_back({"ConvertPictureTo2x", [] {
                            static const Picture half = Left().copy(0, 0, kWidth / 2, kHeight);
                            return Module1::ConvertPictureTo2x(half, true, false, true);
                        }});
        return made;
    }();
    return operations;
}

/// Argument: the place of the operation in AgainstTheCopy() (0 to 4 are the glasses codes 0 to 4).
void BM_AgainstCopyFresh(benchmark::State &state)
{
    const Operation &operation = AgainstTheCopy()[std::size_t(state.range(0))];
    state.SetLabel(operation.name);
    TimeInPairs(
        state, 150,
        [&operation] {
            const Picture made = operation.make();
            benchmark::DoNotOptimize(made.constBits());
            return !made.isNull();
        },
        [] {
            Picture copy = NewPictureToOverwrite(kWidth, kHeight);
            CopyOnThePool(Left(), copy);
            benchmark::DoNotOptimize(copy.constBits());
            return true;
        });
}
BENCHMARK(BM_AgainstCopyFresh)->DenseRange(0, 8)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_Blur50AgainstBlur5(benchmark::State &state)
{
    const auto blur = [](double radius) {
        return [radius] {
            const Picture blurred = BlurMBS(Left(), radius);
            benchmark::DoNotOptimize(blurred.constBits());
            return !blurred.isNull();
        };
    };
    TimeInPairs(state, 15, blur(50), blur(5));
}
BENCHMARK(BM_Blur50AgainstBlur5)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
