#include "picture_files/PictureFileIO.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

/// Written by tools/make_other_encoder_files.py with ImageMagick, Pillow, libtiff's tools, cjpeg and
/// gifsicle; each file has beside it <name>.ref.png, its pixels as Pillow or ImageMagick decodes them,
/// made 8-bit RGB(A) by the rules the script states (16 bits, float, CMYK, associated alpha).
const QString kFolder = QStringLiteral(QUENDREL_OTHER_ENCODERS);

/// @brief A valid file from another encoder, and how far our pixels may be from its reference.
struct OtherEncoderFile
{
    const char *name;
    /// 0 for lossless data; 1 where 16-bit samples are reduced to 8 bits or associated alpha is taken
    /// out of the colours, which decoders round differently, and for float samples lying halfway
    /// between two 8-bit values, which Qt's conversion rounds in single precision; 3 for JPEG data, in
    /// JPEG and TIFF files, whose decoders may round their transforms differently.
    int tolerance;
};

// clang-format off
const OtherEncoderFile Files[] = {
    {"bmp_1bit.bmp", 0},
    {"bmp_4bit.bmp", 0},
    {"bmp_8bit.bmp", 0},
    {"bmp_8bit_rle.bmp", 0},
    {"bmp_rle8_deltas.bmp", 0},
    {"bmp_rle4_deltas.bmp", 0},
    {"bmp_16bit_rgb565.bmp", 0},
    {"bmp_16bit_rgb555.bmp", 0},
    {"bmp_24bit.bmp", 0},
    {"bmp_24bit_top_down.bmp", 0},
    {"bmp_32bit_v5_alpha.bmp", 0},
    {"bmp_32bit_v4_grey_alpha.bmp", 0},
    {"bmp_24bit_v5.bmp", 0},
    {"bmp_8bit_grey.bmp", 0},
    {"gif_magick.gif", 0},
    {"gif_interlaced.gif", 0},
    {"gif_interlaced_3_rows.gif", 0},
    {"gif_interlaced_4_rows.gif", 0},
    {"gif_interlaced_9_rows.gif", 0},
    {"gif_full_code_table.gif", 0},
    {"gif_full_code_table_pillow.gif", 0},
    {"gif_full_code_table_gifsicle.gif", 0},
    {"gif_transparent.gif", 0},
    {"gif_offset_frame.gif", 0},
    {"gif_local_colour_table.gif", 0},
    {"png_grey1.png", 0},
    {"png_grey2.png", 0},
    {"png_grey4.png", 0},
    {"png_grey8.png", 0},
    {"png_grey16.png", 1},
    {"png_grey_alpha8.png", 0},
    {"png_grey_alpha16.png", 1},
    {"png_rgb8.png", 0},
    {"png_rgb16.png", 1},
    {"png_rgba8.png", 0},
    {"png_rgba16.png", 1},
    {"png_palette1.png", 0},
    {"png_palette2.png", 0},
    {"png_palette4.png", 0},
    {"png_palette8.png", 0},
    {"png_palette_trns.png", 0},
    {"png_grey8_trns.png", 0},
    {"png_interlaced_grey8.png", 0},
    {"png_interlaced_rgb8.png", 0},
    {"png_interlaced_palette4.png", 0},
    {"png_interlaced_rgba16.png", 1},
    {"jpeg_444.jpg", 3},
    {"jpeg_420.jpg", 3},
    {"jpeg_420_odd_size.jpg", 3},
    {"jpeg_422.jpg", 3},
    {"jpeg_440.jpg", 3},
    {"jpeg_progressive.jpg", 3},
    {"jpeg_arithmetic.jpg", 3},
    {"jpeg_arithmetic_progressive.jpg", 3},
    {"jpeg_restart_rows.jpg", 3},
    {"jpeg_restart_blocks.jpg", 3},
    {"jpeg_grey.jpg", 3},
    {"jpeg_pillow_optimized.jpg", 3},
    {"jpeg_cmyk.jpg", 3},
    {"tiff_rgb8_none.tif", 0},
    {"tiff_rgb8_lzw_strips.tif", 0},
    {"tiff_rgb8_deflate.tif", 0},
    {"tiff_rgb8_packbits.tif", 0},
    {"tiff_rgb8_jpeg_rgb.tif", 3},
    {"tiff_ycbcr_jpeg.tif", 3},
    {"tiff_ycbcr_jpeg_tiles.tif", 3},
    {"tiff_tiles_16.tif", 0},
    {"tiff_tiles_partial_lzw.tif", 0},
    {"tiff_tile_larger_than_picture.tif", 0},
    {"tiff_tile_larger_deflate.tif", 0},
    {"tiff_big_endian.tif", 0},
    {"tiff_rgb8_separate_tiffcp.tif", 0},
    {"tiff_rgb8_separate.tif", 0},
    {"tiff_rgb16_separate.tif", 1},
    {"tiff_rgb16.tif", 1},
    {"tiff_grey1.tif", 0},
    {"tiff_grey1_g4.tif", 0},
    {"tiff_grey2.tif", 0},
    {"tiff_grey4.tif", 0},
    {"tiff_grey8.tif", 0},
    {"tiff_grey8_min_is_white.tif", 0},
    {"tiff_grey1_min_is_white.tif", 0},
    {"tiff_grey16.tif", 1},
    {"tiff_grey16_tiles.tif", 1},
    {"tiff_palette8.tif", 0},
    {"tiff_palette4.tif", 0},
    {"tiff_rgba8_unassociated.tif", 0},
    {"tiff_rgba8_associated.tif", 1},
    {"tiff_rgba8_associated_tiles.tif", 1},
    {"tiff_rgba16_unassociated.tif", 1},
    {"tiff_cmyk8.tif", 0},
    {"tiff_cmyk8_magick.tif", 0},
    {"tiff_cmyk16.tif", 1},
    {"tiff_float32_grey.tif", 1},
    {"tiff_float32_rgb.tif", 0},
    {"tiff_float16_rgb.tif", 0},
    {"tiff_float16_grey.tif", 0},
    {"tiff_bigtiff.tif", 0},
    {"tiff_magick_tiles.tif", 0},
    {"tiff_two_pages.tif", 0},
};
// clang-format on

QString PathOf(const char *name)
{
    return kFolder + QLatin1Char('/') + QLatin1String(name);
}

QString ReferenceOf(const char *name)
{
    QString path = PathOf(name);
    path.truncate(path.lastIndexOf(QLatin1Char('.')));
    return path + QStringLiteral(".ref.png");
}

/// Whether `head` begins with the signature of BMP, JPEG, GIF, PNG or TIFF (BigTIFF included).
bool HasNamedSignature(const QByteArray &head)
{
    static const char *const signatures[] = {"BM",  "\xFF\xD8", "GIF87a", "GIF89a", "\x89PNG\r\n\x1A\n",
                                             "II*", "MM\0*",    "II+",    "MM\0+"};
    return std::any_of(std::begin(signatures), std::end(signatures), [&head](const char *signature) {
        // "MM\0*" and "MM\0+" hold a zero byte, "II*\0" and "II+\0" end in one.
        const QByteArray wanted = QByteArray(signature, signature[0] == 'M' ? 4 : int(qstrlen(signature)));
        return head.startsWith(wanted) && (signature[0] != 'I' || (head.size() > 3 && head[3] == '\0'));
    });
}

/// @brief Where a decoded picture is farthest from its reference.
struct Difference
{
    int most = 0;
    int x = -1;
    int y = -1;
};

/// Compares as straight (unassociated) ARGB. A pixel whose reference alpha is 0 has no colour, so only
/// its alpha counts.
Difference DifferenceFrom(const QImage &decoded, const QImage &reference)
{
    const QImage ours = decoded.convertToFormat(QImage::Format_ARGB32);
    const QImage theirs = reference.convertToFormat(QImage::Format_ARGB32);
    Difference difference;
    for (int y = 0; y < ours.height(); ++y) {
        const auto *our = reinterpret_cast<const QRgb *>(ours.constScanLine(y));
        const auto *their = reinterpret_cast<const QRgb *>(theirs.constScanLine(y));
        for (int x = 0; x < ours.width(); ++x) {
            int most = std::abs(qAlpha(our[x]) - qAlpha(their[x]));
            if (qAlpha(their[x]) != 0)
                most =
                    std::max({most, std::abs(qRed(our[x]) - qRed(their[x])),
                              std::abs(qGreen(our[x]) - qGreen(their[x])), std::abs(qBlue(our[x]) - qBlue(their[x]))});
            if (most > difference.most)
                difference = {most, x, y};
        }
    }
    return difference;
}

} // namespace

TEST(OtherEncoders, EachFileOpensWithinTheBudgetAsItsReferenceShowsIt)
{
    for (const OtherEncoderFile &file : Files) {
        SCOPED_TRACE(file.name);
        const QImage reference(ReferenceOf(file.name));
        ASSERT_FALSE(reference.isNull());
        const DecodedPicture decoded = LoadPictureWithinBudget(PathOf(file.name));
        EXPECT_EQ(decoded.failure, OpenFailure::None);
        if (decoded.picture.isNull())
            continue;
        EXPECT_EQ(decoded.picture.size(), reference.size());
        if (decoded.picture.size() != reference.size())
            continue;
        // The picture has an alpha channel where its file has transparency, and only there: without it,
        // the picture is opaque, with no alpha channel for every later step to lay over white. (A
        // reference keeps alpha only where some pixel is not opaque, as every file here with alpha has.)
        EXPECT_EQ(decoded.picture.hasAlphaChannel(), reference.hasAlphaChannel());
        const Difference difference = DifferenceFrom(decoded.picture, reference);
        EXPECT_LE(difference.most, file.tolerance) << "at " << difference.x << "," << difference.y;
    }
}

TEST(OtherEncoders, TheTableHoldsEveryFileOfTheFolderAndEachIsANamedFormat)
{
    QStringList listed;
    for (const OtherEncoderFile &file : Files)
        listed << QLatin1String(file.name);
    QStringList found;
    const QStringList names = QDir(kFolder).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names)
        if (!name.endsWith(QStringLiteral(".ref.png")))
            found << name;
    listed.sort();
    EXPECT_EQ(found, listed);
    for (const QString &name : found) {
        QFile file(kFolder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(HasNamedSignature(file.read(8))) << name.toStdString();
    }
}
