#include "support/FormatFixtures.h"
#include "support/PixelFixtures.h"
#include "support/Sanitizers.h"

#include "picture/PictureFileIO.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>

namespace {

// glibc fills the memory it hands out with the complement of the value set by M_PERTURB: with these,
// a pixel nobody wrote reads as palette entry 1 after one decode and 2 after the other.
constexpr int kPerturbs[] = {0xFE, 0xFD};

/// `decode` run while fresh memory holds the complement of `perturb`.
Picture DecodedWithPerturb(int perturb, const std::function<Picture()> &decode)
{
    mallopt(M_PERTURB, perturb);
    Picture picture = decode();
    mallopt(M_PERTURB, 0);
    return picture;
}

/// The two decodes of `decode`, one under each of kPerturbs.
std::pair<Picture, Picture> DecodedTwice(const std::function<Picture()> &decode)
{
    return {DecodedWithPerturb(kPerturbs[0], decode), DecodedWithPerturb(kPerturbs[1], decode)};
}

/// The colour of palette entry `index` in RunLengthFile's files: each entry its own colour.
QRgb PaletteColour(int index)
{
    return qRgb(10 + index, 200 - index, 30 + 3 * index);
}

/// A BMP file of run-length `codes` (`bitCount` 4 or 8), of `width` x `height` (negative: the rows from
/// the top), with a colour table of every entry the depth allows.
QByteArray RunLengthFile(int bitCount, int width, int height, const QByteArray &codes)
{
    const int colours = 1 << bitCount;
    const qint64 dataOffset = 14 + 40 + 4 * colours;
    QByteArray file("BM");
    const auto little32 = [&file](qint64 value) {
        char bytes[4];
        qToLittleEndian(quint32(value), bytes);
        file += QByteArray(bytes, 4);
    };
    const auto little16 = [&file](int value) {
        char bytes[2];
        qToLittleEndian(quint16(value), bytes);
        file += QByteArray(bytes, 2);
    };
    little32(dataOffset + codes.size());
    little32(0);
    little32(dataOffset);
    little32(40);
    little32(width);
    little32(height);
    little16(1);
    little16(bitCount);
    little32(bitCount == 8 ? 1 : 2);
    little32(codes.size());
    little32(2835);
    little32(2835);
    little32(0);
    little32(0);
    for (int i = 0; i < colours; ++i) {
        const QRgb colour = PaletteColour(i);
        file += char(qBlue(colour));
        file += char(qGreen(colour));
        file += char(qRed(colour));
        file += '\0';
    }
    return file + codes;
}

} // namespace

TEST(UnwrittenPixels, PixelsThatRunLengthCodesPassOverArePaletteEntryZeroOnEveryDecode)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator does not perturb the memory it hands out";
    struct Case
    {
        const char *what;
        int bitCount;
        bool topDown;
        QByteArray codes; ///< of an 8 x 4 picture, its first row the bottom one unless top down
        /// Where the codes put pixels: row by row as the codes come, the palette entry each shows, or
        /// -1 where the codes pass over it.
        std::array<int, 32> written;
    };
    // clang-format off
    const QByteArray delta8("\x02\x03" "\0\x02\x03\x01" "\x02\x04" "\0\0" "\x08\x05" "\0\0" "\x08\x06" "\0\1", 20);
    const QByteArray delta4("\x02\x33" "\0\x02\x03\x01" "\x02\x44" "\0\0" "\x08\x55" "\0\0" "\x08\x66" "\0\1", 20);
    const QByteArray endOfLine8("\x03\x05\0\0\x03\x06\0\0\x03\x07\0\0\x03\x08\0\1", 16);
    const QByteArray endOfLine4("\x03\x55\0\0\x03\x66\0\0\x03\x77\0\0\x03\x88\0\1", 16);
    const QByteArray earlyEnd8("\x08\x05\0\x01", 4);
    const QByteArray earlyEnd4("\x08\x55\0\x01", 4);
    const std::array<int, 32> delta = {3, 3, -1, -1, -1, -1, -1, -1,
                                       -1, -1, -1, -1, -1, 4, 4, -1,
                                       5, 5, 5, 5, 5, 5, 5, 5,
                                       6, 6, 6, 6, 6, 6, 6, 6};
    const std::array<int, 32> endOfLine = {5, 5, 5, -1, -1, -1, -1, -1,
                                           6, 6, 6, -1, -1, -1, -1, -1,
                                           7, 7, 7, -1, -1, -1, -1, -1,
                                           8, 8, 8, -1, -1, -1, -1, -1};
    const std::array<int, 32> earlyEnd = {5, 5, 5, 5, 5, 5, 5, 5,
                                          -1, -1, -1, -1, -1, -1, -1, -1,
                                          -1, -1, -1, -1, -1, -1, -1, -1,
                                          -1, -1, -1, -1, -1, -1, -1, -1};
    const Case cases[] = {
        {"8 bits, a delta",                  8, false, delta8,     delta},
        {"4 bits, a delta",                  4, false, delta4,     delta},
        {"8 bits, ends of lines",            8, false, endOfLine8, endOfLine},
        {"4 bits, ends of lines",            4, false, endOfLine4, endOfLine},
        {"8 bits, an early end of bitmap",   8, false, earlyEnd8,  earlyEnd},
        {"4 bits, an early end of bitmap",   4, false, earlyEnd4,  earlyEnd},
        {"8 bits top down, a delta",         8, true,  delta8,     delta},
        {"4 bits top down, ends of lines",   4, true,  endOfLine4, endOfLine},
        {"8 bits top down, an early end",    8, true,  earlyEnd8,  earlyEnd},
    };
    // clang-format on
    constexpr int kWidth = 8;
    constexpr int kHeight = 4;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray file = RunLengthFile(c.bitCount, kWidth, c.topDown ? -kHeight : kHeight, c.codes);
        const auto [first, second] = DecodedTwice([&file] { return DecodePicture(file); });
        ASSERT_EQ(first.size(), QSize(kWidth, kHeight));
        EXPECT_TRUE(first == second);
        for (int i = 0; i < kWidth * kHeight; ++i) {
            const int row = i / kWidth;
            const int y = c.topDown ? row : kHeight - 1 - row;
            EXPECT_EQ(first.pixel(i % kWidth, y), PaletteColour(std::max(c.written[i], 0)))
                << "pixel " << i % kWidth << ", " << y;
        }
    }
}

TEST(UnwrittenPixels, NoFormatLeavesAPixelAsTheMemoryHeldIt)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator does not perturb the memory it hands out";
    QTemporaryDir folder;
    for (const FormatFile &file : OneFileOfEachReadFormat(24, 16)) {
        SCOPED_TRACE(file.format.constData());
        const QString path = folder.filePath(QStringLiteral("picture.") + QLatin1String(file.format));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.bytes);
        out.close();
        const auto [first, second] = DecodedTwice([&path] { return DecodePictureFile(path, kNoMemoryBound).picture; });
        ASSERT_EQ(first.size(), QSize(24, 16));
        EXPECT_TRUE(first == second);
    }
}
