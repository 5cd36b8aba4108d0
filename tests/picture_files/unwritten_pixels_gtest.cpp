/*
 * Decodes the same file twice, with newly allocated memory filled differently for the two decodes,
 * and expects equal pictures: a pixel the decoder left unwritten would carry the fill and differ.
 * The run-length test builds BMP files by hand and also checks which colour skipped pixels take.
 * The GIF test does the same for the screen around a frame, over combinations of colour tables,
 * transparent index and background. The test between them compares the two decodes of one file per
 * format, expecting no particular colours. All three skip under AddressSanitizer, where the fill
 * does not happen.
 */
#include "support/FormatFixtures.h"
#include "support/GifWriter.h"
#include "support/PerturbedMemory.h"
#include "support/PictureAsFile.h"
#include "support/PixelFixtures.h"
#include "support/Sanitizers.h"

#include "picture_files/PictureFileIO.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {

// glibc fills the memory it hands out with the complement of the value set by M_PERTURB: with these,
// a pixel nobody wrote reads as palette entry 1 after one decode and 2 after the other.
constexpr std::array<int, 2> kPerturbs = {0xFE, 0xFD};

/// The colour of palette entry `index` in RunLengthFile's files: each entry its own colour.
QRgb PaletteColour(int index)
{
    // qRgb keeps the low eight bits of each part, so large indices wrap: entry 255 is red 9, green
    // 201, blue 27. Red still differs between any two of the 256 entries, so no two share a
    // colour.
    return qRgb(10 + index, 200 - index, 30 + 3 * index);
}

/// A BMP file of run-length `codes` (`bitCount` 4 or 8), of `width` x `height` (negative: the rows from
/// the top), with a colour table of every entry the depth allows.
QByteArray RunLengthFile(int bitCount, int width, int height, const QByteArray &codes)
{
    const int colours = 1 << bitCount;
    // The two headers and four bytes per table entry: 1078 for 8 bits, 118 for 4.
    const qint64 dataOffset = 14 + 40 + 4 * colours;
    QByteArray file("BM");
    // The cast keeps a negative height as its two's complement: -4 is written as FC FF FF FF and
    // reads back as a signed -4.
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
    // Compression 1 is the eight-bit run-length coding and 2 the four-bit one, so this field must
    // agree with the depth written before it.
    little32(bitCount == 8 ? 1 : 2);
    little32(codes.size());
    little32(2835);
    little32(2835);
    // Zero colours used stands for the full table of the depth, which is what the loop below
    // writes.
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

// Covers the three ways run-length codes skip pixels: a delta, an end of line and an early end of
// bitmap. The codes draw with entries 3 to 8, so a skipped pixel, whether it shows entry 0 or a
// fill of 1 or 2, cannot pass for a drawn one.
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
    // A count and a value draw three pixels, then 0 0 ends the line with five of its eight pixels
    // untouched. The length is passed because the codes contain zero bytes, at which a plain C
    // string would end.
    const QByteArray endOfLine8("\x03\x05\0\0\x03\x06\0\0\x03\x07\0\0\x03\x08\0\1", 16);
    // In four-bit codes the value byte holds two entries drawn in turn, so 55 draws entry 5
    // throughout and both depths can share one table of expected entries.
    const QByteArray endOfLine4("\x03\x55\0\0\x03\x66\0\0\x03\x77\0\0\x03\x88\0\1", 16);
    // One full row, then 0 1 ends the bitmap with three rows undrawn.
    const QByteArray earlyEnd8("\x08\x05\0\x01", 4);
    const QByteArray earlyEnd4("\x08\x55\0\x01", 4);
    // Two pixels of entry 3 bring the position to column 2. The delta moves it 3 columns and 1 row
    // on, to column 5 of the next row, where two pixels of entry 4 follow; the end of line then
    // skips column 7.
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
        const auto [first, second] = DecodedTwice(kPerturbs, [&file] { return PictureOfFile(file); });
        // Stops the test on a failed decode, since the pixel reads below need coordinates inside
        // the picture.
        ASSERT_EQ(first.size(), QSize(kWidth, kHeight));
        // Equality shows that no fill came through, but not which colour a skipped pixel has; the
        // loop below settles that.
        EXPECT_TRUE(first == second);
        for (int i = 0; i < kWidth * kHeight; ++i) {
            const int row = i / kWidth;
            // In the bottom-up delta case, i = 13 is column 5 of coded row 1, so it is looked for
            // at y = 4 - 1 - 1 = 2, with entry 4. Top down, the same pixel is at y = 1.
            const int y = c.topDown ? row : kHeight - 1 - row;
            // max turns the -1 of a skipped pixel into entry 0.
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
        // Closing flushes the buffered bytes; the decode opens the path while this QFile object
        // still exists.
        out.close();
        const auto [first, second] =
            DecodedTwice(kPerturbs, [&path] { return DecodePictureFile(path, kNoMemoryBound).picture; });
        // Needed before the comparison: two null pictures would compare equal, and a format that
        // failed to decode would pass.
        ASSERT_EQ(first.size(), QSize(24, 16));
        EXPECT_TRUE(first == second);
    }
}

// Each case places a 3 x 2 frame on a 7 x 5 screen and checks every screen pixel, inside the frame
// and around it, besides comparing the two decodes.
TEST(UnwrittenPixels, TheScreenAroundAGifPictureShowsColoursTheFileGivesOnEveryDecode)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator does not perturb the memory it hands out";
    // Indices 4 and up: a block handed out again keeps its first 16 bytes, four colours, for itself.
    constexpr int kTransparent = 5;
    constexpr int kBackground = 6;
    QList<QRgb> own;
    QList<QRgb> screens;
    // The two tables share no colour, so a lookup in the wrong one shows up.
    for (int i = 0; i < 8; ++i) {
        own.append(qRgb(40 + i, 90 + 2 * i, 140 + 3 * i));
        screens.append(qRgb(200 + i, 10 + i, 60 + i));
    }
    enum Tables
    {
        OwnOnly,
        OwnAndScreens,
        ScreensOnly,
        None,
    };
    struct Case
    {
        const char *what;
        Tables tables;
        // Where a transparent index is set, the surroundings are expected transparent even if a
        // background is given too. Index 12 lies past the eight colours and no pixel uses it, yet
        // the surroundings still turn transparent.
        std::optional<int> transparent;
        // With both tables present, background 6 is expected from the picture's own table,
        // qRgb(46, 102, 158), not from the screen's. An index past the table gives white, and
        // without a screen table the surroundings are black.
        int background;
        QPoint at;   ///< of the 3 x 2 picture on the 7 x 5 screen
        QRgb around; ///< the colour of the screen around the picture
    };
    const QRgb transparentBlack = qRgba(0, 0, 0, 0);
    // clang-format off
    const Case cases[] = {
        {"its own colours, a transparent one",                    OwnOnly,       kTransparent, 0,           {2, 1}, transparentBlack},
        {"its own colours and the screen's, a background",        OwnAndScreens, std::nullopt, kBackground, {2, 1}, own[kBackground]},
        {"its own colours and the screen's, both",                OwnAndScreens, kTransparent, kBackground, {2, 1}, transparentBlack},
        {"its own colours, a transparent one past them",          OwnOnly,       12,           0,           {2, 1}, transparentBlack},
        {"its own colours, a background past them",               OwnAndScreens, std::nullopt, 12,          {2, 1}, qRgb(255, 255, 255)},
        {"its own colours, neither",                              OwnOnly,       std::nullopt, kBackground, {2, 1}, qRgb(0, 0, 0)},
        {"its own colours, off the screen's corner",              OwnOnly,       kTransparent, 0,           {5, 4}, transparentBlack},
        {"its own colours, filling the screen's width",           OwnAndScreens, std::nullopt, kBackground, {0, 3}, own[kBackground]},
        {"the screen's colours, a background",                    ScreensOnly,   std::nullopt, kBackground, {2, 1}, screens[kBackground]},
        {"the screen's colours, a transparent one",               ScreensOnly,   kTransparent, 0,           {2, 1}, screens[kTransparent] & 0xFFFFFF},
        {"no colours, a transparent one",                         None,          kTransparent, 0,           {2, 1}, 0xFFFFFF},
    };
    // clang-format on
    constexpr QSize kScreen(7, 5);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QImage indexed(3, 2, QImage::Format_Indexed8);
        indexed.setColorTable(c.tables == ScreensOnly ? screens : own);
        // Pixels take indices 0 to 5 in reading order, so the frame's last pixel is the
        // transparent one where kTransparent is set.
        for (int i = 0; i < 6; ++i)
            indexed.scanLine(i / 3)[i % 3] = uchar(i);
        GifLayout layout;
        layout.minimumCodeSize = 3;
        layout.localColourTable = c.tables != ScreensOnly;
        if (c.tables == OwnAndScreens)
            layout.screenColours = screens;
        layout.background = c.background;
        layout.screen = kScreen;
        layout.frameAt = c.at;
        if (c.transparent)
            layout.extensions = GifTransparentColour(*c.transparent);
        QByteArray file = GifFile(indexed, layout);
        // The flags follow the 13 bytes of header and screen descriptor, the extensions, and 9
        // bytes of image descriptor: a separator and four 16-bit numbers. This holds because the
        // None case sets no screen colours, whose table would stand in between.
        if (c.tables == None) {
            // The picture's own table taken out, with the flag that announces it.
            const qsizetype flagsAt = 13 + layout.extensions.size() + 9;
            file[flagsAt] = '\0';
            file.remove(flagsAt + 1, 3 * own.size());
        }
        const auto [first, second] = DecodedTwice(kPerturbs, [&file] { return PictureOfFile(file); });
        ASSERT_EQ(first.size(), kScreen);
        EXPECT_EQ(first.hasAlphaChannel(), c.transparent.has_value());
        EXPECT_TRUE(first == second);
        // The frame may reach past the screen: at 5, 4 only its first two pixels are visible. The
        // loops below run over the screen, so the part cut off is not looked at.
        const QRect frame(c.at, indexed.size());
        // Without any table, the reader shows the indices up to the size the screen's flags give (2)
        // as transparent black and those past it as transparent white.
        const QList<QRgb> table =
            c.tables == None ? QList<QRgb>{0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF} : indexed.colorTable();
        for (int y = 0; y < kScreen.height(); ++y) {
            for (int x = 0; x < kScreen.width(); ++x) {
                QRgb expected = c.around;
                if (frame.contains(x, y)) {
                    const int index = indexed.pixelIndex(x - c.at.x(), y - c.at.y());
                    // An empty optional equals no index, so without transparency the table's
                    // colour stands. Otherwise the mask clears the alpha and keeps the colour, as
                    // the decoder is expected to do.
                    expected = index == c.transparent ? table[index] & 0xFFFFFF : table[index];
                }
                // A picture without an alpha channel reads back as opaque, so the expected colour
                // must have full alpha.
                if (!c.transparent)
                    expected |= 0xFF000000;
                EXPECT_EQ(first.pixel(x, y), expected) << "pixel " << x << ", " << y;
            }
        }
    }
}
