#pragma once

#include "TiffClient.h"

#include <QByteArrayView>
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
    int subsampleX = 1; ///< chroma subsampling of YCbCr that libtiff gives as blocks of samples
    int subsampleY = 1;
    /// As libtiff decodes a strip or tile of one plane: the bytes of a whole one, and those of a row of
    /// it, where a row of subsampled YCbCr is a row of sample blocks (subsampleY rows of pixels).
    qint64 blockBytes = 0;
    qint64 rowBytes = 0;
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

/// Whether libtiff decodes the layout's samples as blocks of YCbCr samples: luma of a block of pixels,
/// then its Cb and Cr.
inline bool SampleBlocks(const TiffLayout &layout)
{
    return layout.colours == TiffColours::YCbCr && !layout.separate;
}

/// What the first page is, where it is a TIFF of a layout this reader refuses by name ("a JBIG-compressed
/// TIFF"): a compression whose codec may report success having written only part of a strip, or samples
/// whose colours it does not make. Null for any other.
const char *UnreadLayoutName(TIFF *tiff);

/// The first page's layout, or std::nullopt where its tags disagree or describe a layout this reader
/// does not read, or where `read` is refused meanwhile: old-style JPEG reads its stream as the layout is
/// asked for, and nothing more is asked once a read is refused. Sets the JPEG colour mode, which the
/// strip sizes depend on.
std::optional<TiffLayout> ReadLayout(TIFF *tiff, const TiffRead &read);

/// The bytes libtiff decodes of strip or tile `block` (of any plane): a whole tile, or the strip's own rows.
qint64 DecodedBlockBytes(TIFF *tiff, const TiffLayout &layout, uint32_t block);

/// The strip or tile `block` of plane `plane`, as libtiff numbers them.
inline uint32_t BlockIndex(const TiffLayout &layout, int plane, uint32_t block)
{
    return uint32_t(plane) * layout.blocksPerPlane + block;
}

/// Whether every strip or tile the picture is made of lies within the file and holds bytes, all those it
/// decodes to where it is uncompressed: libtiff would read one of no bytes, or at offset 0, as whatever
/// memory or header bytes are there, and an uncompressed one short of its rows with the bytes after it.
bool BlocksWithinFile(TIFF *tiff, const TiffLayout &layout, qint64 fileSize);

/// The photometric interpretation the first directory itself holds, read from its entry; 0 where it
/// has none. libtiff reads a palette without its colour map as grey or RGB without a word, and keeps no
/// copy of the entry it read: only the entry tells.
uint16_t WrittenPhotometric(TIFF *tiff, TiffRead &read);

/// @brief The memory the decoder's own buffers take beyond the picture, and how far the probe read the
///        headers of JPEG strips and tiles to count it.
struct TiffDecoderBytes
{
    qint64 bytes = 0; ///< a strip or tile decoded, its compressed bytes, JPEG coefficients, libtiff's tags
    /// The most any JPEG strip or tile whose header was read keeps of coefficients until its last scan.
    qint64 jpegCoefficients = 0;
    /// The strips and tiles from this index on were not read: each is held to jpegCoefficients as it decodes.
    uint32_t firstUnread = 0;
};

/// The memory the decoder's own buffers take beyond the picture: a strip or tile decoded, its
/// compressed bytes, for JPEG strips held whole until their last scan, their coefficients, and the
/// tags' values libtiff read from `read` as it opened the file, which it keeps while the file is open. Reads the header
/// of each JPEG strip or tile from the device through a bounded window, each offset once, and no more of them than a
/// bounded number: the probe reads a bounded number of bytes whatever the file declares. nullopt when a header that was
/// read is no JPEG header.
std::optional<TiffDecoderBytes> DecoderBytes(TIFF *tiff, const TiffLayout &layout, TiffRead &read);

/// The coefficients the JPEG stream of a strip or tile, `data`, keeps until its last scan; nullopt when
/// it has no frame header.
std::optional<qint64> JpegStripCoefficients(QByteArrayView data);
