#include "TiffDecode.h"

#include "JpegScanCoverage.h"
#include "PictureBudget.h"
#include "TiffClient.h"
#include "TiffDeflateDecoder.h"
#include "TiffLayout.h"
#include "TiffPixels.h"

#include <QByteArrayView>
#include <QIODevice>

#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <new>

namespace {

/// @brief A TIFF file opened, with its first page's layout and what its decode takes.
struct OpenedTiff
{
    TiffHandle tiff;
    TiffLayout layout;
    TiffDeclaration declaration;
    TiffDecoderBytes decoder;
};

/// Opens the file on `read`'s device and reads what its first page declares, checking every strip and
/// tile it is made of; nullopt for a file that does not decode by its header.
std::optional<OpenedTiff> OpenDeclared(TiffRead &read)
{
    read.start = read.device.pos();
    read.size = read.device.size() - read.start;
    TiffHandle tiff = OpenTiff(read);
    if (read.allocationFailed)
        throw std::bad_alloc();
    if (!tiff)
        return std::nullopt;
    if (const char *unread = UnreadLayoutName(tiff.get())) {
        OpenedTiff refused{std::move(tiff), {}, {}, {}};
        refused.declaration.unreadLayout = unread;
        return refused;
    }
    std::optional<TiffLayout> layout = ReadLayout(tiff.get(), read);
    if (read.allocationFailed)
        throw std::bad_alloc();
    if (!layout || !BlocksWithinFile(tiff.get(), *layout, read.size))
        return std::nullopt;
    uint16_t photometric = 0;
    TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    const uint16_t written = WrittenPhotometric(tiff.get(), read);
    if (written != 0 && written != photometric)
        return std::nullopt;
    const std::optional<TiffDecoderBytes> decoder = DecoderBytes(tiff.get(), *layout, read);
    if (!decoder || read.Refused())
        return std::nullopt;
    const TiffDeclaration declaration{layout->size, layout->format, decoder->bytes};
    return OpenedTiff{std::move(tiff), std::move(*layout), declaration, *decoder};
}

DecodedPicture Refused()
{
    return {{}, OpenFailure::DoesNotDecode};
}

} // namespace

std::optional<TiffDeclaration> DeclaredTiff(QIODevice &device, qint64 openingBytes)
{
    TiffRead read(device);
    read.openingBytesLeft = openingBytes;
    const std::optional<OpenedTiff> opened = OpenDeclared(read);
    if (!opened)
        return std::nullopt;
    return opened->declaration;
}

DecodedPicture DecodeTiff(QIODevice &device, qint64 mostBytes, qint64 openingBytes)
{
    TiffRead read(device);
    read.openingBytesLeft = openingBytes;
    std::optional<OpenedTiff> opened = OpenDeclared(read);
    if (!opened)
        return Refused();
    const TiffDeclaration &declared = opened->declaration;
    if (declared.unreadLayout)
        return {{}, OpenFailure::UnreadLayout, declared.unreadLayout};
    if (DecodeBytes(declared.size, declared.format, declared.decoderBytes) > mostBytes)
        return Refused();
    TIFF *tiff = opened->tiff.get();
    const TiffLayout &layout = opened->layout;
    Picture picture(layout.size, layout.format);
    if (picture.isNull())
        throw std::bad_alloc();
    if (layout.format == QImage::Format_Mono) {
        picture.setColorTable(
            {layout.minIsWhite ? 0xFFFFFFFFu : 0xFF000000u, layout.minIsWhite ? 0xFF000000u : 0xFFFFFFFFu});
    } else if (layout.format == QImage::Format_Indexed8) {
        picture.setColorTable(QList<QRgb>(layout.palette.begin(), layout.palette.end()));
    }
    PixelPutter putter(tiff, layout, picture);
    if (!putter.Ready())
        return Refused();
    // The compressed bytes of a strip or tile: the checks read them, then they are decoded.
    std::unique_ptr<uchar[]> compressed;
    qint64 compressedSize = 0;
    // Strips may share their bytes, as some writers' blank strips do, but strips that all point at one
    // large region would be read again for each, for minutes: what they read in all may pass the file's
    // size by this much.
    constexpr qint64 kSharedStripBytes = qint64(256) << 20;
    qint64 compressedLeft = read.size + kSharedStripBytes;
    const auto compressedData = [&](uint32_t index) -> std::optional<QByteArrayView> {
        const qint64 size = qint64(TIFFGetStrileByteCount(tiff, index));
        if (size > compressedLeft)
            return std::nullopt;
        compressedLeft -= size;
        if (size > compressedSize) {
            compressed.reset();
            compressed.reset(new uchar[std::size_t(size)]);
            compressedSize = size;
        }
        if (!compressed)
            return std::nullopt;
        const tmsize_t got = layout.tiled ? TIFFReadRawTile(tiff, index, compressed.get(), tmsize_t(size))
                                          : TIFFReadRawStrip(tiff, index, compressed.get(), tmsize_t(size));
        if (got != size)
            return std::nullopt;
        return QByteArrayView(reinterpret_cast<const char *>(compressed.get()), got);
    };
    // libjpeg says nothing of a component that no scan of a strip carries: it would show as zero. A strip
    // whose header the declaration did not read may keep no more coefficients than those it did.
    const auto jpegStripFits = [&](uint32_t index, QByteArrayView data) {
        if (index >= opened->decoder.firstUnread) {
            const std::optional<qint64> coefficients = JpegStripCoefficients(data);
            if (!coefficients || *coefficients > opened->decoder.jpegCoefficients)
                return false;
        }
        return JpegDataCoversEveryComponent(data);
    };
    std::optional<TiffDeflateDecoder> deflate;
    if (layout.compression == COMPRESSION_DEFLATE || layout.compression == COMPRESSION_ADOBE_DEFLATE)
        deflate.emplace(tiff, layout);
    // Compressed strips and tiles are read into a buffer of ours and decoded from there: libtiff would
    // otherwise read each into one of its own, which its bound on a single allocation leaves too small
    // for a picture of one large strip. Old-style JPEG reads the file itself; uncompressed strips are
    // read straight into the decoded strip.
    const bool readsCompressed = layout.compression != COMPRESSION_NONE && layout.compression != COMPRESSION_OJPEG;
    // Every byte a strip or tile needs is decoded into it, or the read fails: it starts as it comes.
    const std::unique_ptr<uchar[]> buffer(new uchar[std::size_t(layout.blockBytes)]);
    const uint32_t across = (uint32_t(layout.size.width()) + layout.blockWidth - 1) / layout.blockWidth;
    read.decoding = true;
    for (int plane = 0; plane < UsedPlanes(layout); ++plane)
        for (uint32_t block = 0; block < layout.blocksPerPlane; ++block) {
            const int left = int(qint64(block % across) * layout.blockWidth);
            const int top = int(qint64(block / across) * layout.blockHeight);
            const int rows = int(std::min<qint64>(layout.blockHeight, layout.size.height() - top));
            const int count = int(std::min<qint64>(layout.blockWidth, layout.size.width() - left));
            const uint32_t index = BlockIndex(layout, plane, block);
            // A strip's last may hold fewer rows; a tile always holds them all.
            const qint64 wanted = DecodedBlockBytes(tiff, layout, index);
            if (wanted <= 0 || wanted > layout.blockBytes)
                return Refused();
            if (readsCompressed) {
                const std::optional<QByteArrayView> data = compressedData(index);
                if (!data || (layout.compression == COMPRESSION_JPEG && !jpegStripFits(index, *data)))
                    return Refused();
                const bool decoded = deflate
                                         ? deflate->Decode(index, compressed.get(), data->size(), buffer.get(), wanted)
                                         : TIFFReadFromUserBuffer(tiff, index, compressed.get(), tmsize_t(data->size()),
                                                                  buffer.get(), tmsize_t(wanted));
                if (!decoded)
                    return Refused();
            } else {
                const tmsize_t got = layout.tiled ? TIFFReadEncodedTile(tiff, index, buffer.get(), tmsize_t(wanted))
                                                  : TIFFReadEncodedStrip(tiff, index, buffer.get(), tmsize_t(wanted));
                if (read.allocationFailed)
                    throw std::bad_alloc();
                if (got != tmsize_t(wanted))
                    return Refused();
            }
            if (read.refused)
                return Refused();
            const int step = SampleBlocks(layout) ? layout.subsampleY : 1;
            for (int y = 0; y < rows; y += step) {
                const uchar *row = buffer.get() + qint64(y / step) * layout.rowBytes;
                if (SampleBlocks(layout))
                    putter.PutYCbCrBlocks(row, left, top + y, count, std::min(step, rows - y));
                else
                    putter.PutRow(row, plane, left, top + y, count);
            }
        }
    return {std::move(picture), OpenFailure::None};
}
