#include "JpegEncode.h"
#include "app/WorkPool.h"

#include <QColorSpace>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstdio> // jpeglib.h names FILE without including its header
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace {

/// libjpeg-turbo's order of the bytes of a 32-bit pixel that make a QRgb value on this machine, the
/// alpha byte passed over.
constexpr J_COLOR_SPACE kQRgbSpace = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

/// Rows of one MCU at 4:2:0 (two rows of 8 x 8 luma blocks); a band is a whole number of them, so
/// that each band's chroma is subsampled from its own rows, as in one piece.
constexpr int kMcuSide = 16;
/// The largest restart interval the DRI segment can hold, in MCUs.
constexpr int kMaxRestartInterval = 65535;
/// Below this a picture is encoded in one piece: the pool would cost more than it saves.
constexpr qint64 kBandedPixels = 1 << 20;
/// The pixels of a band, about. The bands, and with them the restart interval, depend on the picture
/// alone, never on the threads that encode them, so that a picture gives the same file on every machine.
/// A photograph gives a few bands for each thread of a large machine, which evens out threads that start
/// late; each band costs only its header, thrown away, and a restart marker.
constexpr qint64 kBandPixels = 1 << 19;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kFirstRestart = 0xD0;

/// What every band is encoded with, and what only the first one writes into its header.
struct Settings
{
    int quality = -1;
    unsigned int restartInterval = 0;
    UINT8 densityUnit = 1;
    UINT16 xDensity = 0;
    UINT16 yDensity = 0;
    std::vector<QByteArray> comments;
    QByteArray colourProfile;
};

/// The header of Qt's writer: the resolution in whole dots per inch when it lies closer to them than
/// to whole dots per centimetre, the text as "key: value" comments, the colour profile.
Settings SettingsFor(const Picture &picture, int quality)
{
    Settings settings;
    settings.quality = std::min(quality, 100);
    const double xPerMetre = picture.dotsPerMeterX();
    const double yPerMetre = picture.dotsPerMeterY();
    const double xPerInch = xPerMetre * 2.54 / 100.0;
    const double yPerInch = yPerMetre * 2.54 / 100.0;
    const double offInches = std::abs(xPerInch - qRound(xPerInch)) + std::abs(yPerInch - qRound(yPerInch));
    const double offCentimetres = (std::abs(xPerMetre / 100.0 - qRound(xPerMetre / 100.0)) +
                                   std::abs(yPerMetre / 100.0 - qRound(yPerMetre / 100.0))) *
                                  2.54;
    if (offInches < offCentimetres) {
        settings.densityUnit = 1;
        settings.xDensity = UINT16(qRound(xPerInch));
        settings.yDensity = UINT16(qRound(yPerInch));
    } else {
        settings.densityUnit = 2;
        settings.xDensity = UINT16(qRound(xPerMetre / 100.0));
        settings.yDensity = UINT16(qRound(yPerMetre / 100.0));
    }
    // A comment segment holds at most 65533 bytes; Qt cuts a little shorter.
    constexpr qsizetype kLongestComment = 65530;
    for (const QString &key : picture.textKeys()) {
        if (key.isEmpty())
            continue;
        QByteArray comment = key.toUtf8() + ": " + picture.text(key).toUtf8();
        comment.truncate(kLongestComment);
        settings.comments.push_back(comment);
    }
    settings.colourProfile = picture.colorSpace().iccProfile();
    return settings;
}

/// @brief libjpeg's error manager and the place a failed encode returns to.
/// @note libjpeg is C: an error cannot be thrown through it, so it jumps back to the setjmp in
///       EncodeRows, whose locals are all trivially destructible.
struct ErrorManager
{
    jpeg_error_mgr base; ///< first, so that libjpeg's pointer to it points to the whole
    std::jmp_buf stop;
};

void OnError(j_common_ptr encoder)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(encoder->err)->stop, 1);
}

void IgnoreMessage(j_common_ptr, int) {}

/// An encoder writing into memory that libjpeg allocates; both go with it.
struct Encoder
{
    Encoder()
    {
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = OnError;
        errors.base.emit_message = IgnoreMessage;
    }
    ~Encoder()
    {
        if (created)
            jpeg_destroy_compress(&info);
        std::free(buffer);
    }
    Encoder(const Encoder &) = delete;
    Encoder &operator=(const Encoder &) = delete;

    jpeg_compress_struct info{};
    ErrorManager errors{};
    bool created = false;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
};

/// Encodes the rows firstRow..endRow-1 as a JPEG file of their own; false when libjpeg fails.
bool EncodeRows(Encoder &encoder, const Picture &picture, int firstRow, int endRow, const Settings &settings,
                bool withMarkers)
{
    jpeg_compress_struct &info = encoder.info;
    if (setjmp(encoder.errors.stop))
        return false;
    jpeg_create_compress(&info);
    encoder.created = true;
    jpeg_mem_dest(&info, &encoder.buffer, &encoder.size);
    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(endRow - firstRow);
    info.input_components = 4;
    info.in_color_space = kQRgbSpace;
    jpeg_set_defaults(&info);
    info.density_unit = settings.densityUnit;
    info.X_density = settings.xDensity;
    info.Y_density = settings.yDensity;
    if (settings.quality >= 0)
        jpeg_set_quality(&info, settings.quality, TRUE);
    info.restart_interval = settings.restartInterval;
    jpeg_start_compress(&info, TRUE);
    if (withMarkers) {
        for (const QByteArray &comment : settings.comments)
            jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET *>(comment.constData()),
                              unsigned(comment.size()));
        if (!settings.colourProfile.isEmpty())
            jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET *>(settings.colourProfile.constData()),
                                   unsigned(settings.colourProfile.size()));
    }
    JSAMPROW rows[kMcuSide];
    while (info.next_scanline < info.image_height) {
        const int count = std::min<int>(kMcuSide, int(info.image_height - info.next_scanline));
        for (int i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(picture.constScanLine(firstRow + int(info.next_scanline) + i));
        jpeg_write_scanlines(&info, rows, JDIMENSION(count));
    }
    jpeg_finish_compress(&info);
    return true;
}

/// @brief A band's bytes: a JPEG file of its rows alone, in the memory libjpeg wrote it to.
struct EncodedBand
{
    struct Free
    {
        void operator()(unsigned char *bytes) const { std::free(bytes); }
    };
    std::unique_ptr<unsigned char, Free> bytes;
    qsizetype size = 0;

    QByteArrayView view() const { return {bytes.get(), size}; }
};

/// The rows firstRow..endRow-1 encoded; nothing (no bytes) when libjpeg fails.
EncodedBand EncodeBand(const Picture &picture, int firstRow, int endRow, const Settings &settings, bool withMarkers)
{
    Encoder encoder;
    EncodedBand band;
    if (EncodeRows(encoder, picture, firstRow, endRow, settings, withMarkers)) {
        band.bytes.reset(std::exchange(encoder.buffer, nullptr));
        band.size = qsizetype(encoder.size);
    }
    return band;
}

/// Where the segment with `marker` starts among the header segments of a JPEG file from libjpeg (which
/// writes no fill bytes between them), or -1 when the header has none before the scan.
qsizetype FindSegment(QByteArrayView jpeg, unsigned char marker)
{
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const unsigned char found = uchar(jpeg[at + 1]);
        if (found == marker)
            return at;
        if (found == kStartOfScan)
            return -1;
        at += 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
    }
    return -1;
}

/// Where the entropy-coded data of a band begins (just after its start-of-scan segment), or -1.
qsizetype ScanData(QByteArrayView band)
{
    const qsizetype scan = FindSegment(band, kStartOfScan);
    if (scan < 0 || !band.endsWith("\xFF\xD9"))
        return -1;
    const qsizetype data = scan + 2 + ((uchar(band[scan + 2]) << 8) | uchar(band[scan + 3]));
    return data <= band.size() - 2 ? data : -1;
}

/// Hands `band`, band `index` of `count`, to `sink` as part of one file of `height` rows: the first
/// band's header with the whole height, then each band's data, a restart marker between two. Each band
/// starts its DC predictions afresh, as a restart does, and ends its data padded to a whole byte, as
/// libjpeg pads before a restart marker. False when a band is not as libjpeg writes it or the sink
/// refuses its bytes.
bool WriteBand(const ByteSink &sink, EncodedBand &band, int index, int count, int height)
{
    const QByteArrayView bytes = band.view();
    if (count == 1)
        return sink(bytes);
    if (index == 0) {
        // Baseline, extended or progressive: the frame header holds the height at the same place.
        qsizetype frame = -1;
        for (const unsigned char marker : {0xC0, 0xC1, 0xC2})
            if (frame < 0)
                frame = FindSegment(bytes, marker);
        if (frame < 0 || !bytes.endsWith("\xFF\xD9"))
            return false;
        band.bytes.get()[frame + 5] = JOCTET(height >> 8);
        band.bytes.get()[frame + 6] = JOCTET(height & 0xFF);
        return sink(bytes.chopped(2));
    }
    const qsizetype data = ScanData(bytes);
    if (data < 0)
        return false;
    // The restart marker takes the place of the last two bytes of the band's own header, which goes, and
    // the last band's own end is the file's: each band is one piece.
    band.bytes.get()[data - 2] = 0xFF;
    band.bytes.get()[data - 1] = JOCTET(kFirstRestart + (index - 1) % 8);
    return sink(bytes.sliced(data - 2, bytes.size() - data + (index == count - 1 ? 2 : 0)));
}

/// @brief A picture's JPEG file in bands: each band is encoded on its own, in any order, and handed on
///        after the ones before it, whether the bands are streamed a few at a time or all encoded first.
class BandedFile
{
public:
    /// `picture` is Format_RGB32 or Format_ARGB32.
    BandedFile(const Picture &picture, int quality) : myPicture(picture), mySettings(SettingsFor(picture, quality))
    {
        const int width = picture.width();
        const int height = picture.height();
        const int mcuRows = (height + kMcuSide - 1) / kMcuSide;
        const int mcusPerRow = (width + kMcuSide - 1) / kMcuSide;
        int bandMcuRows = mcuRows;
        if (qint64(width) * height >= kBandedPixels)
            bandMcuRows = int(std::clamp<qint64>(kBandPixels / (qint64(kMcuSide) * width), 1,
                                                 std::min(mcuRows, kMaxRestartInterval / mcusPerRow)));
        myCount = (mcuRows + bandMcuRows - 1) / bandMcuRows;
        myBandRows = bandMcuRows * kMcuSide;
        if (myCount > 1)
            mySettings.restartInterval = unsigned(bandMcuRows * mcusPerRow);
    }

    int count() const { return myCount; }

    /// Encodes band `index` into `band`; false when libjpeg fails.
    bool encode(int index, EncodedBand &band) const
    {
        band = EncodeBand(myPicture, index * myBandRows, std::min(myPicture.height(), (index + 1) * myBandRows),
                          mySettings, index == 0);
        return band.size > 0;
    }

    /// Hands band `index`, the next in turn, to `sink`, and frees it.
    bool write(const ByteSink &sink, EncodedBand &band, int index) const
    {
        const bool written = WriteBand(sink, band, index, myCount, myPicture.height());
        band = EncodedBand();
        return written;
    }

private:
    Picture myPicture;
    Settings mySettings;
    int myCount = 1;
    int myBandRows = 0;
};

/// Threads for the bands, the calling one among them: as many as the pool has.
int BandThreads()
{
    return std::max(1, WorkPool().maxThreadCount());
}

} // namespace

bool JpegEncoderTakes(const Picture &picture)
{
    return picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
}

bool EncodeJpegTo(const Picture &picture, int quality, const ByteSink &sink)
{
    if (!JpegEncoderTakes(picture))
        return false;
    try {
        const BandedFile file(picture, quality);
        // The calling thread among the pool's threads, two bands a thread: the bands the writes wait for
        // leave each thread a band to go on with.
        const int threads = BandThreads();
        const int window = 2 * threads;
        std::vector<EncodedBand> bands(static_cast<size_t>(window));
        return StreamBands(
            file.count(), threads - 1, window,
            [&](int index) { return file.encode(index, bands[size_t(index % window)]); },
            [&](int index) { return file.write(sink, bands[size_t(index % window)], index); });
    } catch (const std::bad_alloc &) {
        return false;
    }
}

QByteArray EncodeJpeg(const Picture &picture, int quality)
{
    if (!JpegEncoderTakes(picture))
        return {};
    try {
        // The bands all encoded at once first, so that the file is made at its whole size at once: grown as
        // the bytes come, it would be moved, or take fresh memory, at each growth.
        const BandedFile file(picture, quality);
        std::vector<EncodedBand> bands(static_cast<size_t>(file.count()));
        std::atomic<bool> failed = false;
        ShareOut(file.count(), BandThreads() - 1, [&](int index) {
            if (!file.encode(index, bands[size_t(index)]))
                failed = true;
        });
        if (failed)
            return {};
        // Each band's bytes, or fewer (its header goes), and a marker before it or the end after it.
        qsizetype size = 0;
        for (const EncodedBand &band : bands)
            size += band.size + 2;
        QByteArray whole;
        whole.reserve(size);
        const ByteSink append = [&whole](QByteArrayView bytes) {
            whole.append(bytes);
            return true;
        };
        for (size_t i = 0; i < bands.size(); ++i)
            if (!file.write(append, bands[i], int(i)))
                return {};
        return whole;
    } catch (const std::bad_alloc &) {
        return {};
    }
}
