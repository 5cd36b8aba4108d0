/*
 * Walks a GIF's blocks up to its first image and gathers what describes that picture, such as its
 * colours, frame and code size, but no pixels. Both entry points share one loop, which passes over
 * extensions until an image descriptor comes; any other block, or data that ends early, gives
 * nullopt. Reading goes strictly forward, so the order of the reads is the order of the file. On
 * success the reader overload leaves its reader at the image's data, while the device overload
 * seeks back to where it began.
 */
#include "GifBlocks.h"

#include "ChunkedReader.h"

#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr int kScreenEnd = 13; ///< the signature and the logical screen descriptor
constexpr int kScreenWidthAt = 6;
constexpr int kScreenHeightAt = 8;
constexpr int kScreenFlagsAt = 10;
constexpr int kScreenBackgroundAt = 11;
constexpr int kDescriptorSize = 9; ///< after its introducer
constexpr int kDescriptorFlagsAt = 8;
constexpr uchar kColourTable = 0x80;
constexpr uchar kInterlaced = 0x40;
constexpr uchar kHasTransparentColour = 0x01;
constexpr int kControlFieldsWithTransparentColour = 4;

enum GifBlock : uchar
{
    kExtension = 0x21,
    kImage = 0x2C,
};

enum GifLabel : uchar
{
    kGraphicControl = 0xF9,
    kApplication = 0xFF,
};

/// The colours that `flags` (of a screen or image descriptor) name, whether or not their table follows.
int ColourCount(uchar flags)
{
    // The low three bits n stand for 2 to the power n + 1: 0 gives 2 colours, 7 gives 256.
    return 2 << (flags & 0x07);
}

/// Reads the colour table that `flags` (of a screen or image descriptor) say follows, if any.
std::optional<QList<QRgb>> ReadColourTable(ChunkedReader &reader, uchar flags)
{
    // Having no table is a valid answer and gives an empty list; nullopt is kept for a table cut
    // short.
    if (!(flags & kColourTable))
        return QList<QRgb>();
    uchar bytes[3 * 256];
    const int count = ColourCount(flags);
    if (!reader.Bytes(bytes, 3 * count))
        return std::nullopt;
    QList<QRgb> colours;
    colours.reserve(count);
    for (int at = 0; at < 3 * count; at += 3)
        colours.append(qRgb(bytes[at], bytes[at + 1], bytes[at + 2]));
    return colours;
}

/// Skips data sub-blocks up to and with their zero-size terminator.
bool SkipSubBlocks(ChunkedReader &reader)
{
    for (;;) {
        uchar size = 0;
        if (!reader.Byte(size))
            return false;
        if (size == 0)
            return true;
        if (!reader.Skip(size))
            return false;
    }
}

/// Reads the rest of an extension, after its label: false when the bytes end first. A graphic control
/// extension sets `transparent`.
bool ReadExtension(ChunkedReader &reader, uchar label, std::optional<int> &transparent)
{
    // For these two labels the first block is taken as a size byte and its fields, so a size of
    // zero here does not end the extension: SkipSubBlocks goes on with the byte after it.
    if (label == kGraphicControl || label == kApplication) {
        uchar size = 0;
        uchar fields[255];
        if (!reader.Byte(size) || !reader.Bytes(fields, size))
            return false;
        // Each graphic control replaces what an earlier one set, even with nullopt, so the last
        // one before the image counts. The size test comes first because fields[3] is filled only
        // from four bytes on: fields 1, 0, 0, 5 give colour 5.
        if (label == kGraphicControl)
            transparent = size >= kControlFieldsWithTransparentColour && (fields[0] & kHasTransparentColour)
                              ? std::optional<int>(fields[3])
                              : std::nullopt;
    }
    return SkipSubBlocks(reader);
}

} // namespace

std::optional<GifFirstPicture> WalkToGifFirstPicture(ChunkedReader &reader)
{
    uchar head[kScreenEnd];
    qsizetype headSize = 0;
    while (headSize < kScreenEnd && reader.Byte(head[headSize]))
        ++headSize;
    // Only bytes really read are compared, as the rest of head is not set when the data is short.
    const QByteArrayView signature(head, std::min<qsizetype>(headSize, 6));
    if (signature != "GIF87a" && signature != "GIF89a")
        return std::nullopt;
    if (headSize < kScreenEnd)
        return std::nullopt;
    GifFirstPicture first;
    first.screen =
        QSize(qFromLittleEndian<quint16>(head + kScreenWidthAt), qFromLittleEndian<quint16>(head + kScreenHeightAt));
    const uchar screenFlags = head[kScreenFlagsAt];
    first.screenColourCount = ColourCount(screenFlags);
    // Without a screen table the background is not assigned, though the colour count above is
    // filled in all the same.
    if (screenFlags & kColourTable)
        first.background = head[kScreenBackgroundAt];
    std::optional<QList<QRgb>> screenColours = ReadColourTable(reader, screenFlags);
    if (!screenColours)
        return std::nullopt;
    first.screenColours = std::move(*screenColours);
    for (;;) {
        uchar block = 0;
        if (!reader.Byte(block))
            return std::nullopt;
        if (block == kImage) {
            uchar descriptor[kDescriptorSize];
            if (!reader.Bytes(descriptor, kDescriptorSize))
                return std::nullopt;
            const auto word = [&descriptor](int at) { return int(qFromLittleEndian<quint16>(descriptor + at)); };
            const uchar flags = descriptor[kDescriptorFlagsAt];
            std::optional<QList<QRgb>> colours = ReadColourTable(reader, flags);
            if (!colours)
                return std::nullopt;
            first.frame = QRect(word(0), word(2), word(4), word(6));
            first.interlaced = flags & kInterlaced;
            first.colours = std::move(*colours);
            uchar codeSize = 0;
            if (!reader.Byte(codeSize))
                return std::nullopt;
            first.minimumCodeSize = codeSize;
            return first;
        }
        // The trailer, or no block a GIF has: there is no picture.
        if (block != kExtension)
            return std::nullopt;
        uchar label = 0;
        if (!reader.Byte(label) || !ReadExtension(reader, label, first.transparent))
            return std::nullopt;
    }
}

std::optional<GifFirstPicture> WalkToGifFirstPicture(QIODevice &device)
{
    const qint64 start = device.pos();
    // ChunkedReader asks for 64 KB at a time, so the device can stand well past the walk's end;
    // the guard seeks back on every way out.
    const auto restore = qScopeGuard([&device, start] { device.seek(start); });
    ChunkedReader reader(device);
    return WalkToGifFirstPicture(reader);
}
