#include "TiffDecode.h"

#include "JpegHeader.h"
#include "JpegScanCoverage.h"
#include "PictureBudget.h"

#include <QBuffer>
#include <QIODevice>

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------------
// Reading the device, and what libtiff says while it does

/// The bytes read from the device at a time, and kept for the reads that fall within them: a strip or
/// tile, or its header, is read in one go with its neighbours, rather than in a call to the system each.
constexpr qint64 kReadWindowBytes = 256 << 10;

/// @brief One read of a TIFF file: the device it reads, where in the file libtiff reads next, the bytes
///        read ahead from the device, and whether libtiff has said that data the picture needs is missing.
struct TiffRead
{
    explicit TiffRead(QIODevice &file) : device(file) {}

    QIODevice &device;
    qint64 start = 0; ///< where the file begins on the device
    qint64 size = 0;  ///< the file's bytes from there
    qint64 position = 0;
    QByteArray window;
    qint64 windowAt = 0; ///< where in the file the window's bytes begin
    bool refused = false;

    /// Reads up to `count` bytes at `at` in the file into `out`; the number read, -1 on a failure.
    qint64 ReadAt(qint64 at, char *out, qint64 count)
    {
        count = std::clamp<qint64>(count, 0, std::max<qint64>(size - at, 0));
        if (at >= windowAt && at + count <= windowAt + window.size()) {
            std::memcpy(out, window.constData() + (at - windowAt), std::size_t(count));
            return count;
        }
        if (!device.seek(start + at))
            return -1;
        if (count >= kReadWindowBytes)
            return device.read(out, count);
        window.resize(std::min(kReadWindowBytes, size - at));
        const qint64 got = device.read(window.data(), window.size());
        window.resize(std::max<qint64>(got, 0));
        windowAt = at;
        if (got < 0)
            return -1;
        const qint64 copied = std::min(count, got);
        std::memcpy(out, window.constData(), std::size_t(copied));
        return copied;
    }

    /// Up to `count` bytes at `at` in the file.
    QByteArray BytesAt(qint64 at, qint64 count)
    {
        QByteArray bytes(std::clamp<qint64>(count, 0, std::max<qint64>(size - at, 0)), Qt::Uninitialized);
        const qint64 got = ReadAt(at, bytes.data(), bytes.size());
        bytes.resize(std::max<qint64>(got, 0));
        return bytes;
    }
};

/// What libtiff and the JPEG library inside it say, as warnings, where data a picture needs is not in
/// the file, or not all of it: compressed data that ends before its strip's or tile's last row, or a
/// JPEG strip whose frame is not the strip's size.
// clang-format off
constexpr const char *kDataMissing[] = {
    "Not enough data",                 // compressed data ends before the last row
    "not terminated with EOI",         // LZW data ends before its end code
    "Premature end of JPEG",           // JPEG data ends early
    "premature end of data segment",   // JPEG data of a scan ends early
    "Improper JPEG strip/tile size",   // a JPEG frame smaller than its strip: the rest would stay black
    "Read error",                      // a strip or tile lies past the end
    "Seek error",                      // likewise, from further beyond it
};
// clang-format on

/// The tags whose values the pixels are made from: a warning that names one, as libtiff quotes it,
/// says the picture cannot be read as the file means it (values past the end, of the wrong count, or
/// missing where the layout needs them), where one naming any other tag (a description, an ICC profile,
/// XMP, a private tag) says only that metadata is lost.
// clang-format off
constexpr const char *kNeededTags[] = {
    "\"StripOffsets\"", "\"StripByteCounts\"", "\"TileOffsets\"", "\"TileByteCounts\"",
    "\"BitsPerSample\"", "\"SamplesPerPixel\"", "\"ColorMap\"", "\"JPEGTables\"", "\"SampleFormat\"",
    "\"ExtraSamples\"", "\"YCbCrSubsampling\"", "\"TileWidth\"", "\"TileLength\"", "\"RowsPerStrip\"",
    "SamplesPerPixel tag is missing", "BitsPerSample tag is missing",
};
// clang-format on

bool Says(const char *message, const char *const *phrases, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (std::strstr(message, phrases[i]))
            return true;
    return false;
}

int OnError(TIFF *, void *read, const char *, const char *, va_list)
{
    static_cast<TiffRead *>(read)->refused = true;
    return 1;
}

int OnWarning(TIFF *, void *read, const char *, const char *format, va_list arguments)
{
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);
    if (Says(message, kDataMissing, std::size(kDataMissing)) || Says(message, kNeededTags, std::size(kNeededTags)))
        static_cast<TiffRead *>(read)->refused = true;
    return 1;
}

tmsize_t ReadProc(thandle_t handle, void *buffer, tmsize_t size)
{
    TiffRead &read = *static_cast<TiffRead *>(handle);
    const qint64 got = read.ReadAt(read.position, static_cast<char *>(buffer), size);
    if (got > 0)
        read.position += got;
    return tmsize_t(got);
}

tmsize_t WriteProc(thandle_t, void *, tmsize_t)
{
    return -1;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    TiffRead &read = *static_cast<TiffRead *>(handle);
    // Offsets from the current position or the end come as the bits of a signed number.
    const qint64 from = whence == SEEK_CUR ? read.position : whence == SEEK_END ? read.size : 0;
    const qint64 delta = qint64(offset);
    // An offset beyond the file is never read, so seeking there fails.
    if ((whence == SEEK_SET && offset > toff_t(read.size)) || delta < -from || delta > read.size - from)
        return toff_t(-1);
    read.position = from + delta;
    return toff_t(read.position);
}

int CloseProc(thandle_t)
{
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    return toff_t(static_cast<TiffRead *>(handle)->size);
}

int MapProc(thandle_t, void **, toff_t *)
{
    return 0;
}

void UnmapProc(thandle_t, void *, toff_t) {}

struct TiffCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

/// Opens the file on `read`'s device for reading, never mapped, with `read`'s own handlers; no single
/// allocation of libtiff's may pass `mostAllocation` (0: no bound).
TiffHandle OpenTiff(TiffRead &read, qint64 mostAllocation)
{
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &read);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &read);
    if (mostAllocation > 0)
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(mostAllocation));
    TiffHandle tiff(TIFFClientOpenExt("picture", "rm", &read, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                      MapProc, UnmapProc, options));
    TIFFOpenOptionsFree(options);
    if (read.refused)
        return {};
    return tiff;
}

// ---------------------------------------------------------------------------------------------------
// The layout of the first page

/// How the decoded samples become the picture.
enum class Output
{
    Copy,  ///< one sample a pixel, copied as it is (Mono, Grayscale8, Indexed8, Grayscale16)
    Wide,  ///< 16-bit or floating-point samples into four channels of their own kind
    Argb8, ///< 8-bit channels of 32 bits a pixel, as libtiff's RGBA reading makes them
};

/// What the samples stand for.
enum class Colours
{
    Grey,
    Palette,
    Rgb,
    Cmyk,
    YCbCr,
};

/// @brief Everything the decode needs from the first page's tags.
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
    Colours colours = Colours::Grey;
    Output output = Output::Copy;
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
int UsedSamples(const TiffLayout &layout)
{
    return layout.colourCount + (layout.alpha ? 1 : 0);
}

/// The planes of samples the picture is made of.
int UsedPlanes(const TiffLayout &layout)
{
    return layout.separate ? UsedSamples(layout) : 1;
}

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

/// The first page's layout, or std::nullopt where its tags disagree or describe a layout this reader
/// does not read. Sets the JPEG colour mode, which the strip sizes depend on.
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
        layout.colours = Colours::Grey;
        layout.colourCount = 1;
        layout.minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
        break;
    case PHOTOMETRIC_PALETTE:
        layout.colours = Colours::Palette;
        layout.colourCount = 1;
        break;
    case PHOTOMETRIC_RGB:
        layout.colours = Colours::Rgb;
        layout.colourCount = 3;
        break;
    case PHOTOMETRIC_YCBCR:
        layout.colours = Colours::YCbCr;
        layout.colourCount = 3;
        break;
    case PHOTOMETRIC_SEPARATED: {
        uint16_t inkSet = INKSET_CMYK;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkSet);
        if (inkSet != INKSET_CMYK)
            return std::nullopt;
        layout.colours = Colours::Cmyk;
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
    layout.alpha = extra && layout.colours != Colours::Cmyk && layout.colours != Colours::YCbCr &&
                   layout.colours != Colours::Palette;
    layout.alphaKind = extraCount > 0 && extraKinds ? extraKinds[0] : uint16_t(EXTRASAMPLE_UNSPECIFIED);
    const bool unspecified = extraCount == 0 || layout.alphaKind == EXTRASAMPLE_UNSPECIFIED;

    if (layout.floating) {
        if ((bits != 16 && bits != 32) || (photometric != PHOTOMETRIC_RGB && photometric != PHOTOMETRIC_MINISBLACK))
            return std::nullopt;
    } else if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) {
        return std::nullopt;
    }

    if (layout.colours == Colours::YCbCr && layout.compression == COMPRESSION_JPEG) {
        // libjpeg turns the samples into RGB itself, at full resolution.
        if (layout.separate || bits != 8 || samples != 3 ||
            !TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
            return std::nullopt;
        layout.colours = Colours::Rgb;
        layout.alpha = false;
        layout.samples = 3;
    } else if (layout.colours == Colours::YCbCr) {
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
    if (layout.colours == Colours::Grey && bits == 1 && samples == 1) {
        layout.output = Output::Copy;
        layout.format = QImage::Format_Mono;
    } else if (layout.colours == Colours::Grey && !layout.minIsWhite && bits == 8 && samples == 1) {
        layout.output = Output::Copy;
        layout.format = QImage::Format_Grayscale8;
    } else if (layout.colours == Colours::Grey && !layout.minIsWhite && bits == 16 && samples == 1 &&
               !layout.floating) {
        layout.output = Output::Copy;
        layout.format = QImage::Format_Grayscale16;
    } else if ((layout.colours == Colours::Grey || layout.colours == Colours::Palette) && bits == 8 && samples == 1) {
        layout.output = Output::Copy;
        layout.format = QImage::Format_Indexed8;
    } else if ((layout.floating || bits == 16) && !layout.minIsWhite &&
               (layout.colours == Colours::Rgb || layout.colours == Colours::Grey)) {
        layout.output = Output::Wide;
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
        layout.output = Output::Argb8;
        // libtiff's RGBA reading takes 8 bits of each sample, and reads only the layouts below.
        const bool read = layout.colours == Colours::Grey      ? bits <= 8 || !layout.alpha
                          : layout.colours == Colours::Palette ? bits < 8 && samples == 1
                          : layout.colours == Colours::Cmyk    ? bits >= 8
                                                               : bits == 8;
        if (!read || layout.floating || (bits < 8 && samples > 1 && !layout.separate))
            return std::nullopt;
        layout.format = samples < 4     ? QImage::Format_RGB32
                        : premultiplied ? QImage::Format_ARGB32_Premultiplied
                                        : QImage::Format_ARGB32;
    }

    if (layout.colours == Colours::Palette) {
        uint16_t *red = nullptr;
        uint16_t *green = nullptr;
        uint16_t *blue = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
            return std::nullopt;
        const int entries = 1 << bits;
        if (layout.output == Output::Copy) {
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
    if (layout.colours == Colours::YCbCr &&
        (layout.blockWidth % uint32_t(layout.subsampleX) != 0 ||
         (layout.blockHeight % uint32_t(layout.subsampleY) != 0 && layout.blockHeight != height)))
        return std::nullopt;
    return layout;
}

/// The bytes of one row of a strip or tile of one plane, as libtiff decodes it.
qint64 BlockRowBytes(const TiffLayout &layout)
{
    if (layout.colours == Colours::YCbCr) {
        // A row of blocks of chroma subsampling: each block's luma samples, then its Cb and Cr.
        const qint64 blocks = (qint64(layout.blockWidth) + layout.subsampleX - 1) / layout.subsampleX;
        return blocks * (layout.subsampleX * layout.subsampleY + 2);
    }
    const int perPixel = layout.separate ? 1 : layout.samples;
    return (qint64(layout.blockWidth) * perPixel * layout.bits + 7) / 8;
}

/// The rows BlockRowBytes counts in a strip or tile of `rows` rows of pixels.
qint64 BlockRows(const TiffLayout &layout, qint64 rows)
{
    return layout.colours == Colours::YCbCr ? (rows + layout.subsampleY - 1) / layout.subsampleY : rows;
}

/// The strip or tile `block` of plane `plane`, as libtiff numbers them.
uint32_t BlockIndex(const TiffLayout &layout, int plane, uint32_t block)
{
    return uint32_t(plane) * layout.blocksPerPlane + block;
}

/// Whether every strip or tile the picture is made of lies within the file and holds bytes: libtiff
/// would read one of no bytes, or at offset 0, as whatever memory or header bytes are there.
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

/// The photometric interpretation the first directory itself holds, read from its entry; 0 where it
/// has none. libtiff reads some that disagree with the other tags as another without a word (a palette
/// without its colour map as grey).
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

/// The memory the decoder's own buffers take beyond the picture: a strip or tile decoded, libtiff's
/// copy of its compressed bytes, and for JPEG strips held whole until their last scan, their
/// coefficients. Reads the header of each JPEG strip or tile from the device; nullopt when one does
/// not read.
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

/// @brief A TIFF file opened, with its first page's layout and what its decode takes.
struct OpenedTiff
{
    TiffHandle tiff;
    TiffLayout layout;
    TiffDeclaration declaration;
};

/// Opens the file on `read`'s device and reads what its first page declares, checking every strip and
/// tile it is made of; nullopt for a file that does not decode by its header.
std::optional<OpenedTiff> OpenDeclared(TiffRead &read, qint64 mostAllocation)
{
    read.start = read.device.pos();
    read.size = read.device.size() - read.start;
    TiffHandle tiff = OpenTiff(read, mostAllocation);
    if (!tiff)
        return std::nullopt;
    std::optional<TiffLayout> layout = ReadLayout(tiff.get());
    if (!layout || read.refused || !BlocksWithinFile(tiff.get(), *layout, read.size))
        return std::nullopt;
    uint16_t photometric = 0;
    TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    const uint16_t written = WrittenPhotometric(tiff.get(), read);
    if (written != 0 && written != photometric)
        return std::nullopt;
    const std::optional<qint64> decoderBytes = DecoderBytes(tiff.get(), *layout, read);
    if (!decoderBytes || read.refused)
        return std::nullopt;
    const TiffDeclaration declaration{layout->size, layout->format, *decoderBytes};
    return OpenedTiff{std::move(tiff), std::move(*layout), declaration};
}

// ---------------------------------------------------------------------------------------------------
// Samples into pixels

/// Where channel red, green, blue and alpha lie in a 32-bit pixel's bytes.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr int kByteOf[4] = {2, 1, 0, 3};
#else
constexpr int kByteOf[4] = {1, 2, 3, 0};
#endif

/// Sample `index` of a row of samples of `bits` bits (1, 2, 4, 8 or 16, the last in the machine's
/// order, as libtiff gives them).
inline uint32_t SampleOf(const uchar *row, qint64 index, int bits)
{
    switch (bits) {
    case 8:
        return row[index];
    case 16: {
        uint16_t value;
        std::memcpy(&value, row + index * 2, 2);
        return value;
    }
    default: {
        const qint64 bit = index * bits;
        return uint32_t(row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
    }
    }
}

/// Qt's rounding of a 16-bit value to 8 bits.
inline uint32_t Div257(uint32_t value)
{
    return (value + 128 - ((value + 128) >> 8)) >> 8;
}

/// @brief Puts the decoded rows of strips and tiles into the picture.
class PixelPutter
{
public:
    PixelPutter(TIFF *tiff, const TiffLayout &layout, Picture &picture) : myLayout(layout), myPicture(picture)
    {
        // libtiff's RGBA reading: grey levels spread over 0..255, of 16 bits the high byte.
        const int top = layout.bits >= 8 ? 255 : (1 << layout.bits) - 1;
        for (int i = 0; i <= top; ++i)
            myGrey[std::size_t(i)] = uint8_t(layout.minIsWhite ? (top - i) * 255 / top : i * 255 / top);
        if (layout.floating)
            myOne = layout.bits == 16 ? 0x3C00u : 0x3F800000u;
        if (layout.colours == Colours::YCbCr)
            SetUpYCbCr(tiff);
    }

    bool Ready() const { return myLayout.colours != Colours::YCbCr || myYCbCr; }

    /// Puts `count` pixels of row `y` from column `x`, from `samples`, a decoded row of plane `plane`.
    void PutRow(const uchar *samples, int plane, int x, int y, int count)
    {
        switch (myLayout.output) {
        case Output::Copy:
            PutCopied(samples, x, y, count);
            break;
        case Output::Wide:
            PutWide(samples, plane, x, y, count);
            break;
        case Output::Argb8:
            PutArgb8(samples, plane, x, y, count);
            break;
        }
    }

    /// Puts a row of YCbCr blocks: `count` pixels of rows `y` on, from column `x`.
    void PutYCbCrBlocks(const uchar *blocks, int x, int y, int count)
    {
        const int across = myLayout.subsampleX;
        const int down = myLayout.subsampleY;
        const int rows = std::min(down, myPicture.height() - y);
        const uchar *block = blocks;
        for (int left = 0; left < count; left += across, block += across * down + 2) {
            const int32_t cb = block[across * down];
            const int32_t cr = block[across * down + 1];
            for (int row = 0; row < rows; ++row) {
                auto *out = reinterpret_cast<QRgb *>(myPicture.scanLine(y + row)) + x + left;
                for (int column = 0; column < across && left + column < count; ++column) {
                    uint32_t red, green, blue;
                    TIFFYCbCrtoRGB(myYCbCr, block[row * across + column], cb, cr, &red, &green, &blue);
                    out[column] = qRgb(int(red), int(green), int(blue));
                }
            }
        }
    }

    /// What only the whole pixel decides, once every plane is in: CMYK turned into RGB, as libtiff's
    /// RGBA reading turns 8-bit CMYK.
    void Finish()
    {
        if (myLayout.output != Output::Argb8 || myLayout.colours != Colours::Cmyk)
            return;
        for (int y = 0; y < myPicture.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(myPicture.scanLine(y));
            for (int x = 0; x < myPicture.width(); ++x) {
                // Stored as cyan, magenta, yellow and black where red, green, blue and alpha go.
                const QRgb ink = row[x];
                const int white = 255 - qAlpha(ink);
                row[x] = qRgb(white * (255 - qRed(ink)) / 255, white * (255 - qGreen(ink)) / 255,
                              white * (255 - qBlue(ink)) / 255);
            }
        }
    }

private:
    void PutCopied(const uchar *samples, int x, int y, int count)
    {
        uchar *out = myPicture.scanLine(y);
        const int bits = myLayout.bits;
        if (bits == 1 && x % 8 != 0) {
            for (int i = 0; i < count; ++i) {
                const int at = x + i;
                const uchar mask = uchar(0x80 >> (at % 8));
                out[at / 8] = uchar(SampleOf(samples, i, 1) ? out[at / 8] | mask : out[at / 8] & ~mask);
            }
            return;
        }
        std::memcpy(out + qint64(x) * bits / 8, samples, std::size_t((qint64(count) * bits + 7) / 8));
    }

    void PutWide(const uchar *samples, int plane, int x, int y, int count)
    {
        const int first = myLayout.separate ? plane : 0;
        const int perPixel = myLayout.separate ? 1 : myLayout.samples;
        const int last = std::min(first + perPixel, UsedSamples(myLayout));
        const bool grey = myLayout.colours == Colours::Grey;
        if (myLayout.bits == 16) {
            auto *out = reinterpret_cast<uint16_t *>(myPicture.scanLine(y)) + qint64(x) * 4;
            const uint16_t one = uint16_t(myOne ? myOne : 0xFFFFu);
            for (int i = 0; i < count; ++i, out += 4) {
                const uint16_t *in = reinterpret_cast<const uint16_t *>(samples) + qint64(i) * perPixel;
                for (int s = first; s < last; ++s)
                    PutWideSample(out, s, in[s - first], grey);
                if (first == 0 && !myLayout.alpha)
                    out[3] = one;
            }
        } else {
            auto *out = reinterpret_cast<uint32_t *>(myPicture.scanLine(y)) + qint64(x) * 4;
            for (int i = 0; i < count; ++i, out += 4) {
                uint32_t in[8];
                std::memcpy(in, samples + qint64(i) * perPixel * 4, std::size_t(std::min(perPixel, 8)) * 4);
                for (int s = first; s < last; ++s)
                    PutWideSample(out, s, in[s - first], grey);
                if (first == 0 && !myLayout.alpha)
                    out[3] = myOne;
            }
        }
    }

    template <typename Channel> static void PutWideSample(Channel *out, int sample, Channel value, bool grey)
    {
        if (grey && sample == 0)
            out[0] = out[1] = out[2] = value;
        else
            out[grey ? 3 : sample] = value;
    }

    /// Sample `sample`'s value, of the layout's bits, as 8 bits of its channel.
    uint8_t EightBits(uint32_t value, int sample) const
    {
        if (myLayout.colours == Colours::Grey && sample == 0)
            return myGrey[myLayout.bits == 16 ? value >> 8 : value];
        if (myLayout.bits == 16)
            return uint8_t(myLayout.colours == Colours::Cmyk ? Div257(value) : value >> 8);
        if (myLayout.bits < 8)
            return uint8_t(value * 255 / ((1u << myLayout.bits) - 1));
        return uint8_t(value);
    }

    void PutArgb8(const uchar *samples, int plane, int x, int y, int count)
    {
        auto *out = reinterpret_cast<QRgb *>(myPicture.scanLine(y)) + x;
        const int bits = myLayout.bits;
        if (myLayout.colours == Colours::Palette) {
            for (int i = 0; i < count; ++i)
                out[i] = myLayout.palette[SampleOf(samples, i, bits)];
            return;
        }
        if (myLayout.colours == Colours::Rgb && !myLayout.separate && bits == 8) {
            const int step = myLayout.samples;
            if (myLayout.alpha)
                for (int i = 0; i < count; ++i, samples += step)
                    out[i] = qRgba(samples[0], samples[1], samples[2], samples[3]);
            else
                for (int i = 0; i < count; ++i, samples += step)
                    out[i] = qRgb(samples[0], samples[1], samples[2]);
            return;
        }
        const int first = myLayout.separate ? plane : 0;
        const int perPixel = myLayout.separate ? 1 : myLayout.samples;
        const int last = std::min(first + perPixel, UsedSamples(myLayout));
        const bool grey = myLayout.colours == Colours::Grey;
        const bool opaque = first == 0 && !myLayout.alpha && myLayout.colours != Colours::Cmyk;
        for (int i = 0; i < count; ++i) {
            auto *bytes = reinterpret_cast<uint8_t *>(out + i);
            for (int s = first; s < last; ++s) {
                const uint8_t value = EightBits(SampleOf(samples, qint64(i) * perPixel + s - first, bits), s);
                if (grey && s == 0)
                    bytes[kByteOf[0]] = bytes[kByteOf[1]] = bytes[kByteOf[2]] = value;
                else
                    bytes[kByteOf[grey ? 3 : s]] = value;
            }
            if (opaque)
                bytes[kByteOf[3]] = 255;
        }
    }

    void SetUpYCbCr(TIFF *tiff)
    {
        float *luma = nullptr;
        float *reference = nullptr;
        if (!TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRCOEFFICIENTS, &luma) ||
            !TIFFGetFieldDefaulted(tiff, TIFFTAG_REFERENCEBLACKWHITE, &reference) || !luma || !reference)
            return;
        // The tables TIFFYCbCrToRGBInit fills follow the header, as libtiff lays them out.
        myYCbCrTables.resize(sizeof(TIFFYCbCrToRGB) + sizeof(long) + 4 * 256 * sizeof(TIFFRGBValue) +
                             2 * 256 * sizeof(int) + 3 * 256 * sizeof(int32_t));
        myYCbCr = reinterpret_cast<TIFFYCbCrToRGB *>(myYCbCrTables.data());
        if (TIFFYCbCrToRGBInit(myYCbCr, luma, reference) < 0)
            myYCbCr = nullptr;
    }

private:
    const TiffLayout &myLayout;
    Picture &myPicture;
    std::array<uint8_t, 256> myGrey{};
    uint32_t myOne = 0;
    std::vector<unsigned char> myYCbCrTables;
    TIFFYCbCrToRGB *myYCbCr = nullptr;
};

} // namespace

std::optional<TiffDeclaration> DeclaredTiff(QIODevice &device)
{
    TiffRead read(device);
    const std::optional<OpenedTiff> opened = OpenDeclared(read, 0);
    if (!opened)
        return std::nullopt;
    return opened->declaration;
}

Picture DecodeTiff(QIODevice &device, qint64 mostBytes)
{
    TiffRead read(device);
    std::optional<OpenedTiff> opened = OpenDeclared(read, mostBytes < kNoMemoryBound ? mostBytes : 0);
    if (!opened)
        return {};
    const TiffDeclaration &declared = opened->declaration;
    if (DecodeBytes(declared.size, declared.format, declared.decoderBytes) > mostBytes)
        return {};
    TIFF *tiff = opened->tiff.get();
    const TiffLayout &layout = opened->layout;
    Picture picture(layout.size, layout.format);
    if (picture.isNull())
        return {};
    if (layout.format == QImage::Format_Mono) {
        picture.setColorTable(
            {layout.minIsWhite ? 0xFFFFFFFFu : 0xFF000000u, layout.minIsWhite ? 0xFF000000u : 0xFFFFFFFFu});
    } else if (layout.format == QImage::Format_Indexed8) {
        picture.setColorTable(QList<QRgb>(layout.palette.begin(), layout.palette.end()));
    }
    PixelPutter putter(tiff, layout, picture);
    if (!putter.Ready())
        return {};
    // libjpeg says nothing of a component that no scan of a strip carries: it would show as zero.
    std::unique_ptr<uchar[]> compressed;
    qint64 compressedSize = 0;
    const auto everyComponentCarried = [&](uint32_t index) {
        const qint64 size = qint64(TIFFGetStrileByteCount(tiff, index));
        if (size > compressedSize) {
            compressed.reset(new (std::nothrow) uchar[std::size_t(size)]);
            compressedSize = compressed ? size : 0;
        }
        if (!compressed)
            return false;
        const tmsize_t got = layout.tiled ? TIFFReadRawTile(tiff, index, compressed.get(), tmsize_t(size))
                                          : TIFFReadRawStrip(tiff, index, compressed.get(), tmsize_t(size));
        return got == size &&
               JpegDataCoversEveryComponent(QByteArrayView(reinterpret_cast<const char *>(compressed.get()), got));
    };
    const qint64 rowBytes = BlockRowBytes(layout);
    // Every byte a strip or tile needs is decoded into it, or the read fails: it starts as it comes.
    const std::unique_ptr<uchar[]> buffer(new (std::nothrow)
                                              uchar[std::size_t(rowBytes * BlockRows(layout, layout.blockHeight))]);
    if (!buffer)
        return {};
    const uint32_t across = (uint32_t(layout.size.width()) + layout.blockWidth - 1) / layout.blockWidth;
    for (int plane = 0; plane < UsedPlanes(layout); ++plane)
        for (uint32_t block = 0; block < layout.blocksPerPlane; ++block) {
            const int left = int(qint64(block % across) * layout.blockWidth);
            const int top = int(qint64(block / across) * layout.blockHeight);
            const int rows = int(std::min<qint64>(layout.blockHeight, layout.size.height() - top));
            const int count = int(std::min<qint64>(layout.blockWidth, layout.size.width() - left));
            // A strip's last may hold fewer rows; a tile always holds them all.
            const qint64 wanted = rowBytes * BlockRows(layout, layout.tiled ? layout.blockHeight : rows);
            const uint32_t index = BlockIndex(layout, plane, block);
            if (layout.compression == COMPRESSION_JPEG && !everyComponentCarried(index))
                return {};
            const tmsize_t got = layout.tiled ? TIFFReadEncodedTile(tiff, index, buffer.get(), tmsize_t(wanted))
                                              : TIFFReadEncodedStrip(tiff, index, buffer.get(), tmsize_t(wanted));
            if (got != tmsize_t(wanted) || read.refused)
                return {};
            if (layout.colours == Colours::YCbCr) {
                for (int y = 0; y < rows; y += layout.subsampleY)
                    putter.PutYCbCrBlocks(buffer.get() + y / layout.subsampleY * rowBytes, left, top + y, count);
                continue;
            }
            for (int y = 0; y < rows; ++y)
                putter.PutRow(buffer.get() + y * rowBytes, plane, left, top + y, count);
        }
    putter.Finish();
    return picture;
}
