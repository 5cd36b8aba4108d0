#pragma once

// Old-style JPEG TIFF files (compression 6), as no writer makes them any more and libtiff cannot:
// written by hand. Header-only, like TiffWriter.h.

#include <QByteArray>
#include <QtEndian>
#include <tiffio.h>

#include <cstring>
#include <utility>
#include <vector>

/// @brief One entry of a TIFF directory as written: tag, type, count and the 4 bytes of its value or
///        offset.
struct OldStyleJpegEntry
{
    quint16 tag;
    quint16 type;
    quint32 count;
    quint32 value;
};

/// An old-style JPEG TIFF file of one strip, the whole JFIF stream `jpeg` of a `width` x `height`
/// picture, to which both the strip and JPEGInterchangeFormat point. Its YCbCrSubsampling tag says
/// `subsampling` (across, down), or is left out where that is {0, 0}; `more` entries follow the
/// picture's own, in ascending order of tags after them.
inline QByteArray OldStyleJpegFile(const QByteArray &jpeg, int width, int height,
                                   std::pair<int, int> subsampling = {2, 2},
                                   const std::vector<OldStyleJpegEntry> &more = {})
{
    const quint32 streamAt = 8;
    const quint32 length = quint32(jpeg.size());
    const quint32 directory = streamAt + length + length % 2;
    std::vector<OldStyleJpegEntry> entries = {
        {TIFFTAG_IMAGEWIDTH, TIFF_LONG, 1, quint32(width)},
        {TIFFTAG_IMAGELENGTH, TIFF_LONG, 1, quint32(height)},
        {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 3, 0}, // after the directory
        {TIFFTAG_COMPRESSION, TIFF_SHORT, 1, COMPRESSION_OJPEG},
        {TIFFTAG_PHOTOMETRIC, TIFF_SHORT, 1, PHOTOMETRIC_YCBCR},
        {TIFFTAG_STRIPOFFSETS, TIFF_LONG, 1, streamAt},
        {TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1, 3},
        {TIFFTAG_ROWSPERSTRIP, TIFF_LONG, 1, quint32(height)},
        {TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, 1, length},
        {TIFFTAG_JPEGIFOFFSET, TIFF_LONG, 1, streamAt},
        {TIFFTAG_JPEGIFBYTECOUNT, TIFF_LONG, 1, length},
    };
    if (subsampling.first > 0)
        entries.push_back(
            {TIFFTAG_YCBCRSUBSAMPLING, TIFF_SHORT, 2, quint32(subsampling.first) | quint32(subsampling.second) << 16});
    entries.insert(entries.end(), more.begin(), more.end());
    const quint32 bitsAt = directory + 2 + 12 * quint32(entries.size()) + 4;
    QByteArray file(qsizetype(bitsAt + 6), '\0');
    std::memcpy(file.data(), "II*\0", 4);
    qToLittleEndian<quint32>(directory, file.data() + 4);
    std::memcpy(file.data() + streamAt, jpeg.constData(), std::size_t(length));
    qToLittleEndian<quint16>(quint16(entries.size()), file.data() + directory);
    char *entry = file.data() + directory + 2;
    for (const OldStyleJpegEntry &e : entries) {
        qToLittleEndian<quint16>(e.tag, entry);
        qToLittleEndian<quint16>(e.type, entry + 2);
        qToLittleEndian<quint32>(e.count, entry + 4);
        // A value of one SHORT lies in the entry's first two bytes.
        qToLittleEndian<quint32>(e.tag == TIFFTAG_BITSPERSAMPLE ? bitsAt : e.value, entry + 8);
        entry += 12;
    }
    for (int sample = 0; sample < 3; ++sample)
        qToLittleEndian<quint16>(8, file.data() + bitsAt + 2 * sample);
    return file;
}
