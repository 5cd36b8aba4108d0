#include "support/PictureAsFile.h"
#include "support/PixelFixtures.h"
#include "support/TiffWriter.h"

#include "picture_files/PictureFileIO.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 80;
constexpr int kTileSide = 16;
constexpr int kRowsPerStrip = 16;

/// @brief How a fixture stores its pixels.
struct TiffLayout
{
    const char *what;
    int compression;
    int photometric;
    int samples;
    bool tiles = false;
    bool planar = false;
    int rowsPerStrip = kRowsPerStrip;
    bool unknownTag = false; ///< a copyright tag whose number no reader knows
};

/// A TIFF file of kWidth x kHeight written by libtiff's own writer in `layout`, of samples smooth enough
/// for JPEG to keep them close.
QByteArray TiffFile(const TiffLayout &layout)
{
    TiffWriterLayout written{.width = kWidth,
                             .height = kHeight,
                             .samples = layout.samples,
                             .photometric = layout.photometric,
                             .compression = layout.compression,
                             .separate = layout.planar,
                             .rowsPerStrip = layout.rowsPerStrip,
                             .smooth = true};
    if (layout.tiles)
        written.tileWidth = written.tileHeight = kTileSide;
    if (layout.photometric == PHOTOMETRIC_PALETTE) {
        for (int i = 0; i < 256; ++i)
            written.colourMap.push_back(uint16_t(i * 257));
        for (int i = 0; i < 256; ++i)
            written.colourMap.push_back(uint16_t((255 - i) * 257));
        for (int i = 0; i < 256; ++i)
            written.colourMap.push_back(uint16_t((i * 7 & 0xFF) * 257));
    }
    return TiffWriterFile(written, [&layout](TIFF *tiff) {
        if (layout.unknownTag)
            TIFFSetField(tiff, TIFFTAG_COPYRIGHT, "x");
    });
}

quint16 OffsetsTag(const TiffLayout &layout)
{
    return layout.tiles ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS;
}

quint16 ByteCountsTag(const TiffLayout &layout)
{
    return layout.tiles ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS;
}

/// The byte count of strip or tile `index` (-1 for the last) halved: the data lies in the file, but
/// ends early.
QByteArray CountHalved(const QByteArray &file, const TiffLayout &layout, int index)
{
    return WithTiffEntryValue(file, ByteCountsTag(layout), TiffEntryValue(file, ByteCountsTag(layout), index) / 2,
                              index);
}

/// The last strip or tile moved so that only its first half lies within the file.
QByteArray LastPastTheEnd(const QByteArray &file, const TiffLayout &layout)
{
    const quint32 count = TiffEntryValue(file, ByteCountsTag(layout), -1);
    return WithTiffEntryValue(file, OffsetsTag(layout), quint32(file.size() - count / 2), -1);
}

/// The colour map moved so that it begins 100 bytes before the file's end.
QByteArray ColourMapPastTheEnd(const QByteArray &file)
{
    QByteArray damaged = file;
    const qsizetype entry = TiffEntryOf(file, TIFFTAG_COLORMAP);
    EXPECT_GE(entry, 0);
    qToLittleEndian<quint32>(quint32(file.size() - 100), damaged.data() + entry + 8);
    return damaged;
}

/// Whether two decoded pictures show the same colours, whatever formats Qt's reader gave them in.
bool SameColours(const Picture &a, const Picture &b)
{
    return SamePixels(a.convertToFormat(QImage::Format_RGB32), b.convertToFormat(QImage::Format_RGB32));
}

// clang-format off
const TiffLayout kLayouts[] = {
    {"uncompressed strips",             COMPRESSION_NONE,          PHOTOMETRIC_RGB,     3},
    {"PackBits strips",                 COMPRESSION_PACKBITS,      PHOTOMETRIC_RGB,     3},
    {"LZW strips",                      COMPRESSION_LZW,           PHOTOMETRIC_RGB,     3},
    {"Deflate strips",                  COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_RGB,     3},
    {"JPEG strips",                     COMPRESSION_JPEG,          PHOTOMETRIC_RGB,     3},
    {"JPEG strips in YCbCr",            COMPRESSION_JPEG,          PHOTOMETRIC_YCBCR,   3},
    {"grey Deflate strips",             COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_MINISBLACK, 1},
    {"LZW tiles",                       COMPRESSION_LZW,           PHOTOMETRIC_RGB,     3, true},
    {"Deflate tiles",                   COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_RGB,     3, true},
    {"JPEG tiles",                      COMPRESSION_JPEG,          PHOTOMETRIC_RGB,     3, true},
    {"planar uncompressed strips",      COMPRESSION_NONE,          PHOTOMETRIC_RGB,     3, false, true},
    {"planar LZW strips",               COMPRESSION_LZW,           PHOTOMETRIC_RGB,     3, false, true},
    {"planar JPEG strips",              COMPRESSION_JPEG,          PHOTOMETRIC_RGB,     3, false, true},
    {"planar Deflate tiles",            COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_RGB,     3, true,  true},
    {"palette, uncompressed strips",    COMPRESSION_NONE,          PHOTOMETRIC_PALETTE, 1},
    {"palette, LZW strips",             COMPRESSION_LZW,           PHOTOMETRIC_PALETTE, 1},
    {"palette, Deflate tiles",          COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_PALETTE, 1, true},
};
// clang-format on

TEST(TiffMissingData, AFileWhoseDataEndsEarlyInsideItDoesNotDecodeNorShowsOtherPixels)
{
    for (const TiffLayout &layout : kLayouts) {
        SCOPED_TRACE(layout.what);
        const QByteArray whole = TiffFile(layout);
        const Picture picture = PictureOfFile(whole);
        ASSERT_EQ(picture.size(), QSize(kWidth, kHeight));
        struct Damage
        {
            const char *what;
            QByteArray file;
        };
        std::vector<Damage> damages = {
            {"the last byte count halved", CountHalved(whole, layout, -1)},
            {"the first byte count halved", CountHalved(whole, layout, 0)},
            {"the last strip or tile half past the end", LastPastTheEnd(whole, layout)},
        };
        if (layout.photometric == PHOTOMETRIC_PALETTE)
            damages.push_back({"the colour map past the end", ColourMapPastTheEnd(whole)});
        for (const Damage &damage : damages) {
            SCOPED_TRACE(damage.what);
            // libtiff takes whatever an uncompressed strip needs from the file, whatever its byte count
            // says: where that is all there, the picture is whole.
            const Picture decoded = PictureOfFile(damage.file);
            EXPECT_TRUE(decoded.isNull() || SameColours(decoded, picture));
        }
        // Compressed data cut short always lacks pixels; so does a picture without its colours.
        if (layout.compression != COMPRESSION_NONE) {
            EXPECT_TRUE(PictureOfFile(CountHalved(whole, layout, -1)).isNull());
        }
        if (layout.photometric == PHOTOMETRIC_PALETTE) {
            EXPECT_TRUE(PictureOfFile(ColourMapPastTheEnd(whole)).isNull());
        }
    }
}

TEST(TiffMissingData, ATagOfNoKnownKindDoesNotRefuseAWholeFile)
{
    const TiffLayout layout = {
        "a tag of no known kind", COMPRESSION_LZW, PHOTOMETRIC_RGB, 3, false, false, kRowsPerStrip, true};
    const QByteArray plain = TiffFile(layout);
    QByteArray file = plain;
    // The copyright tag is the directory's last, so a number above every other keeps it in order.
    const qsizetype entry = TiffEntryOf(file, TIFFTAG_COPYRIGHT);
    ASSERT_GE(entry, 0);
    qToLittleEndian<quint16>(65000, file.data() + entry);
    const Picture expected = PictureOfFile(plain);
    ASSERT_FALSE(expected.isNull());
    EXPECT_TRUE(SameColours(PictureOfFile(file), expected));
}

TEST(TiffMissingData, AStripOfNoBytesDoesNotDecodeEvenWhereLibtiffWouldReadOnFromItsOffset)
{
    const TiffLayout layout = {"one uncompressed strip", COMPRESSION_NONE, PHOTOMETRIC_RGB, 3, false, false, kHeight};
    EXPECT_TRUE(PictureOfFile(WithTiffEntryValue(TiffFile(layout), TIFFTAG_STRIPBYTECOUNTS, 0)).isNull());
}

TEST(TiffMissingData, MissingDataRefusesTheFileWhateverTheDecodeMayTake)
{
    // The decode of a file reads its header before its pixels, to check what it may take: libtiff says
    // that a colour map lies past the end as it reads the header, and a strip that ends early as it
    // reads the pixels. Either refuses the file, within the probe's count or without a bound.
    const TiffLayout &jpeg = kLayouts[4];
    ASSERT_EQ(jpeg.compression, COMPRESSION_JPEG);
    const TiffLayout &palette = kLayouts[std::size(kLayouts) - 3];
    ASSERT_EQ(palette.photometric, PHOTOMETRIC_PALETTE);
    const std::pair<const char *, QByteArray> cases[] = {
        {"a JPEG strip that ends early", CountHalved(TiffFile(jpeg), jpeg, -1)},
        {"a colour map past the end", ColourMapPastTheEnd(TiffFile(palette))},
    };
    for (const auto &[what, bytes] : cases) {
        SCOPED_TRACE(what);
        const FileOfBytes file(bytes);
        const QString &path = file.path();
        const PictureProbe probe = ProbePictureFile(path);
        EXPECT_EQ(DecodePictureFile(path, std::max<qint64>(probe.bytes, 1)).failure, OpenFailure::DoesNotDecode);
        EXPECT_EQ(DecodePictureFile(path, kNoMemoryBound).failure, OpenFailure::DoesNotDecode);
        EXPECT_TRUE(LoadPicture(path).isNull());
    }
}

TEST(TiffMissingData, AFileCutInsideItsHeaderOrFirstDirectoryIsRefusedByTheProbeAndTheDecode)
{
    // Every length of a header, and of the directory's count and entries: a number the file holds only
    // part of is read nowhere past the file's bytes, whichever end of it the file holds, as the sanitizer
    // build sees.
    for (const bool bigTiff : {false, true})
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(bigTiff ? "BigTIFF" : "classic TIFF");
            SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
            const QByteArray whole =
                TiffWriterFile({.width = 8, .height = 6, .bigTiff = bigTiff, .bigEndian = bigEndian});
            ASSERT_EQ(PictureOfFile(whole).size(), QSize(8, 6));
            const auto number = [&whole, bigEndian](qsizetype at, int size) {
                quint64 value = 0;
                for (int i = 0; i < size; ++i) {
                    const quint64 byte = uchar(whole.at(at + i));
                    value = bigEndian ? value << 8 | byte : value | byte << (8 * i);
                }
                return value;
            };
            const int countSize = bigTiff ? 8 : 2;
            const int entrySize = bigTiff ? 20 : 12;
            const auto directory = qsizetype(bigTiff ? number(8, 8) : number(4, 4));
            ASSERT_LE(directory + countSize, whole.size());
            const qsizetype entriesEnd = directory + countSize + qsizetype(number(directory, countSize)) * entrySize;
            ASSERT_LE(entriesEnd, whole.size());
            std::vector<qsizetype> lengths;
            for (qsizetype length = 0; length <= 20; ++length)
                lengths.push_back(length);
            for (qsizetype length = directory; length < entriesEnd; ++length)
                lengths.push_back(length);
            for (const qsizetype length : lengths) {
                SCOPED_TRACE(length);
                const FileOfBytes file(whole.left(length));
                EXPECT_EQ(ProbePictureFile(file.path()).failure, OpenFailure::DoesNotDecode);
                EXPECT_EQ(DecodePictureFile(file.path(), kNoMemoryBound).failure, OpenFailure::DoesNotDecode);
            }
        }
}

TEST(TiffMissingData, ReadsOnSeveralThreadsAtOnceAreEachToldTheirOwn)
{
    const TiffLayout &jpeg = kLayouts[4];
    const QByteArray whole = TiffFile(jpeg);
    const QByteArray halved = CountHalved(whole, jpeg, -1);
    const Picture expected = PictureOfFile(whole);
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                const bool cut = (i + t) % 2 == 1;
                const Picture decoded = PictureOfFile(cut ? halved : whole);
                if (cut ? !decoded.isNull() : !SameColours(decoded, expected))
                    ++wrong;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
