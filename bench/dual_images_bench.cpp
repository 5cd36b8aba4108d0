// The stereo-pair window's conversion against the combiner alone, on the same 6000 x 4000 pair in the
// same run: BM_DualImagesConvert / BM_GlassesConvertMBS/0 says what the window adds around the combiner
// (the offset of the right view and black and white here) at each step of a slider drag.
// BM_DualImagesOpenPair opens two 6000 x 4000 JPEG files into the shown window, left then right, and
// BM_DualImagesOpenMpo a two-view MPO file of that size; BM_DualImagesOpenGreyPair opens a grey PNG file
// of that size on the left and the JPEG file on the right, and BM_DualImagesOpenMpoWithoutIndex/<MB> the
// MPO file without its index, followed by that many megabytes of zeros (its views are found by searching
// the whole file). BM_DualImagesOpenMpoOfTwoSizes opens an MPO file whose right view is smaller than its
// left, and BM_DualImagesOpenSideBySide a 12000 x 4000 side-by-side JPEG file. Each reports how long the
// window's thread went without handling events (max_stall_ms).
#include "AnsweringUi.h"
#include "BenchPaired.h"
#include "BenchRun.h"
#include "BenchTiming.h"
#include "StallProbe.h"

#include "picture/Picture.h"
#include "stereo_pair/frmDualImages.h"

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>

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
    window->blackAndWhiteBox->setChecked(true);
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

/// A two-view camera's files, made on first use and kept until the program ends: the views as two JPEG
/// files and as one MPO file. Empty names when they could not be written.
struct CameraFiles
{
    QTemporaryDir folder;
    QString left;
    QString right;
    QString mpo;
    QString grey;
    QString mpoWithoutIndex;
    QString paddedMpoWithoutIndex;
    QString mpoOfTwoSizes;
    QString sideBySide;
};

/// The zeros after the right view of the padded MPO file without an index, in megabytes.
constexpr int kPaddingMb = 256;

const CameraFiles &Files()
{
    static const std::unique_ptr<CameraFiles> files = [] {
        auto made = std::make_unique<CameraFiles>();
        const QByteArray left = JpegBytes(SyntheticPhoto(kWidth, kHeight, 0, 1), 92);
        const QByteArray right = JpegBytes(SyntheticPhoto(kWidth, kHeight, 40, 2), 92);
        made->left = made->folder.filePath(QStringLiteral("left.jpg"));
        made->right = made->folder.filePath(QStringLiteral("right.jpg"));
        made->mpo = made->folder.filePath(QStringLiteral("pair.mpo"));
        made->grey = made->folder.filePath(QStringLiteral("grey.png"));
        made->mpoWithoutIndex = made->folder.filePath(QStringLiteral("without index.mpo"));
        made->paddedMpoWithoutIndex = made->folder.filePath(QStringLiteral("padded without index.mpo"));
        made->mpoOfTwoSizes = made->folder.filePath(QStringLiteral("two sizes.mpo"));
        made->sideBySide = made->folder.filePath(QStringLiteral("side by side.jpg"));
        const QByteArray smallerRight = JpegBytes(SyntheticPhoto(kWidth * 9 / 10, kHeight * 9 / 10, 40, 2), 92);
        if (!WriteBytes(made->left, left) || !WriteBytes(made->right, right) ||
            !WriteBytes(made->mpo, TwoViewMpo(left, right)) ||
            !WriteBytes(made->grey, GreyPngBytes(SyntheticPhoto(kWidth, kHeight, 0, 1))) ||
            !WriteBytes(made->mpoWithoutIndex, TwoViewMpoWithoutIndex(left, right)) ||
            !WriteBytes(made->paddedMpoWithoutIndex,
                        TwoViewMpoWithoutIndex(left, right, qsizetype(kPaddingMb) << 20)) ||
            !WriteBytes(made->mpoOfTwoSizes, TwoViewMpo(left, smallerRight)) ||
            !WriteBytes(made->sideBySide, JpegBytes(SyntheticPhoto(2 * kWidth, kHeight, 0, 3), 92)))
            made->left = made->right = made->mpo = made->grey = made->mpoWithoutIndex = made->paddedMpoWithoutIndex =
                made->mpoOfTwoSizes = made->sideBySide = QString();
        return made;
    }();
    return *files;
}

/// Runs `open` on an emptied, shown window once per iteration, with the open dialogs answering `files`
/// in turn, under the stall probe.
template <class Open> void TimeOpening(benchmark::State &state, const QStringList &files, Open open)
{
    if (files.contains(QString())) {
        state.SkipWithError("the files could not be written");
        return;
    }
    auto *answering = new AnsweringUi;
    std::unique_ptr<UiServices> before = SetUiServices(std::unique_ptr<UiServices>(answering));
    // Built directly rather than through its accessor, and on screen, so that it paints as the user sees it.
    auto *window = new DualImagesWindow();
    ShowOnScreen(window);
    TimeWithStallProbe(
        state,
        [&](benchmark::State &) {
            window->pLeft = window->pRight = window->pImage = Picture();
            answering->files = files;
        },
        [&](benchmark::State &) { open(*window); });
    if (window->pImage.size() != QSize(kWidth, kHeight) || !answering->messages.isEmpty())
        state.SkipWithError("the pair did not open");
    window->isDirty = false;
    delete window;
    SetUiServices(std::move(before));
}

void BM_DualImagesOpenPair(benchmark::State &state)
{
    TimeOpening(state, {Files().left, Files().right}, [](DualImagesWindow &window) {
        window._mnuOpenLeftPicture_Action();
        window._mnuOpenRightPicture_Action();
    });
}
BENCHMARK(BM_DualImagesOpenPair)->Apply(PictureTiming);

void BM_DualImagesOpenMpo(benchmark::State &state)
{
    TimeOpening(state, {Files().mpo}, [](DualImagesWindow &window) { window._mnuOpenMPO_Action(); });
}
BENCHMARK(BM_DualImagesOpenMpo)->Apply(PictureTiming);

void BM_DualImagesOpenGreyPair(benchmark::State &state)
{
    TimeOpening(state, {Files().grey, Files().right}, [](DualImagesWindow &window) {
        window._mnuOpenLeftPicture_Action();
        window._mnuOpenRightPicture_Action();
    });
}
BENCHMARK(BM_DualImagesOpenGreyPair)->Apply(PictureTiming);

void BM_DualImagesOpenMpoWithoutIndex(benchmark::State &state)
{
    const QString &file = state.range(0) == 0 ? Files().mpoWithoutIndex : Files().paddedMpoWithoutIndex;
    TimeOpening(state, {file}, [](DualImagesWindow &window) { window._mnuOpenMPO_Action(); });
}
BENCHMARK(BM_DualImagesOpenMpoWithoutIndex)->Arg(0)->Arg(kPaddingMb)->Apply(PictureTiming);

void BM_DualImagesOpenMpoOfTwoSizes(benchmark::State &state)
{
    TimeOpening(state, {Files().mpoOfTwoSizes}, [](DualImagesWindow &window) { window._mnuOpenMPO_Action(); });
}
BENCHMARK(BM_DualImagesOpenMpoOfTwoSizes)->Apply(PictureTiming);

void BM_DualImagesOpenSideBySide(benchmark::State &state)
{
    TimeOpening(state, {Files().sideBySide}, [](DualImagesWindow &window) { window._mnuOpenDualImage_Action(); });
}
BENCHMARK(BM_DualImagesOpenSideBySide)->Apply(PictureTiming);

} // namespace

int main(int argc, char **argv)
{
    return RunWithApplication<QApplication>(argc, argv);
}
