#include "support/AddressSpace.h"
#include "support/PeakMemory.h"
#include "support/PngFixtures.h"
#include "support/Sanitizers.h"

#include "picture_files/PictureFileIO.h"
#include "picture_files/PngChunks.h"
#include "picture_files/PngDecode.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Qt's reader read every PNG file before the program read them through libpng itself: each layout
// Qt's reader read right comes in the same format, with the same pixels, colour table and description
// (the text before and after the pixels, the density, the offset, the colour space).
TEST(PngChunks, EveryLayoutQtsReaderReadRightComesAsItGaveIt)
{
    const auto chromaticities = [](std::array<double, 8> values) {
        QByteArray data;
        for (const double value : values) {
            QByteArray word(4, '\0');
            qToBigEndian(quint32(value * 100000), word.data());
            data += word;
        }
        return Chunk("cHRM", data);
    };
    QByteArray gamma(4, '\0');
    qToBigEndian(quint32(45455), gamma.data());
    QByteArray density(9, '\0');
    qToBigEndian(quint32(3780), density.data());
    qToBigEndian(quint32(2835), density.data() + 4);
    density[8] = 1;
    QByteArray offset(9, '\0');
    qToBigEndian(quint32(12), offset.data());
    qToBigEndian(quint32(-7), offset.data() + 4);
    const QByteArray profile = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    struct Description
    {
        const char *what;
        QByteArray beforePixels;
        QByteArray afterPixels;
    };
    // clang-format off
    const Description descriptions[] = {
        {"none",                           {}, {}},
        {"text of every kind, both sides", Chunk("tEXt", TextChunkData("tEXt", "Title", "before")) +
                                               Chunk("zTXt", TextChunkData("zTXt", "Comment", QByteArray(300, 'z'))),
                                           Chunk("iTXt", TextChunkData("iTXt", "Author", "\xc3\xa9t\xc3\xa9")) +
                                               Chunk("tEXt", TextChunkData("tEXt", "Note", "after"))},
        {"texts libpng reads its own way", Chunk("tEXt", "NoText") + Chunk("tEXt", QByteArray("Cut\0at\0zero", 12)) +
                                               Chunk("tEXt", TextChunkData("tEXt", "", "no keyword")) +
                                               Chunk("zTXt", TextChunkData("zTXt", "", "no keyword")) +
                                               Chunk("zTXt", TextChunkData("zTXt", QByteArray(80, 'k'), "long")) +
                                               Chunk("zTXt", TextChunkData("zTXt", QByteArray(79, 'k'), "longest")) +
                                               Chunk("zTXt", QByteArray("Method\0\1", 8) + qCompress("x").mid(4)) +
                                               Chunk("zTXt", TextChunkData("zTXt", "Cut", "abc").chopped(3)) +
                                               Chunk("zTXt", TextChunkData("zTXt", "Zero", QByteArray("a\0b", 3))),
                                           Chunk("iTXt", CompressedInternationalText("Packed", "\xc3\xa9t\xc3\xa9")) +
                                               Chunk("iTXt", QByteArray("Flag\0\2\0en\0\0text", 15)) +
                                               Chunk("iTXt", QByteArray("Short\0\0\0en", 11)) +
                                               Chunk("iTXt", QByteArray("Bare\0\0\0\0\0", 9))},
        {"texts of wrong checksums",       WithWrongChecksum(Chunk("tEXt", TextChunkData("tEXt", "Title", "a"))) +
                                               Chunk("tEXt", TextChunkData("tEXt", "Title", "b")),
                                           WithWrongChecksum(Chunk("zTXt", TextChunkData("zTXt", "Note", "c"))) +
                                               WithWrongChecksum(Chunk("iTXt", TextChunkData("iTXt", "Owner", "d")))},
        {"density and offset",             Chunk("pHYs", density) + Chunk("oFFs", offset), {}},
        {"a colour profile",               Chunk("iCCP", QByteArray("Adobe\0\0", 7) + qCompress(profile).mid(4)), {}},
        {"sRGB",                           Chunk("sRGB", QByteArray(1, '\0')), {}},
        {"gamma",                          Chunk("gAMA", gamma), {}},
        {"gamma and primaries",            Chunk("gAMA", gamma) +
                                               chromaticities({0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06}), {}},
        {"gamma, primaries Qt refuses",    Chunk("gAMA", gamma) +
                                               chromaticities({0.3127, 0, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06}), {}},
    };
    // clang-format on
    for (const Layout &layout : EveryLayout()) {
        // Qt's reader alone leaves a quarter of each row of a 16-bit RGB picture with a key as memory held it.
        if (layout.type == Rgb && layout.depth == 16 && layout.keyed)
            continue;
        for (const bool interlaced : {false, true}) {
            const PngParts parts =
                PngFileParts(MadePicture(layout.type, layout.depth, layout.keyed, interlaced, 37, 19));
            for (const Description &description : descriptions) {
                SCOPED_TRACE(testing::Message() << TypeName(layout.type) << ", " << layout.depth << " bits"
                                                << (layout.keyed ? ", tRNS" : "") << (interlaced ? ", interlaced" : "")
                                                << ", description: " << description.what);
                ExpectDecodedAsQtsReader(parts.head + description.beforePixels + parts.palette + parts.key +
                                         parts.pixels + description.afterPixels + parts.end);
            }
        }
    }
}

// Where libpng's decode needs what Qt's reader made of it: indices past a short palette show its first
// entry, a 1-bit grey key of either value is transparent, a deflate stream reaching further back than its
// header says inflates, and a compressed text is kept up to the size libpng's allocation bound holds.
TEST(PngChunks, EdgesOfWhatLibpngReadsComeAsQtsReaderGaveThem)
{
    for (const int depth : {1, 2, 4, 8}) {
        for (const int entries : {1, 2, 3, 5}) {
            if (entries > 1 << depth)
                continue;
            SCOPED_TRACE(testing::Message() << "palette of " << entries << " entries at " << depth << " bits");
            PngPicture png = MadePicture(Palette, depth, false, false, 37, 19);
            png.palette.resize(std::size_t(entries));
            ExpectDecodedAsQtsReader(PngFile(png));
        }
    }
    for (const int key : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "1-bit grey of key " << key);
        PngPicture png = MadePicture(Grey, 1, true, false, 37, 19);
        png.transparency = {key};
        ExpectDecodedAsQtsReader(PngFile(png));
    }
    {
        SCOPED_TRACE("a stream whose header declares a window of 256 bytes and that reaches 601 back");
        PngPicture png = MadePicture(Rgb, 8, false, false, 200, 19);
        // Every row the same: each after the first is one match a row back.
        for (int y = 1; y < png.height; ++y)
            std::copy_n(png.samples.begin(), 600, png.samples.begin() + y * 600);
        const PngParts parts = PngFileParts(png);
        QByteArray data = parts.pixels.mid(8, parts.pixels.size() - 12);
        data[0] = char(0x08);
        data[1] = char(31 - (0x08 * 256 % 31));
        ExpectDecodedAsQtsReader(parts.head + Chunk("IDAT", data) + parts.end);
    }
    // libpng holds a compressed text with the bytes before it and a zero after it in 8,000,000 bytes.
    const PngParts parts = PngFileParts(MadePicture(Rgb, 8, false, false, 37, 19));
    for (const int beyond : {0, 1}) {
        const QByteArray keyword = "Comment";
        const QByteArray zText = keyword + '\0' + '\0';
        const QByteArray iText = keyword + '\0' + '\1' + '\0' + "en" + '\0' + '\0';
        const auto compressed = [beyond](const QByteArray &before) {
            return before + qCompress(QByteArray(7'999'999 - before.size() + beyond, 't')).mid(4);
        };
        SCOPED_TRACE(testing::Message() << "compressed texts " << beyond << " past the bound");
        ExpectDecodedAsQtsReader(parts.head + Chunk("zTXt", compressed(zText)) + parts.pixels +
                                 Chunk("iTXt", compressed(iText)) + parts.end);
    }
    {
        SCOPED_TRACE("an international text of an unknown compression method");
        ExpectDecodedAsQtsReader(parts.head +
                                 Chunk("iTXt", CompressedInternationalText("Method", "one").replace(8, 1, "\1")) +
                                 parts.pixels + parts.end);
    }
}

// libpng drops a key colour the PNG format places wrongly (before a palette, a second one, one of the
// wrong length or for a picture with alpha) and passes over a suggested palette where it may: wherever
// the key and palette chunks stand, the picture shows the file's colours, opaque or with the key
// transparent, and the same pixels whatever the memory held.
TEST(PngChunks, KeysAndPalettesInAnyOrderShowTheFilesColoursUnderAnyFillingOfMemory)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator does not perturb the memory it hands out";
    struct Type
    {
        ColourType type;
        int depth;
    };
    const Type types[] = {{Grey, 8},    {Grey, 16},     {Grey, 2},       {Rgb, 8},  {Rgb, 16}, {Palette, 8},
                          {Palette, 4}, {GreyAlpha, 8}, {GreyAlpha, 16}, {Rgba, 8}, {Rgba, 16}};
    for (const Type &t : types) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << TypeName(t.type) << ", " << t.depth << " bits" << (interlaced ? ", interlaced" : ""));
            const bool canBeKeyed = t.type != GreyAlpha && t.type != Rgba;
            const PngPicture keyed = MadePicture(t.type, t.depth, canBeKeyed, interlaced, 37, 23);
            PngPicture opaque = keyed;
            opaque.transparency.clear();
            // Another key, and keys for the types with alpha, which the PNG format does not allow them.
            const int most = (1 << t.depth) - 1;
            const int colours = t.type == Rgb || t.type == Rgba ? 3 : 1;
            PngPicture otherKeyed = opaque;
            PngPicture alphaKeyed = opaque;
            for (int i = 0; i < (t.type == Palette ? 3 : colours); ++i) {
                otherKeyed.transparency.push_back(t.type == Palette ? 0x10 : (200 + i) * most / 255);
                alphaKeyed.transparency.push_back((60 + i) * most / 255);
            }
            const PngParts parts = PngFileParts(keyed);
            const QByteArray key = canBeKeyed ? parts.key : PngFileParts(alphaKeyed).key;
            const QByteArray otherKey = PngFileParts(otherKeyed).key;
            // Of the wrong length: for a palette, fewer alphas than the key, which is right, or more than
            // the palette has entries.
            PngPicture shortKeyed = keyed;
            if (t.type == Palette)
                shortKeyed.transparency.pop_back();
            const QByteArray shortKey =
                t.type == Palette ? PngFileParts(shortKeyed).key : Chunk("tRNS", key.mid(8, key.size() - 13));
            const QByteArray longKey = t.type == Palette ? Chunk("tRNS", QByteArray(most + 2, '\x20'))
                                                         : Chunk("tRNS", key.mid(8, key.size() - 12) + "xy");
            const QByteArray palette =
                t.type == Palette ? parts.palette : Chunk("PLTE", QByteArray("\x01\x02\x03\x04\x05\x06", 6));
            struct Order
            {
                const char *what;
                QByteArray chunks; ///< between the header and the pixel data
                bool twoPalettes;  ///< which libpng refuses, as the PNG format allows one
            };
            // clang-format off
            const Order orders[] = {
                {"palette, key",                 palette + key,                        false},
                {"key, palette",                 key + palette,                        false},
                {"key, palette, key",            key + palette + otherKey,             false},
                {"palette, key, other key",      palette + key + otherKey,             false},
                {"key, key, palette",            key + otherKey + palette,             false},
                {"palette, short key",           palette + shortKey,                   false},
                {"palette, long key",            palette + longKey,                    false},
                {"palette, short key, key",      palette + shortKey + key,             false},
                {"palette, key, palette",        palette + key + palette,              true},
                {"key, palette twice",           key + palette + palette,              true},
            };
            // clang-format on
            for (const Order &order : orders) {
                SCOPED_TRACE(order.what);
                const FileOfBytes written(parts.head + order.chunks + parts.pixels + parts.end);
                const PictureProbe probe = ProbePictureFile(written.path());
                if (probe.failure != OpenFailure::None) {
                    EXPECT_TRUE(order.twoPalettes);
                    continue;
                }
                const auto [first, second] = DecodedTwice(
                    kPerturbs, [&written, &probe] { return DecodePictureFile(written.path(), probe.bytes).picture; });
                if (order.twoPalettes && first.isNull() && second.isNull())
                    continue;
                ASSERT_EQ(first.size(), QSize(keyed.width, keyed.height));
                EXPECT_TRUE(first == second);
                // The picture as the file's colours give it, with one of its keys, or none.
                const bool keyHolds = canBeKeyed && (WrongPixels(keyed, first, false) == 0 ||
                                                     WrongPixels(otherKeyed, first, false) == 0 ||
                                                     (t.type == Palette && WrongPixels(shortKeyed, first, false) == 0));
                EXPECT_TRUE(keyHolds || WrongPixels(opaque, first, false) == 0)
                    << "neither keyed nor opaque: " << WrongPixels(opaque, first);
            }
        }
    }
}

namespace {

/// Where a chunk that claims more than the file holds stands among the pixel data, split in two chunks.
/// @brief One file of the table: a chunk of `type` at `place` whose head claims `length` bytes, with a
///        few bytes of data and the rest of the file behind it.
struct LongChunk
{
    const char *type;
    Place place;
    quint32 length;
};

/// The picture of `png`, whose pixel data is split in two chunks, with `chunk` in it.
QByteArray WithLongChunk(const PngPicture &png, const LongChunk &chunk)
{
    return WithChunkAt(PngFileParts(png),
                       ChunkHead(chunk.type, chunk.length) + TextChunkData(chunk.type, "Comment", "short"),
                       chunk.place);
}

/// Probes and decodes every file of `chunks`, and ends the process: 0 where each was refused, by the
/// probe or the decode, or opened with the pixels of `png` (only where every pixel came before the
/// chunk), each within 100 MB; 1 otherwise, saying which. The process is given 1 GB of address space,
/// so that a decode that takes what a chunk claims ends soon.
[[noreturn]] void ExitAfterOpeningEach(const PngPicture &png, const std::vector<LongChunk> &chunks)
{
    constexpr long kMostGrowthKb = 100 << 10;
    std::vector<QByteArray> files;
    for (const LongChunk &chunk : chunks)
        files.push_back(WithLongChunk(png, chunk));
    if (!kAddressSanitizer)
        LimitAddressSpaceTo(rlim_t(1) << 30);
    int status = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        DecodedPicture opened;
        const long grown = PeakMemoryGrowthKb([&] { opened = OpenedAsFile(files[i]); });
        const bool refused = opened.failure == OpenFailure::DoesNotDecode && opened.picture.isNull();
        const bool whole = opened.failure == OpenFailure::None && chunks[i].place == Place::AfterPixels &&
                           WrongPixels(png, opened.picture, false) == 0;
        if ((!refused && !whole) || grown > kMostGrowthKb) {
            std::fprintf(stderr, "%s at place %d claiming %u bytes: failure %d after %ld kB\n", chunks[i].type,
                         int(chunks[i].place), chunks[i].length, int(opened.failure), grown);
            status = 1;
        }
    }
    std::_Exit(status);
}

} // namespace

// A chunk whose length passes the end of the file, or the PNG format's bound of 2^31 - 1, is found
// before any memory is taken for it, wherever it stands: the file is refused, or opens with the pixels
// that came before it, within 100 MB.
TEST(PngChunks, AChunkClaimingMoreThanTheFileHoldsIsRefusedOrEndsThePicture)
{
    const PngPicture png = MadePicture(Rgb, 8, false, false, 37, 23);
    std::vector<LongChunk> chunks;
    for (const char *type : {"tEXt", "zTXt", "iTXt", "prIv", "IDAT"}) {
        for (const Place place : {Place::BeforePixels, Place::BetweenPixelChunks, Place::AfterPixels}) {
            // Past the end by a byte, by 300 MB and by 2 GB, and past the PNG format's bound.
            const quint32 pastEnd = quint32(WithLongChunk(png, {type, place, 0}).size());
            for (const quint32 length : {pastEnd, quint32(300) << 20, quint32(0x7FFFFFF0), quint32(0xFFFFFFF0)})
                chunks.push_back({type, place, length});
        }
    }
    EXPECT_EXIT(ExitAfterOpeningEach(png, chunks), testing::ExitedWithCode(0), "");
}

// What comes after the last pixel chunk is not needed to show the picture: a file that ends in a
// chunk's head there, or before its end chunk, opens as one whose last chunk claims more than the file
// holds; one that ends before its last pixel does not.
TEST(PngChunks, AFileEndingAfterItsPixelDataOpensAndOneEndingInsideItDoesNot)
{
    const PngPicture png = MadePicture(Rgb, 8, false, true, 37, 23);
    const PngParts parts = PngFileParts(png);
    const QByteArray whole = parts.head + parts.pixels + parts.end;
    const qsizetype pixelsEnd = parts.head.size() + parts.pixels.size();
    struct Case
    {
        const char *what;
        qsizetype size;
        bool opens;
    };
    // clang-format off
    const Case cases[] = {
        {"without its end chunk",                pixelsEnd,                    true},
        {"inside its end chunk's head",          pixelsEnd + 5,                true},
        {"without its end chunk's checksum",     pixelsEnd + 8,                true},
        {"a byte short of its end",              whole.size() - 1,             true},
        {"inside its pixel data's checksum",     pixelsEnd - 2,                false},
        {"inside its pixel data",                pixelsEnd - 20,               false},
        {"inside its pixel data's head",         parts.head.size() + 4,        false},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedPicture opened = OpenedAsFile(whole.first(c.size));
        if (c.opens) {
            ASSERT_EQ(opened.failure, OpenFailure::None);
            EXPECT_EQ(WrongPixels(png, opened.picture), 0);
        } else {
            EXPECT_EQ(opened.failure, OpenFailure::DoesNotDecode);
        }
    }
}

// The size probe refuses what the decode refuses in a file's head, before any memory is counted for its
// picture: a header of a wrong checksum or an interlace method the PNG format does not know, a second
// header, a first pixel data chunk that claims more than the file holds, a file that ends inside its
// header. The decode refuses each alike.
TEST(PngChunks, TheProbeRefusesWhatTheDecodeRefusesInTheFilesHead)
{
    const PngParts parts = PngFileParts(MadePicture(Rgb, 8, false, false, 37, 23));
    const QByteArray signature = parts.head.first(kPngSignatureBytes);
    const QByteArray header = parts.head.sliced(kPngSignatureBytes + kPngChunkHeadBytes, 13);
    QByteArray unknownInterlace = header;
    unknownInterlace[12] = 2;
    QByteArray longPixels = parts.pixels;
    qToBigEndian(quint32(1 << 20), longPixels.data());
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    // clang-format off
    const Case cases[] = {
        {"a wrong checksum in the header",            WithWrongChecksum(parts.head) + parts.pixels + parts.end},
        {"interlace method 2",                        signature + Chunk("IHDR", unknownInterlace) + parts.pixels +
                                                          parts.end},
        {"the header twice",                          parts.head + Chunk("IHDR", header) + parts.pixels + parts.end},
        {"pixel data claiming more than the file",    parts.head + longPixels + parts.end},
        {"an end after the signature",                signature},
        {"an end inside the header's data",           parts.head.first(kPngSignatureBytes + kPngChunkHeadBytes + 6)},
        {"an end inside the header's checksum",       parts.head.chopped(1)},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer buffer;
        buffer.setData(c.bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_FALSE(DeclaredPng(buffer).has_value());
        EXPECT_TRUE(DecodePng(buffer, kNoMemoryBound).isNull());
    }
}

// A compressed text takes memory for what it inflates to, which its chunk does not bound: a file of a
// few megabytes may hold hundreds of chunks that each inflate to nearly the most one may. What the texts
// of one file inflate to is bounded all told, before and after the pixels alike (its time is png_bench's).
TEST(PngChunks, CompressedTextsThatInflateFarBeyondTheFileTakeLittleMemory)
{
    const PngPicture png = MadePicture(Rgb, 8, false, false, 37, 23);
    const PngParts parts = PngFileParts(png);
    const QByteArray inflating = qCompress(QByteArray(7'900'000, 'A')).mid(4);
    QByteArray texts;
    for (int i = 0; i < 150; ++i) {
        const QByteArray keyword = "Comment" + QByteArray::number(i);
        texts += Chunk("zTXt", keyword + '\0' + '\0' + inflating) +
                 Chunk("iTXt", keyword + '\0' + '\1' + '\0' + '\0' + '\0' + inflating);
    }
    const QByteArray file = parts.head + texts + parts.pixels + texts + parts.end;
    const auto openEach = [&] {
        if (!kAddressSanitizer)
            LimitAddressSpaceTo(rlim_t(1) << 30);
        DecodedPicture opened;
        const long grown = PeakMemoryGrowthKb([&] { opened = OpenedAsFile(file); });
        const bool whole = opened.failure == OpenFailure::None && WrongPixels(png, opened.picture, false) == 0;
        // The first texts are kept, within the bound, and the last are not.
        const bool kept = opened.picture.text("Comment0") == QString(7'900'000, QChar('A')) &&
                          opened.picture.text("Comment149").isEmpty();
        if (!whole || !kept || grown > (100 << 10)) {
            std::fprintf(stderr, "failure %d, first text alone kept: %d, after %ld kB\n", int(opened.failure),
                         int(kept), grown);
            std::_Exit(1);
        }
        std::_Exit(0);
    };
    EXPECT_EXIT(openEach(), testing::ExitedWithCode(0), "");
}

// The reader hands libpng the file out of a buffer read a piece at a time, and looks at each chunk's
// head as it goes: a head, a key or the pixel data split between two pieces reads as a whole one, the
// pixel data split in chunks of one byte too.
TEST(PngChunks, ChunksAcrossTheEdgesOfTheReadersPiecesReadAsWhole)
{
    const PngPicture png = MadePicture(Rgb, 16, true, true, 37, 23);
    const PngParts parts = PngFileParts(png);
    const QByteArray data = parts.pixels.mid(8, parts.pixels.size() - 12);
    QByteArray byteChunks;
    for (const char byte : data)
        byteChunks += Chunk("IDAT", QByteArray(1, byte));
    for (const QByteArray &pixels : {parts.pixels, byteChunks}) {
        // A private chunk that ends each place from a few bytes before the first piece's edge to past
        // the next chunk's head.
        const qsizetype before = parts.head.size() + kPngChunkFrameBytes;
        for (qsizetype end = PngChunkStream::kPieceBytes - 24; end <= PngChunkStream::kPieceBytes + 4; ++end) {
            SCOPED_TRACE(testing::Message() << "a private chunk ending at " << end
                                            << (pixels == byteChunks ? ", pixel data in chunks of a byte" : ""));
            const QByteArray file =
                parts.head + Chunk("prIv", QByteArray(end - before, 'p')) + parts.key + pixels + parts.end;
            const DecodedPicture opened = OpenedAsFile(file);
            ASSERT_EQ(opened.failure, OpenFailure::None);
            ASSERT_EQ(WrongPixels(png, opened.picture), 0);
        }
    }
}
