#pragma once

#include "TiffClient.h"

#include <QImage>
#include <QRgb>
#include <QSize>

#include <array>
#include <cstdint>
#include <optional>

/// How the decoded samples become the picture.
enum class TiffOutput
{
    Copy,  ///< one sample a pixel, copied as it is (Mono, Grayscale8, Indexed8, Grayscale16)
    Wide,  ///< 16-bit or floating-point samples into four channels of their own kind
    Argb8, ///< 8-bit channels of 32 bits a pixel, as libtiff's RGBA reading makes them
};

/// What the samples stand for.
enum class TiffColours
{
    Grey,
    Palette,
    Rgb,
    Cmyk,
    YCbCr,
};

/// @brief Everything the decode needs from the first page's tags.
/// @note Read and checked whole before any pixel is decoded, so that a file refused by its tags costs no
///       decode, and the decode loop trusts what it holds.
struct TiffLayout
{
    QSize size;
    int bits = 1;
    int samples = 1;     ///< samples a pixel
    int colourCount = 1; ///< of which colour: 1 grey or palette, 3 RGB or YCbCr, 4 CMYK
    bool alpha = false;  ///< the sample after the colours is alpha
    uint16_t alphaKind = EXTRASAMPLE_UNSPECIFIED;
    bool floating = false;
    bool separate = false; ///< one plane a sample
    bool minIsWhite = false;
    uint16_t compression = COMPRESSION_NONE;
    TiffColours colours = TiffColours::Grey;
    TiffOutput output = TiffOutput::Copy;
    QImage::Format format = QImage::Format_Invalid;
    bool tiled = false;
    uint32_t blockWidth = 0;  ///< a tile's width, or the picture's for strips
    uint32_t blockHeight = 0; ///< a tile's height, or a strip's rows
    uint32_t blocksPerPlane = 0;
    int subsampleX = 1; ///< YCbCr chroma subsampling
    int subsampleY = 1;
    std::array<QRgb, 256> palette{}; ///< Indexed8's colour table, or the colours of smaller palettes
};

/// The samples a pixel has that the picture is made of: colours and alpha.
inline int UsedSamples(const TiffLayout &layout)
{
    return layout.colourCount + (layout.alpha ? 1 : 0);
}

/// The planes of samples the picture is made of.
inline int UsedPlanes(const TiffLayout &layout)
{
    return layout.separate ? UsedSamples(layout) : 1;
}

/// The first page's layout, or std::nullopt where its tags disagree or describe a layout this reader
/// does not read. Sets the JPEG colour mode, which the strip sizes depend on.
std::optional<TiffLayout> ReadLayout(TIFF *tiff);

/// The bytes of one row of a strip or tile of one plane, as libtiff decodes it.
qint64 BlockRowBytes(const TiffLayout &layout);

/// The rows BlockRowBytes counts in a strip or tile of `rows` rows of pixels.
qint64 BlockRows(const TiffLayout &layout, qint64 rows);

/// The strip or tile `block` of plane `plane`, as libtiff numbers them.
inline uint32_t BlockIndex(const TiffLayout &layout, int plane, uint32_t block)
{
    return uint32_t(plane) * layout.blocksPerPlane + block;
}

/// Whether every strip or tile the picture is made of lies within the file and holds bytes: libtiff
/// would read one of no bytes, or at offset 0, as whatever memory or header bytes are there.
bool BlocksWithinFile(TIFF *tiff, const TiffLayout &layout, qint64 fileSize);

/// The photometric interpretation the first directory itself holds, read from its entry; 0 where it
/// has none. libtiff reads some that disagree with the other tags as another without a word (a palette
/// without its colour map as grey).
uint16_t WrittenPhotometric(TIFF *tiff, TiffRead &read);

/// The memory the decoder's own buffers take beyond the picture: a strip or tile decoded, libtiff's
/// copy of its compressed bytes, and for JPEG strips held whole until their last scan, their
/// coefficients. Reads the header of each JPEG strip or tile from the device; nullopt when one does
/// not read.
std::optional<qint64> DecoderBytes(TIFF *tiff, const TiffLayout &layout, TiffRead &read);
