#pragma once

#include "app/Exceptions.h"
#include "picture/Picture.h"

#include <QColor>
#include <QRandomGenerator>

#include <functional>

/// A picture of random colours, the same for the same seed.
inline Picture NoisePicture(int width, int height, quint32 seed)
{
    Picture picture = NewPicture(width, height);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | (random.generate() & 0x00FFFFFFu);
    }
    return picture;
}

inline Picture SolidPicture(int width, int height, QRgb colour)
{
    Picture picture = NewPicture(width, height);
    picture.fill(colour);
    return picture;
}

/// A picture whose pixel (x, y) is pixel(x, y), built the slow, obvious way.
inline Picture PictureOf(int width, int height, const std::function<QRgb(int x, int y)> &pixel)
{
    Picture picture = NewPicture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<QRgb *>(picture.scanLine(y))[x] = pixel(x, y);
    return picture;
}

/// A picture whose every pixel is different: red from x, green from y.
inline Picture Gradient(int width, int height)
{
    Picture picture = NewPicture(width, height);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(x % 256, y % 256, (x / 256 + y / 256) % 256);
    }
    return picture;
}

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

/// A stand-in for the conversion-error picture: small, with alpha, so drawing it over white differs
/// from a plain copy.
inline Picture TestErrorPicture()
{
    Picture picture(30, 20, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 0, 100, 255));
    for (int x = 0; x < 30; ++x)
        reinterpret_cast<QRgb *>(picture.scanLine(10))[x] = qRgba(0, 0, 0, 0);
    return picture;
}
