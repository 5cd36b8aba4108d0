// Two 6000 x 4000 JPEG files to a red/cyan JPEG file, as a batch of pairs would run: both files loaded
// as the stereo-pair window loads a side (the two at once), combined, and written at quality 92 through
// the program's save path. Time per pair. The files are made here, or named by the environment
// variables QUENDREL_BENCH_LEFT_FILE and QUENDREL_BENCH_RIGHT_FILE. Beside it, the steps alone, and
// the JPEG encoder against Qt's writer on the same picture.
#include "BenchPictures.h"
#include "BenchTiming.h"

#include "picture/AlphaConversions.h"
#include "picture/StereoCombiner.h"
#include "picture_files/JpegEncode.h"
#include "picture_files/PictureFileIO.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kQuality = 92;
constexpr int kRedCyan = 0;

struct PairFiles
{
    QTemporaryDir folder;
    QString left;
    QString right;
    QString output;
};

/// The pair named by the environment, or two files made on first use; kept until the program ends.
/// Empty names when the made files could not be written.
const PairFiles &Files()
{
    static const std::unique_ptr<PairFiles> files = [] {
        auto made = std::make_unique<PairFiles>();
        made->output = made->folder.filePath(QStringLiteral("anaglyph.jpg"));
        made->left = qEnvironmentVariable("QUENDREL_BENCH_LEFT_FILE");
        made->right = qEnvironmentVariable("QUENDREL_BENCH_RIGHT_FILE");
        if (made->left.isEmpty() || made->right.isEmpty()) {
            made->left = made->folder.filePath(QStringLiteral("left.jpg"));
            made->right = made->folder.filePath(QStringLiteral("right.jpg"));
            if (!WriteBytes(made->left, JpegBytes(SyntheticPhoto(6000, 4000, 0, 1), kQuality)) ||
                !WriteBytes(made->right, JpegBytes(SyntheticPhoto(6000, 4000, 40, 2), kQuality)))
                made->left = made->right = QString();
        }
        return made;
    }();
    return *files;
}

/// Both sides as the stereo-pair window loads a side (decoded, then made plain 32-bit), the two at once.
std::pair<Picture, Picture> LoadSides(const PairFiles &files)
{
    const auto [left, right] = LoadPicturePair(files.left, files.right);
    return {Module1::ConvertPictureTo32Bit(left.picture), Module1::ConvertPictureTo32Bit(right.picture)};
}

const Picture &Anaglyph()
{
    static const Picture picture = [] {
        const auto [left, right] = LoadSides(Files());
        return left.isNull() || right.isNull() ? Picture() : Module1::GlassesConvertMBS(left, right, kRedCyan);
    }();
    return picture;
}

void BM_PairToJpeg(benchmark::State &state)
{
    const PairFiles &files = Files();
    for (auto _ : state) {
        const auto [left, right] = LoadSides(files);
        if (left.isNull() || right.isNull()) {
            state.SkipWithError("the pair did not load");
            return;
        }
        WritePictureFile(Module1::GlassesConvertMBS(left, right, kRedCyan), files.output, "JPEG", kQuality);
    }
    state.counters["pairs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PairToJpeg)->Apply(PictureTiming);

void BM_LoadPair(benchmark::State &state)
{
    const PairFiles &files = Files();
    for (auto _ : state) {
        const auto sides = LoadSides(files);
        benchmark::DoNotOptimize(sides.first.constBits());
        benchmark::DoNotOptimize(sides.second.constBits());
    }
}
BENCHMARK(BM_LoadPair)->Apply(PictureTiming);

void BM_WriteJpegFile(benchmark::State &state)
{
    const Picture &picture = Anaglyph();
    for (auto _ : state)
        WritePictureFile(picture, Files().output, "JPEG", kQuality);
}
BENCHMARK(BM_WriteJpegFile)->Apply(PictureTiming);

/// The same picture into memory, by Qt's writer and by our encoder, with the bytes each makes.
void BM_JpegByQt(benchmark::State &state)
{
    const Picture &picture = Anaglyph();
    qsizetype size = 0;
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(kQuality);
        writer.write(picture);
        size = bytes.size();
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_JpegByQt)->Apply(PictureTiming);

void BM_EncodeJpeg(benchmark::State &state)
{
    const Picture &picture = Anaglyph();
    qsizetype size = 0;
    for (auto _ : state)
        size = EncodeJpeg(picture, kQuality).size();
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_EncodeJpeg)->Apply(PictureTiming);

} // namespace

BENCHMARK_MAIN();
