#include "PictureFileIO.h"

#include "BothAtOnce.h"
#include "JpegDecode.h"
#include "JpegFileDecode.h"
#include "JpegHeader.h"
#include "RunLengthBmpCanvas.h"
#include "TiffReadWatch.h"
#include "WholePictureCheck.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstdlib>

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

/// Whether the device's content from its position on begins as an icon or cursor directory, which Qt's
/// reader takes it for when it decides from the content.
bool StartsAsIconDirectory(QIODevice &device)
{
    const QByteArray head = device.peek(4);
    return head.size() == 4 && head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) && head[3] == 0;
}

/// Whether the icon or cursor directory at the device's position holds pictures: it has entries, and
/// each points within the file at an embedded PNG or bitmap header. The device is left where it was.
bool IconDirectoryHolds(QIODevice &device)
{
    // Qt reads at most this many entries of a directory.
    constexpr int kMostEntries = 256;
    // An embedded bitmap begins with the size of its info header.
    constexpr quint32 kBitmapHeaderSize = 40;
    const QByteArray head = device.peek(6);
    if (head.size() < 6 || device.isSequential())
        return false;
    const int entries = std::min(int(qFromLittleEndian<quint16>(head.constData() + 4)), kMostEntries);
    const QByteArray directory = device.peek(6 + 16 * qint64(entries));
    if (entries == 0 || directory.size() < 6 + 16 * qint64(entries))
        return false;
    const qint64 start = device.pos();
    bool holds = true;
    for (int entry = 6; holds && entry < directory.size(); entry += 16) {
        const quint32 offset = qFromLittleEndian<quint32>(directory.constData() + entry + 12);
        QByteArray embedded;
        if (device.seek(start + offset))
            embedded = device.read(4);
        holds = embedded == "\x89PNG" ||
                (embedded.size() == 4 && qFromLittleEndian<quint32>(embedded.constData()) == kBitmapHeaderSize);
    }
    device.seek(start);
    return holds;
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
    QSize size; ///< invalid when it cannot be read from the header
    QImage::Format format = QImage::Format_RGB32;
    qint64 decoderBytes = 0;
};

/// Points `reader` at `device`, told `format` or, when it is empty, deciding from the content, as the
/// probe and the decode both read it.
void AimReader(QImageReader &reader, QIODevice &device, const QByteArray &format)
{
    // Qt's reader tells XBM text from other content only by decoding the whole picture; told the
    // format, it reads the header alone.
    const QByteArray told = format.isEmpty() && IsXbmText(device) ? QByteArrayLiteral("xbm") : format;
    reader.setDevice(&device);
    reader.setFormat(told);
    reader.setDecideFormatFromContent(told.isEmpty());
}

/// What the header of `reader`'s picture declares; asked before the reader reads any pixel. `format` is
/// what the reader was told (see AimReader). Leaves the device where the reader's handler left it.
Declared ReaderDeclared(QIODevice &device, QImageReader &reader, const QByteArray &format)
{
    // Two formats decode more than their header's size says: the size of what they decode is read too.
    const bool icon = format.isEmpty() || format == "ico" || format == "cur";
    const QSize decoded = GifScreenSize(device).expandedTo(icon ? IconPictureSize(device) : QSize());
    QSize size = reader.size();
    // Qt's reader gives a BMP stored top down the negative height its header declares, and decodes it
    // with as many rows.
    if (size.height() < 0 && reader.format() == "bmp")
        size.setHeight(int(std::min<qint64>(-qint64(size.height()), INT_MAX)));
    return {size.isValid() && decoded.isValid() ? size.expandedTo(decoded) : size, reader.imageFormat()};
}

/// What the header of the picture on the device declares, read by the JPEG decoder or by Qt's reader told
/// `format` (empty: deciding from the content). The device is left where it was, for the picture to be
/// read from there.
Declared DeclaredPicture(QIODevice &device, const QByteArray &format)
{
    const qint64 start = device.pos();
    const auto restore = qScopeGuard([&device, start] { device.seek(start); });
    if (format.isEmpty() && StartsAsJpeg(device)) {
        const std::optional<JpegFrame> frame = JpegDeclaredFrame(device);
        if (!frame)
            return {};
        return {frame->size, QImage::Format_RGB32, JpegCoefficientBytes(*frame)};
    }
    QImageReader reader;
    AimReader(reader, device, format);
    return ReaderDeclared(device, reader, format);
}

/// @brief How a picture file's bytes are read, and what their header declares.
struct PictureReading
{
    bool jpeg = false; ///< by the JPEG decoder
    QByteArray format; ///< otherwise by Qt's reader told this format; empty: deciding from the content
    Declared declared;
};

/// The format that a file's name gives, among those Qt's reader reads; empty for none, and for JPEG,
/// whose content the JPEG decoder reads whatever the name.
QByteArray NamedFormat(const QString &path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix.isEmpty() || suffix == "jpg" || suffix == "jpeg" ||
        !QImageReader::supportedImageFormats().contains(suffix))
        return {};
    return suffix;
}

/// How the picture on the device is read: the format comes from the content, unless the content does
/// not hold a picture of that format and the file's name (`path`; none for bytes in memory) gives a
/// format whose header does. A TGA file without an image ID begins as a cursor directory of no
/// entries: Qt's reader, deciding from the content, takes it for one, but reads it by its name. The
/// device is left where it was.
PictureReading HowToRead(QIODevice &device, const QString &path)
{
    const bool jpeg = StartsAsJpeg(device);
    const PictureReading byContent{jpeg, {}, DeclaredPicture(device, {})};
    const bool holds =
        byContent.declared.size.isValid() && (jpeg || !StartsAsIconDirectory(device) || IconDirectoryHolds(device));
    const QByteArray named = path.isEmpty() ? QByteArray() : NamedFormat(path);
    if (holds || named.isEmpty())
        return byContent;
    const Declared declared = DeclaredPicture(device, named);
    return declared.size.isValid() ? PictureReading{false, named, declared} : byContent;
}

PictureProbe ProbeOf(const Declared &declared)
{
    const QSize size = declared.size;
    if (!size.isValid() || size.isEmpty() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return {OpenFailure::DoesNotDecode, {}, 0};
    return {OpenFailure::None, size, DecodeBytes(size, declared.format, declared.decoderBytes)};
}

/// Qt's reader of the device's picture, told `format` or, when it is empty, deciding from the content;
/// nil for a picture whose data ends before its last pixel, in every format, even where Qt's own reader
/// would fill the rest in, and for one whose header, read by this reader, declares more than `mostBytes`
/// for its decode (see DecodeBytes).
Picture Read(QIODevice &device, const QByteArray &format, qint64 mostBytes)
{
    QImageReader reader;
    AimReader(reader, device, format);
    reader.setAutoTransform(false);
    // From before the reader reads the header: libtiff says what it drops (a colour map past the
    // file's end) as it opens the file.
    const TiffReadWatch tiffWatch(device);
    // Deciding the format may leave the device anywhere (Qt's TGA reader reads the header there).
    const qint64 start = device.pos();
    const QByteArray decided = reader.format();
    device.seek(start);
    if (!HoldsWholePicture(device, decided))
        return {};
    // Taken before the reader reads its header, which leaves the device past it.
    const QByteArray head = decided == "bmp" ? device.peek(kRunLengthBmpHeadBytes) : QByteArray();
    if (mostBytes < kNoMemoryBound) {
        const PictureProbe probe = ProbeOf(ReaderDeclared(device, reader, format));
        if (probe.failure != OpenFailure::None || probe.bytes > mostBytes)
            return {};
    }
    // The pixels that a BMP file's run-length codes pass over come out as palette entry 0, never as
    // whatever the memory held.
    const std::optional<Picture> canvas = head.isEmpty() ? std::nullopt : RunLengthBmpCanvas(head);
    if (canvas && canvas->isNull())
        return {};
    Picture picture = canvas.value_or(Picture());
    if (!reader.read(&picture) || tiffWatch.DataWentMissing() || picture.width() > kMaxPictureSide ||
        picture.height() > kMaxPictureSide)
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
    qputenv("LIBTIFF_JPEG_MAX_ALLOWED_SCAN_NUMBER", QByteArray::number(kScansEveryPictureMayHave + 1));
    InstallTiffMessageHandler();
}

PictureProbe ProbePictureFile(const QString &path)
{
    QFile file(path);
    if (const OpenFailure failure = OpenRegularFile(file); failure != OpenFailure::None)
        return {failure, {}, 0};
    const PictureReading reading = HowToRead(file, path);
    PictureProbe probe = ProbeOf(reading.declared);
    // A JPEG file decodes through a read buffer besides its picture.
    if (reading.jpeg && probe.failure == OpenFailure::None)
        probe.bytes += kJpegReadBufferBytes;
    return probe;
}

DecodedPicture DecodePictureFile(const QString &path, qint64 mostBytes)
{
    QFile file(path);
    if (const OpenFailure failure = OpenRegularFile(file); failure != OpenFailure::None)
        return {{}, failure};
    const PictureReading reading = HowToRead(file, path);
    if (reading.jpeg)
        return DecodeJpegFile(file, mostBytes);
    return Decoded(Read(file, reading.format, mostBytes));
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
    return Read(buffer, {}, kNoMemoryBound);
}

QSize DeclaredPictureSize(const QByteArray &bytes)
{
    return ProbePicture(bytes).size;
}

PictureProbe ProbePicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {OpenFailure::DoesNotDecode, {}, 0};
    return ProbeOf(HowToRead(buffer, {}).declared);
}

std::pair<DecodedPicture, DecodedPicture> LoadPicturePair(const QString &left, const QString &right)
{
    return MakeBothAtOnce<DecodedPicture>([&left] { return LoadPictureWithinBudget(left); },
                                          [&right] { return LoadPictureWithinBudget(right); });
}
