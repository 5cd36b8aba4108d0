#include "support/CountingFile.h"
#include "support/GifWriter.h"
#include "support/PictureAsFile.h"
#include "support/PixelFixtures.h"

#include "picture_files/GifBlocks.h"
#include "picture_files/GifDecode.h"
#include "picture_files/PictureBudget.h"
#include "picture_files/PictureFileIO.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <optional>

namespace {

/// The screen Qt's reader shows for `indexed` written with `layout`, whose colour `transparent` (if
/// any) is transparent: the screen's background, or the transparent colour, around the picture; in it
/// the colours of its indices, the transparent one with alpha 0.
QImage ScreenShown(const QImage &indexed, const GifLayout &layout, std::optional<int> transparent)
{
    const QList<QRgb> colours = indexed.colorTable();
    const auto colour = [&](int index) { return index == transparent ? colours[index] & 0xFFFFFF : colours[index]; };
    const QSize screen = layout.screen.isEmpty() ? indexed.size() : layout.screen;
    QImage shown(screen, QImage::Format_ARGB32);
    // The background is the screen's colour 0.
    shown.fill(colour(transparent.value_or(0)));
    const QRect frame = QRect(layout.frameAt, indexed.size()).intersected(shown.rect());
    for (int y = frame.top(); y <= frame.bottom(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(shown.scanLine(y));
        const uchar *indices = indexed.constScanLine(y - layout.frameAt.y());
        for (int x = frame.left(); x <= frame.right(); ++x)
            row[x] = colour(indices[x - layout.frameAt.x()]);
    }
    return shown;
}

/// The first row of `a` that differs from `b`'s, or -1.
int FirstRowThatDiffers(const QImage &a, const QImage &b)
{
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 4) != 0)
            return y;
    return -1;
}

} // namespace

TEST(GifBlocks, EveryRowOfAnInterlacedPictureOfAnyHeightComesOutInPlace)
{
    struct Case
    {
        const char *what;
        QSize screen; ///< empty for the picture's own size
        QPoint at;
        bool localColourTable = false;
        std::optional<int> transparent;
    };
    // clang-format off
    const Case cases[] = {
        {"a picture that fills its screen",                {},         {},     false, std::nullopt},
        {"a picture smaller than its screen, off its corner", {11, 25}, {3, 4}, false, std::nullopt},
        {"a picture with a colour table of its own",       {},         {},     true,  std::nullopt},
        {"a transparent colour",                           {},         {},     false, 7},
        {"a transparent colour, off the screen's corner",  {11, 25},   {3, 4}, false, 7},
        {"right columns that fall off the screen",         {4, 20},    {2, 1}, false, std::nullopt},
    };
    // clang-format on
    for (const Case &c : cases) {
        for (int height = 1; height <= 17; ++height) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << height << " rows");
            QImage indexed = IndexedNoise(5, height, quint32(height));
            if (c.transparent && height > 1)
                indexed.scanLine(1)[0] = uchar(*c.transparent);
            GifLayout layout;
            layout.interlaced = true;
            layout.screen = c.screen;
            layout.frameAt = c.at;
            layout.localColourTable = c.localColourTable;
            if (c.transparent)
                layout.extensions = GifTransparentColour(*c.transparent);
            const Picture decoded = PictureOfFile(GifFile(indexed, layout));
            ASSERT_FALSE(decoded.isNull());
            ASSERT_EQ(decoded.hasAlphaChannel(), c.transparent.has_value());
            const QImage expected = ScreenShown(indexed, layout, c.transparent);
            ASSERT_EQ(decoded.size(), expected.size());
            EXPECT_EQ(FirstRowThatDiffers(decoded.convertToFormat(QImage::Format_ARGB32), expected), -1);
        }
    }
}

TEST(GifBlocks, TheFirstPictureIsFoundAsQtsReaderFindsIt)
{
    const QImage indexed = IndexedNoise(6, 3, 1);
    GifLayout plain;
    plain.interlaced = true;
    GifLayout withExtensions = plain;
    withExtensions.extensions =
        GifExtension(0xFF, "NETSCAPE2.0") + GifExtension(0xFE, QByteArray(600, 'c')) + GifTransparentColour(3);
    // A graphic control extension's first block is its fields, even at size 0, which name no transparent
    // colour; only then comes the terminator.
    GifLayout emptyFirstBlock = plain;
    emptyFirstBlock.extensions = QByteArray("\x21\xF9\x00\x04\x01\x00\x00\x03\x00", 9);
    // So is an application extension's, whose next block is then not yet its terminator either.
    GifLayout emptyApplicationBlock = plain;
    emptyApplicationBlock.extensions = QByteArray("\x21\xFF\x00\x03\x01\x00\x00\x00", 8);
    GifLayout local;
    local.localColourTable = true;
    local.minimumCodeSize = 3;
    local.screen = QSize(40, 30);
    local.frameAt = QPoint(9, 7);
    // A control extension whose fields are too short to hold a transparent colour names none, and the
    // last control extension before the picture is the one that counts.
    GifLayout shortFields = plain;
    shortFields.extensions = GifTransparentColour(3) + QByteArray("\x21\xF9\x03\x01\x00\x00\x00", 7);
    GifLayout lastCounts = plain;
    lastCounts.extensions = GifTransparentColour(3) + GifTransparentColour(200);
    struct Case
    {
        const char *what;
        GifLayout layout;
        std::optional<int> transparent;
    };
    // clang-format off
    const Case cases[] = {
        {"a picture alone",                                 plain,           std::nullopt},
        {"application, comment and graphic control blocks", withExtensions,  3},
        {"a graphic control extension's empty first block", emptyFirstBlock, std::nullopt},
        {"an application extension's empty first block",  emptyApplicationBlock, std::nullopt},
        {"a picture off the screen's corner, not interlaced", local,         std::nullopt},
        {"control fields too short for a transparent colour", shortFields,   std::nullopt},
        {"two control extensions",                          lastCounts,      200},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray head = GifFileHead(indexed, c.layout);
        const QByteArray prefix("before the file");
        QBuffer buffer;
        buffer.setData(prefix + head + GifDataBlocks(GifCodes(indexed, c.layout)) + '\x3B');
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        buffer.seek(prefix.size());
        const std::optional<GifFirstPicture> first = WalkToGifFirstPicture(buffer);
        EXPECT_EQ(buffer.pos(), prefix.size());
        ASSERT_TRUE(first);
        EXPECT_EQ(first->screen, c.layout.screen.isEmpty() ? indexed.size() : c.layout.screen);
        EXPECT_EQ(first->frame, QRect(c.layout.frameAt, indexed.size()));
        EXPECT_EQ(first->interlaced, c.layout.interlaced);
        EXPECT_EQ(first->transparent, c.transparent);
        EXPECT_EQ(first->minimumCodeSize, c.layout.minimumCodeSize);
        const qsizetype localColours = c.layout.localColourTable ? 3 << c.layout.minimumCodeSize : 0;
        EXPECT_EQ(first->colours.size(), localColours / 3);
        EXPECT_EQ(first->screenColours.size(), c.layout.localColourTable ? 0 : 1 << c.layout.minimumCodeSize);
        if (c.layout.localColourTable) {
            EXPECT_EQ(first->colours.back(), indexed.colorTable().value(first->colours.size() - 1) | 0xFF000000);
        }
        // GifFile gives the screen a colour table only where the picture has none of its own.
        EXPECT_EQ(first->background, c.layout.localColourTable ? std::nullopt : std::optional<int>(0));
    }
}

TEST(GifBlocks, NoPictureIsFoundWhereQtsReaderFindsNone)
{
    const QImage indexed = IndexedNoise(6, 3, 1);
    const QByteArray file = GifFile(indexed);
    const qsizetype imageAt = 13 + 768;
    ASSERT_EQ(file[imageAt], '\x2C');
    GifLayout local;
    local.localColourTable = true;
    const QByteArray ownColours = GifFileHead(indexed, local).chopped(1);
    // clang-format off
    const std::pair<const char *, QByteArray> cases[] = {
        {"no GIF",                           "GIF88a" + file.mid(6)},
        {"the trailer first",                file.left(imageAt) + '\x3B'},
        {"no block a GIF has",               file.left(imageAt) + '\x2D' + file.mid(imageAt + 1)},
        {"a file that ends in an extension", file.left(imageAt) + GifExtension(0xFE, "text").chopped(1)},
        {"a file that ends in a descriptor", file.left(imageAt + 9)},
        {"a file that ends in its colours",  file.left(imageAt - 1)},
        {"a file that ends in the picture's own colours", ownColours.left(ownColours.size() - 2)},
    };
    // clang-format on
    for (const auto &[what, bytes] : cases) {
        SCOPED_TRACE(what);
        QBuffer buffer;
        buffer.setData(bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_FALSE(WalkToGifFirstPicture(buffer));
        EXPECT_EQ(buffer.pos(), 0);
    }
}

// The probe and the decode read the file through a buffer: a file of many small blocks costs the system
// a few calls a megabyte.
TEST(GifBlocks, ManySmallBlocksCostAFewCallsOfTheSystemAMegabyte)
{
    // A read and a seek for each 64 KB piece, and a few more.
    constexpr qint64 kMostCallsAMegabyte = 40;
    const QImage indexed = IndexedNoise(3000, 3, 1);
    QByteArray oneByteBlocks("\x21\xFE");
    oneByteBlocks += QByteArray("\x01x", 2).repeated(300'000) + '\0';
    struct Case
    {
        const char *what;
        QByteArray extensions;
        bool dataInOneByteBlocks;
    };
    // clang-format off
    const Case cases[] = {
        {"a comment in blocks of one byte",    oneByteBlocks,                               false},
        {"a comment in blocks of 255 bytes",   GifExtension(0xFE, QByteArray(2 << 20, 'x')), false},
        {"empty comments",                     QByteArray("\x21\xFE\x00", 3).repeated(300'000), false},
        {"picture data in blocks of one byte", {},                                          true},
    };
    // clang-format on
    for (const Case &c : cases) {
        for (const bool interlaced : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (interlaced ? ", interlaced" : ""));
            GifLayout layout;
            layout.interlaced = interlaced;
            layout.extensions = c.extensions;
            const QByteArray codes = GifCodes(indexed, layout);
            QByteArray data;
            if (c.dataInOneByteBlocks) {
                for (const char code : codes)
                    data += QByteArray(1, '\x01') + code;
                data += '\0';
            } else {
                data = GifDataBlocks(codes);
            }
            const QByteArray bytes = GifFileHead(indexed, layout) + data + '\x3B';
            CountingFile file(bytes);
            // As the file is opened: probed, then decoded.
            ASSERT_TRUE(DeclaredGif(file));
            const Picture picture = DecodeGif(file, kNoMemoryBound);
            EXPECT_EQ(FirstRowThatDiffers(picture.convertToFormat(QImage::Format_ARGB32),
                                          ScreenShown(indexed, layout, std::nullopt)),
                      -1);
            const qint64 megabytes = (bytes.size() >> 20) + 1;
            EXPECT_LE(file.calls, kMostCallsAMegabyte * megabytes) << "for " << bytes.size() << " bytes";
        }
    }
}
