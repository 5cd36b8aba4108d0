#include "support/JpegFixtures.h"
#include "support/OversizedPictures.h"
#include "support/PeakMemory.h"
#include "support/PictureAsFile.h"
#include "support/PixelFixtures.h"
#include "support/Sanitizers.h"

#include "app/Module1.h"
#include "picture/AlphaConversions.h"
#include "picture_files/JpegDecode.h"
#include "picture_files/MpoFrames.h"
#include "picture_files/OpenMPOFile.h"
#include "picture_files/PictureFileIO.h"
#include "support/ScriptedUiServices.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include <jpeglib.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return file.readAll();
}

/// Where the entropy-coded data of the first scan begins.
qsizetype ScanDataAt(const QByteArray &jpeg)
{
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    return scan + 2 + ((uchar(jpeg[scan + 2]) << 8) | uchar(jpeg[scan + 3]));
}

/// `jpeg` with its frame header declaring `width` x `height` pixels; its data stays as it was.
QByteArray DeclaringSize(QByteArray jpeg, int width, int height)
{
    qsizetype frame = -1;
    for (uchar marker : {0xC0, 0xC1, 0xC2})
        if (frame < 0)
            frame = JpegSegmentAt(jpeg, marker);
    EXPECT_GE(frame, 0);
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xFF);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xFF);
    return jpeg;
}

/// The real JPEG pictures of the test data: the JPEG files and every frame of the MPO files.
QList<std::pair<QString, QByteArray>> RealPictures()
{
    QList<std::pair<QString, QByteArray>> pictures;
    for (const char *file : kTestDataStereoFiles) {
        const QString name = QLatin1String(file);
        pictures.append({name, ReadAll(TestDataPath(name))});
    }
    for (const char *file : kTestDataMpoFiles) {
        const QString name = QLatin1String(file);
        const QByteArray bytes = ReadAll(TestDataPath(name));
        const MpoFrames frames = FindMpoFrames(bytes);
        pictures.append({name + QStringLiteral(" left"), bytes.mid(frames.leftOffset, frames.leftSize)});
        pictures.append({name + QStringLiteral(" right"), bytes.mid(frames.rightOffset, frames.rightSize)});
    }
    return pictures;
}

/// Runs `refuse` and ends the process, with status 0 when it refused its file and the peak memory grew
/// by at most `limitMb` meanwhile. Meant for a fresh process of its own (a death test).
[[noreturn]] void ExitByPeakMemoryGrowth(const std::function<bool()> &refuse, long limitMb)
{
    bool refused = false;
    const long grown = PeakMemoryGrowthKb([&] { refused = refuse(); });
    std::fprintf(stderr, "refused: %s, peak memory grew by %ld kB\n", refused ? "yes" : "no", grown);
    std::fflush(stderr);
    std::_Exit(refused && grown >= 0 && grown <= limitMb * 1024 ? 0 : 1);
}

} // namespace

// ---- The pixels are Qt's, exactly: both decode with libjpeg-turbo and the same settings.

TEST(DecodeJpeg, RealPicturesDecodeToQtsPixels)
{
    QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA(kTestDataStereoFiles);
    QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA(kTestDataMpoFiles);
    const auto pictures = RealPictures();
    ASSERT_FALSE(pictures.isEmpty());
    for (const auto &[what, bytes] : pictures) {
        SCOPED_TRACE(qPrintable(what));
        const std::optional<Picture> decoded = DecodeJpeg(bytes);
        ASSERT_TRUE(decoded.has_value());
        ASSERT_FALSE(decoded->isNull());
        EXPECT_EQ(decoded->format(), QImage::Format_RGB32);
        EXPECT_TRUE(SameBytes(*decoded, QtDecodedJpeg(bytes)));
    }
}

TEST(DecodeJpeg, EveryKindOfJpegDecodesToQtsPixels)
{
    // Odd sides: the last blocks and the last chroma samples stand partly outside the picture.
    const Picture picture = NoisePicture(61, 37, 11);
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    // clang-format off
    const Case cases[] = {
        {"Qt's writer",                       QtJpeg(picture, 75)},
        {"Qt's writer, quality 100",          QtJpeg(picture, 100)},
        {"Qt's writer, progressive",          QtJpeg(picture, 90, true)},
        {"Qt's writer, grey",                 QtJpeg(picture.convertToFormat(QImage::Format_Grayscale8), 90)},
        {"4:4:4",                             LibjpegJpeg(picture, {JCS_YCbCr, 1, 1})},
        {"4:2:2",                             LibjpegJpeg(picture, {JCS_YCbCr, 2, 1})},
        {"4:4:0",                             LibjpegJpeg(picture, {JCS_YCbCr, 1, 2})},
        {"4:2:0",                             LibjpegJpeg(picture, {JCS_YCbCr, 2, 2})},
        {"4:1:1",                             LibjpegJpeg(picture, {JCS_YCbCr, 4, 1})},
        {"stored as RGB",                     LibjpegJpeg(picture, {JCS_RGB, 1, 1})},
        {"grey",                              LibjpegJpeg(picture, {JCS_GRAYSCALE, 1, 1})},
        {"progressive",                       LibjpegJpeg(picture, {JCS_YCbCr, 2, 2, true})},
        {"arithmetic coding",                 LibjpegJpeg(picture, {JCS_YCbCr, 2, 2, false, true})},
        {"arithmetic coding, grey",           LibjpegJpeg(picture, {JCS_GRAYSCALE, 1, 1, false, true})},
        {"arithmetic coding, progressive",    LibjpegJpeg(picture, {JCS_YCbCr, 2, 2, true, true})},
        {"arithmetic coding, progressive grey", LibjpegJpeg(picture, {JCS_GRAYSCALE, 1, 1, true, true})},
        {"arithmetic coding, restart markers", LibjpegJpeg(picture, {JCS_YCbCr, 2, 2, false, true, 1})},
        {"restart markers on every row",      LibjpegJpeg(picture, {JCS_YCbCr, 2, 2, false, false, 1})},
        {"CMYK",                              LibjpegJpeg(picture, {JCS_CMYK, 1, 1})},
        {"CMYK, progressive",                 LibjpegJpeg(picture, {JCS_CMYK, 1, 1, true})},
        {"YCCK",                              LibjpegJpeg(picture, {JCS_YCCK, 1, 1})},
        {"YCCK, luma 2 x 2",                  LibjpegJpeg(picture, {JCS_YCCK, 2, 2})},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Picture> decoded = DecodeJpeg(c.bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->size(), picture.size());
        EXPECT_TRUE(SameBytes(*decoded, QtDecodedJpeg(c.bytes)));
    }
}

TEST(DecodeJpeg, MemoryLeftByAnEarlierPictureIsOverwrittenWhole)
{
    const Picture picture = NoisePicture(61, 37, 12);
    for (const QByteArray &bytes :
         {LibjpegJpeg(picture, {JCS_YCbCr, 2, 2}), LibjpegJpeg(picture, {JCS_YCbCr, 2, 2, true}),
          LibjpegJpeg(picture, {JCS_GRAYSCALE, 1, 1})}) {
        // A decode refused halfway and a picture painted over both leave their memory behind.
        const uchar *left = nullptr;
        {
            EXPECT_TRUE(DecodeJpeg(bytes.left(bytes.size() / 2))->isNull());
            Picture earlier = *DecodeJpeg(bytes);
            earlier.fill(0xFF00FF00u);
            left = earlier.constBits();
        }
        const Picture decoded = *DecodeJpeg(bytes);
        EXPECT_EQ(decoded.constBits(), left);
        EXPECT_TRUE(SameBytes(decoded, QtDecodedJpeg(bytes)));
    }
}

TEST(DecodeJpeg, JpegPicturesComeInTheWorkingFormatSoNormalisingCopiesNothing)
{
    const Picture decoded = *DecodeJpeg(QtJpeg(NoisePicture(16, 16, 3), 90));
    EXPECT_EQ(Module1::ConvertPictureTo32Bit(decoded).constBits(), decoded.constBits());
}

// ---- Data that ends early is refused, never shown with a grey lower part.

TEST(DecodeJpeg, DataThatEndsEarlyDoesNotDecode)
{
    QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA("stereo/Panasonic-DMC-GX8-left.jpg");
    const QByteArray jpeg = QtJpeg(NoisePicture(64, 64, 5), 90);
    const QByteArray camera = ReadAll(TestDataPath(QStringLiteral("stereo/Panasonic-DMC-GX8-left.jpg")));
    const QByteArray arithmetic = LibjpegJpeg(NoisePicture(64, 64, 5), {JCS_YCbCr, 2, 2, false, true});
    const QByteArray arithmeticRestarts = LibjpegJpeg(NoisePicture(64, 64, 5), {JCS_YCbCr, 2, 2, false, true, 1});
    const qsizetype middle = ScanDataAt(jpeg) + (jpeg.size() - ScanDataAt(jpeg)) / 2;
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    // clang-format off
    const Case cases[] = {
        {"the start marker alone",                jpeg.left(3)},
        {"cut inside the header",                 jpeg.left(JpegSegmentAt(jpeg, 0xDB) + 10)},
        {"cut where the image data begins",       jpeg.left(ScanDataAt(jpeg))},
        {"cut in half",                           jpeg.left(jpeg.size() / 2)},
        {"cut inside the last row",               jpeg.chopped(40)},
        {"an end marker where data should be",    jpeg.left(middle) + "\xFF\xD9" + jpeg.mid(middle + 2)},
        {"a camera picture cut in half",          camera.left(camera.size() / 2)},
        {"a camera picture cut inside its last row", camera.chopped(200)},
        // Arithmetic coding takes missing bytes for zeros without a warning of its own.
        {"an arithmetic-coded picture cut inside its last row", arithmetic.chopped(40)},
        {"the same with restart markers", arithmeticRestarts.chopped(40)},
        // Nor can a missing end marker be told from data missing before it.
        {"an arithmetic-coded picture without its end marker", arithmetic.chopped(2)},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Picture> decoded = DecodeJpeg(c.bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(decoded->isNull());
        EXPECT_TRUE(PictureOfFile(c.bytes).isNull());
    }
}

TEST(DecodeJpeg, WarningsOfWholeFilesDoNotRefuseThem)
{
    QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA("stereo/Panasonic-DMC-GX8-left.jpg");
    const QByteArray jpeg = QtJpeg(NoisePicture(64, 64, 5), 90);
    const QByteArray camera = ReadAll(TestDataPath(QStringLiteral("stereo/Panasonic-DMC-GX8-left.jpg")));
    const qsizetype tables = JpegSegmentAt(jpeg, 0xDB);
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    // clang-format off
    const Case cases[] = {
        {"extraneous bytes before a marker",        jpeg.left(tables) + QByteArray("\x00\x01\x02", 3) + jpeg.mid(tables)},
        {"bytes after the end marker",              jpeg + QByteArray(100, '\0')},
        {"no end marker after the last row",        jpeg.chopped(2)},
        {"a camera picture without its end marker", camera.chopped(2)},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Picture> decoded = DecodeJpeg(c.bytes);
        ASSERT_TRUE(decoded.has_value());
        ASSERT_FALSE(decoded->isNull());
        EXPECT_TRUE(SameBytes(*decoded, QtDecodedJpeg(c.bytes)));
    }
}

// ---- Small files declaring huge pictures are refused without paying for the rows they lack.

TEST(DecodeJpeg, SmallFilesDeclaringHugePicturesAreRefusedInLittleMemory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir folder;
    const QByteArray tiny = QtJpeg(NoisePicture(8, 8, 1), 75);
    const QString hugeJpeg = WrittenIn(folder, QStringLiteral("huge.jpg"), DeclaringSize(tiny, 30000, 20000));
    const QByteArray hugeView = WithExifSegment(DeclaringSize(tiny, kMaxPictureSide, kMaxPictureSide));
    const QString hugeMpo = WrittenIn(folder, QStringLiteral("huge.mpo"), hugeView + hugeView);
    const QByteArray hugeProgressive =
        DeclaringSize(QtJpeg(NoisePicture(8, 8, 1), 75, true), kMaxPictureSide, kMaxPictureSide);
    EXPECT_LT(QFileInfo(hugeJpeg).size(), 1000);
    EXPECT_LT(QFileInfo(hugeMpo).size(), 2000);

    constexpr long kMaxPictureMb = long(kMaxPictureSide) * kMaxPictureSide * 4 >> 20;
    struct Case
    {
        const char *what;
        long declaredMb; ///< what the declared pictures would take
        std::function<bool()> refused;
    };
    const Case cases[] = {
        {"a JPEG file declaring 30000 x 20000", 30000L * 20000 * 4 >> 20,
         [&] { return LoadPicture(hugeJpeg).isNull(); }},
        {"an MPO file declaring two 32767 x 32767 views", 2 * kMaxPictureMb,
         [&] { return Module1::OpenMPOFile(hugeMpo).failure != OpenFailure::None; }},
        {"a progressive JPEG declaring 32767 x 32767", kMaxPictureMb,
         [&] { return PictureOfFile(hugeProgressive).isNull(); }},
    };
    // The decoders' own buffers take a few megabytes. Each case is measured in a fresh process: the test
    // body runs again there up to its own case, so nothing decodes before it in that process.
    constexpr long kLimitMb = 32;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const long limitMb = kLimitMb + (kAddressSanitizer ? c.declaredMb / 8 : 0);
        EXPECT_EXIT(ExitByPeakMemoryGrowth(c.refused, limitMb), testing::ExitedWithCode(0), "peak memory grew");
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedUiServices *ui = ScriptedUiServices::Install();
        EXPECT_TRUE(c.refused());
        EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
    }
}

TEST(DecodeJpeg, SidesBeyondTheLimitAreRefused)
{
    const QByteArray tiny = QtJpeg(NoisePicture(8, 8, 1), 75);
    for (const QSize size : {QSize(kMaxPictureSide + 1, 8), QSize(8, kMaxPictureSide + 1), QSize(65500, 65500)}) {
        SCOPED_TRACE(qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        const std::optional<Picture> decoded = DecodeJpeg(DeclaringSize(tiny, size.width(), size.height()));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(decoded->isNull());
    }
}

// ---- Bytes still arriving (a file being read while it decodes) decode as the whole bytes do.

namespace {

/// Hands `bytes` over in pieces of uneven sizes, as a reading thread would, up to `end` at most.
ArrivingBytes InPieces(const QByteArray &bytes, qsizetype end)
{
    return {bytes.constData(), [end](qsizetype had) {
                static constexpr qsizetype kPieces[] = {1, 2, 4093, 7, 65537};
                const qsizetype piece = kPieces[std::size_t(had) % std::size(kPieces)];
                return std::min(end, had + piece);
            }};
}

} // namespace

TEST(DecodeJpeg, BytesArrivingInPiecesDecodeAsTheWholeBytes)
{
    QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA(kTestDataStereoFiles);
    QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA(kTestDataMpoFiles);
    const auto pictures = RealPictures();
    ASSERT_FALSE(pictures.isEmpty());
    for (const auto &[what, bytes] : pictures) {
        SCOPED_TRACE(qPrintable(what));
        const std::optional<Picture> decoded = DecodeJpeg(InPieces(bytes, bytes.size()));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(SameBytes(*decoded, *DecodeJpeg(bytes)));
    }
}

TEST(DecodeJpeg, BytesThatStopArrivingAreDataThatEndsEarly)
{
    QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA("stereo/Panasonic-DMC-GX8-left.jpg");
    const QByteArray camera = ReadAll(TestDataPath(QStringLiteral("stereo/Panasonic-DMC-GX8-left.jpg")));
    for (const qsizetype end : {camera.size() / 2, camera.size() - 200}) {
        const std::optional<Picture> decoded = DecodeJpeg(InPieces(camera, end));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(decoded->isNull());
    }
    // Too few bytes to tell a JPEG are none; the start marker alone is a JPEG that ends early.
    EXPECT_FALSE(DecodeJpeg(InPieces(camera, 1)).has_value());
    const std::optional<Picture> start = DecodeJpeg(InPieces(camera, 2));
    ASSERT_TRUE(start.has_value());
    EXPECT_TRUE(start->isNull());
}

// ---- Bytes read in pieces (a file too large to hold) decode as the whole bytes do.

namespace {

/// Reads `bytes` as a file would, a piece of what is asked at a time, up to `end` at most.
BytesReadInPieces ReadInPieces(const QByteArray &bytes, qsizetype end)
{
    auto offset = std::make_shared<qsizetype>(0);
    return {[&bytes, end, offset](char *into, qsizetype most) {
        const qsizetype read = std::min(most, end - *offset);
        std::memcpy(into, bytes.constData() + *offset, std::size_t(read));
        *offset += read;
        return read;
    }};
}

} // namespace

TEST(DecodeJpeg, BytesReadInPiecesDecodeAsTheWholeBytes)
{
    QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA(kTestDataStereoFiles);
    QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA(kTestDataMpoFiles);
    const auto pictures = RealPictures();
    ASSERT_FALSE(pictures.isEmpty());
    qsizetype largest = 0;
    for (const auto &[what, bytes] : pictures) {
        SCOPED_TRACE(qPrintable(what));
        largest = std::max(largest, bytes.size());
        const std::optional<Picture> decoded = DecodeJpeg(ReadInPieces(bytes, bytes.size()));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(SameBytes(*decoded, *DecodeJpeg(bytes)));
    }
    // A camera file fills the decoder's buffer several times over.
    EXPECT_GT(largest, 3 * kJpegReadBufferBytes);
    // A header of more than a buffer's worth of segments.
    QByteArray segments;
    for (int i = 0; i < 10; ++i)
        segments += JpegSegment(0xE3, QByteArray(60'000, char(i)));
    const QByteArray small = QtJpeg(NoisePicture(40, 30, 4), 90);
    const QByteArray large = WithJpegSegments(small, segments);
    EXPECT_TRUE(SameBytes(*DecodeJpeg(ReadInPieces(large, large.size())), QtDecodedJpeg(small)));
}

TEST(DecodeJpeg, BytesReadInPiecesThatEndEarlyAreDataThatEndsEarly)
{
    QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA("stereo/Panasonic-DMC-GX8-left.jpg");
    const QByteArray camera = ReadAll(TestDataPath(QStringLiteral("stereo/Panasonic-DMC-GX8-left.jpg")));
    for (const qsizetype end : {qsizetype(2), kJpegReadBufferBytes, camera.size() / 2, camera.size() - 200}) {
        const std::optional<Picture> decoded = DecodeJpeg(ReadInPieces(camera, end));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(decoded->isNull());
    }
    EXPECT_FALSE(DecodeJpeg(ReadInPieces(camera, 1)).has_value());
    EXPECT_FALSE(DecodeJpeg(ReadInPieces(QByteArray("GIF89a"), 6)).has_value());
}

// ---- A decode's work is bounded, however many scans a small file holds.

namespace {

/// Writes bits into JPEG entropy-coded bytes, a stuffed zero after each FF byte.
class EntropyBits
{
public:
    void Put(quint32 code, int length)
    {
        for (int bit = length - 1; bit >= 0; --bit) {
            myByte = (myByte << 1) | ((code >> bit) & 1);
            if (++myCount == 8)
                Flush();
        }
    }
    QByteArray Bytes()
    {
        if (myCount > 0)
            Put(0xFF, 8 - myCount); // padded with ones
        return myBytes;
    }

private:
    void Flush()
    {
        myBytes += char(myByte);
        if (myByte == 0xFF)
            myBytes += '\0';
        myByte = 0;
        myCount = 0;
    }

    QByteArray myBytes;
    quint32 myByte = 0;
    int myCount = 0;
};

/// A progressive grey JPEG of `scans` scans that costs a few bytes a scan: a scan of zero DC values,
/// then scans of the same AC band, each a run of empty blocks over the whole picture. It decodes as
/// flat grey (each repeated band only draws libjpeg's warning about the order of scans).
QByteArray ScanBomb(int width, int height, int scans)
{
    QByteArray jpeg("\xFF\xD8", 2);
    jpeg += JpegSegment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
    jpeg += JpegFrameHeader(0xC2, width, height);
    // One code each, of one bit: DC difference category 0, and AC end-of-band run class 14.
    const QByteArray oneCode = QByteArray(1, '\1') + QByteArray(15, '\0');
    jpeg += JpegSegment(0xC4, QByteArray(1, '\x00') + oneCode + QByteArray(1, '\x00') + QByteArray(1, '\x10') +
                                  oneCode + QByteArray(1, '\xE0'));
    const int blocks = ((width + 7) / 8) * ((height + 7) / 8);
    EntropyBits dc;
    for (int block = 0; block < blocks; ++block)
        dc.Put(0, 1);
    jpeg += JpegSegment(0xDA, QByteArray("\x01\x01\x00\x00\x00\x00", 6)) + dc.Bytes();
    // Runs of 32767 blocks: the code, then 14 bits that add 16383 to 2^14.
    EntropyBits ac;
    for (int run = 0; run < blocks; run += 32767)
        ac.Put(0x3FFF, 15);
    const QByteArray band = JpegSegment(0xDA, QByteArray("\x01\x01\x00\x01\x3F\x00", 6)) + ac.Bytes();
    for (int scan = 1; scan < scans; ++scan)
        jpeg += band;
    return jpeg + QByteArray("\xFF\xD9", 2);
}

} // namespace

TEST(DecodeJpeg, ScansArePaidForByThePictureAreaTheyPassOver)
{
    constexpr int kTinyScans = int(kMostScannedPixels / kLeastPixelsAScanCounts);
    constexpr int kLargeScans = int(kMostScannedPixels / (4000 * 4000));
    static_assert(kTinyScans == 7629 && kLargeScans == 500);
    struct Case
    {
        const char *what;
        int side;
        int scans;
        bool decodes;
    };
    // clang-format off
    const Case cases[] = {
        {"a tiny picture, its scans counted as the least area",      64, kTinyScans,      true},
        {"one scan more",                                           64, kTinyScans + 1,  false},
        {"a picture of a megapixel, as many scans as a large one",  1000, kLargeScans + 1, true},
        {"4000 x 4000, as many scans as its area allows",           4000, kLargeScans,     true},
        {"one scan more",                                           4000, kLargeScans + 1, false},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ": " << c.side << " x " << c.side << ", " << c.scans << " scans");
        const std::optional<Picture> decoded = DecodeJpeg(ScanBomb(c.side, c.side, c.scans));
        ASSERT_TRUE(decoded.has_value());
        if (!c.decodes) {
            EXPECT_TRUE(decoded->isNull());
            continue;
        }
        ASSERT_EQ(decoded->size(), QSize(c.side, c.side));
        EXPECT_EQ(PixelAt(*decoded, c.side - 1, c.side - 1), qRgb(128, 128, 128));
    }
}

TEST(DecodeJpeg, ThePicturesOfEncodersKeepTheirScansWhateverTheirSize)
{
    struct Case
    {
        const char *what;
        qint64 width;
        qint64 height;
        int scans; ///< what the decode reads at most
    };
    // clang-format off
    const Case cases[] = {
        {"a tiny picture",                                      8,     8,     7629},
        {"24 megapixels",                                       6000,  4000,  333},
        {"250 megapixels, the most that opens without asking",  15811, 15811, 32},
        {"libjpeg's four-colour script (18 scans) at 800 MP",   28284, 28284, 24},
        {"the largest picture of all",                          32767, 32767, 24},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MostJpegScans(c.width, c.height), c.scans);
    }
}

TEST(DecodeJpeg, ASmallFileOfTwentyThousandScansIsRefusedOnEveryPath)
{
    const QByteArray bomb = ScanBomb(4000, 4000, 20'000);
    EXPECT_LT(bomb.size(), 800'000);
    const QByteArray stray = bomb.left(2) + QByteArray(1, '\0') + bomb.mid(2);
    QTemporaryDir folder;
    const QByteArray left = WithExifSegment(QtJpeg(NoisePicture(40, 30, 1), 90));
    const QString mpo = WrittenIn(folder, QStringLiteral("bomb.mpo"), left + WithExifSegment(bomb));
    struct Case
    {
        const char *what;
        std::function<bool()> refused;
    };
    const Case cases[] = {
        {"the bytes", [&] { return DecodeJpeg(bomb)->isNull(); }},
        {"the bytes arriving", [&] { return DecodeJpeg(InPieces(bomb, bomb.size()))->isNull(); }},
        {"the bytes read in pieces", [&] { return DecodeJpeg(ReadInPieces(bomb, bomb.size()))->isNull(); }},
        {"a file", [&] { return LoadPicture(WrittenIn(folder, QStringLiteral("bomb.jpg"), bomb)).isNull(); }},
        {"a file with a stray byte after its start",
         [&] {
             return DecodePictureFile(WrittenIn(folder, QStringLiteral("stray.jpg"), stray), kNoMemoryBound)
                 .picture.isNull();
         }},
        {"an MPO file's right view", [&] { return Module1::OpenMPOFile(mpo).failure != OpenFailure::None; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.refused());
    }
}

namespace {

/// A grey TIFF file of one strip holding `jpeg`, a whole JPEG stream of a `side` x `side` picture, as
/// libtiff's JPEG compression stores it.
QByteArray TiffOfJpegStrip(int side, const QByteArray &jpeg)
{
    QByteArray tiff("II*\0", 4);
    const auto put16 = [&tiff](int value) { tiff += char(value & 0xFF), tiff += char(value >> 8 & 0xFF); };
    const auto put32 = [&](qint64 value) { put16(int(value & 0xFFFF)), put16(int(value >> 16 & 0xFFFF)); };
    const struct
    {
        int tag;
        int type; ///< 3 short, 4 long
        qint64 value;
    } entries[] = {
        {256, 4, side}, {257, 4, side}, {258, 3, 8},    {259, 3, 7},           {262, 3, 1},
        {273, 4, 0},    {277, 3, 1},    {278, 4, side}, {279, 4, jpeg.size()},
    };
    const int count = int(std::size(entries));
    const qint64 stripAt = 8 + 2 + 12 * count + 4;
    put32(8);
    put16(count);
    for (const auto &entry : entries) {
        put16(entry.tag);
        put16(entry.type);
        put32(1);
        const qint64 value = entry.tag == 273 ? stripAt : entry.value;
        if (entry.type == 3)
            put16(int(value)), put16(0);
        else
            put32(value);
    }
    put32(0);
    return tiff + jpeg;
}

} // namespace

TEST(DecodeJpeg, AJpegStripInATiffFileHasNoMoreScansThanAnyPictureMay)
{
    QTemporaryDir folder;
    for (const int scans : {kScansEveryPictureMayHave, kScansEveryPictureMayHave + 1}) {
        SCOPED_TRACE(testing::Message() << scans << " scans");
        const QString file =
            WrittenIn(folder, QStringLiteral("strip%1.tif").arg(scans), TiffOfJpegStrip(64, ScanBomb(64, 64, scans)));
        const Picture picture = LoadPicture(file);
        if (scans > kScansEveryPictureMayHave) {
            EXPECT_TRUE(picture.isNull());
            continue;
        }
        ASSERT_EQ(picture.size(), QSize(64, 64));
        EXPECT_EQ(PixelAt(picture.convertToFormat(QImage::Format_RGB32), 63, 63), qRgb(128, 128, 128));
    }
}

// ---- Four-colour pictures come as Qt's reader makes them RGB.

namespace {

/// @brief A small four-colour JPEG file, and the pixels Qt 6.4's JPEG reader gave for it on the machine
///        that made it: what our decoder must keep giving, whatever reader is at hand.
struct FourColourFixture
{
    const char *what;
    const char *hex;
    QRgb pixels[8 * 6]; ///< 8 x 6, row by row, without their alpha
};

// Made by libjpeg from random CMYK bytes at quality 95: the CMYK one with every channel at full
// resolution, the YCCK one with its luma and black at 2 x 2.
// clang-format off
const FourColourFixture kFourColourFixtures[] = {
    {"CMYK",
        "FFD8FFEE000E41646F626500640000000000FFDB004300020101010101020101"
        "0102020202020403020202020504040304060506060605060606070908060709"
        "070606080B08090A0A0A0A0A06080B0C0B0A0C090A0A0AFFC000140800060008"
        "044311004D11005911004B1100FFC40016000101010000000000000000000000"
        "0000060407FFC400201000020203000203010000000000000000030402050106"
        "07081300111514FFDA000E0443004D0059004B00003F00CBB74E9DD2FABEDF9E"
        "F163D8364D2F958F905744C9732262A5C2A8D9EAF5E459853E252AF19064C539"
        "3F9A6536571C0D90B722A89CF0E79AD0F5CDF7C9BDAA543BD57749DBACF98161"
        "57BAEF74296B24AAA7B4B492E45700A75CB321E5EC664468675C938B6486739C"
        "C0451AFE839DCD1A7D42C75DD89CDA9DEBA13562D1DB6F5C46891FBA34A6B0BF"
        "0D19FAE117D9B34C16048B39C0921B014C2387A042AB9E78D1E5AEBDB96BBA03"
        "5BF6B53677ED72DAF04ABADC1E4D3912BC2E7E4E433AC1A6345A1548865C2492"
        "63165A84B2BBB3AD4C9F3FFFD9",
     {0x0A4025, 0x86476C, 0x27624A, 0xCB44E6, 0x09010D, 0xD4537A, 0x539C8F, 0x29250D,
      0xCBCFDF, 0x544B1F, 0x030503, 0x0F0E05, 0x006630, 0x046340, 0x8DB75D, 0x153663,
      0x010000, 0x22042A, 0x17070F, 0x5C6021, 0x000511, 0x397671, 0x020E09, 0x046072,
      0x0C4C3B, 0x6A2437, 0x050106, 0x083051, 0x0B495A, 0x2D741C, 0x37272F, 0x382400,
      0x060705, 0x000101, 0x3EB174, 0x01163A, 0x080502, 0x061200, 0xC038ED, 0x090400,
      0x0B4129, 0x6983AF, 0x727A6A, 0x362189, 0x293B32, 0x5C5427, 0x07A558, 0x3FA295}},
    {"YCCK",
        "FFD8FFEE000E41646F626500640000000002FFDB004300020101010101020101"
        "0102020202020403020202020504040304060506060605060606070908060709"
        "070606080B08090A0A0A0A0A06080B0C0B0A0C090A0A0AFFDB00430102020202"
        "0202050303050A0706070A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A"
        "0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0AFFC00014"
        "080006000804012200021101031101042200FFC4001600010101000000000000"
        "00000000000000000307FFC4001E100001050101010101000000000000000004"
        "01020305060700131415FFC40015010101000000000000000000000000000005"
        "07FFC40021110002010303050000000000000000000001021103040607122105"
        "22313272FFDA000E040100021103110400003F008F4DED5D83991EEC727419F5"
        "DAF379B09B26D66A627C54B5E3B9F135AD1A60E588A62B659258D90AA2BA3888"
        "7BD4A924643F279E7AD5A27A7D86E598DD5B9EA968AEE2A30E0B20F6613B69B2"
        "ACC0009892154130A21AC6717C7CDBDC5236EA569567A69E7B515536A8E66012"
        "C7E9998F2C49D6B3D8AC7732CBF471B2582CF1C6E3EEEDABC9CB9B54D4AE3BF3"
        "55DB2D8D6349254C56D7B66ADB3945690294C4FE8C9F51D66742586F3CF7FFD9",
     {0x2F0925, 0x280220, 0x4F094D, 0x170B1D, 0x241C52, 0x483F6D, 0x67404F, 0x130707,
      0x55193E, 0x421B36, 0x381B37, 0x825A92, 0x4C3771, 0x201A28, 0x784D65, 0xB17D87,
      0x9E495E, 0x956877, 0x4A3F47, 0x8D6F8B, 0x4B3A42, 0x3C142B, 0x433B4D, 0x111025,
      0x564545, 0x523236, 0x241E23, 0x594D54, 0x986968, 0x1B1413, 0x808A8E, 0xAAD0D8,
      0x464C4F, 0x4B4D5B, 0x4E445E, 0x241125, 0x683F3C, 0xBCA688, 0x3B4C34, 0x000000,
      0x668D96, 0x0B121A, 0x2B253E, 0x736277, 0xD8B4B1, 0x312C18, 0x5C913A, 0x2C4E22}},
};
// clang-format on

Picture FixturePicture(const FourColourFixture &fixture)
{
    Picture picture = NewPicture(8, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            reinterpret_cast<QRgb *>(picture.scanLine(y))[x] = 0xFF000000u | fixture.pixels[y * 8 + x];
    return picture;
}

} // namespace

TEST(DecodeJpeg, FourColourPicturesGiveThePixelsQtsReaderGave)
{
    QTemporaryDir folder;
    for (const FourColourFixture &fixture : kFourColourFixtures) {
        SCOPED_TRACE(fixture.what);
        const QByteArray bytes = QByteArray::fromHex(fixture.hex);
        const Picture expected = FixturePicture(fixture);
        const std::optional<Picture> decoded = DecodeJpeg(bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(SameBytes(*decoded, expected));
        EXPECT_TRUE(SameBytes(LoadPicture(WrittenIn(folder, QStringLiteral("four.jpg"), bytes)), expected));
        // And so does the reader at hand, the same as when the pixels were stored.
        EXPECT_TRUE(SameBytes(QtDecodedJpeg(bytes), expected));
    }
}

// ---- Whatever starts with the start-of-image marker is this decoder's, and only that.

TEST(DecodeJpeg, EverythingThatStartsAsAJpegIsItsToDecodeOrRefuse)
{
    const QByteArray jpeg = QtJpeg(NoisePicture(40, 30, 8), 90);
    const QByteArray stray = jpeg.left(2) + QByteArray("\x00\x17", 2) + jpeg.mid(2);
    QTemporaryDir folder;
    // Stray bytes after the start marker: libjpeg passes over them, as before any other marker.
    for (const QByteArray &bytes : {stray, jpeg.left(2) + QByteArray(1000, 'x') + jpeg.mid(2)}) {
        const std::optional<Picture> decoded = DecodeJpeg(bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(SameBytes(*decoded, QtDecodedJpeg(jpeg)));
        EXPECT_TRUE(SameBytes(LoadPicture(WrittenIn(folder, QStringLiteral("stray.jpg"), bytes)), QtDecodedJpeg(jpeg)));
        EXPECT_EQ(ProbedAsFile(bytes).size, QSize(40, 30));
    }
    // Cut short, they are refused, where Qt's reader would fill the rest with grey.
    EXPECT_FALSE(QtDecodedJpeg(stray.left(stray.size() / 2)).isNull());
    EXPECT_TRUE(DecodeJpeg(stray.left(stray.size() / 2))->isNull());
    EXPECT_TRUE(LoadPicture(WrittenIn(folder, QStringLiteral("cut.jpg"), stray.left(stray.size() / 2))).isNull());
    // What libjpeg-turbo does not read is refused, not handed to another reader.
    QByteArray lossless = jpeg;
    lossless[JpegSegmentAt(jpeg, 0xC0) + 1] = char(0xC3);
    QByteArray twelveBits = jpeg;
    twelveBits[JpegSegmentAt(jpeg, 0xC0) + 4] = 12;
    for (const QByteArray &bytes : {QByteArray("\xFF\xD8", 2), QByteArray("\xFF\xD8\xFF\xD9", 4), lossless, twelveBits,
                                    QByteArray("\xFF\xD8\x00\x00not a picture", 17)}) {
        const std::optional<Picture> decoded = DecodeJpeg(bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(decoded->isNull());
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    NoisePicture(4, 4, 2).save(&buffer, "PNG");
    for (const QByteArray &bytes :
         {png, QByteArray(), QByteArray("\xFF", 1), QByteArray("\xD8\xFF", 2), QByteArray("GIF89a")})
        EXPECT_FALSE(DecodeJpeg(bytes).has_value());
}

// ---- Header segments libjpeg reads as empty.

TEST(DecodeJpeg, ApplicationSegmentsAndCommentsOfLengthZeroOrOneAreEmpty)
{
    const QByteArray jpeg = QtJpeg(NoisePicture(40, 30, 9), 90);
    const qsizetype tables = JpegSegmentAt(jpeg, 0xDB);
    QTemporaryDir folder;
    struct Case
    {
        const char *what;
        QByteArray segment; ///< stands before the quantisation tables
    };
    // clang-format off
    const Case cases[] = {
        {"APP0 of length 0",                        QByteArray("\xFF\xE0\x00\x00", 4)},
        {"APP1 of length 1",                        QByteArray("\xFF\xE1\x00\x01", 4)},
        {"APP14 of length 0",                       QByteArray("\xFF\xEE\x00\x00", 4)},
        {"a comment of length 1",                   QByteArray("\xFF\xFE\x00\x01", 4)},
        {"a comment of length 0, then stray bytes", QByteArray("\xFF\xFE\x00\x00\x12\x34", 6)},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = jpeg.left(tables) + c.segment + jpeg.mid(tables);
        EXPECT_TRUE(SameBytes(QtDecodedJpeg(bytes), QtDecodedJpeg(jpeg)));
        const QString path = WrittenIn(folder, QStringLiteral("segment.jpg"), bytes);
        EXPECT_EQ(ProbePictureFile(path).size, QSize(40, 30));
        EXPECT_TRUE(SameBytes(LoadPicture(path), QtDecodedJpeg(jpeg)));
    }
    // Tables that short are no tables: libjpeg refuses them.
    for (const uchar marker : {0xDB, 0xC4, 0xDD}) {
        const QByteArray bytes =
            jpeg.left(tables) + QByteArray("\xFF") + char(marker) + QByteArray(2, '\0') + jpeg.mid(tables);
        EXPECT_FALSE(ProbedAsFile(bytes).size.isValid()) << int(marker);
        EXPECT_TRUE(DecodeJpeg(bytes)->isNull()) << int(marker);
    }
}

// ---- The loader: JPEG content by its bytes, whatever the name; two files at once.

TEST(LoadPicture, JpegContentLoadsThroughTheJpegDecoderWhateverItsName)
{
    QTemporaryDir folder;
    const QByteArray jpeg = QtJpeg(NoisePicture(40, 30, 4), 90);
    for (const char *name : {"a.jpg", "pair.jps", "named.png", "noextension"}) {
        SCOPED_TRACE(name);
        const Picture loaded = LoadPicture(WrittenIn(folder, QLatin1String(name), jpeg));
        EXPECT_EQ(loaded.format(), QImage::Format_RGB32);
        EXPECT_TRUE(SameBytes(loaded, QtDecodedJpeg(jpeg)));
    }
    EXPECT_TRUE(LoadPicture(WrittenIn(folder, QStringLiteral("cut.jpg"), jpeg.left(jpeg.size() / 2))).isNull());
}

TEST(LoadPicture, APairLoadsEachFileAsAloneDoes)
{
    QTemporaryDir folder;
    const QString left = WrittenIn(folder, QStringLiteral("left.jpg"), QtJpeg(NoisePicture(40, 30, 4), 90));
    const Picture pngPicture = NoisePicture(20, 10, 6);
    const QString right = folder.filePath(QStringLiteral("right.png"));
    ASSERT_TRUE(pngPicture.save(right, "PNG"));
    const QString missing = folder.filePath(QStringLiteral("missing.jpg"));

    const auto [first, second] = LoadPicturePair(left, right);
    EXPECT_TRUE(SameBytes(first.picture, LoadPicture(left)));
    EXPECT_TRUE(SamePixels(second.picture, pngPicture));

    const auto [present, absent] = LoadPicturePair(left, missing);
    EXPECT_TRUE(SameBytes(present.picture, LoadPicture(left)));
    EXPECT_TRUE(absent.picture.isNull());
    EXPECT_EQ(absent.failure, OpenFailure::DoesNotDecode);
}
