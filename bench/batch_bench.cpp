// A "Dual Folders" batch run, red/blue, JPEG out, over the pairs of two folders: time per pair. The
// folders are named by QUENDREL_BENCH_LEFT and QUENDREL_BENCH_RIGHT, or made here (4 pairs of
// 6000 x 4000 JPEG files). Beside it, in the same run: the same run without decoding ahead, and a
// plain copy of the same source bytes into the destination, the floor any run stands on.
#include "BenchPictures.h"
#include "BenchTiming.h"
#include "SilentBatchHost.h"

#include "batch/BatchFolder.h"
#include "batch/DualBatchRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kMadePairs = 4;

struct Folders
{
    QTemporaryDir made;
    QString left;
    QString right;
    QString destination;
    int pairs = 0;
};

const Folders &SourceFolders()
{
    static const std::unique_ptr<Folders> folders = [] {
        auto made = std::make_unique<Folders>();
        QDir(made->made.path()).mkdir(QStringLiteral("out"));
        made->destination = made->made.filePath(QStringLiteral("out"));
        made->left = qEnvironmentVariable("QUENDREL_BENCH_LEFT");
        made->right = qEnvironmentVariable("QUENDREL_BENCH_RIGHT");
        if (made->left.isEmpty() || made->right.isEmpty()) {
            QDir(made->made.path()).mkdir(QStringLiteral("left"));
            QDir(made->made.path()).mkdir(QStringLiteral("right"));
            made->left = made->made.filePath(QStringLiteral("left"));
            made->right = made->made.filePath(QStringLiteral("right"));
            for (int n = 0; n < kMadePairs; ++n) {
                const QString name = QStringLiteral("/pair%1.jpg").arg(n);
                if (!WriteBytes(made->left + name, JpegBytes(SyntheticPhoto(6000, 4000, 0, 1 + n), 92)) ||
                    !WriteBytes(made->right + name, JpegBytes(SyntheticPhoto(6000, 4000, 40, 11 + n), 92)))
                    return made;
            }
        }
        const QList<BatchFolderItem> left = ListBatchFolder(made->left);
        const QList<BatchFolderItem> right = ListBatchFolder(made->right);
        made->pairs = int(std::min(left.size(), right.size()));
        return made;
    }();
    return *folders;
}

void RunBatch(benchmark::State &state, bool overlap)
{
    const Folders &folders = SourceFolders();
    if (folders.pairs < 1) {
        state.SkipWithError("no pairs to convert");
        return;
    }
    DualBatchSettings settings;
    settings.leftFolder = folders.left;
    settings.rightFolder = folders.right;
    settings.destination = folders.destination;
    settings.glassesCode = 0;
    settings.naming.jpeg = true;
    settings.overlap = overlap;
    for (auto _ : state) {
        SilentHost host;
        const DualBatchResult result = RunDualBatch(settings, host);
        if (!host.messages.isEmpty() || result.written.isEmpty()) {
            state.SkipWithError("the run wrote nothing");
            return;
        }
    }
    state.counters["s/pair"] =
        benchmark::Counter(folders.pairs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BatchDualRun(benchmark::State &state)
{
    RunBatch(state, true);
}
BENCHMARK(BM_BatchDualRun)->Apply(PictureTiming);

void BM_BatchDualRunWithoutDecodingAhead(benchmark::State &state)
{
    RunBatch(state, false);
}
BENCHMARK(BM_BatchDualRunWithoutDecodingAhead)->Apply(PictureTiming);

/// The baseline: every source file read and written once as it is.
void BM_CopySourceBytes(benchmark::State &state)
{
    const Folders &folders = SourceFolders();
    const QList<BatchFolderItem> left = ListBatchFolder(folders.left);
    const QList<BatchFolderItem> right = ListBatchFolder(folders.right);
    for (auto _ : state) {
        for (int n = 0; n < folders.pairs; ++n) {
            for (const BatchFolderItem *item : {&left[n], &right[n]}) {
                QFile file(item->path);
                if (!file.open(QIODevice::ReadOnly) ||
                    !WriteBytes(folders.destination + QStringLiteral("/copy.jpg"), file.readAll())) {
                    state.SkipWithError("the copy failed");
                    return;
                }
            }
        }
    }
}
BENCHMARK(BM_CopySourceBytes)->Apply(PictureTiming);

} // namespace

BENCHMARK_MAIN();
