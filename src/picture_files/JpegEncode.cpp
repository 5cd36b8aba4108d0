#include "JpegEncode.h"
#include "app/WorkPool.h"

#include <QColorSpace>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio> // jpeglib.h names FILE without including its header
#include <cstdlib>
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
constexpr unsigned char kEndOfImage = 0xD9;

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

QByteArray EncodeBand(const Picture &picture, int firstRow, int endRow, const Settings &settings, bool withMarkers)
{
    Encoder encoder;
    if (!EncodeRows(encoder, picture, firstRow, endRow, settings, withMarkers))
        return {};
    return QByteArray(reinterpret_cast<const char *>(encoder.buffer), qsizetype(encoder.size));
}

/// Where the segment with `marker` starts among the header segments of a JPEG file from libjpeg (which
/// writes no fill bytes between them), or -1 when the header has none before the scan.
qsizetype FindSegment(const QByteArray &jpeg, unsigned char marker)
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
qsizetype ScanData(const QByteArray &band)
{
    const qsizetype scan = FindSegment(band, kStartOfScan);
    if (scan < 0 || !band.endsWith("\xFF\xD9"))
        return -1;
    const qsizetype data = scan + 2 + ((uchar(band[scan + 2]) << 8) | uchar(band[scan + 3]));
    return data <= band.size() - 2 ? data : -1;
}

/// One file from the bands: the first band's header with the whole height, then each band's data, a
/// restart marker between two. Each band starts its DC predictions afresh, as a restart does, and ends
/// its data padded to a whole byte, as libjpeg pads before a restart marker. Empty when a band is not
/// as libjpeg writes it.
QByteArray Joined(const std::vector<QByteArray> &bands, int height)
{
    qsizetype size = 0;
    for (const QByteArray &band : bands)
        size += band.size() + 2;
    QByteArray file;
    file.reserve(size);
    file.append(bands.front().first(bands.front().size() - 2));
    // Baseline, extended or progressive: the frame header holds the height at the same place.
    qsizetype frame = -1;
    for (const unsigned char marker : {0xC0, 0xC1, 0xC2})
        if (frame < 0)
            frame = FindSegment(file, marker);
    if (frame < 0)
        return {};
    file[frame + 5] = char(height >> 8);
    file[frame + 6] = char(height & 0xFF);
    for (size_t i = 1; i < bands.size(); ++i) {
        const qsizetype data = ScanData(bands[i]);
        if (data < 0)
            return {};
        file.append(char(0xFF)).append(char(kFirstRestart + (i - 1) % 8));
        file.append(bands[i].constData() + data, bands[i].size() - 2 - data);
    }
    file.append(char(0xFF)).append(char(kEndOfImage));
    return file;
}

} // namespace

QByteArray EncodeJpeg(const Picture &picture, int quality)
{
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        return {};
    const int width = picture.width();
    const int height = picture.height();
    Settings settings = SettingsFor(picture, quality);
    const int mcuRows = (height + kMcuSide - 1) / kMcuSide;
    const int mcusPerRow = (width + kMcuSide - 1) / kMcuSide;
    int bandMcuRows = mcuRows;
    if (qint64(width) * height >= kBandedPixels)
        bandMcuRows = int(std::clamp<qint64>(kBandPixels / (qint64(kMcuSide) * width), 1,
                                             std::min(mcuRows, kMaxRestartInterval / mcusPerRow)));
    const int bandCount = (mcuRows + bandMcuRows - 1) / bandMcuRows;
    const int bandRows = bandMcuRows * kMcuSide;
    if (bandCount > 1)
        settings.restartInterval = unsigned(bandMcuRows * mcusPerRow);
    std::vector<QByteArray> bands(bandCount);
    // Band by band, the calling thread among the pool's threads.
    ShareOut(bandCount, WorkPool().maxThreadCount() - 1, [&](int band) {
        bands[band] =
            EncodeBand(picture, band * bandRows, std::min(height, (band + 1) * bandRows), settings, band == 0);
    });
    for (const QByteArray &band : bands)
        if (band.isEmpty())
            return {};
    return bandCount == 1 ? bands.front() : Joined(bands, height);
}
