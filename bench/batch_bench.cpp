// A "Dual Folders" batch run, red/blue, JPEG out, over the pairs of two folders: time per pair, and
// the run's peak memory in decoded pictures. The folders are named by QUENDREL_BENCH_LEFT and
// QUENDREL_BENCH_RIGHT, or made here (4 pairs of 6000 x 4000 JPEG files). Beside it, in the same run:
// the same run without decoding ahead, and a plain copy of the same source bytes into the destination,
// the floor any run stands on. Then the "Batch - Dual Images" window itself over the first two pairs
// with PNG out, and how long its thread went without handling events.
#include "BenchPictures.h"
#include "BenchRun.h"
#include "BenchTiming.h"
#include "SilentBatchHost.h"

#include "app/UiServices.h"
#include "batch/BatchFolder.h"
#include "batch/DualBatchRun.h"
#include "batch/frmDualFrameSequentialImages.h"
#include "picture/RecycledPictureMemory.h"
#include "picture_files/PictureBudget.h"
#include "picture_files/PictureFileIO.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

#include <malloc.h>

namespace {

constexpr int kMadePairs = 4;

struct Folders
{
    QTemporaryDir made;
    QString left;
    QString right;
    QString destination;
    int pairs = 0;
    qint64 pictureBytes = 0; ///< one decoded picture of the first left file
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
        if (made->pairs >= 1)
            made->pictureBytes = PictureBytes(ProbePictureFile(left.front().path).size);
        return made;
    }();
    return *folders;
}

/// A line of /proc/self/status ("VmRSS", "VmHWM") in bytes; -1 when it cannot be read.
qint64 StatusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            const QByteArray kilobytes = line.mid(prefix.size()).trimmed().split(' ').front();
            bool ok = false;
            const qint64 value = kilobytes.toLongLong(&ok);
            return ok ? value * 1024 : -1;
        }
    }
    return -1;
}

/// One run's peak resident memory above what the process held just before it, in decoded pictures of
/// `pictureBytes`; -1 when the system does not tell. Picture memory kept for reuse and the allocator's
/// free memory are given back first, and the peak is reset, so that nothing of the benchmark's own
/// setup or earlier runs counts.
double PeakPictures(const DualBatchSettings &settings, qint64 pictureBytes)
{
    ReleaseRecycledPictureMemory();
    malloc_trim(0);
    const qint64 before = StatusBytes("VmRSS");
    QFile peak(QStringLiteral("/proc/self/clear_refs"));
    if (before < 0 || pictureBytes <= 0 || !peak.open(QIODevice::WriteOnly) || peak.write("5") != 1)
        return -1;
    peak.close();
    SilentHost host;
    RunDualBatch(settings, host);
    const qint64 highest = StatusBytes("VmHWM");
    return highest < 0 ? -1 : double(highest - before) / double(pictureBytes);
}

/// The measured run: the source folders, red/blue, JPEG out.
DualBatchSettings RunSettings(bool overlap)
{
    DualBatchSettings settings;
    settings.leftFolder = SourceFolders().left;
    settings.rightFolder = SourceFolders().right;
    settings.destination = SourceFolders().destination;
    settings.glassesCode = 0;
    settings.naming.jpeg = true;
    settings.overlap = overlap;
    return settings;
}

void RunBatch(benchmark::State &state, bool overlap)
{
    const Folders &folders = SourceFolders();
    if (folders.pairs < 1) {
        state.SkipWithError("no pairs to convert");
        return;
    }
    const DualBatchSettings settings = RunSettings(overlap);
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

/// Beside the time, the peak memory of one more run, outside the timed ones.
void BM_BatchDualRun(benchmark::State &state)
{
    RunBatch(state, true);
    if (state.error_occurred())
        return;
    if (const double pictures = PeakPictures(RunSettings(true), SourceFolders().pictureBytes); pictures >= 0)
        state.counters["peak_pictures"] = pictures;
    else
        state.SetLabel("peak memory not measured");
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

/// The pairs the window converts: enough for one pass whose next pair decodes meanwhile.
constexpr int kWindowPairs = 2;

/// @brief Copies of the first pairs of the source folders, and a destination, for the window.
struct WindowFolders
{
    QString left;
    QString right;
    QString destination;
    bool ready = false;
};

const WindowFolders &WindowSourceFolders()
{
    static const WindowFolders folders = [] {
        const Folders &source = SourceFolders();
        WindowFolders made;
        const QDir root(source.made.path());
        for (const char *name : {"window_left", "window_right", "window_out"})
            root.mkdir(QString::fromLatin1(name));
        made.left = root.filePath(QStringLiteral("window_left"));
        made.right = root.filePath(QStringLiteral("window_right"));
        made.destination = root.filePath(QStringLiteral("window_out"));
        if (source.pairs < kWindowPairs)
            return made;
        const QList<BatchFolderItem> left = ListBatchFolder(source.left);
        const QList<BatchFolderItem> right = ListBatchFolder(source.right);
        for (int n = 0; n < kWindowPairs; ++n) {
            if (!QFile::copy(left[n].path, made.left + u'/' + left[n].name) ||
                !QFile::copy(right[n].path, made.right + u'/' + right[n].name))
                return made;
        }
        made.ready = true;
        return made;
    }();
    return folders;
}

/// @brief A user who is never shown a dialog: the messages a run would have shown are kept, and
///        anything else asked is answered as cancelled.
class SilentUi : public UiServices
{
public:
    void messageBox(const QString &message, int) override { messages << message; }
    void msgBox(const QString &message) override { messages << message; }
    Answer question(QWidget *, const QString &message, const QString &, const QString &, const QString &, int) override
    {
        messages << message;
        return Answer::Cancel;
    }
    QString openFile(QWidget *, const QStringList &, const QString &, const QString &) override { return {}; }
    SaveFileResult saveFile(QWidget *, const QString &, const QStringList &, const QString &) override { return {}; }
    QString chooseFolder(QWidget *, const QString &, const QString &) override { return {}; }
    bool selectColor(QWidget *, QColor &, const QString &) override { return false; }
    bool pageSetup(QWidget *, QPrinter &) override { return false; }
    bool printDialog(QWidget *, QPrinter &, int &) override { return false; }
    QAction *contextMenu(QMenu &, const QPoint &) override { return nullptr; }
    int showModal(QDialog &) override { return 0; }
    bool openUrl(const QUrl &) override { return false; }
    Qt::KeyboardModifiers keyboardModifiers() override { return Qt::NoModifier; }
    QRect screenGeometry() override { return QRect(0, 0, 1920, 1080); }

    QStringList messages;
};

/// @brief A 16 ms timer on the window's thread and the largest gap between its ticks: the longest the
///        window went without repainting or seeing a press.
class StallProbe
{
public:
    StallProbe()
    {
        myTimer.setTimerType(Qt::PreciseTimer);
        myTimer.setInterval(16);
        QObject::connect(&myTimer, &QTimer::timeout, &myTimer, [this] { Tick(); });
        myClock.start();
        myTimer.start();
    }

    /// The largest gap, the one still open included, in milliseconds.
    double Stop()
    {
        Tick();
        myTimer.stop();
        return double(myLargest) / 1e6;
    }

private:
    void Tick()
    {
        const qint64 now = myClock.nsecsElapsed();
        myLargest = std::max(myLargest, now - myLast);
        myLast = now;
    }

    QTimer myTimer;
    QElapsedTimer myClock;
    qint64 myLast = 0;
    qint64 myLargest = 0;
};

/// The "Batch - Dual Images" window converting two pairs to PNG files, its pool leaving a core free as
/// the program's does: time per run, and the window thread's longest stall in any run.
void BM_BatchDualWindowPngPass(benchmark::State &state)
{
    const WindowFolders &folders = WindowSourceFolders();
    if (!folders.ready) {
        state.SkipWithError("no pairs to convert");
        return;
    }
    auto *const ui = new SilentUi;
    std::unique_ptr<UiServices> previous = SetUiServices(std::unique_ptr<UiServices>(ui));
    double largest = 0;
    for (auto _ : state) {
        class frmDualFrameSequentialImages *const window = frmDualFrameSequentialImages();
        window->leftFolder = folders.left;
        window->rightFolder = folders.right;
        window->destinationFolder = folders.destination;
        window->GotDestFolder = true;
        window->jpegCompressionBox->setChecked(false);
        QCoreApplication::processEvents();
        StallProbe probe;
        window->startButton->click();
        largest = std::max(largest, probe.Stop());
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!ui->messages.isEmpty() ||
            QDir(folders.destination).entryList({QStringLiteral("*.png")}, QDir::Files).size() != kWindowPairs) {
            state.SkipWithError("the window did not write every file");
            break;
        }
    }
    SetUiServices(std::move(previous));
    state.counters["max_stall_ms"] = largest;
}
BENCHMARK(BM_BatchDualWindowPngPass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return RunWithApplication<QApplication>(argc, argv);
}
