#include "PngDecode.h"

#include "PictureBudget.h"
#include "PngChunks.h"

#include <QByteArrayView>
#include <QColorSpace>
#include <QIODevice>
#include <QPointF>
#include <QScopeGuard>
#include <QtEndian>

#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <iterator>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace {

/// What the size probe reads of the chunk heads before the pixel data, at most.
constexpr qint64 kMostProbeBytes = qint64(1) << 20;
/// The header chunk's data.
constexpr qint64 kHeaderBytes = 13;
/// The signature and the header chunk.
constexpr qint64 kHeadBytes = kPngSignatureBytes + kPngChunkFrameBytes + kHeaderBytes;
/// libpng's own bound on the memory of one ancillary chunk (its build's default, set whatever the build):
/// a compressed text or colour profile that inflates past it is passed over.
constexpr png_alloc_size_t kMostChunkBytes = 8'000'000;
/// libpng's own bound on the text and unknown chunks it keeps (its build's default), which counts
/// down as its handlers meet them.
constexpr png_uint_32 kMostKeptChunks = 1000;
/// What the compressed texts of one file may inflate to, all told, whether kept or passed over for
/// their size: each chunk is bounded by kMostChunkBytes, but a file of a few megabytes may hold a
/// thousand chunks that each inflate to nearly as much.
constexpr qint64 kMostInflatedTextBytes = 16'000'000;
/// The text chunks, read here rather than by libpng, which bounds each alone.
constexpr png_byte kTextChunks[] = "tEXt\0zTXt\0iTXt";
/// The pixel data chunk.
constexpr png_byte kPixelDataChunk[] = "IDAT";
/// What libpng reads of the pixel data at a time. After the last row it inflates what is left of the
/// piece before it reads on, and a piece may inflate to a thousand times its size: a small one bounds
/// that, at the cost of a call for every piece. libpng's own is 8 KB.
constexpr std::size_t kPixelDataPieceBytes = 1024;
/// One more than the last of the seven passes of an interlaced picture: where libpng's count of passes
/// stands once it has every row.
constexpr png_byte kPassesDone = 7;
/// libpng's machine-independent rows are big-endian; Qt's pictures hold their 16 and 32-bit values in
/// the machine's order.
constexpr bool kLittleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;

/// @brief How libpng lays out a picture's rows, chosen from its header and its key colour as Qt's reader
///        chose its format, before the transformations that give it are set.
enum class Rows
{
    GreyBits,    ///< 1-bit grey, one bit a pixel, 1 for white
    Indices,     ///< a palette's indices, a byte a pixel unless 1 bit
    GreyIndices, ///< grey of fewer than 8 bits, or keyed, a byte a pixel as an index into a grey table
    Grey8,
    Grey16, ///< in the machine's byte order
    Wide,   ///< four 16-bit channels in the machine's byte order, the last alpha or filler
    Narrow, ///< four 8-bit channels, blue first, the last alpha or filler
};

/// The rows of a picture of `colourType` at `depth` bits, with a key colour libpng keeps where `keyed`.
Rows RowsFor(int colourType, int depth, bool keyed)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        if (depth == 1)
            return Rows::GreyBits;
        if (depth == 16)
            return keyed ? Rows::Wide : Rows::Grey16;
        return depth == 8 && !keyed ? Rows::Grey8 : Rows::GreyIndices;
    case PNG_COLOR_TYPE_PALETTE:
        return Rows::Indices;
    default:
        return depth == 16 ? Rows::Wide : Rows::Narrow;
    }
}

/// The format of a picture laid out as `rows` whose output, as libpng reports it once its
/// transformations are set, has `channels` of `depth` bits, with alpha where `alpha`; Invalid where the
/// output is not what the layout needs.
QImage::Format FormatOf(Rows rows, int channels, int depth, bool alpha)
{
    switch (rows) {
    case Rows::GreyBits:
        return channels == 1 && depth == 1 ? QImage::Format_Mono : QImage::Format_Invalid;
    case Rows::Indices:
        if (channels != 1)
            return QImage::Format_Invalid;
        return depth == 1 ? QImage::Format_Mono : depth == 8 ? QImage::Format_Indexed8 : QImage::Format_Invalid;
    case Rows::GreyIndices:
        return channels == 1 && depth == 8 ? QImage::Format_Indexed8 : QImage::Format_Invalid;
    case Rows::Grey8:
        return channels == 1 && depth == 8 ? QImage::Format_Grayscale8 : QImage::Format_Invalid;
    case Rows::Grey16:
        return channels == 1 && depth == 16 ? QImage::Format_Grayscale16 : QImage::Format_Invalid;
    case Rows::Wide:
        if (channels != 4 || depth != 16)
            return QImage::Format_Invalid;
        return alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
    case Rows::Narrow:
        if (channels != 4 || depth != 8)
            return QImage::Format_Invalid;
        return alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    }
    return QImage::Format_Invalid;
}

/// The format the probe declares for a picture of `colourType` at `depth` bits, with a key colour where
/// `keyed`: the one its decode gives where libpng keeps the key, which takes at least as much memory as
/// the one it gives where it drops it.
QImage::Format DeclaredFormat(int colourType, int depth, bool keyed)
{
    const Rows rows = RowsFor(colourType, depth, keyed);
    const bool alpha = keyed || (colourType & PNG_COLOR_MASK_ALPHA) != 0;
    const int channels = rows == Rows::Wide || rows == Rows::Narrow ? 4 : 1;
    const int outDepth = rows == Rows::GreyBits || (rows == Rows::Indices && depth == 1) ? 1
                         : rows == Rows::Wide || rows == Rows::Grey16                    ? 16
                                                                                         : 8;
    return FormatOf(rows, channels, outDepth, alpha);
}

/// Whether `colourType` allows `depth`, as the PNG format says.
bool AllowedDepth(int colourType, int depth)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case PNG_COLOR_TYPE_PALETTE:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

/// @brief libpng's read of one file, and what it learns: plain data only, because an error jumps from
///        libpng's frames back to the setjmp of the step that called it, over every frame between.
struct PngRead
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end = nullptr;
    PngChunkStream *stream = nullptr;
    bool allocationFailed = false; ///< an allocation failed on the way, which may be why the read failed
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    bool interlaced = false;
    bool readingRows = false; ///< libpng has been asked for the rows
    /// The stream has passed over what the pixel data holds after the last row, unread by libpng.
    bool pixelDataPassed = false;
    Rows rows = Rows::Narrow;
    bool keyed = false;
    QImage::Format format = QImage::Format_Invalid; ///< from libpng's output, once its transformations are set
    png_size_t rowBytes = 0;
    /// The file's texts, keyword and text, in the order of their chunks.
    std::vector<std::pair<QString, QString>> *texts = nullptr;
    qint64 inflatingLeft = kMostInflatedTextBytes;
};

/// The bytes of `data` up to its first zero byte, or all of them.
QByteArrayView UpToZero(QByteArrayView data)
{
    const qsizetype zero = data.indexOf('\0');
    return zero < 0 ? data : data.first(zero);
}

/// What the zlib stream `compressed` inflates to, where it ends within `most` bytes and within what
/// `read` may still inflate, which it spends; nothing otherwise.
std::optional<QByteArray> Inflated(PngRead &read, QByteArrayView compressed, qint64 most)
{
    most = std::min(most, read.inflatingLeft);
    if (most < 0)
        return std::nullopt;
    z_stream stream{};
    // Streams whose matches reach further back than their header says inflate, as the pixel data does.
    if (inflateInit2(&stream, 15) != Z_OK)
        return std::nullopt;
    const auto end = qScopeGuard([&stream] { inflateEnd(&stream); });
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    stream.avail_in = uInt(compressed.size());
    QByteArray text;
    int result = Z_OK;
    while (result == Z_OK) {
        // One byte past the bound tells a text that ends at it from a longer one.
        const qint64 room = std::min<qint64>(most + 1, std::max<qint64>(2 * text.size(), 64 << 10));
        if (room <= text.size())
            break;
        const qsizetype filled = text.size();
        text.resize(qsizetype(room));
        stream.next_out = reinterpret_cast<Bytef *>(text.data() + filled);
        stream.avail_out = uInt(room - filled);
        result = inflate(&stream, Z_NO_FLUSH);
        text.resize(qsizetype(room - stream.avail_out));
    }
    read.inflatingLeft -= text.size();
    if (result != Z_STREAM_END || text.size() > most)
        return std::nullopt;
    return text;
}

/// The keyword and text of the text chunk `chunk`, as libpng reads them where it reads them itself:
/// nothing where libpng passes over the chunk.
std::optional<std::pair<QString, QString>> TextOf(PngRead &read, const png_unknown_chunk &chunk)
{
    const QByteArrayView data(reinterpret_cast<const char *>(chunk.data), qsizetype(chunk.size));
    const QByteArrayView type(reinterpret_cast<const char *>(chunk.name), 4);
    const QByteArrayView keyword = UpToZero(data);
    const auto latin1 = [](QByteArrayView bytes) { return QString::fromLatin1(UpToZero(bytes)); };
    if (type == "tEXt") {
        const QByteArrayView text = keyword.size() < data.size() ? data.sliced(keyword.size() + 1) : QByteArrayView();
        return std::pair(latin1(keyword), latin1(text));
    }
    constexpr qsizetype kLongestKeyword = 79;
    if (keyword.isEmpty() || keyword.size() > kLongestKeyword)
        return std::nullopt;
    // The inflated text and the bytes before it, with a zero after it, are one allocation of libpng's.
    const qint64 most = qint64(kMostChunkBytes) - 1;
    if (type == "zTXt") {
        const qsizetype prefix = keyword.size() + 2;
        if (prefix + 1 > data.size() || data[keyword.size() + 1] != 0)
            return std::nullopt;
        const std::optional<QByteArray> text = Inflated(read, data.sliced(prefix), most - prefix);
        if (!text)
            return std::nullopt;
        return std::pair(latin1(keyword), latin1(*text));
    }
    // An international text: its keyword, whether it is compressed and how, its language and its
    // keyword translated, each but the flags ending in a zero byte, then the text.
    if (keyword.size() + 5 > data.size())
        return std::nullopt;
    const char compressed = data[keyword.size() + 1];
    if (compressed != 0 && (compressed != 1 || data[keyword.size() + 2] != 0))
        return std::nullopt;
    qsizetype prefix = keyword.size() + 3;
    for (int field = 0; field < 2 && prefix <= data.size(); ++field)
        prefix += UpToZero(data.sliced(std::min(prefix, data.size()))).size() + 1;
    const auto utf8 = [](QByteArrayView bytes) { return QString::fromUtf8(UpToZero(bytes)); };
    if (!compressed)
        return prefix <= data.size() ? std::optional(std::pair(latin1(keyword), utf8(data.sliced(prefix))))
                                     : std::nullopt;
    if (prefix >= data.size())
        return std::nullopt;
    const std::optional<QByteArray> text = Inflated(read, data.sliced(prefix), most - prefix);
    if (!text)
        return std::nullopt;
    return std::pair(latin1(keyword), utf8(*text));
}

/// Whether libpng has every row of the picture: its count of rows, or of an interlaced picture's passes,
/// has gone past the last.
bool HasEveryRow(const PngRead &read)
{
    if (!read.readingRows)
        return false;
    return read.interlaced ? png_get_current_pass_number(read.png) >= kPassesDone
                           : png_get_current_row_number(read.png) >= read.height;
}

/// A chunk's type as one number, as libpng compares types: each chunk libpng does not read itself is
/// compared with a few, and a file may hold a million.
constexpr quint32 TypeNumber(const char (&type)[5])
{
    return quint32(uchar(type[0])) << 24 | quint32(uchar(type[1])) << 16 | quint32(uchar(type[2])) << 8 |
           quint32(uchar(type[3]));
}

// libpng calls back through C frames, which nothing may be thrown through: a read whose memory cannot be
// had records it, and stops libpng as a failed read does. The callbacks are C++ functions of this file
// alone, as the other readers' are: a name of C linkage would be the program's, whatever namespace
// declares it.

/// Hands libpng the file's bytes, up to its last row. Once libpng has every row it would inflate the
/// rest of the pixel data to check that it ends, however far it goes on (a few megabytes of file may
/// hold gigabytes of it): its first read after the last row passes over that rest instead, and stops
/// libpng, to go on with the chunks that follow (see ReadAfterPixels).
void ReadFromStream(png_structp png, png_bytep data, size_t length)
{
    auto &read = *static_cast<PngRead *>(png_get_io_ptr(png));
    bool done = false;
    try {
        if (!read.pixelDataPassed && HasEveryRow(read))
            read.pixelDataPassed = read.stream->PassRestOfPixelData();
        else
            done = read.stream->Read(data, length);
    } catch (const std::bad_alloc &) {
        read.allocationFailed = true;
    }
    if (!done)
        png_error(png, "the file ends, cannot be read, holds a chunk that cannot be true, or every row is read");
}

[[noreturn]] void StopRead(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PassOverWarning(png_structp, png_const_charp) {}

/// Takes a chunk libpng does not read itself, handed over whole: a text chunk is read as libpng would
/// read it; any other is one libpng does not know, passed over where it is ancillary and refusing the
/// file where it is critical, as libpng's own handling has it. Pixel data never reaches here: the
/// stream passes over what comes after the picture's (see PngChunkStream).
int TakeUnknownChunk(png_structp png, png_unknown_chunkp chunk)
{
    const quint32 type = qFromBigEndian<quint32>(chunk->name);
    if (type != TypeNumber("tEXt") && type != TypeNumber("zTXt") && type != TypeNumber("iTXt")) {
        const bool critical = (chunk->name[0] & 0x20) == 0;
        return critical ? -1 : 1;
    }
    // libpng's text handlers count each text chunk down from the bound of chunks kept before they look at
    // it, and pass over those at the last two counts; the count is shared with the suggested palettes
    // libpng reads itself.
    const png_uint_32 left = png_get_chunk_cache_max(png);
    if (left == 1)
        return 1;
    if (left > 1) {
        png_set_chunk_cache_max(png, left - 1);
        if (left - 1 == 1)
            return 1;
    }
    auto &read = *static_cast<PngRead *>(png_get_user_chunk_ptr(png));
    try {
        // Checked here, as libpng checks it for the chunks it reads itself.
        uLong checksum = crc32(0, chunk->name, 4);
        if (chunk->size > 0)
            checksum = crc32_z(checksum, chunk->data, chunk->size);
        if (checksum != read.stream->LastWord())
            return 1;
        if (std::optional<std::pair<QString, QString>> text = TextOf(read, *chunk))
            read.texts->push_back(std::move(*text));
    } catch (const std::bad_alloc &) {
        read.allocationFailed = true;
    }
    return 1;
}

png_voidp Allocate(png_structp png, png_alloc_size_t size)
{
    void *memory = std::malloc(size);
    if (!memory)
        static_cast<PngRead *>(png_get_mem_ptr(png))->allocationFailed = true;
    return memory;
}

void Free(png_structp, png_voidp memory)
{
    std::free(memory);
}

/// Sets the transformations that give `rows`, for a picture of `colourType` at `depth` bits.
void SetTransformations(png_structp png, Rows rows, int colourType, int depth)
{
    png_set_interlace_handling(png);
    switch (rows) {
    case Rows::GreyBits:
        png_set_invert_mono(png);
        break;
    case Rows::Indices:
        if (depth > 1)
            png_set_packing(png);
        break;
    case Rows::GreyIndices:
        png_set_packing(png);
        break;
    case Rows::Grey8:
        break;
    case Rows::Grey16:
        if constexpr (kLittleEndian)
            png_set_swap(png);
        break;
    case Rows::Wide:
    case Rows::Narrow:
        // A key colour libpng keeps becomes alpha, over which libpng writes no filler; where it drops
        // the key, or there is none, the filler makes the fourth channel opaque.
        png_set_expand(png);
        if ((colourType & PNG_COLOR_MASK_COLOR) == 0)
            png_set_gray_to_rgb(png);
        // Qt's 64-bit formats hold four 16-bit values in the order red to alpha; its 32-bit ones one
        // value, alpha in its highest byte and blue in its lowest.
        if (rows == Rows::Wide) {
            png_set_filler(png, 0xFFFF, PNG_FILLER_AFTER);
            if constexpr (kLittleEndian)
                png_set_swap(png);
        } else if constexpr (kLittleEndian) {
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            png_set_bgr(png);
        } else {
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
            png_set_swap_alpha(png);
        }
        break;
    }
}

/// Reads the chunks up to the pixel data, sets the transformations of the picture's layout and takes
/// its format from libpng's output; false where libpng refuses the file on the way.
/// @note Holds no object with a destructor: libpng's errors jump back to its setjmp.
bool ReadHead(PngRead &read)
{
    if (setjmp(png_jmpbuf(read.png)))
        return false;
    png_read_info(read.png, read.info);
    int interlace = PNG_INTERLACE_NONE;
    png_get_IHDR(read.png, read.info, &read.width, &read.height, &read.depth, &read.colourType, &interlace, nullptr,
                 nullptr);
    read.interlaced = interlace != PNG_INTERLACE_NONE;
    // libpng cancels a key it has read where a palette follows it, and keeps it marked present: only a
    // count of its values says it holds.
    int keys = 0;
    read.keyed = png_get_tRNS(read.png, read.info, nullptr, &keys, nullptr) != 0 && keys > 0;
    read.rows = RowsFor(read.colourType, read.depth, read.keyed);
    SetTransformations(read.png, read.rows, read.colourType, read.depth);
    png_read_update_info(read.png, read.info);
    const bool alpha = (png_get_color_type(read.png, read.info) & PNG_COLOR_MASK_ALPHA) != 0;
    read.format =
        FormatOf(read.rows, png_get_channels(read.png, read.info), png_get_bit_depth(read.png, read.info), alpha);
    read.rowBytes = png_get_rowbytes(read.png, read.info);
    return true;
}

/// Reads the pixels into `rows`; false where libpng refuses the file on the way. libpng always reads
/// on after its last row, at least the pixel data's checksum, where the stream stops it, having passed
/// over the rest of the pixel data (see ReadFromStream).
/// @note Holds no object with a destructor: libpng's errors jump back to its setjmp.
bool ReadPixels(PngRead &read, png_bytepp rows)
{
    read.readingRows = true;
    if (setjmp(png_jmpbuf(read.png)))
        return read.pixelDataPassed;
    png_read_image(read.png, rows);
    return read.pixelDataPassed;
}

/// Reads the chunks after the pixel data, which the stream has passed over, to the end chunk; false
/// where libpng refuses the file on the way.
/// @note Holds no object with a destructor: libpng's errors jump back to its setjmp.
bool ReadAfterPixels(PngRead &read)
{
    if (setjmp(png_jmpbuf(read.png)))
        return false;
    // libpng would first go on inflating the pixel data where it stopped, unless it is a chunk libpng
    // is told to handle as one it does not know.
    png_set_keep_unknown_chunks(read.png, PNG_HANDLE_CHUNK_NEVER, kPixelDataChunk, 1);
    png_read_end(read.png, read.end);
    return true;
}

/// @brief libpng's read structures, destroyed with it.
class PngReadStructs
{
public:
    explicit PngReadStructs(PngRead &read) : myRead(read)
    {
        read.png =
            png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &read, StopRead, PassOverWarning, &read, Allocate, Free);
        if (!read.png)
            return;
        read.info = png_create_info_struct(read.png);
        read.end = png_create_info_struct(read.png);
    }
    ~PngReadStructs() { png_destroy_read_struct(&myRead.png, &myRead.info, &myRead.end); }

    PngReadStructs(const PngReadStructs &) = delete;
    PngReadStructs &operator=(const PngReadStructs &) = delete;

    bool Made() const { return myRead.png && myRead.info && myRead.end; }

private:
    PngRead &myRead;
};

/// The colour table Qt's reader gave a picture of palette indices, or of grey bits or indices: the key
/// colour of grey is transparent there, its grey as the table gives it for one bit, black for more.
void SetColourTable(Picture &picture, const PngRead &read)
{
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p key = nullptr;
    if (read.keyed)
        png_get_tRNS(read.png, read.info, &alphas, &alphaCount, &key);
    switch (read.rows) {
    case Rows::GreyBits:
        picture.setColorCount(2);
        picture.setColor(0, qRgb(255, 255, 255));
        picture.setColor(1, qRgb(0, 0, 0));
        if (key && key->gray == 0)
            picture.setColor(1, qRgba(0, 0, 0, 0));
        else if (key && key->gray == 1)
            picture.setColor(0, qRgba(255, 255, 255, 0));
        return;
    case Rows::GreyIndices: {
        const int colours = read.depth < 8 ? 1 << read.depth : 256;
        picture.setColorCount(colours);
        for (int i = 0; i < colours; ++i) {
            const int grey = i * 255 / (colours - 1);
            picture.setColor(i, qRgb(grey, grey, grey));
        }
        if (key && key->gray < colours)
            picture.setColor(key->gray, 0);
        return;
    }
    case Rows::Indices: {
        png_colorp palette = nullptr;
        int entries = 0;
        png_get_PLTE(read.png, read.info, &palette, &entries);
        picture.setColorCount(picture.format() == QImage::Format_Mono ? 2 : entries);
        for (int i = 0; i < entries; ++i) {
            const int alpha = alphas && i < alphaCount ? alphas[i] : 255;
            picture.setColor(i, qRgba(palette[i].red, palette[i].green, palette[i].blue, alpha));
        }
        // An index past the palette shows its first entry.
        if (picture.format() == QImage::Format_Indexed8) {
            for (int y = 0; y < picture.height(); ++y) {
                uchar *row = picture.scanLine(y);
                for (int x = 0; x < picture.width(); ++x) {
                    if (row[x] >= entries)
                        row[x] = 0;
                }
            }
        }
        return;
    }
    case Rows::Grey8:
    case Rows::Grey16:
    case Rows::Wide:
    case Rows::Narrow:
        return;
    }
}

/// Chromaticities Qt takes for a colour space's primaries.
bool UsableChromaticity(const QPointF &point)
{
    return point.x() >= 0.0 && point.x() <= 1.0 && point.y() > 0.0 && point.y() <= 1.0 && point.x() + point.y() <= 1.0;
}

/// The colour space Qt's reader gave the picture: its colour profile, else sRGB, else its gamma with its
/// chromaticities, where Qt takes them.
QColorSpace ColourSpaceOf(const PngRead &read)
{
    if (png_get_valid(read.png, read.info, PNG_INFO_iCCP)) {
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 length = 0;
        png_get_iCCP(read.png, read.info, &name, &compression, &profile, &length);
        const QColorSpace space =
            QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char *>(profile), qsizetype(length)));
        if (space.isValid())
            return space;
    }
    // libpng keeps what it has read of a colour space it finds inconsistent, and marks it not valid.
    int intent = -1;
    if (png_get_valid(read.png, read.info, PNG_INFO_sRGB) && png_get_sRGB(read.png, read.info, &intent) &&
        intent >= 0 && intent <= 3)
        return QColorSpace::SRgb;
    double fileGamma = 0.0;
    if (!png_get_valid(read.png, read.info, PNG_INFO_gAMA) || !png_get_gAMA(read.png, read.info, &fileGamma) ||
        float(fileGamma) <= 0.0f)
        return {};
    // The file's gamma encodes: the colour space's decodes.
    const float gamma = 1.0f / float(fileGamma);
    double white[2] = {}, red[2] = {}, green[2] = {}, blue[2] = {};
    if (png_get_valid(read.png, read.info, PNG_INFO_cHRM) &&
        png_get_cHRM(read.png, read.info, &white[0], &white[1], &red[0], &red[1], &green[0], &green[1], &blue[0],
                     &blue[1])) {
        const QPointF points[] = {{white[0], white[1]}, {red[0], red[1]}, {green[0], green[1]}, {blue[0], blue[1]}};
        if (std::all_of(std::begin(points), std::end(points), UsableChromaticity))
            return QColorSpace(points[0], points[1], points[2], points[3], QColorSpace::TransferFunction::Gamma, gamma);
    }
    return QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Gamma, gamma);
}

/// What Qt's reader gave a picture besides its pixels: the text before and after them, the density,
/// the offset where it is in pixels, the colour space.
void AddDescription(Picture &picture, const PngRead &read)
{
    for (const auto &[keyword, text] : *read.texts)
        picture.setText(keyword, text);
    picture.setDotsPerMeterX(int(png_get_x_pixels_per_meter(read.png, read.info)));
    picture.setDotsPerMeterY(int(png_get_y_pixels_per_meter(read.png, read.info)));
    png_int_32 x = 0;
    png_int_32 y = 0;
    int unit = PNG_OFFSET_PIXEL;
    png_get_oFFs(read.png, read.info, &x, &y, &unit);
    if (unit == PNG_OFFSET_PIXEL)
        picture.setOffset(QPoint(x, y));
    const QColorSpace space = ColourSpaceOf(read);
    if (space.isValid())
        picture.setColorSpace(space);
}

/// The picture libpng decodes from `read`'s stream, nil where it refuses the file or its format takes
/// more than `mostBytes`.
Picture Decode(PngRead &read, qint64 mostBytes)
{
    PngReadStructs structs(read);
    if (!structs.Made())
        throw std::bad_alloc();
    png_set_read_fn(read.png, &read, ReadFromStream);
    // Files whose deflate streams reach further back than their header says decode, as Qt's reader
    // decodes them.
    png_set_option(read.png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
    png_set_user_limits(read.png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_malloc_max(read.png, kMostChunkBytes);
    png_set_chunk_cache_max(read.png, kMostKeptChunks);
    png_set_compression_buffer_size(read.png, kPixelDataPieceBytes);
    // The stream checks the checksums of the critical chunks, those of the pixel data it passes over
    // too: libpng checking them again would take the time twice.
    png_set_crc_action(read.png, PNG_CRC_QUIET_USE, PNG_CRC_NO_CHANGE);
    png_set_keep_unknown_chunks(read.png, PNG_HANDLE_CHUNK_ALWAYS, kTextChunks, int(std::size(kTextChunks) / 5));
    png_set_read_user_chunk_fn(read.png, &read, TakeUnknownChunk);
    if (!ReadHead(read) || read.format == QImage::Format_Invalid) {
        if (read.allocationFailed)
            throw std::bad_alloc();
        return {};
    }
    const QSize size(int(read.width), int(read.height));
    if (DecodeBytes(size, read.format) > mostBytes)
        return {};
    Picture picture(size, read.format);
    if (picture.isNull())
        throw std::bad_alloc();
    // The decoder writes every byte of a row's pixels, and no more.
    if (read.rowBytes > png_size_t(picture.bytesPerLine()) ||
        read.rowBytes < png_size_t((qint64(size.width()) * picture.depth() + 7) / 8))
        return {};
    // Where a row ends inside a byte, the bits past its last pixel are the file's, or none.
    if (picture.depth() == 1)
        picture.fill(0);
    std::vector<png_bytep> rows(read.height);
    for (int y = 0; y < size.height(); ++y)
        rows[std::size_t(y)] = picture.scanLine(y);
    if (!ReadPixels(read, rows.data()) || !ReadAfterPixels(read)) {
        if (read.allocationFailed)
            throw std::bad_alloc();
        return {};
    }
    SetColourTable(picture, read);
    AddDescription(picture, read);
    return picture;
}

} // namespace

std::optional<PngDeclaration> DeclaredPng(QIODevice &device)
{
    const QByteArray head = device.peek(kHeadBytes);
    if (head.size() < kHeadBytes)
        return std::nullopt;
    const char *chunk = head.constData() + kPngSignatureBytes;
    const char *data = chunk + kPngChunkHeadBytes;
    const auto checked = reinterpret_cast<const Bytef *>(chunk + 4);
    if (qFromBigEndian<quint32>(chunk) != kHeaderBytes || QByteArrayView(chunk + 4, 4) != "IHDR" ||
        crc32(0, checked, uInt(4 + kHeaderBytes)) != qFromBigEndian<quint32>(data + kHeaderBytes))
        return std::nullopt;
    const quint32 width = qFromBigEndian<quint32>(data);
    const quint32 height = qFromBigEndian<quint32>(data + 4);
    const int depth = uchar(data[8]);
    const int colourType = uchar(data[9]);
    constexpr quint32 kMostSide = 0x7FFFFFFF;
    if (width == 0 || height == 0 || width > kMostSide || height > kMostSide || !AllowedDepth(colourType, depth) ||
        data[10] != 0 || data[11] != 0 || uchar(data[12]) > 1)
        return std::nullopt;
    const PngChunksBeforePixels chunks = WalkPngChunksBeforePixels(device, kMostProbeBytes);
    if (chunks.refused)
        return std::nullopt;
    const QSize size(int(std::min<quint32>(width, INT_MAX)), int(std::min<quint32>(height, INT_MAX)));
    return PngDeclaration{size, DeclaredFormat(colourType, depth, chunks.mayHaveKey)};
}

Picture DecodePng(QIODevice &file, qint64 mostBytes)
{
    PngChunkStream stream(file);
    std::vector<std::pair<QString, QString>> texts;
    PngRead read;
    read.stream = &stream;
    read.texts = &texts;
    return Decode(read, mostBytes);
}
