#include "PngEncode.h"
#include "BandStream.h"
#include "app/WorkPool.h"

#include "picture/PictureKit.h"
#include "picture/PixelRows.h"

#include <QColorSpace>
#include <QThreadPool>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <libdeflate.h>
#include <zlib.h>

namespace {

/// The filtered bytes of a band. The bands depend on the picture alone, never on the threads that encode
/// them, so that a picture gives the same file on every machine. Small enough that the bands of a
/// photograph keep every thread of a large machine busy and even out threads that start late; large
/// enough that what each band costs (a few bytes of flush, the history its first rows cannot refer to,
/// a compressor of its own) stays out of sight. A band's rows and what they deflate to are in memory at
/// once, on each thread.
constexpr qint64 kBandBytes = qint64(1) << 20;
/// The most data one IDAT chunk holds; readers take any size, this keeps each one's buffer small.
constexpr qsizetype kLargestChunk = 1 << 20;
/// Raw deflate (no zlib header or trailer of its own: only the joined stream has them), 32 KB window.
constexpr int kRawWindowBits = -15;
/// The end of a flushed band: an empty stored block's length and its complement.
constexpr char kEmptyStoredBlock[] = {'\x00', '\x00', '\xFF', '\xFF'};

constexpr int kFilterCount = 5; // None, Sub, Up, Average, Paeth, numbered as in the file

struct Settings
{
    int level;
    /// The zlib header's two bytes: deflate with a 32 KB window, the level's class, and the check bits
    /// that make the pair a multiple of 31.
    char header[2];
};

Settings SettingsFor(PngCompression compression)
{
    switch (compression) {
    case PngCompression::Fast:
        return {1, {'\x78', '\x01'}};
    case PngCompression::Standard:
        break;
    }
    return {5, {'\x78', '\x5E'}};
}

void PutBigEndian(char *at, quint32 value)
{
    at[0] = char(value >> 24);
    at[1] = char(value >> 16);
    at[2] = char(value >> 8);
    at[3] = char(value);
}

void AppendBigEndian(QByteArray &bytes, quint32 value)
{
    char word[4];
    PutBigEndian(word, value);
    bytes.append(word, 4);
}

void AppendChunk(QByteArray &file, const char *type, QByteArrayView data)
{
    AppendBigEndian(file, quint32(data.size()));
    const qsizetype start = file.size();
    file.append(type, 4).append(data);
    AppendBigEndian(file, quint32(libdeflate_crc32(0, file.constData() + start, size_t(file.size() - start))));
}

/// Hands `data` to `sink` as IDAT chunks of at most kLargestChunk bytes; false when the sink refuses them.
bool WriteIdat(const ByteSink &sink, QByteArrayView data)
{
    for (qsizetype at = 0; at < data.size(); at += kLargestChunk) {
        const QByteArrayView piece = data.sliced(at, std::min(kLargestChunk, data.size() - at));
        char head[8];
        PutBigEndian(head, quint32(piece.size()));
        std::copy_n("IDAT", 4, head + 4);
        char check[4];
        PutBigEndian(check,
                     quint32(libdeflate_crc32(libdeflate_crc32(0, head + 4, 4), piece.data(), size_t(piece.size()))));
        if (!sink(QByteArrayView(head, sizeof head)) || !sink(piece) || !sink(QByteArrayView(check, sizeof check)))
            return false;
    }
    return true;
}

/// @brief What one band leaves for the file.
struct Band
{
    /// The band's part of the zlib stream.
    QByteArray stream;
    /// Adler-32 of the band's filtered rows, and their length, for the check of the whole stream.
    quint32 adler = 1;
    qint64 length = 0;
};

/// The cost libpng gives a filtered row: its bytes read as signed, summed by size. The smallest tends to
/// compress best.
inline quint32 Cost(const uchar *bytes, int length)
{
    quint32 sum = 0;
    for (int i = 0; i < length; ++i)
        sum += quint32(std::abs(int(static_cast<signed char>(bytes[i]))));
    return sum;
}

/// Of the bytes left (a), above (b) and above-left (c), the one closest to a + b - c.
inline uchar Paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    return uchar(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

/// The four filters that refer to other bytes, for a row of `length` bytes with `PixelBytes` to a pixel.
/// One loop with a fixed pixel size and no aliasing is what lets the compiler work 16 or 32 bytes a step.
template <int PixelBytes>
void Candidates(const uchar *__restrict row, const uchar *__restrict prior, int length, uchar *__restrict sub,
                uchar *__restrict up, uchar *__restrict average, uchar *__restrict paeth)
{
    // Left of the first pixel counts as 0, so Average halves the byte above and Paeth takes it.
    for (int i = 0; i < PixelBytes; ++i) {
        sub[i] = row[i];
        up[i] = uchar(row[i] - prior[i]);
        average[i] = uchar(row[i] - (prior[i] >> 1));
        paeth[i] = uchar(row[i] - prior[i]);
    }
    for (int i = PixelBytes; i < length; ++i) {
        const int a = row[i - PixelBytes];
        const int b = prior[i];
        const int c = prior[i - PixelBytes];
        sub[i] = uchar(row[i] - a);
        up[i] = uchar(row[i] - b);
        average[i] = uchar(row[i] - ((a + b) >> 1));
        paeth[i] = uchar(row[i] - Paeth(a, b, c));
    }
}

/// @brief Turns picture rows into filtered PNG rows.
class RowFilter
{
public:
    RowFilter(int width, bool alpha)
        : myWidth(width), myPixelBytes(alpha ? 4 : 3), myLength(width * myPixelBytes),
          // Each raw row has a byte to spare: a pixel is stored as a whole word, whose last byte the next
          // pixel overwrites.
          myRaw(size_t(2) * (myLength + 1), 0), myCandidates(size_t(kFilterCount - 1) * myLength)
    {}

    /// The row before the first one filtered: the picture's row above the band, none above the picture.
    void setPrior(const QRgb *pixels) { ToBytes(pixels, prior()); }

    /// Writes `pixels` filtered into `out`: the filter's number, then the row's bytes. That row becomes
    /// the prior of the next one.
    void filter(const QRgb *pixels, uchar *out)
    {
        uchar *const row = raw(myPrior ^ 1);
        ToBytes(pixels, row);
        uchar *const sub = myCandidates.data();
        uchar *const up = sub + myLength;
        uchar *const average = up + myLength;
        uchar *const paeth = average + myLength;
        if (myPixelBytes == 4)
            Candidates<4>(row, prior(), myLength, sub, up, average, paeth);
        else
            Candidates<3>(row, prior(), myLength, sub, up, average, paeth);
        // The first of equal costs wins, as in libpng.
        const uchar *best = row;
        int bestFilter = 0;
        quint32 bestCost = Cost(row, myLength);
        for (int filter = 1; filter < kFilterCount; ++filter) {
            const uchar *candidate = sub + qsizetype(filter - 1) * myLength;
            const quint32 cost = Cost(candidate, myLength);
            if (cost < bestCost) {
                bestCost = cost;
                best = candidate;
                bestFilter = filter;
            }
        }
        out[0] = uchar(bestFilter);
        std::copy_n(best, myLength, out + 1);
        myPrior ^= 1;
    }

    int filteredLength() const { return myLength + 1; }

private:
    uchar *raw(int which) { return myRaw.data() + size_t(which) * (myLength + 1); }
    uchar *prior() { return raw(myPrior); }

    void ToBytes(const QRgb *pixels, uchar *bytes) const
    {
        // Each pixel is stored as a little-endian word whose bytes are red, green, blue and alpha.
        if (myPixelBytes == 4) {
            for (int x = 0; x < myWidth; ++x) {
                const quint32 word = qbswap(pixels[x]); // 0xAARRGGBB becomes 0xBBGGRRAA
                qToLittleEndian((word >> 8) | (word << 24), bytes + 4 * x);
            }
        } else {
            for (int x = 0; x < myWidth; ++x)
                qToLittleEndian(qbswap(pixels[x]) >> 8, bytes + 3 * x);
        }
    }

    int myWidth;
    int myPixelBytes;
    int myLength;
    int myPrior = 0;                 ///< which of the two raw rows is the prior
    std::vector<uchar> myRaw;        ///< this row and the one before, in turns
    std::vector<uchar> myCandidates; ///< Sub, Up, Average, Paeth
};

/// @brief A libdeflate compressor that is freed whatever way its band's work leaves.
struct Compressor
{
    explicit Compressor(int level) : get(libdeflate_alloc_compressor(level)) {}
    ~Compressor() { libdeflate_free_compressor(get); }
    Compressor(const Compressor &) = delete;
    Compressor &operator=(const Compressor &) = delete;
    libdeflate_compressor *get;
};

/// Makes the raw deflate stream in `stream` (from `start` on) end as a full flush ends a band, instead
/// of ending the whole stream: its last block is no longer marked final, and an empty stored block after
/// it brings the stream to a byte boundary, where another stream can follow. libdeflate has no flush of
/// its own; zlib's inflate, stopping at the end of each block, tells to the bit where the last block
/// starts and where it ends. False when the stream does not inflate.
bool EndAsFlushed(QByteArray &stream, qsizetype start)
{
    z_stream inflater{};
    if (inflateInit2(&inflater, kRawWindowBits) != Z_OK)
        return false;
    auto *const data = reinterpret_cast<Bytef *>(stream.data() + start);
    inflater.next_in = data;
    inflater.avail_in = uInt(stream.size() - start);
    // The low bits of data_type count the bits inflate left unused in the last byte it took.
    const auto bitsTaken = [&inflater, data] { return qint64(inflater.next_in - data) * 8 - (inflater.data_type & 7); };
    std::vector<Bytef> scratch(1 << 16);
    qint64 lastBlock = 0; // the first bit of the block being inflated
    qint64 end = -1;      // the bit after the final block, once inflate has reached it
    while (end < 0) {
        inflater.next_out = scratch.data();
        inflater.avail_out = uInt(scratch.size());
        if (inflate(&inflater, Z_BLOCK) != Z_OK)
            break;
        // Bit 7 of data_type: inflate stopped just after a block's end; bit 6: that block is the final one.
        if ((inflater.data_type & 128) != 0)
            ((inflater.data_type & 64) != 0 ? end : lastBlock) = bitsTaken();
    }
    inflateEnd(&inflater);
    if (end < 0)
        return false;
    // A block's first bit (bits are packed from the lowest up) marks it final.
    data[lastBlock / 8] &= Bytef(~(1u << (lastBlock % 8)));
    const int used = int(end % 8); // bits of the last byte the stream fills
    stream.truncate(start + qsizetype((end + 7) / 8));
    if (used != 0)
        stream.back() = char(uchar(stream.back()) & ((1u << used) - 1));
    // The stored block's three header bits, all 0 (not final, stored), go into the free bits of the
    // last byte when they fit, else into a byte of their own; the block then starts on the next byte.
    if (used == 0 || used > 5)
        stream.append('\0');
    stream.append(kEmptyStoredBlock, sizeof kEmptyStoredBlock);
    return true;
}

/// Filters and deflates the rows first..end-1 into `band`: the first band starts with the zlib header,
/// the last one finishes the stream, every other one ends with a full flush. False when the compressor
/// cannot be had.
bool EncodeBand(const Picture &picture, const Settings &settings, int first, int end, bool last, Band &band)
{
    RowFilter filter(picture.width(), picture.format() == QImage::Format_ARGB32);
    if (first > 0)
        filter.setPrior(ConstRow(picture, first - 1));
    const qsizetype rowLength = filter.filteredLength();
    const qsizetype length = qsizetype(end - first) * rowLength;
    const std::unique_ptr<uchar[]> rows(new uchar[size_t(length)]);
    for (int y = first; y < end; ++y)
        filter.filter(ConstRow(picture, y), rows.get() + qsizetype(y - first) * rowLength);
    band.adler = libdeflate_adler32(1, rows.get(), size_t(length));
    band.length = length;

    Compressor compressor(settings.level);
    if (compressor.get == nullptr)
        return false;
    const qsizetype header = first == 0 ? qsizetype(sizeof settings.header) : 0;
    const size_t bound = libdeflate_deflate_compress_bound(compressor.get, size_t(length));
    QByteArray stream(header + qsizetype(bound), Qt::Uninitialized);
    std::copy_n(settings.header, header, stream.data());
    const size_t deflated =
        libdeflate_deflate_compress(compressor.get, rows.get(), size_t(length), stream.data() + header, bound);
    if (deflated == 0)
        return false;
    stream.truncate(header + qsizetype(deflated));
    if (!last && !EndAsFlushed(stream, header))
        return false;
    band.stream = std::move(stream);
    return true;
}

/// A PNG keyword (1 to 79 printable Latin-1 characters, spaces only single and inside), or an empty array.
QByteArray Keyword(const QString &text)
{
    const QByteArray keyword = text.left(79).toLatin1();
    if (keyword.isEmpty() || QString::fromLatin1(keyword) != text.left(79) || keyword.startsWith(' ') ||
        keyword.endsWith(' ') || keyword.contains("  "))
        return {};
    for (const char c : keyword) {
        const uchar code = uchar(c);
        if (code < 32 || (code > 126 && code < 161))
            return {};
    }
    return keyword;
}

/// The chunks between the header and the pixels, as Qt's writer gives them.
void AppendDescription(QByteArray &file, const Picture &picture)
{
    const QColorSpace colourSpace = picture.colorSpace();
    if (colourSpace.isValid()) {
        const QByteArray profile = colourSpace.iccProfile();
        QByteArray name = Keyword(colourSpace.description());
        if (name.isEmpty())
            name = "ICC Profile";
        uLongf packedSize = compressBound(uLong(profile.size()));
        QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
        if (!profile.isEmpty() &&
            compress(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                     reinterpret_cast<const Bytef *>(profile.constData()), uLong(profile.size())) == Z_OK) {
            packed.truncate(qsizetype(packedSize));
            AppendChunk(file, "iCCP", name + '\0' + '\0' + packed);
        }
    }
    if (picture.dotsPerMeterX() > 0 && picture.dotsPerMeterY() > 0) {
        QByteArray density;
        AppendBigEndian(density, quint32(picture.dotsPerMeterX()));
        AppendBigEndian(density, quint32(picture.dotsPerMeterY()));
        density.append('\1'); // per metre
        AppendChunk(file, "pHYs", density);
    }
    for (const QString &key : picture.textKeys()) {
        const QByteArray keyword = Keyword(key);
        const QString value = picture.text(key);
        if (keyword.isEmpty() || value.contains(QChar(0)))
            continue;
        const QByteArray latin1 = value.toLatin1();
        if (QString::fromLatin1(latin1) == value)
            AppendChunk(file, "tEXt", keyword + '\0' + latin1);
        else // uncompressed, with no language and no translated keyword
            AppendChunk(file, "iTXt", keyword + QByteArray(5, '\0') + value.toUtf8());
    }
}

/// @brief A picture's PNG file in bands: each band is encoded on its own, in any order, and handed on
///        after the ones before it, whether the bands are streamed a few at a time or all encoded first.
class BandedFile
{
public:
    /// `picture` is Format_RGB32 or Format_ARGB32, not nil.
    BandedFile(const Picture &picture, PngCompression compression, int bandCount)
        : myPicture(picture), mySettings(SettingsFor(compression)), myCount(std::clamp(bandCount, 1, picture.height()))
    {}

    int count() const { return myCount; }

    /// The chunks before the pixels: the signature, the header and the description.
    QByteArray head() const
    {
        QByteArray head("\x89PNG\r\n\x1A\n", 8);
        QByteArray header;
        AppendBigEndian(header, quint32(myPicture.width()));
        AppendBigEndian(header, quint32(myPicture.height()));
        // 8 bits a sample, RGB or RGBA, deflate, adaptive filters, no interlace
        header.append(char(8)).append(char(myPicture.format() == QImage::Format_ARGB32 ? 6 : 2)).append(3, '\0');
        AppendChunk(head, "IHDR", header);
        AppendDescription(head, myPicture);
        return head;
    }

    /// Filters and deflates band `index` into `band`; false when memory runs out.
    bool encode(int index, Band &band) const
    {
        const qint64 height = myPicture.height();
        try {
            return EncodeBand(myPicture, mySettings, int(height * index / myCount), int(height * (index + 1) / myCount),
                              index == myCount - 1, band);
        } catch (const std::bad_alloc &) {
            return false;
        }
    }

    /// Hands band `index`, the next in turn, to `sink` as IDAT chunks, and takes its rows into the check
    /// of the stream; then frees it.
    bool write(const ByteSink &sink, Band &band, int index)
    {
        myAdler = index == 0 ? band.adler : adler32_combine(myAdler, band.adler, z_off_t(band.length));
        const bool written = WriteIdat(sink, band.stream);
        band = Band();
        return written;
    }

    /// The chunks after the pixels, once every band is written: the stream's check, in an IDAT chunk of
    /// its own, and the end.
    QByteArray tail() const
    {
        QByteArray tail;
        QByteArray check;
        AppendBigEndian(check, quint32(myAdler));
        AppendChunk(tail, "IDAT", check);
        AppendChunk(tail, "IEND", {});
        return tail;
    }

private:
    Picture myPicture;
    Settings mySettings;
    int myCount;
    uLong myAdler = 1;
};

/// Threads for the bands, the calling one among them: as many as the pool has, which the program keeps
/// one fewer than the cores, for the window's thread.
int BandThreads()
{
    return std::max(1, WorkPool().maxThreadCount());
}

/// Hands `file` to `sink` as its bands are encoded, with two bands a thread at most under way or waiting
/// for their turn: the bands the writes wait for leave each thread a band to go on with.
bool Stream(BandedFile &file, const ByteSink &sink)
{
    if (!sink(file.head()))
        return false;
    const int threads = BandThreads();
    const int window = 2 * threads;
    std::vector<Band> bands(static_cast<size_t>(window));
    // The calling thread is one of the threads.
    return StreamBands(
               file.count(), threads - 1, window,
               [&](int index) { return file.encode(index, bands[size_t(index % window)]); },
               [&](int index) { return file.write(sink, bands[size_t(index % window)], index); }) &&
           sink(file.tail());
}

/// `file` in one array, its bands all encoded at once first, so that the array is made at its whole size
/// at once: grown as the bytes come, it would be moved, or take fresh memory, at each growth. Empty when
/// memory runs out.
QByteArray Whole(BandedFile &file)
{
    std::vector<Band> bands(static_cast<size_t>(file.count()));
    std::atomic<bool> failed = false;
    // The calling thread is one of the threads.
    ShareOut(file.count(), BandThreads() - 1, [&](int index) {
        if (!file.encode(index, bands[size_t(index)]))
            failed = true;
    });
    if (failed)
        return {};
    const QByteArray head = file.head();
    // Each chunk adds its length, type and CRC; the tail is two chunks, one of 4 bytes.
    qsizetype size = head.size() + 2 * 12 + 4;
    for (const Band &band : bands)
        size += band.stream.size() + (band.stream.size() + kLargestChunk - 1) / kLargestChunk * 12;
    QByteArray whole;
    whole.reserve(size);
    const ByteSink append = [&whole](QByteArrayView bytes) {
        whole.append(bytes);
        return true;
    };
    append(head);
    for (size_t i = 0; i < bands.size(); ++i)
        file.write(append, bands[i], int(i));
    append(file.tail());
    return whole;
}

/// The bands EncodePng cuts `picture` into.
int BandCount(const Picture &picture)
{
    const qint64 filteredRow = 1 + qint64(picture.width()) * (picture.hasAlphaChannel() ? 4 : 3);
    const qint64 bands = (filteredRow * picture.height() + kBandBytes - 1) / kBandBytes;
    return int(std::min<qint64>(bands, picture.height()));
}

/// The file of `picture` in `bandCount` bands, in one array; empty when memory runs out.
QByteArray WholeInBands(const Picture &picture, PngCompression compression, int bandCount)
{
    if (picture.isNull())
        return {};
    try {
        const Picture pixels = AsRgb32(picture);
        if (pixels.isNull())
            return {};
        BandedFile file(pixels, compression, bandCount);
        return Whole(file);
    } catch (const std::bad_alloc &) {
        return {};
    }
}

} // namespace

bool EncodePngTo(const Picture &picture, const ByteSink &sink, PngCompression compression)
{
    if (picture.isNull())
        return false;
    try {
        const Picture pixels = AsRgb32(picture);
        if (pixels.isNull())
            return false;
        BandedFile file(pixels, compression, BandCount(picture));
        return Stream(file, sink);
    } catch (const std::bad_alloc &) {
        return false;
    }
}

QByteArray EncodePng(const Picture &picture, PngCompression compression)
{
    return WholeInBands(picture, compression, BandCount(picture));
}

QByteArray EncodePngInBands(const Picture &picture, PngCompression compression, int bandCount)
{
    return WholeInBands(picture, compression, bandCount);
}

QByteArray PictureToPNGStringMBS(const Picture &picture)
{
    if (KitCallFails(kKitPngEncoding) || picture.isNull())
        return {};
    return EncodePng(picture);
}
