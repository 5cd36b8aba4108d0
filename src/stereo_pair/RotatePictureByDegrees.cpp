#include "RotatePictureByDegrees.h"

#include "app/Exceptions.h"
#include "picture/PixelRows.h"

#include <cmath>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;

/// std::floor for the bounded values here, without a library call per pixel.
inline int Floor(double value)
{
    const int truncated = static_cast<int>(value);
    return truncated > value ? truncated - 1 : truncated;
}

/// @brief Reads source pixels with white all round, the colour the turned picture is drawn on.
class WhiteBorderedSource
{
public:
    explicit WhiteBorderedSource(const Picture &source)
        : myBits(source.constBits()), myStride(source.bytesPerLine()), myWidth(source.width()),
          myHeight(source.height())
    {}

    QRgb at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= myWidth || y >= myHeight)
            return kWhite;
        return reinterpret_cast<const QRgb *>(myBits + y * myStride)[x];
    }

    /// Bilinear sample at (u, v) in pixel-centre coordinates, with 8-bit weights: a sample that lies
    /// within 1/512 of a pixel centre is that pixel exactly.
    QRgb sample(double u, double v) const
    {
        // Samples lie within a few picture sides of the frame, so the integer conversions cannot overflow.
        const int x0 = Floor(u);
        const int y0 = Floor(v);
        if (x0 < -1 || y0 < -1 || x0 >= myWidth || y0 >= myHeight)
            return kWhite;
        const int wx = static_cast<int>((u - x0) * 256 + 0.5);
        const int wy = static_cast<int>((v - y0) * 256 + 0.5);
        const QRgb p00 = at(x0, y0);
        if (wx == 0 && wy == 0)
            return p00;
        const QRgb p10 = at(x0 + 1, y0);
        const QRgb p01 = at(x0, y0 + 1);
        const QRgb p11 = at(x0 + 1, y0 + 1);
        const auto blend = [&](int shift) {
            const int c00 = (p00 >> shift) & 0xFF;
            const int c10 = (p10 >> shift) & 0xFF;
            const int c01 = (p01 >> shift) & 0xFF;
            const int c11 = (p11 >> shift) & 0xFF;
            const int top = c00 * (256 - wx) + c10 * wx;
            const int bottom = c01 * (256 - wx) + c11 * wx;
            return static_cast<QRgb>((top * (256 - wy) + bottom * wy + 32768) >> 16);
        };
        return 0xFF000000u | (blend(16) << 16) | (blend(8) << 8) | blend(0);
    }

private:
    const uchar *myBits;
    qsizetype myStride;
    int myWidth;
    int myHeight;
};

} // namespace

Picture RotatePictureByDegrees(const Picture &picture, double degrees)
{
    RequirePicture(picture, "The picture to rotate");
    const Picture source =
        picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    if (source.isNull())
        throw OutOfBoundsException(QStringLiteral("Not enough memory to rotate the picture."));
    if (!std::isfinite(degrees))
        return source;

    const int w = source.width();
    const int h = source.height();
    Picture result = NewPicture(w, h);
    const WhiteBorderedSource from(source);

    // Each result pixel looks up where it came from: the inverse turn about the common centre.
    const double radians = degrees / kDegreesPerRadian;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    uchar *bits = result.bits();
    const qsizetype bytesPerLine = result.bytesPerLine();
    ForEachBand(h, w, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            QRgb *row = Row(bits, bytesPerLine, y);
            const double dy = y + 0.5 - cy;
            for (int x = 0; x < w; ++x) {
                const double dx = x + 0.5 - cx;
                const double u = c * dx + s * dy + cx - 0.5;
                const double v = -s * dx + c * dy + cy - 0.5;
                row[x] = from.sample(u, v);
            }
        }
    });
    return result;
}
