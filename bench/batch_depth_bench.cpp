// The depth-map and the sequential-frames batch runs, red/blue, JPEG out, beside the dual batch run
// over files of the same size in the same run: time per item. The folders are made here: 4 pictures
// and 4 grey depth maps of 6000 x 4000, and 4 right views for the dual run.
#include "BenchPictures.h"
#include "BenchTiming.h"
#include "SilentBatchHost.h"

#include "batch/DepthBatchRun.h"
#include "batch/DualBatchRun.h"
#include "batch/SequentialBatchRun.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kItems = 4;

struct Folders
{
    QTemporaryDir made;
    QString pictures;
    QString maps;
    QString rights;
    QString destination;
    bool ready = false;
};

const Folders &SourceFolders()
{
    static const std::unique_ptr<Folders> folders = [] {
        auto made = std::make_unique<Folders>();
        const QDir root(made->made.path());
        for (const char *name : {"pictures", "maps", "rights", "out"})
            root.mkdir(QString::fromLatin1(name));
        made->pictures = root.filePath(QStringLiteral("pictures"));
        made->maps = root.filePath(QStringLiteral("maps"));
        made->rights = root.filePath(QStringLiteral("rights"));
        made->destination = root.filePath(QStringLiteral("out"));
        for (int n = 0; n < kItems; ++n) {
            const QString name = QStringLiteral("/item%1.jpg").arg(n);
            const Picture depth(SyntheticPhoto(6000, 4000, 0, 21 + n).convertToFormat(QImage::Format_Grayscale8));
            if (!WriteBytes(made->pictures + name, JpegBytes(SyntheticPhoto(6000, 4000, 0, 1 + n), 92)) ||
                !WriteBytes(made->rights + name, JpegBytes(SyntheticPhoto(6000, 4000, 40, 11 + n), 92)) ||
                !WriteBytes(made->maps + name, JpegBytes(depth, 92)))
                return made;
        }
        made->ready = true;
        return made;
    }();
    return *folders;
}

/// Runs `run` (which answers the files written) and reports the time per item.
template <class Run> void TimeRun(benchmark::State &state, int items, Run run)
{
    if (!SourceFolders().ready) {
        state.SkipWithError("the source files could not be made");
        return;
    }
    for (auto _ : state) {
        SilentHost host;
        if (run(host) != items || !host.messages.isEmpty()) {
            state.SkipWithError("the run did not write every file");
            return;
        }
    }
    state.counters["s/item"] =
        benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// The baseline: the dual batch run over pairs of the same size.
void BM_BatchDualRun(benchmark::State &state)
{
    DualBatchSettings settings;
    settings.leftFolder = SourceFolders().pictures;
    settings.rightFolder = SourceFolders().rights;
    settings.destination = SourceFolders().destination;
    settings.naming.jpeg = true;
    TimeRun(state, kItems, [&](SilentHost &host) { return RunDualBatch(settings, host).written.size(); });
}
BENCHMARK(BM_BatchDualRun)->Apply(PictureTiming);

void BM_BatchDepthRun(benchmark::State &state)
{
    DepthBatchSettings settings;
    settings.imageFolder = SourceFolders().pictures;
    settings.depthFolder = SourceFolders().maps;
    settings.destination = SourceFolders().destination;
    settings.naming.jpeg = true;
    TimeRun(state, kItems, [&](SilentHost &host) { return RunDepthBatch(settings, host).written.size(); });
}
BENCHMARK(BM_BatchDepthRun)->Apply(PictureTiming);

/// Each of the four pictures with the next: three items.
void BM_BatchSequentialRun(benchmark::State &state)
{
    SequentialBatchSettings settings;
    settings.source = SourceFolders().pictures;
    settings.destination = SourceFolders().destination;
    settings.jpeg = true;
    TimeRun(state, kItems - 1, [&](SilentHost &host) { return RunSequentialBatch(settings, host).written.size(); });
}
BENCHMARK(BM_BatchSequentialRun)->Apply(PictureTiming);

} // namespace

BENCHMARK_MAIN();
