#include "JpegDecode.h"

#include "JpegHeader.h"
#include "JpegScanCoverage.h"
#include "picture/RecycledPictureMemory.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h names FILE without including its header
#include <memory>
#include <new>
#include <span>

#include <jerror.h>
#include <jpeglib.h>

namespace {

/// libjpeg-turbo's order of the bytes of a 32-bit pixel that make a QRgb value on this machine, alpha
/// included: libjpeg-turbo may leave an X byte undefined, while a QRgb's alpha must be 255.
constexpr J_COLOR_SPACE kQRgbSpace = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;

/// @brief libjpeg's error manager and the place a stopped decode returns to.
/// @note libjpeg is C: an error cannot be thrown through it, so it jumps back to the setjmp of the
///       step that called into libjpeg. Those steps (Start, ReadRows), and the callbacks it may jump
///       out of (the sources', the progress monitor), hold only trivially destructible locals, so the
///       jump skips no destructor.
struct ErrorManager
{
    jpeg_error_mgr base; ///< first, so that libjpeg's pointer to it points to the whole
    std::jmp_buf stop;
    bool readingRows; ///< the header is read and the rows are being decoded
    bool outOfMemory; ///< the decoder stopped for memory it could not have
};

ErrorManager &Errors(j_common_ptr decoder)
{
    return *reinterpret_cast<ErrorManager *>(decoder->err);
}

void OnError(j_common_ptr decoder)
{
    ErrorManager &errors = Errors(decoder);
    errors.outOfMemory = errors.base.msg_code == JERR_OUT_OF_MEMORY;
    std::longjmp(errors.stop, 1);
}

/// A file that ends right after the data of its last row lacks nothing but its end marker: libjpeg
/// meets the end while it reads ahead in that row, and bits the row really lacks raise
/// JWRN_HIT_MARKER afterwards. Anywhere else, the end of the file means rows are missing.
/// @note Not so in arithmetic coding: its encoder leaves out the zero bytes that end the data, and its
///       decoder takes whatever it lacks for those zeros without a warning, so bytes cut from the last
///       row decode as a grey patch. There the end of the file is the only sign of missing data, and a
///       file lacking only its end marker cannot be told from a cut one.
bool OnlyTheEndMarkerCanBeMissing(const jpeg_decompress_struct &decoder, const ErrorManager &errors)
{
    return errors.readingRows && !decoder.arith_code && !decoder.progressive_mode &&
           decoder.comps_in_scan == decoder.num_components && decoder.input_iMCU_row + 1 >= decoder.total_iMCU_rows;
}

/// Decides libjpeg's warnings. Where data is missing, libjpeg would go on and fill the rest of the
/// picture with grey; the decode stops instead. Other warnings (extraneous bytes before a marker, a
/// restart marker out of place) are common in cameras' files and do not refuse them.
void OnMessage(j_common_ptr common, int level)
{
    if (level >= 0) // trace messages
        return;
    const auto &decoder = *reinterpret_cast<j_decompress_ptr>(common);
    ErrorManager &errors = Errors(common);
    const int code = errors.base.msg_code;
    if (code == JWRN_HIT_MARKER || (code == JWRN_JPEG_EOF && !OnlyTheEndMarkerCanBeMissing(decoder, errors)))
        std::longjmp(errors.stop, 1);
}

/// @brief Watches a decode's scans as libjpeg reads them: stops it once they pass over
///        kMostScannedPixels, and tells the coverage each scan's components.
struct ScanWatch
{
    jpeg_progress_mgr base; ///< first, so that libjpeg's pointer to it points to the whole
    int mostScans;
    int scansTaken; ///< scans told to the coverage
    JpegScanCoverage *coverage;
};

/// Tells the coverage the scan whose header libjpeg has just read, by the components libjpeg took for its
/// entries: their ids may be shared, and which component an id stands for is its choice.
void TakeScan(const jpeg_decompress_struct &decoder, ScanWatch &watch)
{
    int places[MAX_COMPS_IN_SCAN];
    for (int entry = 0; entry < decoder.comps_in_scan; ++entry)
        places[entry] = decoder.cur_comp_info[entry]->component_index;
    watch.coverage->TakeScan(std::span(places, std::size_t(decoder.comps_in_scan)), decoder.Ss, decoder.Ah);
    watch.scansTaken = decoder.input_scan_number;
}

/// libjpeg calls this before it decodes each row of blocks of a scan, and counts a scan as soon as it
/// reads the scan's header: a scan beyond the bound is stopped before any of its blocks is decoded, and
/// every scan is taken before the next one's header is read.
void OnProgress(j_common_ptr common)
{
    const auto &decoder = *reinterpret_cast<j_decompress_ptr>(common);
    auto &watch = *reinterpret_cast<ScanWatch *>(common->progress);
    if (decoder.input_scan_number > watch.mostScans)
        std::longjmp(Errors(common).stop, 1);
    if (decoder.input_scan_number > watch.scansTaken)
        TakeScan(decoder, watch);
}

// As libjpeg's own memory source does at the end of its bytes: a warning, then an end marker, which
// ends the decode wherever it stands.
const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};

void EndOfBytes(j_decompress_ptr decoder)
{
    WARNMS(decoder, JWRN_JPEG_EOF);
    decoder->src->next_input_byte = kEndOfImage;
    decoder->src->bytes_in_buffer = sizeof kEndOfImage;
}

void InitSource(j_decompress_ptr) {}

void TermSource(j_decompress_ptr) {}

void SkipInput(j_decompress_ptr decoder, long count)
{
    jpeg_source_mgr &source = *decoder->src;
    if (count <= 0)
        return;
    while (count > long(source.bytes_in_buffer)) {
        count -= long(source.bytes_in_buffer);
        source.fill_input_buffer(decoder);
    }
    source.next_input_byte += count;
    source.bytes_in_buffer -= std::size_t(count);
}

void SetSource(jpeg_source_mgr &source, boolean (*fill)(j_decompress_ptr))
{
    source.init_source = InitSource;
    source.fill_input_buffer = fill;
    source.skip_input_data = SkipInput;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = TermSource;
}

/// @brief libjpeg's source of bytes: the arriving bytes, handed over as they come.
struct ArrivingSource
{
    jpeg_source_mgr base; ///< first, so that libjpeg's pointer to it points to the whole
    const ArrivingBytes *bytes;
    qsizetype given; ///< bytes handed to libjpeg so far
};

boolean FillArriving(j_decompress_ptr decoder)
{
    auto &source = *reinterpret_cast<ArrivingSource *>(decoder->src);
    const qsizetype arrived = source.bytes->arrived(source.given);
    if (arrived > source.given) {
        source.base.next_input_byte = reinterpret_cast<const JOCTET *>(source.bytes->data + source.given);
        source.base.bytes_in_buffer = std::size_t(arrived - source.given);
        source.given = arrived;
        return TRUE;
    }
    EndOfBytes(decoder);
    return TRUE;
}

/// @brief libjpeg's source of bytes: bytes read in pieces into one buffer, each piece over the last.
struct PieceSource
{
    jpeg_source_mgr base; ///< first, so that libjpeg's pointer to it points to the whole
    const BytesReadInPieces *bytes;
    char *buffer; ///< kJpegReadBufferBytes
    bool ended;   ///< a read came short: asking again would not bring more
};

/// Reads the next piece into the buffer and hands it to libjpeg; false when there was none.
bool ReadPiece(PieceSource &source)
{
    const qsizetype read = source.ended ? 0 : source.bytes->read(source.buffer, kJpegReadBufferBytes);
    source.ended = read < kJpegReadBufferBytes;
    source.base.next_input_byte = reinterpret_cast<const JOCTET *>(source.buffer);
    source.base.bytes_in_buffer = std::size_t(std::max<qsizetype>(read, 0));
    return read > 0;
}

boolean FillPiece(j_decompress_ptr decoder)
{
    if (!ReadPiece(*reinterpret_cast<PieceSource *>(decoder->src)))
        EndOfBytes(decoder);
    return TRUE;
}

/// Converts a row of libjpeg's CMYK pixels, in place, to QRgb values as Qt's JPEG reader does: each of
/// C, M and Y scaled by K, the product divided by 255 and rounded down.
void CmykToRgb(uchar *row, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, row += 4) {
        const uint k = row[3];
        *reinterpret_cast<QRgb *>(row) = qRgb(int(k * row[0] / 255), int(k * row[1] / 255), int(k * row[2] / 255));
    }
}

/// The memory the decode of the picture whose header `decoder` has read takes, `ownBytes` of buffers of
/// the caller's included, counted as the probe counts it from a file's header.
qint64 MemoryTaken(const jpeg_decompress_struct &decoder, bool multipleScans, qint64 ownBytes)
{
    JpegFrame frame{QSize(int(decoder.image_width), int(decoder.image_height)), {}, multipleScans};
    for (int component = 0; component < decoder.num_components; ++component)
        frame.components.push_back(
            {decoder.comp_info[component].h_samp_factor, decoder.comp_info[component].v_samp_factor});
    return DecodeBytes(frame.size, QImage::Format_RGB32, JpegCoefficientBytes(frame) + ownBytes);
}

/// @brief The memory a decode may take, and how much of it is the caller's own buffers.
struct MemoryBound
{
    qint64 most;
    qint64 own;
};

/// Reads the header and starts the decoder. The settings are libjpeg's defaults, as in Qt's reader
/// (accurate integer DCT, smooth chroma upsampling, full size), so the pixels are the same.
/// A picture that declares more memory than `memory.most` (see MemoryTaken) stops before its pixels, and
/// one whose scans leave a component out stops before its rows (see JpegScanCoverage), which `coverage`
/// is made to tell.
/// @return false when the decode stopped.
bool Start(jpeg_decompress_struct &decoder, ErrorManager &errors, jpeg_source_mgr &source, ScanWatch &watch,
           std::optional<JpegScanCoverage> &coverage, const MemoryBound &memory)
{
    if (setjmp(errors.stop))
        return false;
    jpeg_create_decompress(&decoder);
    decoder.src = &source;
    jpeg_read_header(&decoder, TRUE);
    switch (decoder.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        decoder.out_color_space = kQRgbSpace;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        // Four bytes a pixel as well, made QRgb values row by row; libjpeg turns YCCK into CMYK.
        decoder.out_color_space = JCS_CMYK;
        break;
    default:
        return false;
    }
    if (decoder.image_width > JDIMENSION(kMaxPictureSide) || decoder.image_height > JDIMENSION(kMaxPictureSide))
        return false;
    // The header read so far ends at the first scan's, which tells whether the scans are many.
    if (MemoryTaken(decoder, jpeg_has_multiple_scans(&decoder), memory.own) > memory.most)
        return false;
    coverage.emplace(decoder.num_components, decoder.progressive_mode);
    watch.base.progress_monitor = OnProgress;
    watch.mostScans = MostJpegScans(decoder.image_width, decoder.image_height);
    watch.coverage = &*coverage;
    TakeScan(decoder, watch);
    decoder.progress = &watch.base;
    // A progressive or multi-scan file is read whole, scan by scan, in here, up to its end marker. One
    // of a single scan has all its components in that scan.
    jpeg_start_decompress(&decoder);
    return coverage->CoversEveryComponent();
}

/// Decodes every row straight into the picture's memory, `bytesPerLine` apart.
/// @return false when the decode stopped.
bool ReadRows(jpeg_decompress_struct &decoder, ErrorManager &errors, uchar *pixels, qsizetype bytesPerLine)
{
    if (setjmp(errors.stop))
        return false;
    errors.readingRows = true;
    // Asking for many rows per call saves calls; libjpeg gives at most one row of blocks (up to 32 pixel
    // rows) at a time.
    constexpr JDIMENSION kRowsPerCall = 32;
    JSAMPROW rows[kRowsPerCall];
    const bool cmyk = decoder.out_color_space == JCS_CMYK;
    while (decoder.output_scanline < decoder.output_height) {
        const JDIMENSION first = decoder.output_scanline;
        const JDIMENSION count = std::min(kRowsPerCall, decoder.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = pixels + qsizetype(first + i) * bytesPerLine;
        const JDIMENSION read = jpeg_read_scanlines(&decoder, rows, count);
        if (read == 0)
            return false;
        for (JDIMENSION i = 0; cmyk && i < read; ++i)
            CmykToRgb(rows[i], decoder.output_width);
    }
    return true;
}

/// Releases the decoder whichever way the decode ends; releasing one never created is harmless.
struct DecoderRelease
{
    jpeg_decompress_struct *decoder;
    ~DecoderRelease() { jpeg_destroy_decompress(decoder); }
};

/// Decodes the JPEG bytes `source` gives; a nil picture when they do not decode.
/// @throws std::bad_alloc where the picture, or the decoder's own memory, cannot be had.
Picture Decode(jpeg_source_mgr &source, const MemoryBound &memory)
{
    jpeg_decompress_struct decoder{};
    ErrorManager errors{};
    decoder.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    ScanWatch watch{};
    std::optional<JpegScanCoverage> coverage;
    const DecoderRelease release{&decoder};
    // Thrown here, once libjpeg has jumped out of its C frames: nothing may be thrown through them.
    const auto stopped = [&errors]() -> Picture {
        if (errors.outOfMemory)
            throw std::bad_alloc();
        return {};
    };
    if (!Start(decoder, errors, source, watch, coverage, memory))
        return stopped();
    // Not filled: the decoder writes every pixel, and pages of rows it never reaches are never touched.
    Picture picture = NewPictureInRecycledMemory(int(decoder.output_width), int(decoder.output_height));
    if (picture.isNull() || !ReadRows(decoder, errors, picture.bits(), picture.bytesPerLine()))
        return stopped();
    return picture;
}

} // namespace

int MostJpegScans(qint64 width, qint64 height)
{
    const qint64 area = std::max(width * height, kLeastPixelsAScanCounts);
    return int(std::max<qint64>(kScansEveryPictureMayHave, kMostScannedPixels / area));
}

bool IsJpeg(QByteArrayView bytes)
{
    return bytes.size() >= 2 && bytes.first(2) == QByteArrayView("\xFF\xD8", 2);
}

std::optional<Picture> DecodeJpeg(QByteArrayView bytes, qint64 mostBytes)
{
    const qsizetype size = bytes.size();
    return DecodeJpeg(ArrivingBytes{bytes.data(), [size](qsizetype) { return size; }}, mostBytes);
}

std::optional<Picture> DecodeJpeg(const ArrivingBytes &bytes, qint64 mostBytes)
{
    // The first bytes tell a JPEG; fewer than those that never come tell none.
    qsizetype arrived = 0;
    while (arrived < 2) {
        const qsizetype more = bytes.arrived(arrived);
        if (more <= arrived)
            break;
        arrived = more;
    }
    if (!IsJpeg(QByteArrayView(bytes.data, arrived)))
        return std::nullopt;
    ArrivingSource source{{}, &bytes, 0};
    SetSource(source.base, FillArriving);
    return Decode(source.base, {mostBytes, 0});
}

std::optional<Picture> DecodeJpeg(const BytesReadInPieces &bytes, qint64 mostBytes)
{
    const auto buffer = std::make_unique_for_overwrite<char[]>(std::size_t(kJpegReadBufferBytes));
    PieceSource source{{}, &bytes, buffer.get(), false};
    SetSource(source.base, FillPiece);
    // The first piece tells a JPEG, and is the first libjpeg reads.
    ReadPiece(source);
    if (!IsJpeg(QByteArrayView(source.buffer, qsizetype(source.base.bytes_in_buffer))))
        return std::nullopt;
    return Decode(source.base, {mostBytes, kJpegReadBufferBytes});
}
