// The stereo-pair window's conversion against the combiner alone, on the same 6000 x 4000 pair in the
// same run: BM_DualImagesConvert / BM_GlassesConvertMBS/0 says what the window adds around the combiner
// (the offset of the right view and black and white here) at each step of a slider drag.
#include "BenchPaired.h"
#include "BenchRun.h"
#include "BenchTiming.h"

#include "picture/Picture.h"
#include "stereo_pair/frmDualImages.h"

#include <QApplication>
#include <QCheckBox>

#include <memory>

namespace {

// The class, not its accessor function of the same name.
using DualImagesWindow = class frmDualImages;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

void BM_GlassesConvertMBS(benchmark::State &state)
{
    TimeGlassesConvert(state, Patterns(kWidth, kHeight));
    state.SetBytesProcessed(state.iterations() * qint64(kWidth) * kHeight * 4);
}
BENCHMARK(BM_GlassesConvertMBS)->Arg(0)->Apply(PictureTiming);

/// The window with both views loaded, the offsets set and black and white on, its grey views made by a
/// first conversion (every later step of a drag reuses them). Built directly rather than through its
/// accessor, so that it is never shown.
std::unique_ptr<DualImagesWindow, void (*)(DualImagesWindow *)> WindowReadyToDrag()
{
    auto *window = new DualImagesWindow();
    window->CheckBox2->setChecked(true);
    const PatternPair &pair = Patterns(kWidth, kHeight);
    window->pLeft = pair.left;
    window->pRight = pair.right;
    window->XAlignment = 12;
    window->YAlignment = -5;
    window->Convert(false);
    return {window, [](DualImagesWindow *done) {
                done->isDirty = false;
                delete done;
            }};
}

/// One step of a slider drag: the offset changes at every conversion.
void DragStep(DualImagesWindow &window, int &step)
{
    window.XAlignment = 12 + (step++ & 1);
    window.Convert(false);
    benchmark::DoNotOptimize(window.pImage.constBits());
}

void BM_DualImagesConvert(benchmark::State &state)
{
    const auto window = WindowReadyToDrag();
    int step = 0;
    for (auto _ : state)
        DragStep(*window, step);
    state.SetBytesProcessed(state.iterations() * qint64(kWidth) * kHeight * 4);
}
BENCHMARK(BM_DualImagesConvert)->Apply(PictureTiming);

// The two above in pairs (see TimeInPairs): the ratio itself, free of the machine's drift.
void BM_DualImagesConvertAgainstCombine(benchmark::State &state)
{
    const auto window = WindowReadyToDrag();
    const PatternPair &pair = Patterns(kWidth, kHeight);
    int step = 0;
    TimeInPairs(
        state, 150,
        [&] {
            DragStep(*window, step);
            return !window->pImage.isNull();
        },
        [&pair] {
            const Picture combined = Module1::GlassesConvertMBS(pair.left, pair.right, 0);
            benchmark::DoNotOptimize(combined.constBits());
            return !combined.isNull();
        });
}
BENCHMARK(BM_DualImagesConvertAgainstCombine)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return RunWithApplication<QApplication>(argc, argv);
}
