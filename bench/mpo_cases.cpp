// Opening a two-view MPO file against opening one of its views alone, as a JPEG file of its own, on a
// 6000 x 4000 file the benchmark makes: the views decode at once, so opening the file should cost little
// more than its larger view, the one with more bytes to decode.
#include "BenchPaired.h"
#include "BenchPictures.h"
#include "BenchTiming.h"

#include "app/Module1.h"
#include "picture_files/MpoFrames.h"
#include "picture_files/OpenMPOFile.h"
#include "picture_files/PictureFileIO.h"

#include <QTemporaryDir>

#include <memory>

namespace {

struct MpoFile
{
    QTemporaryDir folder;
    QString path;
    /// Its view with more bytes to decode, as a JPEG file of its own.
    QString largerView;
};

/// Made on first use and kept (with its folder) until the program ends; empty paths when the files could
/// not be written.
const MpoFile &LargeMpo()
{
    static const std::unique_ptr<MpoFile> file = [] {
        auto made = std::make_unique<MpoFile>();
        const QByteArray bytes = TwoViewMpo(JpegBytes(SyntheticPhoto(6000, 4000, 0, 1), 92),
                                            JpegBytes(SyntheticPhoto(6000, 4000, 40, 2), 92));
        const MpoFrames frames = FindMpoFrames(bytes);
        const QByteArray larger = frames.leftSize >= frames.rightSize ? bytes.mid(frames.leftOffset, frames.leftSize)
                                                                      : bytes.mid(frames.rightOffset, frames.rightSize);
        made->path = made->folder.filePath(QStringLiteral("pair.mpo"));
        made->largerView = made->folder.filePath(QStringLiteral("view.jpg"));
        if (!WriteBytes(made->path, bytes) || !WriteBytes(made->largerView, larger)) {
            made->path.clear();
            made->largerView.clear();
        }
        return made;
    }();
    return *file;
}

/// Opens the larger view's file alone.
bool OpenedView(const MpoFile &file)
{
    const DecodedPicture view =
        file.largerView.isEmpty() ? DecodedPicture() : DecodePictureFile(file.largerView, kNoMemoryBound);
    benchmark::DoNotOptimize(view.picture.constBits());
    return view.failure == OpenFailure::None;
}

void BM_OpenMPOFile(benchmark::State &state)
{
    const MpoFile &file = LargeMpo();
    for (auto _ : state) {
        const Module1::MpoViews views = file.path.isEmpty() ? Module1::MpoViews() : Module1::OpenMPOFile(file.path);
        if (views.failure != OpenFailure::None) {
            state.SkipWithError("the MPO file did not load");
            return;
        }
        benchmark::DoNotOptimize(views.left.constBits());
        benchmark::DoNotOptimize(views.right.constBits());
    }
}
BENCHMARK(BM_OpenMPOFile)->Apply(PictureTiming);

void BM_DecodeOneFrame(benchmark::State &state)
{
    const MpoFile &file = LargeMpo();
    for (auto _ : state) {
        if (!OpenedView(file)) {
            state.SkipWithError("the view did not decode");
            return;
        }
    }
}
BENCHMARK(BM_DecodeOneFrame)->Apply(PictureTiming);

// The two above in pairs, each pair run within a quarter of a second: the ratio they are read for,
// without the drift of the machine between two benchmarks.
void BM_OpenMPOFileAgainstOneFrame(benchmark::State &state)
{
    const MpoFile &file = LargeMpo();
    TimeInPairs(
        state, 60,
        [&file] {
            const Module1::MpoViews views = file.path.isEmpty() ? Module1::MpoViews() : Module1::OpenMPOFile(file.path);
            benchmark::DoNotOptimize(views.left.constBits());
            return views.failure == OpenFailure::None;
        },
        [&file] { return OpenedView(file); });
}
BENCHMARK(BM_OpenMPOFileAgainstOneFrame)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
