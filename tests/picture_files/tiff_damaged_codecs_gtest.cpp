#include "support/PerturbedMemory.h"
#include "support/Sanitizers.h"
#include "support/TiffWriter.h"

#include "picture_files/PictureFileIO.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <array>
#include <functional>
#include <vector>

namespace {

// Bytes that differ in every bit: a sample nobody wrote differs between the two decodes.
constexpr std::array<int, 2> kPerturbs = {0xA5, 0x5A};

/// The two decodes of `bytes`, each under one of kPerturbs, as the program decodes a file it opens.
std::pair<Picture, Picture> DecodedTwiceFromFile(const QByteArray &bytes)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("damaged.tif"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    return DecodedTwice(kPerturbs, [&path] { return DecodePictureFile(path, kNoMemoryBound).picture; });
}

/// Where the value of the first directory's entry for `tag` lies in the little-endian classic TIFF
/// `file`, or, for `index` >= 0, where the `index`th value of its array lies (-1: the last); and whether
/// it is 16 bits wide or 32.
std::pair<qsizetype, bool> ValueAt(const QByteArray &file, quint16 tag, int index = 0)
{
    const quint32 directory = qFromLittleEndian<quint32>(file.constData() + 4);
    const int entries = qFromLittleEndian<quint16>(file.constData() + directory);
    for (int i = 0; i < entries; ++i) {
        const qsizetype entry = directory + 2 + 12 * i;
        if (qFromLittleEndian<quint16>(file.constData() + entry) != tag)
            continue;
        const bool narrow = qFromLittleEndian<quint16>(file.constData() + entry + 2) == TIFF_SHORT;
        const quint32 count = qFromLittleEndian<quint32>(file.constData() + entry + 4);
        const quint32 size = narrow ? 2 : 4;
        const qsizetype values =
            count * size <= 4 ? entry + 8 : qsizetype(qFromLittleEndian<quint32>(file.constData() + entry + 8));
        return {values + qsizetype(index < 0 ? count - 1 : quint32(index)) * size, narrow};
    }
    ADD_FAILURE() << "no entry for tag " << tag;
    return {-1, false};
}

quint32 ValueOf(const QByteArray &file, quint16 tag, int index = 0)
{
    const auto [at, narrow] = ValueAt(file, tag, index);
    if (at < 0)
        return 0;
    return narrow ? qFromLittleEndian<quint16>(file.constData() + at)
                  : qFromLittleEndian<quint32>(file.constData() + at);
}

QByteArray WithValue(QByteArray file, quint16 tag, quint32 value, int index = 0)
{
    const auto [at, narrow] = ValueAt(file, tag, index);
    if (at < 0)
        return file;
    if (narrow)
        qToLittleEndian<quint16>(quint16(value), file.data() + at);
    else
        qToLittleEndian<quint32>(value, file.data() + at);
    return file;
}

/// @brief A compression, and the samples it stores.
struct Codec
{
    const char *what;
    int compression;
    int photometric = PHOTOMETRIC_RGB;
    int samples = 3;
    int bits = 8;
    std::function<void(TIFF *)> more = {};
};

/// `layout` written with one more row than it declares: its last strip holds a row it does not need.
QByteArray OneRowMore(TiffWriterLayout layout, const std::function<void(TIFF *)> &more)
{
    layout.height += 1;
    if (layout.rowsPerStrip >= layout.height - 1)
        layout.rowsPerStrip = layout.height;
    QByteArray file = WithValue(TiffWriterFile(layout, more), TIFFTAG_IMAGELENGTH, quint32(layout.height - 1));
    if (layout.rowsPerStrip == layout.height)
        file = WithValue(file, TIFFTAG_ROWSPERSTRIP, quint32(layout.height - 1));
    return file;
}

// clang-format off
const Codec kCodecs[] = {
    {"uncompressed",           COMPRESSION_NONE},
    {"LZW",                    COMPRESSION_LZW},
    {"LZW, differenced",       COMPRESSION_LZW, PHOTOMETRIC_RGB, 3, 8, [](TIFF *tiff) { TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL); }},
    {"Deflate",                COMPRESSION_ADOBE_DEFLATE},
    {"Deflate, old code",      COMPRESSION_DEFLATE},
    {"Deflate, stored blocks", COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_RGB, 3, 8, [](TIFF *tiff) { TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 0); }},
    {"Deflate, differenced",   COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_RGB, 3, 8, [](TIFF *tiff) { TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL); }},
    {"PackBits",               COMPRESSION_PACKBITS},
    {"JPEG",                   COMPRESSION_JPEG},
    {"ZSTD",                   COMPRESSION_ZSTD},
    {"LZMA",                   COMPRESSION_LZMA},
    {"PixarLog",               COMPRESSION_PIXARLOG},
    {"CCITT RLE",              COMPRESSION_CCITTRLE, PHOTOMETRIC_MINISWHITE, 1, 1},
    {"CCITT G3",               COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, 1, 1},
    {"CCITT G3, 2-D",          COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, 1, 1, [](TIFF *tiff) { TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING); }},
    {"CCITT G4",               COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1},
};
// clang-format on

TEST(TiffDamagedCodecs, EveryDamagedVariantOfEveryCompressionIsRefusedOrTheSameOnEveryDecode)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator does not perturb the memory it hands out";
    for (const Codec &codec : kCodecs) {
        SCOPED_TRACE(codec.what);
        for (const bool tiles : {false, true}) {
            SCOPED_TRACE(tiles ? "tiles" : "strips");
            // libtiff's writer fails to write PixarLog tiles.
            if (tiles && codec.compression == COMPRESSION_PIXARLOG)
                continue;
            TiffWriterLayout layout{.width = 48,
                                    .height = 40,
                                    .bits = codec.bits,
                                    .samples = codec.samples,
                                    .photometric = codec.photometric,
                                    .compression = codec.compression};
            if (tiles) {
                layout.tileWidth = 16;
                layout.tileHeight = 16;
            }
            const QByteArray whole = TiffWriterFile(layout, codec.more);
            const auto [first, second] = DecodedTwiceFromFile(whole);
            ASSERT_EQ(first.size(), QSize(48, 40));
            ASSERT_TRUE(first == second);
            const quint16 counts = tiles ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS;
            const quint32 width = ValueOf(whole, TIFFTAG_IMAGEWIDTH);
            struct Damage
            {
                const char *what;
                QByteArray file;
            };
            std::vector<Damage> damages = {
                {"the first byte count halved", WithValue(whole, counts, ValueOf(whole, counts, 0) / 2, 0)},
                {"the last byte count halved", WithValue(whole, counts, ValueOf(whole, counts, -1) / 2, -1)},
                {"ImageWidth one more", WithValue(whole, TIFFTAG_IMAGEWIDTH, width + 1)},
                {"ImageWidth one less", WithValue(whole, TIFFTAG_IMAGEWIDTH, width - 1)},
                {"ImageWidth twice", WithValue(whole, TIFFTAG_IMAGEWIDTH, width * 2)},
                {"ImageWidth half", WithValue(whole, TIFFTAG_IMAGEWIDTH, width / 2)},
                {"one row more in the data than the picture", OneRowMore(layout, codec.more)},
            };
            if (!tiles) {
                const quint32 rows = ValueOf(whole, TIFFTAG_ROWSPERSTRIP);
                damages.push_back({"RowsPerStrip one more", WithValue(whole, TIFFTAG_ROWSPERSTRIP, rows + 1)});
                damages.push_back({"RowsPerStrip one less", WithValue(whole, TIFFTAG_ROWSPERSTRIP, rows - 1)});
                damages.push_back({"RowsPerStrip twice", WithValue(whole, TIFFTAG_ROWSPERSTRIP, rows * 2)});
            }
            for (const Damage &damage : damages) {
                SCOPED_TRACE(damage.what);
                const auto [once, again] = DecodedTwiceFromFile(damage.file);
                EXPECT_TRUE(once.isNull() || once == again) << "a pixel shows memory nobody wrote";
            }
        }
    }
}

TEST(TiffDamagedCodecs, DataThatEndsEarlyOrHoldsMoreThanAStripIsRefused)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator does not perturb the memory it hands out";
    const auto stored = [](TIFF *tiff) { TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 0); };
    TiffWriterLayout g4{.width = 48,
                        .height = 40,
                        .bits = 1,
                        .samples = 1,
                        .photometric = PHOTOMETRIC_MINISWHITE,
                        .compression = COMPRESSION_CCITTFAX4};
    g4.rowsPerStrip = 40;
    const QByteArray fax = TiffWriterFile(g4);
    TiffWriterLayout deflate{.width = 48, .height = 40, .compression = COMPRESSION_ADOBE_DEFLATE};
    deflate.rowsPerStrip = 40;
    TiffWriterLayout narrower = deflate;
    narrower.width = 47;
    // clang-format off
    const std::pair<const char *, QByteArray> cases[] = {
        // CCITT decoders warn "Premature EOF" and report success.
        {"G4 data cut to half its rows",                  WithValue(fax, TIFFTAG_STRIPBYTECOUNTS, ValueOf(fax, TIFFTAG_STRIPBYTECOUNTS) / 2)},
        // libdeflate writes nothing of a stored block that passes the strip's end.
        {"Deflate in stored blocks, a row more",          OneRowMore(deflate, stored)},
        // ... and nothing of a match that does.
        {"Deflate, a row more",                           OneRowMore(deflate, {})},
        {"Deflate, ImageWidth one less",                  WithValue(TiffWriterFile(deflate), TIFFTAG_IMAGEWIDTH, 47)},
        {"Deflate in stored blocks, ImageWidth one less", WithValue(TiffWriterFile(deflate, stored), TIFFTAG_IMAGEWIDTH, 47)},
    };
    // clang-format on
    ASSERT_FALSE(DecodedTwiceFromFile(TiffWriterFile(narrower, stored)).first.isNull());
    for (const auto &[what, file] : cases) {
        SCOPED_TRACE(what);
        const auto [once, again] = DecodedTwiceFromFile(file);
        EXPECT_TRUE(once.isNull());
        EXPECT_TRUE(again.isNull());
    }
}

} // namespace
