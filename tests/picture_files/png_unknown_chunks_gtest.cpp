#include "support/PngFixtures.h"

#include "picture_files/PictureBudget.h"
#include "picture_files/PictureFileIO.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

/// `count` chunks of text of `type`, each of its own keyword.
QByteArray TextChunks(const char *type, int count, int firstNumber = 0)
{
    QByteArray chunks;
    for (int i = firstNumber; i < firstNumber + count; ++i)
        chunks += Chunk(type, TextChunkData(type, "Key" + QByteArray::number(i), "text " + QByteArray::number(i)));
    return chunks;
}

} // namespace

// Only tEXt, zTXt and iTXt chunks are texts: a chunk of any other type whose bytes read as one gives no
// text, which a save would write into the new file. A critical chunk no reader here knows refuses the
// file, wherever it stands, as the PNG format says; an ancillary one is passed over.
TEST(PngUnknownChunks, OnlyTextChunksGiveTextsAndAnUnknownCriticalChunkRefusesTheFile)
{
    const PngParts parts = PngFileParts(MadePicture(Rgb, 8, false, false, 37, 23));
    // Private and public, ancillary and critical, and names a letter's case away from each text chunk's.
    const char *const types[] = {"prVt", "ABCD", "tEXT", "TEXt", "ztXt", "ZTXt", "iTXT", "ITXt"};
    for (const char *type : types) {
        for (const char *shape : {"tEXt", "zTXt", "iTXt"}) {
            const QByteArray chunk = Chunk(type, TextChunkData(shape, "Title", "Injected by a private chunk"));
            for (const Place place : {Place::BeforePixels, Place::BetweenPixelChunks, Place::AfterPixels}) {
                SCOPED_TRACE(testing::Message() << type << " shaped as " << shape << " at place " << int(place));
                const QByteArray file = WithChunkAt(parts, chunk, place);
                ExpectOutcomeOfQtsReader(file);
                const DecodedPicture opened = OpenedAsFile(file);
                EXPECT_TRUE(opened.picture.textKeys().isEmpty());
                // Any chunk among the pixel data cuts it short.
                const bool critical = (type[0] & 0x20) == 0;
                EXPECT_EQ(opened.failure, critical || place == Place::BetweenPixelChunks ? OpenFailure::DoesNotDecode
                                                                                         : OpenFailure::None);
                // The probe refuses what it meets before the pixel data, as the decode does.
                if (critical && place == Place::BeforePixels) {
                    EXPECT_EQ(ProbedAsFile(file).failure, OpenFailure::DoesNotDecode);
                }
            }
        }
    }
}

// libpng keeps at most 998 texts of a file, counting every text chunk as it meets it, one of a wrong
// checksum too, and the suggested palettes it reads itself: no other chunk uses up the count.
TEST(PngUnknownChunks, TheTextsKeptAreThoseQtsReaderKept)
{
    const PngParts parts = PngFileParts(MadePicture(Rgb, 8, false, false, 37, 23));
    const QByteArray empties = Chunk("prVt", {}).repeated(1000);
    QByteArray wrongChecksums;
    for (int i = 0; i < 5; ++i)
        wrongChecksums += WithWrongChecksum(Chunk("tEXt", TextChunkData("tEXt", "Bad" + QByteArray::number(i), "x")));
    // A suggested palette of one entry: its name, its depth, an entry of four 8-bit samples and a frequency.
    const QByteArray suggested = Chunk("sPLT", QByteArray("Most\0\x08", 6) + QByteArray(6, '\x40'));
    struct Case
    {
        const char *what;
        QByteArray before;
        QByteArray after;
    };
    // clang-format off
    const Case cases[] = {
        {"a text after 1,000 empty private chunks", empties,                                  TextChunks("tEXt", 1)},
        {"texts up to the count, and past it",      TextChunks("zTXt", 600),                  TextChunks("tEXt", 500, 600)},
        {"texts of wrong checksums counted",        wrongChecksums + TextChunks("iTXt", 994), TextChunks("tEXt", 3, 994)},
        {"suggested palettes counted",              suggested.repeated(10) + TextChunks("tEXt", 990),
                                                                                              TextChunks("tEXt", 3, 990)},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ExpectDecodedAsQtsReader(parts.head + c.before + parts.pixels + c.after + parts.end);
    }
    const Picture afterEmpties =
        OpenedAsFile(parts.head + empties + parts.pixels + TextChunks("tEXt", 1) + parts.end).picture;
    EXPECT_EQ(afterEmpties.text("Key0"), "text 0");
}

// The header is the first chunk: a file with any chunk before it is refused by the size probe and by
// the decode alike, a text chunk too.
TEST(PngUnknownChunks, AChunkBeforeTheHeaderRefusesTheFileInTheProbeAndTheDecode)
{
    const PngParts parts = PngFileParts(MadePicture(Rgb, 8, false, false, 37, 23));
    const QByteArray signature = parts.head.first(8);
    const QByteArray header = parts.head.sliced(8);
    for (const QByteArray &chunk : {Chunk("tEXt", TextChunkData("tEXt", "Title", "first")),
                                    Chunk("zTXt", TextChunkData("zTXt", "Title", "first")), Chunk("prVt", "x")}) {
        SCOPED_TRACE(chunk.mid(4, 4).constData());
        const FileOfBytes file(signature + chunk + header + parts.pixels + parts.end);
        EXPECT_EQ(ProbePictureFile(file.path()).failure, OpenFailure::DoesNotDecode);
        EXPECT_EQ(DecodePictureFile(file.path(), kNoMemoryBound).failure, OpenFailure::DoesNotDecode);
    }
}
