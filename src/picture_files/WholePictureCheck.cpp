#include "WholePictureCheck.h"

#include "ChunkedReader.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>
#include <QtNumeric>

#include <algorithm>
#include <cstdlib>

namespace {

/// Puts the device back where the check found it, whichever way the check ends.
struct PositionRestore
{
    QIODevice &device;
    qint64 position;
    ~PositionRestore() { device.seek(position); }
};

// ---- BMP
//
// The walk follows Qt's reader of this version, not the format's own rules: where the two differ, what
// the reader makes of the file is what would be shown.

constexpr int kBmpFileHeaderSize = 14;
constexpr qint32 kBmpCoreHeaderSize = 12;
// Enough for every field read here: the file header and a longer info header up to its colour count.
constexpr int kBmpHeadersRead = kBmpFileHeaderSize + 36;
// Qt's reader finds the colour masks of a header this long within it, and after a shorter one.
constexpr qint32 kBmpHeaderWithMasks = 108;
constexpr qint64 kBmpMasksSize = 12;
constexpr qint64 kBmpMostColours = 256;

enum BmpCompression : quint32
{
    kBmpRgb = 0,
    kBmpRle8 = 1,
    kBmpRle4 = 2,
    kBmpBitfields = 3,
};

/// Whether Qt's reader reads the sides, depth, compression and colour count of a 40-byte header from an
/// info header of `size` bytes; it reads any other size as the oldest, 12-byte header.
bool IsLongerBmpHeader(qint32 size)
{
    return size == 40 || size == 64 || size == 108 || size == 124;
}

/// Follows run-length codes from the device's position until they reach the last pixel of a
/// `width` x `rows` picture, or the end-of-bitmap code: false when the device ends first. Pixels that
/// end-of-line and delta codes pass over are left out by the file itself, not lost, and a run longer
/// than its row is cut at the row's end by the reader.
bool RunLengthCodesReachTheEnd(QIODevice &device, qint64 width, qint64 rows, bool fourBits)
{
    ChunkedReader reader(device);
    qint64 x = 0;
    qint64 y = 0;
    while (y < rows && !(y == rows - 1 && x >= width)) {
        uchar count = 0;
        uchar code = 0;
        if (!reader.Byte(count) || !reader.Byte(code))
            return false;
        if (count > 0) {
            x += count;
            continue;
        }
        switch (code) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return true;
        case 2: { // delta
            uchar right = 0;
            uchar up = 0;
            if (!reader.Byte(right) || !reader.Byte(up))
                return false;
            x += right;
            y += up;
            break;
        }
        default: { // absolute run of `code` pixels, padded to a whole number of 16-bit words
            const qint64 bytes = fourBits ? (code + 1) / 2 : code;
            if (!reader.Skip(bytes))
                return false;
            x += code;
            // The padding after the picture's last pixel is not needed to show it.
            if ((bytes & 1) && !reader.Skip(1))
                return y == rows - 1 && x >= width;
            break;
        }
        }
    }
    return true;
}

bool BmpHoldsWholePicture(QIODevice &device, qint64 start, qint64 fileSize)
{
    uchar header[kBmpHeadersRead];
    const qint64 read = device.read(reinterpret_cast<char *>(header), kBmpHeadersRead);
    if (read < kBmpFileHeaderSize + kBmpCoreHeaderSize)
        return false;
    const qint32 dataOffset = qFromLittleEndian<qint32>(header + 10);
    const qint32 infoSize = qFromLittleEndian<qint32>(header + 14);
    // The reader would look for the colour table before the file's start, fail to go there, and read it
    // from wherever it stands: no walk follows that.
    if (infoSize < 0)
        return false;
    qint64 width = 0;
    qint64 height = 0;
    int bitCount = 0;
    quint32 compression = kBmpRgb;
    quint32 coloursUsed = 0;
    if (IsLongerBmpHeader(infoSize)) {
        if (read < kBmpHeadersRead)
            return false;
        width = qFromLittleEndian<qint32>(header + 18);
        height = qFromLittleEndian<qint32>(header + 22);
        bitCount = qFromLittleEndian<quint16>(header + 28);
        compression = qFromLittleEndian<quint32>(header + 30);
        coloursUsed = qFromLittleEndian<quint32>(header + 46);
    } else {
        width = qFromLittleEndian<qint16>(header + 18);
        height = qFromLittleEndian<qint16>(header + 20);
        bitCount = qFromLittleEndian<quint16>(header + 24);
    }
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return true;
    }
    // A negative height stores the rows top down; the rows are as many.
    const qint64 rows = std::abs(height);
    if (width <= 0 || rows == 0)
        return true;
    const bool masked = compression == kBmpBitfields && (bitCount == 16 || bitCount == 32);
    qint64 colours = 0;
    if (bitCount <= 8) {
        colours = coloursUsed != 0 ? qint64(coloursUsed) : qint64(1) << bitCount;
        if (colours > kBmpMostColours)
            return true;
    }
    // The reader reads the masks or the whole colour table the header declares, even where the offset
    // says the pixels begin sooner; from there it goes forward to the offset, never back.
    const qint64 tableEntrySize = infoSize == kBmpCoreHeaderSize ? 3 : 4;
    const qint64 tableEnd = kBmpFileHeaderSize + qint64(infoSize) +
                            (masked && infoSize < kBmpHeaderWithMasks ? kBmpMasksSize : 0) + colours * tableEntrySize;
    const qint64 dataStart = std::max<qint64>(dataOffset, tableEnd);
    const qint64 rowBits = width * bitCount;

    switch (compression) {
    case kBmpRgb:
    case kBmpBitfields: {
        if (compression == kBmpBitfields && !masked)
            return true;
        const qint64 stride = (rowBits + 31) / 32 * 4;
        // Rows of 1 and 8 bits are read straight into the picture, so the last one's padding is not
        // needed; the reader takes rows of the other depths into a buffer, and a row that ends before
        // its padding does leaves its pixels unwritten.
        const qint64 lastRow = bitCount == 1 || bitCount == 8 ? (rowBits + 7) / 8 : stride;
        qint64 rowsBefore = 0;
        qint64 end = 0;
        // A picture too large to count in 64 bits lies beyond any file's end.
        return !qMulOverflow(stride, rows - 1, &rowsBefore) && !qAddOverflow(rowsBefore, dataStart + lastRow, &end) &&
               end <= fileSize;
    }
    case kBmpRle8:
    case kBmpRle4:
        if (bitCount != (compression == kBmpRle8 ? 8 : 4))
            return true;
        if (dataStart >= fileSize)
            return false;
        return device.seek(start + dataStart) &&
               RunLengthCodesReachTheEnd(device, width, rows, compression == kBmpRle4);
    default:
        return true;
    }
}

} // namespace

bool HoldsWholePicture(QIODevice &device)
{
    if (device.isSequential())
        return true;
    const qint64 start = device.pos();
    const PositionRestore restore{device, start};
    if (device.peek(2) == "BM")
        return BmpHoldsWholePicture(device, start, device.size() - start);
    return true;
}
