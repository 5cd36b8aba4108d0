#include "PictureFileIO.h"

#include "BothAtOnce.h"
#include "JpegDecode.h"
#include "JpegFileDecode.h"
#include "JpegHeader.h"
#include "TiffReadWatch.h"
#include "WholePictureCheck.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

/// Qt's reader of the device's picture; nil for a picture whose data ends before its last pixel, in
/// every format, even where Qt's own reader would fill the rest in.
Picture Read(QIODevice &device)
{
    if (!HoldsWholePicture(device))
        return {};
    QImageReader reader(&device);
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(true);
    const TiffReadWatch tiffWatch(device);
    Picture picture = reader.read();
    if (picture.isNull() || tiffWatch.DataWentMissing() || picture.width() > kMaxPictureSide ||
        picture.height() > kMaxPictureSide)
        return {};
    return picture;
}

/// Whether `device` holds XBM text, as Qt's reader finds it: the first line that begins with '#', among
/// short lines, is a "#define".
bool IsXbmText(QIODevice &device)
{
    for (const QByteArray &line : device.peek(4096).split('\n')) {
        if (line.size() >= 299)
            return false;
        if (line.startsWith('#'))
            return line.startsWith("#define");
    }
    return false;
}

/// The logical screen of a GIF file, which its pictures fill whatever its first frame's extent: Qt's
/// reader reports the frame and decodes the screen. Invalid for any other content.
QSize GifScreenSize(QIODevice &device)
{
    const QByteArray head = device.peek(10);
    if (head.size() < 10 || !(head.startsWith("GIF87a") || head.startsWith("GIF89a")))
        return {};
    const auto word = [&head](int at) { return int(uchar(head[at])) | int(uchar(head[at + 1])) << 8; };
    return QSize(word(6), word(8));
}

/// The largest picture an icon or cursor file holds, read from the headers of the pictures it embeds:
/// Qt's reader reports the size its directory declares and decodes the size the embedded picture
/// declares. Invalid for any other content; the device is left where it was.
QSize IconPictureSize(QIODevice &device)
{
    // Qt reads at most this many entries of a directory as well.
    constexpr int kMostEntries = 256;
    const QByteArray head = device.peek(6);
    const auto word = [](const QByteArray &bytes, int at) {
        return int(uchar(bytes[at])) | int(uchar(bytes[at + 1])) << 8;
    };
    if (head.size() < 6 || word(head, 0) != 0 || (word(head, 2) != 1 && word(head, 2) != 2) || device.isSequential())
        return {};
    const qint64 start = device.pos();
    const QByteArray directory = device.peek(6 + 16 * std::min(word(head, 4), kMostEntries));
    QSize largest(0, 0);
    for (int entry = 6; entry + 16 <= directory.size(); entry += 16) {
        const quint32 offset = qFromLittleEndian<quint32>(directory.constData() + entry + 12);
        if (!device.seek(start + offset))
            continue;
        const QByteArray embedded = device.read(24);
        if (embedded.size() < 24)
            continue;
        if (embedded.startsWith("\x89PNG")) {
            const qint64 width = qFromBigEndian<quint32>(embedded.constData() + 16);
            const qint64 height = qFromBigEndian<quint32>(embedded.constData() + 20);
            largest = largest.expandedTo(
                QSize(int(std::min<qint64>(width, INT_MAX)), int(std::min<qint64>(height, INT_MAX))));
        } else {
            // A bitmap's height counts its mask's rows too, which are not picture.
            const qint64 width = std::abs(qint64(qFromLittleEndian<qint32>(embedded.constData() + 4)));
            const qint64 height = std::abs(qint64(qFromLittleEndian<qint32>(embedded.constData() + 8))) / 2;
            largest = largest.expandedTo(
                QSize(int(std::min<qint64>(width, INT_MAX)), int(std::min<qint64>(height, INT_MAX))));
        }
    }
    device.seek(start);
    return largest;
}

/// Whether the device's content from its position on begins as a JPEG file; the JPEG decoder reads
/// every such file, never Qt's reader.
bool StartsAsJpeg(QIODevice &device)
{
    char start[2];
    return device.peek(start, 2) == 2 && IsJpeg(QByteArrayView(start, 2));
}

QSize DeclaredSize(QIODevice &device)
{
    if (StartsAsJpeg(device))
        return JpegDeclaredSize(device).value_or(QSize());
    // Qt's reader tells XBM text from other content only by decoding the whole picture; told the
    // format, it reads the header alone.
    const bool xbm = IsXbmText(device);
    QImageReader reader(&device, xbm ? QByteArrayLiteral("xbm") : QByteArray());
    reader.setDecideFormatFromContent(!xbm);
    // Two formats decode more than their header's size says: the size of what they decode is read too.
    const QSize decoded = GifScreenSize(device).expandedTo(IconPictureSize(device));
    QSize size = reader.size();
    // Qt's reader gives a BMP stored top down the negative height its header declares, and decodes it
    // with as many rows.
    if (size.height() < 0 && reader.format() == "bmp")
        size.setHeight(int(std::min<qint64>(-qint64(size.height()), INT_MAX)));
    return size.isValid() && decoded.isValid() ? size.expandedTo(decoded) : size;
}

PictureProbe ProbeOf(QSize size)
{
    if (!size.isValid() || size.isEmpty() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return {OpenFailure::DoesNotDecode, {}, 0};
    return {OpenFailure::None, size, PictureBytes(size)};
}

/// Opens `path` for reading when it is a regular file: a FIFO or a device would block or read without end.
OpenFailure OpenRegularFile(QFile &file)
{
    if (!QFileInfo(file.fileName()).isFile())
        return OpenFailure::DoesNotDecode;
    return file.open(QIODevice::ReadOnly) ? OpenFailure::None : OpenFailure::Unreadable;
}

DecodedPicture Decoded(Picture picture)
{
    const OpenFailure failure = picture.isNull() ? OpenFailure::DoesNotDecode : OpenFailure::None;
    return {std::move(picture), failure};
}

} // namespace

void SetUpPictureReaders()
{
    // A 32767 x 32767 picture at 4 bytes a pixel, in megabytes.
    constexpr int kLimitMb = 4096;
    if (QImageReader::allocationLimit() < kLimitMb)
        QImageReader::setAllocationLimit(kLimitMb);
    // libtiff stops a JPEG strip or tile at its 100th scan, whatever its area: 100 scans of a strip of 250
    // megapixels would pass over three times what a JPEG file may. A strip is at most a picture that opens
    // without a question, or one the user chose to open, so the scans every picture may have bound it
    // as they bound a file. libtiff stops at the scan numbered as its bound, hence one more.
    qputenv("LIBTIFF_JPEG_MAX_ALLOWED_SCAN_NUMBER", QByteArray::number(kScansEveryPictureMayHave + 1));
    InstallTiffMessageHandler();
}

PictureProbe ProbePictureFile(const QString &path)
{
    QFile file(path);
    if (const OpenFailure failure = OpenRegularFile(file); failure != OpenFailure::None)
        return {failure, {}, 0};
    const bool jpeg = StartsAsJpeg(file);
    PictureProbe probe = ProbeOf(DeclaredSize(file));
    // A JPEG file decodes through a read buffer besides its picture.
    if (jpeg && probe.failure == OpenFailure::None)
        probe.bytes += kJpegReadBufferBytes;
    return probe;
}

DecodedPicture DecodePictureFile(const QString &path)
{
    QFile file(path);
    if (const OpenFailure failure = OpenRegularFile(file); failure != OpenFailure::None)
        return {{}, failure};
    if (StartsAsJpeg(file))
        return DecodeJpegFile(file);
    return Decoded(Read(file));
}

DecodedPicture LoadPictureWithinBudget(const QString &path)
{
    const OpenFailure verdict = QuietVerdict(ProbePictureFile(path));
    if (verdict != OpenFailure::None)
        return {{}, verdict};
    return DecodePictureFile(path);
}

Picture LoadPicture(const QString &path)
{
    return LoadPictureWithinBudget(path).picture;
}

Picture DecodePicture(const QByteArray &bytes)
{
    if (const std::optional<Picture> jpeg = DecodeJpeg(bytes))
        return *jpeg;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return Read(buffer);
}

QSize DeclaredPictureSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return ProbeOf(DeclaredSize(buffer)).size;
}

std::pair<DecodedPicture, DecodedPicture> LoadPicturePair(const QString &left, const QString &right)
{
    return MakeBothAtOnce<DecodedPicture>([&left] { return LoadPictureWithinBudget(left); },
                                          [&right] { return LoadPictureWithinBudget(right); });
}
