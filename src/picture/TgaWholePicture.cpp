/*
 * Works out from a TGA file's header and footer alone where its pixel data should end, and
 * compares that with where the data must stop. No pixel is read, so the cost does not grow with
 * the picture. Files outside the checked kind leave early with true.
 */
#include "TgaWholePicture.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr qint64 kHeaderSize = 18;
constexpr qint64 kFooterSize = 26;
constexpr int kSignatureInFooter = 8;
constexpr char kSignature[] = "TRUEVISION-XFILE";
// The extension area of TGA 2.0 has this one size.
constexpr qint64 kExtensionAreaSize = 495;
// A developer directory begins with its count of entries.
constexpr qint64 kDeveloperCountSize = 2;
constexpr uchar kUncompressedTrueColour = 2;

} // namespace

bool TgaHoldsWholePicture(QIODevice &device, qint64 start, qint64 fileSize)
{
    uchar header[kHeaderSize];
    // The size test comes first, so that footerStart below cannot be negative.
    if (fileSize < kHeaderSize + kFooterSize || !device.seek(start) ||
        device.read(reinterpret_cast<char *>(header), kHeaderSize) != kHeaderSize)
        return true;
    const int bitCount = header[16];
    if (header[2] != kUncompressedTrueColour || (bitCount != 16 && bitCount != 24 && bitCount != 32))
        return true;
    uchar footer[kFooterSize];
    const qint64 footerStart = fileSize - kFooterSize;
    // The comparison leaves out the signature's closing zero byte.
    if (!device.seek(start + footerStart) ||
        device.read(reinterpret_cast<char *>(footer), kFooterSize) != kFooterSize ||
        qstrncmp(reinterpret_cast<const char *>(footer) + kSignatureInFooter, kSignature, sizeof kSignature - 1) != 0)
        return true;

    qint64 skipped = header[0];
    if (header[1] == 1)
        skipped += qint64(qFromLittleEndian<quint16>(header + 5)) * qFromLittleEndian<quint16>(header + 7);
    // With a 10-byte image ID and no colour map the pixels start at 18 + 20 = 38; at 100 x 50 and
    // 24 bits they end at 38 + 15000 = 15038.
    const qint64 pixelsStart = kHeaderSize + 2 * skipped;
    const qint64 pixelsEnd = pixelsStart + qint64(qFromLittleEndian<quint16>(header + 12)) *
                                               qFromLittleEndian<quint16>(header + 14) * (bitCount / 8);
    qint64 limit = footerStart;
    // The footer opens with two 32-bit offsets, counted from the file's start: extension area,
    // then developer directory. Zero means there is none.
    const std::pair<qint64, qint64> areas[] = {{qFromLittleEndian<quint32>(footer), kExtensionAreaSize},
                                               {qFromLittleEndian<quint32>(footer + 4), kDeveloperCountSize}};
    for (const auto &[at, size] : areas) {
        if (at == 0)
            continue;
        if (at + size > footerStart)
            return false;
        // An area placed before the pixels does not bound them, so only later ones lower the
        // limit.
        if (at >= pixelsStart)
            limit = std::min(limit, at);
    }
    return pixelsEnd <= limit;
}
