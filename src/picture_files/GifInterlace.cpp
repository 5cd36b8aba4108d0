#include "GifInterlace.h"

#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>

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

bool ReadByte(QIODevice &device, uchar &value)
{
    char byte = 0;
    if (!device.getChar(&byte))
        return false;
    value = uchar(byte);
    return true;
}

bool Skip(QIODevice &device, qint64 count)
{
    return device.skip(count) == count;
}

/// The colours of the table that `flags` (of a screen or image descriptor) say follows.
qint64 ColourCount(uchar flags)
{
    return (flags & kColourTable) ? qint64(2) << (flags & 0x07) : 0;
}

/// Skips a colour table when `flags` (of a screen or image descriptor) say one follows.
bool SkipColourTable(QIODevice &device, uchar flags)
{
    return Skip(device, 3 * ColourCount(flags));
}

/// Reads the colour table that `flags` (of an image descriptor) say follows, if any.
std::optional<QList<QRgb>> ReadColourTable(QIODevice &device, uchar flags)
{
    const QByteArray bytes = device.read(3 * ColourCount(flags));
    if (bytes.size() != 3 * ColourCount(flags))
        return std::nullopt;
    QList<QRgb> colours;
    colours.reserve(bytes.size() / 3);
    for (qsizetype at = 0; at < bytes.size(); at += 3)
        colours.append(qRgb(uchar(bytes[at]), uchar(bytes[at + 1]), uchar(bytes[at + 2])));
    return colours;
}

/// Skips data sub-blocks up to and with their zero-size terminator.
bool SkipSubBlocks(QIODevice &device)
{
    for (;;) {
        uchar size = 0;
        if (!ReadByte(device, size))
            return false;
        if (size == 0)
            return true;
        if (!Skip(device, size))
            return false;
    }
}

/// Whether Qt's reader takes the first data sub-block of an extension labelled `label` for its fields.
bool FieldsBlockTakenWhole(uchar label)
{
    return label == kGraphicControl || label == kApplication;
}

/// Skips the rest of an extension, after its label.
bool SkipExtension(QIODevice &device, uchar label)
{
    if (FieldsBlockTakenWhole(label)) {
        uchar size = 0;
        if (!ReadByte(device, size) || !Skip(device, size))
            return false;
    }
    return SkipSubBlocks(device);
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
    const QByteArray head = device.read(kScreenEnd);
    if (!(head.startsWith("GIF87a") || head.startsWith("GIF89a")))
        return {};
    if (head.size() < kScreenEnd)
        return cut;
    const uchar screenFlags = uchar(head[kScreenFlagsAt]);
    if (!SkipColourTable(device, screenFlags))
        return cut;
    for (;;) {
        uchar block = 0;
        if (!ReadByte(device, block))
            return cut;
        if (block == kImage) {
            const qint64 descriptorAt = device.pos() - start;
            uchar descriptor[kDescriptorSize];
            if (device.read(reinterpret_cast<char *>(descriptor), kDescriptorSize) != kDescriptorSize)
                return cut;
            const auto word = [&descriptor](int at) { return int(qFromLittleEndian<quint16>(descriptor + at)); };
            const uchar flags = descriptor[kDescriptorFlagsAt];
            const std::optional<QList<QRgb>> colours = ReadColourTable(device, flags);
            if (!colours)
                return cut;
            std::optional<int> background;
            if (screenFlags & kColourTable)
                background = uchar(head[kScreenBackgroundAt]);
            return {GifFirstPicture{QRect(word(0), word(2), word(4), word(6)), descriptorAt + kDescriptorFlagsAt,
                                    bool(flags & kInterlaced), *colours, background, device.pos() - start}};
        }
        // The trailer, or no block a GIF has: Qt's reader finds no picture.
        if (block != kExtension)
            return {};
        uchar label = 0;
        if (!ReadByte(device, label) || !SkipExtension(device, label))
            return cut;
    }
}

std::optional<GifFirstPicture> FindGifFirstPicture(QIODevice &device)
{
    return WalkToGifFirstPicture(device).first;
}

GifNotInterlacedView::GifNotInterlacedView(QIODevice &file, qint64 flagsAt)
    : AlteredFileView(file, 0), myFlagsAt(flagsAt)
{}

void GifNotInterlacedView::Alter(char *data, qint64 at, qint64 count, qint64)
{
    if (myFlagsAt >= at && myFlagsAt < at + count)
        data[myFlagsAt - at] = char(uchar(data[myFlagsAt - at]) & ~kInterlaced);
}

GifRowsInPlace::GifRowsInPlace(QIODevice &file, const std::optional<GifFirstPicture> &first) : myFile(file)
{
    if (!first || !RowsOutOfPlace(*first))
        return;
    myView = std::make_unique<GifNotInterlacedView>(file, first->flagsAt);
    myFrame = first->frame;
}

GifRowsInPlace::~GifRowsInPlace() = default;

QIODevice &GifRowsInPlace::Device()
{
    return myView ? *myView : myFile;
}

void GifRowsInPlace::PutRowsInPlace(Picture &picture) const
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
