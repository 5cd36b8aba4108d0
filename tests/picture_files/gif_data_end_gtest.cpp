/*
 * Checks that a GIF's picture depends on the codes up to its last pixel and not on how the data
 * ends after them. The tests write indexed noise with the GifWriter helpers, decode the bytes with
 * PictureOfFile and count differing pixels against Qt's reader. The expected picture comes from a
 * file without surplus codes, so the program's result on a longer or cut file is held to a plain
 * one.
 */
#include "support/GifWriter.h"
#include "support/PictureAsFile.h"
#include "support/PixelFixtures.h"

#include "picture_files/PictureFileIO.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

#include <vector>

namespace {

/// GifFile's file of `indexed` written with `layout`, its data in sub-blocks of `blockSize` bytes.
QByteArray GifFileOf(const QImage &indexed, const GifLayout &layout, int blockSize)
{
    // The byte 0x3B is the trailer that ends a GIF file. `blockSize` changes only how the codes
    // are cut into sub-blocks, not the codes themselves.
    return GifFileHead(indexed, layout) + GifDataBlocks(GifCodes(indexed, layout), blockSize) + '\x3B';
}

/// What Qt's reader alone makes of `bytes`, in the layout the comparisons read.
QImage ReadByQt(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QImage picture;
    reader.read(&picture);
    // The result of the read is not checked here: a picture that stayed null is still null after
    // the conversion, so callers can test for it.
    return picture.convertToFormat(QImage::Format_ARGB32);
}

/// The pixels of `picture` that differ from `expected`'s, where both have the same size; -1 otherwise.
qint64 PixelsThatDiffer(const QImage &picture, const QImage &expected)
{
    // Two null pictures are both 0 x 0 and give 0, so 0 means a match only once `expected` is
    // known not to be null.
    if (picture.size() != expected.size())
        return -1;
    qint64 differ = 0;
    for (int y = 0; y < picture.height(); ++y) {
        // Rows are read as 32-bit pixels, so callers convert to ARGB32 first. Alpha is compared
        // too.
        const auto *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        const auto *expectedRow = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            differ += row[x] != expectedRow[x];
    }
    return differ;
}

} // namespace

// The program shows what the codes give up to the last pixel, as Qt's reader shows the same file without
// the codes after it, and needs nothing after the sub-block that holds the last pixel's code (the decoder
// reads up to 16 KB of sub-blocks ahead of it, but decodes none of their codes).
TEST(GifDataEnd, CodesPastTheLastPixelChangeNoPixel)
{
    struct Layout
    {
        const char *what;
        GifLayout layout;
    };
    GifLayout interlaced;
    interlaced.interlaced = true;
    GifLayout smallestCodes;
    smallestCodes.minimumCodeSize = 2;
    GifLayout onAScreen;
    // The largest picture, 30 x 30 at (3, 4), still ends inside this screen, so no part of a frame
    // is clipped.
    onAScreen.screen = QSize(40, 50);
    onAScreen.frameAt = QPoint(3, 4);
    GifLayout interlacedOnAScreen = onAScreen;
    interlacedOnAScreen.interlaced = true;
    interlacedOnAScreen.minimumCodeSize = 3;
    GifLayout transparentOnAScreen = onAScreen;
    transparentOnAScreen.extensions = GifTransparentColour(5);
    GifLayout fullTable = smallestCodes;
    fullTable.clearWhenFull = false;
    // clang-format off
    const Layout layouts[] = {
        {"256 colours",                                     {}},
        {"interlaced",                                      interlaced},
        {"two bits a pixel",                                smallestCodes},
        {"a picture smaller than its screen",               onAScreen},
        {"interlaced, smaller than its screen",             interlacedOnAScreen},
        {"a transparent colour, smaller than its screen",   transparentOnAScreen},
        {"a table that stays full",                         fullTable},
    };
    // clang-format on
    for (const Layout &l : layouts) {
        const int colours = 1 << l.layout.minimumCodeSize;
        std::vector<QImage> pictures;
        for (const QSize size : {QSize(1, 1), QSize(7, 5), QSize(19, 13), QSize(30, 30)}) {
            QImage indexed = IndexedNoise(size.width(), size.height(), quint32(size.width()));
            // A literal code can name only indices below `colours`: with a minimum code size of 2
            // these are 0 to 3, while 4 is the clear code and 5 the end code.
            for (int y = 0; y < indexed.height(); ++y)
                for (int x = 0; x < indexed.width(); ++x)
                    indexed.scanLine(y)[x] = uchar(indexed.scanLine(y)[x] % colours);
            pictures.push_back(indexed);
        }
        // Colours 0, 1, 2 ... in the order of the data: a code a pixel, each making an entry, the last of
        // them the entry that widens the codes by a bit.
        const int widening = colours - 1;
        const QSize size = widening % 17 == 0 ? QSize(widening / 17, 17) : QSize(widening, 1);
        QImage sequence = IndexedNoise(size.width(), size.height(), 1);
        int next = 0;
        // Filling rows in data order keeps the codes ascending when interlaced: of 17 rows, row 8
        // comes second and gets 15 to 29.
        for (const int y : GifRowOrder(size.height(), l.layout.interlaced))
            for (int x = 0; x < size.width(); ++x)
                sequence.scanLine(y)[x] = uchar(next++);
        pictures.push_back(sequence);
        for (const QImage &indexed : pictures) {
            const QImage expected = ReadByQt(GifFile(indexed, l.layout));
            ASSERT_FALSE(expected.isNull());
            for (const bool clear : {true, false}) {
                for (const int blockSize : {255, 2, 1}) {
                    SCOPED_TRACE(testing::Message() << l.what << ", " << indexed.width() << " x " << indexed.height()
                                                    << (clear ? ", a clear code past the last pixel" : "")
                                                    << ", sub-blocks of " << blockSize);
                    GifLayout past = l.layout;
                    // More codes than the 4096 entries a GIF's code table can hold.
                    past.codesPastLastPixel = 5000;
                    past.clearBeforeCodesPastLastPixel = clear;
                    const QByteArray bytes = GifFileOf(indexed, past, blockSize);
                    const Picture decoded = PictureOfFile(bytes);
                    EXPECT_EQ(PixelsThatDiffer(decoded.convertToFormat(QImage::Format_ARGB32), expected), 0);
                    // The cut keeps the whole sub-block with the last pixel's code, but neither
                    // the data's terminator nor the trailer.
                    const QByteArray upToTheLastPixel = bytes.left(GifLastPixelBlockEnd(indexed, past, blockSize));
                    const Picture cut = PictureOfFile(upToTheLastPixel);
                    EXPECT_EQ(PixelsThatDiffer(cut.convertToFormat(QImage::Format_ARGB32), expected), 0);
                    // One byte less leaves that sub-block shorter than its length byte says, and
                    // the file is refused even where the lost byte holds surplus codes alone.
                    EXPECT_TRUE(PictureOfFile(upToTheLastPixel.chopped(1)).isNull());
                }
            }
        }
    }
}

// No surplus here: without an end code, the last pixel's code is the last thing in the data.
TEST(GifDataEnd, DataThatEndsAtTheLastPixelIsReadAsItStands)
{
    const QImage indexed = IndexedNoise(23, 11, 4);
    GifLayout interlaced;
    interlaced.interlaced = true;
    GifLayout noEndCode;
    noEndCode.endCode = false;
    for (const auto &[what, layout] : {std::pair{"an end code", GifLayout()}, std::pair{"interlaced", interlaced},
                                       std::pair{"no end code", noEndCode}}) {
        const QImage expected = ReadByQt(GifFile(indexed, layout));
        for (const int blockSize : {255, 1}) {
            SCOPED_TRACE(testing::Message() << what << ", sub-blocks of " << blockSize);
            const Picture decoded = PictureOfFile(GifFileOf(indexed, layout, blockSize));
            EXPECT_EQ(PixelsThatDiffer(decoded.convertToFormat(QImage::Format_ARGB32), expected), 0);
        }
    }
}

TEST(GifDataEnd, CodesThatEndBeforeTheLastPixelAreRefusedAndWhatFollowsItIsNotNeeded)
{
    const QImage indexed = IndexedNoise(23, 11, 4);
    GifLayout past;
    past.codesPastLastPixel = 5000;
    // Ten of the 11 rows, 230 of 253 pixels, to go under a head that still declares all 11.
    const QImage shorter = indexed.copy(0, 0, 23, 10);
    const QByteArray headOfTheWhole = GifFileHead(indexed, past);
    // The surplus takes over 5,600 bytes at 9 bits or more a code, the head and the pixels' codes
    // about 1,100, so half of this file still reaches well past the last pixel. Its final two
    // bytes are the data's terminator and the trailer.
    const QByteArray withSurplus = GifFile(indexed, past);
    const QImage expected = ReadByQt(GifFile(indexed));
    struct Case
    {
        const char *what;
        QByteArray bytes;
        // True where the whole picture must appear, false where the result must be null: there is
        // no partial picture.
        bool shown;
    };
    // clang-format off
    const Case cases[] = {
        {"codes that end a row early",      headOfTheWhole + GifDataBlocks(GifCodes(shorter)) + '\x3B', false},
        {"data without its terminator",     withSurplus.left(withSurplus.size() - 2),                  true},
        {"data cut past the last pixel",    withSurplus.left(withSurplus.size() / 2),                  true},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Picture decoded = PictureOfFile(c.bytes);
        if (c.shown)
            EXPECT_EQ(PixelsThatDiffer(decoded.convertToFormat(QImage::Format_ARGB32), expected), 0);
        else
            EXPECT_TRUE(decoded.isNull());
    }
}
