#include "TiffLayout.h"

#include "JpegHeader.h"
#include "app/PictureType.h"

#include <QBuffer>
#include <QHash>

#include <algorithm>
#include <limits>

namespace {

/// The colour table libtiff's RGBA reading makes of a colour map: of 16-bit entries, unless every
/// entry is below 256, when the map is taken as of 8 bits.
std::array<QRgb, 256> LibtiffPalette(const uint16_t *red, const uint16_t *green, const uint16_t *blue, int entries)
{
    bool eightBit = true;
    for (int i = 0; i < entries; ++i)
        eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    const int shift = eightBit ? 0 : 8;
    std::array<QRgb, 256> palette{};
    for (int i = 0; i < entries; ++i)
        palette[std::size_t(i)] = qRgb(red[i] >> shift, green[i] >> shift, blue[i] >> shift);
    return palette;
}

/// @brief A compression this reader refuses by name, and what a file of it is.
struct UnreadCompression
{
    uint16_t compression;
    const char *name;
};

/// Compressions libtiff decodes here whose codecs may report success having written only part of a strip,
/// or say so only in a warning (JBIG, WebP), or keep a second buffer of a whole strip besides libtiff's
/// (LERC).
constexpr UnreadCompression kUnreadCompressions[] = {
    {COMPRESSION_JBIG, "a JBIG-compressed TIFF"},
    {COMPRESSION_WEBP, "a WebP-compressed TIFF"},
    {COMPRESSION_LERC, "a LERC-compressed TIFF"},
};

/// @brief The first page's tags that decide its layout, as libtiff reads them.
struct TiffTags
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t photometric = 0;
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t extraCount = 0;
    const uint16_t *extraKinds = nullptr;
};

std::optional<TiffTags> ReadTags(TIFF *tiff)
{
    TiffTags tags;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &tags.width) ||
        !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &tags.height) ||
        !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &tags.photometric))
        return std::nullopt;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &tags.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &tags.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &tags.sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &tags.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &tags.compression);
    uint16_t *extraKinds = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &tags.extraCount, &extraKinds);
    tags.extraKinds = extraKinds;
    return tags;
}

/// The sizes, samples and colours of `tags` in `layout`; false where they are not of a layout this
/// reader reads, or disagree. Sets the JPEG colour mode of YCbCr, which the strip sizes depend on.
bool CheckSamples(TIFF *tiff, const TiffTags &tags, TiffLayout &layout)
{
    // Beyond these the buffers' sizes would pass any that a picture of the largest sides needs.
    constexpr uint16_t kMostSamples = 64;
    if (tags.width == 0 || tags.height == 0 || tags.width > uint32_t(kMaxPictureSide) ||
        tags.height > uint32_t(kMaxPictureSide) || tags.samples > kMostSamples ||
        !TIFFIsCODECConfigured(tags.compression))
        return false;
    layout.size = QSize(int(tags.width), int(tags.height));
    layout.bits = tags.bits;
    layout.samples = tags.samples;
    layout.compression = tags.compression;
    layout.floating = tags.sampleFormat == SAMPLEFORMAT_IEEEFP;
    layout.separate = tags.planar == PLANARCONFIG_SEPARATE && tags.samples > 1;
    switch (tags.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        layout.colours = TiffColours::Grey;
        layout.colourCount = 1;
        layout.minIsWhite = tags.photometric == PHOTOMETRIC_MINISWHITE;
        break;
    case PHOTOMETRIC_PALETTE:
        layout.colours = TiffColours::Palette;
        layout.colourCount = 1;
        break;
    case PHOTOMETRIC_RGB:
        layout.colours = TiffColours::Rgb;
        layout.colourCount = 3;
        break;
    case PHOTOMETRIC_YCBCR:
        layout.colours = TiffColours::YCbCr;
        layout.colourCount = 3;
        break;
    case PHOTOMETRIC_SEPARATED: {
        uint16_t inkSet = INKSET_CMYK;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkSet);
        if (inkSet != INKSET_CMYK)
            return false;
        layout.colours = TiffColours::Cmyk;
        layout.colourCount = 4;
        break;
    }
    default:
        return false;
    }
    if (tags.samples < layout.colourCount)
        return false;
    // An extra sample right after the colours is alpha, whatever its declared kind; libtiff's reading
    // takes one of unspecified kind for alpha too where a pixel has more than three samples.
    layout.alpha = tags.samples > layout.colourCount && layout.colours != TiffColours::YCbCr &&
                   layout.colours != TiffColours::Palette;
    layout.alphaKind = tags.extraCount > 0 && tags.extraKinds ? tags.extraKinds[0] : uint16_t(EXTRASAMPLE_UNSPECIFIED);

    const uint16_t bits = tags.bits;
    if (layout.floating) {
        if ((bits != 16 && bits != 32) ||
            (tags.photometric != PHOTOMETRIC_RGB && tags.photometric != PHOTOMETRIC_MINISBLACK))
            return false;
    } else if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) {
        return false;
    }

    if (layout.colours == TiffColours::YCbCr && layout.compression == COMPRESSION_JPEG) {
        // libjpeg turns the samples into RGB itself, at full resolution.
        if (layout.separate || bits != 8 || tags.samples != 3 ||
            !TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
            return false;
        layout.colours = TiffColours::Rgb;
        layout.alpha = false;
        layout.samples = 3;
    } else if (layout.colours == TiffColours::YCbCr) {
        uint16_t across = 2;
        uint16_t down = 2;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &across, &down);
        const auto valid = [](uint16_t factor) { return factor == 1 || factor == 2 || factor == 4; };
        if (bits != 8 || tags.samples != 3 || !valid(across) || !valid(down) ||
            (layout.separate && (across != 1 || down != 1)))
            return false;
        layout.subsampleX = across;
        layout.subsampleY = down;
    }
    return true;
}

/// The format the decode gives `layout` in, and how its samples become it; false for samples libtiff's
/// RGBA reading does not read, whose pixels Qt's reader never gave.
bool ChooseOutput(TiffLayout &layout)
{
    // The formats Qt's reader gives each layout, so that the copy as the working kind makes the same
    // pixels of them. Unassociated alpha stays as it is, never multiplied in.
    const bool premultiplied = layout.alphaKind == EXTRASAMPLE_ASSOCALPHA;
    const int bits = layout.bits;
    const int samples = layout.samples;
    if (layout.colours == TiffColours::Grey && bits == 1 && samples == 1) {
        layout.output = TiffOutput::Copy;
        layout.format = QImage::Format_Mono;
    } else if (layout.colours == TiffColours::Grey && !layout.minIsWhite && bits == 8 && samples == 1) {
        layout.output = TiffOutput::Copy;
        layout.format = QImage::Format_Grayscale8;
    } else if (layout.colours == TiffColours::Grey && !layout.minIsWhite && bits == 16 && samples == 1 &&
               !layout.floating) {
        layout.output = TiffOutput::Copy;
        layout.format = QImage::Format_Grayscale16;
    } else if ((layout.colours == TiffColours::Grey || layout.colours == TiffColours::Palette) && bits == 8 &&
               samples == 1) {
        layout.output = TiffOutput::Copy;
        layout.format = QImage::Format_Indexed8;
    } else if ((layout.floating || bits == 16) && !layout.minIsWhite &&
               (layout.colours == TiffColours::Rgb || layout.colours == TiffColours::Grey)) {
        layout.output = TiffOutput::Wide;
        if (!layout.alpha)
            layout.format = !layout.floating ? QImage::Format_RGBX64
                            : bits == 16     ? QImage::Format_RGBX16FPx4
                                             : QImage::Format_RGBX32FPx4;
        else if (premultiplied)
            layout.format = !layout.floating ? QImage::Format_RGBA64_Premultiplied
                            : bits == 16     ? QImage::Format_RGBA16FPx4_Premultiplied
                                             : QImage::Format_RGBA32FPx4_Premultiplied;
        else
            layout.format = !layout.floating ? QImage::Format_RGBA64
                            : bits == 16     ? QImage::Format_RGBA16FPx4
                                             : QImage::Format_RGBA32FPx4;
    } else {
        layout.output = TiffOutput::Argb8;
        // libtiff's RGBA reading takes 8 bits of each sample, and reads only the layouts below.
        const bool read = layout.colours == TiffColours::Grey      ? bits <= 8 || !layout.alpha
                          : layout.colours == TiffColours::Palette ? bits < 8 && samples == 1
                          : layout.colours == TiffColours::Cmyk    ? bits >= 8
                                                                   : bits == 8;
        if (!read || layout.floating || (bits < 8 && samples > 1 && !layout.separate))
            return false;
        layout.format = !layout.alpha   ? QImage::Format_RGB32
                        : premultiplied ? QImage::Format_ARGB32_Premultiplied
                                        : QImage::Format_ARGB32;
    }
    return true;
}

/// The colour table of a palette, or of 8-bit grey counted from white; false where a palette has no
/// colour map.
bool ReadPalette(TIFF *tiff, TiffLayout &layout)
{
    if (layout.colours == TiffColours::Palette) {
        uint16_t *red = nullptr;
        uint16_t *green = nullptr;
        uint16_t *blue = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
            return false;
        const int entries = 1 << layout.bits;
        if (layout.output == TiffOutput::Copy) {
            // Qt's reader takes the high byte of each entry.
            for (int i = 0; i < entries; ++i)
                layout.palette[std::size_t(i)] = qRgb(red[i] >> 8, green[i] >> 8, blue[i] >> 8);
        } else {
            layout.palette = LibtiffPalette(red, green, blue, entries);
        }
    } else if (layout.format == QImage::Format_Indexed8) {
        for (int i = 0; i < 256; ++i)
            layout.palette[std::size_t(i)] = qRgb(255 - i, 255 - i, 255 - i);
    }
    return true;
}

/// The strips or tiles the picture is made of, and the bytes libtiff decodes of each; false where
/// libtiff cannot tell them.
bool ReadBlocks(TIFF *tiff, TiffLayout &layout)
{
    // A picture of more than one slice is a volume, which no tag of a picture of rows describes.
    uint32_t depth = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_IMAGEDEPTH, &depth);
    if (depth != 1)
        return false;
    constexpr uint32_t kMostBlockSide = 65536;
    const uint32_t height = uint32_t(layout.size.height());
    layout.tiled = TIFFIsTiled(tiff);
    if (layout.tiled) {
        if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &layout.blockWidth) ||
            !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &layout.blockHeight) || layout.blockWidth == 0 ||
            layout.blockHeight == 0 || layout.blockWidth > kMostBlockSide || layout.blockHeight > kMostBlockSide)
            return false;
    } else {
        uint32_t rows = height;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
        layout.blockWidth = uint32_t(layout.size.width());
        layout.blockHeight = std::min(rows, height);
    }
    const uint32_t planes = layout.separate ? uint32_t(layout.samples) : 1;
    layout.blocksPerPlane = (layout.tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff)) / planes;
    // For separate planes libtiff's sizes are those of one plane's; for subsampled YCbCr a row is one of
    // sample blocks, as many rows of pixels as a block is high.
    const uint64_t block = layout.tiled ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
    const uint64_t row = !SampleBlocks(layout) ? (layout.tiled ? TIFFTileRowSize64(tiff) : TIFFScanlineSize64(tiff))
                         : layout.tiled        ? TIFFVTileSize64(tiff, uint32_t(layout.subsampleY))
                                               : TIFFVStripSize64(tiff, uint32_t(layout.subsampleY));
    if (layout.blockHeight == 0 || layout.blocksPerPlane == 0 || block == 0 || row == 0 || row > block ||
        block > uint64_t(std::numeric_limits<qint64>::max()))
        return false;
    layout.blockBytes = qint64(block);
    layout.rowBytes = qint64(row);
    return true;
}

/// The bytes of a JPEG strip or tile the probe looks through for its frame header: enough for the
/// header of a strip whose tables lie in the JPEGTables tag, of one that holds its own, and for an
/// application segment or two before them.
constexpr qint64 kJpegHeaderWindow = 64 << 10;

/// The JPEG frame of the strip or tile of `count` bytes at `offset`, read through a window of its first
/// bytes at most; nullopt where the window holds no frame header.
std::optional<JpegFrame> JpegStripFrame(TiffRead &read, qint64 offset, qint64 count)
{
    QBuffer header;
    header.setData(read.BytesAt(offset, std::min(count, kJpegHeaderWindow)));
    if (!header.open(QIODevice::ReadOnly))
        return std::nullopt;
    return JpegDeclaredFrame(header);
}

} // namespace

const char *UnreadLayoutName(TIFF *tiff)
{
    uint16_t compression = COMPRESSION_NONE;
    uint16_t photometric = 0;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    for (const UnreadCompression &unread : kUnreadCompressions)
        if (unread.compression == compression)
            return unread.name;
    if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) && photometric == PHOTOMETRIC_CIELAB)
        return "a CIELab TIFF";
    if (sampleFormat == SAMPLEFORMAT_INT)
        return "a TIFF of signed samples";
    return nullptr;
}

std::optional<TiffLayout> ReadLayout(TIFF *tiff, const TiffRead &read)
{
    const std::optional<TiffTags> tags = ReadTags(tiff);
    TiffLayout layout;
    if (!tags || read.Refused() || !CheckSamples(tiff, *tags, layout) || read.Refused() || !ChooseOutput(layout) ||
        !ReadPalette(tiff, layout) || read.Refused() || !ReadBlocks(tiff, layout) || read.Refused())
        return std::nullopt;
    return layout;
}

qint64 DecodedBlockBytes(TIFF *tiff, const TiffLayout &layout, uint32_t block)
{
    const uint32_t top = block % layout.blocksPerPlane * layout.blockHeight;
    const uint32_t height = uint32_t(layout.size.height());
    if (layout.tiled || layout.blockHeight <= height - top)
        return layout.blockBytes;
    return qint64(TIFFVStripSize64(tiff, height - top));
}

bool BlocksWithinFile(TIFF *tiff, const TiffLayout &layout, qint64 fileSize)
{
    for (int plane = 0; plane < UsedPlanes(layout); ++plane)
        for (uint32_t block = 0; block < layout.blocksPerPlane; ++block) {
            int failed = 0;
            const uint32_t index = BlockIndex(layout, plane, block);
            const uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, index, &failed);
            const uint64_t count = TIFFGetStrileByteCountWithErr(tiff, index, &failed);
            if (failed || offset == 0 || count == 0 || offset > uint64_t(fileSize) ||
                count > uint64_t(fileSize) - offset)
                return false;
            // libtiff reads an uncompressed strip or tile whole from its offset, whatever its byte count:
            // the bytes past the count, though they lie in the file, belong to the next or to the directory.
            if (layout.compression == COMPRESSION_NONE && count < uint64_t(DecodedBlockBytes(tiff, layout, index)))
                return false;
        }
    return true;
}

uint16_t WrittenPhotometric(TIFF *tiff, TiffRead &read)
{
    const bool big = TIFFIsBigTIFF(tiff);
    const bool bigEndian = TIFFIsBigEndian(tiff);
    const auto number = [bigEndian](const QByteArray &bytes, qsizetype at, int size) {
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value |= quint64(uchar(bytes[at + (bigEndian ? i : size - 1 - i)])) << (8 * (size - 1 - i));
        return value;
    };
    const qint64 directory = qint64(TIFFCurrentDirOffset(tiff));
    const int countSize = big ? 8 : 2;
    const int entrySize = big ? 20 : 12;
    const QByteArray head = read.BytesAt(directory, countSize);
    if (head.size() != countSize)
        return 0;
    const quint64 entries = std::min<quint64>(number(head, 0, countSize), 4096);
    const QByteArray table = read.BytesAt(directory + countSize, qint64(entries) * entrySize);
    for (qsizetype at = 0; at + entrySize <= table.size(); at += entrySize)
        if (number(table, at, 2) == TIFFTAG_PHOTOMETRIC)
            return uint16_t(number(table, at + (big ? 12 : 8), 2));
    return 0;
}

std::optional<TiffDecoderBytes> DecoderBytes(TIFF *tiff, const TiffLayout &layout, TiffRead &read)
{
    // The headers the probe reads at most: beyond them it reads none, and the decode holds each strip or
    // tile left to the most those read keep.
    constexpr int kMostJpegHeaders = 64;
    TiffDecoderBytes counted;
    counted.firstUnread = uint32_t(UsedPlanes(layout)) * layout.blocksPerPlane;
    QHash<quint64, qint64> coefficientsAt;
    bool reading = layout.compression == COMPRESSION_JPEG;
    qint64 largestRaw = 0;
    for (int plane = 0; plane < UsedPlanes(layout); ++plane)
        for (uint32_t block = 0; block < layout.blocksPerPlane; ++block) {
            const uint32_t index = BlockIndex(layout, plane, block);
            const qint64 raw = qint64(TIFFGetStrileByteCount(tiff, index));
            largestRaw = std::max(largestRaw, raw);
            if (!reading)
                continue;
            const quint64 offset = TIFFGetStrileOffset(tiff, index);
            if (!coefficientsAt.contains(offset)) {
                const bool tooMany = coefficientsAt.size() == kMostJpegHeaders;
                const std::optional<JpegFrame> frame =
                    tooMany ? std::nullopt : JpegStripFrame(read, qint64(offset), raw);
                // A window that holds the whole strip and no frame header: the strip is no JPEG stream.
                if (!tooMany && !frame && raw <= kJpegHeaderWindow)
                    return std::nullopt;
                if (!frame) {
                    counted.firstUnread = index;
                    reading = false;
                    continue;
                }
                coefficientsAt.insert(offset, JpegCoefficientBytes(*frame));
            }
            counted.jpegCoefficients = std::max(counted.jpegCoefficients, coefficientsAt.value(offset));
        }
    // Uncompressed strips are read straight into the decoder's buffer, compressed ones into a buffer of
    // their own, which libtiff decodes from.
    const qint64 raw = layout.compression == COMPRESSION_NONE ? 0 : largestRaw;
    // libtiff's own state besides: a codec's tables and window, a JPEG decoder's.
    constexpr qint64 kCodecState = 1 << 20;
    // libtiff keeps every value it read as it opened the file, and as it reads one it holds it twice
    // for a while: the buffer it grows (the old and the new), the values widened, and its own copy.
    const qint64 tagValues = read.openingBytesKept + 2 * std::min(read.largestValueBytes, kMostLibtiffAllocation);
    counted.bytes = layout.blockBytes + raw + counted.jpegCoefficients + kCodecState + kReadWindowBytes + tagValues;
    return counted;
}

std::optional<qint64> JpegStripCoefficients(QByteArrayView data)
{
    QBuffer device;
    device.setData(data.data(), data.size());
    if (!device.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<JpegFrame> frame = JpegDeclaredFrame(device);
    if (!frame)
        return std::nullopt;
    return JpegCoefficientBytes(*frame);
}
