// The single-image Convert step against the colour rule and the blur on the same 4000 x 3000 picture in
// the same run: BM_SingleImageConvert (a whole-picture selection, depth 5, feather 20, the undo copy
// written meanwhile, as the window does) is to be read against 3 x BM_GlassesConvertMBS/0 + BM_Blur/20 +
// BM_UndoPng. BM_ColorRegion times the growing of a one-colour region over the whole picture alone,
// against BM_GlassesConvertMBS/0. BM_SingleImageWindowConvert presses "Convert" in the shown window on a
// 6000 x 4000 document, and reports how long its thread went without handling events (max_stall_ms).
#include "BenchRun.h"
#include "BenchTiming.h"
#include "StallProbe.h"

#include "picture/Picture.h"
#include "picture/PictureKit.h"
#include "single_image/ColorRegion.h"
#include "single_image/DepthConversion.h"
#include "single_image/TemporaryPictureFile.h"
#include "single_image/frmSingleImage.h"

#include <QApplication>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

void BM_GlassesConvertMBS(benchmark::State &state)
{
    TimeGlassesConvert(state, Patterns(kWidth, kHeight));
}
BENCHMARK(BM_GlassesConvertMBS)->Arg(0)->Apply(PictureTiming);

void BM_Blur(benchmark::State &state)
{
    const double radius = double(state.range(0));
    const Picture &picture = Patterns(kWidth, kHeight).left;
    for (auto _ : state)
        benchmark::DoNotOptimize(BlurMBS(picture, radius));
}
BENCHMARK(BM_Blur)->Arg(20)->Apply(PictureTiming);

void BM_UndoPng(benchmark::State &state)
{
    const Picture &picture = Patterns(kWidth, kHeight).left;
    for (auto _ : state)
        benchmark::DoNotOptimize(TemporaryPictureFile::Write(picture).path());
}
BENCHMARK(BM_UndoPng)->Apply(PictureTiming);

void BM_SingleImageConvert(benchmark::State &state)
{
    SelectionClass all;
    all.Append(0, 0);
    all.Append(0, kHeight - 1);
    all.Append(kWidth - 1, kHeight - 1);
    all.Append(kWidth - 1, 0);
    all.AddtoSelection = true;
    DepthConversion::Settings settings;
    settings.depth = 5;
    settings.code = 0;
    settings.feather = 20;
    const Picture &picture = Patterns(kWidth, kHeight).left;
    for (auto _ : state) {
        DepthConversion::Converted result = DepthConversion::ConvertKeepingUndo(picture, {all}, settings);
        benchmark::DoNotOptimize(result.picture.constBits());
    }
}
BENCHMARK(BM_SingleImageConvert)->Apply(PictureTiming);

void BM_ColorRegion(benchmark::State &state)
{
    static const Picture solid = [] {
        Picture picture = NewPicture(kWidth, kHeight);
        picture.fill(qRgb(40, 80, 120));
        return picture;
    }();
    for (auto _ : state)
        benchmark::DoNotOptimize(ColorRegion::Grow(solid, {kWidth / 2, kHeight / 2}).size());
}
BENCHMARK(BM_ColorRegion)->Apply(PictureTiming);

// The class, not its accessor function of the same name.
using SingleImageWindow = class frmSingleImage;

void BM_SingleImageWindowConvert(benchmark::State &state)
{
    // Built directly rather than through its accessor, and on screen, so that it paints as the user sees it.
    auto *window = new SingleImageWindow();
    ShowOnScreen(window);
    window->mOpenPicture(Patterns(6000, 4000).left, QString());
    TimeWithStallProbe(
        state, [window](benchmark::State &) { window->mSelectAll(); },
        [window](benchmark::State &) { window->OnConvertClicked(); });
    window->isDirty = false;
    delete window;
}
BENCHMARK(BM_SingleImageWindowConvert)->Apply(PictureTiming);

} // namespace

int main(int argc, char **argv)
{
    return RunWithApplication<QApplication>(argc, argv);
}
