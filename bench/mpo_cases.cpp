// Opening a two-view MPO file against decoding one of its views alone, on a 6000 x 4000 file the
// benchmark makes: the views decode at once, so opening the file should cost little more than its
// larger view, the one with more bytes to decode.
#include "BenchPaired.h"
#include "BenchPictures.h"
#include "BenchTiming.h"

#include "app/Module1.h"
#include "picture_files/MpoFrames.h"
#include "picture_files/OpenMPOFile.h"
#include "picture_files/PictureFileIO.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

struct MpoFile
{
    QTemporaryDir folder;
    QString path;
    QByteArray bytes;
};

/// Made on first use and kept (with its folder) until the program ends; an empty path when it could not
/// be written.
const MpoFile &LargeMpo()
{
    static const std::unique_ptr<MpoFile> file = [] {
        auto made = std::make_unique<MpoFile>();
        made->bytes = TwoViewMpo(JpegBytes(SyntheticPhoto(6000, 4000, 0, 1), 92),
                                 JpegBytes(SyntheticPhoto(6000, 4000, 40, 2), 92));
        made->path = made->folder.filePath(QStringLiteral("pair.mpo"));
        QFile out(made->path);
        if (!out.open(QIODevice::WriteOnly) || out.write(made->bytes) != made->bytes.size())
            made->path.clear();
        return made;
    }();
    return *file;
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

QByteArray LargerView(const MpoFile &file)
{
    const MpoFrames frames = FindMpoFrames(file.bytes);
    return frames.leftSize >= frames.rightSize ? file.bytes.mid(frames.leftOffset, frames.leftSize)
                                               : file.bytes.mid(frames.rightOffset, frames.rightSize);
}

void BM_DecodeOneFrame(benchmark::State &state)
{
    const QByteArray larger = LargerView(LargeMpo());
    for (auto _ : state) {
        const Picture view = DecodePicture(larger);
        if (view.isNull()) {
            state.SkipWithError("the view did not decode");
            return;
        }
        benchmark::DoNotOptimize(view.constBits());
    }
}
BENCHMARK(BM_DecodeOneFrame)->Apply(PictureTiming);

// The two above in pairs, each pair run within a quarter of a second: the ratio they are read for,
// without the drift of the machine between two benchmarks.
void BM_OpenMPOFileAgainstOneFrame(benchmark::State &state)
{
    const MpoFile &file = LargeMpo();
    const QByteArray larger = LargerView(file);
    TimeInPairs(
        state, 60,
        [&file] {
            const Module1::MpoViews views = file.path.isEmpty() ? Module1::MpoViews() : Module1::OpenMPOFile(file.path);
            benchmark::DoNotOptimize(views.left.constBits());
            return views.failure == OpenFailure::None;
        },
        [&larger] {
            const Picture view = DecodePicture(larger);
            benchmark::DoNotOptimize(view.constBits());
            return !view.isNull();
        });
}
BENCHMARK(BM_OpenMPOFileAgainstOneFrame)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
