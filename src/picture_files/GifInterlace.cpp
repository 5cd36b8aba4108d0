#include "GifInterlace.h"

#include "ChunkedReader.h"

#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr int kScreenEnd = 13; ///< the signature and the logical screen descriptor
constexpr int kScreenFlagsAt = 10;
constexpr int kScreenBackgroundAt = 11;
constexpr int kDescriptorSize = 9; ///< after its introducer
constexpr int kDescriptorFlagsAt = 8;
constexpr uchar kColourTable = 0x80;
constexpr uchar kInterlaced = 0x40;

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

/// The colours of the table that `flags` (of a screen or image descriptor) say follows.
qint64 ColourCount(uchar flags)
{
    return (flags & kColourTable) ? qint64(2) << (flags & 0x07) : 0;
}

/// Reads the colour table that `flags` (of an image descriptor) say follows, if any.
std::optional<QList<QRgb>> ReadColourTable(ChunkedReader &reader, uchar flags)
{
    uchar bytes[3 * 256];
    const int count = int(ColourCount(flags));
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

/// Whether Qt's reader takes the first data sub-block of an extension labelled `label` for its fields.
bool FieldsBlockTakenWhole(uchar label)
{
    return label == kGraphicControl || label == kApplication;
}

/// Skips the rest of an extension, after its label.
bool SkipExtension(ChunkedReader &reader, uchar label)
{
    if (FieldsBlockTakenWhole(label)) {
        uchar size = 0;
        if (!reader.Byte(size) || !reader.Skip(size))
            return false;
    }
    return SkipSubBlocks(reader);
}

/// The frame of a picture of 3 or 4 rows that is interlaced: one whose rows Qt's reader puts out of
/// place. Pictures of no columns are left alone, whatever the reader makes of their data.
bool RowsOutOfPlace(const GifFirstPicture &picture)
{
    const int rows = picture.frame.height();
    return picture.interlaced && picture.frame.width() > 0 && (rows == 3 || rows == 4);
}

} // namespace

GifWalk WalkToGifFirstPicture(QIODevice &device)
{
    const qint64 start = device.pos();
    const auto restore = qScopeGuard([&device, start] { device.seek(start); });
    const GifWalk cut{std::nullopt, true};
    ChunkedReader reader(device);
    uchar head[kScreenEnd];
    qsizetype headSize = 0;
    while (headSize < kScreenEnd && reader.Byte(head[headSize]))
        ++headSize;
    const QByteArrayView signature(head, std::min<qsizetype>(headSize, 6));
    if (signature != "GIF87a" && signature != "GIF89a")
        return {};
    if (headSize < kScreenEnd)
        return cut;
    const uchar screenFlags = head[kScreenFlagsAt];
    if (!reader.Skip(3 * ColourCount(screenFlags)))
        return cut;
    for (;;) {
        uchar block = 0;
        if (!reader.Byte(block))
            return cut;
        if (block == kImage) {
            const qint64 descriptorAt = reader.Pos() - start;
            uchar descriptor[kDescriptorSize];
            if (!reader.Bytes(descriptor, kDescriptorSize))
                return cut;
            const auto word = [&descriptor](int at) { return int(qFromLittleEndian<quint16>(descriptor + at)); };
            const uchar flags = descriptor[kDescriptorFlagsAt];
            const std::optional<QList<QRgb>> colours = ReadColourTable(reader, flags);
            if (!colours)
                return cut;
            std::optional<int> background;
            if (screenFlags & kColourTable)
                background = head[kScreenBackgroundAt];
            return {GifFirstPicture{QRect(word(0), word(2), word(4), word(6)), descriptorAt + kDescriptorFlagsAt, flags,
                                    bool(flags & kInterlaced), *colours, background, reader.Pos() - start}};
        }
        // The trailer, or no block a GIF has: Qt's reader finds no picture.
        if (block != kExtension)
            return {};
        uchar label = 0;
        if (!reader.Byte(label) || !SkipExtension(reader, label))
            return cut;
    }
}

GifAlteredView::GifAlteredView(QIODevice &file, qint64 length, QList<GifByteChange> changes)
    : AlteredFileView(file, length), myChanges(std::move(changes))
{}

void GifAlteredView::Alter(char *data, qint64 at, qint64 count)
{
    for (const GifByteChange &change : std::as_const(myChanges))
        if (change.at >= at && change.at < at + count)
            data[change.at - at] = change.value;
}

GifReading::GifReading(QIODevice &file, const std::optional<GifFirstPicture> &first,
                       const std::optional<GifDataEnd> &dataEnd)
    : myFile(file)
{
    QList<GifByteChange> changes;
    qint64 length = std::numeric_limits<qint64>::max();
    if (dataEnd) {
        changes = dataEnd->changes;
        length = dataEnd->readEnd;
    }
    if (first && RowsOutOfPlace(*first)) {
        changes.append({first->flagsAt, char(uchar(first->flags & ~kInterlaced))});
        myFrame = first->frame;
    }
    if (!changes.isEmpty())
        myView = std::make_unique<GifAlteredView>(file, length, std::move(changes));
}

GifReading::~GifReading() = default;

QIODevice &GifReading::Device()
{
    return myView ? *myView : myFile;
}

void GifReading::PutRowsInPlace(Picture &picture) const
{
    // The reader drops the rows and columns that fall off its screen; where the third row does, the
    // second holds the third's pixels, and the second's are gone with it.
    const QRect shown = myFrame.intersected(picture.rect());
    if (shown.height() < 3 || picture.depth() != 32)
        return;
    QRgb *second = reinterpret_cast<QRgb *>(picture.scanLine(shown.top() + 1)) + shown.left();
    QRgb *third = reinterpret_cast<QRgb *>(picture.scanLine(shown.top() + 2)) + shown.left();
    std::swap_ranges(second, second + shown.width(), third);
}
