#include "JpegHeader.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

// Cameras write a few dozen segments; a header of more is no picture a camera made, and a device that
// only says so slowly is not worth walking.
constexpr int kMostSegments = 4096;
// libjpeg passes over stray bytes between segments with a warning; a run of them this long is no header.
constexpr int kMostStrayBytes = 1 << 16;

std::optional<uchar> ReadByte(QIODevice &device)
{
    char byte;
    if (!device.getChar(&byte))
        return std::nullopt;
    return uchar(byte);
}

std::optional<int> ReadWord(QIODevice &device)
{
    const std::optional<uchar> high = ReadByte(device);
    const std::optional<uchar> low = ReadByte(device);
    if (!high || !low)
        return std::nullopt;
    return (int(*high) << 8) | *low;
}

/// The next marker code after any stray bytes and fill bytes. Stray bytes are passed over a buffer at a
/// time, not a call a byte: a file may hold megabytes of them.
std::optional<uchar> NextMarker(QIODevice &device)
{
    char chunk[4096];
    // Each stray byte counts one, and so does each FF 00 pair, which stands for a data byte.
    qint64 stray = 0;
    for (;;) {
        const qint64 peeked = device.peek(chunk, std::min<qint64>(sizeof chunk, kMostStrayBytes - stray + 1));
        if (peeked <= 0)
            return std::nullopt;
        const void *found = std::memchr(chunk, 0xFF, std::size_t(peeked));
        const qint64 before = found ? static_cast<const char *>(found) - chunk : peeked;
        stray += before;
        // Up to and with the FF, if there is one.
        const qint64 passed = found ? before + 1 : before;
        if (stray > kMostStrayBytes || device.skip(passed) != passed)
            return std::nullopt;
        if (!found)
            continue;
        std::optional<uchar> byte;
        do
            byte = ReadByte(device);
        while (byte && *byte == 0xFF);
        if (!byte)
            return std::nullopt;
        if (*byte != 0x00)
            return byte;
        ++stray;
    }
}

bool IsFrameHeader(uchar marker)
{
    // SOF0 to SOF15, less DHT, JPG and DAC, which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool StandsAlone(uchar marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

/// Segments libjpeg passes over unread: application segments (APPn), comments and DNL. Their length
/// counts its own two bytes, so it is 2 or more; libjpeg reads one of 0 or 1 as an empty segment.
bool PassedOver(uchar marker)
{
    return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDC;
}

/// Passes over the rest of a segment, `skip` bytes.
bool SkipSegment(QIODevice &device, qint64 skip)
{
    if (device.isSequential())
        return device.skip(skip) == skip;
    return device.pos() + skip <= device.size() && device.seek(device.pos() + skip);
}

bool IsProgressive(uchar marker)
{
    // SOF2, SOF6, SOF10 and SOF14.
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

/// @brief A frame header found by the walk, read as far as its size.
struct FrameHeader
{
    uchar marker;
    int length; ///< the segment's, which counts its own two bytes
    QSize size;
};

/// Walks the header segments from the start marker to the frame header and reads it up to its size.
std::optional<FrameHeader> WalkToFrameHeader(QIODevice &device, int &segmentsLeft)
{
    const std::optional<int> start = ReadWord(device);
    if (start != 0xFFD8)
        return std::nullopt;
    for (; segmentsLeft > 0; --segmentsLeft) {
        const std::optional<uchar> marker = NextMarker(device);
        if (!marker || *marker == 0xD9 || *marker == 0xDA || *marker == 0xD8)
            return std::nullopt;
        if (StandsAlone(*marker))
            continue;
        const std::optional<int> length = ReadWord(device);
        if (!length || (*length < 2 && !PassedOver(*marker)))
            return std::nullopt;
        if (IsFrameHeader(*marker)) {
            const std::optional<uchar> precision = ReadByte(device);
            const std::optional<int> height = ReadWord(device);
            const std::optional<int> width = ReadWord(device);
            if (!precision || !height || !width || *height == 0 || *width == 0)
                return std::nullopt;
            --segmentsLeft;
            return FrameHeader{*marker, *length, QSize(*width, *height)};
        }
        if (!SkipSegment(device, std::max(*length - 2, 0)))
            return std::nullopt;
    }
    return std::nullopt;
}

/// Reads the frame header's components, then walks on to the first scan's header to learn whether the
/// decoder keeps the whole picture's coefficients. Wherever the walk breaks off first, it keeps them:
/// the most the decode could take.
JpegFrame FrameFrom(QIODevice &device, const FrameHeader &header, int segmentsLeft)
{
    JpegFrame frame{header.size, {}, true};
    const std::optional<uchar> count = ReadByte(device);
    for (int component = 0; count && component < *count; ++component) {
        const std::optional<uchar> id = ReadByte(device);
        const std::optional<uchar> factors = ReadByte(device);
        const std::optional<uchar> table = ReadByte(device);
        if (!id || !factors || !table)
            return frame;
        frame.components.push_back({*factors >> 4, *factors & 0x0F});
    }
    // libjpeg refuses a frame header whose length is not that of its components.
    if (!count || header.length != 8 + 3 * int(*count) || IsProgressive(header.marker))
        return frame;
    for (; segmentsLeft > 0; --segmentsLeft) {
        const std::optional<uchar> marker = NextMarker(device);
        if (!marker || *marker == 0xD9 || *marker == 0xD8)
            return frame;
        if (StandsAlone(*marker))
            continue;
        const std::optional<int> length = ReadWord(device);
        if (!length || (*length < 2 && !PassedOver(*marker)))
            return frame;
        if (*marker == 0xDA) {
            const std::optional<uchar> inScan = ReadByte(device);
            frame.wholeCoefficients = !inScan || *inScan < *count;
            return frame;
        }
        if (!SkipSegment(device, std::max(*length - 2, 0)))
            return frame;
    }
    return frame;
}

} // namespace

std::optional<QSize> JpegDeclaredSize(QIODevice &device)
{
    int segmentsLeft = kMostSegments;
    const std::optional<FrameHeader> header = WalkToFrameHeader(device, segmentsLeft);
    if (!header)
        return std::nullopt;
    return header->size;
}

std::optional<JpegFrame> JpegDeclaredFrame(QIODevice &device)
{
    int segmentsLeft = kMostSegments;
    const std::optional<FrameHeader> header = WalkToFrameHeader(device, segmentsLeft);
    if (!header)
        return std::nullopt;
    return FrameFrom(device, *header, segmentsLeft);
}

qint64 JpegCoefficientBytes(const JpegFrame &frame)
{
    if (!frame.wholeCoefficients)
        return 0;
    // 64 coefficients of two bytes.
    constexpr qint64 kBlockBytes = 128;
    // libjpeg refuses factors outside 1..4; the count takes them within, so it never divides by 0.
    const auto factor = [](int value) { return qint64(std::clamp(value, 1, 4)); };
    qint64 mostH = 1;
    qint64 mostV = 1;
    for (const JpegFrame::Sampling &sampling : frame.components) {
        mostH = std::max(mostH, factor(sampling.horizontal));
        mostV = std::max(mostV, factor(sampling.vertical));
    }
    const auto roundUp = [](qint64 value, qint64 step) { return (value + step - 1) / step * step; };
    qint64 bytes = 0;
    for (const JpegFrame::Sampling &sampling : frame.components) {
        const qint64 h = factor(sampling.horizontal);
        const qint64 v = factor(sampling.vertical);
        const qint64 across = roundUp(frame.size.width() * h, mostH * 8) / (mostH * 8);
        const qint64 down = roundUp(frame.size.height() * v, mostV * 8) / (mostV * 8);
        bytes += roundUp(across, h) * roundUp(down, v) * kBlockBytes;
    }
    return bytes;
}
