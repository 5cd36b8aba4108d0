#include "PictureFileIO.h"

#include "BothAtOnce.h"
#include "JpegDecode.h"
#include "JpegFileDecode.h"
#include "JpegHeader.h"
#include "WholePictureCheck.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace {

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

/// @brief What a picture's header declares: its size, the format its reader decodes it to, and the
///        buffers of the decoder's own (see DecodeBytes).
struct Declared
{
    QSize size;
    QImage::Format format = QImage::Format_RGB32;
    qint64 decoderBytes = 0;
};

/// Points `reader` at `device` as the probe and the decode both read it.
void AimReader(QImageReader &reader, QIODevice &device)
{
    // Qt's reader tells XBM text from other content only by decoding the whole picture; told the
    // format, it reads the header alone.
    const bool xbm = IsXbmText(device);
    reader.setDevice(&device);
    reader.setFormat(xbm ? QByteArrayLiteral("xbm") : QByteArray());
    reader.setDecideFormatFromContent(!xbm);
}

/// What the header of `reader`'s picture declares; asked before anything else is asked of the reader.
Declared ReaderDeclared(QIODevice &device, QImageReader &reader)
{
    // Two formats decode more than their header's size says: the size of what they decode is read too.
    const QSize decoded = GifScreenSize(device).expandedTo(IconPictureSize(device));
    QSize size = reader.size();
    // Qt's reader gives a BMP stored top down the negative height its header declares, and decodes it
    // with as many rows.
    if (size.height() < 0 && reader.format() == "bmp")
        size.setHeight(int(std::min<qint64>(-qint64(size.height()), INT_MAX)));
    return {size.isValid() && decoded.isValid() ? size.expandedTo(decoded) : size, reader.imageFormat()};
}

Declared DeclaredPicture(QIODevice &device)
{
    if (StartsAsJpeg(device)) {
        const std::optional<JpegFrame> frame = JpegDeclaredFrame(device);
        if (!frame)
            return {};
        return {frame->size, QImage::Format_RGB32, JpegCoefficientBytes(*frame)};
    }
    QImageReader reader;
    AimReader(reader, device);
    return ReaderDeclared(device, reader);
}

PictureProbe ProbeOf(const Declared &declared)
{
    const QSize size = declared.size;
    if (!size.isValid() || size.isEmpty() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return {OpenFailure::DoesNotDecode, {}, 0};
    return {OpenFailure::None, size, DecodeBytes(size, declared.format, declared.decoderBytes)};
}

/// Qt's reader of the device's picture; nil for a picture whose data ends before its last pixel, in
/// every format, even where Qt's own reader would fill the rest in, and for one whose header, read by
/// this reader, declares more than `mostBytes` for its decode (see DecodeBytes).
Picture Read(QIODevice &device, qint64 mostBytes)
{
    if (!HoldsWholePicture(device))
        return {};
    QImageReader reader;
    AimReader(reader, device);
    SetUpPictureReaders();
    reader.setAutoTransform(false);
    if (mostBytes < kNoMemoryBound) {
        const PictureProbe probe = ProbeOf(ReaderDeclared(device, reader));
        if (probe.failure != OpenFailure::None || probe.bytes > mostBytes)
            return {};
    }
    Picture picture = reader.read();
    if (picture.isNull() || picture.width() > kMaxPictureSide || picture.height() > kMaxPictureSide)
        return {};
    return picture;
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
    static std::once_flag once;
    std::call_once(once, [] {
        qputenv("LIBTIFF_JPEG_MAX_ALLOWED_SCAN_NUMBER", QByteArray::number(kScansEveryPictureMayHave + 1));
    });
}

PictureProbe ProbePictureFile(const QString &path)
{
    QFile file(path);
    if (const OpenFailure failure = OpenRegularFile(file); failure != OpenFailure::None)
        return {failure, {}, 0};
    const bool jpeg = StartsAsJpeg(file);
    PictureProbe probe = ProbeOf(DeclaredPicture(file));
    // A JPEG file decodes through a read buffer besides its picture.
    if (jpeg && probe.failure == OpenFailure::None)
        probe.bytes += kJpegReadBufferBytes;
    return probe;
}

DecodedPicture DecodePictureFile(const QString &path, qint64 mostBytes)
{
    QFile file(path);
    if (const OpenFailure failure = OpenRegularFile(file); failure != OpenFailure::None)
        return {{}, failure};
    if (StartsAsJpeg(file))
        return DecodeJpegFile(file, mostBytes);
    return Decoded(Read(file, mostBytes));
}

DecodedPicture LoadPictureWithinBudget(const QString &path, const std::function<void()> &probed)
{
    const PictureProbe probe = ProbePictureFile(path);
    const OpenFailure verdict = QuietVerdict(probe);
    if (verdict != OpenFailure::None)
        return {{}, verdict};
    if (probed)
        probed();
    return DecodePictureFile(path, AcceptedBytes(probe));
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
    return Read(buffer, kNoMemoryBound);
}

QSize DeclaredPictureSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return ProbeOf(DeclaredPicture(buffer)).size;
}

PictureProbe ProbePicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {OpenFailure::DoesNotDecode, {}, 0};
    return ProbeOf(DeclaredPicture(buffer));
}

std::pair<DecodedPicture, DecodedPicture> LoadPicturePair(const QString &left, const QString &right)
{
    // Qt's decoder size limit is raised here, once, so that two decoders on two threads only read it.
    SetUpPictureReaders();
    return MakeBothAtOnce<DecodedPicture>([&left] { return LoadPictureWithinBudget(left); },
                                          [&right] { return LoadPictureWithinBudget(right); });
}
