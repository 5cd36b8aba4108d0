#include "support/PixelFixtures.h"
#include "support/TiffWriter.h"

#include "picture_files/PictureFileIO.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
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

/// A sample of the picture: smooth enough for JPEG to keep it close, varied enough that a grey or
/// shifted part shows.
uint8_t SampleAt(int x, int y, int sample)
{
    return uint8_t((x * 2 + y * 3 + sample * 85) & 0xFF);
}

/// A TIFF file of kWidth x kHeight written by libtiff's own writer in `layout`.
QByteArray TiffFile(const TiffLayout &layout)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fixture.tif"));
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    EXPECT_NE(tiff, nullptr);
    if (!tiff)
        return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    if (layout.compression == COMPRESSION_JPEG)
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 90);
    if (layout.photometric == PHOTOMETRIC_YCBCR)
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    if (layout.photometric == PHOTOMETRIC_PALETTE) {
        std::vector<uint16_t> red(256), green(256), blue(256);
        for (int i = 0; i < 256; ++i) {
            red[std::size_t(i)] = uint16_t(i * 257);
            green[std::size_t(i)] = uint16_t((255 - i) * 257);
            blue[std::size_t(i)] = uint16_t((i * 7 & 0xFF) * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    if (layout.unknownTag)
        TIFFSetField(tiff, TIFFTAG_COPYRIGHT, "x");
    const int planes = layout.planar ? layout.samples : 1;
    const int perPixel = layout.planar ? 1 : layout.samples;
    if (layout.tiles) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTileSide);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTileSide);
        std::vector<uint8_t> tile(std::size_t(kTileSide * kTileSide * perPixel));
        for (int plane = 0; plane < planes; ++plane) {
            for (int top = 0; top < kHeight; top += kTileSide) {
                for (int left = 0; left < kWidth; left += kTileSide) {
                    for (int y = 0; y < kTileSide; ++y)
                        for (int x = 0; x < kTileSide; ++x)
                            for (int s = 0; s < perPixel; ++s)
                                tile[std::size_t((y * kTileSide + x) * perPixel + s)] =
                                    SampleAt(left + x, top + y, plane + s);
                    EXPECT_GE(TIFFWriteTile(tiff, tile.data(), uint32_t(left), uint32_t(top), 0, uint16_t(plane)), 0);
                }
            }
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
        std::vector<uint8_t> row(std::size_t(kWidth * perPixel));
        for (int plane = 0; plane < planes; ++plane) {
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x)
                    for (int s = 0; s < perPixel; ++s)
                        row[std::size_t(x * perPixel + s)] = SampleAt(x, y, plane + s);
                EXPECT_EQ(TIFFWriteScanline(tiff, row.data(), uint32_t(y), uint16_t(plane)), 1);
            }
        }
    }
    TIFFClose(tiff);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

/// @brief A value of an entry of a classic little-endian TIFF file's first directory, as libtiff's
///        writer makes them: where it lies, and whether it is 16 bits wide or 32.
struct TiffValue
{
    qsizetype at = -1;
    bool wide = true;

    quint32 Get(const QByteArray &file) const
    {
        return wide ? qFromLittleEndian<quint32>(file.constData() + at)
                    : qFromLittleEndian<quint16>(file.constData() + at);
    }
    void Set(QByteArray &file, quint32 value) const
    {
        if (wide)
            qToLittleEndian<quint32>(value, file.data() + at);
        else
            qToLittleEndian<quint16>(quint16(value), file.data() + at);
    }
};

/// Where the first directory's entry for `tag` starts; -1 when it has none.
qsizetype TiffEntry(const QByteArray &file, quint16 tag)
{
    const quint32 directory = qFromLittleEndian<quint32>(file.constData() + 4);
    const int entries = qFromLittleEndian<quint16>(file.constData() + directory);
    for (int i = 0; i < entries; ++i) {
        const qsizetype entry = directory + 2 + 12 * i;
        if (qFromLittleEndian<quint16>(file.constData() + entry) == tag)
            return entry;
    }
    return -1;
}

/// The `index`th value of the entry for `tag` (an array of SHORT or LONG); `index` -1 for the last.
TiffValue TiffArrayValue(const QByteArray &file, quint16 tag, int index)
{
    const qsizetype entry = TiffEntry(file, tag);
    if (entry < 0)
        return {};
    const bool wide = qFromLittleEndian<quint16>(file.constData() + entry + 2) == TIFF_LONG;
    const quint32 count = qFromLittleEndian<quint32>(file.constData() + entry + 4);
    const quint32 size = wide ? 4 : 2;
    const qsizetype values = count * size <= 4 ? entry + 8 : qFromLittleEndian<quint32>(file.constData() + entry + 8);
    return {values + qsizetype(index < 0 ? count - 1 : quint32(index)) * size, wide};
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
    QByteArray damaged = file;
    const TiffValue count = TiffArrayValue(file, ByteCountsTag(layout), index);
    count.Set(damaged, count.Get(file) / 2);
    return damaged;
}

/// The last strip or tile moved so that only its first half lies within the file.
QByteArray LastPastTheEnd(const QByteArray &file, const TiffLayout &layout)
{
    QByteArray damaged = file;
    const quint32 count = TiffArrayValue(file, ByteCountsTag(layout), -1).Get(file);
    TiffArrayValue(file, OffsetsTag(layout), -1).Set(damaged, quint32(file.size() - count / 2));
    return damaged;
}

/// The colour map moved so that it begins 100 bytes before the file's end.
QByteArray ColourMapPastTheEnd(const QByteArray &file)
{
    QByteArray damaged = file;
    const qsizetype entry = TiffEntry(file, TIFFTAG_COLORMAP);
    EXPECT_GE(entry, 0);
    qToLittleEndian<quint32>(quint32(file.size() - 100), damaged.data() + entry + 8);
    return damaged;
}

/// The first page of the TIFF file `bytes`, opened as the program opens a file.
Picture Decoded(const QByteArray &bytes)
{
    return DecodedAsAFile(bytes).picture;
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
        const Picture picture = Decoded(whole);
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
            const Picture decoded = Decoded(damage.file);
            EXPECT_TRUE(decoded.isNull() || SameColours(decoded, picture));
        }
        // Compressed data cut short always lacks pixels; so does a picture without its colours.
        if (layout.compression != COMPRESSION_NONE) {
            EXPECT_TRUE(Decoded(CountHalved(whole, layout, -1)).isNull());
        }
        if (layout.photometric == PHOTOMETRIC_PALETTE) {
            EXPECT_TRUE(Decoded(ColourMapPastTheEnd(whole)).isNull());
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
    const qsizetype entry = TiffEntry(file, TIFFTAG_COPYRIGHT);
    ASSERT_GE(entry, 0);
    qToLittleEndian<quint16>(65000, file.data() + entry);
    const Picture expected = Decoded(plain);
    ASSERT_FALSE(expected.isNull());
    EXPECT_TRUE(SameColours(Decoded(file), expected));
}

TEST(TiffMissingData, AStripOfNoBytesDoesNotDecodeEvenWhereLibtiffWouldReadOnFromItsOffset)
{
    const TiffLayout layout = {"one uncompressed strip", COMPRESSION_NONE, PHOTOMETRIC_RGB, 3, false, false, kHeight};
    QByteArray file = TiffFile(layout);
    TiffArrayValue(file, TIFFTAG_STRIPBYTECOUNTS, 0).Set(file, 0);
    EXPECT_TRUE(Decoded(file).isNull());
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
    QTemporaryDir folder;
    for (const auto &[what, bytes] : cases) {
        SCOPED_TRACE(what);
        const QString path = folder.filePath(QStringLiteral("damaged.tif"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const PictureProbe probe = ProbePictureFile(path);
        EXPECT_EQ(DecodePictureFile(path, std::max<qint64>(probe.bytes, 1)).failure, OpenFailure::DoesNotDecode);
        EXPECT_EQ(DecodePictureFile(path, kNoMemoryBound).failure, OpenFailure::DoesNotDecode);
        EXPECT_TRUE(LoadPicture(path).isNull());
    }
}

TEST(TiffMissingData, ReadsOnSeveralThreadsAtOnceAreEachToldTheirOwn)
{
    const TiffLayout &jpeg = kLayouts[4];
    const QByteArray whole = TiffFile(jpeg);
    const QByteArray halved = CountHalved(whole, jpeg, -1);
    const Picture expected = Decoded(whole);
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                const bool cut = (i + t) % 2 == 1;
                const Picture decoded = Decoded(cut ? halved : whole);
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
