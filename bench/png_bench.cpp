// PNG through the program's save path against Qt's writer, a 16-bit RGB PNG file of a million small
// chunks before its pixels, with a key colour and without, through the program's decode against Qt's
// reader alone, a PNG file whose texts inflate far beyond it through the program's decode against
// inflating what its texts may, and two PNG files to a red/cyan PNG file end to end. The pair comes
// from QUENDREL_BENCH_LEFT_PNG and QUENDREL_BENCH_RIGHT_PNG when they are set (a named file that does
// not exist yet is made there and kept, so that bench/png_vs_vips.sh times the vips tools on the same
// two files), otherwise it is made in a temporary folder. The pool leaves a core free, as the program's
// does.
#include "BenchPaired.h"
#include "BenchPictures.h"
#include "BenchTiming.h"

#include "app/Exceptions.h"
#include "picture/AlphaConversions.h"
#include "picture/StereoCombiner.h"
#include "picture_files/PictureFileIO.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <QtEndian>

#include <zlib.h>

#include <array>
#include <memory>

namespace {

constexpr int kRedCyan = 0;
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
/// Qt's writer at the zlib level (5) the save path gave it before our encoder.
constexpr int kQtPngQuality = 45;

struct Files
{
    QTemporaryDir folder;
    QString left;
    QString right;

    QString path(const char *name) const { return folder.filePath(QString::fromLatin1(name)); }
};

/// A file named by the environment, or by `fallback` when the variable is unset; made from the
/// synthetic photograph when it does not exist. Empty when it could not be made.
QString PairFile(const char *variable, const QString &fallback, int shift, quint32 seed)
{
    QString path = qEnvironmentVariable(variable);
    if (path.isEmpty())
        path = fallback;
    if (!QFileInfo::exists(path)) {
        try {
            WritePictureFile(SyntheticPhoto(kWidth, kHeight, shift, seed), path, "PNG");
        } catch (const RuntimeException &) {
            return {};
        }
    }
    return path;
}

const Files &TheFiles()
{
    static const std::unique_ptr<Files> files = [] {
        auto made = std::make_unique<Files>();
        made->left = PairFile("QUENDREL_BENCH_LEFT_PNG", made->path("left.png"), 0, 1);
        made->right = PairFile("QUENDREL_BENCH_RIGHT_PNG", made->path("right.png"), 40, 2);
        return made;
    }();
    return *files;
}

const Picture &Photo()
{
    static const Picture picture = SyntheticPhoto(kWidth, kHeight, 0, 1);
    return picture;
}

/// Today's path before our encoder: Qt's writer through a QSaveFile, on the calling thread.
bool WriteByQt(const Picture &picture, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "png");
    writer.setQuality(kQtPngQuality);
    return writer.write(picture) && file.commit();
}

bool WriteOurs(const Picture &picture, const QString &path)
{
    try {
        WritePictureFile(picture, path, "PNG");
        return true;
    } catch (const RuntimeException &) {
        return false;
    }
}

void BM_WritePng(benchmark::State &state)
{
    const QString path = TheFiles().path("ours.png");
    for (auto _ : state)
        if (!WriteOurs(Photo(), path)) {
            state.SkipWithError("the file was not written");
            return;
        }
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_WritePng)->Apply(PictureTiming);

void BM_WritePngByQt(benchmark::State &state)
{
    const QString path = TheFiles().path("qt.png");
    for (auto _ : state)
        if (!WriteByQt(Photo(), path)) {
            state.SkipWithError("the file was not written");
            return;
        }
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_WritePngByQt)->Apply(PictureTiming);

/// The two writers in pairs, one right after the other: "ratio" is ours over Qt's.
void BM_WritePngAgainstQt(benchmark::State &state)
{
    const Files &files = TheFiles();
    TimeInPairs(
        state, 4, [&files] { return WriteOurs(Photo(), files.path("ours.png")); },
        [&files] { return WriteByQt(Photo(), files.path("qt.png")); });
}
BENCHMARK(BM_WritePngAgainstQt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

QByteArray PngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk += QByteArray(type, 4) + data;
    const auto checked = reinterpret_cast<const Bytef *>(chunk.constData() + 4);
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, checked, uInt(chunk.size() - 4))), crc.data());
    return chunk + crc;
}

/// A 37 x 23 16-bit RGB PNG file with a million empty private chunks between its header and its pixel
/// data: 12 MB, which Qt's reader passes over one by one. Index 0 without a key colour, 1 with one.
const std::array<QString, 2> &ManyChunksPng()
{
    static const std::unique_ptr<Files> folder = std::make_unique<Files>();
    static const std::array<QString, 2> paths = [] {
        constexpr int kChunks = 1'000'000;
        Picture picture(37, 23, QImage::Format_RGBX64);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixelColor(x, y, QColor::fromRgba64(quint16(1000 * x), quint16(2000 * y), 7, 65535));
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        QImageWriter(&written, "png").write(picture);
        const QByteArray plain = written.data();
        // The signature and the header chunk.
        constexpr qsizetype kHeaderEnd = 8 + 25;
        QByteArray key(6, '\0');
        qToBigEndian(quint16(2000), key.data() + 2);
        qToBigEndian(quint16(7), key.data() + 4);
        const QByteArray chunks = PngChunk("prIv", {}).repeated(kChunks);
        std::array<QString, 2> made;
        for (const bool keyed : {false, true}) {
            const QString path = folder->path(keyed ? "many_chunks_key.png" : "many_chunks.png");
            const QByteArray bytes = plain.first(kHeaderEnd) + chunks + (keyed ? PngChunk("tRNS", key) : QByteArray()) +
                                     plain.sliced(kHeaderEnd);
            if (plain.size() > kHeaderEnd && plain.mid(12, 4) == "IHDR" && WriteBytes(path, bytes))
                made[keyed] = path;
        }
        return made;
    }();
    return paths;
}

bool DecodedByUs(const QString &path)
{
    const DecodedPicture decoded = DecodePictureFile(path, kNoMemoryBound);
    benchmark::DoNotOptimize(decoded.picture.constBits());
    return decoded.failure == OpenFailure::None;
}

bool DecodedByQt(const QString &path)
{
    QImageReader reader(path, "png");
    Picture picture;
    const bool read = reader.read(&picture);
    benchmark::DoNotOptimize(picture.constBits());
    return read;
}

/// The program's decode against Qt's reader alone on the same file, in pairs: "ratio" is ours over Qt's.
void BM_DecodeManyChunksPngAgainstQt(benchmark::State &state)
{
    const QString &path = ManyChunksPng()[std::size_t(state.range(0))];
    if (path.isEmpty()) {
        state.SkipWithError("the file could not be made");
        return;
    }
    TimeInPairs(
        state, 10, [&path] { return DecodedByUs(path); }, [&path] { return DecodedByQt(path); });
}
BENCHMARK(BM_DecodeManyChunksPngAgainstQt)
    ->ArgName("key")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

/// A 37 x 23 RGB PNG file with 300 compressed texts each side of its pixel data, each of which inflates
/// to 7.9 MB: 4.6 MB of file whose texts inflate to 4.7 GB, of which a decode inflates a bounded part.
const QString &InflatingTextsPng()
{
    static const std::unique_ptr<Files> folder = std::make_unique<Files>();
    static const QString path = [] {
        Picture picture(37, 23, QImage::Format_RGB32);
        picture.fill(QColor(200, 100, 50));
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        QImageWriter(&written, "png").write(picture);
        const QByteArray plain = written.data();
        const qsizetype pixelsAt = plain.indexOf("IDAT") - 4;
        const QByteArray inflating = qCompress(QByteArray(7'900'000, 'A')).mid(4);
        QByteArray texts;
        for (int i = 0; i < 150; ++i) {
            const QByteArray keyword = "Comment" + QByteArray::number(i);
            texts += PngChunk("zTXt", keyword + '\0' + '\0' + inflating) +
                     PngChunk("iTXt", keyword + '\0' + '\1' + '\0' + '\0' + '\0' + inflating);
        }
        const qsizetype endAt = plain.size() - 12;
        const QString made = folder->path("inflating_texts.png");
        if (pixelsAt < 0 || plain.sliced(endAt + 4, 4) != "IEND" ||
            !WriteBytes(made, plain.first(pixelsAt) + texts + plain.sliced(pixelsAt, endAt - pixelsAt) + texts +
                                  plain.sliced(endAt)))
            return QString();
        return made;
    }();
    return path;
}

/// zlib inflating 16 MB of one repeated byte, what the decode of InflatingTextsPng may inflate all told.
bool InflatedBound()
{
    static const QByteArray compressed = qCompress(QByteArray(16'000'000, 'A')).mid(4);
    static QByteArray inflated(16'000'000, '\0');
    uLongf size = uLongf(inflated.size());
    const bool whole =
        uncompress(reinterpret_cast<Bytef *>(inflated.data()), &size,
                   reinterpret_cast<const Bytef *>(compressed.constData()), uLong(compressed.size())) == Z_OK;
    benchmark::DoNotOptimize(inflated.constData());
    return whole;
}

/// The program's decode of a file whose texts inflate far beyond it, against inflating the most its
/// texts may inflate to, in pairs: "ratio" is the decode's over the inflating's, a few while the bound
/// holds (the texts it keeps become strings too) and about 300 where every text is inflated.
void BM_DecodeInflatingTextsPngAgainstBound(benchmark::State &state)
{
    const QString &path = InflatingTextsPng();
    if (path.isEmpty()) {
        state.SkipWithError("the file could not be made");
        return;
    }
    TimeInPairs(
        state, 10, [&path] { return DecodedByUs(path); }, [] { return InflatedBound(); });
}
BENCHMARK(BM_DecodeInflatingTextsPngAgainstBound)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

/// The 64 x 48 RGB PNG file of the pixels (4x, 5y, xy) whose deflate stream goes on after its last row
/// with `gigabytes` of zeros, a kilobyte of file a megabyte, then a text chunk; index 0 without the
/// zeros, 1 with 4 GB of them (4 MB of file).
const std::array<QString, 2> &PastLastRowPng()
{
    static const std::unique_ptr<Files> folder = std::make_unique<Files>();
    static const std::array<QString, 2> paths = [] {
        constexpr int kSide[] = {64, 48};
        QByteArray rows;
        for (int y = 0; y < kSide[1]; ++y) {
            rows += '\0';
            for (int x = 0; x < kSide[0]; ++x)
                rows += QByteArray(1, char(4 * x)) + char(5 * y) + char(x * y);
        }
        QByteArray header(13, '\0');
        qToBigEndian(quint32(kSide[0]), header.data());
        qToBigEndian(quint32(kSide[1]), header.data() + 4);
        header[8] = 8;
        header[9] = 2;
        std::array<QString, 2> made;
        for (const int gigabytes : {0, 4}) {
            z_stream stream{};
            if (deflateInit(&stream, 9) != Z_OK)
                return made;
            QByteArray data;
            const auto deflated = [&](QByteArray input, int flush) {
                stream.next_in = reinterpret_cast<Bytef *>(input.data());
                stream.avail_in = uInt(input.size());
                do {
                    char out[1 << 16];
                    stream.next_out = reinterpret_cast<Bytef *>(out);
                    stream.avail_out = sizeof out;
                    deflate(&stream, flush);
                    data.append(out, qsizetype(sizeof out - stream.avail_out));
                } while (stream.avail_out == 0);
            };
            deflated(rows, Z_NO_FLUSH);
            const QByteArray zeros(1 << 24, '\0');
            for (int block = 0; block < gigabytes << 6; ++block)
                deflated(zeros, Z_NO_FLUSH);
            deflated({}, Z_FINISH);
            deflateEnd(&stream);
            const QString path = folder->path(gigabytes > 0 ? "past_last_row.png" : "rows_alone.png");
            if (WriteBytes(path,
                           QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", data) +
                               PngChunk("tEXt", QByteArray("Comment\0after the pixels", 24)) + PngChunk("IEND", {})))
                made[gigabytes > 0] = path;
        }
        return made;
    }();
    return paths;
}

/// The program's decode of a file whose pixel data goes on with 4 GB of zeros after its last row,
/// against the same file without them, in pairs: "ratio" is the former's over the latter's. The zeros
/// are read and checked against their checksum, not inflated: inflating them takes seconds.
void BM_DecodePastLastRowPngAgainstRowsAlone(benchmark::State &state)
{
    const std::array<QString, 2> &paths = PastLastRowPng();
    if (paths[0].isEmpty() || paths[1].isEmpty()) {
        state.SkipWithError("the files could not be made");
        return;
    }
    TimeInPairs(
        state, 10, [&paths] { return DecodedByUs(paths[1]); }, [&paths] { return DecodedByUs(paths[0]); });
}
BENCHMARK(BM_DecodePastLastRowPngAgainstRowsAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_PairToPng(benchmark::State &state)
{
    const Files &files = TheFiles();
    if (files.left.isEmpty() || files.right.isEmpty()) {
        state.SkipWithError("the pair could not be made");
        return;
    }
    const QString output = files.path("anaglyph.png");
    for (auto _ : state) {
        const auto [left, right] = LoadPicturePair(files.left, files.right);
        const Picture leftView = Module1::ConvertPictureTo32Bit(left.picture);
        const Picture rightView = Module1::ConvertPictureTo32Bit(right.picture);
        if (leftView.isNull() || rightView.isNull()) {
            state.SkipWithError("the pair did not load");
            return;
        }
        if (!WriteOurs(Module1::GlassesConvertMBS(leftView, rightView, kRedCyan), output)) {
            state.SkipWithError("the file was not written");
            return;
        }
    }
    state.counters["pairs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PairToPng)->Apply(PictureTiming);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
