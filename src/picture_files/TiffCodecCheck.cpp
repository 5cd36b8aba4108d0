#include "TiffCodecCheck.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace {

/// Whether the zlib stream of `count` bytes at `offset` in the file inflates to more than `most` bytes.
/// The bytes it inflates to are counted, never kept.
bool InflatesPast(TiffRead &read, qint64 offset, qint64 count, qint64 most)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return true;
    std::array<Bytef, 32 << 10> sink;
    qint64 inflated = 0;
    qint64 consumed = 0;
    int state = Z_OK;
    while (state == Z_OK && inflated <= most && consumed < count) {
        QByteArray input = read.BytesAt(offset + consumed, std::min(kReadWindowBytes, count - consumed));
        if (input.isEmpty())
            break;
        consumed += input.size();
        stream.next_in = reinterpret_cast<Bytef *>(input.data());
        stream.avail_in = uInt(input.size());
        while (state == Z_OK && inflated <= most && stream.avail_in > 0) {
            stream.next_out = sink.data();
            stream.avail_out = uInt(sink.size());
            state = inflate(&stream, Z_NO_FLUSH);
            inflated += qint64(sink.size() - stream.avail_out);
        }
    }
    inflateEnd(&stream);
    return inflated > most;
}

} // namespace

bool DecodeWritesWholeBlock(TIFF *tiff, TiffRead &read, uint32_t index, qint64 wanted)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_DEFLATE && compression != COMPRESSION_ADOBE_DEFLATE)
        return true;
    return !InflatesPast(read, qint64(TIFFGetStrileOffset(tiff, index)), qint64(TIFFGetStrileByteCount(tiff, index)),
                         wanted);
}
