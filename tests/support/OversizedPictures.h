#pragma once

// Small, complete files that declare pictures far larger than an open may take without asking, made by
// the tests themselves: what a decompression bomb looks like to each reader. Header-only, like
// JpegFixtures.h; only the tests that include it reach libjpeg.

#include "support/ScriptedUiServices.h"

#include "app/PictureType.h"
#include "picture_files/PictureBudget.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio> // jpeglib.h names FILE without including its header
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

/// What a picture of the largest size, 32767 x 32767, takes decoded: about 4.3 GB.
constexpr qint64 kLargestPictureBytes = qint64(kMaxPictureSide) * kMaxPictureSide * 4;

/// Where the header segment of `marker` starts (at its FF byte) in `jpeg`; -1 when the scan comes first.
inline qsizetype JpegSegmentAt(const QByteArray &jpeg, uchar marker)
{
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF && uchar(jpeg[at + 1]) != 0xDA) {
        if (uchar(jpeg[at + 1]) == marker)
            return at;
        at += 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
    }
    return -1;
}

/// One JPEG header segment of `marker` holding `payload`.
inline QByteArray JpegSegment(uchar marker, const QByteArray &payload)
{
    QByteArray segment("\xFF");
    segment += char(marker);
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xFF);
    return segment + payload;
}

/// A frame header segment of `marker` (0xC0 baseline, 0xC2 progressive) for a `width` x `height` picture
/// of one grey component with quantisation table 0.
inline QByteArray JpegFrameHeader(uchar marker, int width, int height)
{
    QByteArray frame(1, 8);
    frame += char(height >> 8);
    frame += char(height & 0xFF);
    frame += char(width >> 8);
    frame += char(width & 0xFF);
    frame += QByteArray("\x01\x01\x11\x00", 4);
    return JpegSegment(marker, frame);
}

/// `jpeg` with `segments` right after its start marker.
inline QByteArray WithJpegSegments(const QByteArray &jpeg, const QByteArray &segments)
{
    return jpeg.left(2) + segments + jpeg.mid(2);
}

/// A picture that starts FF D8 FF E1, as the pictures of an MPO file do.
inline QByteArray WithExifSegment(const QByteArray &jpeg)
{
    return WithJpegSegments(jpeg, JpegSegment(0xE1, QByteArray("Exif\0\0", 6) + QByteArray(24, 'e')));
}

/// A complete arithmetic-coded grey JPEG of 32767 x 32767 pixels of middle grey, about a hundred bytes
/// (two hundred progressive), that libjpeg decodes whole.
/// @note Every block of such a picture codes the same few decisions, and the coder's output settles
///       into zero bytes, which it leaves out: libjpeg writes the same scan bytes for every picture of
///       this kind from 1000 pixels a side on (3000 progressive). The picture is made at 1024 or 3072
///       pixels a side and its frame header set to the largest size: byte for byte the file libjpeg
///       makes of the whole picture, which would take seconds to encode.
inline QByteArray FlatGreyArithmeticJpeg(bool progressive, bool declareLargest = true)
{
    const int side = progressive ? 3072 : 1024;
    jpeg_compress_struct encoder{};
    jpeg_error_mgr errors{};
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&encoder, &out, &size);
    encoder.image_width = JDIMENSION(side);
    encoder.image_height = JDIMENSION(side);
    encoder.input_components = 1;
    encoder.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&encoder);
    encoder.write_JFIF_header = FALSE;
    encoder.arith_code = TRUE;
    if (progressive)
        jpeg_simple_progression(&encoder);
    jpeg_start_compress(&encoder, TRUE);
    std::vector<JSAMPLE> grey(std::size_t(side), 128);
    JSAMPROW row = grey.data();
    while (encoder.next_scanline < encoder.image_height)
        jpeg_write_scanlines(&encoder, &row, 1);
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    QByteArray jpeg(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    if (declareLargest) {
        const qsizetype frame = JpegSegmentAt(jpeg, progressive ? 0xCA : 0xC9);
        if (frame >= 0)
            qToBigEndian(quint32(kMaxPictureSide) << 16 | quint32(kMaxPictureSide), jpeg.data() + frame + 5);
    }
    return jpeg;
}

/// A complete arithmetic-coded grey JPEG of `size` (sides of 1000 and more, 3000 progressive) that libjpeg
/// decodes whole, made as FlatGreyArithmeticJpeg makes it: a few hundred bytes whose picture takes the
/// memory of a camera's, and whose decode, progressive, keeps the coefficients of every block besides.
inline QByteArray FlatGreyJpegOfSize(QSize size, bool progressive = false)
{
    QByteArray jpeg = FlatGreyArithmeticJpeg(progressive, false);
    const qsizetype frame = JpegSegmentAt(jpeg, progressive ? 0xCA : 0xC9);
    qToBigEndian(quint32(size.height()) << 16 | quint32(size.width()), jpeg.data() + frame + 5);
    return jpeg;
}

/// An MPO file of two pictures without an index: each begins FF D8 FF E1, where the split finds it.
inline QByteArray MpoOf(const QByteArray &left, const QByteArray &right)
{
    return WithExifSegment(left) + WithExifSegment(right);
}

/// An MPO file whose first picture, `first`, carries a big-endian index of two entries: itself, and
/// `secondSize` bytes at `secondAt` of `after`, the bytes that follow the first picture. `padding`
/// bytes of further header segments in the first picture take the file past the first bytes a reader
/// looks for the index in.
inline QByteArray MpoWithIndex(const QByteArray &first, const QByteArray &after, qsizetype secondAt,
                               qsizetype secondSize, int padding = 0)
{
    constexpr int kEntriesAt = 26; // TIFF header 8, field count 2, one field 12, next IFD 4
    QByteArray tiff(kEntriesAt + 32, '\0');
    tiff.replace(0, 4, QByteArray("MM\0\x2A", 4));
    qToBigEndian(quint32(8), tiff.data() + 4);
    qToBigEndian(quint16(1), tiff.data() + 8);
    qToBigEndian(quint16(0xB002), tiff.data() + 10);
    qToBigEndian(quint16(7), tiff.data() + 12);
    qToBigEndian(quint32(32), tiff.data() + 14);
    qToBigEndian(quint32(kEntriesAt), tiff.data() + 18);
    QByteArray segments = JpegSegment(0xE2, QByteArray("MPF\0", 4) + tiff);
    for (int left = padding; left > 0; left -= 60000)
        segments += JpegSegment(0xE9, QByteArray(std::min(left, 60000), 'p'));
    // After the Exif segment, as cameras write it.
    QByteArray picture = WithExifSegment(first);
    const qsizetype exifAt = JpegSegmentAt(picture, 0xE1);
    const qsizetype indexAt = exifAt + 2 + ((uchar(picture[exifAt + 2]) << 8) | uchar(picture[exifAt + 3]));
    picture.insert(indexAt, segments);
    const qsizetype tiffAt = indexAt + 8;
    char *entries = picture.data() + tiffAt + kEntriesAt;
    qToBigEndian(quint32(picture.size()), entries + 4);
    qToBigEndian(quint32(secondSize), entries + 16 + 4);
    qToBigEndian(quint32(picture.size() + secondAt - tiffAt), entries + 16 + 8);
    return picture + after;
}

/// An MPO file of `first`, with an index, and `second` right after it.
inline QByteArray MpoWithIndex(const QByteArray &first, const QByteArray &second, int padding = 0)
{
    const QByteArray exifSecond = WithExifSegment(second);
    return MpoWithIndex(first, exifSecond, 0, exifSecond.size(), padding);
}

/// Writes `bytes` to `path`; false when the file could not be written whole.
inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// Writes `bytes` as the file `name` in `folder` and gives its path; the test fails where the file
/// could not be written whole.
inline QString WrittenIn(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    EXPECT_TRUE(WriteBytes(path, bytes)) << qPrintable(path);
    return path;
}

/// Scripts the user's answer to an interactive open of `name`, a file of the largest size whose open
/// needs `needs` bytes: Cancel to the question, or where this machine has less memory than that, the OK
/// of the refusal that comes instead. Gives the start of the line the exchange leaves in the log.
inline QString ExpectDeclinedOpen(ScriptedUiServices *ui, const QString &name, qint64 needs = kLargestPictureBytes)
{
    const QString text = QStringLiteral("%1 is 32767 × 32767 pixels and needs about %2 GB of memory")
                             .arg(name, QString::number(double(needs) / 1e9, 'f', 1));
    if (BudgetFor(needs, AvailableMemory()) == Budget::BeyondMemory) {
        ui->expectMessage();
        return QStringLiteral("message: ") + text;
    }
    ui->expectQuestion(UiServices::Answer::Cancel);
    return QStringLiteral("question: %1. Open it anyway? [Open||Cancel]").arg(text);
}

/// True when, besides open dialogs, the user was asked one thing only, and that begins with `expected`.
inline bool OnlyExchangeBesidesDialogs(const ScriptedUiServices &ui, const QString &expected)
{
    QStringList exchanges = ui.log;
    exchanges.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("open: ")); });
    return exchanges.size() == 1 && exchanges.first().startsWith(expected);
}
