#include "JpegDecode.h"

#include "RecycledPictureMemory.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h names FILE without including its header

#include <jerror.h>
#include <jpeglib.h>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "JCS_EXT_BGRA pixels are QRgb values only on little-endian machines");

namespace {

/// @brief libjpeg's error manager and the place a stopped decode returns to.
/// @note libjpeg is C: an error cannot be thrown through it, so it jumps back to the setjmp of the
///       step that called into libjpeg. Those steps (Start, ReadRows), and the source's callbacks it
///       may jump out of, hold only trivially destructible locals, so the jump skips no destructor.
struct ErrorManager
{
    jpeg_error_mgr base; ///< first, so that libjpeg's pointer to it points to the whole
    std::jmp_buf stop;
    bool readingRows; ///< the header is read and the rows are being decoded
};

ErrorManager &Errors(j_common_ptr decoder)
{
    return *reinterpret_cast<ErrorManager *>(decoder->err);
}

void OnError(j_common_ptr decoder)
{
    std::longjmp(Errors(decoder).stop, 1);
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

enum class Step
{
    Done,
    Refused,
    NotHandled,
};

/// What a stopped decode means: a file that needs what this libjpeg-turbo cannot give as 32-bit rows
/// is another decoder's to try; anything else does not decode.
Step Stopped(const jpeg_decompress_struct &decoder)
{
    switch (decoder.err->msg_code) {
    case JERR_BAD_PRECISION:
    case JERR_NOT_COMPILED:
    case JERR_SOF_UNSUPPORTED:
    case JERR_CONVERSION_NOTIMPL:
        return Step::NotHandled;
    default:
        return Step::Refused;
    }
}

/// @brief libjpeg's source of bytes: the arriving bytes, handed over as they come.
struct ArrivingSource
{
    jpeg_source_mgr base; ///< first, so that libjpeg's pointer to it points to the whole
    const ArrivingBytes *bytes;
    qsizetype given; ///< bytes handed to libjpeg so far
};

void InitSource(j_decompress_ptr) {}

void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr decoder)
{
    auto &source = *reinterpret_cast<ArrivingSource *>(decoder->src);
    const qsizetype arrived = source.bytes->arrived(source.given);
    if (arrived > source.given) {
        source.base.next_input_byte = reinterpret_cast<const JOCTET *>(source.bytes->data + source.given);
        source.base.bytes_in_buffer = std::size_t(arrived - source.given);
        source.given = arrived;
        return TRUE;
    }
    // As libjpeg's own memory source does at the end of its bytes: a warning, then an end marker, which
    // ends the decode wherever it stands.
    static const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};
    WARNMS(decoder, JWRN_JPEG_EOF);
    source.base.next_input_byte = kEndOfImage;
    source.base.bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
}

void SkipInput(j_decompress_ptr decoder, long count)
{
    jpeg_source_mgr &source = *decoder->src;
    if (count <= 0)
        return;
    while (count > long(source.bytes_in_buffer)) {
        count -= long(source.bytes_in_buffer);
        FillInput(decoder);
    }
    source.next_input_byte += count;
    source.bytes_in_buffer -= std::size_t(count);
}

/// Reads the header and starts the decoder. The settings are libjpeg's defaults, as in Qt's reader
/// (accurate integer DCT, smooth chroma upsampling, full size), so the pixels are the same.
Step Start(jpeg_decompress_struct &decoder, ErrorManager &errors, ArrivingSource &source)
{
    if (setjmp(errors.stop))
        return Stopped(decoder);
    jpeg_create_decompress(&decoder);
    source.base.init_source = InitSource;
    source.base.fill_input_buffer = FillInput;
    source.base.skip_input_data = SkipInput;
    source.base.resync_to_restart = jpeg_resync_to_restart;
    source.base.term_source = TermSource;
    decoder.src = &source.base;
    jpeg_read_header(&decoder, TRUE);
    switch (decoder.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        break;
    default:
        return Step::NotHandled;
    }
    if (decoder.image_width > JDIMENSION(kMaxPictureSide) || decoder.image_height > JDIMENSION(kMaxPictureSide))
        return Step::Refused;
    // BGRA, not BGRX: libjpeg-turbo may leave X bytes undefined, while a QRgb's alpha must be 255.
    decoder.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&decoder);
    return Step::Done;
}

/// Decodes every row straight into the picture's memory, `bytesPerLine` apart.
Step ReadRows(jpeg_decompress_struct &decoder, ErrorManager &errors, uchar *pixels, qsizetype bytesPerLine)
{
    if (setjmp(errors.stop))
        return Stopped(decoder);
    errors.readingRows = true;
    // Asking for many rows per call saves calls; libjpeg gives at most one row of blocks (up to 32 pixel
    // rows) at a time.
    constexpr JDIMENSION kRowsPerCall = 32;
    JSAMPROW rows[kRowsPerCall];
    while (decoder.output_scanline < decoder.output_height) {
        const JDIMENSION first = decoder.output_scanline;
        const JDIMENSION count = std::min(kRowsPerCall, decoder.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = pixels + qsizetype(first + i) * bytesPerLine;
        if (jpeg_read_scanlines(&decoder, rows, count) == 0)
            return Step::Refused;
    }
    return Step::Done;
}

/// Releases the decoder whichever way the decode ends; releasing one never created is harmless.
struct DecoderRelease
{
    jpeg_decompress_struct *decoder;
    ~DecoderRelease() { jpeg_destroy_decompress(decoder); }
};

} // namespace

bool IsJpeg(QByteArrayView bytes)
{
    return bytes.size() >= 3 && bytes.first(3) == QByteArrayView("\xFF\xD8\xFF", 3);
}

std::optional<Picture> DecodeJpeg(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    return DecodeJpeg(ArrivingBytes{bytes.data(), [size](qsizetype) { return size; }});
}

std::optional<Picture> DecodeJpeg(const ArrivingBytes &bytes)
{
    // The first bytes tell a JPEG; fewer than those that never come tell none.
    qsizetype arrived = 0;
    while (arrived < 3) {
        const qsizetype more = bytes.arrived(arrived);
        if (more <= arrived)
            break;
        arrived = more;
    }
    if (!IsJpeg(QByteArrayView(bytes.data, arrived)))
        return std::nullopt;
    jpeg_decompress_struct decoder{};
    ErrorManager errors{};
    decoder.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    const DecoderRelease release{&decoder};
    ArrivingSource source{{}, &bytes, 0};

    switch (Start(decoder, errors, source)) {
    case Step::Done:
        break;
    case Step::Refused:
        return Picture();
    case Step::NotHandled:
        return std::nullopt;
    }
    // Not filled: the decoder writes every pixel, and pages of rows it never reaches are never touched.
    Picture picture = NewPictureInRecycledMemory(int(decoder.output_width), int(decoder.output_height));
    if (picture.isNull())
        return Picture();
    switch (ReadRows(decoder, errors, picture.bits(), picture.bytesPerLine())) {
    case Step::Done:
        return picture;
    case Step::Refused:
        return Picture();
    case Step::NotHandled:
        return std::nullopt;
    }
    return Picture();
}
