#include "PictureFileIO.h"

#include "FileReads.h"
#include "GifDecode.h"
#include "JpegDecode.h"
#include "JpegFileDecode.h"
#include "JpegHeader.h"
#include "PictureSignature.h"
#include "PngDecode.h"
#include "RunLengthBmpCanvas.h"
#include "TiffDecode.h"
#include "WholePictureCheck.h"
#include "picture/BothAtOnce.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QScopeGuard>

#include <algorithm>
#include <climits>
#include <new>
#include <optional>
#include <utility>

namespace {

/// @brief What a picture's header declares: its size, the format its reader decodes it to, and the
///        buffers of the decoder's own (see DecodeBytes).
struct Declared
{
    QSize size; ///< invalid when it cannot be read from the header
    QImage::Format format = QImage::Format_RGB32;
    qint64 decoderBytes = 0;
    const char *unreadLayout = nullptr; ///< what a TIFF file is whose layout is not read
};

/// Points `reader` at `device`, told `format` and nothing else: no plugin decides from the content, so
/// no reader but the format's own sees the bytes.
void AimReader(QImageReader &reader, QIODevice &device, PictureFormat format)
{
    reader.setDevice(&device);
    reader.setFormat(QtReaderFormat(format));
    reader.setAutoDetectImageFormat(false);
}

/// What the header of `reader`'s picture declares; asked before the reader reads any pixel. Leaves the
/// device where the reader's handler left it.
Declared ReaderDeclared(QImageReader &reader, PictureFormat format)
{
    QSize size = reader.size();
    // Qt's reader gives a BMP stored top down the negative height its header declares, and decodes it
    // with as many rows.
    if (size.height() < 0 && format == PictureFormat::Bmp)
        size.setHeight(int(std::min<qint64>(-qint64(size.height()), INT_MAX)));
    return {size, reader.imageFormat()};
}

/// @brief How a picture file's bytes are read, and what their header declares.
struct PictureReading
{
    PictureSignature signature;
    Declared declared;
};

/// How the picture on the device is read: by the reader of the format its first bytes are the signature
/// of, and by no other. The device is left where it was, for the picture to be read from there.
PictureReading HowToRead(QIODevice &device)
{
    const qint64 start = device.pos();
    const auto restore = qScopeGuard([&device, start] { device.seek(start); });
    const PictureSignature signature = PictureSignatureOf(device.peek(kPictureSignatureBytes));
    switch (signature.format) {
    case PictureFormat::Other:
        return {signature, {}};
    case PictureFormat::Jpeg: {
        const std::optional<JpegFrame> frame = JpegDeclaredFrame(device);
        if (!frame)
            return {signature, {}};
        return {signature, {frame->size, QImage::Format_RGB32, JpegCoefficientBytes(*frame)}};
    }
    case PictureFormat::Tiff: {
        const std::optional<TiffDeclaration> tiff = DeclaredTiff(device);
        if (!tiff)
            return {signature, {}};
        return {signature, {tiff->size, tiff->format, tiff->decoderBytes, tiff->unreadLayout}};
    }
    case PictureFormat::Png: {
        const std::optional<PngDeclaration> png = DeclaredPng(device);
        if (!png)
            return {signature, {}};
        return {signature, {png->size, png->format}};
    }
    case PictureFormat::Gif: {
        const std::optional<GifDeclaration> gif = DeclaredGif(device);
        if (!gif)
            return {signature, {}};
        return {signature, {gif->size, gif->format, gif->decoderBytes}};
    }
    case PictureFormat::Bmp:
        break;
    }
    QImageReader reader;
    AimReader(reader, device, signature.format);
    return {signature, ReaderDeclared(reader, signature.format)};
}

PictureProbe ProbeOf(const PictureReading &reading)
{
    if (reading.signature.format == PictureFormat::Other && reading.signature.otherFormat)
        return {OpenFailure::OtherFormat, {}, 0, reading.signature.otherFormat};
    if (reading.declared.unreadLayout)
        return {OpenFailure::UnreadLayout, {}, 0, nullptr, reading.declared.unreadLayout};
    const QSize size = reading.declared.size;
    if (!size.isValid() || size.isEmpty() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return {OpenFailure::DoesNotDecode, {}, 0};
    return {OpenFailure::None, size, DecodeBytes(size, reading.declared.format, reading.declared.decoderBytes)};
}

/// Qt's BMP reader of the device's picture; nil for a picture whose data ends before its last pixel,
/// even where Qt's reader would fill the rest in, and for one whose header, read by this reader,
/// declares more than `mostBytes` for its decode (see DecodeBytes).
Picture ReadBmp(QIODevice &device, qint64 mostBytes)
{
    if (!HoldsWholePicture(device))
        return {};
    QImageReader reader;
    AimReader(reader, device, PictureFormat::Bmp);
    reader.setAutoTransform(false);
    // Taken before the reader reads its header, which leaves the device past it.
    const QByteArray head = device.peek(kRunLengthBmpHeadBytes);
    const Declared declared = ReaderDeclared(reader, PictureFormat::Bmp);
    const PictureProbe probe = ProbeOf({{PictureFormat::Bmp}, declared});
    if (mostBytes < kNoMemoryBound && (probe.failure != OpenFailure::None || probe.bytes > mostBytes))
        return {};
    // The pixels that a BMP file's run-length codes pass over come out as palette entry 0, never as
    // whatever the memory held.
    const std::optional<Picture> canvas = RunLengthBmpCanvas(head);
    if (canvas && canvas->isNull())
        return {};
    Picture picture = canvas.value_or(Picture());
    if (!reader.read(&picture)) {
        // Qt's reader says only that it failed: where the picture its header declares cannot be had,
        // that is why.
        if (probe.failure == OpenFailure::None && Picture(declared.size, declared.format).isNull())
            throw std::bad_alloc();
        return {};
    }
    if (picture.width() > kMaxPictureSide || picture.height() > kMaxPictureSide)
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

/// @brief A quiet load between its check and its decode: what the probe found, the verdict, and the
///        memory the decode was allowed, held until the decode ends.
class QuietLoad
{
public:
    /// Probes the file at `path` and checks it, holding its memory where it may decode.
    explicit QuietLoad(const QString &path) : myPath(path)
    {
        try {
            myProbe = ProbePictureFile(path);
            if (myProbe.failure == OpenFailure::None)
                myAllowance = ProgramDecodeMemory().Allow(myProbe.bytes, Budget::Within);
            myVerdict = QuietVerdict(myProbe, myAllowance.available);
        } catch (const std::bad_alloc &) {
            myVerdict = OpenFailure::OverMemory;
        }
    }

    /// Decodes what the check allowed, running `probed` first where given; the memory held for the
    /// decode is given back once it ends, whichever way. The decode takes no more than was held: a file
    /// that declares more by then has changed since its probe, and does not decode.
    DecodedPicture Decode(const std::function<void()> &probed = {}) &&
    {
        const MemoryReservation held = std::move(myAllowance.reservation);
        if (myVerdict != OpenFailure::None)
            return {{}, myVerdict, myProbe.unreadLayout};
        try {
            if (probed)
                probed();
            return DecodePictureFile(myPath, myProbe.bytes);
        } catch (const std::bad_alloc &) {
            return {{}, OpenFailure::OverMemory};
        }
    }

private:
    QString myPath;
    PictureProbe myProbe;
    DecodeAllowance myAllowance;
    OpenFailure myVerdict = OpenFailure::DoesNotDecode;
};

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
}

PictureProbe ProbePictureFile(const QString &path)
{
    BoundedReadFile file(path);
    if (const OpenFailure failure = OpenRegularFile(file); failure != OpenFailure::None)
        return {failure, {}, 0};
    const PictureReading reading = HowToRead(file);
    PictureProbe probe = ProbeOf(reading);
    // A JPEG file decodes through a read buffer besides its picture.
    if (reading.signature.format == PictureFormat::Jpeg && probe.failure == OpenFailure::None)
        probe.bytes += kJpegReadBufferBytes;
    return probe;
}

DecodedPicture DecodePictureFile(const QString &path, qint64 mostBytes)
try {
    BoundedReadFile file(path);
    if (const OpenFailure failure = OpenRegularFile(file); failure != OpenFailure::None)
        return {{}, failure};
    // The decode reads the signature and the header again itself, from the file it decodes.
    const PictureFormat format = PictureSignatureOf(file.peek(kPictureSignatureBytes)).format;
    if (format == PictureFormat::Jpeg)
        return DecodeJpegFile(file, mostBytes);
    if (format == PictureFormat::Tiff)
        return DecodeTiff(file, mostBytes);
    if (format == PictureFormat::Png)
        return Decoded(DecodePng(file, mostBytes));
    if (format == PictureFormat::Gif)
        return Decoded(DecodeGif(file, mostBytes));
    if (format == PictureFormat::Other)
        return {{}, OpenFailure::DoesNotDecode};
    return Decoded(ReadBmp(file, mostBytes));
} catch (const std::bad_alloc &) {
    // The picture, or what it is read through, is more than the memory holds: the picture is refused as
    // one the memory cannot hold, and the program goes on.
    return {{}, OpenFailure::OverMemory};
}

DecodedPicture LoadPictureWithinBudget(const QString &path, const std::function<void()> &probed)
{
    return QuietLoad(path).Decode(probed);
}

Picture LoadPicture(const QString &path)
{
    return LoadPictureWithinBudget(path).picture;
}

std::pair<DecodedPicture, DecodedPicture> LoadPicturePair(const QString &left, const QString &right)
{
    // Both are checked before either decodes, the right one against what the left one holds: which of a
    // pair that does not fit together is refused does not depend on which thread gets there first.
    QuietLoad leftLoad(left);
    QuietLoad rightLoad(right);
    return MakeBothAtOnce<DecodedPicture>([&leftLoad] { return std::move(leftLoad).Decode(); },
                                          [&rightLoad] { return std::move(rightLoad).Decode(); });
}
