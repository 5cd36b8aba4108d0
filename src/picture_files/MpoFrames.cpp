#include "MpoFrames.h"

#include "JpegHeader.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr char kPictureStart[] = "\xFF\xD8\xFF\xE1";
constexpr qsizetype kPictureStartSize = 4;

constexpr uchar kStartOfImage = 0xD8;
constexpr uchar kStartOfScan = 0xDA;
constexpr uchar kEndOfImage = 0xD9;
constexpr uchar kApp2 = 0xE2;
constexpr quint16 kMpEntryTag = 0xB002;
constexpr quint16 kUndefinedType = 7;
constexpr qint64 kMpEntrySize = 16;

unsigned char Byte(QByteArrayView bytes, qint64 at)
{
    return static_cast<unsigned char>(bytes[at]);
}

bool StartsImage(QByteArrayView bytes, qint64 at)
{
    return at >= 0 && at + 2 <= bytes.size() && Byte(bytes, at) == 0xFF && Byte(bytes, at + 1) == 0xD8;
}

/// The TIFF structure of an MPF segment, read in the byte order its header names. Every read is
/// checked against the segment's end by the caller.
class TiffReader
{
public:
    TiffReader(QByteArrayView data, bool littleEndian) : myData(data), myLittleEndian(littleEndian) {}

    bool Holds(qint64 at, qint64 size) const { return at >= 0 && size >= 0 && at + size <= myData.size(); }

    quint16 U16(qint64 at) const
    {
        const quint16 a = Byte(myData, at);
        const quint16 b = Byte(myData, at + 1);
        return myLittleEndian ? quint16(a | (b << 8)) : quint16((a << 8) | b);
    }

    quint32 U32(qint64 at) const
    {
        const quint32 high = U16(at);
        const quint32 low = U16(at + 2);
        return myLittleEndian ? (low << 16) | high : (high << 16) | low;
    }

private:
    QByteArrayView myData;
    bool myLittleEndian;
};

/// The MP Entry list of the MP Index IFD in `tiff` (the segment's bytes from its TIFF header on).
struct MpEntryList
{
    TiffReader reader;
    qint64 offset; ///< where the first entry starts in `tiff`
};

std::optional<MpEntryList> FindMpEntries(QByteArrayView tiff)
{
    if (tiff.size() < 8)
        return std::nullopt;
    bool littleEndian = false;
    if (tiff.first(4) == QByteArrayView("II\x2A\x00", 4))
        littleEndian = true;
    else if (tiff.first(4) != QByteArrayView("MM\x00\x2A", 4))
        return std::nullopt;
    const TiffReader reader(tiff, littleEndian);
    const qint64 ifd = reader.U32(4);
    if (!reader.Holds(ifd, 2))
        return std::nullopt;
    const qint64 fieldCount = reader.U16(ifd);
    if (!reader.Holds(ifd + 2, fieldCount * 12))
        return std::nullopt;
    for (qint64 field = 0; field < fieldCount; ++field) {
        const qint64 at = ifd + 2 + field * 12;
        if (reader.U16(at) != kMpEntryTag)
            continue;
        const qint64 byteCount = reader.U32(at + 4);
        const qint64 listOffset = reader.U32(at + 8);
        // Two entries at least: the views are the first two pictures.
        if (reader.U16(at + 2) != kUndefinedType || byteCount % kMpEntrySize != 0 || byteCount < 2 * kMpEntrySize ||
            !reader.Holds(listOffset, byteCount))
            return std::nullopt;
        return MpEntryList{reader, listOffset};
    }
    return std::nullopt;
}

/// The views named by the index in the MPF segment `tiff`, whose TIFF header stands at `tiffOffset`
/// of a file of `fileSize` bytes and which belongs to the picture starting at `firstPicture`.
std::optional<MpoFrames> FramesFromMpf(QByteArrayView tiff, qint64 firstPicture, qint64 tiffOffset, qint64 fileSize)
{
    const auto entries = FindMpEntries(tiff);
    if (!entries)
        return std::nullopt;
    const TiffReader &reader = entries->reader;
    const qint64 first = entries->offset;
    const qint64 leftSize = reader.U32(first + 4);
    const qint64 leftOffset = reader.U32(first + 8);
    const qint64 rightSize = reader.U32(first + kMpEntrySize + 4);
    const qint64 rightOffset = reader.U32(first + kMpEntrySize + 8);
    // The first picture is the one that holds the index: its offset is 0 by definition, the others
    // count from the TIFF header.
    if (leftOffset != 0 || rightOffset == 0)
        return std::nullopt;
    const qint64 leftStart = firstPicture;
    const qint64 leftEnd = leftStart + leftSize;
    const qint64 rightStart = tiffOffset + rightOffset;
    const qint64 rightEnd = rightStart + rightSize;
    if (leftSize < 2 || rightSize < 2 || leftEnd > fileSize || rightEnd > fileSize)
        return std::nullopt;
    // A right view inside the left one would be a preview of it, not the other eye's picture.
    if (rightStart < leftEnd)
        return std::nullopt;
    MpoFrames frames;
    frames.found = MpoFrames::Found::Index;
    frames.leftOffset = leftStart;
    frames.leftSize = leftSize;
    frames.rightOffset = rightStart;
    frames.rightSize = rightSize;
    return frames;
}

/// @brief Bytes held in memory.
class HeldBytes final : public MpoBytes
{
public:
    explicit HeldBytes(QByteArrayView bytes) : myBytes(bytes) {}

    qint64 Size() const override { return myBytes.size(); }
    QByteArrayView At(qint64 offset, qint64 size) override
    {
        const qint64 from = std::clamp<qint64>(offset, 0, myBytes.size());
        return myBytes.sliced(from, std::clamp<qint64>(size, 0, myBytes.size() - from));
    }

private:
    QByteArrayView myBytes;
};

/// Where `pattern` first occurs in `bytes` at or after `from`; -1 where it does not.
qint64 IndexOf(MpoBytes &bytes, QByteArrayView pattern, qint64 from)
{
    // Each window overlaps the last by the pattern's size but one: an occurrence across the two is seen.
    for (qint64 at = from; at + pattern.size() <= bytes.Size();) {
        const QByteArrayView window = bytes.At(at, MpoBytes::kMostBytesAt);
        if (window.size() < pattern.size())
            return -1;
        if (const qsizetype found = window.indexOf(pattern); found >= 0)
            return at + found;
        at += window.size() - pattern.size() + 1;
    }
    return -1;
}

bool StartsImage(MpoBytes &bytes, qint64 at)
{
    return at >= 0 && StartsImage(bytes.At(at, 2), 0);
}

/// The views named by the index of the first picture in `bytes`, checked against a file of `fileSize`.
std::optional<MpoFrames> FindMpoFramesByIndex(MpoBytes &bytes, qint64 fileSize)
{
    const qint64 firstPicture = IndexOf(bytes, QByteArrayView("\xFF\xD8\xFF", 3), 0);
    if (firstPicture < 0)
        return std::nullopt;
    // The marker segments of the first picture, up to its image data, walked as the decoder walks them.
    MpoBytesDevice device(bytes, firstPicture, bytes.Size() - firstPicture);
    JpegMarkerWalk walk(device, kMostJpegHeaderStrayBytes);
    if (!walk.Start())
        return std::nullopt;
    for (int segment = 0; segment < kMostJpegHeaderSegments; ++segment) {
        const std::optional<uchar> marker = walk.NextMarker();
        if (!marker || *marker == kStartOfScan || *marker == kEndOfImage || *marker == kStartOfImage)
            return std::nullopt;
        const std::optional<int> contents = walk.ContentsLength(*marker);
        if (!contents)
            return std::nullopt;
        if (*marker == kApp2 && *contents >= 4) {
            const qint64 payload = firstPicture + device.pos();
            const std::optional<QByteArray> segmentBytes = walk.Bytes(*contents);
            if (!segmentBytes)
                return std::nullopt;
            if (segmentBytes->startsWith(QByteArrayView("MPF\0", 4)))
                return FramesFromMpf(QByteArrayView(*segmentBytes).sliced(4), firstPicture, payload + 4, fileSize);
        } else if (!walk.Skip(*contents)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

MpoBytesDevice::MpoBytesDevice(MpoBytes &bytes, qint64 offset, qint64 size)
    : myBytes(bytes), myOffset(offset), mySize(size)
{
    // Its reads are served from the bytes' window, which is buffer enough.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 MpoBytesDevice::readData(char *data, qint64 maxSize)
{
    const QByteArrayView read = myBytes.At(myOffset + pos(), std::min(maxSize, mySize - pos()));
    if (!read.isEmpty())
        std::memcpy(data, read.data(), std::size_t(read.size()));
    return read.size();
}

MpoFrames FindMpoFramesByPattern(MpoBytes &bytes)
{
    const QByteArrayView pattern(kPictureStart, kPictureStartSize);
    MpoFrames frames;
    const qint64 first = IndexOf(bytes, pattern, 0);
    if (first < 0) {
        frames.found = MpoFrames::Found::LackingHeader;
        return frames;
    }
    const qint64 second = IndexOf(bytes, pattern, first + kPictureStartSize);
    if (second < 0) {
        frames.found = MpoFrames::Found::NotEnoughHeaders;
        return frames;
    }
    qint64 third = IndexOf(bytes, pattern, second + kPictureStartSize);
    if (third < 0)
        third = bytes.Size();
    frames.found = MpoFrames::Found::Pattern;
    frames.leftOffset = first;
    frames.leftSize = second - first;
    frames.rightOffset = second;
    frames.rightSize = third - second;
    return frames;
}

std::optional<MpoFrames> FindMpoFramesByIndex(QByteArrayView head, qint64 fileSize)
{
    HeldBytes held(head);
    return FindMpoFramesByIndex(held, fileSize);
}

MpoFrames FindMpoFrames(MpoBytes &bytes)
{
    // An index entry that does not point at a picture start names no view.
    const auto frames = FindMpoFramesByIndex(bytes, bytes.Size());
    if (frames && StartsImage(bytes, frames->rightOffset))
        return *frames;
    return FindMpoFramesByPattern(bytes);
}

MpoFrames FindMpoFrames(QByteArrayView bytes)
{
    HeldBytes held(bytes);
    return FindMpoFrames(held);
}
