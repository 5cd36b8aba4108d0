// The card composer against the combiner on the same 6000 x 4000 pair in the same run:
// BM_ComposeCard / BM_GlassesConvertMBS/0 says what composing a default card costs against one pass of
// the anaglyph combiner over the same pictures.
#include "BenchRun.h"
#include "BenchTiming.h"

#include "holmes_card/CardComposer.h"
#include "picture/Picture.h"

#include <QGuiApplication>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

void BM_GlassesConvertMBS(benchmark::State &state)
{
    TimeGlassesConvert(state, Patterns(kWidth, kHeight));
    state.SetBytesProcessed(state.iterations() * qint64(kWidth) * kHeight * 4);
}
BENCHMARK(BM_GlassesConvertMBS)->Arg(0)->Apply(PictureTiming);

void BM_ComposeCard(benchmark::State &state)
{
    const cHolmesCard layout;
    CardSources sources;
    const PatternPair &pair = Patterns(kWidth, kHeight);
    sources.left = pair.left;
    sources.right = pair.right;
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
    return RunWithApplication<QGuiApplication>(argc, argv);
}
