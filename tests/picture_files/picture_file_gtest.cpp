#include "app/Exceptions.h"
#include "picture_files/JpegDecode.h"
#include "picture_files/JpegEncode.h"
#include "picture_files/JpegFileDecode.h"
#include "picture_files/JpegHeader.h"
#include "picture_files/OpenMPOFile.h"
#include "picture_files/PictureFileIO.h"
#include "picture_files/PngEncode.h"
#include "support/AddressSpace.h"
#include "support/FileSizeLimit.h"
#include "support/FormatFixtures.h"
#include "support/OversizedPictures.h"
#include "support/PeakMemory.h"
#include "support/PngFixtures.h"
#include "support/PoolThreads.h"
#include "support/Sanitizers.h"
#include "support/TiffWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include <sys/stat.h>

namespace {

Picture Noise(int width, int height)
{
    Picture picture = NewPicture(width, height);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    return picture;
}

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Jpeg(const Picture &picture)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, "JPEG", 95));
    return jpeg;
}

/// A GIF file of a `side` x `side` screen whose one picture is a single pixel: a few bytes whose screen
/// Qt's reader decodes whole.
QByteArray GifOfScreenSide(int side)
{
    QByteArray gif("GIF89a");
    QByteArray size(4, '\0');
    qToLittleEndian(quint16(side), size.data());
    qToLittleEndian(quint16(side), size.data() + 2);
    gif += size + QByteArray("\x80\0\0", 3) + QByteArray("\0\0\0\xff\xff\xff", 6);
    // A picture of one pixel at the screen's corner: the codes clear, 0, end, of 3 bits each.
    gif += QByteArray("\x2c\0\0\0\0\1\0\1\0\0", 10) + QByteArray("\2\2\x44\1\0\x3b", 6);
    return gif;
}

/// Writes at `path` an uncompressed 24-bit BMP file of a `side` x `side` black picture, its pixels a
/// hole in the file that takes no disk.
bool WriteBmpOfSide(const QString &path, int side)
{
    const qint64 dataBytes = (qint64(side) * 3 + 3) / 4 * 4 * side;
    const QByteArray head = BmpHeadOfSide(side, 24, 0, 0, dataBytes);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(head) == head.size() && file.resize(head.size() + dataBytes);
}

/// Rows of `side` pixels of 2-bit grey, `side` of them, all black, as zlib deflates them: a byte a pixel
/// once decoded, four times what the file's rows hold. `filtered` puts a filter byte before each row,
/// as in a PNG file.
QByteArray DeflatedBlackGrey2(int side, bool filtered)
{
    return qCompress(QByteArray(qsizetype(side) * ((side + 3) / 4 + (filtered ? 1 : 0)), '\0')).mid(4);
}

/// A PNG file of a `side` x `side` black picture of 2-bit grey.
QByteArray PngOfSide(int side)
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(side), header.data());
    qToBigEndian(quint32(side), header.data() + 4);
    header[8] = 2;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", DeflatedBlackGrey2(side, true)) +
           Chunk("IEND", {});
}

/// A TIFF file of a `side` x `side` black picture of 2-bit grey in one Deflate strip.
QByteArray TiffOfSide(int side)
{
    const QByteArray strip = DeflatedBlackGrey2(side, false);
    return WrittenByLibtiff("wl", [&](TIFF *tiff) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, side);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, side);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 2);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, side);
        TIFFWriteRawStrip(tiff, 0, const_cast<char *>(strip.constData()), strip.size());
    });
}

/// @brief An open named for the failure message, whose memory the test takes away.
struct OpenCase
{
    const char *name;
    std::function<OpenFailure()> open;
};

/// The failure of decoding `path` within the picture budget.
std::function<OpenFailure()> DecodeFailureOf(const QString &path)
{
    return [path] { return DecodePictureFile(path, kPictureBudgetBytes).failure; };
}

/// Runs each open of `cases` in a fresh process with `spareBytes` of address space to spare, which must
/// give OverMemory.
void ExpectEachOverMemoryWithin(std::initializer_list<OpenCase> cases, rlim_t spareBytes)
{
    for (const OpenCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(ExitByOpeningWithin(c.open, spareBytes), testing::ExitedWithCode(0), "");
    }
}

/// Makes a noise picture of 100 MB, which does not compress, has `write` write it on a pool of `threads`
/// threads, and ends the process: 0 when it was written and the peak memory grew by less than `mostKb`
/// meanwhile, 1 otherwise, saying why.
[[noreturn]] void ExitAfterWritingNoise(const std::function<bool(const Picture &)> &write, int threads, long mostKb)
{
    const PoolThreads pool(threads);
    const Picture noise = Noise(5000, 5000);
    bool written = false;
    long grown = -1;
    try {
        grown = PeakMemoryGrowthKb([&] { written = write(noise); });
    } catch (const RuntimeException &failure) {
        std::fprintf(stderr, "not written: %s\n", qPrintable(failure.message()));
        std::_Exit(1);
    }
    std::fprintf(stderr, "written %d, the peak grew by %ld kB\n", int(written), grown);
    std::_Exit(written && grown >= 0 && grown < mostKb ? 0 : 1);
}

/// A device that takes its time over each band's bytes, as a slow disk does, so that the encoded bands
/// wait for it.
bool Slowly(QByteArrayView bytes)
{
    if (bytes.size() >= (64 << 10))
        QThread::msleep(20);
    return true;
}

} // namespace

TEST(WritePictureFile, WritesEachFormatThatLoadsBackAsWritten)
{
    QTemporaryDir folder;
    const Picture picture = Noise(31, 17);
    for (const char *format : {"PNG", "BMP"}) {
        const QString path = folder.filePath(QStringLiteral("out.") + QLatin1String(format));
        WritePictureFile(picture, path, format, 80);
        EXPECT_EQ(LoadPicture(path).convertToFormat(QImage::Format_RGB32), picture) << format;
    }
    const QString jpeg = folder.filePath(QStringLiteral("out.jpg"));
    WritePictureFile(picture, jpeg, "JPEG", 100);
    EXPECT_EQ(LoadPicture(jpeg).size(), picture.size());
}

TEST(WritePictureFile, AFailedWriteThrowsAndKeepsTheOldFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kept.png"));
    WritePictureFile(Noise(4, 4), path, "PNG");
    const QByteArray before = Bytes(path);
    {
        // A noise picture of this size cannot compress below the limit.
        FileSizeLimit limit(before.size() + 1024);
        EXPECT_THROW(WritePictureFile(Noise(300, 300), path, "PNG"), RuntimeException);
    }
    EXPECT_EQ(Bytes(path), before);
    EXPECT_THROW(WritePictureFile(Noise(4, 4), folder.filePath(QStringLiteral("no/such/folder/x.png")), "PNG"),
                 RuntimeException);
}

// Pictures are written in pieces of 1 MB: a disk that fills anywhere around the end of a piece fails the
// write with the system's reason, and leaves the file it was to replace as it was.
TEST(WritePictureFile, ADiskThatFillsAroundTheEndOfAPieceFailsTheWriteAndKeepsTheOldFile)
{
    constexpr qint64 kPiece = qint64(1) << 20;
    QTemporaryDir folder;
    const Picture noise = Noise(1200, 1000);
    for (const char *format : {"PNG", "JPEG", "BMP"}) {
        SCOPED_TRACE(format);
        const QString whole = folder.filePath(QStringLiteral("whole"));
        WritePictureFile(noise, whole, format, 100);
        ASSERT_GT(QFileInfo(whole).size(), 2 * kPiece + 4096);
        ASSERT_TRUE(QFile::remove(whole));
        const QString path = folder.filePath(QStringLiteral("kept"));
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("the user's file");
        kept.close();
        for (const qint64 full :
             {kPiece - 1, kPiece, kPiece + 1, kPiece + 4096, 2 * kPiece - 1, 2 * kPiece, 2 * kPiece + 1}) {
            SCOPED_TRACE(full);
            QString reason;
            try {
                const FileSizeLimit diskFull{rlim_t(full)};
                WritePictureFile(noise, path, format, 100);
            } catch (const FileWriteException &failure) {
                reason = failure.reason();
            }
            EXPECT_EQ(reason.toStdString(), SystemReason(EFBIG).toStdString());
            EXPECT_EQ(Bytes(path), "the user's file");
        }
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList(QStringLiteral("kept")));
        ASSERT_TRUE(QFile::remove(path));
    }
}

// A PNG or JPEG file goes to the disk band by band as it is encoded: what writing takes besides the
// picture stays a few megabytes a thread, however large the picture, and however slowly the device takes
// the bytes.
TEST(WritePictureFile, WritingAPictureThatDoesNotCompressTakesAFewMegabytesAThread)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer holds freed memory back from reuse";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // What the header promises a thread, and room for what the allocator keeps of its own.
    constexpr int kThreads = 4;
    constexpr long kMostKb = (kThreads * 5 + 12) << 10;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("noise"));
    const std::pair<const char *, std::function<bool(const Picture &)>> writes[] = {
        {"PNG file",
         [&path](const Picture &noise) {
             WritePictureFile(noise, path, "PNG");
             return true;
         }},
        {"JPEG file",
         [&path](const Picture &noise) {
             WritePictureFile(noise, path, "JPEG", 100);
             return true;
         }},
        {"PNG to a slow device", [](const Picture &noise) { return EncodePngTo(noise, Slowly); }},
        {"JPEG to a slow device", [](const Picture &noise) { return EncodeJpegTo(noise, 100, Slowly); }},
    };
    for (const auto &[name, write] : writes) {
        SCOPED_TRACE(name);
        EXPECT_EXIT(ExitAfterWritingNoise(write, kThreads, kMostKb), testing::ExitedWithCode(0), "");
    }
}

TEST(LoadPicture, TakesTheFormatFromTheContentAndGivesNilForWhatDoesNotDecode)
{
    QTemporaryDir folder;
    const QString jps = folder.filePath(QStringLiteral("pair.jps"));
    WritePictureFile(Noise(8, 6), folder.filePath(QStringLiteral("pair.jpg")), "JPEG", 90);
    ASSERT_TRUE(QFile::rename(folder.filePath(QStringLiteral("pair.jpg")), jps));
    EXPECT_EQ(LoadPicture(jps).size(), QSize(8, 6));

    const QString text = folder.filePath(QStringLiteral("notes.png"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    EXPECT_TRUE(LoadPicture(text).isNull());
    EXPECT_TRUE(LoadPicture(folder.filePath(QStringLiteral("missing.png"))).isNull());
    EXPECT_TRUE(LoadPicture(folder.path()).isNull());
}

TEST(LoadPicture, GivesNilForAFifoWithoutWaitingForAWriter)
{
    QTemporaryDir folder;
    const QByteArray fifo = folder.filePath(QStringLiteral("pipe.png")).toLocal8Bit();
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    const QString path = QString::fromLocal8Bit(fifo);
    EXPECT_TRUE(LoadPicture(path).isNull());
    EXPECT_NE(ProbePictureFile(path).failure, OpenFailure::None);
    EXPECT_TRUE(DecodePictureFile(path, kNoMemoryBound).picture.isNull());
    EXPECT_EQ(Module1::OpenMPOFile(path).failure, OpenFailure::Unreadable);
    EXPECT_EQ(Module1::ProbeMPOFile(path).probe.failure, OpenFailure::Unreadable);
}

// A JPEG file beyond the size read whole still goes through our decoder, which refuses data that ends
// early, instead of a reader that would fill the rest with grey.
TEST(LoadPicture, AJpegOverAGigabyteThatEndsEarlyDoesNotDecode)
{
    QTemporaryDir folder;
    const QByteArray jpeg = Jpeg(Noise(600, 400));
    const QString path = folder.filePath(QStringLiteral("large.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg.left(jpeg.size() / 2) + QByteArray("\xFF\xD9", 2));
    ASSERT_TRUE(file.resize(qint64(1100) << 20)); // sparse: no disk space used
    file.close();

    const PictureProbe probe = ProbePictureFile(path);
    EXPECT_EQ(probe.failure, OpenFailure::None);
    EXPECT_EQ(probe.size, QSize(600, 400));
    const DecodedPicture decoded = DecodePictureFile(path, probe.bytes);
    EXPECT_TRUE(decoded.picture.isNull());
    EXPECT_EQ(decoded.failure, OpenFailure::DoesNotDecode);
}

// A file that another program shrinks while it decodes only reads short; mapped into memory, the pages
// it lost would kill the process when the decoder reached them.
TEST(DecodeJpegFile, AFileThatShrinksWhileItDecodesDoesNotDecode)
{
    QTemporaryDir folder;
    const QByteArray jpeg = Jpeg(Noise(600, 400));
    struct Case
    {
        const char *what;
        qint64 size;   ///< the file's size when the decode starts: the JPEG, then zeros
        qint64 shrunk; ///< its size once it has shrunk; -1: it stays whole
        bool decodes;
    };
    constexpr qint64 kOverAGigabyte = qint64(1100) << 20;
    // clang-format off
    const Case cases[] = {
        {"a whole file",                          jpeg.size(),    -1,                 true},
        {"a file cut in half",                    jpeg.size(),    jpeg.size() / 2,    false},
        {"a file emptied",                        jpeg.size(),    0,                  false},
        {"a whole file over a gigabyte",          kOverAGigabyte, -1,                 true},
        {"a file over a gigabyte cut in its JPEG", kOverAGigabyte, jpeg.size() / 2,   false},
        {"a file over a gigabyte cut after it",   kOverAGigabyte, jpeg.size() + 100,  true},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.filePath(QStringLiteral("shrinking.jpg"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(jpeg);
        ASSERT_TRUE(file.resize(c.size)); // sparse: no disk space used
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const DecodedPicture decoded = DecodeJpegFile(file, kNoMemoryBound, [&] {
            if (c.shrunk >= 0) {
                ASSERT_TRUE(QFile::resize(path, c.shrunk));
            }
        });
        EXPECT_EQ(decoded.failure, c.decodes ? OpenFailure::None : OpenFailure::DoesNotDecode);
        EXPECT_EQ(decoded.picture.size(), c.decodes ? QSize(600, 400) : QSize(0, 0));
    }
}

TEST(ProbePictureFile, AJpegFileNeedsItsPictureAndTheBufferItIsReadThrough)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Jpeg(Noise(60, 40)));
    file.close();
    const PictureProbe probe = ProbePictureFile(path);
    EXPECT_EQ(probe.failure, OpenFailure::None);
    EXPECT_EQ(probe.bytes, PictureBytes(QSize(60, 40)) + kJpegReadBufferBytes);
    const QString png = folder.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(Noise(60, 40).save(png, "PNG"));
    EXPECT_EQ(ProbePictureFile(png).bytes, PictureBytes(QSize(60, 40)));
}

TEST(DecodePictureFile, BytesBetweenHeaderSegmentsPastTheWalksBoundAreRefusedByTheProbeAndTheDecodeAlike)
{
    // libjpeg-turbo passes over fill bytes (FF) before a marker, and stray bytes, however many; the
    // probe's walk refuses more than kMostJpegHeaderStrayBytes of either, and what it refuses must not
    // open either way, in a JPEG file or as an MPO file's view.
    const QByteArray plain = Jpeg(Noise(64, 48));
    const qsizetype tablesAt = JpegSegmentAt(plain, 0xDB);
    ASSERT_GT(tablesAt, 2);
    QTemporaryDir folder;
    const QString plainPath = folder.filePath(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(WriteBytes(plainPath, plain));
    const Picture expected = DecodePictureFile(plainPath, kNoMemoryBound).picture;
    ASSERT_FALSE(expected.isNull());
    struct Case
    {
        const char *what;
        char byte;
        qint64 count;
    };
    const Case cases[] = {
        {"fill bytes at the bound", '\xFF', kMostJpegHeaderStrayBytes},
        {"fill bytes past the bound", '\xFF', kMostJpegHeaderStrayBytes + 1},
        {"stray bytes at the bound", '\0', kMostJpegHeaderStrayBytes},
        {"stray bytes past the bound", '\0', kMostJpegHeaderStrayBytes + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray jpeg = plain;
        jpeg.insert(tablesAt, QByteArray(c.count, c.byte));
        const bool opens = c.count <= kMostJpegHeaderStrayBytes;
        const OpenFailure failure = opens ? OpenFailure::None : OpenFailure::DoesNotDecode;
        const QString path = folder.filePath(QStringLiteral("picture.jpg"));
        const QString mpo = folder.filePath(QStringLiteral("pair.mpo"));
        ASSERT_TRUE(WriteBytes(path, jpeg));
        ASSERT_TRUE(WriteBytes(mpo, MpoOf(jpeg, plain)));
        EXPECT_EQ(ProbePictureFile(path).failure, failure);
        const DecodedPicture decoded = DecodePictureFile(path, kNoMemoryBound);
        EXPECT_EQ(decoded.failure, failure);
        EXPECT_EQ(decoded.picture, opens ? expected : Picture());
        EXPECT_EQ(Module1::ProbeMPOFile(mpo).probe.failure, failure);
        const Module1::MpoViews views = Module1::OpenMPOFile(mpo);
        EXPECT_EQ(views.failure, failure);
        EXPECT_EQ(views.left, opens ? expected : Picture());
    }
}

TEST(DecodePictureFile, APictureWhoseMemoryCannotBeHadGivesOverMemory)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Small files of pictures of 100 MB, opened with 40 MB of address space to spare: what they are read
    // through fits, their pictures do not, nor the 50 MB of coefficients the decoder keeps for the
    // progressive one. A picture the memory cannot hold is refused as such, never as one that does not
    // decode.
    constexpr int kSide = 5000;
    constexpr rlim_t kSpare = rlim_t(40) << 20;
    QTemporaryDir folder;
    const QString jpeg = folder.filePath(QStringLiteral("picture.jpg"));
    const QString progressive = folder.filePath(QStringLiteral("progressive.jpg"));
    const QString mpo = folder.filePath(QStringLiteral("pair.mpo"));
    const QString bmp = folder.filePath(QStringLiteral("codes.bmp"));
    const QByteArray grey = FlatGreyJpegOfSize({kSide, kSide});
    ASSERT_TRUE(WriteBytes(jpeg, grey));
    ASSERT_TRUE(WriteBytes(progressive, FlatGreyJpegOfSize({kSide, kSide}, true)));
    ASSERT_TRUE(WriteBytes(mpo, MpoOf(grey, grey)));
    ASSERT_TRUE(WriteBytes(bmp, RunLengthBmpOfSide(2 * kSide)));
    const QString plainBmp = folder.filePath(QStringLiteral("plain.bmp"));
    const QString gif = folder.filePath(QStringLiteral("screen.gif"));
    const QString png = folder.filePath(QStringLiteral("picture.png"));
    const QString tiff = folder.filePath(QStringLiteral("picture.tif"));
    // Pictures of a byte a pixel whose files hold four pixels a byte: 64 MB each.
    constexpr int kGreySide = 8000;
    ASSERT_TRUE(WriteBmpOfSide(plainBmp, kSide));
    ASSERT_TRUE(WriteBytes(gif, GifOfScreenSide(kSide)));
    ASSERT_TRUE(WriteBytes(png, PngOfSide(kGreySide)));
    ASSERT_TRUE(WriteBytes(tiff, TiffOfSide(kGreySide)));
    ExpectEachOverMemoryWithin(
        {
            {"JPEG, decode", DecodeFailureOf(jpeg)},
            {"JPEG, load within the budget", [&jpeg] { return LoadPictureWithinBudget(jpeg).failure; }},
            {"progressive JPEG, decode", DecodeFailureOf(progressive)},
            {"MPO views", [&mpo] { return Module1::OpenMPOFile(mpo).failure; }},
            {"BMP run-length codes, decode", DecodeFailureOf(bmp)},
            {"BMP, decode", DecodeFailureOf(plainBmp)},
            {"GIF, decode", DecodeFailureOf(gif)},
            {"PNG, decode", DecodeFailureOf(png)},
            {"TIFF, decode", DecodeFailureOf(tiff)},
        },
        kSpare);
    // Where the memory holds them, they open.
    EXPECT_EQ(DecodePictureFile(jpeg, kPictureBudgetBytes).picture.size(), QSize(kSide, kSide));
    EXPECT_EQ(DecodePictureFile(progressive, kPictureBudgetBytes).picture.size(), QSize(kSide, kSide));
    const Module1::MpoViews views = Module1::OpenMPOFile(mpo);
    EXPECT_EQ(views.failure, OpenFailure::None);
    EXPECT_EQ(views.right.size(), QSize(kSide, kSide));
    EXPECT_EQ(DecodePictureFile(bmp, kPictureBudgetBytes).picture.size(), QSize(2 * kSide, 2 * kSide));
    for (const QString &path : {plainBmp, gif})
        EXPECT_EQ(DecodePictureFile(path, kPictureBudgetBytes).picture.size(), QSize(kSide, kSide)) << qPrintable(path);
    for (const QString &path : {png, tiff}) {
        EXPECT_EQ(DecodePictureFile(path, kPictureBudgetBytes).picture.size(), QSize(kGreySide, kGreySide))
            << qPrintable(path);
    }
}

TEST(DecodePictureFile, ADecodeThatCannotAllocateGivesOverMemory)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The decode allocates a buffer of a quarter megabyte to read the file through, which the address
    // space left cannot hold: the picture is refused as one the memory cannot hold, and nothing ends.
    // The TIFF reader reads through a window of its own from inside libtiff, whose C frames nothing may
    // be thrown through: a file larger than the window.
    QTemporaryDir folder;
    const QString jpeg = folder.filePath(QStringLiteral("picture.jpg"));
    const QString tiff = folder.filePath(QStringLiteral("picture.tif"));
    for (const auto &[path, bytes] :
         {std::pair(jpeg, Jpeg(Noise(64, 48))), std::pair(tiff, TiffWriterFile({.width = 400, .height = 300}))}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ExpectEachOverMemoryWithin(
        {
            {"JPEG, decode", DecodeFailureOf(jpeg)},
            {"JPEG, load within the budget", [&jpeg] { return LoadPictureWithinBudget(jpeg).failure; }},
            {"TIFF, decode", DecodeFailureOf(tiff)},
        },
        rlim_t(64) << 10);
}

TEST(DecodePictureFile, MemoryThatALibraryCannotHaveGivesOverMemory)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each file is decoded again and again with less address space to spare each time, down to none: on
    // the way, the memory runs out at each of the decode's large allocations, among them those inside
    // the library that decodes it, where nothing may be thrown. libpng takes two rows of a wide 16-bit
    // picture (320 KB) through the reader's allocator, libjpeg the coefficients of every block of a
    // progressive picture (18 MB), and the TIFF reader takes a picture's one Deflate strip (1.5 MB) once
    // the picture (2 MB) is had, then the strip's compressed bytes, as many again where its samples do
    // not compress. Wherever it runs out, the file is refused as one the memory cannot hold, never as one
    // that does not decode.
    // What glibc keeps in reserve would otherwise give an allocation inside a library what the limit
    // refuses.
    const OneMemoryPoolInFreshProcesses onePool;
    QTemporaryDir folder;
    PngPicture wide{Rgba, 16, true, 20000, 4, {}, {}, {}};
    wide.samples.assign(std::size_t(wide.width) * wide.height * 4, 0);
    const QString png = WrittenIn(folder, QStringLiteral("wide.png"), PngFile(wide));
    const QString progressive =
        WrittenIn(folder, QStringLiteral("progressive.jpg"), FlatGreyJpegOfSize({3000, 3000}, true));
    const QString tiff = WrittenIn(folder, QStringLiteral("strip.tif"),
                                   TiffWriterFile({.width = 1000,
                                                   .height = 500,
                                                   .compression = COMPRESSION_ADOBE_DEFLATE,
                                                   .rowsPerStrip = 500,
                                                   .smooth = true}));
    const QString noiseTiff = WrittenIn(
        folder, QStringLiteral("noise.tif"),
        TiffWriterFile({.width = 1000, .height = 500, .compression = COMPRESSION_ADOBE_DEFLATE, .rowsPerStrip = 500}));
    struct Case
    {
        const char *name;
        QString path;
        rlim_t mostSpare;
        rlim_t step;
    };
    const Case cases[] = {
        {"PNG", png, rlim_t(2) << 20, rlim_t(16) << 10},
        {"progressive JPEG", progressive, rlim_t(32) << 20, rlim_t(1) << 20},
        {"TIFF", tiff, rlim_t(6) << 20, rlim_t(64) << 10},
        {"TIFF whose strip does not compress", noiseTiff, rlim_t(6) << 20, rlim_t(128) << 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(ExitByOpeningWithEachSpare(DecodeFailureOf(c.path), 0, c.mostSpare, c.step),
                    testing::ExitedWithCode(0), "");
    }
    // Where the memory holds them, they open.
    for (const Case &c : cases)
        EXPECT_EQ(DecodePictureFile(c.path, kPictureBudgetBytes).failure, OpenFailure::None) << c.name;
}
