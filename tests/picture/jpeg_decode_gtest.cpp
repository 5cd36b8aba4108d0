#include "support/JpegFixtures.h"
#include "support/PixelFixtures.h"

#include "app/Module1.h"
#include "picture/AlphaConversions.h"
#include "picture/JpegDecode.h"
#include "picture/MpoFrames.h"
#include "picture/OpenMPOFile.h"
#include "picture/PictureFileIO.h"
#include "support/ScriptedUiServices.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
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

#include <jpeglib.h>
#include <sys/resource.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return file.readAll();
}

QString Write(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

/// What Qt's own reader makes of `bytes`, as a plain 32-bit picture: the pixels to match.
Picture QtDecode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

/// Same size, same format and the same bytes in every row, the alpha bytes included.
bool SameBytes(const Picture &a, const Picture &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) != 0)
            return false;
    return true;
}

/// Where the header segment of `marker` starts (at its FF byte) in `jpeg`; -1 when the scan comes first.
qsizetype SegmentAt(const QByteArray &jpeg, uchar marker)
{
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF && uchar(jpeg[at + 1]) != 0xDA) {
        if (uchar(jpeg[at + 1]) == marker)
            return at;
        at += 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
    }
    return -1;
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
            frame = SegmentAt(jpeg, marker);
    EXPECT_GE(frame, 0);
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xFF);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xFF);
    return jpeg;
}

/// A picture that starts FF D8 FF E1, as the pictures of an MPO file do.
QByteArray WithExifSegment(const QByteArray &jpeg)
{
    const QByteArray payload = QByteArray("Exif\0\0", 6) + QByteArray(40, 'e');
    QByteArray segment("\xFF\xE1");
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xFF);
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

/// The real JPEG pictures of the test data: the JPEG files and every frame of the MPO files.
QList<std::pair<QString, QByteArray>> RealPictures()
{
    QList<std::pair<QString, QByteArray>> pictures;
    const QDir stereo(TestDataPath(QStringLiteral("stereo")));
    for (const QString &name : stereo.entryList({QStringLiteral("*.jpg")}, QDir::Files))
        pictures.append({name, ReadAll(stereo.filePath(name))});
    const QDir mpo(TestDataPath(QStringLiteral("mpo")));
    for (const QString &name : mpo.entryList({QStringLiteral("*.mpo")}, QDir::Files)) {
        const QByteArray bytes = ReadAll(mpo.filePath(name));
        const MpoFrames frames = FindMpoFrames(bytes);
        pictures.append({name + QStringLiteral(" left"), bytes.mid(frames.leftOffset, frames.leftSize)});
        pictures.append({name + QStringLiteral(" right"), bytes.mid(frames.rightOffset, frames.rightSize)});
    }
    return pictures;
}

// AddressSanitizer keeps a byte of its own for every eight bytes it hands out, and writes them when a
// block is freed: a picture never touched still costs an eighth of its size under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

long PeakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/// Runs `refuse` and ends the process, with status 0 when it refused its file and the peak memory grew
/// by at most `limitMb` meanwhile. Meant for a fresh process of its own (a death test), where no earlier
/// work has raised the peak already.
[[noreturn]] void ExitByPeakMemoryGrowth(const std::function<bool()> &refuse, long limitMb)
{
    const long before = PeakMemoryKb();
    const bool refused = refuse();
    const long grown = PeakMemoryKb() - before;
    std::fprintf(stderr, "refused: %s, peak memory grew by %ld kB\n", refused ? "yes" : "no", grown);
    std::fflush(stderr);
    std::_Exit(refused && grown <= limitMb * 1024 ? 0 : 1);
}

} // namespace

// ---- The pixels are Qt's, exactly: both decode with libjpeg-turbo and the same settings.

TEST(DecodeJpeg, RealPicturesDecodeToQtsPixels)
{
    const auto pictures = RealPictures();
    ASSERT_FALSE(pictures.isEmpty());
    for (const auto &[what, bytes] : pictures) {
        SCOPED_TRACE(qPrintable(what));
        const std::optional<Picture> decoded = DecodeJpeg(bytes);
        ASSERT_TRUE(decoded.has_value());
        ASSERT_FALSE(decoded->isNull());
        EXPECT_EQ(decoded->format(), QImage::Format_RGB32);
        EXPECT_TRUE(SameBytes(*decoded, QtDecode(bytes)));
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
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Picture> decoded = DecodeJpeg(c.bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->size(), picture.size());
        EXPECT_TRUE(SameBytes(*decoded, QtDecode(c.bytes)));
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
        EXPECT_TRUE(SameBytes(decoded, QtDecode(bytes)));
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
        {"cut inside the header",                 jpeg.left(SegmentAt(jpeg, 0xDB) + 10)},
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
        EXPECT_TRUE(DecodePicture(c.bytes).isNull());
    }
}

TEST(DecodeJpeg, WarningsOfWholeFilesDoNotRefuseThem)
{
    const QByteArray jpeg = QtJpeg(NoisePicture(64, 64, 5), 90);
    const QByteArray camera = ReadAll(TestDataPath(QStringLiteral("stereo/Panasonic-DMC-GX8-left.jpg")));
    const qsizetype tables = SegmentAt(jpeg, 0xDB);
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
        EXPECT_TRUE(SameBytes(*decoded, QtDecode(c.bytes)));
    }
}

// ---- Small files declaring huge pictures are refused without paying for the rows they lack.

TEST(DecodeJpeg, SmallFilesDeclaringHugePicturesAreRefusedInLittleMemory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir folder;
    const QByteArray tiny = QtJpeg(NoisePicture(8, 8, 1), 75);
    const QString hugeJpeg = Write(folder, QStringLiteral("huge.jpg"), DeclaringSize(tiny, 30000, 20000));
    const QByteArray hugeView = WithExifSegment(DeclaringSize(tiny, kMaxPictureSide, kMaxPictureSide));
    const QString hugeMpo = Write(folder, QStringLiteral("huge.mpo"), hugeView + hugeView);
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
         [&] { return DecodePicture(hugeProgressive).isNull(); }},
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
    const QByteArray camera = ReadAll(TestDataPath(QStringLiteral("stereo/Panasonic-DMC-GX8-left.jpg")));
    for (const qsizetype end : {camera.size() / 2, camera.size() - 200}) {
        const std::optional<Picture> decoded = DecodeJpeg(InPieces(camera, end));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(decoded->isNull());
    }
    // Too few bytes to tell a JPEG are none.
    EXPECT_FALSE(DecodeJpeg(InPieces(camera, 2)).has_value());
}

// ---- What this decoder does not read goes to Qt's reader.

TEST(DecodeJpeg, FourColourJpegsAreLeftToQtsReader)
{
    const Picture picture = NoisePicture(21, 13, 9);
    for (const J_COLOR_SPACE stored : {JCS_CMYK, JCS_YCCK}) {
        SCOPED_TRACE(stored == JCS_CMYK ? "CMYK" : "YCCK");
        QTemporaryDir folder;
        const QByteArray bytes = LibjpegJpeg(picture, {stored, 1, 1});
        EXPECT_FALSE(DecodeJpeg(bytes).has_value());
        const Picture expected = QtDecode(bytes);
        ASSERT_FALSE(expected.isNull());
        EXPECT_TRUE(SameBytes(DecodePicture(bytes), expected));
        EXPECT_TRUE(SameBytes(LoadPicture(Write(folder, QStringLiteral("cmyk.jpg"), bytes)), expected));
    }
}

TEST(DecodeJpeg, OtherBytesAreNotItsToDecode)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    NoisePicture(4, 4, 2).save(&buffer, "PNG");
    for (const QByteArray &bytes : {png, QByteArray(), QByteArray("\xFF\xD8", 2), QByteArray("GIF89a")})
        EXPECT_FALSE(DecodeJpeg(bytes).has_value());
}

// ---- The loader: JPEG content by its bytes, whatever the name; two files at once.

TEST(LoadPicture, JpegContentLoadsThroughTheJpegDecoderWhateverItsName)
{
    QTemporaryDir folder;
    const QByteArray jpeg = QtJpeg(NoisePicture(40, 30, 4), 90);
    for (const char *name : {"a.jpg", "pair.jps", "named.png", "noextension"}) {
        SCOPED_TRACE(name);
        const Picture loaded = LoadPicture(Write(folder, QLatin1String(name), jpeg));
        EXPECT_EQ(loaded.format(), QImage::Format_RGB32);
        EXPECT_TRUE(SameBytes(loaded, QtDecode(jpeg)));
    }
    EXPECT_TRUE(LoadPicture(Write(folder, QStringLiteral("cut.jpg"), jpeg.left(jpeg.size() / 2))).isNull());
}

TEST(LoadPicture, APairLoadsEachFileAsAloneDoes)
{
    QTemporaryDir folder;
    const QString left = Write(folder, QStringLiteral("left.jpg"), QtJpeg(NoisePicture(40, 30, 4), 90));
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
