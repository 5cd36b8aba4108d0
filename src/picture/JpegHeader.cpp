#include "JpegHeader.h"

#include <QIODevice>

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

/// The next marker code after any stray bytes and fill bytes.
std::optional<uchar> NextMarker(QIODevice &device)
{
    for (int stray = 0; stray <= kMostStrayBytes; ++stray) {
        std::optional<uchar> byte = ReadByte(device);
        if (!byte)
            return std::nullopt;
        if (*byte != 0xFF)
            continue;
        do
            byte = ReadByte(device);
        while (byte && *byte == 0xFF);
        if (!byte)
            return std::nullopt;
        if (*byte != 0x00)
            return byte;
    }
    return std::nullopt;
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
        if (!length || *length < 2)
            return std::nullopt;
        if (IsFrameHeader(*marker)) {
            const std::optional<uchar> precision = ReadByte(device);
            const std::optional<int> height = ReadWord(device);
            const std::optional<int> width = ReadWord(device);
            if (!precision || !height || !width || *height == 0 || *width == 0)
                return std::nullopt;
            return QSize(*width, *height);
        }
        const qint64 skip = *length - 2;
        if (device.isSequential()) {
            if (device.skip(skip) != skip)
                return std::nullopt;
        } else if (device.pos() + skip > device.size() || !device.seek(device.pos() + skip)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}
