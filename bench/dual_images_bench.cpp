// The stereo-pair window's conversion against the combiner alone, on the same 6000 x 4000 pair in the
// same run: BM_DualImagesConvert / BM_GlassesConvertMBS/0 says what the window adds around the combiner
// (the offset of the right view and black and white here) at each step of a slider drag.
#include "BenchRun.h"
#include "BenchTiming.h"

#include "picture/Picture.h"
#include "stereo_pair/frmDualImages.h"

#include <QApplication>
#include <QCheckBox>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

void BM_GlassesConvertMBS(benchmark::State &state)
{
    TimeGlassesConvert(state, Patterns(kWidth, kHeight));
    state.SetBytesProcessed(state.iterations() * qint64(kWidth) * kHeight * 4);
}
BENCHMARK(BM_GlassesConvertMBS)->Arg(0)->Apply(PictureTiming);

void BM_DualImagesConvert(benchmark::State &state)
{
    // Built directly rather than through its accessor, so that it is never shown.
    auto *window = new class frmDualImages();
    window->CheckBox2->setChecked(true);
    const PatternPair &pair = Patterns(kWidth, kHeight);
    window->pLeft = pair.left;
    window->pRight = pair.right;
    window->XAlignment = 12;
    window->YAlignment = -5;
    // The first conversion makes the grey views, which every later step of the drag reuses.
    window->Convert(false);
    // Consecutive steps of a slider drag: the offset changes at every conversion.
    int step = 0;
    for (auto _ : state) {
        window->XAlignment = 12 + (step++ & 1);
        window->Convert(false);
        benchmark::DoNotOptimize(window->pImage.constBits());
    }
    state.SetBytesProcessed(state.iterations() * qint64(kWidth) * kHeight * 4);
    window->isDirty = false;
    delete window;
}
BENCHMARK(BM_DualImagesConvert)->Apply(PictureTiming);

} // namespace

int main(int argc, char **argv)
{
    return RunWithApplication<QApplication>(argc, argv);
}
