#pragma once

// One small valid file of each format that Qt's readers read here, made by the tests themselves.
// Header-only, like PixelFixtures.h.

#include "support/GifWriter.h"
#include "support/PixelFixtures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

/// An uncompressed true-colour TGA file of `picture`, bottom up, with the TGA 2.0 footer. TGA has no
/// signature: the file begins 00 00 02 00.
inline QByteArray TgaFile(const QImage &picture)
{
    QByteArray file(18, '\0');
    file[2] = 2;
    qToLittleEndian(quint16(picture.width()), file.data() + 12);
    qToLittleEndian(quint16(picture.height()), file.data() + 14);
    file[16] = 24;
    for (int y = picture.height() - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            file += char(qBlue(pixel));
            file += char(qGreen(pixel));
            file += char(qRed(pixel));
        }
    }
    return file + QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 17) + '\0';
}

/// The headers of a BMP file of a `side` x `side` picture of `bits` a pixel under the common info
/// header, with `colours` palette entries (all zero) after them, whose `dataBytes` of pixel data follow
/// compressed as `compression` says.
inline QByteArray BmpHeadOfSide(int side, int bits, quint32 compression, int colours, qint64 dataBytes)
{
    const int pixelsAt = 14 + 40 + colours * 4;
    QByteArray bmp(pixelsAt, '\0');
    bmp.replace(0, 2, "BM");
    qToLittleEndian(quint32(pixelsAt + dataBytes), bmp.data() + 2);
    qToLittleEndian(quint32(pixelsAt), bmp.data() + 10);
    qToLittleEndian(quint32(40), bmp.data() + 14);
    qToLittleEndian(qint32(side), bmp.data() + 18);
    qToLittleEndian(qint32(side), bmp.data() + 22);
    qToLittleEndian(quint16(1), bmp.data() + 26);
    qToLittleEndian(quint16(bits), bmp.data() + 28);
    qToLittleEndian(compression, bmp.data() + 30);
    qToLittleEndian(quint32(compression ? dataBytes : 0), bmp.data() + 34);
    return bmp;
}

/// A BMP file of 8-bit run-length codes for a `side` x `side` picture: jumps to its last pixel, that
/// pixel, the end of the bitmap. A few hundred bytes whose picture Qt's reader decodes into a canvas of
/// the program's own.
inline QByteArray RunLengthBmpOfSide(int side)
{
    QByteArray codes;
    const auto jump = [&codes](int across, int down) {
        for (int x = across, y = down; x > 0 || y > 0;) {
            const int dx = std::min(x, 255);
            const int dy = std::min(y, 255);
            codes += QByteArray("\0\2", 2) + char(dx) + char(dy);
            x -= dx;
            y -= dy;
        }
    };
    jump(side - 1, side - 1);
    codes += QByteArray("\1\5\0\1", 4);
    return BmpHeadOfSide(side, 8, 1, 256, codes.size()) + codes;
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
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(picture)) << format << ": " << qPrintable(writer.errorString());
    return bytes;
}

/// One small file of each format the program reads, of a `width` x `height` picture of many colours.
inline std::vector<FormatFile> OneFileOfEachReadFormat(int width, int height)
{
    const Picture picture = NoisePicture(width, height, 17);
    std::vector<FormatFile> files;
    for (const char *format : {"bmp", "png", "jpeg", "tiff"})
        files.push_back({format, WrittenAs(picture, format)});
    files.push_back({"gif", GifFile(picture.convertToFormat(QImage::Format_Indexed8))});
    return files;
}

/// One small valid file of each format that a plugin installed here reads but the program does not, of
/// a `width` x `height` picture of many colours (two for the one-bit formats).
inline std::vector<FormatFile> OneFileOfEachOtherFormat(int width, int height)
{
    const Picture picture = NoisePicture(width, height, 17);
    std::vector<FormatFile> files;
    for (const char *format : {"pbm", "pgm", "ppm", "xbm", "xpm", "ico", "cur", "wbmp", "webp", "icns"})
        files.push_back({format, WrittenAs(picture, format)});
    // Qt writes a cursor file as an icon file: a cursor directory is of type 2.
    for (FormatFile &file : files)
        if (file.format == "cur")
            file.bytes[2] = 2;
    files.push_back({"tga", TgaFile(picture)});
    return files;
}
