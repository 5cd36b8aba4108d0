#include "support/PerturbedMemory.h"

#include "picture/PixelRows.h"
#include "picture_files/PictureFileIO.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <vector>

// Pictures in every format a decoder gives, saved in every format, their row ends and the memory
// around the save filled differently each time: the same picture must give the same file, and the
// file must read back to the picture's pixels, and to the resolution and texts its format keeps.

namespace {

constexpr QRgb kLightYellow = 0xFFFFFFC8u;
constexpr QRgb kBlue = 0xFF0000FFu;
constexpr QRgb kRed = 0xFFC80A0Au;
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

/// @brief A picture of the table, named for the failure message.
struct PictureCase
{
    const char *name;
    Picture picture;
};

Picture Palette(int width, int height, const QList<QRgb> &table, int indices)
{
    Picture picture(width, height, QImage::Format_Indexed8);
    picture.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        uchar *row = picture.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = uchar((x + 2 * y) % indices);
    }
    return picture;
}

/// 16 colours: as many as Qt's BMP writer writes in 4 bits a pixel.
QList<QRgb> Colours16()
{
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table.append(qRgb(16 * i, 255 - 16 * i, 11 * i));
    return table;
}

/// A 1-bit picture of `table` in `format`, its pixels in a pattern without period 8. Its 8 rows reach
/// past the first 16 bytes of a block, which glibc fills with its own links rather than M_PERTURB's byte.
Picture OneBit(QImage::Format format, int width, const QList<QRgb> &table)
{
    Picture picture(width, 8, format);
    picture.setColorTable(table);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, uint((x * x + y) % 3 == 0));
    return picture;
}

Picture Grey8(int width)
{
    Picture picture(width, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < width; ++x)
            picture.scanLine(y)[x] = uchar(37 * x + 91 * y);
    return picture;
}

Picture Grey16(int width)
{
    Picture picture(width, 3, QImage::Format_Grayscale16);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<quint16 *>(picture.scanLine(y))[x] = quint16(9001 * x + 257 * 91 * y);
    return picture;
}

/// A 32-bit picture of every alpha from opaque to clear, in `format`; opaque where `format` has no alpha.
Picture Colours(QImage::Format format, int width)
{
    const bool alpha = QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha;
    Picture picture(width, 3, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgba(40 * x, 255 - 60 * y, 17 * x * y, alpha && y != 0 ? 255 - 51 * x : 255);
    }
    return picture.convertToFormat(format);
}

std::vector<PictureCase> PicturesOfEveryDecodedFormat()
{
    return {
        {"3-colour palette, 7 wide", Palette(7, 3, {kLightYellow, kBlue, kRed}, 3)},
        {"20-colour palette, 9 wide", Palette(
                                          9, 3,
                                          [] {
                                              QList<QRgb> table;
                                              for (int i = 0; i < 20; ++i)
                                                  table.append(qRgb(12 * i, 255 - 12 * i, 7 * i));
                                              return table;
                                          }(),
                                          20)},
        {"256-colour palette, 5 wide", Palette(
                                           5, 60,
                                           [] {
                                               QList<QRgb> table;
                                               for (int i = 0; i < 256; ++i)
                                                   table.append(qRgb(i, 255 - i, (i * 7) % 256));
                                               return table;
                                           }(),
                                           256)},
        {"palette with a transparent and a half-transparent colour, 7 wide",
         Palette(7, 3, {kRed, qRgba(0, 255, 0, 128), qRgba(0, 0, 255, 0)}, 3)},
        {"palette of 2 colours and indices up to 5, 6 wide", Palette(6, 3, {kRed, kBlue}, 6)},
        {"palette of 3 colours and indices up to 3, 7 wide", Palette(7, 3, {kLightYellow, kBlue, kRed}, 4)},
        {"palette of 16 colours and indices up to 16, 17 wide", Palette(17, 3, Colours16(), 17)},
        {"2-colour palette in 1 bit, 9 wide", OneBit(QImage::Format_Mono, 9, {kLightYellow, kBlue})},
        {"2-colour palette in 1 bit, least bit first, 9 wide",
         OneBit(QImage::Format_MonoLSB, 9, {kLightYellow, kBlue})},
        {"black and white in 1 bit, 9 wide", OneBit(QImage::Format_Mono, 9, {kBlack, kWhite})},
        {"white and black in 1 bit, least bit first, 13 wide", OneBit(QImage::Format_MonoLSB, 13, {kWhite, kBlack})},
        {"black and white in 1 bit, 16 wide", OneBit(QImage::Format_Mono, 16, {kBlack, kWhite})},
        {"black and clear in 1 bit, 9 wide", OneBit(QImage::Format_Mono, 9, {kBlack, qRgba(0, 0, 0, 0)})},
        {"1 bit without a colour table, 9 wide", OneBit(QImage::Format_Mono, 9, {})},
        {"1 bit with one colour, 9 wide", OneBit(QImage::Format_Mono, 9, {kBlue})},
        {"8-bit grey, 7 wide", Grey8(7)},
        {"16-bit grey, 5 wide", Grey16(5)},
        {"32-bit, 5 wide", Colours(QImage::Format_RGB32, 5)},
        {"32-bit with alpha, 5 wide", Colours(QImage::Format_ARGB32, 5)},
        {"32-bit premultiplied, 5 wide", Colours(QImage::Format_ARGB32_Premultiplied, 5)},
        {"64-bit, 5 wide", Colours(QImage::Format_RGBX64, 5)},
        {"64-bit with alpha, 5 wide", Colours(QImage::Format_RGBA64, 5)},
        {"64-bit premultiplied, 5 wide", Colours(QImage::Format_RGBA64_Premultiplied, 5)},
        {"16-bit floats, 5 wide", Colours(QImage::Format_RGBX16FPx4, 5)},
        {"16-bit floats with alpha, 5 wide", Colours(QImage::Format_RGBA16FPx4, 5)},
        {"16-bit floats premultiplied, 5 wide", Colours(QImage::Format_RGBA16FPx4_Premultiplied, 5)},
        {"32-bit floats, 5 wide", Colours(QImage::Format_RGBX32FPx4, 5)},
        {"32-bit floats with alpha, 5 wide", Colours(QImage::Format_RGBA32FPx4, 5)},
        {"32-bit floats premultiplied, 5 wide", Colours(QImage::Format_RGBA32FPx4_Premultiplied, 5)},
    };
}

/// A copy of `picture` whose bytes past its pixels hold `byte`: each row's bits after its last pixel
/// and bytes to its end, and the memory of the colour table past its last entry, as no decoder fills
/// them.
Picture WithEndsOf(const Picture &picture, uchar byte)
{
    Picture copy = picture.copy();
    const int bits = copy.width() * copy.depth();
    for (int y = 0; y < copy.height(); ++y) {
        uchar *row = copy.scanLine(y);
        if (bits % 8 != 0) {
            const auto pixelBits =
                uchar(copy.format() == QImage::Format_MonoLSB ? (1u << bits % 8) - 1 : 0xFFu << (8 - bits % 8));
            row[bits / 8] = uchar((row[bits / 8] & pixelBits) | (byte & ~pixelBits));
        }
        std::fill(row + (bits + 7) / 8, row + copy.bytesPerLine(), byte);
    }
    if (copy.colorCount() > 0) {
        // The table's memory keeps room for 256 entries, which QList keeps when it is cut.
        const QList<QRgb> colours = picture.colorTable();
        QList<QRgb> table(256, QRgb(byte * 0x01010101u));
        std::copy(colours.begin(), colours.end(), table.begin());
        table.resize(colours.size());
        copy.setColorTable(table);
    }
    return copy;
}

/// Leaves `byte` in the stack below the caller, where a callee's uninitialised locals lie.
[[gnu::noinline]] void FillStackBelow(uchar byte)
{
    volatile uchar below[256 * 1024];
    for (uchar &b : const_cast<uchar(&)[sizeof below]>(below))
        b = byte;
}

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The file of `picture` saved as `format` at `path`, its row ends, the memory glibc hands out and
/// the stack below all holding `byte`.
QByteArray SavedAmid(uchar byte, const Picture &picture, const QString &path, const char *format)
{
    const Picture dirty = WithEndsOf(picture, byte);
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_PERTURB, byte);
    FillCachedFreeBlocks(uchar(~byte));
    FillStackBelow(byte);
    WritePictureFile(dirty, path, format, 90);
    mallopt(M_PERTURB, 0);
    return Bytes(path);
}

/// A 16 x 8 picture of `table` in `format`, Indexed8 or Mono, its every pixel `index` (1 for Mono):
/// written as bytes, as setPixel refuses an index past the table.
Picture AllOneIndex(QImage::Format format, const QList<QRgb> &table, uchar index)
{
    Picture picture(16, 8, format);
    picture.setColorTable(table);
    const int bytes = format == QImage::Format_Mono ? 2 : 16;
    for (int y = 0; y < picture.height(); ++y)
        std::fill_n(picture.scanLine(y), bytes, format == QImage::Format_Mono ? uchar(0xFF) : index);
    return picture;
}

/// `picture` as the program shows it, with alpha.
Picture Seen(const Picture &picture)
{
    return AsRgb32(picture).convertToFormat(QImage::Format_ARGB32);
}

/// `picture` (ARGB32) with its alpha dropped, its colours kept.
Picture Opaque(Picture picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] |= 0xFF000000u;
    }
    return picture;
}

/// The largest difference of a channel between two pictures of the same size, alpha only where
/// `alpha`, colours only where the expected pixel is not clear.
int LargestDifference(const Picture &expected, const Picture &actual, bool alpha)
{
    int largest = 0;
    for (int y = 0; y < expected.height(); ++y) {
        const auto *want = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        const auto *got = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
        for (int x = 0; x < expected.width(); ++x) {
            if (alpha)
                largest = std::max(largest, std::abs(qAlpha(want[x]) - qAlpha(got[x])));
            if (alpha && qAlpha(want[x]) == 0)
                continue;
            for (const int shift : {16, 8, 0})
                largest = std::max(largest, std::abs(int(want[x] >> shift & 0xFF) - int(got[x] >> shift & 0xFF)));
        }
    }
    return largest;
}

} // namespace

TEST(SavedPictures, TheSamePictureSavedTwiceAmidOtherMemoryGivesTheSameFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("saved"));
    for (const PictureCase &c : PicturesOfEveryDecodedFormat()) {
        for (const char *format : {"BMP", "TIFF", "JPEG", "PNG"}) {
            SCOPED_TRACE(testing::Message() << c.name << " as " << format);
            const QByteArray first = SavedAmid(0x5A, c.picture, path, format);
            const QByteArray second = SavedAmid(0xA5, c.picture, path, format);
            ASSERT_FALSE(first.isEmpty());
            EXPECT_TRUE(first == second);
        }
    }
}

TEST(SavedPictures, EachSavedFileReadsBackToThePicturesPixels)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("saved"));
    for (const PictureCase &c : PicturesOfEveryDecodedFormat()) {
        // Premultiplied pixels of little alpha keep less of their colour than the file holds.
        const bool premultiplied = c.picture.pixelFormat().premultiplied() == QPixelFormat::Premultiplied;
        for (const char *format : {"BMP", "TIFF", "PNG"}) {
            SCOPED_TRACE(testing::Message() << c.name << " as " << format);
            SavedAmid(0xA5, c.picture, path, format);
            const Picture loaded = LoadPicture(path);
            ASSERT_EQ(loaded.size(), c.picture.size());
            // BMP as Qt writes it keeps no alpha.
            const bool alpha = qstrcmp(format, "BMP") != 0;
            const Picture expected = alpha ? Seen(c.picture) : Opaque(Seen(c.picture));
            EXPECT_LE(LargestDifference(expected, Seen(loaded), alpha), premultiplied ? 1 : 0);
        }
    }
}

TEST(SavedPictures, APaletteIndexPastTheTableIsSavedInTheColourItShowsIn)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("saved"));
    // Each index one past the table's end: Qt shows it opaque black, of 1 bit white.
    const PictureCase cases[] = {
        {"2-colour palette, index 2", AllOneIndex(QImage::Format_Indexed8, {kRed, kBlue}, 2)},
        {"16-colour palette, index 16", AllOneIndex(QImage::Format_Indexed8, Colours16(), 16)},
        {"1 bit with one colour, index 1", AllOneIndex(QImage::Format_Mono, {kBlue}, 1)},
    };
    for (const PictureCase &c : cases) {
        for (const char *format : {"BMP", "JPEG"}) {
            SCOPED_TRACE(testing::Message() << c.name << " as " << format);
            const QByteArray first = SavedAmid(0x5A, c.picture, path, format);
            const QByteArray second = SavedAmid(0xA5, c.picture, path, format);
            ASSERT_FALSE(first.isEmpty());
            EXPECT_TRUE(first == second);
            const Picture loaded = LoadPicture(path);
            ASSERT_EQ(loaded.size(), c.picture.size());
            // A picture of one colour comes back from JPEG within a level or two.
            const bool lossy = qstrcmp(format, "JPEG") == 0;
            EXPECT_LE(LargestDifference(Opaque(Seen(c.picture)), Seen(loaded), false), lossy ? 2 : 0);
        }
    }
}

TEST(SavedPictures, EachFileKeepsTheResolutionAndTextsThatOfA32BitPictureKeeps)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("saved"));
    // 300 and 100 dots per inch, which every format's unit keeps exactly.
    const auto withMetadata = [](Picture picture) {
        picture.setDotsPerMeterX(11811);
        picture.setDotsPerMeterY(3937);
        picture.setText(QStringLiteral("Title"), QStringLiteral("Left view"));
        picture.setText(QStringLiteral("Comment"), QStringLiteral("made by the test"));
        return picture;
    };
    // What Qt's reader finds beside the pixels of the file `picture` is saved as.
    const auto savedMetadata = [&path](const Picture &picture, const char *format) {
        WritePictureFile(picture, path, format, 90);
        const QImage read = QImageReader(path, format).read();
        EXPECT_FALSE(read.isNull());
        QString metadata = QStringLiteral("%1 x %2 dots a metre").arg(read.dotsPerMeterX()).arg(read.dotsPerMeterY());
        for (const QString &key : read.textKeys())
            metadata += QStringLiteral("; %1: %2").arg(key, read.text(key));
        return metadata.toStdString();
    };
    for (const char *format : {"BMP", "TIFF", "JPEG", "PNG"}) {
        // BMP and TIFF as Qt writes them keep no text.
        const bool texts = qstrcmp(format, "JPEG") == 0 || qstrcmp(format, "PNG") == 0;
        const std::string uncopied = savedMetadata(withMetadata(Colours(QImage::Format_RGB32, 5)), format);
        EXPECT_EQ(uncopied, texts ? "11811 x 3937 dots a metre; Comment: made by the test; Title: Left view"
                                  : "11811 x 3937 dots a metre")
            << format;
        for (const PictureCase &c : PicturesOfEveryDecodedFormat()) {
            SCOPED_TRACE(testing::Message() << c.name << " as " << format);
            EXPECT_EQ(savedMetadata(withMetadata(c.picture), format), uncopied);
        }
    }
}
