// The stereo-pair window's conversion against the combiner alone, on the same 6000 x 4000 pair in the
// same run: BM_DualImagesConvert / BM_GlassesConvertMBS/0 says what the window adds around the combiner
// (the offset of the right view and black and white here) at each step of a slider drag.
#include "BenchTiming.h"

#include "picture/GlassesConvertMBS.h"
#include "picture/Picture.h"
#include "stereo_pair/frmDualImages.h"

#include <QApplication>
#include <QCheckBox>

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

void BM_DualImagesConvert(benchmark::State &state)
{
    // Built directly rather than through its accessor, so that it is never shown.
    auto *window = new class frmDualImages();
    window->CheckBox2->setChecked(true);
    window->pLeft = Left();
    window->pRight = Right();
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
