// The banded PNG encoder: every file it writes is one valid zlib stream in one IDAT sequence, and reads
// back, through Qt's reader and through the program's loader, as exactly the pixels written and the
// pixels of Qt's own writer's file.
#include "support/PictureAsFile.h"
#include "support/PixelFixtures.h"
#include "support/PoolThreads.h"
#include "support/TestEnvironment.h"

#include "picture/AlphaConversions.h"
#include "picture/PictureKit.h"
#include "picture/PixelRows.h"
#include "picture_files/PictureFileIO.h"
#include "picture_files/PngEncode.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include <zlib.h>

namespace {

/// Qt's writer as the save path used it: zlib level 5.
QByteArray WrittenByQt(const Picture &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(45);
    EXPECT_TRUE(writer.write(picture));
    return bytes;
}

Picture ReadByQt(const QByteArray &png)
{
    return Picture::fromData(png, "PNG");
}

/// Random colours, and random alpha too for an ARGB32 picture.
Picture Noise(int width, int height, QImage::Format format, quint32 seed)
{
    Picture picture = NoisePicture(width, height, seed);
    if (format == QImage::Format_ARGB32) {
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        QRandomGenerator random(seed + 1);
        for (int y = 0; y < height; ++y) {
            auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < width; ++x)
                row[x] = (row[x] & 0x00FFFFFFu) | (random.generate() & 0xFF000000u);
        }
    }
    return picture;
}

/// A picture that compresses somewhat like a photograph: smooth shading with a little grain.
Picture Shaded(int width, int height)
{
    QRandomGenerator random(7);
    return PictureOf(width, height, [&random](int x, int y) {
        const int grain = int(random.bounded(5u));
        return qRgb((x / 3 + grain) & 0xFF, (y / 2 + grain) & 0xFF, ((x + y) / 5) & 0xFF);
    });
}

quint32 BigEndian(const QByteArray &bytes, qsizetype at)
{
    return (quint32(uchar(bytes[at])) << 24) | (quint32(uchar(bytes[at + 1])) << 16) |
           (quint32(uchar(bytes[at + 2])) << 8) | quint32(uchar(bytes[at + 3]));
}

struct Chunk
{
    QByteArray type;
    QByteArray data;
};

/// The chunks of a PNG file, each checked against its CRC; fails the test on a bad signature or CRC.
std::vector<Chunk> ChunksOf(const QByteArray &png)
{
    std::vector<Chunk> chunks;
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1A\n"));
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const qsizetype length = BigEndian(png, at);
        if (at + 12 + length > png.size())
            break;
        const QByteArray typeAndData = png.mid(at + 4, 4 + length);
        EXPECT_EQ(BigEndian(png, at + 8 + length),
                  crc32(0, reinterpret_cast<const Bytef *>(typeAndData.constData()), uInt(typeAndData.size())))
            << "CRC of chunk " << typeAndData.left(4).constData() << " at " << at;
        chunks.push_back({typeAndData.left(4), typeAndData.mid(4)});
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size()) << "bytes after the last whole chunk";
    return chunks;
}

/// The picture's rows as the file's samples: R, G, B (and A) bytes, no filter bytes.
QByteArray SamplesOf(const Picture &picture, bool alpha)
{
    QByteArray samples;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = PixelAt(picture, x, y);
            samples.append(char(qRed(pixel))).append(char(qGreen(pixel))).append(char(qBlue(pixel)));
            if (alpha)
                samples.append(char(qAlpha(pixel)));
        }
    return samples;
}

/// Undoes the filters of the rows, the obvious way; an empty array for an unknown filter number.
QByteArray Unfiltered(const QByteArray &filtered, int width, int height, int pixelBytes)
{
    const int length = width * pixelBytes;
    QByteArray samples(qsizetype(length) * height, '\0');
    const auto sample = [&](int y, int i) {
        return y < 0 || i < 0 ? 0 : int(uchar(samples[qsizetype(y) * length + i]));
    };
    for (int y = 0; y < height; ++y) {
        const int filter = uchar(filtered[qsizetype(y) * (length + 1)]);
        for (int i = 0; i < length; ++i) {
            const int a = sample(y, i - pixelBytes);
            const int b = sample(y - 1, i);
            const int c = sample(y - 1, i - pixelBytes);
            int predicted = 0;
            switch (filter) {
            case 0:
                break;
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                predicted = (a + b) / 2;
                break;
            case 4: {
                const int p = a + b - c;
                const int pa = std::abs(p - a);
                const int pb = std::abs(p - b);
                const int pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
                break;
            }
            default:
                return {};
            }
            const int stored = uchar(filtered[qsizetype(y) * (length + 1) + 1 + i]);
            samples[qsizetype(y) * length + i] = char((stored + predicted) & 0xFF);
        }
    }
    return samples;
}

/// Checks the file's structure byte by byte: header, one run of IDAT chunks holding one zlib stream that
/// inflates to exactly the filtered rows of `picture` with the right Adler-32, and IEND last.
void ExpectValidStream(const QByteArray &png, const Picture &picture, bool alpha)
{
    const std::vector<Chunk> chunks = ChunksOf(png);
    ASSERT_GE(chunks.size(), 3u);
    ASSERT_EQ(chunks.front().type, "IHDR");
    const QByteArray &header = chunks.front().data;
    ASSERT_EQ(header.size(), 13);
    EXPECT_EQ(BigEndian(header, 0), quint32(picture.width()));
    EXPECT_EQ(BigEndian(header, 4), quint32(picture.height()));
    EXPECT_EQ(header.mid(8), QByteArray::fromHex(alpha ? "0806000000" : "0802000000"));
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_TRUE(chunks.back().data.isEmpty());

    QByteArray stream;
    int runs = 0;
    for (size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i].type == "IDAT") {
            stream += chunks[i].data;
            runs += i == 0 || chunks[i - 1].type != "IDAT";
        }
    EXPECT_EQ(runs, 1) << "the IDAT chunks are not one sequence";
    ASSERT_GE(stream.size(), 6);
    EXPECT_EQ(((uchar(stream[0]) << 8) | uchar(stream[1])) % 31, 0) << "zlib header check bits";
    EXPECT_EQ(uchar(stream[0]), 0x78) << "deflate with a 32 KB window";
    EXPECT_EQ(uchar(stream[1]) & 0x20, 0) << "no preset dictionary";

    const int pixelBytes = alpha ? 4 : 3;
    const qsizetype filteredSize = qsizetype(picture.height()) * (1 + picture.width() * pixelBytes);
    QByteArray filtered(filteredSize + 1, '\0'); // one byte more, to see the stream hold no more
    z_stream inflater{};
    ASSERT_EQ(inflateInit(&inflater), Z_OK);
    inflater.next_in = reinterpret_cast<Bytef *>(stream.data());
    inflater.avail_in = uInt(stream.size());
    inflater.next_out = reinterpret_cast<Bytef *>(filtered.data());
    inflater.avail_out = uInt(filtered.size());
    const int result = inflate(&inflater, Z_FINISH); // checks the Adler-32 at the stream's end
    const uLong inflated = inflater.total_out;
    const uInt left = inflater.avail_in;
    inflateEnd(&inflater);
    ASSERT_EQ(result, Z_STREAM_END);
    EXPECT_EQ(left, 0u) << "bytes after the end of the zlib stream";
    ASSERT_EQ(qsizetype(inflated), filteredSize);
    filtered.truncate(filteredSize);
    EXPECT_EQ(
        BigEndian(stream, stream.size() - 4),
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(filtered.constData()), uInt(filtered.size())));
    EXPECT_EQ(Unfiltered(filtered, picture.width(), picture.height(), pixelBytes), SamplesOf(picture, alpha));
}

/// Our file and Qt's writer's file of `picture` read back, through Qt's reader and the program's loader,
/// as the picture's own pixels, alpha included.
void ExpectSamePixels(const QByteArray &png, const Picture &picture)
{
    const Picture expected = picture.hasAlphaChannel() ? picture.convertToFormat(QImage::Format_ARGB32)
                                                       : picture.convertToFormat(QImage::Format_RGB32);
    for (const Picture &read : {ReadByQt(png), PictureOfFile(png), ReadByQt(WrittenByQt(picture))}) {
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.hasAlphaChannel(), picture.hasAlphaChannel());
        EXPECT_EQ(read.convertToFormat(expected.format()), expected);
    }
}

struct BandCase
{
    int width;
    int height;
    int bands;
};

// clang-format off
const BandCase kBandCases[] = {
    {1, 1, 1},   {1, 1, 4},     // more bands than rows: one a row
    {1, 9, 1},   {1, 9, 3},   {1, 9, 9},
    {9, 1, 1},   {9, 1, 2},
    {7, 3, 2},   {7, 3, 3},   {7, 3, 8},
    {13, 29, 4}, {13, 29, 7}, // rows not divisible by the bands
    {40, 5, 7},                // fewer rows than bands
    {40, 9, 7},                // more rows than bands, but fewer than two a band
    {300, 200, 28},
};
// clang-format on

TEST(PngEncode, BandsOfEverySizeJoinIntoOneStreamOfThePicturesPixels)
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32})
        for (const BandCase &c : kBandCases) {
            SCOPED_TRACE(testing::Message()
                         << c.width << " x " << c.height << " in " << c.bands << " bands, format " << format);
            const Picture picture = Noise(c.width, c.height, format, quint32(c.width * 1000 + c.height));
            for (const PngCompression compression : {PngCompression::Standard, PngCompression::Fast}) {
                const QByteArray png = EncodePngInBands(picture, compression, c.bands);
                ExpectValidStream(png, picture, format == QImage::Format_ARGB32);
                ExpectSamePixels(png, picture);
            }
        }
}

TEST(PngEncode, PicturesLargeEnoughForThePoolAreBandedAndStayExact)
{
    // Over a million pixels, so that the bands go to the pool: sizes the band count does not divide, and
    // a picture with fewer rows than bands.
    for (const QSize size : {QSize(1031, 1021), QSize(32767, 33)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        const Picture picture = Shaded(size.width(), size.height());
        const QByteArray png = EncodePng(picture);
        ExpectValidStream(png, picture, false);
        ExpectSamePixels(png, picture);
    }
    const Picture alpha = Noise(1100, 1000, QImage::Format_ARGB32, 3);
    const QByteArray png = EncodePng(alpha);
    ExpectValidStream(png, alpha, true);
    ExpectSamePixels(png, alpha);
}

TEST(PngEncode, APictureGivesTheSameBytesWhateverThreadsThePoolHas)
{
    // Large enough to be cut into bands; the band count of a picture with alpha differs from one without.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const Picture picture = Noise(1500, 1400, format, 9);
        std::vector<QByteArray> files;
        for (const int threads : {1, 2, 3, 8}) {
            const PoolThreads pool(threads);
            files.push_back(EncodePng(picture));
        }
        ExpectValidStream(files.front(), picture, format == QImage::Format_ARGB32);
        for (const QByteArray &file : files)
            EXPECT_EQ(file, files.front());
    }
}

TEST(PngEncode, RealPhotographsKeepTheirPixelsAndTheSizeOfQtsFile)
{
    QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA("stereo/Panasonic-DMC-GX8-left.jpg", "stereo/stereograph.left-right.jpg");
    for (const char *name : {"stereo/Panasonic-DMC-GX8-left.jpg", "stereo/stereograph.left-right.jpg"}) {
        SCOPED_TRACE(name);
        const Picture photo = LoadPicture(TestDataPath(QString::fromLatin1(name)));
        ASSERT_FALSE(photo.isNull());
        const QByteArray png = EncodePng(photo);
        ExpectValidStream(png, photo, false);
        ExpectSamePixels(png, photo);
        const double size = double(png.size()) / double(WrittenByQt(photo).size());
        EXPECT_GT(size, 0.9);
        EXPECT_LT(size, 1.1);
    }
}

TEST(PngEncode, OtherFormatsReadBackAsQtsFileOfThemDoes)
{
    const Picture photo = Shaded(37, 23);
    Picture transparent = Noise(37, 23, QImage::Format_ARGB32, 5);
    const QImage::Format formats[] = {QImage::Format_Grayscale8, QImage::Format_Indexed8, QImage::Format_RGB888,
                                      QImage::Format_Mono, QImage::Format_RGB16};
    for (const QImage::Format format : formats) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const Picture picture = photo.convertToFormat(format);
        ExpectSamePixels(EncodePng(picture), picture);
        EXPECT_EQ(Module1::ConvertPictureTo32Bit(ReadByQt(EncodePng(picture))),
                  Module1::ConvertPictureTo32Bit(ReadByQt(WrittenByQt(picture))));
    }
    SCOPED_TRACE("premultiplied alpha");
    const Picture premultiplied = transparent.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(ReadByQt(EncodePng(premultiplied)).convertToFormat(QImage::Format_ARGB32),
              ReadByQt(WrittenByQt(premultiplied)).convertToFormat(QImage::Format_ARGB32));
}

TEST(PngEncode, ResolutionTextAndColourProfileReadBackAsFromQtsFile)
{
    Picture picture = Shaded(20, 10);
    picture.setDotsPerMeterX(3000);
    picture.setDotsPerMeterY(4000);
    picture.setText(QStringLiteral("Title"), QStringLiteral("A pair"));
    picture.setText(QStringLiteral("Author"), QStringLiteral("Zoë Ωmega")); // beyond Latin-1
    picture.setColorSpace(QColorSpace::AdobeRgb);
    const Picture ours = ReadByQt(EncodePng(picture));
    const Picture qts = ReadByQt(WrittenByQt(picture));
    ASSERT_FALSE(ours.isNull());
    EXPECT_EQ(ours.dotsPerMeterX(), qts.dotsPerMeterX());
    EXPECT_EQ(ours.dotsPerMeterY(), qts.dotsPerMeterY());
    EXPECT_EQ(ours.dotsPerMeterX(), 3000);
    for (const QString &key : {QStringLiteral("Title"), QStringLiteral("Author")}) {
        EXPECT_EQ(ours.text(key), qts.text(key)) << key.toStdString();
        EXPECT_EQ(ours.text(key), picture.text(key)) << key.toStdString();
    }
    EXPECT_EQ(ours.colorSpace(), qts.colorSpace());
    EXPECT_EQ(ours.colorSpace().iccProfile(), picture.colorSpace().iccProfile());
    EXPECT_EQ(ours, qts);
}

/// The bytes of the file WritePictureFile writes of `picture` as PNG.
QByteArray SavedAsPng(const Picture &picture)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("saved.png"));
    WritePictureFile(picture, path, "PNG");
    QFile saved(path);
    return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
}

// The save path hands the file the bands as they end, a few at a time, whatever the threads; EncodePng
// encodes them all first: both give the one valid stream of the picture's pixels, byte for byte. One
// band, many, rows the bands do not divide, a wide picture of few rows, alpha, and formats the encoder
// makes 32-bit first.
TEST(PngEncode, EveryPngThePictureLayerWritesComesFromTheEncoder)
{
    const Picture shaded = Shaded(1201, 1003);
    const std::pair<const char *, Picture> pictures[] = {
        {"one band", Noise(31, 17, QImage::Format_RGB32, 11)},
        {"many bands", Noise(1500, 1400, QImage::Format_RGB32, 9)},
        {"rows the bands do not divide", shaded},
        {"wide, few rows", Shaded(32767, 33)},
        {"alpha", Noise(1100, 1000, QImage::Format_ARGB32, 3)},
        {"grey", shaded.convertToFormat(QImage::Format_Grayscale8)},
        {"palette", shaded.convertToFormat(QImage::Format_Indexed8)},
        {"premultiplied alpha",
         Noise(900, 700, QImage::Format_ARGB32, 4).convertToFormat(QImage::Format_ARGB32_Premultiplied)},
    };
    for (const auto &[name, picture] : pictures) {
        SCOPED_TRACE(name);
        const QByteArray encoded = EncodePng(picture);
        const Picture pixels = AsRgb32(picture);
        ExpectValidStream(encoded, pixels, pixels.format() == QImage::Format_ARGB32);
        for (const int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            const PoolThreads pool(threads);
            EXPECT_TRUE(SavedAsPng(picture) == encoded);
        }
    }
    const Picture small = pictures[0].second;
    EXPECT_EQ(PictureToPNGStringMBS(small), EncodePng(small));
    EXPECT_TRUE(EncodePng(Picture()).isEmpty());
}

} // namespace

TEST(PictureKitPng, PngBytesDecodeToTheSamePixelsAndNoneWhileTheKitCallFails)
{
    const Picture picture = NoisePicture(31, 9, 6);
    const QByteArray bytes = PictureToPNGStringMBS(picture);
    ASSERT_TRUE(bytes.startsWith("\x89PNG"));
    EXPECT_TRUE(SamePixels(QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32), picture));
    SetFailingKitCalls(kKitPngEncoding);
    EXPECT_TRUE(PictureToPNGStringMBS(picture).isEmpty());
    SetFailingKitCalls(0);
}
