#pragma once

// TIFF files of any layout written by libtiff's own writer, with samples the tests know. Header-only,
// like PixelFixtures.h.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

/// @brief What TiffWriterFile writes: the picture's tags and how its samples are laid out.
struct TiffWriterLayout
{
    int width = 40;
    int height = 30;
    int bits = 8;
    int samples = 3;
    int photometric = PHOTOMETRIC_RGB;
    int compression = COMPRESSION_NONE;
    int sampleFormat = SAMPLEFORMAT_UINT;
    bool separate = false; ///< planar configuration: one plane a sample
    int tileWidth = 0;     ///< 0: strips
    int tileHeight = 0;
    int rowsPerStrip = 8;
    int extraSample = -1; ///< the first extra sample's kind (EXTRASAMPLE_*); -1 for none
    int orientation = 0;  ///< 0: no orientation tag
    bool bigTiff = false;
    bool bigEndian = false;
    std::vector<uint16_t> colourMap = {}; ///< red, green then blue, 1 << bits entries each
    int chromaSubsampling = 0;            ///< YCbCr other than JPEG: Cb and Cr once a block this wide (1, 2 or 4)
    int chromaDown = 0;                   ///< and this high; 0: as wide
    bool smooth = false;                  ///< samples of a smooth ramp, which lossy compression keeps close
};

/// An integer sample of the picture, of `bits` bits: varied enough that a shifted, swapped or
/// unwritten part shows; of a smooth ramp where `smooth`.
inline uint32_t TiffSampleAt(int x, int y, int sample, int bits, bool smooth = false)
{
    if (smooth)
        return uint32_t(x * 2 + y * 2 + sample * 40) & 0xFF;
    const uint32_t value = uint32_t(x * 37 + y * 101 + sample * 71 + x * y * 3) * 2654435761u >> 7;
    return bits >= 32 ? value : value & ((1u << bits) - 1);
}

/// A floating-point sample of the picture, within 0 to 1, as TiffSampleAt's of 16 bits scaled.
inline float TiffFloatSampleAt(int x, int y, int sample)
{
    return float(TiffSampleAt(x, y, sample, 16)) / 65535.0f;
}

/// The IEEE half-precision bits nearest `value` (within 0 to 1, never a denormal worth keeping).
inline uint16_t HalfBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const int exponent = int(bits >> 23 & 0xFF) - 127 + 15;
    if (exponent <= 0)
        return 0;
    uint32_t mantissa = bits & 0x7FFFFF;
    uint32_t half = uint32_t(exponent) << 10 | mantissa >> 13;
    if ((mantissa & 0x1FFF) > 0x1000 || ((mantissa & 0x1FFF) == 0x1000 && (half & 1)))
        ++half;
    return uint16_t(half);
}

/// The float that half-precision `half` holds.
inline float HalfValue(uint16_t half)
{
    const int exponent = half >> 10 & 0x1F;
    const float mantissa = float(half & 0x3FF);
    if (exponent == 0)
        return mantissa / 1024.0f / 16384.0f;
    return (1.0f + mantissa / 1024.0f) * float(1 << exponent) / float(1 << 15);
}

/// The packed samples of `count` samples of row `y` from column `left`, samples `first` to
/// `first + perPixel` of each pixel, as a TIFF row holds them.
inline void PackTiffRow(const TiffWriterLayout &layout, int left, int y, int count, int first, int perPixel,
                        uint8_t *out)
{
    if (layout.bits < 8) {
        const int rowBits = count * perPixel * layout.bits;
        std::memset(out, 0, std::size_t((rowBits + 7) / 8));
        int bit = 0;
        for (int x = 0; x < count; ++x)
            for (int s = 0; s < perPixel; ++s, bit += layout.bits)
                out[bit / 8] |=
                    uint8_t(TiffSampleAt(left + x, y, first + s, layout.bits) << (8 - layout.bits - bit % 8));
        return;
    }
    for (int x = 0; x < count; ++x) {
        for (int s = 0; s < perPixel; ++s) {
            const int at = x * perPixel + s;
            if (layout.sampleFormat == SAMPLEFORMAT_IEEEFP && layout.bits == 32) {
                const float value = TiffFloatSampleAt(left + x, y, first + s);
                std::memcpy(out + at * 4, &value, 4);
            } else if (layout.sampleFormat == SAMPLEFORMAT_IEEEFP) {
                const uint16_t value = HalfBits(TiffFloatSampleAt(left + x, y, first + s));
                std::memcpy(out + at * 2, &value, 2);
            } else if (layout.bits == 16) {
                const uint16_t value = uint16_t(TiffSampleAt(left + x, y, first + s, 16));
                std::memcpy(out + at * 2, &value, 2);
            } else {
                out[at] = uint8_t(TiffSampleAt(left + x, y, first + s, 8, layout.smooth));
            }
        }
    }
}

/// The bytes of the TIFF file libtiff's writer makes in `mode` (as TIFFOpen takes it), with `write`
/// setting its tags and writing its pixels; empty where libtiff does not open the file.
inline QByteArray WrittenByLibtiff(const char *mode, const std::function<void(TIFF *)> &write)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fixture.tif"));
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), mode);
    EXPECT_NE(tiff, nullptr);
    if (!tiff)
        return {};
    write(tiff);
    TIFFClose(tiff);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

/// An 8-bit TIFF file of one strip of `width` x `height`, `samples` a pixel (grey or RGB), whose data is
/// `strip` as it is, for `compression`: data no writer of libtiff's would make.
inline QByteArray OneRawStripFile(int width, int height, int samples, int compression, const QByteArray &strip)
{
    return WrittenByLibtiff("wl", [&](TIFF *tiff) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
        EXPECT_EQ(TIFFWriteRawStrip(tiff, 0, const_cast<char *>(strip.constData()), strip.size()), strip.size());
    });
}

/// A TIFF file of `layout`, whose samples are TiffSampleAt's (TiffFloatSampleAt's for floating point),
/// written by libtiff; `more` sets further tags before the pixels.
inline QByteArray TiffWriterFile(const TiffWriterLayout &layout, const std::function<void(TIFF *)> &more = {})
{
    const char *mode = layout.bigTiff ? (layout.bigEndian ? "w8b" : "w8l") : (layout.bigEndian ? "wb" : "wl");
    return WrittenByLibtiff(mode, [&](TIFF *tiff) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, layout.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, layout.height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
        TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, layout.sampleFormat);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
        if (layout.compression == COMPRESSION_JPEG)
            TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 95);
        if (layout.compression == COMPRESSION_WEBP)
            TIFFSetField(tiff, TIFFTAG_WEBP_LOSSLESS, 1);
        if (layout.extraSample >= 0) {
            const uint16_t kind = uint16_t(layout.extraSample);
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
        }
        if (layout.orientation > 0)
            TIFFSetField(tiff, TIFFTAG_ORIENTATION, layout.orientation);
        if (!layout.colourMap.empty()) {
            const std::size_t entries = layout.colourMap.size() / 3;
            TIFFSetField(tiff, TIFFTAG_COLORMAP, layout.colourMap.data(), layout.colourMap.data() + entries,
                         layout.colourMap.data() + 2 * entries);
        }
        if (layout.compression == COMPRESSION_JPEG && layout.photometric == PHOTOMETRIC_YCBCR)
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        const int across = layout.chromaSubsampling;
        const int down = layout.chromaDown > 0 ? layout.chromaDown : across;
        if (layout.chromaSubsampling > 0)
            TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, across, down);
        if (more)
            more(tiff);
        const int planes = layout.separate ? layout.samples : 1;
        const int perPixel = layout.separate ? 1 : layout.samples;
        if (layout.tileWidth > 0) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, layout.tileWidth);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, layout.tileHeight);
            const tmsize_t rowBytes = (tmsize_t(layout.tileWidth) * perPixel * layout.bits + 7) / 8;
            std::vector<uint8_t> tile(std::size_t(rowBytes * layout.tileHeight));
            for (int plane = 0; plane < planes; ++plane)
                for (int top = 0; top < layout.height; top += layout.tileHeight)
                    for (int left = 0; left < layout.width; left += layout.tileWidth) {
                        for (int y = 0; y < layout.tileHeight; ++y)
                            PackTiffRow(layout, left, top + y, layout.tileWidth, plane, perPixel,
                                        tile.data() + y * rowBytes);
                        const uint32_t index = TIFFComputeTile(tiff, uint32_t(left), uint32_t(top), 0, uint16_t(plane));
                        EXPECT_GE(TIFFWriteEncodedTile(tiff, index, tile.data(), tmsize_t(tile.size())), 0);
                    }
        } else if (layout.chromaSubsampling > 0 && !layout.separate) {
            // Blocks of luma samples, then the block's one Cb and one Cr: those of its first pixel. A block
            // past the picture's edge is padded with samples of its own.
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
            for (int top = 0; top < layout.height; top += layout.rowsPerStrip) {
                std::vector<uint8_t> strip;
                for (int y = top; y < std::min(top + layout.rowsPerStrip, layout.height); y += down)
                    for (int x = 0; x < layout.width; x += across) {
                        for (int dy = 0; dy < down; ++dy)
                            for (int dx = 0; dx < across; ++dx)
                                strip.push_back(uint8_t(TiffSampleAt(x + dx, y + dy, 0, 8)));
                        strip.push_back(uint8_t(TiffSampleAt(x, y, 1, 8)));
                        strip.push_back(uint8_t(TiffSampleAt(x, y, 2, 8)));
                    }
                const uint32_t index = TIFFComputeStrip(tiff, uint32_t(top), 0);
                EXPECT_GE(TIFFWriteEncodedStrip(tiff, index, strip.data(), tmsize_t(strip.size())), 0);
            }
        } else {
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
            const tmsize_t rowBytes = (tmsize_t(layout.width) * perPixel * layout.bits + 7) / 8;
            for (int plane = 0; plane < planes; ++plane)
                for (int top = 0; top < layout.height; top += layout.rowsPerStrip) {
                    const int rows = std::min(layout.rowsPerStrip, layout.height - top);
                    std::vector<uint8_t> strip(std::size_t(rowBytes * rows));
                    for (int y = 0; y < rows; ++y)
                        PackTiffRow(layout, 0, top + y, layout.width, plane, perPixel, strip.data() + y * rowBytes);
                    const uint32_t index = TIFFComputeStrip(tiff, uint32_t(top), uint16_t(plane));
                    EXPECT_GE(TIFFWriteEncodedStrip(tiff, index, strip.data(), tmsize_t(strip.size())), 0);
                }
        }
    });
}

/// A YCbCr TIFF file of JPEG strips of `rows` rows each of a `width` wide picture, whose luma is sampled
/// 2 x 2: each strip holds one whole JPEG stream of `strips`, as it is.
inline QByteArray JpegStripsFile(const std::vector<QByteArray> &strips, int width, int rows)
{
    return WrittenByLibtiff("wl", [&](TIFF *tiff) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, rows * int(strips.size()));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows);
        for (std::size_t i = 0; i < strips.size(); ++i)
            EXPECT_EQ(TIFFWriteRawStrip(tiff, uint32_t(i), const_cast<char *>(strips[i].constData()), strips[i].size()),
                      strips[i].size());
    });
}

/// A YCbCr TIFF file of one JPEG strip holding `jpeg`, a whole stream of a `side` x `side` picture.
inline QByteArray JpegStripFile(const QByteArray &jpeg, int side)
{
    return JpegStripsFile({jpeg}, side, side);
}

// ---- The first directory of a classic little-endian file, as TiffWriterFile writes by default.

/// Where the first directory's entry for `tag` starts in the little-endian classic TIFF `file`; -1
/// where it has none.
inline qsizetype TiffEntryOf(const QByteArray &file, quint16 tag)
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

/// Where value `index` (-1: the last) of the entry for `tag`, of one or more SHORT or LONG values, lies
/// in the little-endian classic TIFF `file`, and whether it is a LONG; -1, and a failure, where the
/// first directory has no entry for `tag`.
inline std::pair<qsizetype, bool> TiffEntryValueAt(const QByteArray &file, quint16 tag, int index)
{
    const qsizetype entry = TiffEntryOf(file, tag);
    EXPECT_GE(entry, 0) << "no entry for tag " << tag;
    if (entry < 0)
        return {-1, false};
    const bool wide = qFromLittleEndian<quint16>(file.constData() + entry + 2) == TIFF_LONG;
    const quint32 count = qFromLittleEndian<quint32>(file.constData() + entry + 4);
    const quint32 size = wide ? 4 : 2;
    const qsizetype values =
        count * size <= 4 ? entry + 8 : qsizetype(qFromLittleEndian<quint32>(file.constData() + entry + 8));
    return {values + qsizetype(index < 0 ? count - 1 : quint32(index)) * size, wide};
}

/// Value `index` (-1: the last) of the entry for `tag`, of SHORT or LONG values; 0 where there is none.
inline quint32 TiffEntryValue(const QByteArray &file, quint16 tag, int index = 0)
{
    const auto [at, wide] = TiffEntryValueAt(file, tag, index);
    if (at < 0)
        return 0;
    return wide ? qFromLittleEndian<quint32>(file.constData() + at) : qFromLittleEndian<quint16>(file.constData() + at);
}

/// `file` with value `index` (-1: the last) of the entry for `tag`, of SHORT or LONG values, set to
/// `value`.
inline QByteArray WithTiffEntryValue(QByteArray file, quint16 tag, quint32 value, int index = 0)
{
    const auto [at, wide] = TiffEntryValueAt(file, tag, index);
    if (at >= 0 && wide)
        qToLittleEndian<quint32>(value, file.data() + at);
    else if (at >= 0)
        qToLittleEndian<quint16>(quint16(value), file.data() + at);
    return file;
}
