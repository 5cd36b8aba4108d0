#include "JpegHeader.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

bool StandsAlone(uchar marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

/// Segments libjpeg passes over unread: application segments (APPn), comments and DNL.
bool PassedOver(uchar marker)
{
    return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDC;
}

/// @brief A frame header found by the walk, read as far as its size.
struct FrameHeader
{
    uchar marker;
    int contents; ///< the length of the segment's contents
    QSize size;
};

/// Walks the header segments from the start marker to the frame header and reads it up to its size.
std::optional<FrameHeader> WalkToFrameHeader(JpegMarkerWalk &walk, int &segmentsLeft)
{
    if (!walk.Start())
        return std::nullopt;
    for (; segmentsLeft > 0; --segmentsLeft) {
        const std::optional<uchar> marker = walk.NextMarker();
        if (!marker || *marker == 0xD9 || *marker == 0xDA || *marker == 0xD8)
            return std::nullopt;
        const std::optional<int> contents = walk.ContentsLength(*marker);
        if (!contents)
            return std::nullopt;
        if (JpegMarkerWalk::IsFrameHeader(*marker)) {
            const std::optional<uchar> precision = walk.Byte();
            const std::optional<int> height = walk.Word();
            const std::optional<int> width = walk.Word();
            if (!precision || !height || !width || *height == 0 || *width == 0)
                return std::nullopt;
            --segmentsLeft;
            return FrameHeader{*marker, *contents, QSize(*width, *height)};
        }
        if (!walk.Skip(*contents))
            return std::nullopt;
    }
    return std::nullopt;
}

/// Reads the frame header's components, then walks on to the first scan's header to learn whether the
/// decoder keeps the whole picture's coefficients. Wherever the walk breaks off first, it keeps them:
/// the most the decode could take.
JpegFrame FrameFrom(JpegMarkerWalk &walk, const FrameHeader &header, int segmentsLeft)
{
    JpegFrame frame{header.size, {}, true};
    const std::optional<uchar> count = walk.Byte();
    for (int component = 0; count && component < *count; ++component) {
        const std::optional<uchar> id = walk.Byte();
        const std::optional<uchar> factors = walk.Byte();
        const std::optional<uchar> table = walk.Byte();
        if (!id || !factors || !table)
            return frame;
        frame.components.push_back({*factors >> 4, *factors & 0x0F});
    }
    // libjpeg refuses a frame header whose length is not that of its components.
    if (!count || header.contents != 6 + 3 * int(*count) || JpegMarkerWalk::IsProgressive(header.marker))
        return frame;
    for (; segmentsLeft > 0; --segmentsLeft) {
        const std::optional<uchar> marker = walk.NextMarker();
        if (!marker || *marker == 0xD9 || *marker == 0xD8)
            return frame;
        const std::optional<int> contents = walk.ContentsLength(*marker);
        if (!contents)
            return frame;
        if (*marker == 0xDA) {
            const std::optional<uchar> inScan = walk.Byte();
            frame.wholeCoefficients = !inScan || *inScan < *count;
            return frame;
        }
        if (!walk.Skip(*contents))
            return frame;
    }
    return frame;
}

} // namespace

JpegMarkerWalk::JpegMarkerWalk(QIODevice &device, qint64 mostBetween)
    : myDevice(device), myEnd(device.isSequential() ? std::numeric_limits<qint64>::max() : device.size()),
      myMostBetween(mostBetween)
{}

bool JpegMarkerWalk::Start()
{
    return Word() == 0xFFD8;
}

std::optional<uchar> JpegMarkerWalk::NextMarker()
{
    // Looked at a chunk at a time, not a call a byte: entropy-coded data and stray bytes may run to
    // megabytes.
    char chunk[4096];
    qint64 between = 0;
    // Fill bytes before a marker are counted apart from stray bytes, to the same bound: a file of
    // nothing but FF would otherwise keep the walk reading to its end.
    qint64 fill = 0;
    // The last byte passed over is an FF: the next that is not one is a marker's code.
    bool afterFf = false;
    for (;;) {
        // Never looks further ahead than the bound lets the walk go.
        const qint64 wanted = std::min<qint64>(sizeof chunk - 1, myMostBetween - between) + 1;
        const qint64 peeked = myDevice.peek(chunk, std::clamp<qint64>(myEnd - myDevice.pos(), 0, wanted));
        if (peeked <= 0)
            return std::nullopt;
        qint64 at = 0;
        while (at < peeked) {
            if (!afterFf) {
                const void *found = std::memchr(chunk + at, 0xFF, std::size_t(peeked - at));
                const qint64 ff = found ? static_cast<const char *>(found) - chunk : peeked;
                between += ff - at;
                if (between > myMostBetween)
                    return std::nullopt;
                at = found ? ff + 1 : peeked;
                afterFf = found != nullptr;
                continue;
            }
            const uchar code = uchar(chunk[at++]);
            if (code == 0xFF) {
                if (++fill > myMostBetween)
                    return std::nullopt;
                continue;
            }
            afterFf = false;
            fill = 0;
            if (code == 0x00 || StandsAlone(code)) {
                if (++between > myMostBetween)
                    return std::nullopt;
                continue;
            }
            return myDevice.skip(at) == at ? std::optional<uchar>(code) : std::nullopt;
        }
        if (myDevice.skip(at) != at)
            return std::nullopt;
    }
}

std::optional<int> JpegMarkerWalk::ContentsLength(uchar marker)
{
    const std::optional<int> length = Word();
    if (!length || (*length < 2 && !PassedOver(marker)))
        return std::nullopt;
    return std::max(*length - 2, 0);
}

std::optional<uchar> JpegMarkerWalk::Byte()
{
    char byte;
    if (!myDevice.getChar(&byte))
        return std::nullopt;
    return uchar(byte);
}

std::optional<int> JpegMarkerWalk::Word()
{
    const std::optional<uchar> high = Byte();
    const std::optional<uchar> low = Byte();
    if (!high || !low)
        return std::nullopt;
    return (int(*high) << 8) | *low;
}

std::optional<QByteArray> JpegMarkerWalk::Bytes(int count)
{
    QByteArray bytes = myDevice.read(count);
    if (bytes.size() != count)
        return std::nullopt;
    return bytes;
}

bool JpegMarkerWalk::Skip(qint64 count)
{
    // Qt passes over what its read buffer holds without a call of the system: a seek of a file would
    // make one for every segment, and empty the buffer.
    return myDevice.skip(count) == count;
}

bool JpegMarkerWalk::IsFrameHeader(uchar marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool JpegMarkerWalk::IsProgressive(uchar marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

std::optional<QSize> JpegDeclaredSize(QIODevice &device)
{
    int segmentsLeft = kMostJpegHeaderSegments;
    JpegMarkerWalk walk(device, kMostJpegHeaderStrayBytes);
    const std::optional<FrameHeader> header = WalkToFrameHeader(walk, segmentsLeft);
    if (!header)
        return std::nullopt;
    return header->size;
}

std::optional<JpegFrame> JpegDeclaredFrame(QIODevice &device)
{
    int segmentsLeft = kMostJpegHeaderSegments;
    JpegMarkerWalk walk(device, kMostJpegHeaderStrayBytes);
    const std::optional<FrameHeader> header = WalkToFrameHeader(walk, segmentsLeft);
    if (!header)
        return std::nullopt;
    return FrameFrom(walk, *header, segmentsLeft);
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
