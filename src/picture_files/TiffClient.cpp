#include "TiffClient.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <string_view>

qint64 TiffRead::ReadAt(qint64 at, char *out, qint64 count)
{
    count = std::clamp<qint64>(count, 0, std::max<qint64>(size - at, 0));
    if (count == 0)
        return 0;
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

/// What libtiff says of files whose pixels are as the file means them all the same: an order of tags,
/// a tile's side, a tag no part of libtiff reads, extra samples without their tag (taken as unspecified,
/// as libtiff does), a JPEG stream's chroma subsampling other than the tag's or its default (the stream
/// decides, in old-style and new-style JPEG alike, and libtiff takes it), and, while pixels decode, LZW
/// of old writers, old-style JPEG and progressive JPEG strips, which libtiff decodes right, and a PackBits
/// run that passes the strip's end, written up to its last byte before the rest is dropped.
// clang-format off
constexpr const char *kNoPixelChanged[] = {
    "tags are not sorted in ascending order",
    "Nonstandard tile width",
    "Nonstandard tile length",
    "Unknown field with tag ",
    "Defining non-color channels as ExtraSamples",
    "] does not match default values [2,2]; assuming subsampling inside JPEG data is correct",
    "] does not match subsampling tag values [",
    "Auto-corrected former TIFF subsampling values [",
    "] are not allowed in TIFF",
    "Old-style LZW codes, convert file",
    "Deprecated and troublesome old-style JPEG compression mode",
    "is encoded with progressive mode",
    "bytes to avoid buffer overrun",
};
// clang-format on

/// What libtiff says when a tag's value passes kMostLibtiffAllocation, before the message that names
/// the tag it then passes over: that message decides, as for any other tag.
// clang-format off
constexpr const char *kAllocationBound[] = {
    "byte limit defined in open options",
    "Failed to allocate memory for TIFFReadDirEntryArray",
};
// clang-format on

/// The tags the pixels do not depend on: descriptions, resolution, orientation (never applied),
/// embedded metadata (a Photoshop document's layers among it) and the directories of EXIF and GPS.
// clang-format off
constexpr uint32_t kMetadataTags[] = {
    TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE, TIFFTAG_MODEL, TIFFTAG_ORIENTATION,
    TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION, TIFFTAG_PAGENAME, TIFFTAG_RESOLUTIONUNIT, TIFFTAG_PAGENUMBER,
    TIFFTAG_SOFTWARE, TIFFTAG_DATETIME, TIFFTAG_ARTIST, TIFFTAG_HOSTCOMPUTER, TIFFTAG_XMLPACKET,
    TIFFTAG_COPYRIGHT, TIFFTAG_RICHTIFFIPTC, TIFFTAG_PHOTOSHOP, TIFFTAG_IMAGESOURCEDATA, TIFFTAG_EXIFIFD,
    TIFFTAG_ICCPROFILE, TIFFTAG_GPSIFD,
};
// clang-format on

/// Private tags that libtiff reads into the layout, whether or not it knows them by name in this file:
/// a damaged one changes how the samples are read (Matteing makes the extra sample alpha).
constexpr uint32_t kPrivateTagsLibtiffUses[] = {
    TIFFTAG_MATTEING, TIFFTAG_DATATYPE, TIFFTAG_IMAGEDEPTH, TIFFTAG_TILEDEPTH, TIFFTAG_LERC_PARAMETERS,
};

bool Contains(const char *message, const char *const *phrases, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (std::strstr(message, phrases[i]))
            return true;
    return false;
}

/// The name of the tag `message` is about, as libtiff names it: quoted in most messages, after its
/// number in the one about a tag of a type libtiff does not know. Empty where it names none.
std::string_view NamedTag(std::string_view message)
{
    if (const std::size_t open = message.find('"'); open != std::string_view::npos) {
        const std::size_t close = message.find('"', open + 1);
        return close == std::string_view::npos ? std::string_view() : message.substr(open + 1, close - open - 1);
    }
    constexpr std::string_view kCustomTag = "custom tag ";
    if (const std::size_t at = message.find(kCustomTag); at != std::string_view::npos) {
        const std::size_t open = message.find('(', at);
        const std::size_t close = message.find(')', at);
        if (open != std::string_view::npos && close != std::string_view::npos && open < close)
            return message.substr(open + 1, close - open - 1);
    }
    return {};
}

/// Whether the tag libtiff names `name` is one the pixels do not depend on: a metadata tag, or one
/// libtiff does not know (it names those "Tag" and their number) unless it is a private tag libtiff reads.
bool PixelsIndependentOf(TIFF *tiff, std::string_view name)
{
    if (name.empty() || !tiff)
        return false;
    for (const uint32_t tag : kMetadataTags)
        if (const TIFFField *field = TIFFFindField(tiff, tag, TIFF_ANY); field && name == TIFFFieldName(field))
            return true;
    constexpr std::string_view kUnknown = "Tag ";
    if (!name.starts_with(kUnknown))
        return false;
    uint32_t number = 0;
    const std::string_view digits = name.substr(kUnknown.size());
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (failure != std::errc() || end != digits.data() + digits.size())
        return false;
    const TIFFField *field = TIFFFindField(tiff, number, TIFF_ANY);
    return (!field || TIFFFieldIsAnonymous(field)) &&
           std::find(std::begin(kPrivateTagsLibtiffUses), std::end(kPrivateTagsLibtiffUses), number) ==
               std::end(kPrivateTagsLibtiffUses);
}

/// Every message refuses the file, whether libtiff calls it an error or a warning, but those that change
/// no pixel and, before the pixels decode, those about a tag the pixels do not depend on.
int OnMessage(TIFF *tiff, void *data, const char *, const char *format, va_list arguments)
{
    TiffRead &read = *static_cast<TiffRead *>(data);
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);
    if (Contains(message, kNoPixelChanged, std::size(kNoPixelChanged)))
        return 1;
    if (!read.decoding && Contains(message, kAllocationBound, std::size(kAllocationBound)))
        return 1;
    if (!read.decoding && PixelsIndependentOf(tiff, NamedTag(message))) {
        read.boundReadUnexplained = false;
        return 1;
    }
    read.refused = true;
    return 1;
}

tmsize_t ReadProc(thandle_t handle, void *buffer, tmsize_t size)
{
    TiffRead &read = *static_cast<TiffRead *>(handle);
    // libtiff takes what a read returns for a count, and some of its code asserts that it is one (old-style
    // JPEG reading its stream): a refused file, a bound reached and a failing device all read as the end
    // of the file does, nothing, never -1. Once refused, the file gives libtiff nothing more.
    if (read.refused || size <= 0)
        return 0;
    const qint64 count = std::min<qint64>(size, std::max<qint64>(read.size - read.position, 0));
    if (count == 0)
        return 0;
    // What lies beyond the file is never read, so it spends nothing of the bound. Past the bound the tag
    // libtiff reads is passed over, as one past the file's end is, and libtiff's next word names it; a
    // second such read before that word is one libtiff did not pass over.
    if (!read.decoding && count > read.openingBytesLeft) {
        read.refused = read.boundReadUnexplained;
        read.boundReadUnexplained = true;
        read.openingBytesLeft = 0;
        return 0;
    }
    // Nothing may be thrown through libtiff's C frames: a window that cannot be had fails the read, and
    // is thrown again once libtiff has returned.
    qint64 got = -1;
    try {
        got = read.ReadAt(read.position, static_cast<char *>(buffer), count);
    } catch (const std::bad_alloc &) {
        read.allocationFailed = true;
    }
    if (got < 0) {
        read.refused = true;
        return 0;
    }
    if (!read.decoding) {
        read.openingBytesLeft -= got;
        read.openingBytesRead += got;
    }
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
    // Offsets from the current position or the end come as the bits of a signed number. A position past
    // the file's end is taken, as the system takes it, and reads nothing there: old-style JPEG reads on
    // after a seek without looking whether it failed.
    constexpr qint64 kFarthest = std::numeric_limits<qint64>::max();
    qint64 to = 0;
    if (whence == SEEK_SET) {
        if (offset > toff_t(kFarthest))
            return toff_t(-1);
        to = qint64(offset);
    } else {
        const qint64 from = whence == SEEK_CUR ? read.position : read.size;
        const qint64 delta = qint64(offset);
        if (delta < -from || delta > kFarthest - from)
            return toff_t(-1);
        to = from + delta;
    }
    read.position = to;
    return toff_t(to);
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

TiffHandle OpenTiff(TiffRead &read)
{
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnMessage, &read);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnMessage, &read);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kMostLibtiffAllocation));
    TiffHandle tiff(TIFFClientOpenExt("picture", "rm", &read, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                      MapProc, UnmapProc, options));
    TIFFOpenOptionsFree(options);
    if (read.Refused())
        return {};
    return tiff;
}
