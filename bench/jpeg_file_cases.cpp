// Opening a 24-megapixel JPEG file against decoding the same bytes already in memory, on a file the
// benchmark makes: what reading the file adds to its decode, which should be little beside the decode.
// And probing a JPEG file whose header holds as many stray bytes as the header walk passes over (a
// quarter of a gigabyte) against reading the file through: the walk should cost little more.
#include "BenchPaired.h"
#include "BenchPictures.h"
#include "BenchTiming.h"

#include "picture/RecycledPictureMemory.h"
#include "picture_files/JpegDecode.h"
#include "picture_files/PictureFileIO.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace {

struct JpegFile
{
    QTemporaryDir folder;
    QString path;
    QByteArray bytes;
};

/// Made on first use and kept (with its folder) until the program ends; an empty path when it could not
/// be written.
const JpegFile &CameraJpeg()
{
    static const std::unique_ptr<JpegFile> file = [] {
        auto made = std::make_unique<JpegFile>();
        made->bytes = JpegBytes(SyntheticPhoto(6000, 4000, 0, 3), 92);
        made->path = made->folder.filePath(QStringLiteral("camera.jpg"));
        if (!WriteBytes(made->path, made->bytes))
            made->path.clear();
        return made;
    }();
    return *file;
}

bool Opened(const JpegFile &file)
{
    const DecodedPicture decoded =
        file.path.isEmpty() ? DecodedPicture() : DecodePictureFile(file.path, kNoMemoryBound);
    benchmark::DoNotOptimize(decoded.picture.constBits());
    return decoded.failure == OpenFailure::None;
}

bool Decoded(const JpegFile &file)
{
    const std::optional<Picture> picture = DecodeJpeg(file.bytes);
    if (!picture)
        return false;
    benchmark::DoNotOptimize(picture->constBits());
    return !picture->isNull();
}

void BM_OpenJpegFile(benchmark::State &state)
{
    const JpegFile &file = CameraJpeg();
    for (auto _ : state) {
        if (!Opened(file)) {
            state.SkipWithError("the JPEG file did not open");
            return;
        }
    }
}
BENCHMARK(BM_OpenJpegFile)->Apply(PictureTiming);

void BM_DecodeJpegBytes(benchmark::State &state)
{
    const JpegFile &file = CameraJpeg();
    for (auto _ : state) {
        if (!Decoded(file)) {
            state.SkipWithError("the JPEG bytes did not decode");
            return;
        }
    }
}
BENCHMARK(BM_DecodeJpegBytes)->Apply(PictureTiming);

// The two above in pairs (see TimeInPairs): the ratio they are read for, without the machine's drift.
void BM_OpenJpegFileAgainstBytes(benchmark::State &state)
{
    const JpegFile &file = CameraJpeg();
    TimeInPairs(
        state, 40, [&file] { return Opened(file); }, [&file] { return Decoded(file); });
}
BENCHMARK(BM_OpenJpegFileAgainstBytes)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

/// The file opened into memory that nothing was kept in: every page of the picture touched for the
/// first time.
bool OpenedIntoFreshMemory(const JpegFile &file)
{
    ReleaseRecycledPictureMemory();
    return Opened(file);
}

// Opening the file again, into the memory the picture before it gave back, against opening it into fresh
// memory: what keeping that memory saves, after what it costs to tell how much of it the system took back.
void BM_ReopenJpegFileAgainstFreshMemory(benchmark::State &state)
{
    const JpegFile &file = CameraJpeg();
    TimeInPairs(
        state, 40, [&file] { return Opened(file); }, [&file] { return OpenedIntoFreshMemory(file); });
    ReleaseRecycledPictureMemory();
}
BENCHMARK(BM_ReopenJpegFileAgainstFreshMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

/// 4095 segments, each after 65536 stray bytes, and then the frame header.
const JpegFile &StrayBytesJpeg()
{
    static const std::unique_ptr<JpegFile> file = [] {
        auto made = std::make_unique<JpegFile>();
        const QByteArray segment = QByteArray(65536, '\x12') + QByteArray("\xFF\xE0\x00\x02", 4);
        QByteArray bytes = QByteArray("\xFF\xD8\xFF\xE0\x00\x02", 6) + segment.repeated(4094);
        bytes += QByteArray("\xFF\xC0\x00\x0B\x08\x00\x10\x00\x10\x01\x01\x11\x00\xFF\xD9", 15);
        made->path = made->folder.filePath(QStringLiteral("stray.jpg"));
        if (!WriteBytes(made->path, bytes))
            made->path.clear();
        return made;
    }();
    return *file;
}

bool Probed(const JpegFile &file)
{
    return !file.path.isEmpty() && ProbePictureFile(file.path).size == QSize(16, 16);
}

/// Reads the whole file a piece at a time: the least any walk through it costs.
bool ReadThrough(const JpegFile &file)
{
    QFile in(file.path);
    if (file.path.isEmpty() || !in.open(QIODevice::ReadOnly))
        return false;
    QByteArray piece(256 << 10, Qt::Uninitialized);
    qint64 total = 0;
    for (qint64 read = 0; (read = in.read(piece.data(), piece.size())) > 0;)
        total += read;
    benchmark::DoNotOptimize(total);
    return total == in.size();
}

void BM_ProbeJpegOfStrayBytesAgainstReadingIt(benchmark::State &state)
{
    const JpegFile &file = StrayBytesJpeg();
    TimeInPairs(
        state, 10, [&file] { return Probed(file); }, [&file] { return ReadThrough(file); });
}
BENCHMARK(BM_ProbeJpegOfStrayBytesAgainstReadingIt)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
