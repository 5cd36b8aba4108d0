#pragma once

// One small valid file of each format that Qt's readers read here, made by the tests themselves.
// Header-only, like PixelFixtures.h.

#include "support/GifWriter.h"
#include "support/PixelFixtures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <vector>

/// @brief How TgaFile lays out a TGA file.
struct TgaLayout
{
    int bitCount = 24;        ///< 16, 24 or 32
    int imageIdLength = 0;    ///< 0: the file begins 00 00 02 00, as a cursor directory of no entries does
    int colourMapEntries = 0; ///< entries of 24 bits in a colour map, which true-colour pixels do not use
    bool topDown = false;
    bool extensionArea = false; ///< a TGA 2.0 extension area after the pixels, which the footer points to
};

/// An uncompressed true-colour TGA file of `picture`, with the TGA 2.0 footer that Qt's reader needs.
/// Returns the file and, through `pixelsEnd`, where its pixel data ends.
inline QByteArray TgaFile(const QImage &picture, const TgaLayout &layout = {}, qsizetype *pixelsEnd = nullptr)
{
    QByteArray file(18, '\0');
    file[0] = char(layout.imageIdLength);
    file[2] = 2;
    qToLittleEndian(quint16(picture.width()), file.data() + 12);
    qToLittleEndian(quint16(picture.height()), file.data() + 14);
    if (layout.colourMapEntries > 0) {
        file[1] = 1;
        qToLittleEndian(quint16(layout.colourMapEntries), file.data() + 5);
        file[7] = 24;
    }
    file[16] = char(layout.bitCount);
    file[17] = char((layout.topDown ? 0x20 : 0) | (layout.bitCount == 32 ? 8 : layout.bitCount == 16 ? 1 : 0));
    // Qt's reader of this version skips the image ID and the colour map twice, once by seeking past them
    // and once by reading, and counts the colour map as its entries times their depth in bytes.
    file += QByteArray(2 * (layout.imageIdLength + layout.colourMapEntries * 24), 'i');
    for (int row = 0; row < picture.height(); ++row) {
        const int y = layout.topDown ? row : picture.height() - 1 - row;
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (layout.bitCount == 16) {
                char bytes[2];
                qToLittleEndian(
                    quint16(0x8000 | (qRed(pixel) >> 3) << 10 | (qGreen(pixel) >> 3) << 5 | qBlue(pixel) >> 3), bytes);
                file += QByteArray(bytes, 2);
                continue;
            }
            file += char(qBlue(pixel));
            file += char(qGreen(pixel));
            file += char(qRed(pixel));
            if (layout.bitCount == 32)
                file += char(qAlpha(pixel));
        }
    }
    if (pixelsEnd)
        *pixelsEnd = file.size();
    QByteArray footer(8, '\0');
    if (layout.extensionArea) {
        qToLittleEndian(quint32(file.size()), footer.data());
        QByteArray extension(495, '\0');
        qToLittleEndian(quint16(495), extension.data());
        file += extension;
    }
    return file + footer + QByteArray("TRUEVISION-XFILE.", 17) + '\0';
}

/// @brief A picture file of one format, and the name it is saved under.
struct FormatFile
{
    QByteArray format; ///< the name's suffix
    QByteArray bytes;
};

/// `picture` as Qt's writer of `format` writes it.
inline QByteArray WrittenAs(const QImage &picture, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(picture);
    return bytes;
}

/// One small file of each format that Qt's readers read here, of a `width` x `height` picture of many
/// colours (two for the one-bit formats).
inline std::vector<FormatFile> OneFileOfEachFormat(int width, int height)
{
    const Picture picture = NoisePicture(width, height, 17);
    QImage indexed = picture.convertToFormat(QImage::Format_Indexed8);
    std::vector<FormatFile> files;
    for (const char *format :
         {"bmp", "png", "pbm", "pgm", "ppm", "xbm", "xpm", "ico", "cur", "jpeg", "tiff", "wbmp", "webp", "icns"})
        files.push_back({format, WrittenAs(picture, format)});
    files.push_back({"gif", GifFile(indexed)});
    files.push_back({"tga", TgaFile(picture)});
    return files;
}
