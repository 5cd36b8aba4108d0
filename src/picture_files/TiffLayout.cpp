#include "TiffLayout.h"

#include "JpegHeader.h"
#include "app/PictureType.h"

#include <QBuffer>

#include <algorithm>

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

/// The frame header of the JPEG strip or tile of `count` bytes at `offset`, read from its first bytes, or
/// from all of them where its header segments are longer.
std::optional<JpegFrame> JpegStripFrame(TiffRead &read, qint64 offset, qint64 count)
{
    // Enough for the header of a strip whose tables lie in the JPEGTables tag, and for most that hold
    // their own.
    constexpr qint64 kHeaderBytes = 4096;
    for (const qint64 bytes : {std::min(count, kHeaderBytes), count}) {
        QBuffer header;
        header.setData(read.BytesAt(offset, bytes));
        if (header.open(QIODevice::ReadOnly))
            if (const std::optional<JpegFrame> frame = JpegDeclaredFrame(header); frame || bytes == count)
                return frame;
    }
    return std::nullopt;
}

} // namespace

std::optional<TiffLayout> ReadLayout(TIFF *tiff)
{
    TiffLayout layout;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t photometric = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) ||
        !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) || width == 0 || height == 0 ||
        width > uint32_t(kMaxPictureSide) || height > uint32_t(kMaxPictureSide))
        return std::nullopt;
    layout.size = QSize(int(width), int(height));
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &layout.compression);
    // Beyond these the buffers' sizes would pass any that a picture of the largest sides needs.
    constexpr uint16_t kMostSamples = 64;
    constexpr uint32_t kMostBlockSide = 65536;
    if (samples > kMostSamples)
        return std::nullopt;
    layout.bits = bits;
    layout.samples = samples;
    layout.floating = sampleFormat == SAMPLEFORMAT_IEEEFP;
    layout.separate = planar == PLANARCONFIG_SEPARATE && samples > 1;
    if (!TIFFIsCODECConfigured(layout.compression))
        return std::nullopt;
    uint16_t extraCount = 0;
    uint16_t *extraKinds = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        layout.colours = TiffColours::Grey;
        layout.colourCount = 1;
        layout.minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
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
            return std::nullopt;
        layout.colours = TiffColours::Cmyk;
        layout.colourCount = 4;
        break;
    }
    default:
        return std::nullopt;
    }
    if (samples < layout.colourCount)
        return std::nullopt;
    // An extra sample right after the colours is alpha, whatever its declared kind; libtiff's reading
    // takes one of unspecified kind for alpha too where a pixel has more than three samples.
    const bool extra = samples > layout.colourCount;
    layout.alpha = extra && layout.colours != TiffColours::Cmyk && layout.colours != TiffColours::YCbCr &&
                   layout.colours != TiffColours::Palette;
    layout.alphaKind = extraCount > 0 && extraKinds ? extraKinds[0] : uint16_t(EXTRASAMPLE_UNSPECIFIED);
    const bool unspecified = extraCount == 0 || layout.alphaKind == EXTRASAMPLE_UNSPECIFIED;

    if (layout.floating) {
        if ((bits != 16 && bits != 32) || (photometric != PHOTOMETRIC_RGB && photometric != PHOTOMETRIC_MINISBLACK))
            return std::nullopt;
    } else if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) {
        return std::nullopt;
    }

    if (layout.colours == TiffColours::YCbCr && layout.compression == COMPRESSION_JPEG) {
        // libjpeg turns the samples into RGB itself, at full resolution.
        if (layout.separate || bits != 8 || samples != 3 ||
            !TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
            return std::nullopt;
        layout.colours = TiffColours::Rgb;
        layout.alpha = false;
        layout.samples = 3;
    } else if (layout.colours == TiffColours::YCbCr) {
        uint16_t across = 2;
        uint16_t down = 2;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &across, &down);
        const auto valid = [](uint16_t factor) { return factor == 1 || factor == 2 || factor == 4; };
        if (bits != 8 || samples != 3 || !valid(across) || !valid(down) ||
            (layout.separate && (across != 1 || down != 1)))
            return std::nullopt;
        layout.subsampleX = across;
        layout.subsampleY = down;
    }

    // The formats Qt's reader gives each layout, so that the copy as the working kind makes the same
    // pixels of them.
    // Unassociated alpha stays as it is, never multiplied in.
    const bool premultiplied = !unspecified && layout.alphaKind != EXTRASAMPLE_UNASSALPHA;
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
            return std::nullopt;
        // A fourth sample is alpha only where it follows the colours: CMYK's is black.
        layout.format = samples < 4 || !layout.alpha ? QImage::Format_RGB32
                        : premultiplied              ? QImage::Format_ARGB32_Premultiplied
                                                     : QImage::Format_ARGB32;
    }

    if (layout.colours == TiffColours::Palette) {
        uint16_t *red = nullptr;
        uint16_t *green = nullptr;
        uint16_t *blue = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
            return std::nullopt;
        const int entries = 1 << bits;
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

    layout.tiled = TIFFIsTiled(tiff);
    if (layout.tiled) {
        if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &layout.blockWidth) ||
            !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &layout.blockHeight) || layout.blockWidth == 0 ||
            layout.blockHeight == 0 || layout.blockWidth > kMostBlockSide || layout.blockHeight > kMostBlockSide)
            return std::nullopt;
        const uint64_t across = (uint64_t(width) + layout.blockWidth - 1) / layout.blockWidth;
        const uint64_t down = (uint64_t(height) + layout.blockHeight - 1) / layout.blockHeight;
        if (across * down != TIFFNumberOfTiles(tiff) / uint32_t(layout.separate ? samples : 1))
            return std::nullopt;
        layout.blocksPerPlane = uint32_t(across * down);
    } else {
        uint32_t rows = height;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
        layout.blockWidth = width;
        layout.blockHeight = std::clamp<uint32_t>(rows, 1, height);
        layout.blocksPerPlane = (height + layout.blockHeight - 1) / layout.blockHeight;
        if (uint64_t(layout.blocksPerPlane) * uint32_t(layout.separate ? samples : 1) != TIFFNumberOfStrips(tiff))
            return std::nullopt;
    }
    if (layout.colours == TiffColours::YCbCr &&
        (layout.blockWidth % uint32_t(layout.subsampleX) != 0 ||
         (layout.blockHeight % uint32_t(layout.subsampleY) != 0 && layout.blockHeight != height)))
        return std::nullopt;
    return layout;
}

qint64 BlockRowBytes(const TiffLayout &layout)
{
    if (layout.colours == TiffColours::YCbCr) {
        // A row of blocks of chroma subsampling: each block's luma samples, then its Cb and Cr.
        const qint64 blocks = (qint64(layout.blockWidth) + layout.subsampleX - 1) / layout.subsampleX;
        return blocks * (layout.subsampleX * layout.subsampleY + 2);
    }
    const int perPixel = layout.separate ? 1 : layout.samples;
    return (qint64(layout.blockWidth) * perPixel * layout.bits + 7) / 8;
}

qint64 BlockRows(const TiffLayout &layout, qint64 rows)
{
    return layout.colours == TiffColours::YCbCr ? (rows + layout.subsampleY - 1) / layout.subsampleY : rows;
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

std::optional<qint64> DecoderBytes(TIFF *tiff, const TiffLayout &layout, TiffRead &read)
{
    const qint64 decoded = BlockRowBytes(layout) * BlockRows(layout, layout.blockHeight);
    qint64 largestRaw = 0;
    qint64 coefficients = 0;
    for (int plane = 0; plane < UsedPlanes(layout); ++plane)
        for (uint32_t block = 0; block < layout.blocksPerPlane; ++block) {
            const uint32_t index = BlockIndex(layout, plane, block);
            const qint64 raw = qint64(TIFFGetStrileByteCount(tiff, index));
            largestRaw = std::max(largestRaw, raw);
            if (layout.compression != COMPRESSION_JPEG)
                continue;
            const std::optional<JpegFrame> frame = JpegStripFrame(read, qint64(TIFFGetStrileOffset(tiff, index)), raw);
            if (!frame)
                return std::nullopt;
            coefficients = std::max(coefficients, JpegCoefficientBytes(*frame));
        }
    // Uncompressed strips are read straight into the decoder's buffer; the compressed bytes of a JPEG
    // strip are read once more, for their scans to be looked at before they decode.
    const qint64 raw = layout.compression == COMPRESSION_NONE   ? 0
                       : layout.compression == COMPRESSION_JPEG ? 2 * largestRaw
                                                                : largestRaw;
    // libtiff's own state besides: a codec's tables and window, a JPEG decoder's.
    constexpr qint64 kCodecState = 1 << 20;
    return decoded + raw + coefficients + kCodecState + kReadWindowBytes;
}
