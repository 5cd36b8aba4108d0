#include "TiffClient.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

qint64 TiffRead::ReadAt(qint64 at, char *out, qint64 count)
{
    count = std::clamp<qint64>(count, 0, std::max<qint64>(size - at, 0));
    if (at >= windowAt && at + count <= windowAt + window.size()) {
        std::memcpy(out, window.constData() + (at - windowAt), std::size_t(count));
        return count;
    }
    if (!device.seek(start + at))
        return -1;
    if (count >= kReadWindowBytes)
        return device.read(out, count);
    window.resize(std::min(kReadWindowBytes, size - at));
    const qint64 got = device.read(window.data(), window.size());
    window.resize(std::max<qint64>(got, 0));
    windowAt = at;
    if (got < 0)
        return -1;
    const qint64 copied = std::min(count, got);
    std::memcpy(out, window.constData(), std::size_t(copied));
    return copied;
}

QByteArray TiffRead::BytesAt(qint64 at, qint64 count)
{
    QByteArray bytes(std::clamp<qint64>(count, 0, std::max<qint64>(size - at, 0)), Qt::Uninitialized);
    const qint64 got = ReadAt(at, bytes.data(), bytes.size());
    bytes.resize(std::max<qint64>(got, 0));
    return bytes;
}

namespace {

/// What libtiff and the JPEG library inside it say, as warnings, where data a picture needs is not in
/// the file, or not all of it: compressed data that ends before its strip's or tile's last row, or a
/// JPEG strip whose frame is not the strip's size.
// clang-format off
constexpr const char *kDataMissing[] = {
    "Not enough data",                 // compressed data ends before the last row
    "not terminated with EOI",         // LZW data ends before its end code
    "Premature end of JPEG",           // JPEG data ends early
    "premature end of data segment",   // JPEG data of a scan ends early
    "Improper JPEG strip/tile size",   // a JPEG frame smaller than its strip: the rest would stay black
    "Read error",                      // a strip or tile lies past the end
    "Seek error",                      // likewise, from further beyond it
};
// clang-format on

/// The tags whose values the pixels are made from: a warning that names one, as libtiff quotes it,
/// says the picture cannot be read as the file means it (values past the end, of the wrong count, or
/// missing where the layout needs them), where one naming any other tag (a description, an ICC profile,
/// XMP, a private tag) says only that metadata is lost.
// clang-format off
constexpr const char *kNeededTags[] = {
    "\"StripOffsets\"", "\"StripByteCounts\"", "\"TileOffsets\"", "\"TileByteCounts\"",
    "\"BitsPerSample\"", "\"SamplesPerPixel\"", "\"ColorMap\"", "\"JPEGTables\"", "\"SampleFormat\"",
    "\"ExtraSamples\"", "\"YCbCrSubsampling\"", "\"TileWidth\"", "\"TileLength\"", "\"RowsPerStrip\"",
    "SamplesPerPixel tag is missing", "BitsPerSample tag is missing",
};
// clang-format on

bool Says(const char *message, const char *const *phrases, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (std::strstr(message, phrases[i]))
            return true;
    return false;
}

int OnError(TIFF *, void *read, const char *, const char *, va_list)
{
    static_cast<TiffRead *>(read)->refused = true;
    return 1;
}

int OnWarning(TIFF *, void *read, const char *, const char *format, va_list arguments)
{
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);
    if (Says(message, kDataMissing, std::size(kDataMissing)) || Says(message, kNeededTags, std::size(kNeededTags)))
        static_cast<TiffRead *>(read)->refused = true;
    return 1;
}

tmsize_t ReadProc(thandle_t handle, void *buffer, tmsize_t size)
{
    TiffRead &read = *static_cast<TiffRead *>(handle);
    const qint64 got = read.ReadAt(read.position, static_cast<char *>(buffer), size);
    if (got > 0)
        read.position += got;
    return tmsize_t(got);
}

tmsize_t WriteProc(thandle_t, void *, tmsize_t)
{
    return -1;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    TiffRead &read = *static_cast<TiffRead *>(handle);
    // Offsets from the current position or the end come as the bits of a signed number.
    const qint64 from = whence == SEEK_CUR ? read.position : whence == SEEK_END ? read.size : 0;
    const qint64 delta = qint64(offset);
    // An offset beyond the file is never read, so seeking there fails.
    if ((whence == SEEK_SET && offset > toff_t(read.size)) || delta < -from || delta > read.size - from)
        return toff_t(-1);
    read.position = from + delta;
    return toff_t(read.position);
}

int CloseProc(thandle_t)
{
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    return toff_t(static_cast<TiffRead *>(handle)->size);
}

int MapProc(thandle_t, void **, toff_t *)
{
    return 0;
}

void UnmapProc(thandle_t, void *, toff_t) {}

} // namespace

TiffHandle OpenTiff(TiffRead &read, qint64 mostAllocation)
{
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &read);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &read);
    if (mostAllocation > 0)
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(mostAllocation));
    TiffHandle tiff(TIFFClientOpenExt("picture", "rm", &read, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                      MapProc, UnmapProc, options));
    TIFFOpenOptionsFree(options);
    if (read.refused)
        return {};
    return tiff;
}
