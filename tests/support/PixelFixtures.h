#pragma once

// Small pictures made by the tests themselves, and ways to read them back. Header-only, so that only
// the tests of the picture library and above, which include it, reach the picture library.

#include "picture/Picture.h"

#include <QColor>
#include <QRandomGenerator>

#include <cstring>
#include <functional>

inline QRgb PixelAt(const Picture &picture, int x, int y)
{
    return reinterpret_cast<const QRgb *>(picture.constScanLine(y))[x];
}

/// Pixels of two pictures are equal, whatever their formats claim about alpha.
inline bool SamePixels(const Picture &a, const Picture &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((PixelAt(a, x, y) | 0xFF000000u) != (PixelAt(b, x, y) | 0xFF000000u))
                return false;
    return true;
}

/// Same size, same format and the same bytes in every row, the alpha bytes included.
inline bool SameBytes(const Picture &a, const Picture &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 4) != 0)
            return false;
    return true;
}

/// A picture whose pixel (x, y) is pixel(x, y), built the slow, obvious way.
inline Picture PictureOf(int width, int height, const std::function<QRgb(int x, int y)> &pixel)
{
    Picture picture = NewPicture(width, height);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = pixel(x, y);
    }
    return picture;
}

/// A picture of random colours, the same for the same seed.
inline Picture NoisePicture(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    return PictureOf(width, height, [&random](int, int) { return 0xFF000000u | (random.generate() & 0x00FFFFFFu); });
}

/// An indexed picture of 256 random colours, each pixel one of them at random, each row its own: a row
/// out of place shows. The same for the same seed.
inline QImage IndexedNoise(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage picture(width, height, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours.append(0xFF000000u | (random.generate() & 0xFFFFFFu));
    picture.setColorTable(colours);
    for (int y = 0; y < height; ++y) {
        uchar *row = picture.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = uchar(random.bounded(256));
    }
    return picture;
}

inline Picture SolidPicture(int width, int height, QRgb colour)
{
    Picture picture = NewPicture(width, height);
    picture.fill(colour);
    return picture;
}

/// A picture whose every pixel is different: red from x, green from y.
inline Picture Gradient(int width, int height)
{
    return PictureOf(width, height, [](int x, int y) { return qRgb(x % 256, y % 256, (x / 256 + y / 256) % 256); });
}

/// A picture whose pixel in column x is a colour that names x (up to 255), the same in every row.
inline Picture ColumnRamp(int width, int height)
{
    return PictureOf(width, height, [](int x, int) { return qRgb(x, 255 - x, 7); });
}

/// Every pixel names its own place (up to 4095 in each direction), so a copied or turned region shows
/// exactly where it came from.
inline QRgb CoordinateColour(int x, int y)
{
    return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) & 0x0F) | (((y >> 8) & 0x0F) << 4));
}

inline Picture CoordinatePicture(int width, int height)
{
    return PictureOf(width, height, CoordinateColour);
}

/// A stand-in for the conversion-error picture: small, with alpha, so drawing it over white differs
/// from a plain copy.
inline Picture TestErrorPicture()
{
    Picture picture(30, 20, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 0, 100, 255));
    auto *row = reinterpret_cast<QRgb *>(picture.scanLine(10));
    for (int x = 0; x < 30; ++x)
        row[x] = qRgba(0, 0, 0, 0);
    return picture;
}
