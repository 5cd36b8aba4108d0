// Reads and writes of picture files as the system sees them: no read asks for more than 1 MB at a time,
// whatever the format and whichever entry point reads the file, and no write gives more. This program
// defines the C library's read and write calls itself, so every call of the process passes through them
// (Qt's and libtiff's through the shared libraries, ours directly) and is measured before it goes on to
// the C library's own. There a read can also be made to fail as one a signal interrupts; and a loop that
// reads on at the end of a file is cut short there, so that it fails its test rather than spin forever.
#include "picture/Picture.h"
#include "picture_files/FileReads.h"
#include "picture_files/JpegEncode.h"
#include "picture_files/OpenMPOFile.h"
#include "picture_files/PictureFileIO.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kMegabyte = qint64(1) << 20;

std::atomic<bool> gWatching{false};
std::atomic<dev_t> gDevice{0};
std::atomic<ino_t> gInode{0};
std::atomic<qint64> gLargest{0};
std::atomic<bool> gInterrupting{false};
std::atomic<qint64> gInterrupted{0};
std::atomic<qint64> gReadsInterruptible{0};
std::atomic<bool> gWatchingWrites{false};
std::atomic<qint64> gLargestWrite{0};

/// Raises `largest` to `count` where it is less.
void Raise(std::atomic<qint64> &largest, qint64 count)
{
    qint64 seen = largest.load();
    while (count > seen && !largest.compare_exchange_weak(seen, count)) {
    }
}

/// Notes a read of `count` bytes from `handle` where it reads the file being watched, and whether the
/// read fails there, before it reaches the system, as one a signal interrupts: every other read of the
/// file while gInterrupting, the first among them.
bool Interrupted(int handle, size_t count)
{
    if (!gWatching.load())
        return false;
    struct stat status = {};
    if (::fstat(handle, &status) != 0 || status.st_dev != gDevice.load() || status.st_ino != gInode.load())
        return false;
    Raise(gLargest, qint64(count));
    if (!gInterrupting.load() || gReadsInterruptible++ % 2 != 0)
        return false;
    ++gInterrupted;
    errno = EINTR;
    return true;
}

/// Reads in a row on one thread that find the end of a file, past which the loop that makes them is
/// taken for one that lost its way out at the end: a reader stops at the first or the second.
constexpr int kMostReadsAtTheEnd = 10000;
/// Loops cut short in one test, past which the process ends: a loop that takes no notice even of a
/// failed read would spin on.
constexpr int kMostEndlessLoops = 100;
thread_local int tReadsAtTheEnd = 0;
std::atomic<int> gEndlessLoops{0};

/// What a read of `count` bytes from `handle` gives, which `read` makes of the system unless
/// Interrupted fails it. The read that is the kMostReadsAtTheEnd-th in a row to find the end of a file
/// fails, as an error of the disk does, and counts a loop that would not end.
template <class Read> ssize_t Answered(int handle, size_t count, const Read &read)
{
    if (Interrupted(handle, count))
        return -1;
    const ssize_t got = read();
    struct stat status = {};
    if (got != 0 || count == 0 || ::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        tReadsAtTheEnd = 0;
        return got;
    }
    if (++tReadsAtTheEnd < kMostReadsAtTheEnd)
        return got;
    tReadsAtTheEnd = 0;
    if (++gEndlessLoops > kMostEndlessLoops) {
        std::fputs("A read loop goes on at the end of a file whatever its reads give\n", stderr);
        std::_Exit(EXIT_FAILURE);
    }
    errno = EIO;
    return -1;
}

/// Notes a write of `count` bytes to `handle` where it is a regular file: the file a save writes has a
/// name of its own until the save commits it.
void NoteWrite(int handle, size_t count)
{
    if (!gWatchingWrites.load())
        return;
    struct stat status = {};
    if (::fstat(handle, &status) == 0 && S_ISREG(status.st_mode))
        Raise(gLargestWrite, qint64(count));
}

template <class Function> Function Next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" ssize_t read(int handle, void *into, size_t count)
{
    static const auto next = Next<ssize_t (*)(int, void *, size_t)>("read");
    return Answered(handle, count, [&] { return next(handle, into, count); });
}

extern "C" ssize_t pread(int handle, void *into, size_t count, off_t offset)
{
    static const auto next = Next<ssize_t (*)(int, void *, size_t, off_t)>("pread");
    return Answered(handle, count, [&] { return next(handle, into, count, offset); });
}

extern "C" ssize_t pread64(int handle, void *into, size_t count, off_t offset)
{
    static const auto next = Next<ssize_t (*)(int, void *, size_t, off_t)>("pread64");
    return Answered(handle, count, [&] { return next(handle, into, count, offset); });
}

extern "C" ssize_t write(int handle, const void *from, size_t count)
{
    static const auto next = Next<ssize_t (*)(int, const void *, size_t)>("write");
    NoteWrite(handle, count);
    return next(handle, from, count);
}

namespace {

/// The largest write to a file that `work` gives the system.
qint64 LargestWriteDuring(const std::function<void()> &work)
{
    gLargestWrite = 0;
    gWatchingWrites = true;
    work();
    gWatchingWrites = false;
    return gLargestWrite.load();
}

/// The largest read of the file at `path` that `work` asks the system for.
qint64 LargestReadOf(const QString &path, const std::function<void()> &work)
{
    struct stat status = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    gDevice = status.st_dev;
    gInode = status.st_ino;
    gLargest = 0;
    gWatching = true;
    work();
    gWatching = false;
    return gLargest.load();
}

/// @brief While it lives, every other read of the file LargestReadOf watches fails as one a signal
///        interrupts does, the first among them.
class Interruptions
{
public:
    Interruptions()
    {
        gInterrupted = 0;
        gReadsInterruptible = 0;
        gInterrupting = true;
    }
    ~Interruptions() { gInterrupting = false; }
    Interruptions(const Interruptions &) = delete;
    Interruptions &operator=(const Interruptions &) = delete;

    /// How many reads failed so far.
    qint64 count() const { return gInterrupted.load(); }
};

/// Pixels that no encoder compresses, so that a file of some megapixels takes some megabytes.
Picture Noise(int width, int height, quint32 seed)
{
    Picture picture(width, height, QImage::Format_RGB32);
    quint32 state = seed;
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = 0xFF000000u | (state >> 8);
        }
    }
    return picture;
}

QByteArray WrittenByQt(const Picture &picture, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(100);
    EXPECT_TRUE(writer.write(picture));
    return bytes;
}

quint32 Crc32(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/// A PNG file with a text chunk of `textBytes` before its pixels, which its reader takes in one read.
QByteArray PngWithText(const Picture &picture, qsizetype textBytes)
{
    const QByteArray png = WrittenByQt(picture, "png");
    const QByteArray body = QByteArray("tEXtComment", 12) + QByteArray(textBytes, 'a');
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(body.size() - 4), chunk.data());
    chunk += body;
    chunk.resize(chunk.size() + 4);
    qToBigEndian<quint32>(Crc32(body), chunk.data() + chunk.size() - 4);
    // After the signature and the header chunk.
    constexpr qsizetype kAfterHeader = 8 + 25;
    return png.first(kAfterHeader) + chunk + png.sliced(kAfterHeader);
}

/// A GIF file whose codes stay 9 bits wide: a clear code before every 254 pixels, each pixel a code of
/// its own. Every pixel takes more than a byte.
QByteArray UncompressedGif(int width, int height)
{
    QByteArray gif("GIF89a");
    const auto word = [&gif](int value) {
        gif += char(value & 0xFF);
        gif += char(value >> 8);
    };
    word(width);
    word(height);
    gif += char(0xF7); // a global colour table of 256 entries
    gif += QByteArray(2, '\0');
    for (int i = 0; i < 256; ++i) {
        gif += char(i);
        gif += char(255 - i);
        gif += char(i * 7);
    }
    gif += ',';
    word(0);
    word(0);
    word(width);
    word(height);
    gif += char(0);
    gif += char(8); // the least code size
    QByteArray data;
    quint32 bits = 0;
    int held = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << held;
        for (held += 9; held >= 8; held -= 8, bits >>= 8)
            data += char(bits & 0xFF);
    };
    const qint64 pixels = qint64(width) * height;
    for (qint64 i = 0; i < pixels; ++i) {
        if (i % 254 == 0)
            put(256);
        put(int((quint32(i) * 2654435761u) >> 24));
    }
    put(257);
    if (held > 0)
        data += char(bits & 0xFF);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const qsizetype size = std::min<qsizetype>(255, data.size() - at);
        gif += char(size);
        gif += data.sliced(at, size);
    }
    gif += char(0);
    gif += ';';
    return gif;
}

/// An RGB TIFF file whose pixels are one PackBits strip, all literal runs. (libtiff reads an uncompressed
/// strip of many rows as many strips of a few rows.)
QByteArray OneStripTiff(const Picture &picture)
{
    const int width = picture.width();
    const int height = picture.height();
    constexpr int kEntries = 10;
    constexpr quint32 kBitsAt = 8 + 2 + kEntries * 12 + 4;
    constexpr quint32 kStripAt = kBitsAt + 6;
    QByteArray strip;
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            strip += char(qRed(row[x]));
            strip += char(qGreen(row[x]));
            strip += char(qBlue(row[x]));
        }
    }
    QByteArray packed;
    for (qsizetype at = 0; at < strip.size(); at += 128) {
        const qsizetype run = std::min<qsizetype>(128, strip.size() - at);
        packed += char(run - 1);
        packed += strip.sliced(at, run);
    }
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const auto put16 = [&tiff](quint32 value) {
        tiff += char(value & 0xFF);
        tiff += char((value >> 8) & 0xFF);
    };
    const auto put32 = [&](quint32 value) {
        put16(value & 0xFFFF);
        put16(value >> 16);
    };
    const auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        put16(tag);
        put16(type);
        put32(count);
        put32(value);
    };
    constexpr quint16 kShort = 3;
    constexpr quint16 kLong = 4;
    put16(kEntries);
    entry(256, kLong, 1, quint32(width));
    entry(257, kLong, 1, quint32(height));
    entry(258, kShort, 3, kBitsAt);
    entry(259, kShort, 1, 32773); // PackBits
    entry(262, kShort, 1, 2);     // RGB
    entry(273, kLong, 1, kStripAt);
    entry(277, kShort, 1, 3);
    entry(278, kLong, 1, quint32(height));
    entry(279, kLong, 1, quint32(packed.size()));
    entry(284, kShort, 1, 1);
    put32(0);
    for (int i = 0; i < 3; ++i)
        put16(8);
    return tiff + packed;
}

const QByteArray kExifSegment("\xFF\xE1\x00\x08"
                              "Exif\0\0",
                              10);

QByteArray WithExif(const QByteArray &jpeg)
{
    return jpeg.first(2) + kExifSegment + jpeg.sliced(2);
}

/// Two Exif pictures, the first with a multi-picture index naming both.
QByteArray MpoWithIndex(const QByteArray &leftJpeg, const QByteArray &rightJpeg)
{
    // "MPF\0", a big-endian TIFF header, an IFD of the entry list alone, and two entries.
    constexpr int kPayloadSize = 4 + 8 + 2 + 12 + 4 + 32;
    const QByteArray right = WithExif(rightJpeg);
    const qsizetype tiffAt = 2 + kExifSegment.size() + 4 + 4;
    const qsizetype leftSize = 2 + kExifSegment.size() + 4 + kPayloadSize + leftJpeg.size() - 2;
    QByteArray payload(kPayloadSize, '\0');
    char *at = payload.data();
    std::memcpy(at, "MPF\0MM\0*", 8);
    qToBigEndian<quint32>(8, at + 8);
    qToBigEndian<quint16>(1, at + 12);
    qToBigEndian<quint16>(0xB002, at + 14);
    qToBigEndian<quint16>(7, at + 16);
    qToBigEndian<quint32>(32, at + 18);
    qToBigEndian<quint32>(8 + 2 + 12 + 4, at + 22);
    qToBigEndian<quint32>(quint32(leftSize), at + 30 + 4);
    qToBigEndian<quint32>(quint32(right.size()), at + 30 + 16 + 4);
    qToBigEndian<quint32>(quint32(leftSize - tiffAt), at + 30 + 16 + 8);
    QByteArray index("\xFF\xE2", 2);
    index += char((kPayloadSize + 2) >> 8);
    index += char((kPayloadSize + 2) & 0xFF);
    index += payload;
    return leftJpeg.first(2) + kExifSegment + index + leftJpeg.sliced(2) + right;
}

class BoundedReads : public testing::Test
{
protected:
    void TearDown() override { EXPECT_EQ(gEndlessLoops.exchange(0), 0) << "a read loop went on at the end of a file"; }

    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    QTemporaryDir folder;
};

} // namespace

// Without this, the cases below would pass for a watch that saw nothing.
TEST_F(BoundedReads, TheWatchSeesQtsReadsOfAFile)
{
    const QString path = Write(QStringLiteral("bytes.bin"), QByteArray(3 << 20, 'x'));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(LargestReadOf(path, [&file] { EXPECT_EQ(file.readAll().size(), 3 << 20); }), 3 << 20);
}

TEST_F(BoundedReads, NoFormatsProbeOrDecodeAsksForMoreThanAMegabyteAtATime)
{
    const Picture noise = Noise(1200, 1000, 1);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"picture.jpg", EncodeJpeg(noise, 100)},
        {"picture.png", WrittenByQt(noise, "png")},
        {"text.png", PngWithText(Noise(64, 48, 2), qsizetype(3) << 20)},
        {"picture.bmp", WrittenByQt(noise, "bmp")},
        {"picture.gif", UncompressedGif(2000, 1000)},
        {"strip.tif", OneStripTiff(noise)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 2 << 20);
        const QString path = Write(QString::fromLatin1(c.name), c.bytes);
        PictureProbe probe;
        DecodedPicture decoded;
        const qint64 largest = LargestReadOf(path, [&] {
            probe = ProbePictureFile(path);
            decoded = DecodePictureFile(path, kNoMemoryBound);
        });
        ASSERT_EQ(probe.failure, OpenFailure::None);
        ASSERT_EQ(decoded.failure, OpenFailure::None);
        EXPECT_GT(largest, 0);
        EXPECT_LE(largest, kMegabyte);
    }
}

TEST_F(BoundedReads, NoMpoProbeOrOpenAsksForMoreThanAMegabyteAtATime)
{
    const QByteArray left = EncodeJpeg(Noise(1000, 800, 3), 100);
    const QByteArray right = EncodeJpeg(Noise(1000, 800, 4), 100);
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"with an index", MpoWithIndex(left, right)},
        {"without an index", WithExif(left) + WithExif(right)},
        // The right view runs on to the end of the file, over the zeros.
        {"without an index, zeros after", WithExif(left) + WithExif(right) + QByteArray(qsizetype(8) << 20, '\0')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Write(QStringLiteral("pair.mpo"), c.bytes);
        Module1::MpoProbe probe;
        Module1::MpoViews views;
        const qint64 largest = LargestReadOf(path, [&] {
            probe = Module1::ProbeMPOFile(path);
            views = Module1::OpenMPOFile(path);
        });
        ASSERT_EQ(probe.probe.failure, OpenFailure::None);
        ASSERT_EQ(views.failure, OpenFailure::None);
        EXPECT_EQ(views.found,
                  c.what == std::string_view("with an index") ? MpoFrames::Found::Index : MpoFrames::Found::Pattern);
        EXPECT_GT(largest, 0);
        EXPECT_LE(largest, kMegabyte);
    }
}

TEST_F(BoundedReads, NoPictureFileIsWrittenMoreThanAMegabyteAtATime)
{
    const Picture noise = Noise(1200, 1000, 5);
    for (const char *format : {"PNG", "JPEG", "BMP"}) {
        SCOPED_TRACE(format);
        const QString path = folder.filePath(QStringLiteral("written.") + QString::fromLatin1(format).toLower());
        const qint64 largest = LargestWriteDuring([&] { WritePictureFile(noise, path, format, 100); });
        ASSERT_GT(QFileInfo(path).size(), 2 << 20);
        EXPECT_GT(largest, 0);
        EXPECT_LE(largest, kMegabyte);
        EXPECT_EQ(LoadPicture(path).size(), noise.size());
    }
}

// A read asked for more than the file holds gives what it holds, and one at its end nothing: each read
// loop stops at the end.
TEST_F(BoundedReads, AReadPastTheEndGivesWhatTheFileHolds)
{
    QByteArray bytes(3000, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 251);
    const QString path = Write(QStringLiteral("bytes.bin"), bytes);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray read(4000, '\0');
    EXPECT_EQ(ReadFileAt(int(file.handle()), read.data(), 0, read.size()), bytes.size());
    EXPECT_TRUE(read.first(bytes.size()) == bytes);
    EXPECT_EQ(ReadFileAt(int(file.handle()), read.data(), 2990, 100), 10);
    EXPECT_TRUE(read.first(10) == bytes.last(10));
    EXPECT_EQ(ReadFileAt(int(file.handle()), read.data(), bytes.size(), 100), 0);

    BoundedReadFile bounded(path);
    ASSERT_TRUE(bounded.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    read.fill('\0');
    EXPECT_EQ(bounded.read(read.data(), read.size()), bytes.size());
    EXPECT_TRUE(read.first(bytes.size()) == bytes);
    EXPECT_EQ(bounded.read(read.data(), read.size()), 0);
}

// A read that a signal interrupts before it reads a byte fails with EINTR, and is asked again: a reader
// that gave up there would refuse a whole file as unreadable, or read it short.
TEST_F(BoundedReads, AReadThatASignalInterruptsIsAskedAgain)
{
    QByteArray bytes((3 << 20) + 123, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 251);
    const QString path = Write(QStringLiteral("bytes.bin"), bytes);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray read(bytes.size(), '\0');
    qint64 got = 0;
    {
        const Interruptions interruptions;
        LargestReadOf(path, [&] { got = ReadFileAt(int(file.handle()), read.data(), 0, read.size()); });
        EXPECT_EQ(interruptions.count(), 4);
    }
    EXPECT_EQ(got, bytes.size());
    EXPECT_TRUE(read == bytes);

    // Each format's reader, through whichever entry point reads its file.
    const Picture noise = Noise(1200, 1000, 6);
    const QByteArray left = EncodeJpeg(noise, 100);
    const QByteArray right = EncodeJpeg(Noise(1000, 800, 7), 100);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"picture.jpg", left},
        {"picture.png", WrittenByQt(noise, "png")},
        {"picture.gif", UncompressedGif(2000, 1000)},
        {"strip.tif", OneStripTiff(noise)},
        {"indexed.mpo", MpoWithIndex(left, right)},
        {"pair.mpo", WithExif(left) + WithExif(right)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString picture = Write(QString::fromLatin1(c.name), c.bytes);
        const bool mpo = picture.endsWith(QStringLiteral(".mpo"));
        const auto decoded = [&] {
            if (!mpo)
                return std::pair(DecodePictureFile(picture, kNoMemoryBound).picture, Picture());
            const Module1::MpoViews views = Module1::OpenMPOFile(picture);
            return std::pair(views.left, views.right);
        };
        const std::pair<Picture, Picture> expected = decoded();
        ASSERT_FALSE(expected.first.isNull());
        ASSERT_EQ(expected.second.isNull(), !mpo);
        std::pair<Picture, Picture> interrupted;
        const Interruptions interruptions;
        LargestReadOf(picture, [&] { interrupted = decoded(); });
        EXPECT_GT(interruptions.count(), 0);
        EXPECT_TRUE(interrupted.first == expected.first);
        EXPECT_TRUE(interrupted.second == expected.second);
    }
}
