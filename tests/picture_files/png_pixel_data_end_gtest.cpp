#include "support/PngFixtures.h"
#include "support/Sanitizers.h"

#include "picture_files/PictureBudget.h"
#include "picture_files/PictureFileIO.h"
#include "picture_files/PngChunks.h"
#include "picture_files/PngDecode.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <zlib.h>

#include <malloc.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

/// How the pixel data's deflate stream goes on after the last row.
enum class After
{
    Ends,  ///< it ends there
    Zeros, ///< 64 MB of zeros, then it ends: a kilobyte a megabyte of file
    NoEnd, ///< the rest of the file: the stream is cut after the last row's bytes
    Noise, ///< a megabyte of noise, then it ends: as much file as data
};

/// The deflate stream of `png`'s pixel data, going on after its last row as `after` says.
QByteArray PixelData(const PngPicture &png, After after)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 9), Z_OK);
    QByteArray compressed;
    const auto deflated = [&](QByteArray input, int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(input.data());
        stream.avail_in = uInt(input.size());
        int result = Z_OK;
        do {
            char out[1 << 16];
            stream.next_out = reinterpret_cast<Bytef *>(out);
            stream.avail_out = sizeof out;
            result = deflate(&stream, flush);
            compressed.append(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0 && result == Z_OK);
    };
    // The last row's bytes and the zeros after them share the stream's blocks: no flush between them.
    deflated(FilteredRows(png), Z_NO_FLUSH);
    if (after == After::Zeros) {
        for (int megabyte = 0; megabyte < 64; ++megabyte)
            deflated(QByteArray(1 << 20, '\0'), Z_NO_FLUSH);
    }
    if (after == After::Noise) {
        QByteArray noise(1 << 20, Qt::Uninitialized);
        quint32 state = 2463534242u;
        for (char &byte : noise) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = char(state);
        }
        deflated(noise, Z_NO_FLUSH);
    }
    deflated({}, after == After::NoEnd ? Z_SYNC_FLUSH : Z_FINISH);
    deflateEnd(&stream);
    return compressed;
}

/// `data` in pixel data chunks of `size` bytes, or in one chunk where `size` is 0.
QByteArray PixelDataChunks(const QByteArray &data, qsizetype size)
{
    if (size == 0)
        return Chunk("IDAT", data);
    QByteArray chunks;
    for (qsizetype at = 0; at < data.size(); at += size)
        chunks += Chunk("IDAT", data.mid(at, size));
    return chunks;
}

const QByteArray kTextAfter = Chunk("tEXt", TextChunkData("tEXt", "Comment", "after the pixels"));

/// A time chunk: 14 December 2026, 10:00:00.
const QByteArray kTime = Chunk("tIME", QByteArray("\x07\xEA\x0C\x0E\x0A\x00\x00", 7));

/// A pixel data chunk of `bytes` zeros.
QByteArray ZerosChunk(quint32 bytes)
{
    QByteArray chunk = ChunkHead("IDAT", bytes);
    chunk.resize(kPngChunkFrameBytes + bytes, '\0');
    const auto checked = reinterpret_cast<const Bytef *>(chunk.constData() + 4);
    qToBigEndian(quint32(crc32_z(0, checked, 4 + std::size_t(bytes))), chunk.data() + kPngChunkHeadBytes + bytes);
    return chunk;
}

/// @brief Bytes read as a file, noting at each read how much more memory the allocator has handed out
///        than when the buffer was made: the most a decode reading them holds on the way.
class MemoryNotingBuffer : public QBuffer
{
public:
    explicit MemoryNotingBuffer(const QByteArray &bytes)
    {
        setData(bytes);
        open(QIODevice::ReadOnly);
        myStart = Held();
    }

    qint64 most = 0;

protected:
    qint64 readData(char *into, qint64 size) override
    {
        most = std::max(most, Held() - myStart);
        return QBuffer::readData(into, size);
    }

private:
    static qint64 Held()
    {
        const struct mallinfo2 info = mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    }

    qint64 myStart = 0;
};

/// @brief A decode, and the most memory it held on the way as MemoryNotingBuffer notes it.
struct NotedDecode
{
    Picture picture;
    qint64 mostMemory;
};

NotedDecode DecodedNotingMemory(const QByteArray &bytes)
{
    MemoryNotingBuffer buffer(bytes);
    Picture picture = DecodePng(buffer, kNoMemoryBound);
    return {std::move(picture), buffer.most};
}

} // namespace

// What the pixel data holds after the last row is not needed to show the picture, however much it
// inflates to, and is not inflated: the picture opens with its pixels and the text after them, whether
// the data goes on or stops there, in one chunk or in many, interlaced or not (the time of a file whose
// data inflates to gigabytes after its last row is png_bench's).
TEST(PngPixelDataEnd, APictureOpensWithItsPixelsAndTextsWhateverItsDataHoldsAfterTheLastRow)
{
    for (const bool interlaced : {false, true}) {
        for (const ColourType type : {Rgb, Palette, Grey}) {
            const PngPicture png = MadePicture(type, type == Grey ? 16 : 8, false, interlaced, 64, 48);
            const PngParts parts = PngFileParts(png);
            for (const After after : {After::Ends, After::Zeros, After::NoEnd}) {
                const QByteArray data = PixelData(png, after);
                for (const qsizetype chunkSize : {qsizetype(0), qsizetype(1000), qsizetype(7)}) {
                    SCOPED_TRACE(testing::Message()
                                 << TypeName(type) << (interlaced ? ", interlaced" : "") << ", after the rows "
                                 << int(after) << ", chunks of " << chunkSize);
                    const DecodedPicture opened = OpenedAsFile(
                        parts.head + parts.palette + PixelDataChunks(data, chunkSize) + kTextAfter + parts.end);
                    ASSERT_EQ(opened.failure, OpenFailure::None);
                    EXPECT_EQ(WrongPixels(png, opened.picture), 0);
                    EXPECT_EQ(opened.picture.text("Comment"), "after the pixels");
                }
            }
        }
    }
}

// libpng counts rows, and an interlaced picture's passes, its own way where a picture is too small for
// some passes: the last row is found all the same.
TEST(PngPixelDataEnd, TheLastRowOfASmallPictureIsFoundInEveryPass)
{
    for (const QSize size : {QSize(1, 1), QSize(1, 9), QSize(9, 1), QSize(2, 2), QSize(3, 5), QSize(8, 8)}) {
        for (const bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << size.width() << " x " << size.height() << (interlaced ? ", interlaced" : ""));
            const PngPicture png = MadePicture(Rgb, 8, false, interlaced, size.width(), size.height());
            const PngParts parts = PngFileParts(png);
            const DecodedPicture opened =
                OpenedAsFile(parts.head + Chunk("IDAT", PixelData(png, After::NoEnd)) + kTextAfter + parts.end);
            ASSERT_EQ(opened.failure, OpenFailure::None);
            EXPECT_EQ(WrongPixels(png, opened.picture), 0);
            EXPECT_EQ(opened.picture.text("Comment"), "after the pixels");
        }
    }
}

// The pixel data left uninflated is still checked against its checksums: a wrong one refuses the file,
// in the chunk that holds the last row or in one after it, as it does where libpng reads it all, and so
// does a wrong checksum in any other critical chunk. Pixel data after another chunk past the pixels is
// passed over, or refuses the file, as Qt's reader did.
TEST(PngPixelDataEnd, CriticalChunksAreCheckedAsQtsReaderCheckedThem)
{
    const PngPicture png = MadePicture(Rgb, 8, false, false, 64, 48);
    const PngParts parts = PngFileParts(png);
    const QByteArray rows = PixelData(png, After::Ends);
    // The rows' stream but for its checksum, then the checksum and what another stream holds after it.
    const QByteArray lastRow = Chunk("IDAT", rows.first(rows.size() - 4));
    const QByteArray surplus = Chunk("IDAT", rows.last(4) + qCompress(QByteArray(1 << 20, '\0')).mid(4));
    const QByteArray whole = Chunk("IDAT", rows);
    struct Case
    {
        const char *what;
        QByteArray pixels;
    };
    // clang-format off
    const Case cases[] = {
        {"surplus after the last row",                            lastRow + surplus + kTextAfter},
        {"a wrong checksum in the chunk of the last row",         WithWrongChecksum(lastRow) + surplus + kTextAfter},
        {"a wrong checksum in a chunk after it",                  lastRow + WithWrongChecksum(surplus) + kTextAfter},
        {"a wrong checksum in an empty chunk after it",           lastRow + surplus + WithWrongChecksum(Chunk("IDAT", {}))},
        {"pixel data after a text after the pixels",              whole + kTextAfter + surplus},
        {"pixel data of a wrong checksum after a text",           whole + kTextAfter + WithWrongChecksum(surplus)},
        {"pixel data after a time after the pixels",              whole + kTime + surplus + kTextAfter},
        {"pixel data that cannot be true after a text",           whole + kTextAfter + ChunkHead("IDAT", 1 << 30)},
        {"pixel data that cannot be true after the pixels",       lastRow + surplus + ChunkHead("IDAT", 1 << 30)},
        {"a wrong checksum in a chunk before the last row",       WithWrongChecksum(Chunk("IDAT", rows.first(10))) +
                                                                      Chunk("IDAT", rows.sliced(10))},
        {"a wrong checksum in the end chunk",                     whole + WithWrongChecksum(parts.end)},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ExpectOutcomeOfQtsReader(parts.head + c.pixels + parts.end);
    }
    const PngParts palette = PngFileParts(MadePicture(Palette, 8, false, false, 64, 48));
    ExpectOutcomeOfQtsReader(palette.head + WithWrongChecksum(palette.palette) + palette.pixels + palette.end);
    // The size probe refuses a wrong header first.
    QBuffer wrongHeader;
    wrongHeader.setData(WithWrongChecksum(parts.head) + whole + parts.end);
    ASSERT_TRUE(wrongHeader.open(QIODevice::ReadOnly));
    EXPECT_TRUE(DecodePng(wrongHeader, kNoMemoryBound).isNull());
}

// Pixel data after the picture's is passed over as what the picture's holds after its last row is,
// wherever it stands and at any size: after other chunks too, where libpng would copy it whole as a
// chunk it does not know, and refuse it past its bound of 8,000,000 bytes. The file opens as Qt's reader
// opens it, with its pixels and the texts around the stray chunk, within a megabyte of memory.
TEST(PngPixelDataEnd, StrayPixelDataAfterThePictureIsPassedOverAtAnySizeWithoutACopy)
{
    const PngPicture png = MadePicture(Rgb, 8, false, false, 64, 48);
    const PngParts parts = PngFileParts(png);
    const QByteArray title = Chunk("tEXt", TextChunkData("tEXt", "Title", "before"));
    struct Between
    {
        const char *what;
        QByteArray chunks;
        const char *title; ///< the text they give
    };
    const Between betweens[] = {{"right after the pixels", {}, ""},
                                {"after a time", kTime, ""},
                                {"after a text", title, "before"},
                                {"after a time and a text", kTime + title, "before"}};
    for (const quint32 bytes : {7'999'999u, 8'000'001u, 20'000'000u}) {
        const QByteArray stray = ZerosChunk(bytes);
        for (const Between &between : betweens) {
            SCOPED_TRACE(testing::Message() << bytes << " bytes " << between.what);
            QByteArray file = parts.head + parts.pixels + between.chunks;
            file.reserve(file.size() + stray.size() + kTextAfter.size() + parts.end.size());
            file.append(stray).append(kTextAfter).append(parts.end);
            ExpectDecodedAsQtsReader(file);
            const NotedDecode decoded = DecodedNotingMemory(file);
            EXPECT_EQ(WrongPixels(png, decoded.picture), 0);
            EXPECT_EQ(decoded.picture.text("Comment"), "after the pixels");
            EXPECT_EQ(decoded.picture.text("Title"), between.title);
            // The sanitizer's allocator tells nothing of what it has handed out.
            if (!kAddressSanitizer) {
                EXPECT_LT(decoded.mostMemory, 1 << 20);
            }
        }
    }
}

// libpng reads the pixel data a piece at a time and, once it has every row, inflates what is left of its
// piece before it reads on, where the reader stops it: what it reads after the last row is a piece of a
// kilobyte, never a copy of the data that goes on there. A picture whose data goes on for 1 MB after its
// last row, in the chunk of that row, takes the memory it takes where that data comes in chunks of a
// kilobyte, past which libpng cannot read.
TEST(PngPixelDataEnd, WhatLibpngReadsAfterTheLastRowIsAPieceNotACopy)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator does not tell what it has handed out";
    const PngPicture png = MadePicture(Rgb, 8, false, false, 64, 48);
    const PngParts parts = PngFileParts(png);
    const QByteArray data = PixelData(png, After::Noise);
    const QByteArray inOneChunk = parts.head + PixelDataChunks(data, 0) + kTextAfter + parts.end;
    const QByteArray inKilobytes = parts.head + PixelDataChunks(data, 1 << 10) + kTextAfter + parts.end;
    // What the first decode of any picture takes is had before.
    DecodedNotingMemory(inKilobytes);
    const NotedDecode inOne = DecodedNotingMemory(inOneChunk);
    const NotedDecode inPieces = DecodedNotingMemory(inKilobytes);
    EXPECT_EQ(WrongPixels(png, inOne.picture), 0);
    EXPECT_EQ(WrongPixels(png, inPieces.picture), 0);
    EXPECT_LT(inOne.mostMemory, inPieces.mostMemory + 1024);
}
