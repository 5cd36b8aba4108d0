// The depth-map conversion against the multi-threaded combine and the blur, on the same 6000 x 4000
// picture in the same run: BM_DepthmapConvert / BM_GlassesConvertMBS/0 says what the shifting walk costs
// beside one pass of the colour rule, and BM_DepthmapConvert/blur50 is to be read against
// BM_GlassesConvertMBS/0 + BM_Blur/50. The conversions report progress as the window does.
// BM_DepthmapConvertAgainstCombine gives the first ratio, and that of stretched maps, timed in pairs.
// BM_DepthmapWindowConvert/blur50 presses "Convert" in the shown window with "Blur Depthmap" at 50, and
// reports how long its thread went without handling events (max_stall_ms), as does
// BM_DepthmapWindowOpenGreyDepthmap, which opens a 6000 x 4000 grey PNG file as the depth map.
#include "AnsweringUi.h"
#include "BenchPaired.h"
#include "BenchRun.h"
#include "BenchTiming.h"
#include "StallProbe.h"

#include "depth_map/frmDepthmapAnaglyph.h"
#include "picture/DepthmapConvert.h"
#include "picture/Picture.h"
#include "picture/PictureKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QSlider>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

/// Soft hills of grey with fine ripples, so that neighbouring pixels shift by different amounts.
Picture Depthmap(int width, int height)
{
    Picture picture = NewPicture(width, height);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int level = ((x * 255 / width) + (y * 255 / height)) / 2 ^ ((x + y) & 7);
            row[x] = qRgb(level, level, level);
        }
    }
    return picture;
}

const Picture &FullDepth()
{
    static const Picture picture = Depthmap(kWidth, kHeight);
    return picture;
}

void BM_GlassesConvertMBS(benchmark::State &state)
{
    TimeGlassesConvert(state, Patterns(kWidth, kHeight));
    state.SetBytesProcessed(state.iterations() * qint64(kWidth) * kHeight * 4);
}
BENCHMARK(BM_GlassesConvertMBS)->Arg(0)->Apply(PictureTiming);

void BM_Blur(benchmark::State &state)
{
    const double radius = double(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(BlurMBS(FullDepth(), radius));
}
BENCHMARK(BM_Blur)->Arg(50)->Apply(PictureTiming);

void RunConvert(benchmark::State &state, const Picture &depth, const DepthmapOptions &options)
{
    const Picture &source = Patterns(kWidth, kHeight).left;
    int lastValue = 0;
    const DepthmapProgress progress = [&lastValue](int value, int) { lastValue = value; };
    for (auto _ : state) {
        DepthmapResult result = ConvertDepthmap(source, depth, options, progress);
        benchmark::DoNotOptimize(result.image.constBits());
    }
    benchmark::DoNotOptimize(lastValue);
    state.SetBytesProcessed(state.iterations() * qint64(kWidth) * kHeight * 4);
}

void BM_DepthmapConvert(benchmark::State &state)
{
    RunConvert(state, FullDepth(), DepthmapOptions{});
}
BENCHMARK(BM_DepthmapConvert)->Apply(PictureTiming);

void BM_DepthmapConvert_blur50(benchmark::State &state)
{
    DepthmapOptions options;
    options.blur = true;
    options.blurRadius = 50;
    RunConvert(state, FullDepth(), options);
}
BENCHMARK(BM_DepthmapConvert_blur50)->Name("BM_DepthmapConvert/blur50")->Apply(PictureTiming);

const Picture &QuarterDepth()
{
    static const Picture picture = Depthmap(kWidth / 4, kHeight / 4);
    return picture;
}

// A quarter-size depth map stretched to the picture, as a small drawn map is.
void BM_DepthmapConvert_stretched(benchmark::State &state)
{
    RunConvert(state, QuarterDepth(), DepthmapOptions{});
}
BENCHMARK(BM_DepthmapConvert_stretched)->Name("BM_DepthmapConvert/stretched")->Apply(PictureTiming);

// The midpoint's level map, applied inside the walk.
void BM_DepthmapConvert_midpoint(benchmark::State &state)
{
    DepthmapOptions options;
    options.midpoint = 128;
    RunConvert(state, FullDepth(), options);
}
BENCHMARK(BM_DepthmapConvert_midpoint)->Name("BM_DepthmapConvert/midpoint")->Apply(PictureTiming);

// The conversion and the combine in pairs (see TimeInPairs), free of the machine's drift. Argument: the
// depth map, 0 the picture's size, 1 a quarter of it, 2 a map drawn at 640 x 480; the last two are
// stretched while walking.
void BM_DepthmapConvertAgainstCombine(benchmark::State &state)
{
    static const Picture drawn = Depthmap(640, 480);
    const Picture *maps[] = {&FullDepth(), &QuarterDepth(), &drawn};
    const Picture &depth = *maps[state.range(0)];
    state.SetLabel(QStringLiteral("%1x%2 map").arg(depth.width()).arg(depth.height()).toStdString());
    const PatternPair &pair = Patterns(kWidth, kHeight);
    TimeInPairs(
        state, 60,
        [&] {
            const DepthmapResult result = ConvertDepthmap(pair.left, depth, DepthmapOptions{}, [](int, int) {});
            benchmark::DoNotOptimize(result.image.constBits());
            return result.outcome == DepthmapOutcome::Converted;
        },
        [&pair] {
            const Picture combined = Module1::GlassesConvertMBS(pair.left, pair.right, 0);
            benchmark::DoNotOptimize(combined.constBits());
            return !combined.isNull();
        });
}
BENCHMARK(BM_DepthmapConvertAgainstCombine)->DenseRange(0, 2)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The class, not its accessor function of the same name.
using DepthmapWindow = class frmDepthmapAnaglyph;

void BM_DepthmapWindowConvert_blur50(benchmark::State &state)
{
    // Built directly rather than through its accessor, and on screen, so that it paints as the user sees it.
    auto *window = new DepthmapWindow();
    ShowOnScreen(window);
    window->SetupFromSingleImage(FullDepth(), Patterns(kWidth, kHeight).left, QStringLiteral("Bench"));
    window->blurBox->setChecked(true);
    window->blurRadiusSlider->setValue(50);
    TimeWithStallProbe(
        state, [](benchmark::State &) {}, [window](benchmark::State &) { window->OnConvertClicked(); });
    if (window->pImage.isNull())
        state.SkipWithError("the window converted nothing");
    window->isDirty = false;
    delete window;
}
BENCHMARK(BM_DepthmapWindowConvert_blur50)->Name("BM_DepthmapWindowConvert/blur50")->Apply(PictureTiming);

void BM_DepthmapWindowOpenGreyDepthmap(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("depth.png"));
    if (!WriteBytes(file, GreyPngBytes(FullDepth()))) {
        state.SkipWithError("the file could not be written");
        return;
    }
    auto *answering = new AnsweringUi;
    std::unique_ptr<UiServices> before = SetUiServices(std::unique_ptr<UiServices>(answering));
    auto *window = new DepthmapWindow();
    ShowOnScreen(window);
    TimeWithStallProbe(
        state,
        [&](benchmark::State &) {
            window->pDepth = Picture();
            answering->files = {file};
        },
        [window](benchmark::State &) { window->_mnuOpenDepthmap_Action(); });
    if (window->pDepth.size() != QSize(kWidth, kHeight) || !answering->messages.isEmpty())
        state.SkipWithError("the depth map did not open");
    delete window;
    SetUiServices(std::move(before));
}
BENCHMARK(BM_DepthmapWindowOpenGreyDepthmap)->Apply(PictureTiming);

} // namespace

int main(int argc, char **argv)
{
    return RunWithApplication<QApplication>(argc, argv);
}
