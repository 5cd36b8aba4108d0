#include "support/GifWriter.h"
#include "support/JpegFixtures.h"
#include "support/PixelFixtures.h"

#include "picture/JpegDecode.h"
#include "picture/PictureFileIO.h"
#include "picture/WholePictureCheck.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace {

// The size of the pictures the damage was first seen in.
constexpr int kWidth = 912;
constexpr int kHeight = 684;

QByteArray Little16(int value)
{
    char bytes[2];
    qToLittleEndian(quint16(value), bytes);
    return QByteArray(bytes, 2);
}

QByteArray Little32(qint64 value)
{
    char bytes[4];
    qToLittleEndian(quint32(value), bytes);
    return QByteArray(bytes, 4);
}

QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format << ": " << qPrintable(writer.errorString());
    return bytes;
}

bool HoldsWhole(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return HoldsWholePicture(buffer);
}

/// A grey colour table of `count` entries, as the hand-made BMP files below store it.
QList<QRgb> GreyColours(int count)
{
    QList<QRgb> colours;
    for (int i = 0; i < count; ++i) {
        const int grey = count > 1 ? i * 255 / (count - 1) : 0;
        colours.append(qRgb(grey, grey, grey));
    }
    return colours;
}

/// @brief The header fields of a hand-made BMP file.
struct BmpHeader
{
    quint32 infoSize = 40;
    int width = 0;
    int height = 0; ///< negative: the rows are stored top down
    int bitCount = 24;
    quint32 compression = 0;
    qint64 dataOffset = -1; ///< -1: right after the headers and the colour table
};

/// A BMP file of `header` followed by `data`, with a grey colour table for up to 8 bits a pixel.
QByteArray BmpFile(const BmpHeader &header, const QByteArray &data)
{
    const int colours = header.bitCount <= 8 ? 1 << header.bitCount : 0;
    const int entrySize = header.infoSize == 12 ? 3 : 4;
    const qint64 afterTable = 14 + qint64(header.infoSize) + colours * entrySize;
    const qint64 offset = header.dataOffset >= 0 ? header.dataOffset : afterTable;
    QByteArray bytes("BM");
    bytes += Little32(std::max(afterTable, offset) + data.size());
    bytes += Little32(0);
    bytes += Little32(offset);
    bytes += Little32(header.infoSize);
    if (header.infoSize == 12) {
        bytes += Little16(header.width) + Little16(header.height) + Little16(1) + Little16(header.bitCount);
    } else {
        bytes += Little32(header.width) + Little32(header.height) + Little16(1) + Little16(header.bitCount);
        bytes += Little32(header.compression) + Little32(data.size()) + Little32(2835) + Little32(2835);
        bytes += Little32(0) + Little32(0);
        bytes += QByteArray(std::max<qsizetype>(qsizetype(header.infoSize) - 40, 0), '\0');
    }
    for (const QRgb colour : GreyColours(colours)) {
        bytes += char(qBlue(colour));
        bytes += char(qGreen(colour));
        bytes += char(qRed(colour));
        if (entrySize == 4)
            bytes += '\0';
    }
    if (offset > bytes.size())
        bytes += QByteArray(offset - bytes.size(), '\0');
    return bytes + data;
}

/// @brief A BMP file of run-length codes, 8 bits a pixel, and the picture it holds.
struct RunLengthBmp
{
    QByteArray file;
    qsizetype pixelsEnd = 0; ///< where the codes of the last pixel end; the end-of-bitmap code follows
    QImage picture;          ///< Format_Indexed8, with the file's colours
};

/// Rows of runs of random lengths, many of them single pixels, so that the codes hold both encoded
/// runs and absolute runs of odd and even lengths.
RunLengthBmp RunLengthBmp8(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage picture(width, height, QImage::Format_Indexed8);
    picture.setColorTable(GreyColours(256));
    for (int y = 0; y < height; ++y) {
        uchar *row = picture.scanLine(y);
        for (int x = 0; x < width;) {
            const int run = std::min(width - x, random.bounded(3) == 0 ? random.bounded(1, 13) : 1);
            std::fill(row + x, row + x + run, uchar(random.bounded(256)));
            x += run;
        }
    }
    QByteArray codes;
    // The bottom row comes first.
    for (int y = height - 1; y >= 0; --y) {
        const uchar *row = picture.constScanLine(y);
        for (int x = 0; x < width;) {
            int run = 1;
            while (x + run < width && run < 255 && row[x + run] == row[x])
                ++run;
            if (run >= 2) {
                codes += char(run);
                codes += char(row[x]);
                x += run;
                continue;
            }
            int single = 1;
            while (x + single < width && single < 255 &&
                   (x + single + 1 >= width || row[x + single] != row[x + single + 1]))
                ++single;
            if (single >= 3) {
                codes += '\0';
                codes += char(single);
                codes += QByteArray(reinterpret_cast<const char *>(row + x), single);
                if (single & 1)
                    codes += '\0';
            } else {
                for (int i = 0; i < single; ++i) {
                    codes += '\1';
                    codes += char(row[x + i]);
                }
            }
            x += single;
        }
        if (y > 0)
            codes += QByteArray("\0\0", 2);
    }
    const QByteArray file = BmpFile({40, width, height, 8, 1}, codes + QByteArray("\0\1", 2));
    return {file, file.size() - 2, picture};
}

/// A picture of 256 random colours, each pixel one of them at random.
QImage IndexedNoise(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage picture(width, height, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours.append(0xFF000000u | (random.generate() & 0xFFFFFFu));
    picture.setColorTable(colours);
    for (int y = 0; y < height; ++y) {
        uchar *row = picture.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = uchar(random.bounded(256));
    }
    return picture;
}

/// Who tells a cut file from a whole one before a picture is made of it.
enum class Teller
{
    JpegDecoder,       ///< DecodeJpeg refuses it
    WholePictureCheck, ///< HoldsWholePicture says so, before Qt's reader (which would fill the rest) sees it
    QtsReader,         ///< Qt's reader of the format refuses it itself
};

struct Fixture
{
    const char *what;
    QByteArray bytes;
    qsizetype dataEnd;   ///< where the picture's data ends
    qsizetype wholeFrom; ///< the fewest bytes that still show the whole picture
    Teller teller;
    QImage picture; ///< what the whole file shows, when its format keeps it exactly
};

const std::vector<Fixture> &Fixtures()
{
    static const std::vector<Fixture> fixtures = [] {
        const Picture noise = NoisePicture(kWidth, kHeight, 31);
        const QByteArray bmp = Encoded(noise, "bmp");
        const RunLengthBmp rle = RunLengthBmp8(kWidth, kHeight, 32);
        const QImage indexed = IndexedNoise(kWidth, kHeight, 33);
        const QByteArray gif = GifFile(indexed, {false, GifExtension(0xF9, QByteArray(4, '\0'))});
        const QByteArray baseline = QtJpeg(noise, 90);
        const QByteArray progressive = QtJpeg(noise, 90, true);
        const QByteArray arithmetic = LibjpegJpeg(noise, {JCS_YCbCr, 2, 2, false, true});
        const QByteArray arithmeticGrey = LibjpegJpeg(noise, {JCS_GRAYSCALE, 1, 1, false, true});
        const QByteArray arithmeticProgressive = LibjpegJpeg(noise, {JCS_YCbCr, 2, 2, true, true});
        const QByteArray png = Encoded(noise, "png");
        const QByteArray tiff = Encoded(noise, "tiff");
        // JPEG's end marker, the zero-size block and the trailer of a GIF, the end-of-bitmap code and
        // PNG's end chunk follow the picture's data. A baseline JPEG and a run-length BMP show their
        // picture without what follows, and a GIF needs only its zero-size block; a progressive JPEG
        // could have more scans to come, an arithmetic-coded one without its end marker cannot be told
        // from a cut one, and Qt's PNG reader wants the end chunk.
        // clang-format off
        std::vector<Fixture> made = {
            {"BMP, 24 bits",                      bmp,                   bmp.size(),                       bmp.size(),                   Teller::WholePictureCheck, noise},
            {"BMP, 8-bit run-length codes",       rle.file,              rle.pixelsEnd,                    rle.pixelsEnd,                Teller::WholePictureCheck, rle.picture},
            {"GIF",                               gif,                   gif.size() - 2,                   gif.size() - 1,               Teller::WholePictureCheck, indexed},
            {"baseline JPEG",                     baseline,              baseline.size() - 2,              baseline.size() - 2,          Teller::JpegDecoder,       {}},
            {"progressive JPEG",                  progressive,           progressive.size() - 2,           progressive.size(),           Teller::JpegDecoder,       {}},
            {"arithmetic-coded JPEG",             arithmetic,            arithmetic.size() - 2,            arithmetic.size(),            Teller::JpegDecoder,       {}},
            {"arithmetic-coded grey JPEG",        arithmeticGrey,        arithmeticGrey.size() - 2,        arithmeticGrey.size(),        Teller::JpegDecoder,       {}},
            {"arithmetic-coded progressive JPEG", arithmeticProgressive, arithmeticProgressive.size() - 2, arithmeticProgressive.size(), Teller::JpegDecoder,       {}},
            {"PNG",                               png,                   png.size() - 12,                  png.size(),                   Teller::QtsReader,         noise},
            {"TIFF",                              tiff,                  tiff.size(),                      tiff.size(),                  Teller::QtsReader,         noise},
        };
        // clang-format on
        if (QImageWriter::supportedImageFormats().contains("webp")) {
            const QByteArray webp = Encoded(noise, "webp");
            made.push_back({"WebP", webp, webp.size(), webp.size(), Teller::QtsReader, {}});
        }
        return made;
    }();
    return fixtures;
}

struct Cut
{
    const char *what;
    std::function<qsizetype(const Fixture &)> keep; ///< how many bytes of the file are left
};

// clang-format off
const Cut kCuts[] = {
    {"500 bytes",                              [](const Fixture &)   { return qsizetype(500); }},
    {"1 % of the bytes",                       [](const Fixture &f)  { return f.bytes.size() / 100; }},
    {"5 % of the bytes",                       [](const Fixture &f)  { return f.bytes.size() * 5 / 100; }},
    {"half the bytes",                         [](const Fixture &f)  { return f.bytes.size() / 2; }},
    {"95 % of the bytes",                      [](const Fixture &f)  { return f.bytes.size() * 95 / 100; }},
    {"99.9 % of the bytes",                    [](const Fixture &f)  { return f.bytes.size() * 999 / 1000; }},
    {"all but the last 593 bytes",             [](const Fixture &f)  { return f.bytes.size() - 593; }},
    {"all but the last byte of picture data",  [](const Fixture &f)  { return f.dataEnd - 1; }},
};
// clang-format on

} // namespace

// ---- A file whose data ends before its last pixel does not decode, whatever its format.

TEST(DamagedPictures, CutFilesAreToldFromWholeOnesBeforeAnyPixelIsShown)
{
    for (const Fixture &fixture : Fixtures()) {
        SCOPED_TRACE(fixture.what);
        const bool checked = fixture.teller == Teller::WholePictureCheck;
        EXPECT_TRUE(HoldsWhole(fixture.bytes));
        if (fixture.teller == Teller::JpegDecoder) {
            const std::optional<Picture> decoded = DecodeJpeg(fixture.bytes);
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(decoded->size(), QSize(kWidth, kHeight));
        }
        for (const Cut &cut : kCuts) {
            SCOPED_TRACE(cut.what);
            const qsizetype keep = cut.keep(fixture);
            ASSERT_GT(keep, 0);
            ASSERT_LT(keep, fixture.dataEnd);
            const QByteArray bytes = fixture.bytes.left(keep);
            // The check leaves the other formats to their own decoders.
            EXPECT_EQ(HoldsWhole(bytes), !checked);
            if (fixture.teller == Teller::JpegDecoder) {
                const std::optional<Picture> decoded = DecodeJpeg(bytes);
                ASSERT_TRUE(decoded.has_value());
                EXPECT_TRUE(decoded->isNull());
            }
        }
    }
}

TEST(DamagedPictures, CutFilesDoNotLoadAndWholeOnesDo)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture"));
    const auto load = [&path](const QByteArray &bytes) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        return LoadPicture(path);
    };
    for (const Fixture &fixture : Fixtures()) {
        SCOPED_TRACE(fixture.what);
        const Picture whole = load(fixture.bytes);
        EXPECT_EQ(whole.size(), QSize(kWidth, kHeight));
        if (!fixture.picture.isNull())
            EXPECT_TRUE(SamePixels(whole.convertToFormat(QImage::Format_RGB32),
                                   fixture.picture.convertToFormat(QImage::Format_RGB32)));
        for (const Cut &cut : kCuts) {
            SCOPED_TRACE(cut.what);
            EXPECT_TRUE(load(fixture.bytes.left(cut.keep(fixture))).isNull());
        }
    }
}

TEST(DamagedPictures, TheFewestBytesThatHoldThePictureDecodeAndOneLessDoesNot)
{
    for (const Fixture &fixture : Fixtures()) {
        SCOPED_TRACE(fixture.what);
        const QByteArray fewest = fixture.bytes.left(fixture.wholeFrom);
        EXPECT_TRUE(HoldsWhole(fewest));
        EXPECT_EQ(DecodePicture(fewest).size(), QSize(kWidth, kHeight));
        const QByteArray oneLess = fewest.chopped(1);
        switch (fixture.teller) {
        case Teller::JpegDecoder:
            EXPECT_TRUE(DecodeJpeg(oneLess)->isNull());
            break;
        case Teller::WholePictureCheck:
            EXPECT_FALSE(HoldsWhole(oneLess));
            break;
        case Teller::QtsReader:
            break;
        }
    }
}

// ---- HoldsWholePicture on its own.

TEST(HoldsWholePicture, UncompressedBmpRowsMustAllBeInTheFileSaveTheLastRowsPadding)
{
    // 13 pixels a row leave padding at every bit count but 32.
    constexpr int kRowWidth = 13;
    constexpr int kRows = 5;
    for (const quint32 infoSize : {12u, 40u, 52u, 56u, 108u, 124u}) {
        for (const int bitCount : {1, 4, 8, 16, 24, 32}) {
            for (const bool topDown : {false, true}) {
                // The oldest header stores its sides in 16 bits; its rows go bottom up.
                if (infoSize == 12 && topDown)
                    continue;
                SCOPED_TRACE(testing::Message()
                             << infoSize << "-byte header, " << bitCount << " bits" << (topDown ? ", top down" : ""));
                const int stride = (kRowWidth * bitCount + 31) / 32 * 4;
                const int lastRow = (kRowWidth * bitCount + 7) / 8;
                QByteArray rows(stride * kRows, '\0');
                QRandomGenerator random(quint32(infoSize + bitCount));
                for (char &byte : rows)
                    byte = char(random.bounded(256));
                const QByteArray file = BmpFile({infoSize, kRowWidth, topDown ? -kRows : kRows, bitCount}, rows);
                const qsizetype dataEnd = file.size() - stride + lastRow;
                // Every cut from the signature on, down to the headers.
                for (qsizetype keep = 2; keep <= file.size(); ++keep)
                    ASSERT_EQ(HoldsWhole(file.left(keep)), keep >= dataEnd) << keep << " bytes of " << file.size();
                if (infoSize == 40)
                    EXPECT_EQ(QImage::fromData(file, "BMP").size(), QSize(kRowWidth, kRows));
            }
        }
    }
}

TEST(HoldsWholePicture, BmpRowsStartAtTheOffsetTheHeaderGivesUnlessItPointsIntoTheHeaders)
{
    const QByteArray rows(3 * 4 * 2, '\x55');
    struct Case
    {
        const char *what;
        qint64 offset;
        qsizetype dataStart;
    };
    // clang-format off
    const Case cases[] = {
        {"pixels after a gap",                   200, 200},
        {"an offset of 0",                         0,  54},
        {"an offset inside the info header",      30,  54},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray file = BmpFile({40, 4, 2, 24, 0, c.offset}, rows);
        ASSERT_EQ(file.size(), c.dataStart + rows.size());
        EXPECT_TRUE(HoldsWhole(file));
        EXPECT_FALSE(HoldsWhole(file.chopped(1)));
    }
}

TEST(HoldsWholePicture, DeclaredSidesBeyondTheFileAreACutWhateverTheirSize)
{
    constexpr int kMin = std::numeric_limits<qint32>::min();
    constexpr int kMax = std::numeric_limits<qint32>::max();
    struct Case
    {
        const char *what;
        BmpHeader header;
    };
    // clang-format off
    const Case cases[] = {
        {"30000 x 20000 in a few bytes",          {40, 30000, 20000, 24}},
        {"the widest and tallest top-down rows",  {40, kMax, kMin, 32}},
        {"the widest and tallest rows",           {124, kMax, kMax, 32}},
        {"run-length codes of a huge picture",    {40, kMax, kMax, 8, 1}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(HoldsWhole(BmpFile(c.header, QByteArray(64, '\1'))));
    }
}

TEST(HoldsWholePicture, RunLengthCodesMustReachTheLastPixel)
{
    struct Case
    {
        const char *what;
        int bitCount;
        QByteArray codes;
        qsizetype pixelsEnd; ///< where the codes for the last pixel end: fewer bytes are a cut
    };
    // Pictures of 8 x 2 pixels; the bottom row comes first.
    // clang-format off
    const Case cases[] = {
        {"encoded runs, end of line, end of bitmap",    8, QByteArray("\x08\x05\0\0\x03\x07\x05\x09\0\1", 10),          8},
        {"absolute runs of odd length, padded",         8, QByteArray("\0\x05\1\2\3\4\5\0\x03\x07\0\0\0\x03\1\2\3\0\x05\x09", 20), 20},
        {"an odd absolute run that ends the last row",  8, QByteArray("\x08\x05\0\0\x05\x07\0\x03\1\2\3\0\0\1", 14),   11},
        {"a delta past the last row",                   8, QByteArray("\x02\x05\0\x02\x01\x05\x02\x07", 8),             6},
        {"a delta to the last row",                     8, QByteArray("\x02\x05\0\x02\x00\x01\x08\x07\0\1", 10),       8},
        {"four-bit encoded runs",                       4, QByteArray("\x08\x12\0\0\x08\x34\0\1", 8),                   6},
        {"four-bit absolute runs, padded",              4, QByteArray("\0\x05\x12\x34\x50\0\x03\x66\0\0\x08\x77\0\1", 14), 12},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray file = BmpFile({40, 8, 2, c.bitCount, c.bitCount == 8 ? 1u : 2u}, c.codes);
        const qsizetype codesAt = file.size() - c.codes.size();
        // Every cut from the signature on, down to the headers.
        for (qsizetype keep = 2; keep <= file.size(); ++keep)
            ASSERT_EQ(HoldsWhole(file.left(keep)), keep >= codesAt + c.pixelsEnd)
                << keep << " bytes of " << file.size();
        EXPECT_EQ(QImage::fromData(file, "BMP").size(), QSize(8, 2));
    }
}

TEST(HoldsWholePicture, GifBlocksMustReachTheEndOfTheFirstPictureData)
{
    const QImage picture = IndexedNoise(20, 10, 5);
    const QByteArray comment = GifExtension(0xFE, QByteArray(600, 'c'));
    const QByteArray loop = QByteArray("\x21\xFF\x0B", 3) + "NETSCAPE2.0" + QByteArray("\x03\x01\0\0\0", 5);
    struct Case
    {
        const char *what;
        GifLayout layout;
    };
    // clang-format off
    const Case cases[] = {
        {"a colour table for the screen",                   {}},
        {"a colour table for the picture",                  {true, {}}},
        {"extensions of several sub-blocks before it",      {false, comment + GifExtension(0xF9, QByteArray(4, '\0'))}},
        {"an application extension with data of its own",   {true, loop}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray file = GifFile(picture, c.layout);
        EXPECT_TRUE(SamePixels(QImage::fromData(file, "GIF").convertToFormat(QImage::Format_RGB32),
                               picture.convertToFormat(QImage::Format_RGB32)));
        // Every cut from the signature on; only the trailer byte may be missing.
        for (qsizetype keep = 6; keep <= file.size(); ++keep)
            ASSERT_EQ(HoldsWhole(file.left(keep)), keep >= file.size() - 1) << keep << " bytes of " << file.size();
        // Only the first picture is shown: a second one may be cut.
        const qsizetype imageAt = 13 + (c.layout.localColourTable ? 0 : 768) + c.layout.extensions.size();
        ASSERT_EQ(file[imageAt], '\x2C');
        const QByteArray twoPictures = file.chopped(1) + file.mid(imageAt);
        EXPECT_TRUE(HoldsWhole(twoPictures.chopped(100)));
    }
}

TEST(HoldsWholePicture, WhatItCannotMakeSenseOfIsLeftToTheReader)
{
    const QByteArray rows(3 * 4 * 2, '\x55');
    const QByteArray gif = GifFile(IndexedNoise(4, 4, 1));
    const QByteArray gifScreen = gif.left(13 + 768);
    const QByteArray png = Encoded(NoisePicture(40, 30, 3), "png");
    // clang-format off
    const std::pair<const char *, QByteArray> cases[] = {
        {"a BMP info header of no known size",         BmpFile({20, 4, 2, 24}, rows).chopped(4)},
        {"a BMP of 3 bits a pixel",                    BmpFile({40, 4, 2, 3}, rows).chopped(4)},
        {"a BMP of no width",                          BmpFile({40, 0, 2, 24}, rows).chopped(4)},
        {"a BMP of negative width",                    BmpFile({40, -4, 2, 24}, rows).chopped(4)},
        {"a BMP of no height",                         BmpFile({40, 4, 0, 24}, rows).chopped(4)},
        {"a BMP holding a JPEG",                       BmpFile({40, 4, 2, 24, 4}, rows).chopped(4)},
        {"run-length codes of 24 bits",                BmpFile({40, 4, 2, 24, 1}, rows).chopped(4)},
        {"a GIF whose trailer comes before a picture", gifScreen + "\x3B"},
        {"a GIF with a block of no known kind",        gifScreen + "\x99" + gif.mid(13 + 768)},
        {"the first bytes of a GIF signature",         gif.left(4)},
        {"a PNG cut in half",                          png.left(png.size() / 2)},
        {"text",                                       QByteArray("BMW and GIF are not pictures")},
        {"nothing",                                    QByteArray()},
    };
    // clang-format on
    for (const auto &[what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(HoldsWhole(bytes));
    }
}

TEST(HoldsWholePicture, ReadsFromTheDevicesPositionAndLeavesItThere)
{
    const QByteArray bmp = BmpFile({40, 4, 2, 24}, QByteArray(3 * 4 * 2, '\x55'));
    const QByteArray gif = GifFile(IndexedNoise(16, 16, 2));
    const QByteArray before(100, 'x');
    QTemporaryDir folder;
    for (const auto &[what, picture] : {std::pair{"BMP", bmp}, std::pair{"GIF", gif}}) {
        for (const bool whole : {true, false}) {
            SCOPED_TRACE(testing::Message() << what << (whole ? ", whole" : ", cut"));
            const QByteArray bytes = before + (whole ? picture : picture.chopped(3));
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QFile file(folder.filePath(QStringLiteral("picture")));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
            file.write(bytes);
            for (QIODevice *device : std::initializer_list<QIODevice *>{&buffer, &file}) {
                ASSERT_TRUE(device->seek(before.size()));
                EXPECT_EQ(HoldsWholePicture(*device), whole);
                EXPECT_EQ(device->pos(), before.size());
                EXPECT_EQ(device->read(2), picture.left(2));
            }
        }
    }
}

TEST(HoldsWholePicture, ASequentialDeviceIsLeftToTheReader)
{
    // A pipe's bytes cannot be put back once read.
    class Pipe : public QBuffer
    {
    public:
        bool isSequential() const override { return true; }
    };
    Pipe pipe;
    pipe.setData(GifFile(IndexedNoise(16, 16, 2)).left(40));
    pipe.open(QIODevice::ReadOnly);
    EXPECT_TRUE(HoldsWholePicture(pipe));
    EXPECT_EQ(pipe.pos(), 0);
}
