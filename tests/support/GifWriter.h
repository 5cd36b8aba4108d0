#pragma once

// GIF files made by the tests themselves (Qt reads GIF but cannot write it). Header-only, like
// PixelFixtures.h.

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <algorithm>
#include <utility>
#include <vector>

/// One GIF extension block: the introducer, `label`, then `payload` in sub-blocks of up to 255 bytes
/// and the terminator.
inline QByteArray GifExtension(uchar label, const QByteArray &payload)
{
    QByteArray block("\x21");
    block += char(label);
    for (qsizetype at = 0; at < payload.size(); at += 255) {
        const QByteArray piece = payload.mid(at, 255);
        block += char(piece.size());
        block += piece;
    }
    block += '\0';
    return block;
}

/// A graphic control extension that makes colour `index` transparent.
inline QByteArray GifTransparentColour(int index)
{
    const char fields[] = {'\x01', '\0', '\0', char(index)};
    return GifExtension(0xF9, QByteArray(fields, 4));
}

/// @brief Where GifFile puts what it writes besides the picture data, and how it codes the pixels.
struct GifLayout
{
    bool localColourTable = false; ///< the colours follow the image descriptor, not the screen descriptor
    QByteArray extensions;         ///< blocks between the screen's colour table and the image descriptor
    int minimumCodeSize = 8;       ///< 2 to 8: the colour table holds 2 to the power of it colours
    bool interlaced = false;       ///< rows stored in the four passes of an interlaced picture
    QSize screen;                  ///< the logical screen; empty for the picture's own size
    QPoint frameAt;                ///< where the picture lies on the screen
    bool clearWhenFull = true;     ///< a clear code each time the table fills, or none: the codes stay 12 bits
    bool endCode = true;           ///< the end code after the last pixel
    /// Codes past the last pixel, before the end code: each stands for the entry made just before it, a
    /// string one longer than the one before, until the table is full, then the table's last entry again
    /// and again. Qt's reader decodes them all and drops their pixels.
    int codesPastLastPixel = 0;
    bool clearBeforeCodesPastLastPixel = true; ///< a clear code first, so that their strings begin at 1
    /// With a local colour table, the screen's own table besides it (2 to 256 colours, a power of two);
    /// empty for none.
    QList<QRgb> screenColours;
    int background = 0; ///< the screen's background colour index
};

/// The order in which a picture of `height` rows stores them: top down, or in the four passes of an
/// interlaced picture.
inline std::vector<int> GifRowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    for (const auto &[first, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
        for (int y = first; y < height; y += step)
            rows.push_back(y);
    return rows;
}

/// The LZW codes of `indexed`'s pixels (Format_Indexed8, indices below 2 to the power of the layout's
/// minimum code size), packed as a GIF stores them but not yet cut into sub-blocks: a true LZW encoder
/// with code sizes growing to 12 bits.
inline QByteArray GifCodes(const QImage &indexed, const GifLayout &layout = {})
{
    const int minimumCodeSize = layout.minimumCodeSize;
    const int clear = 1 << minimumCodeSize;
    const int endOfData = clear + 1;
    constexpr int kMaxCodes = 4096;

    QByteArray codes;
    quint32 bits = 0;
    int bitCount = 0;
    int codeSize = minimumCodeSize + 1;
    const auto put = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += codeSize;
        for (; bitCount >= 8; bitCount -= 8, bits >>= 8)
            codes += char(bits & 0xFF);
    };
    // next[prefix * 256 + index]: the code of the string `prefix` followed by `index`, 0 for none yet.
    std::vector<quint16> next(std::size_t(kMaxCodes) * 256);
    int nextCode = endOfData + 1;
    put(clear);
    int prefix = -1;
    for (const int y : GifRowOrder(indexed.height(), layout.interlaced)) {
        const uchar *row = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            const int index = row[x];
            if (prefix < 0) {
                prefix = index;
                continue;
            }
            quint16 &known = next[std::size_t(prefix) * 256 + std::size_t(index)];
            if (known != 0) {
                prefix = known;
                continue;
            }
            put(prefix);
            prefix = index;
            if (nextCode == kMaxCodes)
                continue; // a full table without a clear code: the codes go on unchanged
            known = quint16(nextCode++);
            // The reader adds each code one step later than the writer, so it widens its codes when the
            // writer has gone one past the width's range.
            if (nextCode > (1 << codeSize) && codeSize < 12)
                ++codeSize;
            if (nextCode == kMaxCodes && layout.clearWhenFull) {
                put(clear);
                std::fill(next.begin(), next.end(), quint16(0));
                nextCode = endOfData + 1;
                codeSize = minimumCodeSize + 1;
            }
        }
    }
    if (prefix >= 0)
        put(prefix);
    // The reader adds a code on reading the last one too, and may widen for the next.
    if (nextCode == (1 << codeSize) && codeSize < 12)
        ++codeSize;
    if (layout.codesPastLastPixel > 0 && layout.clearBeforeCodesPastLastPixel) {
        put(clear);
        codeSize = minimumCodeSize + 1;
        nextCode = endOfData + 1;
        // The first code after a clear makes no entry.
        put(0);
    }
    for (int i = 0; i < layout.codesPastLastPixel; ++i) {
        put(std::min(nextCode, kMaxCodes - 1));
        if (nextCode < kMaxCodes && ++nextCode == (1 << codeSize) && codeSize < 12)
            ++codeSize;
    }
    if (layout.endCode)
        put(endOfData);
    if (bitCount > 0)
        codes += char(bits & 0xFF);
    return codes;
}

/// `codes` cut into data sub-blocks of up to `blockSize` (1 to 255) bytes, with their zero-size
/// terminator.
inline QByteArray GifDataBlocks(const QByteArray &codes, int blockSize = 255)
{
    QByteArray blocks;
    for (qsizetype at = 0; at < codes.size(); at += blockSize) {
        const QByteArray piece = codes.mid(at, blockSize);
        blocks += char(piece.size());
        blocks += piece;
    }
    blocks += '\0';
    return blocks;
}

/// A GIF file of `indexed` as GifFile writes it, up to and with the minimum code size byte: what its
/// picture data follows.
inline QByteArray GifFileHead(const QImage &indexed, const GifLayout &layout = {})
{
    const int colourCount = 1 << layout.minimumCodeSize;
    QByteArray colours(3 * colourCount, '\0');
    const QList<QRgb> table = indexed.colorTable();
    for (int i = 0; i < table.size() && i < colourCount; ++i) {
        colours[3 * i] = char(qRed(table[i]));
        colours[3 * i + 1] = char(qGreen(table[i]));
        colours[3 * i + 2] = char(qBlue(table[i]));
    }
    const auto little16 = [](int value) {
        const char bytes[] = {char(value & 0xFF), char(value >> 8)};
        return QByteArray(bytes, 2);
    };
    // 8 bits of colour resolution, and the table's size.
    const char tableFlags = char(0x80 | 0x70 | (layout.minimumCodeSize - 1));
    const QSize screen = layout.screen.isEmpty() ? indexed.size() : layout.screen;

    QByteArray screenTable;
    for (const QRgb colour : layout.screenColours) {
        screenTable += char(qRed(colour));
        screenTable += char(qGreen(colour));
        screenTable += char(qBlue(colour));
    }
    int screenTableBits = 1;
    while ((2 << (screenTableBits - 1)) < layout.screenColours.size())
        ++screenTableBits;
    const char screenTableFlags = char(0x80 | 0x70 | (screenTableBits - 1));

    QByteArray file("GIF89a");
    file += little16(screen.width()) + little16(screen.height());
    if (!layout.localColourTable)
        file += tableFlags;
    else
        file += screenTable.isEmpty() ? '\0' : screenTableFlags;
    file += char(layout.background);
    file += '\0';
    file += layout.localColourTable ? screenTable : colours;
    file += layout.extensions;
    file += '\x2C';
    file += little16(layout.frameAt.x()) + little16(layout.frameAt.y());
    file += little16(indexed.width()) + little16(indexed.height());
    file += char((layout.localColourTable ? tableFlags & 0x87 : 0) | (layout.interlaced ? 0x40 : 0));
    if (layout.localColourTable)
        file += colours;
    file += char(layout.minimumCodeSize);
    return file;
}

/// A GIF file of `indexed` (Format_Indexed8, up to 256 colours): GifCodes's codes in sub-blocks, with a
/// clear code each time the table fills unless the layout says otherwise. The file ends with the
/// picture's zero-size block and the trailer byte.
inline QByteArray GifFile(const QImage &indexed, const GifLayout &layout = {})
{
    return GifFileHead(indexed, layout) + GifDataBlocks(GifCodes(indexed, layout)) + '\x3B';
}

/// Where the data sub-block that holds the last pixel's code ends in a file of GifFileHead's head of
/// `indexed` written with `layout`, then GifCodes's codes in sub-blocks of `blockSize` bytes: the fewest
/// bytes of the file that show the whole picture.
inline qsizetype GifLastPixelBlockEnd(const QImage &indexed, GifLayout layout, int blockSize = 255)
{
    const qsizetype head = GifFileHead(indexed, layout).size();
    const qsizetype codes = GifCodes(indexed, layout).size();
    layout.endCode = false;
    layout.codesPastLastPixel = 0;
    const qsizetype blocks = (GifCodes(indexed, layout).size() - 1) / blockSize + 1;
    return head + std::min<qsizetype>(blocks * blockSize, codes) + blocks;
}
