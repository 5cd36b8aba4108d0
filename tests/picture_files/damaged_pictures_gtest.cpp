#include "support/FormatFixtures.h"
#include "support/GifWriter.h"
#include "support/JpegFixtures.h"
#include "support/PictureAsFile.h"
#include "support/PixelFixtures.h"

#include "picture_files/JpegDecode.h"
#include "picture_files/PictureFileIO.h"
#include "picture_files/TiffDecode.h"
#include "picture_files/WholePictureCheck.h"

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
    quint32 infoSize = 40; ///< Qt's reader reads any size but 40, 64, 108 and 124 as the oldest header's
    int width = 0;
    int height = 0; ///< negative: the rows are stored top down
    int bitCount = 24;
    quint32 compression = 0;
    qint64 dataOffset = -1;  ///< -1: right after the headers, the colour masks and the colour table
    quint32 coloursUsed = 0; ///< the colour count the header declares: 0, as many as the depth allows
    int coloursStored = -1;  ///< how many colours the table holds: -1, as many as the header declares
};

/// Whether Qt's reader reads the fields of the 40-byte header from an info header of `size` bytes.
bool LongerBmpHeader(quint32 size)
{
    return size == 40 || size == 64 || size == 108 || size == 124;
}

/// A BMP file of `header` followed by `data`, with a grey colour table for up to 8 bits a pixel, and
/// colour masks of 5-6-5 or 8-8-8 bits for 16 or 32 bits of bit fields: after the info header, or in it
/// from its 40th byte when it is long enough to hold them. An offset of 2^31 or more is written as it
/// is, and nothing is added to reach it.
QByteArray BmpFile(const BmpHeader &header, const QByteArray &data)
{
    const bool longer = LongerBmpHeader(header.infoSize);
    const int declared = header.bitCount > 8 ? 0 : header.coloursUsed ? int(header.coloursUsed) : 1 << header.bitCount;
    const int stored = header.coloursStored >= 0 ? header.coloursStored : declared;
    const int entrySize = header.infoSize == 12 ? 3 : 4;
    QByteArray masks;
    if (header.compression == 3)
        masks = header.bitCount == 16 ? Little32(0xF800) + Little32(0x07E0) + Little32(0x001F)
                                      : Little32(0xFF0000) + Little32(0xFF00) + Little32(0xFF);
    const bool masksInHeader = header.infoSize >= 108;
    const qint64 afterTable =
        14 + qint64(header.infoSize) + (masksInHeader ? 0 : masks.size()) + qint64(stored) * entrySize;
    const qint64 offset = header.dataOffset >= 0 ? header.dataOffset : afterTable;
    const qint64 padTo = offset < (qint64(1) << 31) ? offset : 0;
    QByteArray bytes("BM");
    bytes += Little32(std::max(afterTable, padTo) + data.size());
    bytes += Little32(0);
    bytes += Little32(offset);
    bytes += Little32(header.infoSize);
    QByteArray info;
    if (!longer) {
        info = Little16(header.width) + Little16(header.height) + Little16(1) + Little16(header.bitCount);
    } else {
        info = Little32(header.width) + Little32(header.height) + Little16(1) + Little16(header.bitCount);
        info += Little32(header.compression) + Little32(data.size()) + Little32(2835) + Little32(2835);
        info += Little32(header.coloursUsed) + Little32(0);
        if (masksInHeader)
            info += masks;
    }
    bytes += info + QByteArray(std::max<qsizetype>(qsizetype(header.infoSize) - info.size() - 4, 0), '\0');
    if (!masksInHeader)
        bytes += masks;
    const QList<QRgb> colours = GreyColours(declared);
    for (int i = 0; i < stored; ++i) {
        bytes += char(qBlue(colours.value(i)));
        bytes += char(qGreen(colours.value(i)));
        bytes += char(qRed(colours.value(i)));
        if (entrySize == 4)
            bytes += '\0';
    }
    if (padTo > bytes.size())
        bytes += QByteArray(padTo - bytes.size(), '\0');
    return bytes + data;
}

/// Rows of random bytes, as many as a `width` x `rows` picture of `bitCount` bits a pixel stores with
/// their padding.
QByteArray RandomRows(int width, int rows, int bitCount, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(qsizetype((width * bitCount + 31) / 32 * 4) * rows, '\0');
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

/// The same BMP file, of a 40-byte or longer info header, with its rows in the other order and its
/// height's sign turned to say so.
QByteArray RowsTurnedOver(const QByteArray &bmp)
{
    const qint32 offset = qFromLittleEndian<qint32>(bmp.constData() + 10);
    const qint32 height = qFromLittleEndian<qint32>(bmp.constData() + 22);
    const qsizetype stride = (bmp.size() - offset) / std::abs(height);
    QByteArray turned = bmp.left(offset);
    qToLittleEndian(qint32(-height), turned.data() + 22);
    for (qsizetype row = std::abs(height) - 1; row >= 0; --row)
        turned += bmp.mid(offset + row * stride, stride);
    return turned;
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

GifLayout GifLayoutOf(bool localColourTable, const QByteArray &extensions)
{
    GifLayout layout;
    layout.localColourTable = localColourTable;
    layout.extensions = extensions;
    return layout;
}

/// Who tells a cut file from a whole one before a picture is made of it.
enum class Teller
{
    JpegDecoder,       ///< DecodeJpeg refuses it
    WholePictureCheck, ///< HoldsWholePicture says so, before Qt's reader (which would fill the rest) sees it
    GifReader,         ///< DecodeGif refuses it: giflib stops before the last pixel
    QtsReader,         ///< Qt's reader of the format refuses it itself
    TiffReader,        ///< DecodeTiff refuses it
};

struct Fixture
{
    const char *what;
    QByteArray bytes;
    qsizetype dataEnd;   ///< where the picture's data ends
    qsizetype wholeFrom; ///< the fewest bytes that still show the whole picture
    Teller teller;
    QImage picture; ///< what the whole file shows, when its format keeps it exactly
    QSize size = QSize(kWidth, kHeight);
};

/// BMP files where Qt's reader departs from the format's own rules, or once refused: rows one pixel
/// wider than the others, so that each row is padded, at the depths that have padding (the reader
/// needs the last row's padding save at 1 and 8 bits); the 64-byte OS/2 header; a data offset inside
/// the colour table, which the reader reads whole before it looks for the rows; and rows stored top
/// down. `bmp` is Qt's 24-bit file of `noise`.
std::vector<Fixture> BmpAsQtsReaderReadsIt(const QByteArray &bmp, const QImage &noise)
{
    std::vector<Fixture> made;
    const std::pair<int, const char *> depths[] = {{1, "BMP, 1 bit, padded rows"},
                                                   {4, "BMP, 4 bits, padded rows"},
                                                   {8, "BMP, 8 bits, padded rows"},
                                                   {16, "BMP, 16 bits, padded rows"},
                                                   {24, "BMP, 24 bits, padded rows"}};
    for (const auto &[bitCount, what] : depths) {
        constexpr int kPaddedWidth = kWidth + 1;
        const QByteArray file =
            BmpFile({40, kPaddedWidth, kHeight, bitCount}, RandomRows(kPaddedWidth, kHeight, bitCount, 40 + bitCount));
        const qsizetype stride = (kPaddedWidth * bitCount + 31) / 32 * 4;
        const qsizetype lastRow = (kPaddedWidth * bitCount + 7) / 8;
        const qsizetype end = bitCount == 1 || bitCount == 8 ? file.size() - stride + lastRow : file.size();
        made.push_back({what, file, end, end, Teller::WholePictureCheck, QImage::fromData(file, "BMP"),
                        QSize(kPaddedWidth, kHeight)});
    }
    QByteArray os2 = bmp;
    os2.insert(54, QByteArray(24, '\0'));
    qToLittleEndian(quint32(os2.size()), os2.data() + 2);
    qToLittleEndian(quint32(54 + 24), os2.data() + 10);
    qToLittleEndian(quint32(64), os2.data() + 14);
    made.push_back({"BMP, 64-byte OS/2 header", os2, os2.size(), os2.size(), Teller::WholePictureCheck, noise});
    const QImage indexed = IndexedNoise(kWidth, kHeight, 34);
    QByteArray insideTable = WrittenAs(indexed, "bmp");
    qToLittleEndian(quint32(54 + 100), insideTable.data() + 10);
    made.push_back({"BMP, 8 bits, data offset inside the colour table", insideTable, insideTable.size(),
                    insideTable.size(), Teller::WholePictureCheck, indexed});
    const QByteArray topDown = RowsTurnedOver(bmp);
    made.push_back(
        {"BMP, 24 bits, top down", topDown, topDown.size(), topDown.size(), Teller::WholePictureCheck, noise});
    return made;
}

const std::vector<Fixture> &Fixtures()
{
    static const std::vector<Fixture> fixtures = [] {
        const Picture noise = NoisePicture(kWidth, kHeight, 31);
        const QByteArray bmp = WrittenAs(noise, "bmp");
        const RunLengthBmp rle = RunLengthBmp8(kWidth, kHeight, 32);
        const QImage indexed = IndexedNoise(kWidth, kHeight, 33);
        const QByteArray gif = GifFile(indexed, GifLayoutOf(false, GifExtension(0xF9, QByteArray(4, '\0'))));
        const QByteArray baseline = QtJpeg(noise, 90);
        const QByteArray progressive = QtJpeg(noise, 90, true);
        const QByteArray arithmetic = LibjpegJpeg(noise, {JCS_YCbCr, 2, 2, false, true});
        const QByteArray arithmeticGrey = LibjpegJpeg(noise, {JCS_GRAYSCALE, 1, 1, false, true});
        const QByteArray arithmeticProgressive = LibjpegJpeg(noise, {JCS_YCbCr, 2, 2, true, true});
        const QByteArray cmyk = LibjpegJpeg(noise, {JCS_CMYK, 1, 1});
        const QByteArray ycck = LibjpegJpeg(noise, {JCS_YCCK, 2, 2});
        // libjpeg passes over stray bytes before a marker, the first one after the start marker too.
        const QByteArray stray = baseline.left(2) + QByteArray("\x00\x17", 2) + baseline.mid(2);
        const QByteArray png = WrittenAs(noise, "png");
        const QByteArray tiff = WrittenAs(noise, "tiff");
        // JPEG's end marker, the zero-size block and the trailer of a GIF, the end-of-bitmap code and
        // PNG's end chunk follow the picture's data. A baseline JPEG, a run-length BMP and a GIF show
        // their picture without what follows; a progressive JPEG
        // could have more scans to come, an arithmetic-coded one without its end marker cannot be told
        // from a cut one, and Qt's PNG reader wants the end chunk.
        // clang-format off
        std::vector<Fixture> made = {
            {"BMP, 24 bits",                      bmp,                   bmp.size(),                       bmp.size(),                   Teller::WholePictureCheck, noise},
            {"BMP, 8-bit run-length codes",       rle.file,              rle.pixelsEnd,                    rle.pixelsEnd,                Teller::WholePictureCheck, rle.picture},
            {"GIF",                               gif,                   gif.size() - 2,                   gif.size() - 2,               Teller::GifReader,         indexed},
            {"baseline JPEG",                     baseline,              baseline.size() - 2,              baseline.size() - 2,          Teller::JpegDecoder,       {}},
            {"progressive JPEG",                  progressive,           progressive.size() - 2,           progressive.size(),           Teller::JpegDecoder,       {}},
            {"arithmetic-coded JPEG",             arithmetic,            arithmetic.size() - 2,            arithmetic.size(),            Teller::JpegDecoder,       {}},
            {"arithmetic-coded grey JPEG",        arithmeticGrey,        arithmeticGrey.size() - 2,        arithmeticGrey.size(),        Teller::JpegDecoder,       {}},
            {"arithmetic-coded progressive JPEG", arithmeticProgressive, arithmeticProgressive.size() - 2, arithmeticProgressive.size(), Teller::JpegDecoder,       {}},
            {"CMYK JPEG",                         cmyk,                  cmyk.size() - 2,                  cmyk.size() - 2,              Teller::JpegDecoder,       {}},
            {"YCCK JPEG",                         ycck,                  ycck.size() - 2,                  ycck.size() - 2,              Teller::JpegDecoder,       {}},
            {"JPEG, stray bytes after its start", stray,                 stray.size() - 2,                 stray.size() - 2,             Teller::JpegDecoder,       {}},
            {"PNG",                               png,                   png.size() - 12,                  png.size(),                   Teller::QtsReader,         noise},
            {"TIFF",                              tiff,                  tiff.size(),                      tiff.size(),                  Teller::TiffReader,        noise},
        };
        // clang-format on
        for (const Fixture &fixture : BmpAsQtsReaderReadsIt(bmp, noise))
            made.push_back(fixture);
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

/// Loads `bytes` through a file, as the program opens a picture.
Picture LoadBytes(const QByteArray &bytes)
{
    return LoadPicture(FileOfBytes(bytes).path());
}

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
            EXPECT_EQ(decoded->size(), fixture.size);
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
    for (const Fixture &fixture : Fixtures()) {
        SCOPED_TRACE(fixture.what);
        const Picture whole = LoadBytes(fixture.bytes);
        EXPECT_EQ(whole.size(), fixture.size);
        if (!fixture.picture.isNull()) {
            EXPECT_TRUE(SamePixels(whole.convertToFormat(QImage::Format_RGB32),
                                   fixture.picture.convertToFormat(QImage::Format_RGB32)));
        }
        for (const Cut &cut : kCuts) {
            SCOPED_TRACE(cut.what);
            EXPECT_TRUE(LoadBytes(fixture.bytes.left(cut.keep(fixture))).isNull());
        }
    }
}

TEST(DamagedPictures, TheFewestBytesThatHoldThePictureDecodeAndOneLessDoesNot)
{
    for (const Fixture &fixture : Fixtures()) {
        SCOPED_TRACE(fixture.what);
        const QByteArray fewest = fixture.bytes.left(fixture.wholeFrom);
        EXPECT_TRUE(HoldsWhole(fewest));
        EXPECT_EQ(PictureOfFile(fewest).size(), fixture.size);
        const QByteArray oneLess = fewest.chopped(1);
        switch (fixture.teller) {
        case Teller::JpegDecoder:
            EXPECT_TRUE(DecodeJpeg(oneLess)->isNull());
            break;
        case Teller::WholePictureCheck:
            EXPECT_FALSE(HoldsWhole(oneLess));
            break;
        case Teller::GifReader:
            EXPECT_TRUE(PictureOfFile(oneLess).isNull());
            break;
        case Teller::QtsReader:
            break;
        case Teller::TiffReader: {
            QBuffer buffer;
            buffer.setData(oneLess);
            ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
            EXPECT_TRUE(DecodeTiff(buffer, kNoMemoryBound).picture.isNull());
            break;
        }
        }
    }
}

TEST(DamagedPictures, ABmpWhoseColourTableIsShorterThanItsHeaderDeclaresDoesNotLoad)
{
    // Qt's reader reads all the colours the header declares, and the rows from after them: it would take
    // the first rows for colours and show rows that end past the file's end.
    QByteArray rows = RandomRows(kWidth, kHeight, 8, 51);
    for (char &byte : rows)
        byte = char(byte & 0x0F);
    const QByteArray shortTable = BmpFile({40, kWidth, kHeight, 8, 0, -1, 0, 16}, rows);
    ASSERT_EQ(QImage::fromData(shortTable, "BMP").size(), QSize(kWidth, kHeight));
    EXPECT_TRUE(LoadBytes(shortTable).isNull());
    // The same table with its true count.
    const QByteArray counted = BmpFile({40, kWidth, kHeight, 8, 0, -1, 16}, rows);
    EXPECT_TRUE(SamePixels(LoadBytes(counted).convertToFormat(QImage::Format_RGB32),
                           QImage::fromData(counted, "BMP").convertToFormat(QImage::Format_RGB32)));
}

TEST(WholePictures, TopDownBmpFilesAreProbedAtTheirSizeAndOpenAtEveryDepth)
{
    constexpr int kRowWidth = 13;
    constexpr int kRows = 5;
    struct Case
    {
        const char *what;
        QByteArray file; ///< stored top down
        QImage picture;  ///< what Qt's reader shows of the same rows stored bottom up
    };
    std::vector<Case> cases;
    const std::pair<BmpHeader, const char *> depths[] = {
        {{40, kRowWidth, -kRows, 1}, "1 bit"},
        {{40, kRowWidth, -kRows, 4}, "4 bits"},
        {{40, kRowWidth, -kRows, 8}, "8 bits"},
        {{40, kRowWidth, -kRows, 16}, "16 bits"},
        {{40, kRowWidth, -kRows, 16, 3}, "16 bits of bit fields"},
        {{40, kRowWidth, -kRows, 24}, "24 bits"},
        {{40, kRowWidth, -kRows, 32}, "32 bits"},
        {{124, kRowWidth, -kRows, 32, 3}, "32 bits of bit fields"},
    };
    for (const auto &[header, what] : depths) {
        const QByteArray file = BmpFile(header, RandomRows(kRowWidth, kRows, header.bitCount, header.bitCount));
        cases.push_back({what, file, QImage::fromData(RowsTurnedOver(file), "BMP")});
    }
    // The format has no top-down run-length codes, but Qt's reader takes them as the rows from the top.
    const RunLengthBmp rle = RunLengthBmp8(kRowWidth, kRows, 12);
    QByteArray rleTopDown = rle.file;
    qToLittleEndian(qint32(-kRows), rleTopDown.data() + 22);
    cases.push_back({"8-bit run-length codes", rleTopDown, rle.picture.mirrored(false, true)});
    const QByteArray fourBitCodes("\x0D\x12\0\0\x0D\x34\0\0\x0D\x56\0\0\x0D\x78\0\0\x0D\x9A\0\1", 20);
    const QByteArray rle4 = BmpFile({40, kRowWidth, kRows, 4, 2}, fourBitCodes);
    cases.push_back({"4-bit run-length codes", BmpFile({40, kRowWidth, -kRows, 4, 2}, fourBitCodes),
                     QImage::fromData(rle4, "BMP").mirrored(false, true)});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.picture.size(), QSize(kRowWidth, kRows));
        const FileOfBytes file(c.file);
        const QString &path = file.path();
        const PictureProbe probe = ProbePictureFile(path);
        EXPECT_EQ(probe.failure, OpenFailure::None);
        EXPECT_EQ(probe.size, QSize(kRowWidth, kRows));
        const DecodedPicture decoded = LoadPictureWithinBudget(path);
        EXPECT_TRUE(SamePixels(decoded.picture.convertToFormat(QImage::Format_RGB32),
                               c.picture.convertToFormat(QImage::Format_RGB32)));
        // Cut in the middle of its rows or codes, it does not load.
        const qint32 dataStart = qFromLittleEndian<qint32>(c.file.constData() + 10);
        EXPECT_TRUE(LoadBytes(c.file.left(dataStart + (c.file.size() - dataStart) / 2)).isNull());
    }
}

// ---- HoldsWholePicture on its own.

TEST(HoldsWholePicture, UncompressedBmpRowsMustAllBeInTheFileWithTheLastRowsPaddingWhereQtsReaderNeedsIt)
{
    // 13 pixels a row leave padding at every bit count but 32.
    constexpr int kRowWidth = 13;
    constexpr int kRows = 5;
    for (const quint32 infoSize : {12u, 40u, 64u, 108u, 124u}) {
        for (const int bitCount : {1, 4, 8, 16, 24, 32}) {
            for (const bool topDown : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << infoSize << "-byte header, " << bitCount << " bits" << (topDown ? ", top down" : ""));
                const int stride = (kRowWidth * bitCount + 31) / 32 * 4;
                const int lastRow = (kRowWidth * bitCount + 7) / 8;
                const QByteArray file =
                    BmpFile({infoSize, kRowWidth, topDown ? -kRows : kRows, bitCount},
                            RandomRows(kRowWidth, kRows, bitCount, infoSize * 100 + bitCount * 2 + topDown));
                // Qt's reader reads rows of 1 and 8 bits straight into the picture; it takes the others
                // into a buffer, whose pixels it writes only when the whole row came.
                const bool direct = bitCount == 1 || bitCount == 8;
                const qsizetype dataEnd = file.size() - stride + (direct ? lastRow : stride);
                // Every cut from the signature on, down to the headers.
                for (qsizetype keep = 2; keep <= file.size(); ++keep)
                    ASSERT_EQ(HoldsWhole(file.left(keep)), keep >= dataEnd) << keep << " bytes of " << file.size();
                // The pictures stay alive, so that the cut one is not made in the memory of one of
                // them, which the reader would leave as it found it.
                const QImage whole = QImage::fromData(file, "BMP");
                ASSERT_EQ(whole.size(), QSize(kRowWidth, kRows));
                const QImage fewest = QImage::fromData(file.left(dataEnd), "BMP");
                EXPECT_EQ(fewest, whole);
                if (!direct) {
                    // One byte less, and the reader shows a picture without the last row's pixels.
                    const QImage cut = QImage::fromData(file.left(dataEnd - 1), "BMP");
                    EXPECT_FALSE(!cut.isNull() && cut == whole);
                }
            }
        }
    }
}

TEST(HoldsWholePicture, BmpRowsStartWhereQtsReaderLooksForThem)
{
    struct Case
    {
        const char *what;
        BmpHeader header; ///< of a 4 x 2 picture
        qsizetype dataStart;
    };
    const qsizetype table8 = 256 * 4;
    // clang-format off
    const Case cases[] = {
        {"pixels after a gap",                          {40, 4, 2, 24, 0, 200},                          200},
        {"an offset of 0",                              {40, 4, 2, 24, 0, 0},                            54},
        {"an offset inside the info header",            {40, 4, 2, 24, 0, 30},                           54},
        {"an offset of 2^31, negative to the reader",   {40, 4, 2, 24, 0, qint64(1) << 31},              54},
        {"an offset inside the colour table",           {40, 4, 2, 8, 0, 54 + 100},                      54 + table8},
        {"an offset before the colour table",           {40, 4, 2, 8, 0, 54},                            54 + table8},
        {"a colour table shorter than declared",        {40, 4, 2, 8, 0, -1, 0, 16},                     54 + table8},
        {"a colour table of the 16 colours declared",   {40, 4, 2, 8, 0, -1, 16},                        54 + 16 * 4},
        {"three-byte colours of the oldest header",     {12, 4, 2, 8},                                   26 + 256 * 3},
        {"colours after the 64-byte OS/2 header",       {64, 4, 2, 8},                                   78 + table8},
        {"a 20-byte header, read as the oldest",        {20, 4, 2, 8},                                   34 + table8},
        {"a 56-byte header, read as the oldest",        {56, 4, 2, 24},                                  70},
        {"masks after the info header",                 {40, 4, 2, 16, 3, 54},                           66},
        {"masks after the OS/2 header",                 {64, 4, 2, 32, 3},                               90},
        {"masks within the newest header",              {124, 4, 2, 32, 3},                              138},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray rows = RandomRows(4, 2, c.header.bitCount, 7);
        const QByteArray file = BmpFile(c.header, rows);
        // The file as made, and then with as many bytes more as it lacks for the reader to find the rows.
        const QByteArray whole =
            file + QByteArray(std::max<qsizetype>(c.dataStart + rows.size() - file.size(), 0), 'x');
        EXPECT_EQ(HoldsWhole(file), whole.size() == file.size());
        EXPECT_TRUE(HoldsWhole(whole));
        EXPECT_FALSE(HoldsWhole(whole.chopped(1)));
        EXPECT_EQ(QImage::fromData(whole, "BMP").size(), QSize(4, 2));
    }
}

TEST(HoldsWholePicture, AnInfoHeaderOfNegativeSizeIsNeverWhole)
{
    // Qt's reader looks for its colour table before the file's start and reads it from wherever it is
    // left instead.
    const QByteArray rows = RandomRows(4, 2, 24, 8);
    QByteArray file = BmpFile({12, 4, 2, 24}, rows);
    qToLittleEndian(qint32(-4), file.data() + 14);
    ASSERT_EQ(QImage::fromData(file, "BMP").size(), QSize(4, 2));
    EXPECT_FALSE(HoldsWhole(file));
    EXPECT_FALSE(HoldsWhole(file + QByteArray(1000, 'x')));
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

TEST(GifReader, TheBlocksUpToTheLastPixelsCodeAreAllTheFileNeeds)
{
    const QImage picture = IndexedNoise(20, 10, 5);
    const QByteArray comment = GifExtension(0xFE, QByteArray(600, 'c'));
    const QByteArray loop = QByteArray("\x21\xFF\x0B", 3) + "NETSCAPE2.0" + QByteArray("\x03\x01\0\0\0", 5);
    struct Case
    {
        const char *what;
        GifLayout layout;
    };
    GifLayout codesPast;
    codesPast.codesPastLastPixel = 3000;
    // clang-format off
    const Case cases[] = {
        {"a colour table for the screen",                   {}},
        {"a colour table for the picture",                  GifLayoutOf(true, {})},
        {"extensions of several sub-blocks before it",      GifLayoutOf(false, comment + GifExtension(0xF9, QByteArray(4, '\0')))},
        {"an application extension with data of its own",   GifLayoutOf(true, loop)},
        // The program has always taken a control extension's first sub-block for its fields, even where
        // it is empty: the next zero ends the extension.
        {"a control extension of an empty first sub-block", GifLayoutOf(false, QByteArray("\x21\xF9\0\0", 4))},
        {"codes past the last pixel",                       codesPast},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray file = GifFile(picture, c.layout);
        const qsizetype fewest = GifLastPixelBlockEnd(picture, c.layout);
        // Every cut from the signature on.
        for (qsizetype keep = 6; keep <= file.size(); ++keep) {
            const Picture decoded = PictureOfFile(file.left(keep));
            ASSERT_EQ(decoded.isNull(), keep < fewest) << keep << " bytes of " << file.size();
            if (!decoded.isNull()) {
                ASSERT_TRUE(SamePixels(decoded.convertToFormat(QImage::Format_RGB32),
                                       picture.convertToFormat(QImage::Format_RGB32)))
                    << keep << " bytes of " << file.size();
            }
        }
        // Only the first picture is shown: a second one may be cut.
        const qsizetype imageAt = 13 + (c.layout.localColourTable ? 0 : 768) + c.layout.extensions.size();
        ASSERT_EQ(file[imageAt], '\x2C');
        const QByteArray twoPictures = file.chopped(1) + file.mid(imageAt);
        EXPECT_FALSE(PictureOfFile(twoPictures.chopped(100)).isNull());
    }
}

/// IndexedNoise with indices below `colours` only.
QImage IndexedNoiseOf(int width, int height, int colours, quint32 seed)
{
    QImage picture = IndexedNoise(width, height, seed);
    for (int y = 0; y < height; ++y) {
        uchar *row = picture.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = uchar(row[x] % colours);
    }
    return picture;
}

TEST(GifReader, CodesThatEndBeforeTheLastPixelDoNotDecode)
{
    const QImage noise = IndexedNoise(60, 40, 7);
    const QImage fourColours = IndexedNoiseOf(60, 40, 4, 8);
    // Four colours fill the table of 4096 codes within some ten thousand codes.
    const QImage fillsTheTable = IndexedNoiseOf(300, 200, 4, 9);
    GifLayout smallestCodes;
    smallestCodes.minimumCodeSize = 2;
    GifLayout interlaced;
    interlaced.interlaced = true;
    GifLayout local;
    local.localColourTable = true;
    local.interlaced = true;
    GifLayout onAScreen;
    onAScreen.screen = QSize(100, 90);
    onAScreen.frameAt = QPoint(30, 20);
    GifLayout noClear = smallestCodes;
    noClear.clearWhenFull = false;
    GifLayout noEndCode;
    noEndCode.endCode = false;
    struct Case
    {
        const char *what;
        QImage picture;
        GifLayout layout;
    };
    // clang-format off
    const Case cases[] = {
        {"256 colours, a clear code each time the table fills", noise,         {}},
        {"the smallest codes",                                  fourColours,   smallestCodes},
        {"interlaced rows",                                     noise,         interlaced},
        {"a colour table for the picture, interlaced",          fourColours,   local},
        {"a picture smaller than the screen, off its corner",   noise,         onAScreen},
        {"a full table that goes on without a clear code",      fillsTheTable, noClear},
        {"no end code after the last pixel",                    noise,         noEndCode},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray head = GifFileHead(c.picture, c.layout);
        const QByteArray codes = GifCodes(c.picture, c.layout);
        const auto withCodes = [&head](const QByteArray &some) { return head + GifDataBlocks(some) + '\x3B'; };
        const QByteArray file = withCodes(codes);
        const Picture decoded = PictureOfFile(file);
        const QRect frame(c.layout.frameAt, c.picture.size());
        ASSERT_TRUE(SamePixels(decoded.copy(frame).convertToFormat(QImage::Format_RGB32),
                               c.picture.convertToFormat(QImage::Format_RGB32)));
        // The last two bytes may hold no more than the end code and part of the last pixel's; every
        // shorter piece of the data, ended by its terminator, lacks pixels.
        const qsizetype longestShort = codes.size() - 3;
        for (qsizetype keep = 0; keep <= longestShort; keep += keep + 300 < longestShort ? 37 : 1) {
            const DecodedPicture cut = OpenedAsFile(withCodes(codes.left(keep)));
            ASSERT_TRUE(cut.picture.isNull()) << keep << " bytes of " << codes.size();
            ASSERT_EQ(cut.failure, OpenFailure::DoesNotDecode) << keep << " bytes of " << codes.size();
        }
    }
}

TEST(GifReader, AMinimumCodeSizeOutsideTwoToEightDoesNotDecode)
{
    // No encoder means such data: read as Qt's reader read it, a size of 0 made all the first colour.
    const QImage picture = IndexedNoiseOf(16, 12, 2, 3);
    GifLayout layout;
    layout.minimumCodeSize = 2;
    const QByteArray file = GifFile(picture, layout);
    const qsizetype codeSizeAt = GifFileHead(picture, layout).size() - 1;
    for (const int size : {0, 1, 9, 11, 12, 255}) {
        SCOPED_TRACE(size);
        QByteArray other = file;
        other[codeSizeAt] = char(size);
        EXPECT_EQ(ProbedAsFile(other).failure, OpenFailure::DoesNotDecode);
        EXPECT_TRUE(PictureOfFile(other).isNull());
    }
}

TEST(HoldsWholePicture, WhatItCannotMakeSenseOfIsLeftToTheReader)
{
    const QByteArray rows(3 * 4 * 2, '\x55');
    const QByteArray gif = GifFile(IndexedNoise(4, 4, 1));
    const QByteArray gifScreen = gif.left(13 + 768);
    const QByteArray png = WrittenAs(NoisePicture(40, 30, 3), "png");
    // The fields of the 40-byte header in a 56-byte one, which Qt's reader reads as the oldest header's
    // 16-bit sides: the width's upper half gives it no height.
    QByteArray v3 = BmpFile({40, 4, 2, 24}, rows);
    v3.insert(54, QByteArray(16, '\0'));
    qToLittleEndian(quint32(56), v3.data() + 14);
    qToLittleEndian(quint32(70), v3.data() + 10);
    // clang-format off
    const std::pair<const char *, QByteArray> cases[] = {
        {"a 56-byte header: as the oldest, no height", v3.chopped(4)},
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
    const QByteArray before(100, 'x');
    QTemporaryDir folder;
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "cut");
        const QByteArray bytes = before + (whole ? bmp : bmp.chopped(3));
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
            EXPECT_EQ(device->read(2), bmp.left(2));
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
    pipe.setData(BmpFile({40, 4, 2, 24}, QByteArray(3 * 4 * 2, '\x55')).left(40));
    pipe.open(QIODevice::ReadOnly);
    EXPECT_TRUE(HoldsWholePicture(pipe));
    EXPECT_EQ(pipe.pos(), 0);
}
