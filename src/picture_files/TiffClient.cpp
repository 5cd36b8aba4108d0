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
#include <utility>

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

TiffValue *TiffRead::ValueRead(qint64 at)
{
    const auto holds = [at](const TiffValue &value) {
        return at >= std::max(value.at, value.readTo) && at - value.at < value.length;
    };
    for (std::size_t i = lastValue; i < values.size(); ++i)
        if (holds(values[i])) {
            lastValue = i;
            return &values[i];
        }
    for (std::size_t i = 0; i < std::min(lastValue, values.size()); ++i)
        if (holds(values[i])) {
            lastValue = i;
            return &values[i];
        }
    return nullptr;
}

qint64 TiffRead::NotReadFree(qint64 at, qint64 end) const
{
    qint64 left = std::max<qint64>(end - at, 0);
    const auto first = std::upper_bound(readFree.begin(), readFree.end(), at,
                                        [](qint64 offset, const auto &range) { return offset < range.second; });
    for (auto range = first; range != readFree.end() && range->first < end; ++range)
        left -= std::min(end, range->second) - std::max(at, range->first);
    return left;
}

void TiffRead::MarkReadFree(qint64 at, qint64 end)
{
    if (end <= at)
        return;
    // The ranges this one meets or touches become one with it.
    const auto first = std::lower_bound(readFree.begin(), readFree.end(), at,
                                        [](const auto &range, qint64 offset) { return range.second < offset; });
    auto last = first;
    while (last != readFree.end() && last->first <= end) {
        at = std::min(at, last->first);
        end = std::max(end, last->second);
        ++last;
    }
    const auto kept = readFree.erase(first, last);
    readFree.insert(kept, {at, end});
}

namespace {

/// The tags whose values the pixels need: the sizes and kinds of samples, how they are compressed and
/// laid out, where the strips and tiles lie, colour maps and transfer functions, JPEG tables and old-style
/// JPEG's tables, YCbCr's coefficients, and the private tags libtiff reads into the layout.
// clang-format off
constexpr uint16_t kPixelTags[] = {
    TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_BITSPERSAMPLE, TIFFTAG_COMPRESSION, TIFFTAG_PHOTOMETRIC,
    TIFFTAG_FILLORDER, TIFFTAG_STRIPOFFSETS, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_ROWSPERSTRIP,
    TIFFTAG_STRIPBYTECOUNTS, TIFFTAG_MINSAMPLEVALUE, TIFFTAG_MAXSAMPLEVALUE, TIFFTAG_PLANARCONFIG,
    TIFFTAG_TRANSFERFUNCTION, TIFFTAG_PREDICTOR, TIFFTAG_COLORMAP, TIFFTAG_TILEWIDTH, TIFFTAG_TILELENGTH,
    TIFFTAG_TILEOFFSETS, TIFFTAG_TILEBYTECOUNTS, TIFFTAG_INKSET, TIFFTAG_EXTRASAMPLES, TIFFTAG_SAMPLEFORMAT,
    TIFFTAG_SMINSAMPLEVALUE, TIFFTAG_SMAXSAMPLEVALUE, TIFFTAG_JPEGTABLES, TIFFTAG_JPEGPROC, TIFFTAG_JPEGIFOFFSET,
    TIFFTAG_JPEGIFBYTECOUNT, TIFFTAG_JPEGRESTARTINTERVAL, TIFFTAG_JPEGLOSSLESSPREDICTORS,
    TIFFTAG_JPEGPOINTTRANSFORM, TIFFTAG_JPEGQTABLES, TIFFTAG_JPEGDCTABLES, TIFFTAG_JPEGACTABLES,
    TIFFTAG_YCBCRCOEFFICIENTS, TIFFTAG_YCBCRSUBSAMPLING, TIFFTAG_YCBCRPOSITIONING, TIFFTAG_REFERENCEBLACKWHITE,
    TIFFTAG_MATTEING, TIFFTAG_DATATYPE, TIFFTAG_IMAGEDEPTH, TIFFTAG_TILEDEPTH,
};

/// The tags libtiff reads first, before every other in the directory's order: those that size the rest.
constexpr uint16_t kTagsReadFirst[] = {
    TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_IMAGEDEPTH, TIFFTAG_TILELENGTH, TIFFTAG_TILEWIDTH,
    TIFFTAG_TILEDEPTH, TIFFTAG_PLANARCONFIG, TIFFTAG_ROWSPERSTRIP, TIFFTAG_EXTRASAMPLES,
};

/// The arrays of strips' and tiles' offsets and byte counts, which libtiff reads after every other tag
/// and keeps as 8 bytes an entry whatever their type.
constexpr uint16_t kStripArrays[] = {
    TIFFTAG_STRIPOFFSETS, TIFFTAG_TILEOFFSETS, TIFFTAG_STRIPBYTECOUNTS, TIFFTAG_TILEBYTECOUNTS,
};
// clang-format on

/// The most of a JPEG stream libtiff reads free of the opening bound as it opens the file, from where the
/// stream starts to its frame and scan headers: application segments it passes over.
constexpr qint64 kMostJpegHeader = 1 << 20;

/// The most old-style JPEG reads of a table a component, at an offset its tags give: a quantisation
/// table, or a Huffman table's 16 counts and its values.
constexpr qint64 kOldStyleQuantisationTable = 64;
constexpr qint64 kOldStyleHuffmanTable = 16 + 16 * 255;

template <std::size_t N> bool Among(uint16_t tag, const uint16_t (&tags)[N])
{
    return std::find(std::begin(tags), std::end(tags), tag) != std::end(tags);
}

/// The bytes a value of `type` takes as libtiff keeps it, at the most: IFD offsets and the strips' arrays
/// widened to 8, every other at its width in the file, which is no less than libtiff keeps of it (a
/// rational as a float or a double).
int KeptWidth(uint16_t tag, uint16_t type)
{
    if (Among(tag, kStripArrays) || type == TIFF_IFD)
        return 8;
    return TIFFDataWidth(TIFFDataType(type));
}

/// @brief An entry of a directory as the file holds it.
struct DirectoryEntry
{
    uint16_t tag = 0;
    uint16_t type = 0;
    quint64 count = 0;
    QByteArray field; ///< the entry's value or offset field, as written
};

/// @brief Reads numbers of either byte order from the file's own bytes.
struct TiffNumbers
{
    bool bigEndian = false;

    /// The number of `size` bytes at `at`; 0, as for none, where `bytes` end before it does: a number cut
    /// short is none, whichever end of it the file holds.
    quint64 At(const QByteArray &bytes, qsizetype at, int size) const
    {
        if (at < 0 || at > bytes.size() || size > bytes.size() - at)
            return 0;
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value |= quint64(uchar(bytes[at + (bigEndian ? size - 1 - i : i)])) << (8 * i);
        return value;
    }
};

/// Notes where the first directory's values lie that lie outside their entries, in the order libtiff
/// reads them as it opens the file, and, for old-style JPEG, where it reads its stream's header and
/// tables: reads of a value the pixels need are then told from those of others. Reads the directory's
/// entries alone, within the most libtiff reads of one.
void NoteValues(TiffRead &read)
{
    const QByteArray head = read.BytesAt(0, 16);
    if (head.size() < 8 || (!head.startsWith("II") && !head.startsWith("MM")))
        return;
    const TiffNumbers numbers{head.startsWith("MM")};
    const quint64 version = numbers.At(head, 2, 2);
    const bool big = version == 43;
    if (!big && version != 42)
        return;
    const int offsetSize = big ? 8 : 4;
    const qint64 directory = qint64(std::min<quint64>(numbers.At(head, big ? 8 : 4, offsetSize), quint64(read.size)));
    const int countSize = big ? 8 : 2;
    const int entrySize = big ? 20 : 12;
    // libtiff reads no more entries of a BigTIFF directory; a classic one's count says at most 65,535.
    const quint64 entries =
        std::min<quint64>(numbers.At(read.BytesAt(directory, countSize), 0, countSize), big ? 4096 : 65535);
    const QByteArray table = read.BytesAt(directory + countSize, qint64(entries) * entrySize);
    std::vector<DirectoryEntry> found;
    std::vector<bool> seen(std::size_t(1) << 16);
    for (qsizetype at = 0; at + entrySize <= table.size(); at += entrySize) {
        const auto tag = uint16_t(numbers.At(table, at, 2));
        // libtiff reads the first of a tag written twice, and passes over the rest.
        if (seen[tag])
            continue;
        seen[tag] = true;
        found.push_back({tag, uint16_t(numbers.At(table, at + 2, 2)), numbers.At(table, at + 4, big ? 8 : 4),
                         table.mid(at + (big ? 12 : 8), offsetSize)});
    }
    const auto find = [&found](uint16_t tag) {
        const auto entry =
            std::find_if(found.begin(), found.end(), [tag](const DirectoryEntry &each) { return each.tag == tag; });
        return entry == found.end() ? nullptr : &*entry;
    };
    // Values of up to 16 MB, the most libtiff keeps of one: past it libtiff passes over the value.
    constexpr quint64 kMostCount = quint64(kMostLibtiffAllocation);
    const auto note = [&](const DirectoryEntry &entry) {
        const int width = TIFFDataWidth(TIFFDataType(entry.type));
        const quint64 bytes = std::min(entry.count, kMostCount) * quint64(width);
        if (width == 0 || bytes <= quint64(offsetSize))
            return;
        const qint64 at = qint64(std::min(numbers.At(entry.field, 0, offsetSize), quint64(read.size)));
        const qint64 length = std::min<qint64>(qint64(bytes), kMostLibtiffAllocation);
        // libtiff keeps no value that takes more than one allocation as it keeps it.
        const int kept = KeptWidth(entry.tag, entry.type);
        const bool keeps = bytes / quint64(width) * quint64(kept) <= quint64(kMostLibtiffAllocation);
        read.values.push_back({at, length, at, Among(entry.tag, kPixelTags), width, keeps ? kept : 0});
    };
    // The first of a value, in the entry or where it points.
    const auto first = [&](const DirectoryEntry *entry, quint64 otherwise) {
        const int width = entry ? TIFFDataWidth(TIFFDataType(entry->type)) : 0;
        if (width == 0 || entry->count == 0)
            return otherwise;
        if (entry->count <= quint64(offsetSize / width))
            return numbers.At(entry->field, 0, width);
        const qint64 at = qint64(std::min(numbers.At(entry->field, 0, offsetSize), quint64(read.size)));
        return numbers.At(read.BytesAt(at, width), 0, width);
    };

    // libtiff reads the samples a pixel and the compression first, then the tags that size the rest, then
    // every other in the directory's order, and the strips' offsets and byte counts last.
    for (const uint16_t tag : {TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_COMPRESSION})
        if (const DirectoryEntry *entry = find(tag))
            note(*entry);
    for (const DirectoryEntry &entry : found)
        if (Among(entry.tag, kTagsReadFirst))
            note(entry);
    for (const DirectoryEntry &entry : found)
        if (entry.tag != TIFFTAG_SAMPLESPERPIXEL && entry.tag != TIFFTAG_COMPRESSION &&
            !Among(entry.tag, kTagsReadFirst) && !Among(entry.tag, kStripArrays))
            note(entry);
    for (const uint16_t tag : kStripArrays)
        if (const DirectoryEntry *entry = find(tag))
            note(*entry);
    const quint64 compression = first(find(TIFFTAG_COMPRESSION), COMPRESSION_NONE);
    if (compression != COMPRESSION_OJPEG && compression != COMPRESSION_JPEG)
        return;
    // JPEG reads the header of its first strip or tile as it opens the file, for the chroma subsampling;
    // old-style JPEG its stream's header, from its interchange format or else its first strip or tile, and
    // the tables its tags point at where the stream holds none.
    const auto stream = [&](quint64 at, quint64 length) {
        if (at == 0 || at >= quint64(read.size))
            return;
        const qint64 left = read.size - qint64(at);
        const qint64 bytes = length == 0 ? left : qint64(std::min<quint64>(length, quint64(left)));
        read.values.push_back({qint64(at), std::min(bytes, kMostJpegHeader), qint64(at), true, 1, 1});
    };
    if (compression == COMPRESSION_OJPEG)
        stream(first(find(TIFFTAG_JPEGIFOFFSET), 0), first(find(TIFFTAG_JPEGIFBYTECOUNT), 0));
    const DirectoryEntry *offsets = find(TIFFTAG_STRIPOFFSETS) ? find(TIFFTAG_STRIPOFFSETS) : find(TIFFTAG_TILEOFFSETS);
    const DirectoryEntry *counts =
        find(TIFFTAG_STRIPBYTECOUNTS) ? find(TIFFTAG_STRIPBYTECOUNTS) : find(TIFFTAG_TILEBYTECOUNTS);
    stream(first(offsets, 0), first(counts, 0));
    if (compression != COMPRESSION_OJPEG)
        return;
    // One table a component, of at most three.
    constexpr quint64 kMostTables = 3;
    for (const auto &[tag, tableBytes] : {std::pair{TIFFTAG_JPEGQTABLES, kOldStyleQuantisationTable},
                                          std::pair{TIFFTAG_JPEGDCTABLES, kOldStyleHuffmanTable},
                                          std::pair{TIFFTAG_JPEGACTABLES, kOldStyleHuffmanTable}}) {
        const DirectoryEntry *entry = find(uint16_t(tag));
        const int width = entry ? TIFFDataWidth(TIFFDataType(entry->type)) : 0;
        if (width == 0)
            continue;
        const quint64 tables = std::min(entry->count, kMostTables);
        const QByteArray list =
            tables * quint64(width) <= quint64(offsetSize)
                ? entry->field
                : read.BytesAt(qint64(std::min(numbers.At(entry->field, 0, offsetSize), quint64(read.size))),
                               qint64(tables) * width);
        for (quint64 i = 0; i < tables; ++i)
            stream(numbers.At(list, qsizetype(i) * width, width), quint64(tableBytes));
    }
}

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
    // A value the pixels need is read within its own bounds: what other tags spent of the opening bound
    // never takes it. Each byte is free once: another such tag aimed at bytes read free before, or a
    // second read of them, spends the bound as any other tag does.
    TiffValue *value = read.decoding ? nullptr : read.ValueRead(read.position);
    const qint64 valueLeft = value ? value->at + value->length - read.position : 0;
    const bool pixels = value && value->pixels;
    const qint64 free = pixels ? read.NotReadFree(read.position, read.position + std::min(count, valueLeft)) : 0;
    // What lies beyond the file is never read, so it spends nothing of the bound. Past the bound the tag
    // libtiff reads is passed over, as one past the file's end is, and libtiff's next word names it; a
    // second such read before that word is one libtiff did not pass over.
    if (!read.decoding && count - free > read.openingBytesLeft) {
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
        const qint64 ofValue = value ? std::min(got, valueLeft) : 0;
        const qint64 gotFree = pixels ? read.NotReadFree(read.position, read.position + ofValue) : 0;
        if (pixels)
            read.MarkReadFree(read.position, read.position + ofValue);
        read.openingBytesLeft -= got - gotFree;
        read.openingBytesRead += got;
        // libtiff keeps a value it read whole in the width it keeps it, where that fits in one allocation;
        // bytes of no value (the directory, a JPEG stream) it keeps as read at most.
        read.openingBytesKept += got - ofValue;
        if (value) {
            value->readTo = read.position + ofValue;
            read.openingBytesKept += ofValue / value->readWidth * value->keptWidth;
            const qint64 soFar = value->readTo - value->at;
            read.largestValueBytes = std::max(read.largestValueBytes,
                                              soFar / value->readWidth * std::max(value->readWidth, value->keptWidth));
        }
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
    NoteValues(read);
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
