#include "PngEncode.h"

#include "PixelRows.h"

#include <QColorSpace>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include <zlib.h>

namespace {

/// Below this a picture is encoded in one band on the calling thread: the pool would cost more than it saves.
constexpr qint64 kBandedPixels = 1 << 20;
/// Bands per thread: a few even out threads that start late, and each costs only a flush (a few bytes)
/// and the history its first rows cannot refer to.
constexpr int kBandsPerThread = 4;
/// The most data one IDAT chunk holds; readers take any size, this keeps the growth of each step small.
constexpr qsizetype kLargestChunk = 1 << 20;
/// Raw deflate (no zlib header or trailer of its own, which only the joined stream has) with its
/// largest window, 32 KB.
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;

constexpr int kFilterCount = 5; // None, Sub, Up, Average, Paeth, numbered as in the file

struct Settings
{
    int level;
    int strategy;
    /// The zlib header's two bytes: deflate with a 32 KB window, the level's class, and the check bits
    /// that make the pair a multiple of 31.
    char header[2];
};

Settings SettingsFor(PngCompression compression)
{
    switch (compression) {
    case PngCompression::Fast:
        return {1, Z_DEFAULT_STRATEGY, {'\x78', '\x01'}};
    case PngCompression::Standard:
        break;
    }
    return {5, Z_FILTERED, {'\x78', '\x5E'}};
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

quint32 ChunkCrc(const char *typeAndData, qsizetype length)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef *>(typeAndData), z_size_t(length)));
}

void AppendChunk(QByteArray &file, const char *type, QByteArrayView data)
{
    AppendBigEndian(file, quint32(data.size()));
    const qsizetype start = file.size();
    file.append(type, 4).append(data);
    AppendBigEndian(file, ChunkCrc(file.constData() + start, file.size() - start));
}

/// @brief The IDAT chunks of one band: deflate writes straight into the data of the open chunk, and a
///        full chunk is closed (its length and CRC written) and the next one opened.
class IdatChunks
{
public:
    QByteArray bytes;

    /// Room for at least one more byte in the open chunk, which is opened first when there is none.
    std::pair<char *, qsizetype> room()
    {
        if (myOpen < 0 || used() == kLargestChunk) {
            close();
            myOpen = bytes.size();
            bytes.resize(myOpen + 8 + kLargestChunk);
            PutBigEndian(bytes.data() + myOpen + 4, 0x49444154); // "IDAT"
            myEnd = myOpen + 8;
        }
        return {bytes.data() + myEnd, kLargestChunk - used()};
    }
    void wrote(qsizetype count) { myEnd += count; }
    void append(const char *data, qsizetype count)
    {
        while (count > 0) {
            const auto [at, space] = room();
            const qsizetype part = std::min(count, space);
            std::copy_n(data, part, at);
            wrote(part);
            data += part;
            count -= part;
        }
    }
    /// Writes the open chunk's length and CRC; afterwards no chunk is open.
    void close()
    {
        if (myOpen < 0)
            return;
        const qsizetype length = used();
        bytes.resize(myEnd + 4);
        PutBigEndian(bytes.data() + myOpen, quint32(length));
        PutBigEndian(bytes.data() + myEnd, ChunkCrc(bytes.constData() + myOpen + 4, 4 + length));
        myOpen = -1;
    }

private:
    qsizetype used() const { return myEnd - myOpen - 8; }

    qsizetype myOpen = -1; ///< where the open chunk starts, -1 for none
    qsizetype myEnd = 0;   ///< the end of the open chunk's data so far
};

/// @brief What one band leaves for the file.
struct Band
{
    QByteArray chunks;
    /// Adler-32 of the band's filtered rows, and their length, for the check of the whole stream.
    uLong adler = 0;
    qint64 length = 0;
    bool failed = false;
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

inline uchar Paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    return uchar(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

/// @brief Turns picture rows into filtered PNG rows, each in its own buffer that starts with the filter's
///        number, so the chosen one goes to deflate without a copy.
class RowFilter
{
public:
    RowFilter(int width, bool alpha)
        : myWidth(width), myPixelBytes(alpha ? 4 : 3), myLength(width * myPixelBytes),
          myRows(size_t(kFilterCount) * (myLength + 1)), myPrior(myLength, 0)
    {
        for (int filter = 0; filter < kFilterCount; ++filter)
            out(filter)[0] = uchar(filter);
    }

    /// The row before the first one filtered: the picture's row above the band, none above the picture.
    void setPrior(const QRgb *pixels) { ToBytes(pixels, myPrior.data()); }

    /// `pixels` filtered (filter number, then the row's bytes); valid until the next call. That row
    /// becomes the prior of the next one.
    const uchar *filter(const QRgb *pixels)
    {
        uchar *row = out(0) + 1;
        ToBytes(pixels, row);
        const uchar *prior = myPrior.data();
        const int bpp = myPixelBytes;
        const int length = myLength;
        uchar *sub = out(1) + 1;
        uchar *up = out(2) + 1;
        uchar *average = out(3) + 1;
        uchar *paeth = out(4) + 1;
        for (int i = 0; i < bpp; ++i) {
            sub[i] = row[i];
            average[i] = uchar(row[i] - (prior[i] >> 1));
            paeth[i] = uchar(row[i] - prior[i]);
        }
        for (int i = bpp; i < length; ++i) {
            sub[i] = uchar(row[i] - row[i - bpp]);
            average[i] = uchar(row[i] - ((row[i - bpp] + prior[i]) >> 1));
            paeth[i] = uchar(row[i] - Paeth(row[i - bpp], prior[i], prior[i - bpp]));
        }
        for (int i = 0; i < length; ++i)
            up[i] = uchar(row[i] - prior[i]);
        // The first of equal costs wins, as in libpng.
        int best = 0;
        quint32 bestCost = Cost(row, length);
        for (int filter = 1; filter < kFilterCount; ++filter) {
            const quint32 cost = Cost(out(filter) + 1, length);
            if (cost < bestCost) {
                bestCost = cost;
                best = filter;
            }
        }
        std::copy_n(row, length, myPrior.data());
        return out(best);
    }

    int filteredLength() const { return myLength + 1; }

private:
    uchar *out(int filter) { return myRows.data() + size_t(filter) * (myLength + 1); }

    void ToBytes(const QRgb *pixels, uchar *bytes) const
    {
        if (myPixelBytes == 4) {
            for (int x = 0; x < myWidth; ++x) {
                const QRgb pixel = pixels[x];
                bytes[4 * x] = uchar(qRed(pixel));
                bytes[4 * x + 1] = uchar(qGreen(pixel));
                bytes[4 * x + 2] = uchar(qBlue(pixel));
                bytes[4 * x + 3] = uchar(qAlpha(pixel));
            }
        } else {
            for (int x = 0; x < myWidth; ++x) {
                const QRgb pixel = pixels[x];
                bytes[3 * x] = uchar(qRed(pixel));
                bytes[3 * x + 1] = uchar(qGreen(pixel));
                bytes[3 * x + 2] = uchar(qBlue(pixel));
            }
        }
    }

    int myWidth;
    int myPixelBytes;
    int myLength;
    std::vector<uchar> myRows;
    std::vector<uchar> myPrior;
};

/// Runs deflate over what `stream` holds with `flush` until all of it is out in `chunks`; false when
/// zlib fails.
bool Deflate(z_stream &stream, int flush, IdatChunks &chunks)
{
    for (;;) {
        const auto [at, space] = chunks.room();
        stream.next_out = reinterpret_cast<Bytef *>(at);
        stream.avail_out = uInt(space);
        const int result = deflate(&stream, flush);
        chunks.wrote(space - qsizetype(stream.avail_out));
        if (result == Z_STREAM_ERROR)
            return false;
        if (flush == Z_FINISH ? result == Z_STREAM_END : stream.avail_out != 0)
            return true;
    }
}

/// @brief A raw deflate stream that is ended whatever way its band's work leaves.
struct RawDeflate
{
    z_stream stream{};
    bool started = false;
    ~RawDeflate()
    {
        if (started)
            deflateEnd(&stream);
    }
};

/// Filters and deflates the rows first..end-1 into `band`: the first band starts with the zlib header,
/// the last one finishes the stream, every other one ends with a full flush.
void EncodeBand(const Picture &picture, const Settings &settings, int first, int end, bool last, Band &band)
{
    const bool alpha = picture.format() == QImage::Format_ARGB32;
    RowFilter filter(picture.width(), alpha);
    if (first > 0)
        filter.setPrior(ConstRow(picture, first - 1));
    RawDeflate deflater;
    if (deflateInit2(&deflater.stream, settings.level, Z_DEFLATED, kRawWindowBits, kMemoryLevel, settings.strategy) !=
        Z_OK) {
        band.failed = true;
        return;
    }
    deflater.started = true;
    IdatChunks chunks;
    // A guess at the band's share of the file, so that its buffer seldom moves while it grows.
    chunks.bytes.reserve(qsizetype(end - first) * filter.filteredLength() / 2 + 64);
    if (first == 0)
        chunks.append(settings.header, 2);
    uLong adler = adler32(0, nullptr, 0);
    const int length = filter.filteredLength();
    for (int y = first; y < end; ++y) {
        const uchar *row = filter.filter(ConstRow(picture, y));
        adler = adler32(adler, row, uInt(length));
        deflater.stream.next_in = const_cast<Bytef *>(row);
        deflater.stream.avail_in = uInt(length);
        if (!Deflate(deflater.stream, Z_NO_FLUSH, chunks)) {
            band.failed = true;
            return;
        }
    }
    if (!Deflate(deflater.stream, last ? Z_FINISH : Z_FULL_FLUSH, chunks)) {
        band.failed = true;
        return;
    }
    chunks.close();
    band.chunks = std::move(chunks.bytes);
    band.adler = adler;
    band.length = qint64(end - first) * length;
}

/// Runs work(0..count-1), each once, on at most `threads` threads at a time: the calling thread and
/// helpers from the global pool. Returns when every index is done. A helper the pool starts late finds
/// nothing left and ends, so the call never waits for a helper that has not started.
void RunSpread(int count, int threads, const std::function<void(int)> &work)
{
    struct Shared
    {
        std::atomic<int> next{0};
        QSemaphore done;
    };
    const auto shared = std::make_shared<Shared>();
    const std::function<void(int)> *job = &work;
    // `job` is only reached for an index taken before all are done, while the caller still waits.
    const auto drain = [shared, job, count] {
        for (int index = shared->next++; index < count; index = shared->next++) {
            (*job)(index);
            shared->done.release();
        }
    };
    for (int helper = 1; helper < std::min(threads, count); ++helper)
        QThreadPool::globalInstance()->start(drain);
    drain();
    shared->done.acquire(count);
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

QByteArray Encode(const Picture &original, PngCompression compression, int bandCount, int threads)
{
    const Picture picture = AsRgb32(original);
    if (picture.isNull())
        return {};
    const int width = picture.width();
    const int height = picture.height();
    const bool alpha = picture.format() == QImage::Format_ARGB32;
    const Settings settings = SettingsFor(compression);
    bandCount = std::clamp(bandCount, 1, height);
    std::vector<Band> bands(static_cast<size_t>(bandCount));
    RunSpread(bandCount, threads, [&](int index) {
        Band &band = bands[size_t(index)];
        try {
            EncodeBand(picture, settings, int(qint64(height) * index / bandCount),
                       int(qint64(height) * (index + 1) / bandCount), index == bandCount - 1, band);
        } catch (const std::bad_alloc &) {
            band.failed = true;
        }
    });
    qsizetype size = 1024;
    for (const Band &band : bands) {
        if (band.failed)
            return {};
        size += band.chunks.size();
    }
    QByteArray file;
    file.reserve(size);
    file.append("\x89PNG\r\n\x1A\n", 8);
    QByteArray header;
    AppendBigEndian(header, quint32(width));
    AppendBigEndian(header, quint32(height));
    // 8 bits a sample, RGB or RGBA, deflate, adaptive filters, no interlace
    header.append(char(8)).append(char(alpha ? 6 : 2)).append(3, '\0');
    AppendChunk(file, "IHDR", header);
    AppendDescription(file, picture);
    uLong adler = bands.front().adler;
    for (size_t i = 1; i < bands.size(); ++i)
        adler = adler32_combine(adler, bands[i].adler, z_off_t(bands[i].length));
    for (Band &band : bands) {
        file.append(band.chunks);
        band.chunks = QByteArray();
    }
    QByteArray check;
    AppendBigEndian(check, quint32(adler));
    AppendChunk(file, "IDAT", check);
    AppendChunk(file, "IEND", {});
    return file;
}

/// Threads for the bands: the pool's, less one for the window's thread.
int BandThreads()
{
    return std::max(1, QThreadPool::globalInstance()->maxThreadCount() - 1);
}

} // namespace

QByteArray EncodePng(const Picture &picture, PngCompression compression)
{
    if (picture.isNull())
        return {};
    const int threads = BandThreads();
    const bool banded = qint64(picture.width()) * picture.height() >= kBandedPixels;
    try {
        return Encode(picture, compression, banded ? threads * kBandsPerThread : 1, threads);
    } catch (const std::bad_alloc &) {
        return {};
    }
}

QByteArray EncodePngInBands(const Picture &picture, PngCompression compression, int bandCount)
{
    if (picture.isNull())
        return {};
    try {
        return Encode(picture, compression, bandCount, BandThreads());
    } catch (const std::bad_alloc &) {
        return {};
    }
}
