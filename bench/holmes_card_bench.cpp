// The card composer against the combiner on the same 6000 x 4000 pair in the same run:
// BM_ComposeCard / BM_GlassesConvertMBS/0 says what composing a default card costs against one pass of
// the anaglyph combiner over the same pictures.
#include "BenchTiming.h"

#include "holmes_card/CardComposer.h"
#include "picture/GlassesConvertMBS.h"
#include "picture/Picture.h"

#include <QGuiApplication>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

Picture Pattern(int seed)
{
    Picture picture = NewPicture(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            row[x] = qRgb((x + seed) & 0xFF, (y * 3 + seed) & 0xFF, (x ^ y) & 0xFF);
    }
    return picture;
}

const Picture &Left()
{
    static const Picture picture = Pattern(0);
    return picture;
}

const Picture &Right()
{
    static const Picture picture = Pattern(17);
    return picture;
}

void BM_GlassesConvertMBS(benchmark::State &state)
{
    const int code = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Picture result = Module1::GlassesConvertMBS(Left(), Right(), code);
        benchmark::DoNotOptimize(result.constBits());
    }
    state.SetBytesProcessed(state.iterations() * qint64(kWidth) * kHeight * 4);
}
BENCHMARK(BM_GlassesConvertMBS)->Arg(0)->Apply(PictureTiming);

void BM_ComposeCard(benchmark::State &state)
{
    const cHolmesCard layout;
    CardSources sources;
    sources.left = Left();
    sources.right = Right();
    for (auto _ : state) {
        Picture card = ComposeCard(layout, sources);
        benchmark::DoNotOptimize(card.constBits());
    }
    state.SetBytesProcessed(state.iterations() * qint64(kWidth) * kHeight * 4);
}
BENCHMARK(BM_ComposeCard)->Apply(PictureTiming);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
