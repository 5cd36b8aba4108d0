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

} // namespace

std::optional<QSize> JpegDeclaredSize(QIODevice &device)
{
    const std::optional<int> start = ReadWord(device);
    if (start != 0xFFD8)
        return std::nullopt;
    for (int segment = 0; segment < kMostSegments; ++segment) {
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
            return QSize(*width, *height);
        }
        const qint64 skip = std::max(*length - 2, 0);
        if (device.isSequential()) {
            if (device.skip(skip) != skip)
                return std::nullopt;
        } else if (device.pos() + skip > device.size() || !device.seek(device.pos() + skip)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}
