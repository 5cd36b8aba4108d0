#include "support/PerturbedMemory.h"
#include "support/PictureAsFile.h"
#include "support/Sanitizers.h"
#include "support/TiffWriter.h"

#include "picture_files/PictureFileIO.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <tiffio.h>
#include <zlib.h>

#include <array>
#include <functional>
#include <tuple>
#include <vector>

namespace {

// Bytes that differ in every bit: a sample nobody wrote differs between the two decodes.
constexpr std::array<int, 2> kPerturbs = {0xA5, 0x5A};

/// The two decodes of `bytes`, each under one of kPerturbs, as the program decodes a file it opens.
std::pair<Picture, Picture> DecodedTwiceFromFile(const QByteArray &bytes)
{
    const FileOfBytes file(bytes);
    return DecodedTwice(kPerturbs, [&file] { return DecodePictureFile(file.path(), kNoMemoryBound).picture; });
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
    QByteArray file = WithTiffEntryValue(TiffWriterFile(layout, more), TIFFTAG_IMAGELENGTH, quint32(layout.height - 1));
    if (layout.rowsPerStrip == layout.height)
        file = WithTiffEntryValue(file, TIFFTAG_ROWSPERSTRIP, quint32(layout.height - 1));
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
            const quint32 width = TiffEntryValue(whole, TIFFTAG_IMAGEWIDTH);
            struct Damage
            {
                const char *what;
                QByteArray file;
            };
            std::vector<Damage> damages = {
                {"the first byte count halved",
                 WithTiffEntryValue(whole, counts, TiffEntryValue(whole, counts, 0) / 2, 0)},
                {"the last byte count halved",
                 WithTiffEntryValue(whole, counts, TiffEntryValue(whole, counts, -1) / 2, -1)},
                {"ImageWidth one more", WithTiffEntryValue(whole, TIFFTAG_IMAGEWIDTH, width + 1)},
                {"ImageWidth one less", WithTiffEntryValue(whole, TIFFTAG_IMAGEWIDTH, width - 1)},
                {"ImageWidth twice", WithTiffEntryValue(whole, TIFFTAG_IMAGEWIDTH, width * 2)},
                {"ImageWidth half", WithTiffEntryValue(whole, TIFFTAG_IMAGEWIDTH, width / 2)},
                {"one row more in the data than the picture", OneRowMore(layout, codec.more)},
            };
            if (!tiles) {
                const quint32 rows = TiffEntryValue(whole, TIFFTAG_ROWSPERSTRIP);
                damages.push_back({"RowsPerStrip one more", WithTiffEntryValue(whole, TIFFTAG_ROWSPERSTRIP, rows + 1)});
                damages.push_back({"RowsPerStrip one less", WithTiffEntryValue(whole, TIFFTAG_ROWSPERSTRIP, rows - 1)});
                damages.push_back({"RowsPerStrip twice", WithTiffEntryValue(whole, TIFFTAG_ROWSPERSTRIP, rows * 2)});
            }
            for (const Damage &damage : damages) {
                SCOPED_TRACE(damage.what);
                const auto [once, again] = DecodedTwiceFromFile(damage.file);
                EXPECT_TRUE(once.isNull() || once == again) << "a pixel shows memory nobody wrote";
            }
        }
    }
}

TEST(TiffDamagedCodecs, DataThatEndsEarlyIsRefused)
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
    TiffWriterLayout wider = deflate;
    wider.width = 49;
    // clang-format off
    const std::pair<const char *, QByteArray> cases[] = {
        // CCITT decoders warn "Premature EOF" and report success.
        {"G4 data cut to half its rows",                   WithTiffEntryValue(fax, TIFFTAG_STRIPBYTECOUNTS, TiffEntryValue(fax, TIFFTAG_STRIPBYTECOUNTS) / 2)},
        {"Deflate, ImageWidth one more",                   WithTiffEntryValue(TiffWriterFile(deflate), TIFFTAG_IMAGEWIDTH, 49)},
        {"Deflate in stored blocks, ImageWidth one more",  WithTiffEntryValue(TiffWriterFile(deflate, stored), TIFFTAG_IMAGEWIDTH, 49)},
    };
    // clang-format on
    ASSERT_FALSE(DecodedTwiceFromFile(TiffWriterFile(wider, stored)).first.isNull());
    for (const auto &[what, file] : cases) {
        SCOPED_TRACE(what);
        const auto [once, again] = DecodedTwiceFromFile(file);
        EXPECT_TRUE(once.isNull());
        EXPECT_TRUE(again.isNull());
    }
}

/// `bytes` through zlib at its highest level.
QByteArray Deflated(const QByteArray &bytes)
{
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray deflated(qsizetype(size), Qt::Uninitialized);
    EXPECT_EQ(compress2(reinterpret_cast<Bytef *>(deflated.data()), &size,
                        reinterpret_cast<const Bytef *>(bytes.constData()), uLong(bytes.size()), 9),
              Z_OK);
    deflated.truncate(qsizetype(size));
    return deflated;
}

TEST(TiffDamagedCodecs, DeflateDataThatHoldsMoreThanAStripOpensWithTheStripsBytes)
{
    const auto stored = [](TIFF *tiff) { TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 0); };
    const auto differenced = [](TIFF *tiff) { TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL); };
    TiffWriterLayout deflate{.width = 48, .height = 40, .compression = COMPRESSION_ADOBE_DEFLATE};
    deflate.rowsPerStrip = 40;
    TiffWriterLayout wide = deflate;
    wide.bits = 16;
    TiffWriterLayout uncompressed = deflate;
    uncompressed.compression = COMPRESSION_NONE;
    TiffWriterLayout strips = deflate;
    strips.rowsPerStrip = 16;
    TiffWriterLayout padded = strips;
    padded.height = 48;

    // One row repeated 41 times: past the first, zlib writes it as matches of 258 bytes, one of which
    // starts 198 bytes before the end of the strip's 40 rows.
    const qsizetype rowBytes = 48 * 3;
    QByteArray row(rowBytes, Qt::Uninitialized);
    for (qsizetype at = 0; at < rowBytes; ++at)
        row[at] = char(TiffSampleAt(int(at / 3), 0, int(at % 3), 8));
    const QByteArray rows = row.repeated(41);
    const QByteArray crossing = Deflated(rows);
    const qsizetype wanted = rowBytes * 40;
    // libdeflate writes nothing of that match: the strip's last byte stays as memory held it.
    libdeflate_decompressor *decompressor = libdeflate_alloc_decompressor();
    ASSERT_NE(decompressor, nullptr);
    for (const int held : kPerturbs) {
        QByteArray out(wanted, char(held));
        EXPECT_EQ(libdeflate_zlib_decompress(decompressor, crossing.constData(), std::size_t(crossing.size()),
                                             out.data(), std::size_t(wanted), nullptr),
                  LIBDEFLATE_INSUFFICIENT_SPACE);
        EXPECT_EQ(uchar(out.back()), uchar(held));
    }
    libdeflate_free_decompressor(decompressor);

    // Each file, and one whose strips hold just their rows: the pixels that one gives.
    // clang-format off
    const std::pair<const char *, std::pair<QByteArray, QByteArray>> cases[] = {
        // libdeflate stops before the match or the stored block that passes the strip's end.
        {"Deflate, a row more",                                {OneRowMore(deflate, {}), TiffWriterFile(deflate)}},
        {"Deflate in stored blocks, a row more",               {OneRowMore(deflate, stored), TiffWriterFile(deflate)}},
        {"Deflate, differenced, a row more",                   {OneRowMore(deflate, differenced), TiffWriterFile(deflate)}},
        {"Deflate, 16-bit, differenced, a row more",           {OneRowMore(wide, differenced), TiffWriterFile(wide)}},
        {"Deflate, the last strip of all RowsPerStrip's rows", {WithTiffEntryValue(TiffWriterFile(padded), TIFFTAG_IMAGELENGTH, 40),
                                                                TiffWriterFile(strips)}},
        {"Deflate, the last match past the strip's end",       {OneRawStripFile(48, 40, 3, COMPRESSION_ADOBE_DEFLATE, crossing),
                                                                OneRawStripFile(48, 40, 3, COMPRESSION_NONE, rows.first(wanted))}},
        // Every row is read from where the data holds it, as from uncompressed data.
        {"Deflate, ImageWidth one less",                       {WithTiffEntryValue(TiffWriterFile(deflate), TIFFTAG_IMAGEWIDTH, 47),
                                                                WithTiffEntryValue(TiffWriterFile(uncompressed), TIFFTAG_IMAGEWIDTH, 47)}},
        {"Deflate in stored blocks, ImageWidth one less",      {WithTiffEntryValue(TiffWriterFile(deflate, stored), TIFFTAG_IMAGEWIDTH, 47),
                                                                WithTiffEntryValue(TiffWriterFile(uncompressed), TIFFTAG_IMAGEWIDTH, 47)}},
    };
    // clang-format on
    for (const auto &[what, files] : cases) {
        SCOPED_TRACE(what);
        const Picture whole = DecodedTwiceFromFile(files.second).first;
        ASSERT_FALSE(whole.isNull());
        const auto [once, again] = DecodedTwiceFromFile(files.first);
        EXPECT_TRUE(once == whole);
        EXPECT_TRUE(again == whole);
    }
}

/// Sets Predictor to `kind` on the file being written.
std::function<void(TIFF *)> Predicted(int kind)
{
    return [kind](TIFF *tiff) { TIFFSetField(tiff, TIFFTAG_PREDICTOR, kind); };
}

/// @brief A layout to write and the tags to set on it.
struct WrittenLayout
{
    const char *what;
    TiffWriterLayout layout;
    std::function<void(TIFF *)> more = {};
};

/// 32-bit floating-point grey of 48 x 40 in Deflate strips.
const TiffWriterLayout kDeflateFloat{.width = 48,
                                     .height = 40,
                                     .bits = 32,
                                     .samples = 1,
                                     .photometric = PHOTOMETRIC_MINISBLACK,
                                     .compression = COMPRESSION_ADOBE_DEFLATE,
                                     .sampleFormat = SAMPLEFORMAT_IEEEFP};

/// YCbCr of 48 x 40 in Deflate strips whose Cb and Cr are sampled once a block of `across` x `down`.
TiffWriterLayout DeflateYCbCr(int across, int down)
{
    return {.width = 48,
            .height = 40,
            .photometric = PHOTOMETRIC_YCBCR,
            .compression = COMPRESSION_ADOBE_DEFLATE,
            .chromaSubsampling = across,
            .chromaDown = down};
}

// libtiff differences blocks of YCbCr samples in rows of its own reckoning, a row of blocks shared out
// among the rows of pixels the block is high, not the row of blocks the reader puts: its decode stays
// libtiff's.
TEST(TiffDamagedCodecs, DeflateYCbCrBlocksDifferencedOpenAsTheirUncompressedTwin)
{
    for (const auto &[across, down] :
         {std::pair(2, 2), std::pair(4, 2), std::pair(1, 2), std::pair(4, 4), std::pair(2, 1), std::pair(4, 1)}) {
        SCOPED_TRACE(testing::Message() << across << " x " << down);
        TiffWriterLayout uncompressed = DeflateYCbCr(across, down);
        uncompressed.compression = COMPRESSION_NONE;
        const Picture twin = DecodedTwiceFromFile(TiffWriterFile(uncompressed)).first;
        ASSERT_FALSE(twin.isNull());
        const auto [once, again] =
            DecodedTwiceFromFile(TiffWriterFile(DeflateYCbCr(across, down), Predicted(PREDICTOR_HORIZONTAL)));
        EXPECT_TRUE(once == twin);
        EXPECT_TRUE(again == twin);
    }
}

// libtiff's writer reverses the bits of each compressed byte where FillOrder is 2, and its reader
// reverses them back before it inflates them: the data libtiff decodes itself (a floating-point
// predictor, differenced YCbCr blocks, data past the strip's end) reaches it as the file holds it.
TEST(TiffDamagedCodecs, DeflateStripsOfBitsInReverseOrderOpen)
{
    const auto reversed = [](const std::function<void(TIFF *)> &more) {
        return [more](TIFF *tiff) {
            TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
            if (more)
                more(tiff);
        };
    };
    const TiffWriterLayout deflate{.width = 48, .height = 40, .compression = COMPRESSION_ADOBE_DEFLATE};
    TiffWriterLayout oneStrip = deflate;
    oneStrip.rowsPerStrip = 40;
    // clang-format off
    const WrittenLayout cases[] = {
        {"plain",                               deflate},
        {"differenced",                         deflate,             Predicted(PREDICTOR_HORIZONTAL)},
        {"floating point, differenced",         kDeflateFloat,       Predicted(PREDICTOR_HORIZONTAL)},
        {"floating point, floating predictor",  kDeflateFloat,       Predicted(PREDICTOR_FLOATINGPOINT)},
        {"YCbCr 2 x 2 blocks, differenced",     DeflateYCbCr(2, 2),  Predicted(PREDICTOR_HORIZONTAL)},
    };
    // clang-format on
    for (const WrittenLayout &c : cases) {
        SCOPED_TRACE(c.what);
        const Picture whole = DecodedTwiceFromFile(TiffWriterFile(c.layout, c.more)).first;
        ASSERT_FALSE(whole.isNull());
        const auto [once, again] = DecodedTwiceFromFile(TiffWriterFile(c.layout, reversed(c.more)));
        EXPECT_TRUE(once == whole);
        EXPECT_TRUE(again == whole);
    }
    // Data that holds a row more than the strip: libtiff inflates it again, through zlib.
    const Picture whole = DecodedTwiceFromFile(TiffWriterFile(oneStrip)).first;
    ASSERT_FALSE(whole.isNull());
    const auto [once, again] = DecodedTwiceFromFile(OneRowMore(oneStrip, reversed({})));
    EXPECT_TRUE(once == whole);
    EXPECT_TRUE(again == whole);
}

// Each byte order against the picture uncompressed: the swap that the own decode does after inflating
// is checked against libtiff's of uncompressed samples, not against itself.
TEST(TiffDamagedCodecs, DeflateSamplesOfEitherByteOrderOpenAsTheirUncompressedTwin)
{
    const TiffWriterLayout rgb16{.width = 48, .height = 40, .bits = 16, .compression = COMPRESSION_ADOBE_DEFLATE};
    TiffWriterLayout tiles16 = rgb16;
    tiles16.tileWidth = 16;
    tiles16.tileHeight = 16;
    // clang-format off
    const WrittenLayout cases[] = {
        {"16-bit RGB",                                      rgb16},
        {"16-bit RGB, differenced",                         rgb16,         Predicted(PREDICTOR_HORIZONTAL)},
        {"16-bit RGB tiles, differenced",                   tiles16,       Predicted(PREDICTOR_HORIZONTAL)},
        {"32-bit floating point",                           kDeflateFloat},
        {"32-bit floating point, differenced",              kDeflateFloat, Predicted(PREDICTOR_HORIZONTAL)},
    };
    // clang-format on
    for (const WrittenLayout &c : cases) {
        SCOPED_TRACE(c.what);
        TiffWriterLayout uncompressed = c.layout;
        uncompressed.compression = COMPRESSION_NONE;
        const Picture twin = DecodedTwiceFromFile(TiffWriterFile(uncompressed)).first;
        ASSERT_FALSE(twin.isNull());
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
            TiffWriterLayout ordered = c.layout;
            ordered.bigEndian = bigEndian;
            EXPECT_TRUE(DecodedTwiceFromFile(TiffWriterFile(ordered, c.more)).first == twin);
        }
    }
}

} // namespace
