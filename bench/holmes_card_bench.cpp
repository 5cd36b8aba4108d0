// The card composer against the combiner on the same 6000 x 4000 pair in the same run:
// BM_ComposeCard / BM_GlassesConvertMBS/0 says what composing a default card costs against one pass of
// the anaglyph combiner over the same pictures.
// BM_HolmesCardOpenMpo opens a two-view MPO file of 6000 x 4000 views into the shown window, and
// BM_HolmesCardOpenSideBySide a 12000 x 4000 side-by-side JPEG file; each reports how long the window's
// thread went without handling events (max_stall_ms).
#include "AnsweringUi.h"
#include "BenchRun.h"
#include "BenchTiming.h"
#include "StallProbe.h"

#include "holmes_card/CardComposer.h"
#include "holmes_card/frmHolmesCard.h"
#include "picture/Picture.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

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

// The class, not its accessor function of the same name.
using HolmesCardWindow = class frmHolmesCard;

/// A two-view camera's MPO file and a side-by-side picture of the same size of view, made on first use
/// and kept until the program ends. Empty names when they could not be written.
struct CameraFiles
{
    QTemporaryDir folder;
    QString mpo;
    QString sideBySide;
};

const CameraFiles &Files()
{
    static const std::unique_ptr<CameraFiles> files = [] {
        auto made = std::make_unique<CameraFiles>();
        const QByteArray left = JpegBytes(SyntheticPhoto(kWidth, kHeight, 0, 1), 92);
        const QByteArray right = JpegBytes(SyntheticPhoto(kWidth, kHeight, 40, 2), 92);
        made->mpo = made->folder.filePath(QStringLiteral("pair.mpo"));
        made->sideBySide = made->folder.filePath(QStringLiteral("side by side.jpg"));
        if (!WriteBytes(made->mpo, TwoViewMpo(left, right)) ||
            !WriteBytes(made->sideBySide, JpegBytes(SyntheticPhoto(2 * kWidth, kHeight, 0, 3), 92)))
            made->mpo = made->sideBySide = QString();
        return made;
    }();
    return *files;
}

/// Runs `open` on an emptied, shown window once per iteration, with the open dialog answering `file`,
/// under the stall probe.
template <class Open> void TimeOpening(benchmark::State &state, const QString &file, Open open)
{
    if (file.isEmpty()) {
        state.SkipWithError("the files could not be written");
        return;
    }
    auto *answering = new AnsweringUi;
    std::unique_ptr<UiServices> before = SetUiServices(std::unique_ptr<UiServices>(answering));
    // Built directly rather than through its accessor, and on screen, so that it paints as the user sees it.
    auto *window = new HolmesCardWindow();
    ShowOnScreen(window);
    TimeWithStallProbe(
        state,
        [&](benchmark::State &) {
            window->pLeft = window->pRight = window->pImage = Picture();
            answering->files = QStringList{file};
        },
        [&](benchmark::State &) { open(*window); });
    if (window->pImage.isNull() || window->pRight.size() != QSize(kWidth, kHeight) || !answering->messages.isEmpty())
        state.SkipWithError("the pair did not open");
    window->isDirty = false;
    delete window;
    SetUiServices(std::move(before));
}

void BM_HolmesCardOpenMpo(benchmark::State &state)
{
    TimeOpening(state, Files().mpo, [](HolmesCardWindow &window) { window._mnuOpenMPO_Action(); });
}
BENCHMARK(BM_HolmesCardOpenMpo)->Apply(PictureTiming);

void BM_HolmesCardOpenSideBySide(benchmark::State &state)
{
    TimeOpening(state, Files().sideBySide, [](HolmesCardWindow &window) { window._mnuOpenDualImage_Action(); });
}
BENCHMARK(BM_HolmesCardOpenSideBySide)->Apply(PictureTiming);

} // namespace

int main(int argc, char **argv)
{
    return RunWithApplication<QApplication>(argc, argv);
}
