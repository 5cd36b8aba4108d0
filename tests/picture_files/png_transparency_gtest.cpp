#include "support/CountingFile.h"
#include "support/PngFixtures.h"
#include "support/Sanitizers.h"

#include "picture_files/PictureFileIO.h"
#include "picture_files/PngDecode.h"

#include <QtEndian>
#include <gtest/gtest.h>

TEST(PngTransparency, EveryLayoutShowsThePixelsPngDefinesOnEveryDecode)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator does not perturb the memory it hands out";
    // Odd sides, so that every pass of an interlaced picture ends short and rows end in part of a byte.
    constexpr int kWidth = 37;
    constexpr int kHeight = 19;
    for (const Layout &layout : EveryLayout()) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << TypeName(layout.type) << ", " << layout.depth << " bits"
                                            << (layout.keyed ? ", tRNS" : "") << (interlaced ? ", interlaced" : ""));
            const PngPicture png = MadePicture(layout.type, layout.depth, layout.keyed, interlaced, kWidth, kHeight);
            const auto [first, second] = DecodedTwiceWithinItsProbe(PngFile(png));
            ASSERT_EQ(first.size(), QSize(kWidth, kHeight));
            EXPECT_TRUE(first == second);
            EXPECT_EQ(WrongPixels(png, first), 0);
        }
    }
}

TEST(PngTransparency, EveryLayoutCutInItsPixelDataDoesNotDecode)
{
    for (const Layout &layout : EveryLayout()) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message() << TypeName(layout.type) << ", " << layout.depth << " bits"
                                            << (layout.keyed ? ", tRNS" : "") << (interlaced ? ", interlaced" : ""));
            const QByteArray whole = PngFile(MadePicture(layout.type, layout.depth, layout.keyed, interlaced, 37, 19));
            const qsizetype pixelData = whole.indexOf("IDAT") + 4;
            const qsizetype pixelDataEnd = whole.indexOf("IEND") - 8;
            const FileOfBytes cut(whole.first((pixelData + pixelDataEnd) / 2));
            EXPECT_EQ(DecodePictureFile(cut.path(), kNoMemoryBound).failure, OpenFailure::DoesNotDecode);
        }
    }
}

TEST(PngTransparency, A16BitRgbPictureTakesItsKeyFromTheFirstWholeKeyChunkBeforeItsPixelData)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator does not perturb the memory it hands out";
    const PngPicture keyed = MadePicture(Rgb, 16, true, false, 37, 19);
    const QByteArray key =
        BigEndian16(keyed.transparency[0]) + BigEndian16(keyed.transparency[1]) + BigEndian16(keyed.transparency[2]);
    const QByteArray otherKey = BigEndian16(1) + BigEndian16(2) + BigEndian16(3);
    QByteArray badChecksum = Chunk("tRNS", key);
    badChecksum[badChecksum.size() - 1] = char(~badChecksum[badChecksum.size() - 1]);
    const QByteArray text = Chunk("tEXt", QByteArray("Comment\0a key colour follows", 28));
    struct Case
    {
        const char *what;
        QByteArray beforePixels; ///< the chunks between the header and the pixel data
        QByteArray afterPixels;  ///< the chunks between the pixel data and the end
        bool keyHolds;
    };
    // clang-format off
    const Case cases[] = {
        {"the key among other chunks",                   text + Chunk("tRNS", key) + text, {},                  true},
        {"the key, then a second one",                   Chunk("tRNS", key) + Chunk("tRNS", otherKey), {},      true},
        {"a key of the wrong length, then the key",      Chunk("tRNS", key.first(4)) + Chunk("tRNS", key), {},  true},
        {"a key with a wrong checksum, then the key",    badChecksum + Chunk("tRNS", key), {},                  true},
        {"only a key with a wrong checksum",             badChecksum, {},                                       false},
        {"only a key after the pixel data",              {}, Chunk("tRNS", key),                                false},
    };
    // clang-format on
    PngPicture opaque = keyed;
    opaque.transparency.clear();
    const QByteArray plain = PngFile(opaque);
    const qsizetype pixelData = plain.indexOf("IDAT") - 4;
    const qsizetype end = plain.indexOf("IEND") - 4;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto [first, second] =
            DecodedTwiceWithinItsProbe(plain.first(pixelData) + c.beforePixels +
                                       plain.sliced(pixelData, end - pixelData) + c.afterPixels + plain.sliced(end));
        ASSERT_EQ(first.size(), QSize(keyed.width, keyed.height));
        EXPECT_TRUE(first == second);
        const PngPicture &expected = c.keyHolds ? keyed : opaque;
        EXPECT_EQ(WrongPixels(expected, first), 0);
    }
}

// libpng reads a PNG file a few bytes at a time: a chunk's head, then its checksum. The decode hands it
// the file out of a buffer read a piece at a time, and the probe walks the chunk heads the same way, so a
// file of many small chunks before its pixel data costs the system a few calls a megabyte, however many
// chunks it holds and wherever its keys lie.
TEST(PngTransparency, ManySmallChunksCostAFewCallsOfTheSystemAMegabyte)
{
    constexpr int kChunks = 100'000;
    // A read and a seek for each 64 KB piece, and a few more.
    constexpr qint64 kMostCallsAMegabyte = 40;
    enum KeyAt
    {
        NoKey,
        BeforeTheChunks,
        AfterTheChunks,
        AmongThem, ///< one after every tenth of the chunks
    };
    struct Case
    {
        const char *what;
        ColourType type;
        int depth;
        KeyAt keyAt;
    };
    // clang-format off
    const Case cases[] = {
        {"16-bit RGB without a key",     Rgb,  16, NoKey},
        {"16-bit RGB, key first",        Rgb,  16, BeforeTheChunks},
        {"16-bit RGB, key last",         Rgb,  16, AfterTheChunks},
        {"16-bit RGB, keys among them",  Rgb,  16, AmongThem},
        {"8-bit RGB, key last",          Rgb,  8,  AfterTheChunks},
        {"16-bit grey, key last",        Grey, 16, AfterTheChunks},
    };
    // clang-format on
    const QByteArray empty = Chunk("prIv", {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PngPicture keyed = MadePicture(c.type, c.depth, true, false, 37, 19);
        const QByteArray keyedFile = PngFile(keyed);
        const qsizetype keyAt = keyedFile.indexOf("tRNS") - 4;
        const QByteArray key = keyedFile.sliced(keyAt, keyedFile.indexOf("IDAT") - 4 - keyAt);
        QByteArray chunks;
        switch (c.keyAt) {
        case NoKey:
            chunks = empty.repeated(kChunks);
            break;
        case BeforeTheChunks:
            chunks = key + empty.repeated(kChunks);
            break;
        case AfterTheChunks:
            chunks = empty.repeated(kChunks) + key;
            break;
        case AmongThem:
            chunks = (empty.repeated(kChunks / 10) + key).repeated(10);
            break;
        }
        PngPicture expected = keyed;
        if (c.keyAt == NoKey)
            expected.transparency.clear();
        const QByteArray bytes = keyedFile.first(keyAt) + chunks + keyedFile.sliced(keyAt + key.size());
        const qint64 megabytes = (bytes.size() >> 20) + 1;
        CountingFile probed(bytes);
        const std::optional<PngDeclaration> declared = DeclaredPng(probed);
        ASSERT_TRUE(declared.has_value());
        EXPECT_EQ(declared->size, QSize(keyed.width, keyed.height));
        EXPECT_LE(probed.calls, kMostCallsAMegabyte) << "to probe " << bytes.size() << " bytes";
        CountingFile file(bytes);
        const Picture picture = DecodePng(file, kNoMemoryBound);
        EXPECT_EQ(WrongPixels(expected, picture), 0);
        EXPECT_LE(file.calls, kMostCallsAMegabyte * megabytes) << "to decode " << bytes.size() << " bytes";
    }
}

// The probe walks at most a megabyte of chunks before the pixel data: where it stops short of it, a key
// colour may still come, and it counts the memory of the format a key gives. A 16-bit grey picture with
// a key decodes to four 16-bit channels, four times what it takes without one.
TEST(PngTransparency, AKeyAfterTheProbesWalkIsCountedBeforeItIsSeen)
{
    PngPicture png = MadePicture(Grey, 16, true, false, 37, 19);
    const PngParts parts = PngFileParts(png);
    const QByteArray chunks = Chunk("prVt", QByteArray(1000, 'p')).repeated(1100);
    const auto [first, second] = DecodedTwiceWithinItsProbe(parts.head + chunks + parts.key + parts.pixels + parts.end);
    EXPECT_EQ(first.format(), QImage::Format_RGBA64);
    EXPECT_EQ(WrongPixels(png, first), 0);
}

// The probe walks the chunk heads a piece at a time, on to the pixel data where it lies within its
// bound: a 16-bit grey picture after 140 KB of chunks is counted at the format its decode gives, four
// 16-bit channels where a key comes before its pixel data and one where none does, half the memory.
TEST(PngTransparency, TheProbeCountsAKeyOrNoneAfterChunksOfMorePiecesThanOne)
{
    const PngPicture keyed = MadePicture(Grey, 16, true, false, 37, 19);
    PngPicture plain = keyed;
    plain.transparency.clear();
    const QByteArray chunks = Chunk("prVt", QByteArray(1000, 'p')).repeated(140);
    for (const PngPicture &png : {plain, keyed}) {
        SCOPED_TRACE(png.transparency.empty() ? "no key" : "a key after the chunks");
        const PngParts parts = PngFileParts(png);
        const QByteArray file = parts.head + chunks + parts.key + parts.pixels + parts.end;
        const QImage::Format format = png.transparency.empty() ? QImage::Format_Grayscale16 : QImage::Format_RGBA64;
        EXPECT_EQ(ProbedAsFile(file).bytes, DecodeBytes(QSize(png.width, png.height), format));
        const auto [first, second] = DecodedTwiceWithinItsProbe(file);
        EXPECT_EQ(first.format(), format);
        EXPECT_EQ(WrongPixels(png, first), 0);
    }
}

// libpng refuses a picture wider or taller than the program's pictures may be before it takes memory
// for a row.
TEST(PngTransparency, APictureOfASideBeyondTheProgramsIsRefusedAsItsHeaderIsRead)
{
    for (const QSize size : {QSize(kMaxPictureSide + 1, 1), QSize(1, kMaxPictureSide + 1)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        const QByteArray file = PngFile(MadePicture(Grey, 8, false, false, size.width(), size.height()));
        QBuffer buffer;
        buffer.setData(file);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_TRUE(DecodePng(buffer, kNoMemoryBound).isNull());
    }
}
