#pragma once

// GIF files made by the tests themselves (Qt reads GIF but cannot write it). Header-only, like
// PixelFixtures.h.

#include <QByteArray>
#include <QImage>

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

/// @brief Where GifFile puts what it writes besides the picture data.
struct GifLayout
{
    bool localColourTable = false; ///< the colours follow the image descriptor, not the screen descriptor
    QByteArray extensions;         ///< blocks between the screen's colour table and the image descriptor
};

/// A GIF file of `indexed` (Format_Indexed8, up to 256 colours): a true LZW encoder with code sizes
/// growing from 9 to 12 bits and a clear code each time the table fills. The file ends with the
/// picture's zero-size block and the trailer byte.
inline QByteArray GifFile(const QImage &indexed, const GifLayout &layout = {})
{
    constexpr int kMinCodeSize = 8;
    constexpr int kClear = 1 << kMinCodeSize;
    constexpr int kEndOfData = kClear + 1;
    constexpr int kMaxCodes = 4096;

    QByteArray colours(3 * 256, '\0');
    const QList<QRgb> table = indexed.colorTable();
    for (int i = 0; i < table.size() && i < 256; ++i) {
        colours[3 * i] = char(qRed(table[i]));
        colours[3 * i + 1] = char(qGreen(table[i]));
        colours[3 * i + 2] = char(qBlue(table[i]));
    }
    const auto little16 = [](int value) {
        const char bytes[] = {char(value & 0xFF), char(value >> 8)};
        return QByteArray(bytes, 2);
    };
    // 256 colours, 8 bits of colour resolution.
    constexpr char kTableFlags = char(0x80 | 0x70 | 0x07);

    QByteArray file("GIF89a");
    file += little16(indexed.width()) + little16(indexed.height());
    file += layout.localColourTable ? '\0' : kTableFlags;
    file += QByteArray(2, '\0');
    if (!layout.localColourTable)
        file += colours;
    file += layout.extensions;
    file += '\x2C';
    file += little16(0) + little16(0) + little16(indexed.width()) + little16(indexed.height());
    file += layout.localColourTable ? char(kTableFlags & 0x87) : '\0';
    if (layout.localColourTable)
        file += colours;
    file += char(kMinCodeSize);

    QByteArray codes;
    quint32 bits = 0;
    int bitCount = 0;
    int codeSize = kMinCodeSize + 1;
    const auto put = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += codeSize;
        for (; bitCount >= 8; bitCount -= 8, bits >>= 8)
            codes += char(bits & 0xFF);
    };
    // next[prefix * 256 + index]: the code of the string `prefix` followed by `index`, 0 for none yet.
    std::vector<quint16> next(std::size_t(kMaxCodes) * 256);
    int nextCode = kEndOfData + 1;
    put(kClear);
    int prefix = -1;
    for (int y = 0; y < indexed.height(); ++y) {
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
            known = quint16(nextCode++);
            // The reader adds each code one step later than the writer, so it widens its codes when the
            // writer has gone one past the width's range.
            if (nextCode > (1 << codeSize) && codeSize < 12)
                ++codeSize;
            if (nextCode == kMaxCodes) {
                put(kClear);
                std::fill(next.begin(), next.end(), quint16(0));
                nextCode = kEndOfData + 1;
                codeSize = kMinCodeSize + 1;
            }
            prefix = index;
        }
    }
    if (prefix >= 0)
        put(prefix);
    // The reader adds a code on reading the last one too, and may widen for the end code.
    if (nextCode == (1 << codeSize) && codeSize < 12)
        ++codeSize;
    put(kEndOfData);
    if (bitCount > 0)
        codes += char(bits & 0xFF);

    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray piece = codes.mid(at, 255);
        file += char(piece.size());
        file += piece;
    }
    file += '\0';
    file += '\x3B';
    return file;
}
